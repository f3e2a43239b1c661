// The combat code's shots, waves and wands (combat/CombatWorld.h): the simple projectile flies a
// fighter's shot, the wave projectile carries an attack's wave, a shot's hit callback reads the
// simple projectile it was handed, a wand attack fires the attacker's wand, and the "corwy" shots
// take the fighting character's own launcher. install hands them to the combat hooks; the game's
// start-up calls it.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"
#include "world/projectiles/ProjectileSimple.h"

class ZUvoCritter;
struct ProjectileLaunch;
struct ProjectileView;
struct ValuesPayload;

namespace projectileHooks {

// The params of a fighter's launch: its three values are the radius, the flight time and the
// lifetime; no flags.
ProjectileParams paramsOf(const ProjectileLaunch& launch);

// A simple projectile in the owner's cell; null when none is made.
fw::GameObjectBase* spawnProjectile(const char* shotEffect, fw::GameObjectBase* owner,
                                    const CombatAttackData* shotAttack, ZUvoCritter* body,
                                    const ProjectileLaunch& launch);
// A wave in the owner's cell at the attack marker, its duration and largest radius the record's
// "maxtime" and "maxradius" and its effect the spawn point's; null without a record or when none
// is made.
fw::GameObjectBase* spawnWave(const char* spawnPoint, fw::GameObjectBase* owner, const ValuesPayload* wave,
                              const CombatAttackData* attack, const Vec3& markerPosition);
// The simple projectile's place, speed, attack and firer; false for any other object.
bool viewProjectile(fw::GameObjectBase* projectile, ProjectileView& out);

void install();

} // namespace projectileHooks
