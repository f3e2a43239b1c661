// The script utility globals. Each reads its arguments and hands them to the subsystem that acts:
// the application's shake, the sound voices and the delayed-sound task, the animated bodies, the
// script name registries and the game objects' behaviour sets.
#include "script/commands/ScriptUtilityFunctions.h"

#include "app/Application.h"
#include "app/GameTasks.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "body/Critter.h"
#include "core/Quat.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "core/Truncate.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "input/InputManager.h"
#include "script/LuaRef.h"
#include "script/ScriptCommand.h"
#include "script/ScriptNumbers.h"
#include "script/ScriptState.h"
#include "script/commands/GameObjectScriptApi.h"
#include "ui/mouse/Mouse.h"
#include "ui/widgets/UIManager.h"
#include "ui/widgets/Widget.h"

#include <lua.hpp>

#include <algorithm>

namespace {

constexpr f32 kDefaultMinDistance = 5.0f;
constexpr f32 kDefaultMaxDistance = 30.0f;
constexpr s32 kLookAtBehaviorId = 18; // never started from a template

using Range = DelayedSoundTask::Range;

// What queueSound and queueAnimSound ask for, whichever form the arguments came in.
struct SoundCue {
    s32 objectId = 0;
    const char* soundName = nullptr; // valid while the call's arguments are on the stack
    f32 offset = 0.0f;               // frames for queueSound, animation time for queueAnimSound
    Range pitch = {0.0f, 0.0f};      // semitones
    Range volume = {0.0f, 0.0f};
    f32 minDistance = kDefaultMinDistance;
    f32 maxDistance = kDefaultMaxDistance;
    u32 flags = 0; // queueSound's voice flags; queueAnimSound's channel
};

// The raised messages of the first seven positional arguments, in order.
const char* const kQueueSoundErrors[7] = {
    "queueSound: first param should be game object ID!",   "queueSound: second param should be sound name!",
    "queueSound: third param should be the frame offset!", "queueSound: fourth param should be min pitch",
    "queueSound: fifth param should be max pitch",         "queueSound: sixth param should be min volume",
    "queueSound: seventh param should be max volume",
};
const char* const kQueueAnimSoundErrors[7] = {
    "queueAnimSound: first param should be game object ID!",
    "queueAnimSound: second param should be sound name!",
    "queueAnimSound: third param should be the time offset!",
    "queueAnimSound: fourth param should be min pitch",
    "queueAnimSound: fifth param should be max pitch",
    "queueAnimSound: sixth param should be min volume",
    "queueAnimSound: seventh param should be max volume",
};

// The required fields of queueAnimSound's table form, in the order they are checked.
struct CueField {
    const char* key;
    const char* missing;
    const char* wrongType;
};
const CueField kCueFields[7] = {
    {"id", "queueAnimSound: 'id' is a required parameter!", "queueAnimSound: 'id' must be a number!"},
    {"sound", "queueAnimSound: 'sound' is a required parameter!",
     "queueAnimSound: 'sound' must be a string!"},
    {"offset", "queueAnimSound: 'offset' is a required parameter!",
     "queueAnimSound: 'offset' must be a number!"},
    {"minPitch", "queueAnimSound: 'minPitch' is a required parameter!",
     "queueAnimSound: 'minPitch' must be a number!"},
    {"maxPitch", "queueAnimSound: 'maxPitch' is a required parameter!",
     "queueAnimSound: 'maxPitch' must be a number!"},
    {"minVol", "queueAnimSound: 'minVol' is a required parameter!",
     "queueAnimSound: 'minVol' must be a number!"},
    {"maxVol", "queueAnimSound: 'maxVol' is a required parameter!",
     "queueAnimSound: 'maxVol' must be a number!"},
};

// Raised with the library's position of the calling script in front. Nothing with a destructor
// may be alive in the caller.
int raise(lua_State* L, const char* message)
{
    return luaL_error(L, "%s", message);
}

bool soundOff()
{
    return g_app && g_app->isSoundDisabled();
}

f32 numberAt(lua_State* L, int index)
{
    return scriptFloat(lua_tonumber(L, index));
}

// A text that is no number: a numeric string counts as a number.
bool isPlainText(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TSTRING && !lua_isnumber(L, index);
}

// v within [0, limit]; not-a-number gives 0.
f32 clampFromZero(f32 v, f32 limit)
{
    return !(v > 0.0f) ? 0.0f : std::min(v, limit);
}

// lo + randomInt(hi - lo) with the bounds in order, so swapped bounds still draw between them.
s32 drawIntBetween(s32 a, s32 b)
{
    const s32 lo = std::min(a, b);
    const u32 span = u32(std::max(a, b)) - u32(lo);
    return s32(u32(lo) + randomInt(span));
}

// A whole number of hundredths from trunc(minimum x 100) up to, not including, trunc(maximum x 100).
f32 drawHundredths(Range range)
{
    return f32(drawIntBetween(truncateToS32(range.minimum * 100.0f), truncateToS32(range.maximum * 100.0f))) *
           0.01f;
}

const SoundDefinition* findSound(const char* name)
{
    const void* found = name ? ResourceManager::find(name, kSoundDefinitionTag) : nullptr;
    return found ? soundDefinition(found) : nullptr;
}

// Plays the sound once, at once; without setDistances the voice keeps its own distances.
void playCueNow(const SoundDefinition* sound, u32 flags, const Vec3& position, const SoundCue& cue,
                bool setDistances)
{
    const f32 volume = drawHundredths(cue.volume);
    const f32 octaves = drawHundredths(cue.pitch) / 12.0f;
    SoundVoice* voice = SoundVoices::start(nullptr, sound, flags);
    if (!voice)
        return;
    if (voice->is3D())
        voice->setPosition(position);
    // Handed over: it plays once on its own and goes back to the pool when it has ended.
    voice->play(0.0f);
    voice->release();
    voice->setPitch(octaves);
    voice->setVolume(volume);
    if (setDistances) {
        voice->setMaxDistance(cue.maxDistance);
        voice->setMinDistance(cue.minDistance);
    }
}

// The cue after frames ticks of the application's scheduler, drawn when it fires.
void queueDelayedCue(const SoundDefinition* sound, u32 flags, s32 frames, const Vec3& position,
                     const SoundCue& cue)
{
    Scheduler* scheduler = g_app ? g_app->getAppScheduler() : nullptr;
    if (!scheduler)
        return;
    // Deletes itself once it has played; a negative offset plays at once rather than in years.
    new DelayedSoundTask(scheduler, sound, flags, u32(std::max(frames, 0)), cue.minDistance, cue.maxDistance,
                         cue.pitch, cue.volume, position);
}

// A positioned cue on an object: its position and the positioned-voice flag.
u32 placeOnObject(const fw::GameObjectBase* object, u32 flags, Vec3& position)
{
    position = {0.0f, 0.0f, 0.0f};
    if (!object)
        return flags;
    object->getPosition(position);
    return flags | kVoiceFlag3D;
}

void queueSound(const SoundCue& cue)
{
    const fw::GameObjectBase* object = GameObjectManager::instance().findObject(cue.objectId);
    const SoundDefinition* sound = findSound(cue.soundName);
    if (!sound)
        return;
    Vec3 position;
    const u32 flags = placeOnObject(object, cue.flags, position);
    const s32 frames = truncateToS32(cue.offset);
    if (frames == 0)
        playCueNow(sound, flags, position, cue, object != nullptr);
    else
        queueDelayedCue(sound, flags, frames, position, cue);
}

void queueAnimSound(const SoundCue& cue)
{
    const fw::GameObjectBase* object = GameObjectManager::instance().findObject(cue.objectId);
    ZUvoCritter* body = object ? object->getCritter() : nullptr;
    const SoundDefinition* sound = findSound(cue.soundName);
    if (!sound)
        return;
    if (cue.offset == 0.0f) {
        Vec3 centre = {0.0f, 0.0f, 0.0f};
        if (body)
            body->getCenter(centre);
        playCueNow(sound, cue.flags, centre, cue, body != nullptr);
    } else if (body) {
        body->queueAnimSound(sound, cue.offset, cue.minDistance, cue.maxDistance,
                             randomRange(cue.pitch.minimum, cue.pitch.maximum),
                             randomRange(cue.volume.minimum, cue.volume.maximum), cue.flags);
    } else {
        Vec3 position;
        const u32 flags = placeOnObject(object, cue.flags, position);
        queueDelayedCue(sound, flags, truncateToS32(cue.offset), position, cue);
    }
}

// Arguments 1 to 10 of the positional form; the message of the first wrong one, else null.
const char* readPositionalCue(lua_State* L, const char* const errors[7], SoundCue& cue)
{
    for (int argument = 1; argument <= 7; ++argument) {
        const bool valid = argument == 2 ? lua_isstring(L, argument) != 0 : lua_isnumber(L, argument) != 0;
        if (!valid)
            return errors[argument - 1];
    }
    cue.objectId = scriptInteger(lua_tonumber(L, 1));
    cue.soundName = lua_tostring(L, 2);
    cue.offset = numberAt(L, 3);
    cue.pitch = {numberAt(L, 4), numberAt(L, 5)};
    cue.volume = {numberAt(L, 6), numberAt(L, 7)};
    if (lua_isnumber(L, 8))
        cue.minDistance = numberAt(L, 8);
    if (lua_isnumber(L, 9))
        cue.maxDistance = numberAt(L, 9);
    if (lua_isnumber(L, 10))
        cue.flags = u32(scriptInteger(lua_tonumber(L, 10)));
    return nullptr;
}

// The fields of the table at index 1, pushed and left on the stack (the sound name stays valid);
// the message of the first wrong field, else null.
const char* readCueTable(lua_State* L, SoundCue& cue)
{
    f32 numbers[7] = {};
    for (int i = 0; i < 7; ++i) {
        lua_getfield(L, 1, kCueFields[i].key);
        if (lua_isnil(L, -1))
            return kCueFields[i].missing;
        const bool valid = i == 1 ? isPlainText(L, -1) : lua_isnumber(L, -1) != 0;
        if (!valid)
            return kCueFields[i].wrongType;
        if (i == 1)
            cue.soundName = lua_tostring(L, -1);
        else
            numbers[i] = numberAt(L, -1);
        if (i == 0)
            cue.objectId = scriptInteger(lua_tonumber(L, -1));
    }
    cue.offset = numbers[2];
    cue.pitch = {numbers[3], numbers[4]};
    cue.volume = {numbers[5], numbers[6]};
    const struct {
        const char* key;
        f32* value;
    } optional[] = {{"minDistance", &cue.minDistance}, {"maxDistance", &cue.maxDistance}};
    for (const auto& field : optional) {
        lua_getfield(L, 1, field.key);
        if (lua_isnumber(L, -1))
            *field.value = numberAt(L, -1);
    }
    lua_getfield(L, 1, "channel");
    if (lua_isnumber(L, -1))
        cue.flags = u32(scriptInteger(lua_tonumber(L, -1)));
    return nullptr;
}

int w_isGameObjectInstanceOf(lua_State* L)
{
    if (!lua_isnumber(L, 1))
        return raise(L, "isGameObjectInstanceOf: First arg must be a Game Object id!");
    const s32 id = scriptInteger(lua_tonumber(L, 1));
    const fw::GameObjectBase* object = GameObjectManager::instance().findObject(id);
    if (!object) {
        scriptWarning("isGameObjectInstanceOf(%d) - Game Object does not exist!", id);
        return 0;
    }
    if (!lua_isstring(L, 2))
        return raise(L, "isGameObjectInstanceOf: Second arg must be a Game Object type string!");
    const char* typeName = lua_tostring(L, 2);
    if (!typeName || !*typeName)
        return raise(L, "isGameObjectInstanceOf: Invalid game object type string!");
    // An unknown name is no type: it never matches, also not an object whose type was never set.
    const s32 typeId = GameObjectTypeNames::idFromName(typeName);
    lua_pushboolean(L, typeId >= 0 && object->typeId == typeId);
    return 1;
}

int w_doShakeRumble(lua_State* L)
{
    const f32 limits[6] = {10000.0f, 0.15f, 0.15f, 10000.0f, 1.0f, 1.0f};
    f32 p[6];
    for (int i = 0; i < 6; ++i)
        p[i] = clampFromZero(numberAt(L, i + 1), limits[i]);
    if (g_app)
        g_app->rumble.start(p[0], p[1], p[2], p[3], p[4], p[5]);
    return 0;
}

int w_queueSound(lua_State* L)
{
    if (soundOff())
        return 0;
    SoundCue cue;
    if (const char* error = readPositionalCue(L, kQueueSoundErrors, cue))
        return raise(L, error);
    queueSound(cue);
    return 0;
}

int w_queueAnimSound(lua_State* L)
{
    if (soundOff())
        return 0;
    SoundCue cue;
    const char* error =
        lua_istable(L, 1) ? readCueTable(L, cue) : readPositionalCue(L, kQueueAnimSoundErrors, cue);
    if (error)
        return raise(L, error);
    queueAnimSound(cue);
    return 0;
}

int w_randomString(lua_State* L)
{
    if (!lua_istable(L, 1))
        return raise(L, "randomString takes a table of strings!");
    u32 entries = 0;
    lua_pushnil(L);
    while (lua_next(L, 1)) {
        ++entries;
        lua_pop(L, 1);
    }
    lua_rawgeti(L, 1, int(randomInt(entries)) + 1);
    if (!isPlainText(L, -1))
        return raise(L, "randomString takes a table of strings!");
    return 1;
}

int w_getLanguageAbbr(lua_State* L)
{
    lua_pushstring(L, g_app ? g_app->getLanguageCode(g_app->getLanguage()) : "");
    return 1;
}

int w_getLevelName(lua_State* L)
{
    lua_pushstring(L, g_app ? g_app->getLevelName() : "");
    return 1;
}

// Whether the script is to be suspended with the pushed wait handle.
struct TemplateStart {
    bool suspend = false;
};

// The marker's place written into the table as "targetVector" and "targetOrient".
void writeMarkerTarget(const LuaRef& table, const Marker& marker)
{
    const Vec3 position = marker.getPosition();
    const f32 vector[3] = {position.x, position.y, position.z};
    table.setVector3("targetVector", vector);
    Quat rotation;
    quatFromMatrix(rotation, marker.transform);
    const f32 orient[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    table.setVector4("targetOrient", orient);
}

void writeTargetObjectId(const LuaRef& params, const char* templateName)
{
    const GameObjTempl* target = g_gameObjTemplMgr.findGameObjTempl(templateName);
    params.setNumber("targetObjectID",
                     fw::GameObjectBase::idOf(target ? target->getSpawned_GameObject() : nullptr));
}

// The first read raises the indexing error when the argument is no table; nothing with a
// destructor is alive before it.
int startTemplateBehavior(lua_State* L, const LuaRef& params, const void* context)
{
    const s32 behaviorId = BehaviorNames::idFromName(params.getString("behavior", ""));
    if (behaviorId == kLookAtBehaviorId)
        return 0;
    const char* actorName = params.kindOf("actor") != kLuaKindNone ? params.getString("actor", nullptr)
                                                                   : params.getString("object", nullptr);
    GameObjTempl* actor = g_gameObjTemplMgr.findGameObjTempl(actorName);
    if (!actor)
        return 0;
    if (const char* markerName = params.getString("targetMarker", nullptr))
        if (const Marker* marker = MarkerManager::instance().findByQualifiedName(markerName))
            writeMarkerTarget(params, *marker);
    const char* targetName = params.getString("targetObject", nullptr);
    if (targetName && *targetName)
        writeTargetObjectId(params, targetName);
    fw::GameObjectBase* object = actor->getSpawned_GameObject();
    if (!object)
        return 0;
    // Read before the start: nothing of the start may be alive when a read raises.
    const bool wait = params.getBool("wait", false);
    BehaviorCommand command(behaviorId, nullptr, 1);
    command.addTable(params);
    BehaviorBase* started = startBehaviorReadingTables(*object, command);
    if (!wait)
        return 0;
    pushBehaviorHandle(L, object, started);
    static_cast<TemplateStart*>(const_cast<void*>(context))->suspend = true;
    return 1;
}

int w_executeBehaviorFromTemplate(lua_State* L)
{
    TemplateStart start;
    const int results = runScriptCommand(L, startTemplateBehavior, &start);
    return start.suspend ? lua_yield(L, results) : results;
}

int w_randRangeFloat(lua_State* L)
{
    if (!lua_isnumber(L, 1) || !lua_isnumber(L, 2))
        return raise(L, "randRangeInt takes two floats");
    lua_pushnumber(L, randomRange(numberAt(L, 1), numberAt(L, 2)));
    return 1;
}

int w_randRangeInt(lua_State* L)
{
    if (!lua_isnumber(L, 1) || !lua_isnumber(L, 2))
        return raise(L, "randRangeInt takes two ints");
    lua_pushnumber(L, drawIntBetween(scriptInteger(lua_tonumber(L, 1)), scriptInteger(lua_tonumber(L, 2))));
    return 1;
}

const luaL_Reg kUtilityFunctions[] = {
    {"isGameObjectInstanceOf", w_isGameObjectInstanceOf},
    {"doShakeRumble", w_doShakeRumble},
    {"queueSound", w_queueSound},
    {"queueAnimSound", w_queueAnimSound},
    {"randomString", w_randomString},
    {"getLanguageAbbr", w_getLanguageAbbr},
    {"getLevelName", w_getLevelName},
    {"executeBehaviorFromTemplate", w_executeBehaviorFromTemplate},
    {"randRangeFloat", w_randRangeFloat},
    {"randRangeInt", w_randRangeInt},
    {nullptr, nullptr},
};

} // namespace

void registerScriptUtilityFunctions(lua_State* L)
{
    for (const luaL_Reg* f = kUtilityFunctions; f->name; ++f)
        lua_register(L, f->name, f->func);
    // The same function value under a second name.
    lua_getglobal(L, "randomString");
    lua_setglobal(L, "randomSound");
    registerUIManagerLua(L, g_app ? g_app->getUIManager() : nullptr);
    registerWidgetLuaGlobals(L);
    registerMouseLua(L);
    registerKeyMappingScripts(L);
}
