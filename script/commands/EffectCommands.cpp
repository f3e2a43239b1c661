/*
 * Turns a script's parameter table into an effect message and delivers it to the objects a name
 * stands for. Each command body runs through runScriptCommandInto, which supplies the table and a
 * string that the body fills with the target name. A body reads its parameters before it visits
 * the first target, so the targets of one call get the same values. Shake and the state setter
 * treat objects by kind and visit the targets themselves; the other bodies send the message to
 * whatever object is found.
 */
#include "script/commands/EffectCommands.h"

#include "core/String.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObject.h"
#include "gameobject/ObjectMessage.h"
#include "script/LuaRef.h"
#include "script/ScriptCommand.h"
#include "world/GOBEffectAnimated.h"
#include "world/smashables/GOBSmashable.h"

#include <string>
#include <strings.h>

namespace {

// Pi divided by 180: an angle of 90 becomes about 1.5708.
constexpr f32 kRadiansPerDegree = 0.017453292f;

// Copied: a later read may take the script's string away. The copy lives in runScriptCommandInto's
// frame, since those reads may raise.
std::string textParameter(const LuaRef& params, const char* key)
{
    const char* text = params.getString(key, nullptr);
    return text ? text : "";
}

// Null text matches no word, so an option the script leaves out takes the caller's other branch.
bool namesWord(const char* text, const char* word)
{
    return text && strcasecmp(text, word) == 0;
}

// The template's live object alone; else each live member of the group of that name, in group
// order. Each object is looked up just before it is visited, so one removed by an earlier visit
// is skipped.
template <typename Visit> void forEachTarget(const char* name, Visit visit)
{
    if (!hasText(name))
        return;
    // A template of that name without a live object does not end the search: the group lookup
    // still follows.
    if (const GameObjTempl* templ = g_gameObjTemplMgr.findGameObjTempl(name))
        if (fw::GameObjectBase* object = templ->getSpawned_GameObject()) {
            visit(*object);
            return;
        }
    const GameObjTemplGroup* group = g_gameObjTemplMgr.findGroupByName(name);
    if (!group)
        return;
    // The count is taken once, before the first visit, and members are fetched by index, so no
    // iterator into the group is held while a visit runs.
    const int count = static_cast<int>(group->members.size());
    for (int i = 0; i < count; ++i)
        if (const GameObjTempl* member = g_gameObjTemplMgr.getTemplateByIndex(group, i))
            if (fw::GameObjectBase* object = member->getSpawned_GameObject())
                visit(*object);
}

// Each target receives its own copy of the message.
void sendToTargets(const char* name, const EffectAnimationMessage& message)
{
    forEachTarget(name, [&message](fw::GameObjectBase& object) {
        const EffectAnimationMessage copy = message;
        object.handleMessage(copy);
    });
}

// The timing every eased motion shares: "time", "easeInOut" and, when it may repeat, "loopDelay".
void readTiming(const LuaRef& params, EffectAnimationMessage& message, bool loops)
{
    message.time = params.getFloat("time", 1.0f);
    message.easeInOut = params.getFloat("easeInOut", 0.0f);
    message.loopDelay = loops ? params.getFloat("loopDelay", kEffectNoLoop) : kEffectNoLoop;
}

int translate(lua_State*, const LuaRef& params, std::string& effect)
{
    effect = textParameter(params, "effect");
    EffectAnimationMessage message;
    message.kind = kEffectTranslate;
    message.space = namesWord(params.getString("space", nullptr), "world") ? 1 : 0;
    setMessageText(message.onDone, params.getString("onDone", nullptr));
    readTiming(params, message, true);
    // An axis left out stays 0: a script that gives only deltaY = 2 sends {0, 2, 0}.
    message.vector = {params.getFloat("deltaX", 0.0f), params.getFloat("deltaY", 0.0f),
                      params.getFloat("deltaZ", 0.0f)};
    sendToTargets(effect.c_str(), message);
    return 0;
}

int rotate(lua_State*, const LuaRef& params, std::string& effect)
{
    effect = textParameter(params, "effect");
    EffectAnimationMessage message;
    message.kind = kEffectRotate;
    message.space = namesWord(params.getString("space", nullptr), "world") ? 1 : 0;
    setMessageText(message.onDone, params.getString("onDone", nullptr));
    message.axis = effectRotationAxis(params.getString("axis", nullptr));
    readTiming(params, message, true);
    // Scripts give degrees; the effect-move behaviour turns by radians.
    message.amount = params.getFloat("angle", 0.0f) * kRadiansPerDegree;
    // The kind decides how the vector is read: here it is a pivot offset, in translate a distance
    // and in scale a factor for each axis.
    message.vector = {params.getFloat("pivotOffsetX", 0.0f), params.getFloat("pivotOffsetY", 0.0f),
                      params.getFloat("pivotOffsetZ", 0.0f)};
    sendToTargets(effect.c_str(), message);
    return 0;
}

int scale(lua_State*, const LuaRef& params, std::string& effect)
{
    effect = textParameter(params, "effect");
    EffectAnimationMessage message;
    message.kind = kEffectScale;
    // The space field serves a second purpose here: 1 marks an absolute factor, and 0 covers a
    // missing relAbs and any other word.
    message.space = namesWord(params.getString("relAbs", nullptr), "absolute") ? 1 : 0;
    setMessageText(message.onDone, params.getString("onDone", nullptr));
    readTiming(params, message, true);
    // One factor fills all three axes. A script that leaves it out sends 0, not 1.
    const f32 factor = params.getFloat("scale", 0.0f);
    message.vector = {factor, factor, factor};
    sendToTargets(effect.c_str(), message);
    return 0;
}

int reset(lua_State*, const LuaRef& params, std::string& effect)
{
    effect = textParameter(params, "effect");
    EffectAnimationMessage message;
    message.kind = kEffectReset;
    // A reset does not repeat: with false the table's loopDelay is not even read.
    readTiming(params, message, false);
    setMessageText(message.onDone, params.getString("onDone", nullptr));
    sendToTargets(effect.c_str(), message);
    return 0;
}

bool isEffectObject(fw::GameObjectBase& object)
{
    return GameObject::kindOf(&object, GameObjectKind::EffectBased) != nullptr;
}

// Effects shake through their effect-move behaviour; breakable props shake themselves.
int shake(lua_State*, const LuaRef& params, std::string& target)
{
    target = textParameter(params, "target");
    EffectAnimationMessage message;
    message.kind = kEffectShake;
    message.time = params.getFloat("timeLength", 2.0f);
    message.amount = params.getFloat("shakeFactor", 1.0f);
    forEachTarget(target.c_str(), [&message](fw::GameObjectBase& object) {
        // An effect based object gets the message and is not asked whether it is smashable; an
        // object that is neither is passed over.
        if (isEffectObject(object)) {
            const EffectAnimationMessage copy = message;
            object.handleMessage(copy);
        } else if (GOBSmashable* prop = GOBSmashable::of(&object)) {
            // The prop gets the same two numbers by a direct call: 2 and 1 when the script gives
            // neither.
            prop->startShake(message.time, message.amount);
        }
    });
    return 0;
}

int setState(lua_State*, const LuaRef& params, std::string& effect)
{
    effect = textParameter(params, "effect");
    const f32 state = params.getFloat("state", 0.0f);
    forEachTarget(effect.c_str(), [state](fw::GameObjectBase& object) {
        // The cast relies on the answer for EffectAnimated being a GOBEffectAnimated pointer, so
        // the kind and the type must change together.
        if (void* animated = GameObject::kindOf(&object, GameObjectKind::EffectAnimated))
            static_cast<GOBEffectAnimated*>(animated)->stateInit = state;
    });
    return 0;
}

} // namespace

// The text "x" needs no test of its own, since it falls through to 0 like any unknown word.
u32 effectRotationAxis(const char* axis)
{
    if (namesWord(axis, "y"))
        return 1;
    if (namesWord(axis, "z"))
        return 2;
    return 0;
}

namespace Game_ScriptCommands {

// These entry points hold no logic. A new effect command needs a body with the same three
// parameters and a wrapper like these.
int cmd_Effect_Anim_SetState(lua_State* L)
{
    return runScriptCommandInto(L, setState);
}
int cmd_Effect_Anim_Translate(lua_State* L)
{
    return runScriptCommandInto(L, translate);
}
int cmd_Effect_Anim_Rotate(lua_State* L)
{
    return runScriptCommandInto(L, rotate);
}
int cmd_Effect_Anim_Scale(lua_State* L)
{
    return runScriptCommandInto(L, scale);
}
int cmd_Effect_Anim_Shake(lua_State* L)
{
    return runScriptCommandInto(L, shake);
}
int cmd_Effect_Anim_Reset(lua_State* L)
{
    return runScriptCommandInto(L, reset);
}

} // namespace Game_ScriptCommands
