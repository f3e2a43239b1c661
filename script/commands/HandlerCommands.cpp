/*
 * Carries out level script commands that act on the running game: spawning and killing object
 * groups, playing sounds, setting game state, opening portals, fading the screen and starting
 * conversations. Each exported LuaCommand function passes a handler to runScriptCommand or
 * runScriptCommandInto, and the handler reads its named parameters from a LuaRef, looks its target
 * up by name and acts on it. A missing name or target makes a command do nothing, and handlers
 * return 0 either way. Parameter reads can raise a Lua error, so handlers finish reading before
 * they start anything, and strings that must outlive a read are kept in the runner's frame.
 */
#include "script/commands/HandlerCommands.h"

#include "app/ScreenFader.h"
#include "app/World.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "audio/ZUvoTask_CallInfScr_OnSoundDone.h"
#include "core/ResourceManager.h"
#include "core/String.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/ObjectMessage.h"
#include "scene/GameStateRegistry.h"
#include "scene/NodeGraph.h"
#include "scene/NodeType.h"
#include "scene/World.h"
#include "scene/nodes/AudioNodes.h"
#include "scene/nodes/GameStateNodes.h"
#include "script/LuaRef.h"
#include "script/ScriptCommand.h"
#include "script/commands/ScriptCommands.h"
#include "ui/dialogue/Conversation.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Converts semitones to the octaves setPitch is given: a pitchShift of 12 becomes about 1.0, and
// -6 about -0.5.
constexpr f32 kSemitone = 0.0833333f; // octaves

// --- Object groups ------------------------------------------------------------------------------

// The group of that name, tried first, or else the template of that name.
void actOnGroupOrTemplate(const LuaRef& params, void (*onGroup)(const GameObjTemplGroup*),
                          void (*onTemplate)(GameObjTempl*))
{
    // A name carried by both a group and a template reaches the group alone. A name that matches
    // neither is ignored without an error.
    const char* name = params.getString("groupName", nullptr);
    if (!name)
        return;
    if (const GameObjTemplGroup* group = g_gameObjTemplMgr.findGroupByName(name))
        onGroup(group);
    else if (GameObjTempl* templ = g_gameObjTemplMgr.findGameObjTempl(name))
        onTemplate(templ);
}

int spawnGroup(lua_State*, const LuaRef& params)
{
    actOnGroupOrTemplate(
        params, [](const GameObjTemplGroup* group) { g_gameObjTemplMgr.spawnGroup(group); },
        [](GameObjTempl* templ) { g_gameObjTemplMgr.spawn(templ, false); });
    return 0;
}

int killGroup(lua_State*, const LuaRef& params)
{
    actOnGroupOrTemplate(
        params, [](const GameObjTemplGroup* group) { g_gameObjTemplMgr.despawnGroup(group); },
        [](GameObjTempl* templ) { g_gameObjTemplMgr.despawn(templ); });
    return 0;
}

// Delivered to the template's live object; nothing when none lives.
void requestDeath(const GameObjTempl* templ)
{
    // Accepts null, so callers can pass the result of a template lookup straight in.
    if (fw::GameObjectBase* object = templ ? templ->getSpawned_GameObject() : nullptr)
        object->handleMessage(ObjectMessage(kMessageDeathRequest));
}

// Unlike killGroup, this does not despawn anything itself: it sends each live object a death
// request and leaves the reaction to the object's message handling.
int effectDeathRequest(lua_State*, const LuaRef& params)
{
    const char* name = params.getString("targetEffect", nullptr);
    if (!hasText(name))
        return 0;
    if (const GameObjTemplGroup* group = g_gameObjTemplMgr.findGroupByName(name)) {
        // A group holds its members as names, so each is looked up on its own; a member without a
        // template or without a live object is skipped and the rest still get the message.
        for (const std::string& member : group->members)
            requestDeath(g_gameObjTemplMgr.findGameObjTempl(member.c_str()));
    } else {
        requestDeath(g_gameObjTemplMgr.findGameObjTempl(name));
    }
    return 0;
}

// --- Sounds -------------------------------------------------------------------------------------

enum class SoundPlace { NONE, FOUND, REFUSED };

// The sound's position: a live object's, else a marker's. A target that names a template without
// a live object refuses the sound.
SoundPlace soundPosition(const LuaRef& params, Vec3& out)
{
    // The target is tried before the marker. A target that names no template at all falls through
    // to markerID, while a known template that is not spawned stops the search with REFUSED. The
    // output is written only when FOUND is returned, so the caller gives it a starting value.
    const char* target = params.getString("targetObject", nullptr);
    if (hasText(target))
        if (const GameObjTempl* templ = g_gameObjTemplMgr.findGameObjTempl(target)) {
            const fw::GameObjectBase* object = templ->getSpawned_GameObject();
            if (!object)
                return SoundPlace::REFUSED;
            object->getPosition(out);
            return SoundPlace::FOUND;
        }
    const char* markerName = params.getString("markerID", nullptr);
    const Marker* marker = MarkerManager::instance().findByQualifiedName(markerName);
    if (!marker)
        return SoundPlace::NONE;
    out = marker->getPosition();
    return SoundPlace::FOUND;
}

// How the voice is shaped. Read before the voice starts: a read that raises must not leave a
// started voice that nobody lets go.
struct SoundShape {
    f32 minDistance = -1.0f;
    f32 maxDistance = -1.0f;
    f32 fadeIn = 0.0f;
    f32 fadeOut = 0.0f;
    f32 pan = 0.0f;
    f32 pitch = 0.0f;
    f32 volume = 0.0f;
};

// Distances and fades belong to a placed sound; pan, pitch and volume to every sound.
SoundShape readSoundShape(const LuaRef& params, bool placed)
{
    SoundShape shape;
    // Without a position the distances and fades keep their defaults, which shapeVoice treats as
    // not given, so a script's dstMin or fadeInTime has no effect on such a sound.
    if (placed) {
        shape.minDistance = params.getFloat("dstMin", -1.0f);
        shape.maxDistance = params.getFloat("dstMax", -1.0f);
        shape.fadeIn = params.getFloat("fadeInTime", 0.0f);
        shape.fadeOut = params.getFloat("fadeOutTime", 0.0f);
    }
    shape.pan = params.getFloat("panShift", 0.0f);
    shape.pitch = params.getFloat("pitchShift", 0.0f);
    shape.volume = params.getFloat("volumeShift", 0.0f);
    return shape;
}

void shapeVoice(SoundVoice& voice, const SoundShape& shape)
{
    // Zero is a valid distance and is applied; only the negative default leaves the voice's own
    // distance alone. For fades it is zero that means not given.
    if (shape.minDistance >= 0.0f)
        voice.setMinDistance(shape.minDistance);
    if (shape.maxDistance >= 0.0f)
        voice.setMaxDistance(shape.maxDistance);
    if (shape.fadeIn > 0.0f)
        voice.setFadeInTime(shape.fadeIn);
    if (shape.fadeOut > 0.0f)
        voice.setFadeOutTime(shape.fadeOut);
    if (shape.pan > 0.0f)
        voice.setPan(shape.pan);
    if (shape.pitch != 0.0f)
        voice.setPitch(shape.pitch * kSemitone);
    if (shape.volume != 0.0f)
        voice.setVolume(shape.volume);
}

// The script to call when the sound is done lives in runScriptCommandInto's frame.
int playSound(lua_State*, const LuaRef& params, std::string& onDone)
{
    const char* name = params.getString("soundName", nullptr);
    // The definition is looked up first, so an unknown sound ends the command before its other
    // parameters are read.
    const void* found = name ? ResourceManager::find(name, kSoundDefinitionTag) : nullptr;
    if (!found)
        return 0;
    Vec3 position = {0.0f, 0.0f, 0.0f};
    const SoundPlace place = soundPosition(params, position);
    if (place == SoundPlace::REFUSED)
        return 0;
    const bool placed = place == SoundPlace::FOUND;
    // The channel index and the 3D flag share one word. A sound with neither a live target nor a
    // marker starts without the flag and is played unplaced.
    const u32 flags =
        levelSoundChannel(params.getString("mixChannel", nullptr)) | (placed ? kVoiceFlag3D : 0u);
    const SoundShape shape = readSoundShape(params, placed);
    const char* onDoneName = params.getString("onDone", nullptr);
    onDone = onDoneName ? onDoneName : "";
    // From here on there is a voice to let go, so no parameter may be read below this line.
    SoundVoice* voice = SoundVoices::start(nullptr, soundDefinition(found), flags);
    if (!voice)
        return 0;
    if (voice->is3D())
        voice->setPosition(position);
    voice->play(0.0f);
    shapeVoice(*voice, shape);
    // One of the two branches must take care of the voice: with a script to call, the task keeps
    // it until the sound is done; without one, this command gives up its hold at once.
    if (!onDone.empty())
        new ZUvoTask_CallInfScr_OnSoundDone(voice, onDone.c_str()); // lets the voice go when it has run
    else
        voice->release();
    return 0;
}

// --- Node graphs and game state -----------------------------------------------------------------

// A sound node's play input: its enable attribute. Null for a node of another kind. Only the
// "auControl" type makes AuControlNode objects, and no type derives from it, so the node's type
// tells its class.
AuControlNode* soundNode(Node* node)
{
    const NodeTypeDescriptor* auControl = NodeTypeDescriptor::find("auControl");
    // The descriptor test has to come before the cast, since static_cast checks nothing at run
    // time. The attribute count is tested as well, so that the caller can write the enable slot
    // without a range check of its own.
    if (!node || !auControl || node->descriptor != auControl)
        return nullptr;
    AuControlNode* control = static_cast<AuControlNode*>(node);
    return control->values && control->attributeCount() > kAuControlEnable ? control : nullptr;
}

int playSoundNode(lua_State*, const LuaRef& params)
{
    const char* name = params.getString("nodeName", nullptr);
    const bool enable = params.getBool("enable", true);
    const fw::World* world = fw::gameInstance();
    if (!name || !world)
        return 0;
    // The lookup result goes in unchecked because soundNode turns null, or a node of another kind,
    // into null.
    AuControlNode* node = soundNode(world->findNode(name));
    if (node)
        node->setFloatAttribute(kAuControlEnable, enable ? 1.0f : 0.0f); // an equal value changes nothing
    return 0;
}

bool namesVariable(const GameStateVariable* variable, const char* name)
{
    // A node's binding may be null; it then matches no name.
    return variable && std::strcmp(GameStateRegistry::instance().nameOf(variable), name) == 0;
}

// The name lives in runScriptCommandInto's frame: the read after it may raise.
int gameStateSet(lua_State*, const LuaRef& params, std::string& name)
{
    const char* found = params.getString("varName", nullptr);
    if (!found)
        return 0;
    name = found;
    const f32 value = params.getFloat("value", 0.0f);
    const fw::World* world = fw::gameInstance();
    const NodeGraph* graph = world ? world->levelGraph : nullptr;
    if (!graph)
        return 0;
    // Graph order decides how many nodes are written. With a group node at 0, a latch at 1 and
    // another group at 2, all bound to the named variable, nodes 0 and 1 are set and the search
    // ends before node 2.
    for (u32 i = 0; i < graph->nodeCount(); ++i) {
        Node* node = graph->node(i);
        if (LatchNode* latch = node->asLatch()) {
            if (namesVariable(latch->binding, name.c_str())) {
                latch->binding->set(value);
                return 0; // a single-value node ends the search
            }
        } else if (GameStateNode* group = node->asGameState()) {
            for (GameStateVariable* variable : group->bindings)
                if (namesVariable(variable, name.c_str())) {
                    variable->set(value);
                    break; // one value per group node
                }
        }
    }
    return 0;
}

// --- World portals ------------------------------------------------------------------------------

struct PortalCells {
    std::string first;
    std::string second;
};

// The names live in runScriptCommandInto's frame: the reads after them may raise.
int portalOpenClose(lua_State*, const LuaRef& params, PortalCells& cells)
{
    const char* firstName = params.getString("cell_0", nullptr);
    cells.first = firstName ? firstName : "";
    const char* secondName = params.getString("cell_1", nullptr);
    cells.second = secondName ? secondName : "";
    const std::string& first = cells.first;
    const std::string& second = cells.second;
    // Without an "open" parameter the command closes the portals.
    const bool open = params.getBool("open", false);
    const fw::World* world = fw::gameInstance();
    if (!firstName || !secondName || !world || !world->cellTable)
        return 0;
    zym::Cell* a = world->cellTable->findCellByName(first.c_str());
    zym::Cell* b = world->cellTable->findCellByName(second.c_str());
    if (!a || !b)
        return 0;
    // A portal joins the two cells when the same pointer is in both lists, and every such portal
    // is changed, not just the first. If both names give the same cell, all of its portals match.
    for (zym::Portal* portal : a->portals) {
        if (std::find(b->portals.begin(), b->portals.end(), portal) == b->portals.end())
            continue;
        if (open)
            portal->portalFlags &= ~zym::kPortalClosed;
        else
            portal->portalFlags |= zym::kPortalClosed;
    }
    return 0;
}

// --- Screen fades and conversations -------------------------------------------------------------

int screenFade(const LuaRef& params, bool in)
{
    // All parameters are read before the fader is looked up. The colour defaults to black, and its
    // fourth component is fixed at 1 rather than taken from the script.
    const f32 time = params.getFloat("time", 0.0f);
    const f32 colour[4] = {params.getFloat("color_r", 0.0f), params.getFloat("color_g", 0.0f),
                           params.getFloat("color_b", 0.0f), 1.0f};
    const bool volume = params.getBool("volume", false);
    Fader* fader = fw::gameScreenFader();
    if (!fader)
        return 0;
    // The fader copies the colour. The colour is shown: a screen fade that only faded the sound
    // would leave the level's script fading nothing on screen.
    if (in)
        fader->fadeIn(time, colour, volume, true);
    else
        fader->fadeOut(time, colour, volume, true);
    return 0;
}

int fadeIn(lua_State*, const LuaRef& params)
{
    return screenFade(params, true);
}

int fadeOut(lua_State*, const LuaRef& params)
{
    return screenFade(params, false);
}

int startConversation(lua_State*, const LuaRef& params)
{
    const char* name = params.getString("conversationName", nullptr);
    // The leading :: reaches the global function; unqualified, the name would find this handler,
    // which hides it.
    if (name)
        ::startConversation(name);
    return 0;
}

} // namespace

u32 levelSoundChannel(const char* name)
{
    // The position in this table is the channel number, so the order must not change: "dialog"
    // gives 1 and "interface" gives 5. The comparison is case-sensitive, and a null or unknown
    // name gives 0, the same as "fx".
    static const char* const kChannels[] = {"fx", "dialog", "music", "background", "specialFX", "interface"};
    for (u32 i = 0; name && i < std::size(kChannels); ++i)
        if (std::strcmp(name, kChannels[i]) == 0)
            return i;
    return 0;
}

int LuaCommand_SpawnGroup(lua_State* L)
{
    return runScriptCommand(L, spawnGroup);
}
int LuaCommand_KillGroup(lua_State* L)
{
    return runScriptCommand(L, killGroup);
}
int LuaCommand_PlaySound(lua_State* L)
{
    // The Into runner supplies the std::string that playSound takes by reference. Were it a local
    // of the handler, a raise that jumps out of the handler could skip its destructor.
    return runScriptCommandInto(L, playSound);
}
int LuaCommand_PlaySound_Node(lua_State* L)
{
    return runScriptCommand(L, playSoundNode);
}
int LuaCommand_Maya_GameState_Set(lua_State* L)
{
    return runScriptCommandInto(L, gameStateSet);
}
int LuaCommand_Effect_Death_Request(lua_State* L)
{
    return runScriptCommand(L, effectDeathRequest);
}
int LuaCommand_World_Portal_OpenClose(lua_State* L)
{
    return runScriptCommandInto(L, portalOpenClose);
}
int LuaCommand_Fade_In(lua_State* L)
{
    return runScriptCommand(L, fadeIn);
}
int LuaCommand_Fade_Out(lua_State* L)
{
    return runScriptCommand(L, fadeOut);
}
int LuaCommand_Start_Conversation(lua_State* L)
{
    return runScriptCommand(L, startConversation);
}
