#include "camera/ZUvoBeh_Cam_3Platformer.h"

#include "camera/CameraData.h"
#include "gameobject/behavior/BehaviorFactory.h"

namespace {

BehaviorBase* createFollow(fw::GameObjectBase* owner, BehaviorCommand& command)
{
    return new ZUvoBeh_Cam_3Platformer(owner, command);
}

// Registered before the entry point runs; camera/CameraBehaviors.cpp names the registrar so the
// game's link keeps this file.
struct FollowRegistrar {
    FollowRegistrar() { BehaviorFactory::registry().registerCreate(kPlatformerFollowBehavior, createFollow); }
};
const FollowRegistrar registrar;

} // namespace

extern const void* const platformerFollowRegistrar;
const void* const platformerFollowRegistrar = &registrar;

ZUvoBeh_Cam_3Platformer::ZUvoBeh_Cam_3Platformer(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraBasicFollow(owner, command), platformer(ZUvoCam_3Platformer::of(owner)),
      pullSpeed(cameraData().leashSpeed)
{
    if (platformer)
        platformer->activeFollowProperties = this;
}

ZUvoBeh_Cam_3Platformer::~ZUvoBeh_Cam_3Platformer()
{
    if (platformer && platformer->activeFollowProperties == this)
        platformer->activeFollowProperties = nullptr;
}

const fw::RTTI& ZUvoBeh_Cam_3Platformer::classRecord()
{
    static const fw::RTTI record("ZUvoBeh_Cam_3Platformer", nullptr);
    return record;
}

void ZUvoBeh_Cam_3Platformer::onFirstUpdate() {}
void ZUvoBeh_Cam_3Platformer::update(f32) {}
void ZUvoBeh_Cam_3Platformer::onStart() {}
void ZUvoBeh_Cam_3Platformer::updateAngles(f32) {}
void ZUvoBeh_Cam_3Platformer::avoidObstacles(f32) {}
void ZUvoBeh_Cam_3Platformer::pullIn(f32) {}
bool ZUvoBeh_Cam_3Platformer::isSideClear(f32)
{
    return false;
}
void ZUvoBeh_Cam_3Platformer::followWhileInactive(f32) {}
void ZUvoBeh_Cam_3Platformer::takeResetRequest() {}
void ZUvoBeh_Cam_3Platformer::message(const char*) {}
void ZUvoBeh_Cam_3Platformer::setProp(const char*, f32) {}
Vec3 ZUvoBeh_Cam_3Platformer::computeTargetPoint()
{
    return {0.0f, 0.0f, 0.0f};
}
s32 ZUvoBeh_Cam_3Platformer::cameraTurnInput() const
{
    return 0;
}
void ZUvoBeh_Cam_3Platformer::placeSmoothly(f32) {}
void ZUvoBeh_Cam_3Platformer::snapToTarget() {}
