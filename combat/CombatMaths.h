// Small operations the combat code shares: the base hit record of an attack, the time scales that
// keep the player's moves brisk while the game runs slowed, a random spread, ballistic start
// velocities, a push that respects walls, whether a flying target may be caught, a downward
// probe, the debug display's line queue and its marker; and the travel frames (yaw about Z, then pitch) the knockbacks turn
// their directions by.
#pragma once

#include "combat/CombatTarget.h"
#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <vector>

class CombatControl;
struct CombatGlobals;
class ZUvoCritter;

// An all-zero record with the attack, its "atklvl", the attacker and the target; dizzy is the
// attack's "dizzy", times (level + 1) for an attacker with a non-zero, enabled attack level.
HitRecord makeHitRecord(const CombatAttackData& attack, AttackerObject* attacker, CombatTarget* target);

// 1 / game speed; the player's fighter (control mode 1) gets 0.825 (0.95 for animation) of it
// while that is above 1.
f32 timeScaleForPlayer(const CombatControl* fighter);
f32 animTimeScaleForPlayer(const CombatControl* fighter);

// A value in [-s, s], s being "rand_ko_time": two draws of the run-time generator.
f32 randomSpread(const CombatGlobals& globals);

// The start velocity from a to b in time t under gravity g, the lift along u (not made
// perpendicular to the path). A zero path or up contributes nothing; a time of 0 gives no
// along-path term.
Vec3 launchVelocityUp(f32 t, f32 g, Vec3 a, Vec3 b, Vec3 u);

// Applies the impulse to the character's physics frame unless a world ray along it from the
// centre, the collision radius + 0.2 long, hits something.
void applyImpulseUnlessBlocked(ZUvoCritter* character, const Vec3& impulse);

// From the target's last delivered record: a launched target once the share "catch_mintime" of
// its flight has passed while in CS_AIRHIT, a distance-knocked one any time in CS_AIRHIT. A launch
// without flight time is never catchable.
bool isCatchableInFlight(CombatTarget& target);
// Seconds of a launch's flight: the record's level times its launch's "timeperlvl"; 0 for a
// record without a launch (knockback kind 6).
f32 launchFlightTime(const HitRecord& record);
// The time part of it for a launched target (its last record of knockback kind 6): the share
// "catch_mintime" of its flight has passed in its current state, whatever that state is. A launch
// without flight time never reaches it.
bool launchCatchWindowReached(CombatTarget& target);

// The world position (and rotation) of a bone of the body's primary instance; false, the outputs
// untouched, without the body, its instance or the bone.
bool boneWorldTransform(const ZUvoCritter* body, const char* bone, Vec3& position, Quat* orientation);

// A ray p..p + d with filter 0x10; on a hit the point and normal.
bool castDownRay(const Vec3& p, const Vec3& d, Vec3& point, Vec3& normal);

// Whether the debug option of that path is registered and not 0.
bool debugOptionOn(const char* path);

// The combat debug display: lines that the updates queue (colour 0xAARRGGBB) and the level's
// render pass draws once, in the order queued, and then forgets.
struct CombatDebugLine {
    Vec3 from;
    Vec3 to;
    u32 colour;
};
void queueCombatDebugLine(const Vec3& from, const Vec3& to, u32 colour);
// The lines queued since the last call; the queue is left empty.
std::vector<CombatDebugLine> takeCombatDebugLines();

// A cross of three lines of that half length along the world axes, queued for the debug display.
void drawDebugMarker(const Vec3& centre, f32 radius, u32 colour);

// atan2(-d.x, d.y): the heading of a direction.
f32 headingOf(const Vec3& d);
// The local vector v (x side, y forward, z up) turned by yaw about Z after pitch about the side
// axis.
Vec3 rotateByYawPitch(const Vec3& v, f32 yaw, f32 pitch);
// Yaw and pitch of a direction; 0 and 0 for a zero one.
void yawPitchOf(const Vec3& d, f32& yaw, f32& pitch);
// Arc cosine of a dot product clamped to [-1, 1], so rounding never gives NaN.
f32 clampedAcos(f32 dot);
