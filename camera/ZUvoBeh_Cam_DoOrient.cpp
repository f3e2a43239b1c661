#include "camera/ZUvoBeh_Cam_DoOrient.h"

#include "gameobject/behavior/BehaviorFactory.h"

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

} // namespace

extern const void* const doOrientRegistrar;
const void* const doOrientRegistrar = &registrar;

ZUvoBeh_Cam_DoOrient::ZUvoBeh_Cam_DoOrient(fw::GameObjectBase* owner, BehaviorCommand& command)
    : ZUvoBeh_Cam_3Platformer(owner, command)
{
    Tween::reset(headingTween);
}

ZUvoBeh_Cam_DoOrient::~ZUvoBeh_Cam_DoOrient() = default;

const fw::RTTI& ZUvoBeh_Cam_DoOrient::classRecord()
{
    ZUvoBeh_Cam_3Platformer::classRecord();
    static const fw::RTTI record("ZUvoBeh_Cam_DoOrient", "ZUvoBeh_Cam_3Platformer");
    return record;
}

void ZUvoBeh_Cam_DoOrient::update(f32) {}
void ZUvoBeh_Cam_DoOrient::updateAngles(f32) {}
