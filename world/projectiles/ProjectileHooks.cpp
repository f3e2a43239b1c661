/*
 * Adapts the combat hooks to the projectile classes. A launch is translated into ProjectileParams
 * and spawned as a simple projectile, a wave's payload is unpacked into its arguments, and a
 * projectile is read back through a plain view. install fills the hook table, so it must run
 * before those hooks are used.
 */
#include "world/projectiles/ProjectileHooks.h"

#include "combat/AttackerObject.h"
#include "combat/Combat.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatWorld.h"
#include "world/projectiles/ProjectileWand.h"
#include "world/projectiles/ProjectileWave.h"

namespace projectileHooks {

ProjectileParams paramsOf(const ProjectileLaunch& launch)
{
    ProjectileParams params;
    params.position = launch.position;
    params.velocity = launch.direction;
    params.rotation = launch.orientation;
    params.acceleration = launch.gravity;
    params.target = launch.aimPoint;
    // The three values are read by named index, so their order in the launch is fixed by the
    // kLaunchValue constants.
    params.radius = launch.values[kLaunchValueRadius];
    params.flightTime = launch.values[kLaunchValueFlightTime];
    params.lifetime = launch.values[kLaunchValueLifetime];
    // The bits pass unchanged, since the kProjectile flags are defined as the launch's own.
    params.flags = launch.flags;
    params.onHit = launch.onHit;
    params.scale = launch.scale;
    params.hitSerial = launch.hitSerial;
    return params;
}

fw::GameObjectBase* spawnProjectile(const char* shotEffect, fw::GameObjectBase* owner,
                                    const CombatAttackData* shotAttack, ZUvoCritter* body,
                                    const ProjectileLaunch& launch)
{
    (void)body;
    return ProjectileSimple::spawn(shotEffect, owner, shotAttack, owner ? owner->getCell() : nullptr,
                                   paramsOf(launch));
}

fw::GameObjectBase* spawnWave(const char* spawnPoint, fw::GameObjectBase* owner, const ValuesPayload* wave,
                              const CombatAttackData* attack, const Vec3& markerPosition)
{
    if (!wave || !owner)
        return nullptr;
    return ProjectileWave::spawn(owner, spawnPoint, markerPosition, owner->getCell(), wave->values[0],
                                 wave->values[1], attack);
}

bool viewProjectile(fw::GameObjectBase* projectile, ProjectileView& out)
{
    // The type check comes before any field is read; for another object out stays untouched.
    const ProjectileSimple* shot = ProjectileSimple::of(projectile);
    if (!shot)
        return false;
    out.position = shot->position;
    out.velocity = shot->mover.velocity;
    out.attack = shot->attackData;
    // Null once the firer is gone, because the projectile holds it weakly.
    out.firer = shot->owner.target();
    out.hitId = shot->hitId;
    return true;
}

void install()
{
    combatWorld::Hooks& hooks = combatWorld::hooks();
    hooks.spawnProjectile = spawnProjectile;
    hooks.spawnWave = spawnWave;
    hooks.projectileView = viewProjectile;
    hooks.fireWand = wandHooks::fireWand;
    // "corwy"'s own shots aim as every fighting character's do.
    hooks.corwyLauncher = &Combat::launchProjectile;
}

} // namespace projectileHooks
