/*
 * Time scaling, launch arithmetic, catch tests and the debug line queue for the fighting code.
 * Most functions are independent and keep nothing between calls; the exception is the debug queue,
 * one function-local list that producers append to and the render side drains. The catch tests all
 * read the target's last hit record through one helper, so flight time and catch window agree on
 * what counts as a launch. The heading and rotation functions share one convention: yaw 0 faces +Y
 * and positive yaw turns towards -X.
 */
#include "combat/CombatMaths.h"

#include "body/BodyInstance.h"
#include "body/Critter.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHost.h"
#include "combat/CombatOwner.h"
#include "core/DebugOption.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr f32 kPlayerTimeScale = 0.825f;
constexpr f32 kPlayerAnimTimeScale = 0.95f;
constexpr f32 kImpulseClearance = 0.2f;
constexpr u32 kDownRayFilter = 0x10;

// At game speed 0.5 the reciprocal is 2, so the player gets 2 * 0.825 = 1.65 and everyone else 2.
// A speed of 0 would divide by zero and counts as 1. A null fighter or one without an owner gets
// the plain reciprocal.
f32 playerScaled(const CombatControl* fighter, f32 factor)
{
    const f32 speed = combatHost::gameSpeed();
    const f32 s = speed != 0.0f ? 1.0f / speed : 1.0f;
    if (fighter && fighter->owner && fighter->owner->controlMode() == 1 && s > 1.0f)
        return s * factor;
    return s;
}

Vec3 unitOrZero(const Vec3& v)
{
    const f32 length = vec3Length(v);
    return length != 0.0f ? v * (1.0f / length) : Vec3{0.0f, 0.0f, 0.0f};
}

} // namespace

f32 timeScaleForPlayer(const CombatControl* fighter)
{
    return playerScaled(fighter, kPlayerTimeScale);
}

f32 animTimeScaleForPlayer(const CombatControl* fighter)
{
    return playerScaled(fighter, kPlayerAnimTimeScale);
}

f32 randomSpread(const CombatGlobals& globals)
{
    const f32 s = globals.tuning.randKoTime;
    const f32 v = f32(os::crtRand()) * s / f32(os::kCrtRandMax);
    // The first draw sets the size and the lowest bit of the second sets the sign.
    return (os::crtRand() & 1) ? -v : v;
}

Vec3 launchVelocityUp(f32 t, f32 g, Vec3 a, Vec3 b, Vec3 u)
{
    const Vec3 p = b - a;
    const f32 length = vec3Length(p);
    // A lift of half t * g is used up by gravity at t / 2 and brings the body back to the path at
    // t. With t = 2, g = 10 and b 20 units away, both the lift and the along-path speed are 10.
    Vec3 result = unitOrZero(u) * (0.5f * t * g);
    if (length != 0.0f && t != 0.0f)
        result = result + p * (1.0f / length) * (length / t);
    return result;
}

void applyImpulseUnlessBlocked(ZUvoCritter* character, const Vec3& impulse)
{
    if (!character)
        return;
    Vec3 centre;
    character->getCenter(centre);
    const Vec3 n = unitOrZero(impulse);
    // The ray starts at the centre, so the radius is added to reach past the body's own surface.
    const Vec3 end = centre + n * (character->getRadius() + kImpulseClearance);
    RayHit hit;
    const PhysicsWorld* world = currentPhysicsWorld();
    // Without a physics world nothing can block, and the impulse goes through.
    if (world && world->castRay(centre, end, kWorldProbeFilter, nullptr, hit))
        return;
    if (PhysicsFrame* frame = character->getPhysicsFrame())
        frame->addImpulse(impulse);
}

namespace {

// The launch of the target's last record and its flight time; null for another record.
const ThrowCarriedPayload* launchOf(const HitRecord& record, f32& flight)
{
    if (!record.attack || record.knockbackType != 6 || !record.knockbackData)
        return nullptr;
    const ThrowCarriedPayload* launch = record.knockbackData->as<ThrowCarriedPayload>();
    if (launch)
        flight = f32(record.attackLevel) * launch->timePerLvl;
    return launch;
}

} // namespace

f32 launchFlightTime(const HitRecord& record)
{
    f32 flight = 0.0f;
    launchOf(record, flight);
    return flight;
}

bool launchCatchWindowReached(CombatTarget& target)
{
    f32 flight = 0.0f;
    const ThrowCarriedPayload* launch = launchOf(target.current, flight);
    const CombatControl* control = target.getCombatControl();
    // A launch without flight time never took off: there is no share of it to have flown.
    if (!launch || !control || flight <= 0.0f)
        return false;
    // With a flight of 1.2 and a minimum share of 0.5, the window opens at a state time of 0.6.
    return control->stateTime / flight >= launch->catchMintime;
}

bool isCatchableInFlight(CombatTarget& target)
{
    const HitRecord& record = target.current;
    if (!record.attack)
        return false;
    const CombatControl* control = target.getCombatControl();
    if (record.knockbackType == 6)
        return control && control->getEffectiveState() == CS_AIRHIT && launchCatchWindowReached(target);
    if (record.knockbackType == 3)
        return control && control->getEffectiveState() == CS_AIRHIT;
    return false;
}

bool boneWorldTransform(const ZUvoCritter* body, const char* bone, Vec3& position, Quat* orientation)
{
    BodyInstance* primary = body ? body->primaryInstance() : nullptr;
    const BonePose* pose = primary && bone ? primary->findBone(bone) : nullptr;
    if (!pose)
        return false;
    Matrix44 world;
    mat44FromQuatTranslation(world, body->getPosition(), body->getOrientation());
    Matrix44 placed;
    // The bone's model pose is applied first and the body's world placement second; with row
    // vectors the translation ends up in row 3.
    mat44Multiply(placed, pose->model, world);
    position = placed.row(3);
    if (orientation)
        quatFromMatrix(*orientation, placed);
    return true;
}

bool castDownRay(const Vec3& p, const Vec3& d, Vec3& point, Vec3& normal)
{
    const PhysicsWorld* world = currentPhysicsWorld();
    RayHit hit;
    if (!world || !world->castRay(p, p + d, kDownRayFilter, nullptr, hit))
        return false;
    point = hit.point;
    normal = hit.normal;
    return true;
}

namespace {

std::vector<CombatDebugLine>& combatDebugLines()
{
    // Built on first use, so queueing does not depend on static initialisation order.
    static std::vector<CombatDebugLine> lines;
    return lines;
}

} // namespace

bool debugOptionOn(const char* path)
{
    const DebugOption* option = findDebugOption(path);
    return option && option->value != 0;
}

void queueCombatDebugLine(const Vec3& from, const Vec3& to, u32 colour)
{
    combatDebugLines().push_back({from, to, colour});
}

std::vector<CombatDebugLine> takeCombatDebugLines()
{
    std::vector<CombatDebugLine> taken;
    // Swapping with an empty vector hands over the lines and clears the queue in one step, without
    // copying them.
    taken.swap(combatDebugLines());
    return taken;
}

void drawDebugMarker(const Vec3& centre, f32 radius, u32 colour)
{
    for (const Vec3& axis : {Vec3{radius, 0.0f, 0.0f}, Vec3{0.0f, radius, 0.0f}, Vec3{0.0f, 0.0f, radius}})
        queueCombatDebugLine(centre - axis, centre + axis, colour);
}

f32 headingOf(const Vec3& d)
{
    return std::atan2(-d.x, d.y);
}

Vec3 rotateByYawPitch(const Vec3& v, f32 yaw, f32 pitch)
{
    const f32 cy = std::cos(yaw), sy = std::sin(yaw);
    const f32 cp = std::cos(pitch), sp = std::sin(pitch);
    const Vec3 side = {cy, sy, 0.0f};
    const Vec3 forward = {-sy * cp, cy * cp, sp};
    // Side and forward are perpendicular unit vectors, so their cross product is a unit up and the
    // turn preserves length.
    const Vec3 up = vec3Cross(side, forward);
    return side * v.x + forward * v.y + up * v.z;
}

void yawPitchOf(const Vec3& d, f32& yaw, f32& pitch)
{
    const f32 length = vec3Length(d);
    if (length == 0.0f) {
        yaw = 0.0f;
        pitch = 0.0f;
        return;
    }
    yaw = headingOf(d);
    // Rounding can push the ratio just past 1, where asin would give NaN.
    pitch = std::asin(std::clamp(d.z / length, -1.0f, 1.0f));
}

f32 clampedAcos(f32 dot)
{
    return std::acos(std::clamp(dot, -1.0f, 1.0f));
}
