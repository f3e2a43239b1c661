/*
 * Integrates the motion once a frame, then runs the list of member functions that start built from
 * its flags, in the order snap, collide, ground, bounce. The steps pass results on through status,
 * wallContact, contactPoint and contactNormal, so a later step sees or overwrites what an earlier
 * one found. A snap ends the frame's list early. With an owner, start zeroes the gravity of its
 * physics frame and stop puts the saved value back, so the two calls belong together.
 */
#include "combat/KnockbackMover.h"

#include "body/Critter.h"
#include "combat/CombatMaths.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"

#include <cfloat>
#include <cmath>

namespace {

// The vertical probes of the snap step reach this far each way.
constexpr f32 kSnapReach = 4.0f;
// The ground step's ray reaches this far down.
constexpr f32 kGroundReach = 4000.0f;
// A thing lands this far above its radius.
constexpr f32 kGroundMargin = 0.1f;
// One over the square root of two: the sum of two perpendicular unit vectors times this has length
// 1, so the slanted probes reach as far as the straight one.
constexpr f32 kDiagonal = 0.707107f;
constexpr f32 kMinWideRadius = 0.001f;

// A zero vector comes back unchanged, which avoids the division by zero and the NaNs it would
// spread into positions.
Vec3 normalizedOrZero(const Vec3& v)
{
    const f32 length = vec3Length(v);
    return length != 0.0f ? v * (1.0f / length) : v;
}

} // namespace

KnockbackMover::KnockbackMover()
{
    steps.reserve(4);
}

// The step storage is swapped out first because assigning a fresh mover would drop it. The physics
// frame is not touched, and owner and savedGravity are lost here, so a suspended owner needs stop
// before this.
void KnockbackMover::reset()
{
    std::vector<Step> kept;
    kept.swap(steps);
    *this = KnockbackMover();
    kept.clear();
    steps.swap(kept); // the storage stays for the next motion
}

void KnockbackMover::start(ZUvoCritter* character, u32 startFlags)
{
    owner = character;
    if (owner) {
        // Without an owner, radius and position stay as the caller set them.
        radius = owner->getRadius();
        if (PhysicsFrame* frame = owner->getPhysicsFrame()) {
            // Saved before the zero is written. A second start without a stop between would save
            // that zero as the gravity to restore.
            savedGravity = frame->settings.gravityCoefficient;
            frame->settings.gravityCoefficient = 0.0f;
            frame->velocity = {0.0f, 0.0f, 0.0f};
        }
        Vec3 centre;
        owner->getCenter(centre);
        position = centre;
        previousPosition = centre;
    }
    active = true;
    flags = startFlags;
    timeLimit = 0.0f;
    runTime = 0.0f;
    verticalSide = 0;
    verticalSurfacePoint = {0.0f, 0.0f, 0.0f};

    // The order matters: the snap comes first because it can end the frame's list, and the bounce
    // last because it reads what the collide and ground steps reported.
    if (flags & KM_SNAP)
        steps.push_back(&KnockbackMover::stepSnapVertical);
    if (flags & KM_COLLIDE) {
        steps.push_back((flags & KM_WIDE) ? &KnockbackMover::stepCollideWide : &KnockbackMover::stepCollide);
        if (flags & KM_GROUND)
            steps.push_back((flags & KM_WIDE) ? &KnockbackMover::stepGroundWide
                                              : &KnockbackMover::stepGround);
        if (flags & KM_BOUNCE)
            steps.push_back(&KnockbackMover::stepBounce);
    }
}

void KnockbackMover::update(f32& dt)
{
    if (!enabled)
        return;
    status = 0;
    if (!holdPosition) {
        // The old velocity is used here, so it must be advanced afterwards. With velocity.z 10,
        // acceleration.z -20 and dt 0.1 the thing rises 1.0 - 0.1 = 0.9 and leaves with velocity.z
        // 8.
        const Vec3 next = position + velocity * dt + acceleration * (0.5f * dt * dt);
        previousPosition = position;
        position = next;
        velocity = velocity + acceleration * dt;
    }
    // An inactive mover still integrates; only the steps and the time limit are skipped.
    if (!active)
        return;
    for (const Step step : steps) {
        (this->*step)(dt);
        if (status & KMS_SNAPPED)
            break;
    }
    runTime += dt;
    // Passing the mover's own owner meets stop's ownership test. This comes after the loop because
    // stop clears the list being walked.
    if (timeLimit > 0.0f && runTime >= timeLimit)
        stop(owner);
}

void KnockbackMover::stop(ZUvoCritter* character)
{
    if (!owner) {
        active = false;
    } else if (owner == character) {
        if (PhysicsFrame* frame = owner->getPhysicsFrame()) {
            frame->settings.gravityCoefficient = savedGravity;
            frame->velocity = {0.0f, 0.0f, 0.0f};
        }
        owner = nullptr;
        active = false;
    }
    // Emptied whichever branch ran. After a call with a character that is not the owner, an active
    // motion goes on integrating without steps.
    steps.clear();
}

bool KnockbackMover::castProbe(const Vec3& from, const Vec3& to, Vec3& point, Vec3& normal)
{
    // No current physics world counts as a miss.
    const PhysicsWorld* world = currentPhysicsWorld();
    RayHit hit;
    if (!world || !world->castRay(from, to, kWorldProbeFilter, nullptr, hit))
        return false;
    point = hit.point;
    normal = hit.normal;
    return true;
}

bool KnockbackMover::castProbe(const Vec3& from, const Vec3& to)
{
    return castProbe(from, to, contactPoint, contactNormal);
}

// Probes along the vertical travel (a) and against it (b). Side and surface are remembered from
// the last frame in which a hit, so a crossing shows once the surface lies behind. With floor z 0
// remembered, radius 0.025 and position.z now -0.2, the upward probe b finds the floor and the
// thing is put at 0.125.
void KnockbackMover::stepSnapVertical(f32)
{
    const f32 s = velocity.z > 0.0f ? 1.0f : -1.0f;
    Vec3 aPoint, aNormal, bPoint, bNormal;
    const bool aHit = castProbe(position, position + Vec3{0.0f, 0.0f, kSnapReach * s}, aPoint, aNormal);
    if (aHit)
        verticalSurfacePoint = aPoint;
    Vec3 candidate = aPoint;
    const bool bHit = castProbe(position, position + Vec3{0.0f, 0.0f, -kSnapReach * s}, bPoint, bNormal);
    // The nearer hit wins, and a tie goes to the probe along the travel.
    if (bHit && !(aHit && std::fabs(position.z - candidate.z) <= std::fabs(position.z - bPoint.z)))
        candidate = bPoint;
    if (!aHit && !bHit) {
        verticalSide = 0;
        verticalSurfacePoint = {0.0f, 0.0f, 0.0f};
        return;
    }
    if (aHit)
        verticalSide = s32(s);
    if (verticalSide == 0)
        return;

    f32 offset = 0.0f;
    if (velocity.z > 0.0f && position.z >= verticalSurfacePoint.z && verticalSide > 0)
        offset = -(radius + kGroundMargin);
    else if (velocity.z <= 0.0f && position.z <= verticalSurfacePoint.z && verticalSide < 0)
        offset = radius + kGroundMargin;
    else
        return;

    velocity.z = 0.0f;
    position = {candidate.x, candidate.y, candidate.z + offset};
    previousPosition = position;
    status |= KMS_SNAPPED;
    // The snap ends the frame's list, so the contact the ground step would have reported is filled
    // in here.
    if ((flags & KM_COLLIDE) && (flags & KM_GROUND)) {
        status |= KMS_CONTACT | KMS_GROUND;
        contactPoint = bHit ? bPoint : aPoint;
        contactNormal = bHit ? bNormal : aNormal;
        onGround = true;
    }
}

void KnockbackMover::stepCollide(f32)
{
    contactPoint = contactNormal = {0.0f, 0.0f, 0.0f};
    wallContact = false;
    // The ray runs one radius past the new position so that the thing's edge meets the wall, not
    // its centre. With radius 0.5, a move from x 0 to 2 and a wall at 2.3, the ray ends at 2.5 and
    // the position becomes 1.8.
    const Vec3 d = normalizedOrZero(position - previousPosition);
    if (!castProbe(previousPosition, position + d * radius))
        return;
    status |= KMS_CONTACT;
    wallContact = true;
    previousPosition = position;
    position = contactPoint - d * radius;
}

void KnockbackMover::stepCollideWide(f32)
{
    contactPoint = contactNormal = {0.0f, 0.0f, 0.0f};
    wallContact = false;
    if (std::fabs(radius) < kMinWideRadius)
        return;
    const Vec3 travel = position - previousPosition;
    // Without a travel direction there is nothing to probe ahead of.
    if (vec3LengthSq(travel) == 0.0f)
        return;
    f32 yaw = 0.0f;
    f32 pitch = 0.0f;
    yawPitchOf(travel, yaw, pitch);
    const Vec3 forward = rotateByYawPitch({0.0f, 1.0f, 0.0f}, yaw, pitch);
    const Vec3 side = rotateByYawPitch({1.0f, 0.0f, 0.0f}, yaw, pitch);
    const Vec3 up = rotateByYawPitch({0.0f, 0.0f, 1.0f}, yaw, pitch);
    // Tried in this order and the first hit wins, so a surface straight ahead takes precedence
    // over the slanted probes. The rays start at the previous position and are one radius long,
    // however far the frame's travel went.
    const Vec3 directions[5] = {
        forward,
        (forward + up) * kDiagonal,
        (forward - up) * kDiagonal,
        (forward + side) * kDiagonal,
        (forward - side) * kDiagonal,
    };
    bool hit = false;
    for (const Vec3& direction : directions) {
        if (castProbe(previousPosition, previousPosition + direction * radius)) {
            hit = true;
            break;
        }
    }
    if (!hit)
        return;
    contactNormal = normalizedOrZero(contactNormal);
    status |= KMS_CONTACT;
    wallContact = true;
    const Vec3 toward = normalizedOrZero(contactPoint - previousPosition);
    // The normal is turned to face away from the contact, so the thing is pushed off the surface
    // whichever way the probe reported it.
    const Vec3 facing = vec3Dot(toward, contactNormal) < 0.0f ? contactNormal : -contactNormal;
    const Vec3 from = previousPosition;
    previousPosition = position;
    position = from + facing * radius;
}

void KnockbackMover::stepGround(f32)
{
    Vec3 point, normal;
    if (!castProbe(position, position - Vec3{0.0f, 0.0f, kGroundReach}, point, normal)) {
        onGround = false;
        return;
    }
    // Kept even when the ground is too far below to count as contact.
    surfacePoint = point;
    const f32 reach = radius + kGroundMargin;
    if (vec3LengthSq(position - point) <= reach * reach) {
        status |= KMS_CONTACT | KMS_GROUND;
        contactPoint = point;
        contactNormal = normal;
        onGround = true;
    } else {
        onGround = false;
    }
}

void KnockbackMover::stepGroundWide(f32)
{
    const f32 r = radius + kGroundMargin;
    const Vec3 offsets[5] = {
        {0.0f, 0.0f, -r},     {0.5f * r, 0.0f, -r},  {-0.5f * r, 0.0f, -r},
        {0.0f, 0.5f * r, -r}, {0.0f, -0.5f * r, -r},
    };
    int hits = 0;
    Vec3 point, normal;
    for (const Vec3& offset : offsets) {
        Vec3 p, n;
        if (!castProbe(position, position + offset, p, n))
            continue;
        surfacePoint = p;
        point = p;
        normal = n;
        // One hit is enough for ground; the last one found, at most the third, supplies the
        // contact.
        if (++hits == 3)
            break;
    }
    if (hits == 0) {
        onGround = false;
        return;
    }
    status |= KMS_CONTACT | KMS_GROUND;
    contactPoint = point;
    contactNormal = normal;
    onGround = true;
}

void KnockbackMover::stepBounce(f32)
{
    const u32 ground = KMS_CONTACT | KMS_GROUND;
    // A frame that already reported ground does not bounce. Otherwise velocity (4, 0, 2) against
    // normal (-1, 0, 0) with factor 0.5 becomes (-2, 0, 1).
    if (!wallContact || (status & ground) == ground)
        return;
    status |= KMS_CONTACT | KMS_BOUNCED;
    velocity = reflectInPlane(velocity, contactNormal) * bounceFactor;
}

Vec3 reflectInPlane(const Vec3& v, const Vec3& n)
{
    const f32 lengthSq = vec3LengthSq(n);
    if (3.14159265f * lengthSq < FLT_MIN)
        return -v;
    // The normal may have any length and either sign: (3, 0, -4) about (0, 0, 2) gives (3, 0, 4),
    // and so does (0, 0, -2).
    const Vec3 unit = n * (1.0f / std::sqrt(lengthSq));
    return v - unit * (2.0f * vec3Dot(v, unit));
}
