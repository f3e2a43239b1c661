/*
 * Registers script functions for menu and animation sounds, tick time, number formatting and
 * reading a text line by line. The sound functions check their Lua arguments, then pass them to
 * C++ code that finds the sound by name; an animation sound goes to the object's body, or to a
 * delayed task when no such object is found. An opened text is a userdata owning a
 * LuaTextFileHandle, which close or the garbage collector deletes. registerMiscScripts must run
 * first, as it also makes the metatable that openLuaTextFile looks up.
 */
#include "app/MiscScripts.h"

#include "app/Application.h"
#include "app/GameTasks.h"
#include "audio/AudioBus.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/Combat.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjectManager.h"
#include "script/ScriptNumbers.h"
#include "script/ScriptResource.h"
#include "script/ScriptState.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>

LuaTextFileHandle::LuaTextFileHandle(const char* resourceName)
{
    // A chunk without bytes leaves the text empty, so the first nextLine returns null.
    const ScriptChunk chunk = findScriptChunk(resourceName);
    if (chunk.bytes)
        text.assign(chunk.bytes, chunk.size);
}

const char* LuaTextFileHandle::nextLine()
{
    if (position >= text.size())
        return nullptr;
    // For a text of ab, a newline and cd, the first call has end 2 and moves position to 3; the
    // second finds no newline, so end is 5, position becomes 6 and the third call returns null. A
    // newline at the very end adds no empty last line.
    const std::size_t end = std::min(text.find('\n', position), text.size());
    // A longer line is cut to fit the buffer, and its rest is skipped because position moves by
    // end, not by kept.
    const std::size_t kept = std::min(end - position, std::size_t(kLineCapacity - 1));
    std::memcpy(line.data(), text.data() + position, kept);
    line.data()[kept] = '\0';
    position = end + 1; // past the "\n", or past the end after the last line
    // The pointer is into the handle's own buffer, so the next call overwrites the line.
    return line.c_str();
}

bool playMenuSound(const char* name)
{
    const void* found = name ? ResourceManager::find(name, kSoundDefinitionTag) : nullptr;
    return found &&
           SoundVoices::playOneShot(nullptr, soundDefinition(found), BUS_INTERFACE, Vec3{0.0f, 0.0f, 0.0f});
}

namespace {

constexpr f32 kDefaultMinDistance = 5.0f;
constexpr f32 kDefaultMaxDistance = 30.0f;
constexpr f32 kAttackPitchDrop = 12.0f; // semitones

// The raised messages of queueAnimSound's first seven arguments, in order.
const char* const kQueueAnimSoundErrors[7] = {
    "queueAnimSound: first param should be game object ID!",
    "queueAnimSound: second param should be sound name!",
    "queueAnimSound: third param should be the frame offset!",
    "queueAnimSound: fourth param should be min pitch",
    "queueAnimSound: fifth param should be max pitch",
    "queueAnimSound: sixth param should be min volume",
    "queueAnimSound: seventh param should be max volume",
};

const char* const kTextFileTypeName = "LuaTextFileHandle";

bool soundDisabled()
{
    return g_app && g_app->isSoundDisabled();
}

// Raises the message as it stands, without a position. Nothing with a destructor may be alive.
int raise(lua_State* L, const char* message)
{
    lua_pushstring(L, message);
    return lua_error(L);
}

f32 numberAt(lua_State* L, int index)
{
    return scriptFloat(lua_tonumber(L, index));
}

f32 optionalNumberAt(lua_State* L, int index, f32 fallback)
{
    return lua_isnumber(L, index) ? numberAt(L, index) : fallback;
}

// "__scheduler" holds a light userdata (the scheduler) or a full one (the scheduler as its payload).
Scheduler* scriptScheduler(lua_State* L)
{
    lua_pushstring(L, "__scheduler"); // set raw by every spawn
    // The raw read skips any metatable on the globals. Only the two userdata types are accepted
    // below, so nil or another value gives null.
    lua_rawget(L, LUA_GLOBALSINDEX);
    const int type = lua_type(L, -1);
    void* scheduler = type == LUA_TLIGHTUSERDATA || type == LUA_TUSERDATA ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    return static_cast<Scheduler*>(scheduler);
}

int w_cFormatNumberWithCommas(lua_State* L)
{
    const s32 value = lua_gettop(L) > 0 ? scriptInteger(lua_tonumber(L, -1)) : 0;
    FixedString<64> digits;
    // Widened to s64 first, because the positive form of -2147483648 does not fit in s32;
    // 2147483648 does fit in the u32.
    formatThousands(digits, u32(std::abs(s64(value))));
    FixedString<66> text;
    text.format("%s%s", value < 0 ? "-" : "", digits.c_str());
    lua_pushstring(L, text.c_str());
    return 1;
}

// Lua frees this block but runs no C++ destructor, so the text handle sits behind a pointer that
// closeTextFile deletes.
struct TextFileObject {
    LuaTextFileHandle* handle; // owned; null once closed
};

TextFileObject* textFileAt(lua_State* L, int index)
{
    return static_cast<TextFileObject*>(luaL_checkudata(L, index, kTextFileTypeName));
}

void closeTextFile(TextFileObject* object)
{
    delete object->handle;
    // Cleared so that a script's close followed by the collector's __gc call does not delete the
    // handle twice.
    object->handle = nullptr;
}

int w_openLuaTextFile(lua_State* L)
{
    auto* object = static_cast<TextFileObject*>(lua_newuserdata(L, sizeof(TextFileObject)));
    // New userdata is uninitialised, so the handle must be null before the metatable brings in
    // __gc, which would otherwise delete a stray pointer if a later step raised an error.
    object->handle = nullptr;
    luaL_getmetatable(L, kTextFileTypeName);
    lua_setmetatable(L, -2);
    object->handle = new LuaTextFileHandle(lua_tostring(L, 1));
    return 1;
}

int m_lines(lua_State* L)
{
    TextFileObject* object = textFileAt(L, 1);
    // A closed handle reads like the end of the text: the script gets nil.
    const char* line = object->handle ? object->handle->nextLine() : nullptr;
    if (line)
        lua_pushstring(L, line);
    else
        lua_pushnil(L);
    return 1;
}

int m_close(lua_State* L)
{
    closeTextFile(textFileAt(L, 1));
    return 0;
}

const luaL_Reg kTextFileMethods[] = {
    {"lines", m_lines},
    {"close", m_close},
    {nullptr, nullptr},
};

// The player's attack level; 0 while there is no player.
u32 playerAttackLevel()
{
    Combat* player = Combat::findPlayerCombat();
    return player ? combat::getAttackLevel(player) : 0;
}

struct AnimSoundRequest {
    s32 objectId;
    const char* soundName;
    f32 offset;
    DelayedSoundTask::Range pitch;
    DelayedSoundTask::Range volume;
    f32 minDistance;
    f32 maxDistance;
};

void queueAnimSound(const AnimSoundRequest& request)
{
    DelayedSoundTask::Range pitch = request.pitch;
    // Any level but 0 lowers both ends by an octave: -2 to 2 becomes -14 to -10, while the volume
    // stays.
    if (playerAttackLevel() != 0) {
        pitch.minimum -= kAttackPitchDrop;
        pitch.maximum -= kAttackPitchDrop;
    }
    const void* found = ResourceManager::find(request.soundName, kSoundDefinitionTag);
    if (!found)
        return;
    const SoundDefinition* sound = soundDefinition(found);
    // A found object without a body plays nothing; the delayed task below serves only ids with no
    // object.
    if (fw::GameObjectBase* object = GameObjectManager::instance().findObject(request.objectId)) {
        if (ZUvoCritter* body = object->getCritter())
            body->queueAnimSound(sound, request.offset, request.minDistance, request.maxDistance,
                                 randomRange(pitch.minimum, pitch.maximum),
                                 randomRange(request.volume.minimum, request.volume.maximum), 0);
        return;
    }
    // The offset counts as ticks here, and a negative one becomes 0. The flags passed are 0, so
    // the task does not apply the two distances.
    Scheduler* scheduler = g_app ? g_app->getAppScheduler() : nullptr;
    if (!scheduler)
        return;
    // Deletes itself once it has played.
    new DelayedSoundTask(scheduler, sound, 0, u32(std::max(0, scriptInteger(request.offset))),
                         request.minDistance, request.maxDistance, pitch, request.volume,
                         Vec3{0.0f, 0.0f, 0.0f});
}

const luaL_Reg kMiscFunctions[] = {
    {"secondsSinceLastTick", w_secondsSinceLastTick},
    {"cFormatNumberWithCommas", w_cFormatNumberWithCommas},
    {"soundPlay_Menu", w_soundPlay_Menu},
    {"queueAnimSound", w_queueAnimSound},
    {"openLuaTextFile", w_openLuaTextFile},
    {nullptr, nullptr},
};

} // namespace

int w_secondsSinceLastTick(lua_State* L)
{
    const Scheduler* scheduler = scriptScheduler(L);
    if (!scheduler) {
        scriptWarning("seconds_since_last_tick (): No scheduler available to determine refresh rate");
        // No result is pushed, so the script reads nil.
        return 0;
    }
    lua_pushnumber(L, scheduler->scaledSecondsPerTick);
    return 1;
}

int w_soundPlay_Menu(lua_State* L)
{
    // Tested before the arguments, so with sound disabled even a wrong call returns quietly.
    if (soundDisabled())
        return 0;
    if (!lua_isstring(L, 1))
        return raise(L, "soundPlay_Menu: first param should be sound resource name!");
    playMenuSound(lua_tostring(L, 1));
    return 0;
}

int w_queueAnimSound(lua_State* L)
{
    if (soundDisabled())
        return 0;
    for (int argument = 1; argument <= 7; ++argument) {
        // lua_isnumber also takes numeric strings, and lua_isstring takes numbers. The messages
        // count from 0, so a bad fifth argument picks entry 4.
        const bool valid = argument == 2 ? lua_isstring(L, argument) : lua_isnumber(L, argument);
        if (!valid)
            return raise(L, kQueueAnimSoundErrors[argument - 1]);
    }
    queueAnimSound({scriptInteger(lua_tonumber(L, 1)),
                    lua_tostring(L, 2),
                    numberAt(L, 3),
                    {numberAt(L, 4), numberAt(L, 5)},
                    {numberAt(L, 6), numberAt(L, 7)},
                    optionalNumberAt(L, 8, kDefaultMinDistance),
                    optionalNumberAt(L, 9, kDefaultMaxDistance)});
    return 0;
}

void registerScriptType(lua_State* L, const char* typeName, const luaL_Reg* methods, int (*gc)(lua_State*))
{
    // The methods go into a table under __index, so object:lines() finds m_lines, while __gc sits
    // in the metatable itself. The methods list must end with a null name. The registry keeps the
    // metatable after the final pop.
    luaL_newmetatable(L, typeName);
    lua_newtable(L);
    for (const luaL_Reg* m = methods; m->name; ++m) {
        lua_pushcfunction(L, m->func);
        lua_setfield(L, -2, m->name);
    }
    lua_setfield(L, -2, "__index");
    if (gc) {
        lua_pushcfunction(L, gc);
        lua_setfield(L, -2, "__gc");
    }
    lua_pop(L, 1);
}

void registerMiscScripts(lua_State* L)
{
    // A handle the script never closed goes with its value.
    registerScriptType(L, kTextFileTypeName, kTextFileMethods, m_close);
    for (const luaL_Reg* f = kMiscFunctions; f->name; ++f)
        lua_register(L, f->name, f->func);
}
