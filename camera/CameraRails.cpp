#include "camera/CameraRails.h"

#include "camera/ZUvoCam_3Platformer.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/behavior/BehaviorFactory.h"

namespace {

BehaviorBase* createToRail(fw::GameObjectBase* owner, BehaviorCommand& command)
{
    return new ZUvoBeh_Cam_ToRail(owner, command);
}

BehaviorBase* createTravelDownRail(fw::GameObjectBase* owner, BehaviorCommand& command)
{
    return new ZUvoBeh_Cam_TravelDownRail(owner, command);
}

// Registered before the entry point runs; camera/CameraBehaviors.cpp names the registrar so the
// game's link keeps this file.
struct RailsRegistrar {
    RailsRegistrar()
    {
        BehaviorFactory::registry().registerCreate(kCameraToRailBehavior, createToRail);
        BehaviorFactory::registry().registerCreate(kCameraTravelRailBehavior, createTravelDownRail);
    }
};
const RailsRegistrar registrar;

} // namespace

extern const void* const railsRegistrar;
const void* const railsRegistrar = &registrar;

ZUvoBeh_Cam_ToRail::ZUvoBeh_Cam_ToRail(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraTrackTarget(owner, command)
{
    Tween::initFloat(blendTween);
}

ZUvoBeh_Cam_ToRail::~ZUvoBeh_Cam_ToRail()
{
    railGroup.reset();
}

void ZUvoBeh_Cam_ToRail::update(f32) {}

void ZUvoBeh_Cam_ToRail::computeRailPoint(Vec3& position, Quat&)
{
    position = {0.0f, 0.0f, 0.0f};
}

ZUvoBeh_Cam_TravelDownRail::ZUvoBeh_Cam_TravelDownRail(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraTrackTarget(owner, command)
{
    Tween::init(positionTween);
    Tween::reset(orientationTween);
}

ZUvoBeh_Cam_TravelDownRail::~ZUvoBeh_Cam_TravelDownRail()
{
    railGroup.reset();
}

void ZUvoBeh_Cam_TravelDownRail::update(f32) {}
