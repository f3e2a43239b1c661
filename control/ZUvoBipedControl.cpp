#include "control/ZUvoBipedControl.h"

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "physics/PhysicsFrame.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr f32 kPi = 3.14159265358979f;
// Facing requests from an orientation or a yaw put the target this far out.
constexpr f32 kFacingReach = 500.0f;
// A direction whose horizontal length is at most 0.1 needs no turn.
constexpr f32 kTurnThresholdSq = 0.01f;
constexpr f32 kSmoothStepUp = 0.15f;
constexpr f32 kSmoothStepDown = 0.2f;
constexpr f32 kSmoothStepSnap = 1e-5f;
// The body instance and channel whose playback the gaits drive.
constexpr int kPrimaryInstance = 0;
constexpr int kGaitChannel = 0;

[[maybe_unused]] const fw::RTTI& registered = ZUvoBipedControl::classRecord();

f32 yawOf(f32 x, f32 y)
{
    return std::atan2(-x, y);
}

Quat yawRotation(f32 yaw)
{
    return {0.0f, 0.0f, std::sin(0.5f * yaw), std::cos(0.5f * yaw)};
}

} // namespace

const fw::RTTI& ZUvoBipedControl::classRecord()
{
    static const fw::RTTI record("ZUvoBipedControl", "ZUvoCritterControl");
    return record;
}

void ZUvoBipedControl::requestDirection(const Vec3& dir)
{
    if (directionLocked || !vec3IsFinite(dir))
        return;
    moveDirection = dir;
    facingReached = false;
}

void ZUvoBipedControl::faceOrientation(const Quat& q)
{
    Vec3 forward{};
    quatAxisY(forward, q);
    requestDirection(forward * kFacingReach);
}

void ZUvoBipedControl::setMoveDirection(const Vec3& dir)
{
    requestDirection(dir);
}

void ZUvoBipedControl::setMoveDirectionXY(const Vec3& v)
{
    Vec3 centre{0.0f, 0.0f, 0.0f};
    if (character)
        character->getCenter(centre);
    requestDirection({v.x, v.y, centre.z});
}

void ZUvoBipedControl::faceYaw(f32 yawRadians)
{
    requestDirection({-kFacingReach * std::sin(yawRadians), kFacingReach * std::cos(yawRadians), 0.0f});
}

void ZUvoBipedControl::moveTowardWithTurnRate(const Vec3& point, f32 rate)
{
    if (!std::isnan(rate))
        turnRate = std::clamp(rate, 0.0f, std::max(0.0f, character->species->turnSpeed));
    moveToward(point);
}

void ZUvoBipedControl::moveToward(const Vec3& point)
{
    requestDirection(point - character->getPosition());
}

void ZUvoBipedControl::moveAwayFrom(const Vec3& point)
{
    requestDirection(character->getPosition() - point);
}

void ZUvoBipedControl::setSpeedNow(f32 fraction, bool)
{
    setMoveSpeed(fraction, false);
}

void ZUvoBipedControl::attach(ZUvoCritter* critter)
{
    character = critter;
    turnRate = critter->species->turnSpeed;
}

void ZUvoBipedControl::stop()
{
    strafing = false;
    speed = 0.0f;
    ZUvoCritterControl::stop();
}

void ZUvoBipedControl::reset()
{
    strafing = false;
    speed = 0.0f;
    ZUvoCritterControl::reset();
}

f32 ZUvoBipedControl::getWalkFraction() const
{
    return character->species->walkSpeed / character->species->runSpeed;
}

void ZUvoBipedControl::playGait(int gait, int other, f32 playbackSpeed)
{
    const bool keepPhase = currentAnim() == other;
    const f32 phase = keepPhase ? character->getNormalizedTime(kPrimaryInstance, kGaitChannel) : 0.0f;
    playAnim(gait);
    if (keepPhase)
        character->setNormalizedTime(kPrimaryInstance, kGaitChannel, phase);
    // After the play request: starting a clip resets the channel's playback speed.
    character->setChannelSpeed(kPrimaryInstance, kGaitChannel, playbackSpeed);
}

void ZUvoBipedControl::setMoveSpeed(f32 fraction, bool smooth)
{
    if (speedLocked || !std::isfinite(fraction))
        return;
    if (!smooth)
        speed = fraction;
    else if (fraction > speed)
        speed = std::min(speed + kSmoothStepUp, fraction);
    else
        speed = std::max(speed - kSmoothStepDown, fraction);
    // Steps of 0.15 and 0.2 are not exact in binary: five steps down from 1 would leave a
    // remainder that walks on for a frame instead of stopping.
    if (smooth && std::fabs(speed - fraction) < kSmoothStepSnap)
        speed = fraction;
    strafing = false;

    const ZUvoSpecies& species = *character->species;
    const f32 walkFraction = getWalkFraction();
    if (speed > 0.0f && speed < walkFraction)
        playGait(getWalkAnim(), getRunAnim(), species.walkAnimSpeed / walkFraction * speed);
    else if (speed > 0.0f)
        playGait(getRunAnim(), getWalkAnim(), species.runAnimSpeed * speed);
    else if (speed == 0.0f)
        stop();
    else
        playAnim(getBackwardAnim());
}

void ZUvoBipedControl::strafe(f32 rate)
{
    if (speedLocked || !std::isfinite(rate))
        return;
    speed = rate;
    strafing = true;
    if (rate > 0.0f)
        playAnim(getStrafePositiveAnim());
    else if (rate < 0.0f)
        playAnim(getStrafeNegativeAnim());
    else
        stop();
}

void ZUvoBipedControl::startFidget()
{
    facingReached = true;
    strafing = false;
    speed = 0.0f;
    playAnim(getFidgetAnim(), PLAY_RESTART);
}

bool ZUvoBipedControl::disable()
{
    speed = 0.0f;
    directionLocked = true;
    speedLocked = true;
    return true;
}

void ZUvoBipedControl::enable()
{
    directionLocked = false;
    speedLocked = false;
}

Quat ZUvoBipedControl::turnToward(const Quat& q, const Vec3& dir, f32 turnRateDegrees, f32 dt)
{
    const f32 maxStep = (kPi / 180.0f) * dt * turnRateDegrees;
    Vec3 forward{};
    quatAxisY(forward, q);
    const f32 currentYaw = yawOf(forward.x, forward.y);
    const f32 targetYaw = yawOf(dir.x, dir.y);
    f32 d = std::fmod(targetYaw - currentYaw + kPi, 2.0f * kPi);
    if (d < 0.0f)
        d += 2.0f * kPi;
    d -= kPi;
    facingReached = std::fabs(d) <= maxStep;
    d = std::clamp(d, -maxStep, maxStep);
    return yawRotation(currentYaw + d);
}

void ZUvoBipedControl::update(f32 dt)
{
    const Quat before = character->getOrientation();
    Quat q = before;
    bool moved = false;
    Vec3 motion{0.0f, 0.0f, 0.0f};
    if (!facingReached) {
        facingReached = true;
        moveDirection.z = 0.0f;
        if (moveDirection.x * moveDirection.x + moveDirection.y * moveDirection.y > kTurnThresholdSq)
            q = turnToward(q, moveDirection, turnRate, dt);
        moved = true;
    }
    const ZUvoSpecies& species = *character->species;
    if (speed != 0.0f || moved) {
        if (speed != 0.0f) {
            // Along the axis as the character faced before this frame's turn. The frame takes a
            // displacement for one step, so this frame's share of the speed is handed over.
            Vec3 axis{};
            quatAxis(axis, strafing ? 0 : 1, before);
            motion = axis * (species.runSpeed * speed * dt);
        }
        // Only the horizontal motion is the control's: the frame's vertical speed is its fall,
        // which gravity builds up step after step until the character lands again. Handing over
        // a vertical component would reset that fall to one step's worth of gravity every frame.
        // The character makes its frame at set-up; without one there is nothing to move.
        if (PhysicsFrame* frame = character->physicsFrame)
            frame->moveBy2D(motion.x, motion.y, q);
        if (facingReached && turnRate != species.turnSpeed)
            turnRate = species.turnSpeed;
    }
}
