#include "body/HeadLook.h"

#include "body/BodyInstance.h"
#include "body/Critter.h"
#include "core/Approach.h"
#include "core/Quat.h"
#include "render/DisplayHost.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr f32 kFollowSpeed = 6.0f;   // units per second, per axis
constexpr f32 kPitchFalloff = 1.25f; // the pitch allowed shrinks by this much per radian of yaw
constexpr f32 kAngleClamp = 0.999f;  // keeps the yaw and pitch away from the poles
constexpr f32 kSmallestTurn = 1e-5f; // weighted angles at or below this leave the pose alone
constexpr f32 kNoAxis = std::numeric_limits<f32>::min();

bool gamePaused()
{
    gfx::DisplayHost* app = gfx::displayHost();
    return app && app->isPaused();
}

// The first row whose component along axis is strictly larger in size than its other two; 0 when
// no row has one.
int dominantRow(const Matrix44& m, int axis)
{
    for (int r = 0; r < 3; ++r) {
        const f32 along = std::fabs(m(r, axis));
        if (along > std::fabs(m(r, (axis + 1) % 3)) && along > std::fabs(m(r, (axis + 2) % 3)))
            return r;
    }
    return 0;
}

// v without its component along the unit axis, normalised.
Vec3 withoutComponent(const Vec3& v, const Vec3& axis)
{
    return vec3Normalized(v - axis * vec3Dot(v, axis));
}

// The turn by angle about axis, which need not be unit length; the identity for a vanishing axis
// or angle.
Quat axisTurn(const Vec3& axis, f32 angle)
{
    const f32 lengthSq = vec3LengthSq(axis);
    if (lengthSq * std::fabs(angle) < kNoAxis)
        return kQuatIdentity;
    const f32 s = std::sin(angle * 0.5f) / std::sqrt(lengthSq);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

} // namespace

HeadLook::HeadLook(const HeadLookSettings& settings, Critter* critter)
    : settings(settings), critter(critter), lookDistanceSq(settings.lookDistance * settings.lookDistance),
      keepLookDistanceSq(settings.keepLookDistance * settings.keepLookDistance)
{
    BodyInstance* primary = critter ? critter->primaryInstance() : nullptr;
    if (!primary)
        return;
    neckBone = primary->findBone("neck");
    if (!neckBone)
        neckBone = primary->findBone("head");
    jawBone = primary->findBone("head_jaw");
    blinkBone = primary->findBone("blink");
    browBone = primary->findBone("brow");
    if (!neckBone)
        return;
    const Matrix44& inverseBind = neckBone->definition->inverseBind;
    yRow = dominantRow(inverseBind, 1);
    xRow = dominantRow(inverseBind, 0);
    zRow = dominantRow(inverseBind, 2);
}

void HeadLook::update(const Vec3& target, f32 dt)
{
    if (gamePaused() || !neckBone)
        return;
    approach3(smoothedTarget, target, dt * kFollowSpeed);
    f32 distanceSqLimit = keepLookDistanceSq;
    f32 angleLimit = settings.keepLookAngle;
    if (!looking) {
        distanceSqLimit = lookDistanceSq;
        angleLimit = settings.lookAngle;
        if (snapPending) {
            smoothedTarget = target;
            snapPending = false;
        }
    }

    Vec3 origin;
    Quat orientation;
    critter->getOriginAndOrientation(origin, orientation);
    Matrix44 world;
    mat44FromQuatTranslation(world, origin, orientation);

    bool newLooking = false;
    if (vec3LengthSq(smoothedTarget - origin) <= distanceSqLimit) {
        Matrix44 neck;
        mat44Multiply(neck, neckBone->model, world);
        const Vec3 at = neck.row(3);
        const Vec3 toSmoothed = vec3Normalized(smoothedTarget - at);
        const Vec3 toTarget = vec3Normalized(target - at);
        neck.setRow(yRow, vec3Normalized(neck.row(yRow)));
        const Vec3 forward = neck.row(yRow);
        // Rounding can carry the dot product of two unit vectors just past 1 for a target dead
        // ahead, where the arc cosine has no value.
        const f32 angleToTarget = std::acos(std::clamp(vec3Dot(toTarget, forward), -1.0f, 1.0f));
        const Vec3 up = neck.row(zRow);
        const Vec3 side = neck.row(xRow);
        const Vec3 level = withoutComponent(toSmoothed, up);
        const Vec3 upright = withoutComponent(toSmoothed, side);
        const f32 yaw = std::acos(std::clamp(vec3Dot(level, forward), -kAngleClamp, kAngleClamp));
        const f32 pitch = std::asin(std::clamp(vec3Dot(upright, up), -kAngleClamp, kAngleClamp));
        newLooking = yaw < angleLimit && std::fabs(angleToTarget) < angleLimit;

        const f32 limit = std::max(0.0f, 1.0f - kPitchFalloff * std::fabs(yaw));
        const f32 pitchClamped = std::clamp(pitch, -limit, limit);
        const bool faded = !newLooking && blend <= 0.0f;
        const bool tiny =
            std::fabs(yaw) * blend <= kSmallestTurn && std::fabs(pitch) * blend <= kSmallestTurn;
        if (!faded && !tiny) {
            rotateNeck(forward, level, yaw * blend, pitchClamped * blend);
            carryFaceBones();
        }
    }

    looking = newLooking;
    const f32 step = settings.blendTime > 0.0f ? dt / settings.blendTime : 1.0f;
    if (looking && blend < 1.0f)
        blend = std::min(1.0f, blend + step);
    else if (!looking && blend > 0.0f)
        blend = std::max(0.0f, blend - step);
}

// The neck turns about its own position: the yaw about the axis that carries its forward row
// onto the level direction of the target, then the pitch about its side row, both brought into
// the bone's own frame through its inverse bind rotation.
void HeadLook::rotateNeck(const Vec3& forward, const Vec3& yawTarget, f32 yawWeighted, f32 pitchWeighted)
{
    const Matrix44& toBone = neckBone->definition->inverseBind;
    Vec3 yawAxis;
    rotateVector(yawAxis, toBone, vec3Normalized(vec3Cross(forward, yawTarget)));
    Vec3 pitchAxis;
    rotateVector(pitchAxis, toBone, neckBone->local.row(xRow));

    Matrix44 yawTurn;
    mat44FromQuat(yawTurn, axisTurn(yawAxis, yawWeighted));
    Matrix44 pitchTurn;
    mat44FromQuat(pitchTurn, axisTurn(pitchAxis, pitchWeighted));
    Matrix44 turn;
    mat44Multiply(turn, yawTurn, pitchTurn);
    mat44Multiply(neckBone->model, turn, neckBone->model);
}

void HeadLook::carryFaceBones()
{
    const BodyInstance* primary = critter->primaryInstance();
    for (BonePose* bone : {jawBone, blinkBone, browBone}) {
        if (!bone)
            continue;
        const Matrix44& parent = bone->parent ? bone->parent->model : primary->root;
        mat44Multiply(bone->model, bone->local, parent);
    }
}
