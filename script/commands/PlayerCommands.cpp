/*
 * Runs the script commands that act on the player and on a character's visibility. Each command
 * goes through runScriptCommand, which hands its handler the parameters; handlers look up the
 * player at each call instead of keeping it, and return early when something they need is absent.
 * Both switches share one path: the old character leaves player control, is stored as the
 * discarded body, and the new one becomes the player. That weak reference is the one piece of
 * state held here between calls, read by the unnamed switch and by the kill command.
 */
#include "script/commands/PlayerCommands.h"

#include "app/GameValues.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "body/Ragdoll.h"
#include "combat/CharacterCustomStates.h"
#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "combat/CombatTarget.h"
#include "control/ZUvoBipedControl.h"
#include "core/RTTI.h"
#include "core/String.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/behavior/Behavior.h"
#include "scene/CellLookup.h"
#include "script/LuaRef.h"
#include "script/ScriptCommand.h"
#include "world/EffectBasic.h"

namespace {

constexpr s32 kLookAtBehavior = 18;
constexpr s32 kUnMakePlayerBehavior = 41;
constexpr u32 kPlayerSide = 0;
constexpr f32 kTeleportEffectLifetime = 3.0f;
constexpr f32 kTeleportEffectFade = 1.0f;
// The fighting control's request for the floating-asleep custom state.
constexpr s32 kFloatAsleepRequest = 3;

// The live object of the template of that name; null when either is missing.
fw::GameObjectBase* templateObject(const char* name)
{
    const GameObjTempl* templ = hasText(name) ? g_gameObjTemplMgr.findGameObjTempl(name) : nullptr;
    return templ ? templ->getSpawned_GameObject() : nullptr;
}

fw::GameObjectBase* playerObject()
{
    Combat* player = Combat::findPlayerCombat();
    return player ? player->gameObject() : nullptr;
}

// Any move or custom state of the character's fighting control ends; nothing without one.
void returnToNeutral(Combat& character)
{
    if (CombatControl* control = character.control())
        control->returnToNeutral();
}

int controlModify(lua_State*, const LuaRef& params)
{
    const bool allow = params.getBool("allowControl", true);
    // The flag is written before the player lookup, so it changes even when there is no player. A
    // call without the parameter gives control back.
    gameValues().playerControl = allow;
    Combat* player = Combat::findPlayerCombat();
    if (!player)
        return 0;
    stopCharacterMoving(*player);
    // Look-at behaviours are finished whether control is given or taken; a running move is cut
    // short only when it is taken.
    for (BehaviorBase* look = player->firstById(kLookAtBehavior); look;
         look = player->nextById(kLookAtBehavior))
        look->finish();
    if (!allow)
        returnToNeutral(*player);
    return 0;
}

// The new character becomes the player; the one it replaces is the discarded body.
void handOver(Combat& previous, Combat& next, bool keepCamera)
{
    // This replaces whatever body was stored earlier, so only the character replaced last can be
    // switched back to without a name.
    discardedBody().set(previous.gameObject());
    Combat::becomePlayer(&next, kPlayerSide, keepCamera);
}

int characterSwitch(lua_State*, const LuaRef& params)
{
    const char* kind = params.getString("switchCharacter", "");
    Combat* player = Combat::findPlayerCombat();
    if (!player || !hasText(kind))
        return 0;
    // The new character carries the player's dust pouch over.
    Combat* next = player->switchCharacter(kind);
    // Tested before leavePlayerControl, so a kind that yields no character does not make the
    // current one give up control here.
    if (!next)
        return 0;
    // The old body stays where it stood, discarded: control may switch back to it, and
    // cPlayer_Kill_Discarded_Body removes it.
    leavePlayerControl(*player);
    player->deathHandled = true;
    handOver(*player, *next, false);
    return 0;
}

// The two ways a named switch finds no character have texts of their own; like every missing
// target they are neither shown nor logged, and the command does nothing.
// clang-format off
constexpr const char* kNoCombatTemplate = "Game_ScriptCommands::cmd_Player_Control_Switch; ERROR: g_gameObjTemplMgr.findGameObjTempl( combatName.c_str() ) == NULL";
// clang-format on
constexpr const char* kNoSpawnedCombatObject =
    "Game_ScriptCommands::cmd_Player_Control_Switch; ERROR: combatTempl->getSpawned_GameObject() == NULL";

int failSilently(const char* /*reason*/)
{
    return 0;
}

// With a name the target is that template's live object, without one the discarded body. Since
// handOver stores the old player, repeated unnamed calls swap the two: A playing with B discarded
// becomes B playing with A discarded, then the reverse.
int controlSwitch(lua_State*, const LuaRef& params)
{
    const char* name = params.getString("combatName", "");
    fw::GameObjectBase* named = nullptr;
    if (hasText(name)) {
        const GameObjTempl* templ = g_gameObjTemplMgr.findGameObjTempl(name);
        if (!templ)
            return failSilently(kNoCombatTemplate);
        named = templ->getSpawned_GameObject();
        if (!named)
            return failSilently(kNoSpawnedCombatObject);
    }
    // Resolved before handOver overwrites the reference that the unnamed case reads.
    Combat* candidate = Combat::of(hasText(name) ? named : discardedBody().target());
    Combat* player = Combat::findPlayerCombat();
    // Equal serials mean the target already is the player. Going on would release it and store it
    // as its own discarded body.
    if (!candidate || !player || candidate->serial == player->serial)
        return 0;
    leavePlayerControl(*player);
    handOver(*player, *candidate, true);
    return 0;
}

int teleport(lua_State*, const LuaRef& params)
{
    const char* location = params.getString("location", nullptr);
    const Marker* marker =
        hasText(location) ? MarkerManager::instance().findByQualifiedName(location) : nullptr;
    Combat* player = Combat::findPlayerCombat();
    if (!marker || !player)
        return 0;
    const char* effect = params.getString("effect", "");
    Vec3 destination = marker->getPosition();
    Quat rotation;
    quatFromMatrix(rotation, marker->transform);
    // The cell is looked up at the marker's own position, before any height is added below, and
    // serves both the body and the effect.
    zym::Cell* cell = zym::findCellAt(destination);
    returnToNeutral(*player);
    // A collision radius of 0.5 with an aspect ratio of 2 raises the destination by 1.
    if (ZUvoCritter* body = player->getCritter()) {
        // The body's origin stands this far above its feet.
        if (body->species)
            destination.z += body->species->baseCollisionRadius * body->species->collisionAspectRatio;
        body->placeInCell(destination, rotation, cell);
        body->warpTo(destination, rotation, cell); // its physics frame, when it has one
    }
    // The effect uses the destination as raised above, and appears even when the player has no
    // body to move.
    if (hasText(effect))
        EffectBasic::spawn(effect, cell, destination, kTeleportEffectLifetime, kTeleportEffectFade, nullptr,
                           false, kQuatIdentity, 1.0f);
    return 0;
}

int drainFairyDust(lua_State*, const LuaRef& params)
{
    const f32 amount = params.getFloat("amount", 0.0f);
    Combat* player = Combat::findPlayerCombat();
    if (!player)
        return 0;
    f32& dust = player->dustPouch.fairyDust;
    // The pouch stops at zero: 10 less 4 leaves 6, while 3 less 4 leaves 0. A missing amount
    // drains nothing.
    dust = dust > amount ? dust - amount : 0.0f;
    return 0;
}

// Floating is started by a request to the fighting control, but ended only if the floating state
// is the one running, so doFloat false leaves any other move or custom state alone.
int sleepingMaidenFloat(lua_State*, const LuaRef& params)
{
    const bool doFloat = params.getBool("doFloat", false);
    Combat* player = Combat::findPlayerCombat();
    if (!player || player->CombatTarget::isDead())
        return 0;
    CombatControl* control = player->control();
    if (!control)
        return 0;
    if (doFloat)
        control->setSpeciesHooks(kFloatAsleepRequest);
    else if (control->customStateFn == customStateFloatAsleep)
        control->returnToNeutral();
    return 0;
}

int ragdollSet(lua_State*, const LuaRef& params)
{
    const bool on = params.getBool("ragdollOn", false);
    Combat* player = Combat::findPlayerCombat();
    ZUvoCritter* body = player ? player->getCritter() : nullptr;
    Ragdoll* ragdoll = body ? body->getPhysicsObject() : nullptr;
    if (!ragdoll)
        return 0;
    // Only a change of state acts: an active ragdoll asked to be on keeps its motion and gets no
    // second launch, and an inactive one asked to be off is left alone.
    const bool active = ragdoll->currentState() == RAGDOLL_ACTIVE;
    if (active && !on) {
        ragdoll->deactivate(true);
        return 0;
    }
    if (active || !on)
        return 0;
    const f32 up = params.getFloat("ragdollUpwardVelocity", 0.0f);
    const f32 forward = params.getFloat("ragdollForwardVelocity", 0.0f);
    const f32 right = params.getFloat("ragdollRightVelocity", 0.0f);
    player->setRagdoll(params.getFloat("ragdollTime", 0.0f));
    // The velocity operation shares its vector among the bodies; every body is to get it whole.
    const Vec3 velocity = ragdollLaunchVelocity(body->getOrientation(), right, forward, up);
    // With 10 bodies and a wanted speed of 3, 30 is passed in, so that each body's share is 3
    // again.
    ragdoll->applyVelocityProfile(velocity * f32(ragdoll->bodyCount), nullptr);
    return 0;
}

int visibilityModify(lua_State*, const LuaRef& params)
{
    const char* name = params.getString("character", nullptr);
    // A name without a live object ends the command; it does not fall back to the player, who is
    // meant only when no name is given.
    fw::GameObjectBase* character = hasText(name) ? templateObject(name) : playerObject();
    ZUvoCritter* body = character ? character->getCritter() : nullptr;
    if (!body)
        return 0;
    const f32 visibility = params.getFloat("visibility", 1.0f);
    // The old alpha is kept because the default effect follows only steps to or from exactly zero:
    // 1 to 0.5 leaves it, 0.5 to 0 stops it, 0 to 0.3 creates it.
    const f32 was = body->alpha;
    body->alpha = visibility;
    // This test makes the cast below valid. A body of another class has its alpha changed already
    // and is done.
    if (!fw::RTTI::isA(&body->getClassRecord(), &Critter::classRecord()))
        return 0;
    Critter& critter = static_cast<Critter&>(*body);
    if (was != 0.0f && visibility == 0.0f)
        critter.stopDefaultEffect();
    else if (was == 0.0f && visibility != 0.0f)
        critter.createDefaultEffect();
    return 0;
}

// The discarded body leaves the world without a death of its own.
int killDiscardedBody(lua_State*, const LuaRef&)
{
    Combat* body = Combat::of(discardedBody().target());
    // The stored body is refused if it is the character now being played, which must not be
    // removed from under the player.
    if (!body || body == Combat::findPlayerCombat())
        return 0;
    body->deathHandled = true;
    body->removeFromWorld();
    discardedBody().reset();
    return 0;
}

int forceDeath(lua_State*, const LuaRef&)
{
    Combat* player = Combat::findPlayerCombat();
    if (!player)
        return 0;
    CombatTarget& target = *player;
    // Takes the lower of zero and the maximum: a maximum of 100 gives 0, one of -5 gives -5. The
    // null passed to onDeath stands for the absent hit record.
    target.hitPoints = target.maxHitPoints <= 0 ? target.maxHitPoints : 0;
    target.onDeath(nullptr);
    return 0;
}

} // namespace

// Both switches call this before handOver, while the character is still the one being replaced.
// The team is held separately in two bases of Combat, so both copies are cleared.
void leavePlayerControl(Combat& player)
{
    player.setControlMode(kControlModeNone, false);
    player.isActivePlayer = false;
    player.setFootDust(0);
    player.startById(kUnMakePlayerBehavior);
    player.AttackerObject::team = 0;
    player.CombatTarget::team = 0;
}

// Does nothing for a character without a body or a control. A biped control needs its own halt
// besides the general stop.
void stopCharacterMoving(Combat& character)
{
    ZUvoCritter* body = character.getCritter();
    ZUvoCritterControl* control = body ? body->control : nullptr;
    if (!control)
        return;
    control->stop();
    if (ZUvoBipedControl* biped = control->asBipedControl())
        biped->halt();
}

// The reference is weak, so storing a body here does not keep it alive, and callers must expect a
// null target.
WeakObjectRef<fw::GameObjectBase>& discardedBody()
{
    static WeakObjectRef<fw::GameObjectBase> body;
    return body;
}

// Turns speeds along the character's own axes into a world vector: X is right, Y forward, Z up.
// With the identity rotation, right 1, forward 2 and up 3 give (1, 2, 3).
Vec3 ragdollLaunchVelocity(const Quat& facing, f32 right, f32 forward, f32 up)
{
    Vec3 axisRight, axisForward, axisUp;
    quatAxisX(axisRight, facing);
    quatAxisY(axisForward, facing);
    quatAxisZ(axisUp, facing);
    return axisRight * right + axisForward * forward + axisUp * up;
}

// These entry points differ only in the handler they pass on. Each handler returns 0, which in
// Lua's convention means no results for the script.
int Game_ScriptCommands::cmd_Player_Control_Modify(lua_State* L)
{
    return runScriptCommand(L, controlModify);
}
int Game_ScriptCommands::cmd_Player_Character_Switch(lua_State* L)
{
    return runScriptCommand(L, characterSwitch);
}
int Game_ScriptCommands::cmd_Player_Control_Switch(lua_State* L)
{
    return runScriptCommand(L, controlSwitch);
}
int Game_ScriptCommands::cmd_Player_Teleport(lua_State* L)
{
    return runScriptCommand(L, teleport);
}
int Game_ScriptCommands::cmd_Player_Drain_FairyDust(lua_State* L)
{
    return runScriptCommand(L, drainFairyDust);
}
int Game_ScriptCommands::cmd_CharacterAction_SleepingMaiden_Float(lua_State* L)
{
    return runScriptCommand(L, sleepingMaidenFloat);
}
int Game_ScriptCommands::cmd_Player_Ragdoll_Set(lua_State* L)
{
    return runScriptCommand(L, ragdollSet);
}
int Game_ScriptCommands::cmd_Character_Visibility_Modify(lua_State* L)
{
    return runScriptCommand(L, visibilityModify);
}
int Game_ScriptCommands::cmd_Player_Kill_Discarded_Body(lua_State* L)
{
    return runScriptCommand(L, killDiscardedBody);
}
int Game_ScriptCommands::cmd_Player_Force_Death(lua_State* L)
{
    return runScriptCommand(L, forceDeath);
}
