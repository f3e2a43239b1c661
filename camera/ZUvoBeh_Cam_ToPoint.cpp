#include "camera/ZUvoBeh_Cam_ToPoint.h"

#include "camera/ZUvoCam_3Platformer.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/behavior/BehaviorFactory.h"

namespace {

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

void ZUvoBeh_Cam_ToPoint::update(f32) {}
