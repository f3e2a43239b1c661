/*
 * Runs a follow camera that steers by heading, pitch and distance and writes the resulting pose to
 * the camera. While its camera is on top of the stack, updateAngles sets the angles and puts
 * goalDistance back to desiredDistance, avoidObstacles or pullIn then turns the heading or
 * shortens that goal, and placeSmoothly moves actualDistance toward it and places the camera. The
 * order matters, since a pull-in has to be found again in each update. A pending reset ends in
 * snapToTarget instead. The framing outlives the behaviour through the fields saved on the
 * platformer camera.
 */
#include "camera/ZUvoBeh_Cam_3Platformer.h"

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "body/ZUvoCritterControl.h"
#include "camera/CameraCommon.h"
#include "camera/CameraData.h"
#include "camera/adapter/CameramanCamera.h"
#include "core/DebugOption.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "input/InputManager.h"
#include "physics/PhysicsWorld.h"
#include "scene/CameraStack.h"
#include "scene/SceneContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr f32 kDegToRad = 0.017453292f;
constexpr u32 kCameraRayFilter = 0x2010; // bodies, no phantoms
constexpr int kTurnLeftButton = 8;       // of the first player's pad
constexpr int kTurnRightButton = 9;
constexpr s32 kProbeHitLimit = 5;
constexpr f32 kProbeHitForgetTime = 3.0f; // seconds without probe hits before the counts clear
constexpr f32 kVerticalOffsetRate = 0.0112f;
constexpr f32 kPullInMargin = 0.25f;
constexpr f32 kTeleportDistance = 30.0f;
constexpr f32 kSideProbeLength = 1.5f;
constexpr f32 kSideClearTime = 0.5f;
constexpr f32 kMinProbeLength = 0.00001f;

DebugOption* drawRaysOption = nullptr;
DebugOption* combatHeadingOption = nullptr; // registered for the menu; nothing reads it

BehaviorBase* createFollow(fw::GameObjectBase* owner, BehaviorCommand& command)
{
    return new ZUvoBeh_Cam_3Platformer(owner, command);
}

// Registered before the entry point runs; camera/CameraBehaviors.cpp names the registrar so the
// game's link keeps this file.
struct FollowRegistrar {
    FollowRegistrar()
    {
        BehaviorFactory::registry().registerCreate(kPlatformerFollowBehavior, createFollow);
        registerDebugOption(drawRaysOption, "zuvo/camera_3platformer/draw rays", 0, 0, 2);
        registerDebugOption(combatHeadingOption, "zuvo/camera_3platformer/enable combat heading", 0, 0, 2);
    }
};
const FollowRegistrar registrar;

// The pitch of a direction, asin(z / |d|), kept finite for a zero or rounded-over direction.
f32 pitchOfDirection(const Vec3& d)
{
    const f32 length = vec3Length(d);
    if (length <= 0.0f)
        return 0.0f;
    return std::asin(std::clamp(d.z / length, -1.0f, 1.0f));
}

// Raises x to lo first, then lowers it to hi.
f32 clampLowThenHigh(f32 x, f32 lo, f32 hi)
{
    // If lo exceeds hi, hi wins: 5 with lo 3 and hi 2 gives 2. std::clamp has no defined result
    // for such bounds, and a scripted rest pitch can lie outside pitchMin and pitchMax.
    return std::min(std::max(x, lo), hi);
}

bool usableTarget(const fw::GameObjectBase* target)
{
    return target && !target->pendingDelete;
}

} // namespace

// A const at namespace scope is local to its file by default; this extern declaration gives the
// pointer the external linkage another file needs to name it.
extern const void* const platformerFollowRegistrar;
const void* const platformerFollowRegistrar = &registrar;

ZUvoBeh_Cam_3Platformer::ZUvoBeh_Cam_3Platformer(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraBasicFollow(owner, command), platformer(ZUvoCam_3Platformer::of(owner)),
      pullSpeed(cameraData().leashSpeed)
{
    if (platformer) {
        platformer->activeFollowProperties = this;
        platformerAlive.set(owner);
    }
    // The behaviour root has no start hook: the pose is adopted as the behaviour is made.
    ZUvoBeh_Cam_3Platformer::onStart();
}

ZUvoBeh_Cam_3Platformer::~ZUvoBeh_Cam_3Platformer()
{
    if (!platformer || !platformerAlive.target())
        return;
    // A behaviour that never framed a target has nothing worth keeping.
    if (!framingPending) {
        platformer->savedFollowDistance = desiredDistance;
        platformer->savedPitch = currentPitch;
    }
    // Unhooks only its own pointer: a behaviour made before this one was destroyed has already put
    // itself there.
    if (platformer->activeFollowProperties == static_cast<PlatformerCameraControl*>(this))
        platformer->activeFollowProperties = nullptr;
}

const fw::RTTI& ZUvoBeh_Cam_3Platformer::classRecord()
{
    static const fw::RTTI record("ZUvoBeh_Cam_3Platformer", nullptr);
    return record;
}

I_CAMERA& ZUvoBeh_Cam_3Platformer::camera() const
{
    return cameraCommon::requireCamera(*cameraman);
}

Vec3 ZUvoBeh_Cam_3Platformer::cameraPosition() const
{
    Vec3 position;
    camera().getPosition(position);
    return position;
}

Quat ZUvoBeh_Cam_3Platformer::cameraOrientation() const
{
    Quat orientation;
    camera().getOrientation(orientation);
    return orientation;
}

bool ZUvoBeh_Cam_3Platformer::castCameraRay(const Vec3& from, const Vec3& to, Vec3& hitPoint)
{
    PhysicsWorld* world = currentPhysicsWorld();
    if (!world || vec3LengthSq(to - from) == 0.0f)
        return false;
    RayHit hit{};
    if (!world->castRay(from, to, kCameraRayFilter, nullptr, hit))
        return false;
    hitPoint = hit.point;
    return true;
}

// Can run again from update, because setUpFraming clears framingPending only once there is a
// usable target; the pose is then taken afresh.
void ZUvoBeh_Cam_3Platformer::onFirstUpdate()
{
    const Vec3 forward = cameraCommon::forwardOf(cameraOrientation());
    heading = cameraCommon::headingOf(forward);
    currentPitch = pitch = pitchOfDirection(forward);
    setUpFraming();
}

bool ZUvoBeh_Cam_3Platformer::setUpFraming()
{
    fw::GameObjectBase* target = cameraman->getTarget();
    if (!usableTarget(target))
        return false;
    Vec3 targetPos;
    target->getPosition(targetPos);
    actualDistance = vec3Length(targetPos - cameraPosition());
    framingPending = 0;
    if (resetPending || softResetPending)
        return true;
    const CameraData& data = cameraData();
    // keepFraming carries the last framing over: after a follow that ended with desiredDistance 4,
    // this one starts with 4, whatever followDistance says. Otherwise the saved values are
    // refreshed from the tuning record.
    if (platformer && platformer->keepFraming) {
        desiredDistance = platformer->savedFollowDistance;
        restPitch = platformer->savedPitch;
        return true;
    }
    desiredDistance = data.followDistance;
    restPitch = data.pitchDefault;
    if (platformer) {
        platformer->savedPitch = data.pitchDefault;
        platformer->savedFollowDistance = desiredDistance;
    }
    return true;
}

void ZUvoBeh_Cam_3Platformer::update(f32 dt)
{
    const CameraStack* stack = sceneContext() ? sceneContext()->cameraStack : nullptr;
    CameraObject* active = stack ? stack->top() : nullptr;
    // With another camera on top, or no stack, a reset request stays untaken until this camera is
    // active again.
    if (!active || active->cameraGameObject() != cameraman) {
        followWhileInactive(dt);
        return;
    }
    takeResetRequest();
    // Without a target the camera stays where it is; a reset waits for one.
    if (!usableTarget(cameraman->getTarget()))
        return;
    if (framingPending) {
        // The first update had no target: this is the first one that can frame it.
        onFirstUpdate();
    }
    updateAngles(dt);
    // While a turn is held the side probes are left out, as their swing would add to the turn; a
    // blocked line still pulls the camera in.
    if (cameraTurnInput() == 0)
        avoidObstacles(dt);
    else
        pullIn(dt);
    if (resetPending)
        snapToTarget();
    else
        placeSmoothly(dt);
}

void ZUvoBeh_Cam_3Platformer::onStart()
{
    const Vec3 forward = cameraCommon::forwardOf(cameraOrientation());
    heading = cameraCommon::headingOf(forward);
    currentPitch = pitchOfDirection(forward);
    Vec3 targetPos;
    if (cameraCommon::targetPosition(*cameraman, targetPos))
        goalDistance = vec3Length(targetPos - cameraPosition());
}

// Any non-zero button value counts as a full press, and both buttons together cancel to 0, which
// update treats as no input.
s32 ZUvoBeh_Cam_3Platformer::cameraTurnInput() const
{
    const PadState& pad = InputManager::instance()->pad(0);
    s32 turn = 0;
    if (pad.value[kTurnLeftButton] != 0.0f)
        turn -= 1;
    if (pad.value[kTurnRightButton] != 0.0f)
        turn += 1;
    return turn;
}

void ZUvoBeh_Cam_3Platformer::updateAngles(f32 dt)
{
    const CameraData& data = cameraData();
    // resetPending stays set here, because update checks it again to choose snapToTarget, which
    // clears it. A pull-in later in the same update can still shorten the goal and actual
    // distances set here.
    if (resetPending) {
        fw::GameObjectBase* target = cameraman->getTarget();
        if (target)
            heading = cameraCommon::headingOf(cameraCommon::forwardOf(target->getOrientation()));
        goalDistance = actualDistance = desiredDistance = data.followDistance;
        pitch = currentPitch = restPitch = data.pitchDefault;
        return;
    }
    const s32 turn = cameraTurnInput();
    const Vec3 d = computeTargetPoint() - cameraPosition();
    // Without turn input the heading points from the camera to the look point, so the camera
    // trails a moving target instead of holding a fixed side. With input the old heading is kept
    // and turned by rotationSpeed per second.
    if (turn == 0)
        heading = vec3LengthSq(d) > 0.0f ? cameraCommon::headingOf(d) : 0.0f;
    heading += data.rotationSpeed * dt * f32(turn);

    // Eases toward restPitch without passing it: from 0.50 with restPitch 0.48 and a step of 0.05,
    // the lower bound stops it at 0.48.
    if (currentPitch > restPitch)
        currentPitch = clampLowThenHigh(currentPitch - data.pitchReturnSpeed * dt, restPitch, data.pitchMax);
    else if (currentPitch < restPitch)
        currentPitch = clampLowThenHigh(currentPitch + data.pitchReturnSpeed * dt, data.pitchMin, restPitch);
    else
        currentPitch = restPitch;
    // Undoes the last pull-in; pullIn must find the obstacle again to keep the goal short.
    goalDistance = desiredDistance;
}

// Not a pure query: with a critter target a call can move verticalOffset, so the number of calls
// in a frame affects how fast it eases. Without a target or a focus the world origin is returned
// and the offset stays as it was.
Vec3 ZUvoBeh_Cam_3Platformer::computeTargetPoint()
{
    fw::GameObjectBase* target = cameraman->getTarget();
    if (!target)
        return {0.0f, 0.0f, 0.0f};
    // The platformer camera answers its target's focus; a plain camera-man answers none, so the
    // target is asked directly.
    void* found = nullptr;
    const bool answered = platformer ? platformer->queryInterface(Cameraman::kInterfaceFocus, found)
                                     : target->queryInterface(Cameraman::kInterfaceFocus, found);
    if (!answered || !found)
        return {0.0f, 0.0f, 0.0f};
    f32 aim[7];
    static_cast<AimTarget*>(found)->getAimTransform(aim);
    const CameraData& data = cameraData();
    Vec3 focus = {aim[0], aim[1], aim[2] - data.focusDrop};

    if (const ZUvoCritter* body = target->getCritter()) {
        // Closer than a third of the desired distance, the look point rises: with 1.8 between
        // minTargetZ and maxTargetZ and a scale of 1, one call from 0 adds 1.8 * 0.0112 = 0.02016.
        // Farther out the offset shrinks by the same share per call.
        if (std::fabs(actualDistance) < desiredDistance / 3.0f) {
            const f32 scale = body->species ? body->species->scale : 1.0f;
            verticalOffset +=
                ((data.maxTargetZ - data.minTargetZ) * scale - verticalOffset) * kVerticalOffsetRate;
        } else if (verticalOffset != 0.0f) {
            verticalOffset -= verticalOffset * kVerticalOffsetRate;
        }
    }
    return focus + Vec3{0.0f, 0.0f, verticalOffset} + data.lookOffset;
}

// Casts rays from the target to points beside the ideal camera place and shifts the heading for
// each hit. The shift starts from step, which equals obstacleAdjust at full distance; at half
// distance the exponent is 1.5, so a base of 2 makes it about 2.83 times as large.
void ZUvoBeh_Cam_3Platformer::avoidObstacles(f32 dt)
{
    fw::GameObjectBase* target = cameraman->getTarget();
    if (!target)
        return;
    const CameraData& data = cameraData();
    const Quat view = cameraCommon::orientationFromAngles(heading, currentPitch, 0.0f);
    const Vec3 forward = cameraCommon::forwardOf(view);
    const Vec3 ideal = computeTargetPoint() - forward * goalDistance;

    // A zero desired distance counts as fully pulled in rather than dividing by it.
    const f32 ratio = desiredDistance > 0.0f ? actualDistance / desiredDistance : 0.0f;
    if (ratio < 0.01f) {
        pullIn(dt);
        return;
    }
    // The swing grows as the camera is pulled in.
    const f32 step = data.obstacleAdjust * std::pow(data.baseCorrectionExponent, 3.0f * (1.0f - ratio));

    Vec3 right = cameraCommon::rightOf(view);
    const f32 rightLength = vec3Length(right);
    if (rightLength > 0.0f)
        right = right * (data.rayCastSpacing / rightLength);
    const s32 count = data.rayCasts;
    // Four casts give the offsets -2, -1, 1 and 2; the loop skips 0 and leaves the middle to
    // pullIn.
    const s32 half = count / 2;
    Vec3 origin;
    target->getPosition(origin);
    const f32 reach = std::max(desiredDistance, kMinProbeLength);
    const bool drawing = drawRaysOption && drawRaysOption->value != 0;

    f32 newHeading = heading;
    s32 hits = 0;
    for (s32 i = -half; i <= half; ++i) {
        if (i == 0)
            continue;
        // Negative offsets probe on the view's right, positive ones on its left.
        const Vec3 end = ideal + right * f32(-i);
        if (drawing)
            computeTargetPoint(); // the rays' drawing reads the look point once per probe
        Vec3 hitPoint;
        if (!castCameraRay(origin, end, hitPoint))
            continue;
        ++hits;
        s32& counter = i < 0 ? rightProbeHits : leftProbeHits;
        counter = std::min(counter + 1, kProbeHitLimit);
        // With both counts full, walls on both sides would push the heading back and forth, so
        // further hits are counted but turn nothing.
        if (leftProbeHits >= kProbeHitLimit && rightProbeHits >= kProbeHitLimit)
            continue;
        const f32 sign = i > 0 ? 1.0f : -1.0f;
        const f32 h = vec3Length(hitPoint - origin);
        // A hit at full reach weighs 1, one halfway 2.5 and one next to the target almost 4. Left
        // hits raise the heading and right hits lower it, so equal ones cancel.
        newHeading += sign * step * dt * (1.0f + 3.0f * (1.0f - h / reach));
    }
    if (hits == 0) {
        noHitTime += dt;
        if (noHitTime > kProbeHitForgetTime) {
            leftProbeHits = rightProbeHits = 0;
            noHitTime = 0.0f;
        }
    }
    // With four casts, four hits mean neither side is open, so the camera comes closer. pullIn
    // still tests the heading the probes were cast for, as the turned one is stored afterwards.
    if (hits >= count)
        pullIn(dt);
    heading = newHeading;
}

// Relies on updateAngles having restored goalDistance first. It needs no time step because the
// move inward happens at once.
void ZUvoBeh_Cam_3Platformer::pullIn(f32)
{
    fw::GameObjectBase* target = cameraman->getTarget();
    if (!target)
        return;
    const Vec3 forward =
        cameraCommon::forwardOf(cameraCommon::orientationFromAngles(heading, currentPitch, 0.0f));
    Vec3 origin;
    target->getPosition(origin);
    const Vec3 end = origin - forward * goalDistance;
    Vec3 hitPoint;
    if (!castCameraRay(origin, end, hitPoint))
        return;
    const Vec3 look = computeTargetPoint();
    const Vec3 position = cameraPosition();
    // With the camera exactly on the look point, this frame's pitch easing is dropped and
    // currentPitch returns to the pitch last used.
    if (position.x == look.x && position.y == look.y && position.z == look.z)
        currentPitch = pitch;
    const f32 clear = vec3Length(look - hitPoint);
    if (clear >= goalDistance)
        return;
    // A hit 3 units from the look point with a goal of 5 gives 2.75, and a longer actualDistance
    // drops there at once, so the camera does not ease through the obstacle. The way back out is
    // eased by placeSmoothly.
    goalDistance = std::max(clear - kPullInMargin, 0.0f);
    if (goalDistance < actualDistance)
        actualDistance = goalDistance;
}

void ZUvoBeh_Cam_3Platformer::placeSmoothly(f32 dt)
{
    const CameraData& data = cameraData();
    pitch = currentPitch;
    const f32 step = dt * pullSpeed;
    const f32 gap = std::fabs(actualDistance - goalDistance);
    // Within one step the distance counts as settled: the goal takes the actual value, a soft
    // reset is over, and a speed set through "resetSpeed" gives way to leashSpeed.
    if (gap < step) {
        goalDistance = actualDistance;
        softResetPending = 0;
        pullSpeed = data.leashSpeed;
    } else if (goalDistance < actualDistance) {
        // From 12, with a goal and desired distance of 5, the gap of 7 exceeds 5 and the distance
        // jumps to 5. A soft reset turns the jump off, so the camera comes in by step.
        if (gap > desiredDistance && !softResetPending)
            actualDistance = desiredDistance;
        else
            actualDistance = std::max(actualDistance - step, goalDistance);
    } else if (goalDistance > actualDistance) {
        // Springing out goes at half speed.
        actualDistance = goalDistance = clampLowThenHigh(actualDistance + step * 0.5f, 0.0f, goalDistance);
    }

    const Quat view = cameraCommon::orientationFromAngles(heading, pitch, 0.0f);
    const Vec3 ideal = computeTargetPoint() - cameraCommon::forwardOf(view) * actualDistance;
    const Vec3 look = computeTargetPoint();
    const Quat aimed =
        cameraCommon::orientationFromAngles(cameraCommon::headingOf(look - ideal), pitch, 0.0f);
    // A jump this long keeps the computed heading instead of the one re-aimed at the look point.
    const bool far = vec3Length(ideal - cameraPosition()) >= kTeleportDistance;
    if (CameraPlacement* placement = cameraCommon::placementOf(*cameraman))
        placement->setPositionAndOrientation(ideal, far ? view : aimed);
}

// updateAngles has already set heading, pitch and distance for the reset, so this must run after
// it in the same update.
void ZUvoBeh_Cam_3Platformer::snapToTarget()
{
    fw::GameObjectBase* target = cameraman->getTarget();
    if (!target)
        return; // nothing to snap to: the reset waits
    resetPending = 0;
    const Quat view = cameraCommon::orientationFromAngles(heading, pitch, 0.0f);
    const Vec3 look = computeTargetPoint();
    const Vec3 position = look - cameraCommon::forwardOf(view) * actualDistance;
    // At the look point in the target's cell first, so the walk to the final place starts there.
    camera().setPlacement(look, view, target->getCell());
    if (CameraPlacement* placement = cameraCommon::placementOf(*cameraman))
        placement->setPositionAndOrientation(position, view);
}

void ZUvoBeh_Cam_3Platformer::followWhileInactive(f32 dt)
{
    if (!usableTarget(cameraman->getTarget()))
        return;
    const Vec3 forward = cameraCommon::forwardOf(cameraOrientation());
    heading = cameraCommon::headingOf(forward);
    currentPitch = pitchOfDirection(forward);
    goalDistance = vec3Length(cameraPosition() - computeTargetPoint());
    placeSmoothly(dt);
}

// Time adds up per call, so one blocked ray on either side starts it over, and the result turns
// true only past 0.5 seconds of clear calls.
bool ZUvoBeh_Cam_3Platformer::isSideClear(f32 dt)
{
    const Vec3 position = cameraPosition();
    const Vec3 side = cameraCommon::rightOf(cameraOrientation()) * kSideProbeLength;
    Vec3 hitPoint;
    const bool blocked = castCameraRay(position, position - side, hitPoint) ||
                         castCameraRay(position, position + side, hitPoint);
    sideClearTime = blocked ? 0.0f : sideClearTime + dt;
    return sideClearTime > kSideClearTime;
}

void ZUvoBeh_Cam_3Platformer::takeResetRequest()
{
    if (platformer && platformer->snapRequest) {
        resetPending = 1;
        platformer->snapRequest = 0;
    }
}

void ZUvoBeh_Cam_3Platformer::message(const char* name)
{
    if (!name)
        return;
    if (std::strcmp(name, "reset") == 0)
        resetPending = 1;
    else if (std::strcmp(name, "softReset") == 0)
        softResetPending = 1;
}

// Scripts give heading and pitch in degrees: 90 becomes about 1.5708. A new pitch changes only the
// rest value, and currentPitch eases there. Unknown names are ignored.
void ZUvoBeh_Cam_3Platformer::setProp(const char* name, f32 value)
{
    if (!name)
        return;
    CameraData& data = cameraData();
    if (std::strcmp(name, "heading") == 0) {
        heading = value * kDegToRad;
    } else if (std::strcmp(name, "pitch") == 0) {
        restPitch = value * kDegToRad;
        if (platformer)
            platformer->savedPitch = restPitch;
    } else if (std::strcmp(name, "followDistance") == 0) {
        desiredDistance = value;
        if (platformer)
            platformer->savedFollowDistance = value;
    } else if (std::strcmp(name, "lookAheadOfTargDst") == 0) {
        data.lookAheadOfTargDst = value;
    } else if (std::strcmp(name, "lockCtrlStickCamFrame") == 0) {
        data.lockCtrlStickCamFrame = value != 0.0f;
        data.lockAmount = value != 0.0f ? 1.0f : 0.0f;
    } else if (std::strcmp(name, "resetSpeed") == 0) {
        pullSpeed = value;
    }
}
