/*
 * Turns the parameters of a Lua call into messages for a live game object. Each command wrapper at
 * the end passes a handler to runScriptCommand, or to runScriptCommandInto when the handler needs
 * a string held outside its own frame. A handler finds its actor by template name, fills a message
 * and gives it to handleMessage; without the actor it returns 0 and sends nothing. The ice-dragon
 * handlers go to the current IceDragonControl instead. A spoken line may also have its subtitle
 * looked up in Lua and scanned for emotion tags, which become animation messages to the speaker.
 */
#include "script/commands/ActorCommands.h"

#include "app/Application.h"
#include "combat/IceDragonControl.h"
#include "core/IntrusiveList.h"
#include "core/String.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "scene/CellLookup.h"
#include "script/LuaRef.h"
#include "script/ScriptCommand.h"
#include "script/ScriptState.h"
#include "world/characters/Actor.h"

#include <lua.hpp>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr std::size_t kNameLength = 47;   // a message's name field holds this many and a terminator
constexpr std::size_t kJoinedLength = 63; // "cutscenes/" and an emotion, before the message cuts it
constexpr std::size_t kDelayLength = 15;  // a delay text this long or longer reads as 0
constexpr f32 kEmotionFadeIn = 0.25f;
constexpr f32 kDelayedAbove = 0.01f; // seconds; shorter delays play at once
constexpr s32 kBehaviorDelayedAnimPlay = 56;
constexpr const char kCutscenes[] = "cutscenes/";
constexpr const char kLocalised[] = "loc/eng";

// Building a std::string from a null pointer is undefined, so null becomes empty text here.
std::string textOf(const char* text)
{
    return text ? text : "";
}

// Takes a null template so that a failed name lookup can be passed straight in; callers must test
// the result for null.
fw::GameObjectBase* liveObjectOf(const GameObjTempl* templ)
{
    return templ ? templ->getSpawned_GameObject() : nullptr;
}

// The live object of the template of that name.
fw::GameObjectBase* actorNamed(const char* name)
{
    return liveObjectOf(g_gameObjTemplMgr.findGameObjTempl(name));
}

fw::GameObjectBase* playerCharacter()
{
    return GameObjectManager::instance().player.target();
}

// A template's live object's position, else its placement; else a marker's; else the player's.
bool lookAtPoint(const LuaRef& params, Vec3& out)
{
    const char* objectName = params.getString("lookAt_Object", nullptr);
    if (hasText(objectName))
        if (const GameObjTempl* templ = g_gameObjTemplMgr.findGameObjTempl(objectName)) {
            if (const fw::GameObjectBase* object = liveObjectOf(templ))
                object->getPosition(out);
            else
                out = templ->getPosition();
            // A template that was found settles the point even when nothing has spawned from it,
            // so the marker is not consulted.
            return true;
        }
    // Also reached when lookAt_Object is given but names no template.
    if (const Marker* marker =
            MarkerManager::instance().findByQualifiedName(params.getString("lookAt_Marker", nullptr))) {
        out = marker->getPosition();
        return true;
    }
    if (const fw::GameObjectBase* player = playerCharacter()) {
        player->getPosition(out);
        return true;
    }
    // Here out has not been written, so a caller must not use its point after false.
    return false;
}

// --- Animations ---------------------------------------------------------------------------------

// The name lives in runScriptCommandInto's frame, since reads that can raise follow it.
int animPlay(lua_State*, const LuaRef& params, std::string& name)
{
    const char* animName = params.getString("animName", nullptr);
    if (!hasText(animName))
        return 0;
    // Stored in the caller's string because the message below takes its c_str() while the onDone
    // read can still raise.
    name = actorAnimationName(animName);
    const bool loop = params.getBool("animLoop", false);
    const bool fadeIn = params.getBool("animFadeInTime", true);
    const char* actorName = params.getString("actor", nullptr);
    // A name that matches no template may name a group; the group's first template, index 0, then
    // stands for the actor.
    const GameObjTempl* templ = g_gameObjTemplMgr.findGameObjTempl(actorName);
    if (!templ)
        if (const GameObjTemplGroup* group = g_gameObjTemplMgr.findGroupByName(actorName))
            templ = g_gameObjTemplMgr.getTemplateByIndex(group, 0);
    fw::GameObjectBase* actor = liveObjectOf(templ);
    if (!actor)
        return 0;
    // animFadeInTime is read as a yes-or-no value, not a length: yes, the default, sends 1.0 and
    // no sends 0.0.
    PlayAnimMessage message(name.c_str(), loop ? 1 : 0, fadeIn ? 1.0f : 0.0f,
                            params.getString("onDone", nullptr));
    actor->handleMessage(message);
    return 0;
}

// --- Dialogue -----------------------------------------------------------------------------------

// Pushes "locDialog_LookupText" when the level's file lies in a folder and the global is a
// function; false, with nothing pushed, otherwise. The global's read may raise.
bool pushSubtitleLookup(lua_State* L)
{
    const char* level = g_app ? g_app->getLevelName() : nullptr;
    if (!level || !std::strchr(level, '/'))
        return false;
    scriptGetGlobal(L, "locDialog_LookupText");
    if (lua_isfunction(L, -1))
        return true;
    lua_pop(L, 1);
    return false;
}

// The line's subtitle from the lookup pushSubtitleLookup left on top (popped): section "sec_" and
// the level file's name, key the line's base name; empty for a result that is no text.
std::string callSubtitleLookup(lua_State* L, const std::string& dialogue)
{
    // The stack height beneath the pushed function. Restoring it at the end drops whatever the
    // call left, so the stack is as it was before pushSubtitleLookup.
    const int top = lua_gettop(L) - 1;
    const std::string level = textOf(g_app ? g_app->getLevelName() : nullptr);
    // Without a '/', rfind gives npos and adding 1 wraps to 0, which takes the whole name. Any
    // extension stays: "levels/cave.lvl" gives "sec_cave.lvl".
    const std::string section = "sec_" + level.substr(level.rfind('/') + 1);
    const std::size_t lineSlash = dialogue.rfind('/');
    const std::string key = lineSlash == std::string::npos ? "" : dialogue.substr(lineSlash + 1);
    lua_pushstring(L, section.c_str());
    lua_pushstring(L, key.c_str());
    scriptCallOrDie(L, 2, 1);
    std::string subtitle;
    // lua_isstring would accept numbers too; comparing the type lets only real strings through.
    if (lua_type(L, -1) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        // Copied by length, so embedded zero bytes survive, and before the stack is reset, since
        // Lua may collect a string that nothing refers to any more.
        subtitle.assign(text, length);
    }
    lua_settop(L, top);
    return subtitle;
}

void playEmotion(fw::GameObjectBase& actor, const EmotionTag& tag)
{
    PlayAnimMessage message;
    setMessageText(message.animName, tag.animation.c_str());
    message.animFadeInTime = kEmotionFadeIn;
    // A tag "<e:smile 0.5>" goes through the delayed behaviour, while "<e:smile>" has delay 0 and
    // is handled at once.
    if (tag.delay > kDelayedAbove) {
        // The behaviour copies the message when it is made, before this returns.
        BehaviorCommand command(kBehaviorDelayedAnimPlay, nullptr, 1);
        command.addFloat(tag.delay);
        command.addPointer(&message);
        actor.startBehavior(command);
    } else {
        actor.handleMessage(message);
    }
}

// Every read that can raise comes before the weak reference, which a raise would leave linked into
// the actor; the line's name lives in runScriptCommandInto's frame.
int dialogPlay(lua_State* L, const LuaRef& params, std::string& dialogue)
{
    const char* soundRes = params.getString("soundRes", nullptr);
    if (!hasText(soundRes))
        return 0;
    dialogue = actorDialogueName(soundRes);
    if (dialogue.empty())
        return 0;
    PlayDialogMessage message;
    setMessageText(message.soundRes, dialogue.c_str());
    setMessageText(message.onDone, params.getString("onDone", nullptr));
    const char* actorName = params.getString("actor", nullptr);
    // The player speaks only when no actor is named. A named actor that is not live gives null and
    // the line is dropped, not handed to the player.
    fw::GameObjectBase* speaker = hasText(actorName) ? actorNamed(actorName) : playerCharacter();
    if (!speaker)
        return 0;
    // On true the lookup function stays on the Lua stack while the message is handled, and
    // callSubtitleLookup expects it on top. Nothing added in between may leave the stack changed.
    const bool lookup = pushSubtitleLookup(L);
    WeakObjectRef<fw::GameObjectBase> actor(speaker);
    // Sent before the subtitle is looked up, so the line does not depend on there being a lookup
    // function or any tags.
    speaker->handleMessage(message);
    if (!lookup)
        return 0;
    const std::string subtitle = callSubtitleLookup(L, dialogue);
    scanEmotionTags(subtitle.data(), subtitle.size(), [&actor](const EmotionTag& tag) {
        if (fw::GameObjectBase* speaker = actor.target()) // the lookup's script may have removed it
            playEmotion(*speaker, tag);
    });
    return 0;
}

// --- Looking, moving and warping ----------------------------------------------------------------

int headLook(lua_State*, const LuaRef& params)
{
    fw::GameObjectBase* actor = actorNamed(params.getString("actor", nullptr));
    if (!actor)
        return 0;
    HeadLookMessage message;
    const char* objectName = params.getString("targetObject", nullptr);
    // The object has priority over the marker, but a name that matches no template falls through
    // to targetMarker.
    GameObjTempl* templ = hasText(objectName) ? g_gameObjTemplMgr.findGameObjTempl(objectName) : nullptr;
    if (templ) {
        message.targetTemplate = templ;
        // May be null when nothing has spawned; the message still goes out, since the test below
        // looks at the template.
        message.targetObject = templ->getSpawned_GameObject();
    } else {
        message.targetMarker =
            MarkerManager::instance().findByQualifiedName(params.getString("targetMarker", nullptr));
    }
    // With neither target the command means "stop looking", which is called directly on the Actor
    // view instead of being sent as a message.
    if (message.targetTemplate || message.targetMarker)
        actor->handleMessage(message);
    else if (Actor* view = Actor::of(actor))
        view->switchHeadLookOff();
    return 0;
}

int turnToPoint(lua_State*, const LuaRef& params)
{
    fw::GameObjectBase* actor = actorNamed(params.getString("actor", nullptr));
    if (!actor)
        return 0;
    PointMessage message(kMessageTurnToPoint);
    // With no usable object or marker name the point is the player's position, so a bare command
    // turns the actor to the player.
    if (!lookAtPoint(params, message.point))
        return 0;
    message.speed = params.getFloat("turnSpeed", 1.0f);
    setMessageText(message.onArrive, params.getString("onArrive", nullptr));
    actor->handleMessage(message);
    return 0;
}

// Shared by moveTo and navigateTo, which differ only in the message id. The marker's position is
// copied into the message, so the message does not follow a marker that moves later. Without the
// marker nothing is sent, and onArrive goes nowhere.
int moveToMarker(const LuaRef& params, s32 messageId)
{
    fw::GameObjectBase* actor = actorNamed(params.getString("actor", nullptr));
    if (!actor)
        return 0;
    const Marker* marker =
        MarkerManager::instance().findByQualifiedName(params.getString("location", nullptr));
    if (!marker)
        return 0;
    PointMessage message(messageId);
    message.point = marker->getPosition();
    message.speed = params.getFloat("speed", 1.0f);
    setMessageText(message.onArrive, params.getString("onArrive", nullptr));
    actor->handleMessage(message);
    return 0;
}

int moveTo(lua_State*, const LuaRef& params)
{
    return moveToMarker(params, kMessageMoveToPoint);
}

int navigateTo(lua_State*, const LuaRef& params)
{
    return moveToMarker(params, kMessageNavigateToPoint);
}

int followRoute(lua_State*, const LuaRef& params)
{
    fw::GameObjectBase* actor = actorNamed(params.getString("actor", nullptr));
    if (!actor)
        return 0;
    const char* routeStart = params.getString("routeStart", nullptr);
    // Tests for null only, so an empty route name is still sent.
    if (!routeStart)
        return 0;
    FollowRouteMessage message;
    setMessageText(message.routeStart, routeStart);
    message.forwardOnRoute = params.getBool("forwardOnRoute", true) ? 1 : 0;
    message.moveSpeed = params.getFloat("moveSpeed", 1.0f);
    setMessageText(message.onArrive, params.getString("onArrive", nullptr));
    actor->handleMessage(message);
    return 0;
}

int teleport(lua_State*, const LuaRef& params)
{
    fw::GameObjectBase* actor = actorNamed(params.getString("actor", nullptr));
    if (!actor)
        return 0;
    const Marker* marker =
        MarkerManager::instance().findByQualifiedName(params.getString("location", nullptr));
    if (!marker)
        return 0;
    TeleportMessage message;
    message.position = marker->getPosition();
    // The marker gives the facing as well as the place.
    quatFromMatrix(message.orientation, marker->transform);
    // Looked up from the new position, so it must follow the assignment of message.position;
    // otherwise cell and position would disagree.
    message.cell = zym::findCellAt(message.position);
    actor->handleMessage(message);
    return 0;
}

// --- The ice-dragon boss ------------------------------------------------------------------------

int iceDragonRoar(lua_State*, const LuaRef& params)
{
    if (IceDragonControl* control = IceDragonControl::current) {
        const bool fallingIcicles = params.getBool("fallingIcicles", false);
        // The flag is passed by address and is a local, so the pointer is good only for the
        // duration of the call.
        control->roar(&fallingIcicles);
    }
    return 0;
}

int iceDragonLookSee(lua_State*, const LuaRef&)
{
    if (IceDragonControl* control = IceDragonControl::current)
        control->lookSee();
    return 0;
}

int iceDragonTurnTo(lua_State*, const LuaRef& params)
{
    IceDragonControl* control = IceDragonControl::current;
    if (!control)
        return 0;
    Vec3 point;
    if (lookAtPoint(params, point))
        control->turnToPoint(point);
    return 0;
}

int iceDragonActivate(lua_State*, const LuaRef&)
{
    IceDragonControl::activate(IceDragonControl::current);
    return 0;
}

// --- Emotion tags -------------------------------------------------------------------------------

bool endsName(char c)
{
    // These characters end a delay as well as a name: in "<e:sad:0.5>" the name stops at the
    // second ':' and the delay at '>'.
    return c == ':' || c == ' ' || c == '>';
}

// Returns length when the character is absent, so callers compare the result with length. The text
// needs no terminator.
std::size_t findChar(const char* text, std::size_t length, std::size_t from, char wanted)
{
    while (from < length && text[from] != wanted)
        ++from;
    return from;
}

// Same convention as findChar: a result of length means that no ending character was found.
std::size_t findNameEnd(const char* text, std::size_t length, std::size_t from)
{
    while (from < length && !endsName(text[from]))
        ++from;
    return from;
}

// Where the emotion name may begin after a tag opening "<e:" or "<e :" at the '<'; 0 when the
// '<' opens no tag.
std::size_t afterTagOpening(const char* text, std::size_t length, std::size_t at)
{
    // The bounds test comes first, so text[at + 1] and text[at + 2] are in range below. The cast
    // is needed because tolower is undefined for negative char values. 0 can mean "no tag" because
    // a real opening gives at least 3: "<e:" at 0 gives 3, "<e :" gives 4.
    if (at + 2 >= length || std::tolower(static_cast<unsigned char>(text[at + 1])) != 'e')
        return 0;
    if (text[at + 2] == ':')
        return at + 3;
    if (at + 3 < length && text[at + 2] == ' ' && text[at + 3] == ':')
        return at + 4;
    return 0;
}

} // namespace

// For example "a/cutscenes/smile_Anim" becomes "cutscenes/smile", and "chars/run_fast" becomes
// "run_fast", since "_fast" is not the suffix removed.
std::string actorAnimationName(const char* animName)
{
    if (!animName)
        return "";
    const char* start = std::strstr(animName, kCutscenes);
    if (!start) {
        const char* slash = std::strrchr(animName, '/');
        start = slash ? slash + 1 : animName;
    }
    // The cut comes before the suffix test. With 44 characters ahead of "_anim", only "_an"
    // survives the cut, and it then stays in the name.
    std::string name(start, strnlen(start, kNameLength));
    const std::size_t underscore = name.rfind('_');
    if (underscore != std::string::npos && strcasecmp(name.c_str() + underscore, "_anim") == 0)
        name.resize(underscore);
    return name;
}

std::string actorDialogueName(const char* soundRes)
{
    if (!soundRes)
        return "";
    // The size less 1 leaves out the terminator, which makes this a prefix test. Such a path is
    // returned as it is, without lower-casing.
    if (std::strncmp(soundRes, kLocalised, sizeof kLocalised - 1) == 0)
        return soundRes;
    // This search is case-sensitive, so "/Sounds" is not found. "data/sounds/Hero/Hi" becomes
    // "loc/eng/sounds/hero/hi".
    const char* sounds = std::strstr(soundRes, "/sounds");
    return sounds ? toLowerCopy(std::string(kLocalised) + sounds) : "";
}

// Traced on "<e:smile 0.5>Hi": the opening ends at 3, the name runs from 3 to 8, the delay from 9
// to 12, onTag gets "cutscenes/smile" with 0.5, and the search goes on at 13.
void scanEmotionTags(const char* text, std::size_t length,
                     const std::function<void(const EmotionTag&)>& onTag)
{
    std::size_t at = findChar(text, length, 0, '<');
    while (at < length) {
        // A '<' that opens no tag is passed by one character only, so a real tag right after it is
        // still found.
        std::size_t next = at + 1;
        const std::size_t open = afterTagOpening(text, length, at);
        std::size_t nameStart = open;
        while (open && nameStart < length && text[nameStart] == ' ')
            ++nameStart;
        // Using length for "no tag" lets the one test below reject both a plain '<' and a name cut
        // off by the end of the text.
        const std::size_t nameEnd = open ? findNameEnd(text, length, nameStart) : length;
        if (nameEnd < length) {
            std::size_t delayStart = nameEnd;
            while (delayStart < length && (text[delayStart] == ':' || text[delayStart] == ' '))
                ++delayStart;
            const std::size_t delayEnd = findNameEnd(text, length, delayStart);
            f32 delay = 0.0f;
            // The copy gives strtof the terminator that text may lack. A delay that is absent, too
            // long, not a number or cut off by the end of the text counts as 0, and the tag is
            // still reported.
            if (delayEnd < length && delayEnd - delayStart < kDelayLength)
                delay = std::strtof(std::string(text + delayStart, delayEnd - delayStart).c_str(), nullptr);
            const std::string emotion(text + nameStart, std::min(nameEnd - nameStart, kNameLength));
            const std::string joined = (kCutscenes + emotion).substr(0, kJoinedLength);
            // "cutscenes/" takes 10 of the 47 characters, so at most 37 of the emotion remain. The
            // joined text is at most 57 long, so this cut, not the one at 63, sets the limit.
            onTag(EmotionTag{joined.substr(0, kNameLength), delay});
            // Searched only after onTag, so a last tag without '>' is still reported before the
            // scan ends. Going on after the '>' also skips any '<' inside the tag.
            const std::size_t close = findChar(text, length, nameEnd, '>');
            if (close >= length)
                return;
            next = close + 1;
        }
        at = findChar(text, length, next, '<');
    }
}

namespace Game_ScriptCommands {

// Uses runScriptCommandInto, as cmd_Actor_Dialog_Play does, because its handler takes a
// std::string to fill; the other commands use runScriptCommand.
int cmd_Actor_Anim_Play(lua_State* L)
{
    return runScriptCommandInto(L, animPlay);
}
int cmd_Actor_Dialog_Play(lua_State* L)
{
    return runScriptCommandInto(L, dialogPlay);
}
int cmd_Actor_Head_Look(lua_State* L)
{
    return runScriptCommand(L, headLook);
}
int cmd_Actor_TurnTo_Pt(lua_State* L)
{
    return runScriptCommand(L, turnToPoint);
}
int cmd_Actor_MoveTo_Pt(lua_State* L)
{
    return runScriptCommand(L, moveTo);
}
int cmd_Actor_NavigateTo_Pt(lua_State* L)
{
    return runScriptCommand(L, navigateTo);
}
int cmd_Actor_Follow_Route(lua_State* L)
{
    return runScriptCommand(L, followRoute);
}
int cmd_Actor_Teleport(lua_State* L)
{
    return runScriptCommand(L, teleport);
}
int cmd_Actor_IceDragon_Roar(lua_State* L)
{
    return runScriptCommand(L, iceDragonRoar);
}
int cmd_Actor_IceDragon_LookSee(lua_State* L)
{
    return runScriptCommand(L, iceDragonLookSee);
}
int cmd_Actor_IceDragon_TurnTo_Pt(lua_State* L)
{
    return runScriptCommand(L, iceDragonTurnTo);
}
int cmd_Boss_Ice_Dragon_Activate(lua_State* L)
{
    return runScriptCommand(L, iceDragonActivate);
}

} // namespace Game_ScriptCommands
