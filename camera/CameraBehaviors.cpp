#include "camera/CameraBehaviors.h"

#include "camera/CameraCommon.h"
#include "camera/ZUvoBeh_Cam_DoOrient.h"
#include "camera/ZUvoBeh_Cam_ToPoint.h"
#include "camera/adapter/CameramanCamera.h"
#include "gameobject/Cameraman.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"

// The platformer camera's behaviours and object type register themselves as the program starts;
// naming their registrars here keeps their files in the game's link.
extern const void* const platformerCameraRegistrar;
extern const void* const platformerFollowRegistrar;
extern const void* const doOrientRegistrar;
extern const void* const toPointRegistrar;
extern const void* const railsRegistrar;

namespace {

constexpr f32 kDegToRad = 0.017453292f;
constexpr f32 kFollowFieldOfView = 60.0f;

template <typename T> BehaviorBase* makeOn(fw::GameObjectBase* owner, BehaviorCommand& command)
{
    return new T(owner, command);
}

} // namespace

f32 cameraDistanceFromTarget = 5.0f;

void setFollowDistanceFromOption(s32)
{
    cameraDistanceFromTarget = 5.0f;
}

CameraBehavior::CameraBehavior(fw::GameObjectBase* owner, BehaviorCommand& command)
    : BehaviorBase(command), cameraman(&cameraCommon::requireCameraman(owner))
{}

CameraBasicFollow::CameraBasicFollow(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraBehavior(owner, command), pitch(-30.0f * kDegToRad), offset{0.0f, 0.0f, 0.0f}
{
    cameraCommon::requireCamera(*cameraman).setFieldOfView(kFollowFieldOfView);
}

void CameraBasicFollow::update(f32) {}

CameraTrackTarget::CameraTrackTarget(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraBehavior(owner, command)
{
    cameraCommon::requireCamera(*cameraman);
}

void CameraTrackTarget::update(f32) {}

CameraAimAtTarget::CameraAimAtTarget(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraBehavior(owner, command)
{
    cameraCommon::requireCamera(*cameraman);
}

void CameraAimAtTarget::update(f32) {}

CameraMove::CameraMove(fw::GameObjectBase* owner, BehaviorCommand& command) : CameraBehavior(owner, command)
{
    Tween::init(positionTween);
    Tween::reset(orientationTween);
}

void CameraMove::update(f32) {}

CameramanFree::CameramanFree(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraBehavior(owner, command)
{}

void CameramanFree::update(f32) {}

CameraFirstPerson::CameraFirstPerson(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraBehavior(owner, command)
{}

void CameraFirstPerson::update(f32) {}

ListenFromCamera::ListenFromCamera(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraBehavior(owner, command)
{}

ListenFromTarget::ListenFromTarget(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraBehavior(owner, command)
{}

namespace cameraBehaviors {

BehaviorBase* make(Cameraman& owner, BehaviorCommand& command)
{
    switch (command.id) {
    case kCameraBasicFollowBehavior:
        return makeOn<CameraBasicFollow>(&owner, command);
    case kCameraTrackTargetBehavior:
        return makeOn<CameraTrackTarget>(&owner, command);
    case kCameraAimAtTargetBehavior:
        return makeOn<CameraAimAtTarget>(&owner, command);
    case kCameraMoveBehavior:
        return makeOn<CameraMove>(&owner, command);
    case kCameramanFreeBehavior:
        return makeOn<CameramanFree>(&owner, command);
    case kCameraFirstPersonBehavior:
        return makeOn<CameraFirstPerson>(&owner, command);
    case kListenFromCameraBehavior:
        return makeOn<ListenFromCamera>(&owner, command);
    case kListenFromTargetBehavior:
        return makeOn<ListenFromTarget>(&owner, command);
    default:
        return nullptr;
    }
}

void install()
{
    Cameraman::setBehaviorMaker(make);
    BehaviorCreateRegistry& registry = BehaviorFactory::registry();
    registry.registerCreate(kCameraBasicFollowBehavior, makeOn<CameraBasicFollow>);
    registry.registerCreate(kCameraTrackTargetBehavior, makeOn<CameraTrackTarget>);
    static const void* const linked[] = {platformerCameraRegistrar, platformerFollowRegistrar,
                                         doOrientRegistrar, toPointRegistrar, railsRegistrar};
    (void)linked;
    ZUvoBeh_Cam_3Platformer::classRecord();
    ZUvoBeh_Cam_ToPoint::classRecord();
    ZUvoBeh_Cam_DoOrient::classRecord();
}

} // namespace cameraBehaviors
