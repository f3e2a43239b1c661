#include "script/commands/PlayerCommands.h"

#include "app/GameValues.h"
#include "app/level/PlayerCharacterStandIns.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "body/Ragdoll.h"
#include "combat/CharacterCustomStates.h"
#include "combat/CombatControl.h"
#include "combat/CombatTarget.h"
#include "core/RTTI.h"
#include "core/String.h"
#include "gameobject/ComplexObject.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/behavior/Behavior.h"
#include "scene/CellLookup.h"
#include "script/LuaRef.h"
#include "script/ScriptCommand.h"
#include "script/commands/PickupCommands.h"
#include "script/commands/PlayerCommandStandIns.h"
#include "world/WorldObjectStandIns.h"

namespace {

namespace combat = combatCharacterStub;

constexpr s32 kLookAtBehavior = 18;
constexpr s32 kUnMakePlayerBehavior = 41;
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

// The fighting control the character answers through interface 10; null for a character whose
// control is of another kind.
CombatControl* fightingControlOf(ComplexObject& character)
{
    void* answer = nullptr;
    if (!character.queryInterface(kInterfaceCombatControl, answer) || !answer)
        return nullptr;
    return static_cast<CombatControl*>(static_cast<ZUvoCritterControl*>(answer));
}

// Any move or custom state of the character's fighting control ends; nothing without one.
void returnToNeutral(ComplexObject& character)
{
    if (CombatControl* control = fightingControlOf(character))
        control->returnToNeutral();
}

// A combat character: an object with character bodies.
ComplexObject* asCombatCharacter(fw::GameObjectBase* object)
{
    if (!object || !object->isZUvoObject())
        return nullptr;
    auto* placed = static_cast<zuvo::ZUvoGameObject*>(object);
    if (!fw::RTTI::isA(&placed->getClassRecord(), &ComplexObject::classRecord()))
        return nullptr;
    return static_cast<ComplexObject*>(placed);
}

int controlModify(lua_State*, const LuaRef& params)
{
    const bool allow = params.getBool("allowControl", true);
    gameValues().playerControl = allow;
    ComplexObject* player = combatStub::playerObject();
    if (!player)
        return 0;
    combatStub::stopPlayerMoving();
    for (BehaviorBase* look = player->firstById(kLookAtBehavior); look;
         look = player->nextById(kLookAtBehavior))
        look->finish();
    if (!allow)
        returnToNeutral(*player);
    return 0;
}

// The old player stops being played: it is discarded and lets go of its effects.
void discard(fw::GameObjectBase& character)
{
    combat::character(character).discarded = 1;
    combat::releaseAttached(character);
}

int characterSwitch(lua_State*, const LuaRef& params)
{
    const char* kind = params.getString("switchCharacter", "");
    ComplexObject* player = combatStub::playerObject();
    const ZUvoCritter* body = player ? player->getCritter() : nullptr;
    if (!body)
        return 0;
    ComplexObject* next = combat::setupCharacter(kind, body->getPosition(), body->getOrientation());
    if (!next)
        return 0;
    // The player's stats are one record for whoever is the player: fairy dust and the meters go
    // over with it.
    discard(*player);
    combat::becomePlayer(*next);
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
    ComplexObject* candidate =
        hasText(name) ? asCombatCharacter(named) : asCombatCharacter(combat::discardedBody().target());
    ComplexObject* player = combatStub::playerObject();
    if (!candidate || !player || candidate == player)
        return 0;
    combat::CombatCharacterStub& old = combat::character(*player);
    combat::setControlMode(*player, combat::kControlModeNone);
    old.playerState = 0;
    combat::setLinkMode(*player, 0);
    player->startById(kUnMakePlayerBehavior);
    ++old.playerReferencesCleared;
    combat::becomePlayer(*candidate);
    return 0;
}

int teleport(lua_State*, const LuaRef& params)
{
    const char* location = params.getString("location", nullptr);
    const Marker* marker =
        hasText(location) ? MarkerManager::instance().findByQualifiedName(location) : nullptr;
    ComplexObject* player = combatStub::playerObject();
    if (!marker || !player)
        return 0;
    const char* effect = params.getString("effect", "");
    Vec3 destination = marker->getPosition();
    Quat rotation;
    quatFromMatrix(rotation, marker->transform);
    zym::Cell* cell = zym::findCellAt(destination);
    returnToNeutral(*player);
    if (ZUvoCritter* body = player->getCritter()) {
        // The body's origin stands this far above its feet.
        if (body->species)
            destination.z += body->species->baseCollisionRadius * body->species->collisionAspectRatio;
        body->placeInCell(destination, rotation, cell);
        body->warpTo(destination, rotation, cell); // its physics frame, when it has one
    }
    if (hasText(effect))
        effectBasicStub::spawn(effect, destination, kQuatIdentity, cell, 1.0f, kTeleportEffectLifetime,
                               kTeleportEffectFade);
    return 0;
}

int drainFairyDust(lua_State*, const LuaRef& params)
{
    const f32 amount = params.getFloat("amount", 0.0f);
    if (!combatStub::player().exists)
        return 0;
    f32& dust = playerStatsStub::stats().fairyDust;
    dust = dust > amount ? dust - amount : 0.0f;
    return 0;
}

int sleepingMaidenFloat(lua_State*, const LuaRef& params)
{
    const bool doFloat = params.getBool("doFloat", false);
    ComplexObject* player = combatStub::playerObject();
    if (!player || combatStub::player().dead)
        return 0;
    CombatControl* control = fightingControlOf(*player);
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
    ComplexObject* player = combatStub::playerObject();
    ZUvoCritter* body = player ? player->getCritter() : nullptr;
    Ragdoll* ragdoll = body ? body->getPhysicsObject() : nullptr;
    if (!ragdoll)
        return 0;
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
    combat::startRagdoll(*player, params.getFloat("ragdollTime", 0.0f));
    // The velocity operation shares its vector among the bodies; every body is to get it whole.
    const Vec3 velocity = ragdollLaunchVelocity(body->getOrientation(), right, forward, up);
    ragdoll->applyVelocityProfile(velocity * f32(ragdoll->bodyCount), nullptr);
    return 0;
}

int visibilityModify(lua_State*, const LuaRef& params)
{
    const char* name = params.getString("character", nullptr);
    fw::GameObjectBase* character = hasText(name) ? templateObject(name) : combatStub::playerObject();
    ZUvoCritter* body = character ? character->getCritter() : nullptr;
    if (!body)
        return 0;
    const f32 visibility = params.getFloat("visibility", 1.0f);
    const f32 was = body->alpha;
    body->alpha = visibility;
    if (!fw::RTTI::isA(&body->getClassRecord(), &Critter::classRecord()))
        return 0;
    Critter& critter = static_cast<Critter&>(*body);
    if (was != 0.0f && visibility == 0.0f)
        critter.stopDefaultEffect();
    else if (was == 0.0f && visibility != 0.0f)
        critter.createDefaultEffect();
    return 0;
}

int killDiscardedBody(lua_State*, const LuaRef&)
{
    fw::GameObjectBase* body = combat::discardedBody().target();
    if (!body || body == combatStub::playerObject())
        return 0;
    discard(*body);
    combat::discardedBody().reset();
    return 0;
}

int forceDeath(lua_State*, const LuaRef&)
{
    if (!combatStub::player().exists)
        return 0;
    PlayerStatsStub& stats = playerStatsStub::stats();
    stats.health = stats.maxHealth <= 0.0f ? stats.maxHealth : 0.0f;
    combat::killPlayer();
    return 0;
}

} // namespace

Vec3 ragdollLaunchVelocity(const Quat& facing, f32 right, f32 forward, f32 up)
{
    Vec3 axisRight, axisForward, axisUp;
    quatAxisX(axisRight, facing);
    quatAxisY(axisForward, facing);
    quatAxisZ(axisUp, facing);
    return axisRight * right + axisForward * forward + axisUp * up;
}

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
