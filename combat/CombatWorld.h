// What the combat code asks of the world objects above it: basic effects, shots, waves, thrown
// props and the floating status icons. The world objects answer through the hooks below, which
// the game's start-up installs; unset, each asks for nothing and makes nothing.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObjectBase.h"

#include <memory>

class CharacterProxyListener;
class CombatIcon;
class PhysicsFrame;
struct CombatAttackData;
struct ValuesPayload;
struct ProjectileLaunch;
struct ProjectileView;
class ZUvoCritter;

namespace zym {
class Cell;
}

namespace combatWorld {

// EffectBasic::spawn: the named basic effect in the cell at the place; it lasts time seconds and,
// when 0 < fade < time, fades over its last fade seconds.
using SpawnBasicEffectFn = void (*)(const char* name, zym::Cell* cell, const Vec3& position,
                                    const Quat& orientation, f32 time, f32 fade, f32 extra, u32 word,
                                    bool flag);
// The flying shot of a property-22 attack; null when none is made.
using SpawnProjectileFn = fw::GameObjectBase* (*)(const char* shotEffect, fw::GameObjectBase* owner,
                                                  const CombatAttackData* shotAttack, ZUvoCritter* body,
                                                  const ProjectileLaunch& launch);
// The wave of a property-35 attack; null when none is made.
using SpawnWaveFn = fw::GameObjectBase* (*)(const char* spawnPoint, fw::GameObjectBase* owner,
                                            const ValuesPayload* wave, const CombatAttackData* attack,
                                            const Vec3& markerPosition);
using ThrowCarriedPropFn = void (*)(fw::GameObjectBase* carried);
// One shot of the wand an attacker holds (ProjectileWand::fire).
using FireWandFn = void (*)(fw::GameObjectBase* wand);
// A new icon object for the owner and the icon id; null when none could be made.
using CreateCombatIconFn = CombatIcon* (*)(fw::GameObjectBase* owner, s32 iconId);
// What a flying shot reads of itself when it strikes (its place, speed, attack and firer); false
// for an object that is no shot.
using ProjectileViewFn = bool (*)(fw::GameObjectBase* projectile, ProjectileView& out);
// A character's own launcher (the "corwy" shots): fills the launch for the owner.
using LauncherFn = void (*)(ProjectileLaunch& launch, fw::GameObjectBase* owner);

// The jump magnets (GOBJumpMagnet): whether one is current, the selection for a jump of the
// player, and clearing it; the steer bends the player's move vector toward the current magnet.
using JumpMagnetHasCurrentFn = bool (*)();
using JumpMagnetSelectForJumpFn = void (*)(fw::GameObjectBase* player);
using JumpMagnetClearCurrentFn = void (*)();
using JumpMagnetSteerFn = void (*)(Vec3& move, f32 frameTime);
// A trigger's button prompt is up for the player (either handle set and not suppressed).
using TriggerPromptActiveFn = bool (*)();
// A pickup thrown from a place along a velocity: coins are type 3 with "fx/fx_pickup_coin" and
// type 10 with "fx/fx_pickup_coin_blue"; null when none is made.
using SpawnPickupFn = fw::GameObjectBase* (*)(const Quat& orientation, const Vec3& velocity,
                                              const Vec3& position, zym::Cell* cell, s32 pickupType,
                                              const char* effectName);
// Carried props: whether the object is a breakable prop a character may carry; its "onDeath"
// script when it is picked up (run once per prop); dropping it when the carrier is interrupted;
// taking its physics out of the world or putting it back.
using IsCarriablePropFn = bool (*)(fw::GameObjectBase* object);
using PropActionFn = void (*)(fw::GameObjectBase* prop);
using SetObjectPhysicsInWorldFn = void (*)(fw::GameObjectBase* object, bool inWorld, bool activate);
// A thrown prop: its placement (its physics bodies go along), every body's impulse at its centre
// of mass moved by offset, the mass of its first body (false without a body), and whether an
// object of the throw-target group answers the throw-target query.
using SetPropTransformFn = void (*)(fw::GameObjectBase* prop, const Vec3& position, const Quat& orientation);
using ApplyPropImpulseFn = void (*)(fw::GameObjectBase* prop, const Vec3& impulse, const Vec3& offset);
using PropFirstBodyMassFn = bool (*)(fw::GameObjectBase* prop, f32& mass);
using IsThrowTargetFn = bool (*)(fw::GameObjectBase* object);
// Effects a fighter keeps hold of (its foot dust): a basic effect object that follows an object
// (lifetime 0 or less: until stopped); stopping tells its graph to stop and lets it live lifetime
// seconds more; releasing lets go of the effect, hides the object and deletes it (deferred).
using SpawnFollowingEffectFn = fw::GameObjectBase* (*)(const char* name, zym::Cell* cell,
                                                       const Vec3& position, const Quat& orientation,
                                                       fw::GameObjectBase* follow, f32 lifetime);
using StopEffectFn = void (*)(fw::GameObjectBase* effect, f32 lifetime);
using ReleaseEffectFn = void (*)(fw::GameObjectBase* effect);
// A fighter's contact listener on its physics frame, through which the hazards it touches hit
// it; the caller owns and registers it. Null when none is made.
using CreateHitListenerFn = CharacterProxyListener* (*)(fw::GameObjectBase* owner, PhysicsFrame* frame);

struct Hooks {
    SpawnBasicEffectFn spawnBasicEffect = nullptr;
    SpawnProjectileFn spawnProjectile = nullptr;
    SpawnWaveFn spawnWave = nullptr;
    ThrowCarriedPropFn throwCarriedProp = nullptr;
    CreateCombatIconFn createCombatIcon = nullptr;
    FireWandFn fireWand = nullptr;
    LauncherFn corwyLauncher = nullptr;
    ProjectileViewFn projectileView = nullptr;
    JumpMagnetHasCurrentFn jumpMagnetHasCurrent = nullptr;
    JumpMagnetSelectForJumpFn jumpMagnetSelectForJump = nullptr;
    JumpMagnetClearCurrentFn jumpMagnetClearCurrent = nullptr;
    JumpMagnetSteerFn jumpMagnetSteer = nullptr;
    TriggerPromptActiveFn triggerPromptActive = nullptr;
    SpawnPickupFn spawnPickup = nullptr;
    IsCarriablePropFn isCarriableProp = nullptr;
    PropActionFn runPropOnDeathScript = nullptr;
    PropActionFn dropProp = nullptr;
    SetObjectPhysicsInWorldFn setObjectPhysicsInWorld = nullptr;
    SetPropTransformFn setPropTransform = nullptr;
    ApplyPropImpulseFn applyPropImpulse = nullptr;
    PropFirstBodyMassFn propFirstBodyMass = nullptr;
    IsThrowTargetFn isThrowTarget = nullptr;
    // the fighters' held effects
    SpawnFollowingEffectFn spawnFollowingEffect = nullptr;
    StopEffectFn stopEffect = nullptr;
    ReleaseEffectFn releaseEffect = nullptr;
    CreateHitListenerFn createHitListener = nullptr;
};

Hooks& hooks();

// The calls through the hooks; each does nothing (or answers null) while its hook is unset.
void spawnBasicEffect(const char* name, zym::Cell* cell, const Vec3& position, const Quat& orientation,
                      f32 time, f32 fade, f32 extra);
fw::GameObjectBase* spawnProjectile(const char* shotEffect, fw::GameObjectBase* owner,
                                    const CombatAttackData* shotAttack, ZUvoCritter* body,
                                    const ProjectileLaunch& launch);
fw::GameObjectBase* spawnWave(const char* spawnPoint, fw::GameObjectBase* owner, const ValuesPayload* wave,
                              const CombatAttackData* attack, const Vec3& markerPosition);
void throwCarriedProp(fw::GameObjectBase* carried);
CombatIcon* createCombatIcon(fw::GameObjectBase* owner, s32 iconId);
void fireWand(fw::GameObjectBase* wand);
bool viewProjectile(fw::GameObjectBase* projectile, ProjectileView& out);
bool jumpMagnetHasCurrent();
void jumpMagnetSelectForJump(fw::GameObjectBase* player);
void jumpMagnetClearCurrent();
void jumpMagnetSteer(Vec3& move, f32 frameTime); // unset: the move vector stays
bool triggerPromptActive();
fw::GameObjectBase* spawnPickup(const Quat& orientation, const Vec3& velocity, const Vec3& position,
                                zym::Cell* cell, s32 pickupType, const char* effectName);
bool isCarriableProp(fw::GameObjectBase* object);
void runPropOnDeathScript(fw::GameObjectBase* prop);
void dropProp(fw::GameObjectBase* prop);
void setObjectPhysicsInWorld(fw::GameObjectBase* object, bool inWorld, bool activate);
void setPropTransform(fw::GameObjectBase* prop, const Vec3& position, const Quat& orientation);
void applyPropImpulse(fw::GameObjectBase* prop, const Vec3& impulse, const Vec3& offset);
bool propFirstBodyMass(fw::GameObjectBase* prop, f32& mass); // unset: no body
bool isThrowTarget(fw::GameObjectBase* object);
// Unset: no object is made; stopping and releasing do nothing.
fw::GameObjectBase* spawnFollowingEffect(const char* name, zym::Cell* cell, const Vec3& position,
                                         const Quat& orientation, fw::GameObjectBase* follow, f32 lifetime);
void stopEffect(fw::GameObjectBase* effect, f32 lifetime);
void releaseEffect(fw::GameObjectBase* effect);
// Unset: none.
std::unique_ptr<CharacterProxyListener> createHitListener(fw::GameObjectBase* owner, PhysicsFrame* frame);

} // namespace combatWorld

// ---- the fighting character's actor spawn (combat/Combat.cpp) ----
namespace combatWorld {
// Actor::spawnAt: the actor object that the body's entry of that name (such as "actor_rope")
// names, at the place, playing its animation anim at speed and marked as animated by script;
// null when none is made.
using SpawnActorFn = fw::GameObjectBase* (*)(const char* entryName, ZUvoCritter* body, const Vec3& position,
                                             s32 anim, f32 speed);
void setSpawnActor(SpawnActorFn fn);
SpawnActorFn spawnActorQuery();
// Null while unset.
fw::GameObjectBase* spawnActor(const char* entryName, ZUvoCritter* body, const Vec3& position, s32 anim,
                               f32 speed);
} // namespace combatWorld
