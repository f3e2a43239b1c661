/*
 * Moves the camera to a marker over a set time and turns it on the way, either to the marker's
 * orientation or toward the target. The constructor reads the parameters and starts two tweens
 * from the camera's current pose; update advances them, limits the distance to the target point
 * and runs the arrival scripts once. Position is placed first and orientation last, because the
 * aim is worked out from the eye position the placement left.
 */
#include "camera/ZUvoBeh_Cam_ToPoint.h"

#include "camera/CameraCommon.h"
#include "camera/CameraMarkers.h"
#include "camera/ZUvoCam_3Platformer.h"
#include "camera/adapter/CameramanCamera.h"
#include "core/Log.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <algorithm>

namespace {

constexpr f32 kShortestTransition = 0.0001f; // seconds: a move of 0 still takes one update

BehaviorBase* createToPoint(fw::GameObjectBase* owner, BehaviorCommand& command)
{
    return new ZUvoBeh_Cam_ToPoint(owner, command);
}

// Registered before the entry point runs; camera/CameraBehaviors.cpp names the registrar so the
// game's link keeps this file.
struct ToPointRegistrar {
    ToPointRegistrar() { BehaviorFactory::registry().registerCreate(kCameraToPointBehavior, createToPoint); }
};
const ToPointRegistrar registrar;

} // namespace

extern const void* const toPointRegistrar;
const void* const toPointRegistrar = &registrar;

ZUvoBeh_Cam_ToPoint::ZUvoBeh_Cam_ToPoint(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraTrackTarget(owner, command)
{
    Tween::init(positionTween);
    Tween::reset(orientationTween);

    std::string markerName;
    if (!command.readString(markerName))
        fatalError("ZUvoBeh_Cam_ToPoint expected string param of marker");
    Vec3 destination = {0.0f, 0.0f, 0.0f};
    Quat destinationOrientation = kQuatIdentity;
    // A name that finds no marker leaves the destination at the origin with the identity
    // orientation, and with the reference empty no arrival script runs.
    if (Marker* found = cameraMarkers::findMarker(markerName)) {
        marker.set(found);
        destination = found->getPosition();
        destinationOrientation = cameraMarkers::markerOrientation(*found);
    }

    std::string track;
    if (!command.readString(track))
        fatalError("ZUvoBeh_Cam_ToPoint expected trackTarget param");
    trackMode = cameraMarkers::parseTrackMode(track);
    command.readFloat(maxDistance);
    if (!command.readFloat(transitionTime))
        fatalError("ZUvoBeh_Cam_ToPoint expected speed param");
    if (!command.readString(onArrive))
        fatalError("ZUvoBeh_Cam_ToPoint expected onArrive param");
    // Taken before the minimum is applied, since a time of 0 becomes 0.0001 and could not be told
    // apart afterwards.
    instant = transitionTime == 0.0f;
    transitionTime = std::max(transitionTime, kShortestTransition);

    I_CAMERA& camera = cameraCommon::requireCamera(*cameraman);
    // The start pose must be in value first, as startVec is given only the destination.
    camera.getPosition(positionTween.value);
    Tween::startVec(positionTween, destination, transitionTime, EASE_IN_OUT);
    camera.getOrientation(orientationTween.value);
    Tween::startQuat(orientationTween, destinationOrientation, transitionTime, EASE_IN_OUT);
}

ZUvoBeh_Cam_ToPoint::~ZUvoBeh_Cam_ToPoint()
{
    marker.reset();
}

const fw::RTTI& ZUvoBeh_Cam_ToPoint::classRecord()
{
    static const fw::RTTI record("ZUvoBeh_Cam_ToPoint", nullptr);
    return record;
}

void ZUvoBeh_Cam_ToPoint::update(f32 dt)
{
    I_CAMERA& camera = cameraCommon::requireCamera(*cameraman);

    // Comparing before and after the step catches the arrival once: with a duration of 2, going
    // from 1.9 to 2.1 sets only arrivedNow, and the next update has both set.
    const bool arrivedBefore = !(positionTween.timing.elapsed < positionTween.timing.duration);
    Tween::updateVec(positionTween, dt);
    const bool arrivedNow = !(positionTween.timing.elapsed < positionTween.timing.duration);

    // Without a target the distance limit holds the camera near the origin, as the target point is.
    Vec3 targetPoint = {0.0f, 0.0f, 0.0f};
    cameraMarkers::targetPoint(*cameraman, targetPoint);
    const Vec3 position = cameraMarkers::clampToDistance(positionTween.value, targetPoint, maxDistance);
    Quat current;
    camera.getOrientation(current);
    if (CameraPlacement* placement = cameraCommon::placementOf(*cameraman))
        placement->setPositionAndOrientation(position, current);
    else
        camera.setPosition(position);

    if (arrivedNow && !arrivedBefore) {
        if (const Marker* reached = marker.target()) {
            cameraMarkers::runScript(onArrive);
            cameraMarkers::runCameraEnter(reached);
        }
    }

    Vec3 eye;
    camera.getPosition(eye);
    const s32 mode = cameraMarkers::effectiveTrackMode(trackMode);
    Quat q;
    switch (mode) {
    case cameraMarkers::TRACK_NEVER:
    case cameraMarkers::TRACK_EDGES:
        // The orientation tween advances only in these two modes. The edge correction works on a
        // copy, so it does not feed back into the tween.
        Tween::update(orientationTween, dt);
        q = orientationTween.value;
        if (mode == cameraMarkers::TRACK_EDGES)
            q = cameraMarkers::edgeCorrect(q, eye, targetPoint);
        break;
    default: {
        Vec3 focus;
        // Leaves with the position placed, the orientation unchanged and instant still set.
        if (!cameraMarkers::requireFocusOrHandBack(*cameraman) ||
            !cameraMarkers::focusPoint(*cameraman, focus))
            return;
        const Quat look = cameraMarkers::aimAt(eye, focus, current);
        lookBlendTime += dt;
        // The blend starts from the orientation read in this update, so each step turns a share of
        // the angle still left: 1 second into a 2 second transition it covers half of it.
        if (lookBlendTime < transitionTime)
            quatSlerp(q, current, look, lookBlendTime / transitionTime);
        else
            q = look;
        break;
    }
    }
    camera.setOrientation(q);

    if (instant) {
        cameraMarkers::repairCameraCell(camera, *cameraman, marker.target());
        instant = 0;
    }
}
