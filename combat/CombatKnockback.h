// The knockbacks that depend on distance: attacks with hit type 3 push the target with a strength
// and a direction interpolated by how far it stands from the attacker; attacks with hit type 6
// throw it along a ballistic arc to a point a set distance away, landing after a set time. Both
// give each splash target of an area attack its own copy of the record, measured from the struck
// target, and deliver it.
#pragma once

#include "combat/CombatTarget.h"
#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <vector>

// A splash target chosen by index from the splash list; the key orders the pairs.
struct SplashPair {
    f32 key = 0.0f;
    u32 index = 0;
};

// The fields of an attacker that the knockbacks read: the attacking character's position, its
// orientation (the reference frame without hit type 25) and its body radius.
struct KnockbackSource {
    Vec3 position = {0.0f, 0.0f, 0.0f};
    Quat orientation = {0.0f, 0.0f, 0.0f, 1.0f};
    f32 bodyRadius = 0.0f;
};

// The record gets the property-3 knockback and the splash targets their copies; nothing changes
// without the property.
void applyDistanceKnockback(const KnockbackSource& attacker, HitRecord& record, const Vec3& targetPosition,
                            const std::vector<CombatTarget*>& splashTargets,
                            const std::vector<SplashPair>& splashPairs);
// The same with the property-6 launch. A flight time of 0 launches nothing: the record keeps its
// knockback, and the splash targets get no copies.
void applyLaunchKnockback(const KnockbackSource& attacker, const Vec3& targetPosition,
                          const std::vector<CombatTarget*>& splashTargets, HitRecord& record,
                          const std::vector<SplashPair>& splashPairs);

// The start velocity of a flight from..to lasting t under gravity g, lifted along the part of up
// perpendicular to the path. A zero path keeps the upward term; a time of 0 gives no along-path
// term.
Vec3 launchVelocity(const Vec3& from, const Vec3& to, const Vec3& up, f32 t, f32 g);
