#include "camera/ZUvoBeh_Cam_DoOrient.h"

#include "camera/CameraCommon.h"
#include "camera/CameraData.h"
#include "core/Log.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <algorithm>
#include <string>

namespace {

BehaviorBase* createDoOrient(fw::GameObjectBase* owner, BehaviorCommand& command)
{
    return new ZUvoBeh_Cam_DoOrient(owner, command);
}

// Registered before the entry point runs; camera/CameraBehaviors.cpp names the registrar so the
// game's link keeps this file.
struct DoOrientRegistrar {
    DoOrientRegistrar()
    {
        BehaviorFactory::registry().registerCreate(kCameraDoOrientBehavior, createDoOrient);
    }
};
const DoOrientRegistrar registrar;

// The marker's orientation, or the identity when the name finds none.
Quat markerOrientation(const std::string& name)
{
    Quat orientation = kQuatIdentity;
    if (const Marker* marker = MarkerManager::instance().findByQualifiedName(name.c_str()))
        quatFromScaledMatrix(orientation, marker->transform);
    return orientation;
}

} // namespace

extern const void* const doOrientRegistrar;
const void* const doOrientRegistrar = &registrar;

ZUvoBeh_Cam_DoOrient::ZUvoBeh_Cam_DoOrient(fw::GameObjectBase* owner, BehaviorCommand& command)
    : ZUvoBeh_Cam_3Platformer(owner, command)
{
    Tween::reset(headingTween);
    std::string markerName;
    if (!command.readString(markerName))
        fatalError("ZUvoBeh_Cam_DoOrient expected string param of marker");
    const Quat destination = markerOrientation(markerName);
    const int tag = command.peekTag();
    if (tag == kParamFloat) {
        command.readFloat(transitionTime);
    } else if (tag == kParamInt) {
        s32 whole = 0;
        command.readInt(whole);
        transitionTime = f32(whole);
    }
    // A negative time would run the swing backwards in time: it swings at once instead.
    transitionTime = std::max(transitionTime, 0.0f);

    const f32 from = cameraCommon::headingOf(cameraCommon::forwardOf(cameraOrientation()));
    const f32 to = cameraCommon::headingOf(cameraCommon::forwardOf(destination));
    headingTween.value = cameraCommon::orientationFromAngles(from, 0.0f, 0.0f);
    Tween::startQuat(headingTween, cameraCommon::orientationFromAngles(to, 0.0f, 0.0f), transitionTime,
                     EASE_IN_OUT);
}

ZUvoBeh_Cam_DoOrient::~ZUvoBeh_Cam_DoOrient() = default;

const fw::RTTI& ZUvoBeh_Cam_DoOrient::classRecord()
{
    ZUvoBeh_Cam_3Platformer::classRecord();
    static const fw::RTTI record("ZUvoBeh_Cam_DoOrient", "ZUvoBeh_Cam_3Platformer");
    return record;
}

void ZUvoBeh_Cam_DoOrient::update(f32 dt)
{
    fw::GameObjectBase* target = cameraman->getTarget();
    const bool swung = swingPlaced != 0;
    bool facingAway = false;
    if (target && actualDistance < desiredDistance) {
        const Vec3 cameraForward = cameraCommon::forwardOf(cameraOrientation());
        const Vec3 targetForward = cameraCommon::forwardOf(target->getOrientation());
        facingAway = vec3Dot(cameraForward, targetForward) < 0.0f;
    }
    if (cameraTurnInput() != 0 || swung || facingAway) {
        // The follow camera that takes over keeps this distance and pitch.
        if (platformer)
            platformer->keepFraming = 1;
        finish();
        return;
    }
    if (!target || target->pendingDelete)
        return; // nothing to follow: the camera stays where it is
    if (framingPending)
        onFirstUpdate();
    updateAngles(dt);
    pullIn(dt);
    placeSmoothly(dt);
}

void ZUvoBeh_Cam_DoOrient::updateAngles(f32 dt)
{
    ZUvoBeh_Cam_3Platformer::updateAngles(dt);
    // The swing pauses while the camera is pulled in close.
    if (actualDistance > cameraData().correctionThreshold)
        Tween::update(headingTween, dt);
    heading = cameraCommon::headingOf(cameraCommon::forwardOf(headingTween.value));
    if (!(headingTween.timing.elapsed < headingTween.timing.duration))
        swingPlaced = 1;
}
