#include "camera/ZUvoCam_3Platformer.h"

#include "camera/CameraData.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/ObjectMessage.h"

namespace {

// Registered before the entry point runs; camera/CameraBehaviors.cpp names the registrar so the
// game's link keeps this file.
struct PlatformerCameraRegistrar {
    PlatformerCameraRegistrar()
    {
        GameObjectFactory::registerType(ZUvoCam_3Platformer::kTypeId, ZUvoCam_3Platformer::create);
    }
};
const PlatformerCameraRegistrar registrar;

} // namespace

extern const void* const platformerCameraRegistrar;
const void* const platformerCameraRegistrar = &registrar;

ZUvoCam_3Platformer::ZUvoCam_3Platformer() = default;

ZUvoCam_3Platformer::~ZUvoCam_3Platformer()
{
    previousTarget.reset();
}

fw::GameObjectBase* ZUvoCam_3Platformer::create(const fw::GameObjectInitData*)
{
    return new ZUvoCam_3Platformer;
}

ZUvoCam_3Platformer* ZUvoCam_3Platformer::of(fw::GameObjectBase* object)
{
    void* found = nullptr;
    if (!object || !object->getInterface(kKindPlatformer, found) || !found)
        return nullptr;
    return static_cast<ZUvoCam_3Platformer*>(found);
}

ZUvoCam_3Platformer* ZUvoCam_3Platformer::fromCamera(CameraObject* camera)
{
    return camera ? of(camera->cameraGameObject()) : nullptr;
}

bool ZUvoCam_3Platformer::getInterface(s32 interfaceId, void*& out)
{
    if (interfaceId != 0 && interfaceId != kKindCameraman && interfaceId != kKindPlatformer)
        return false;
    out = this;
    return true;
}

bool ZUvoCam_3Platformer::queryInterface(s32 interfaceId, void*& out)
{
    if (interfaceId == kInterfaceFocus) {
        if (fw::GameObjectBase* followed = getTarget())
            return followed->queryInterface(interfaceId, out);
    }
    return Cameraman::queryInterface(interfaceId, out);
}

bool ZUvoCam_3Platformer::handleMessage(const ObjectMessage& message)
{
    return Cameraman::handleMessage(message);
}

void ZUvoCam_3Platformer::update(f32) {}

bool ZUvoCam_3Platformer::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    return Cameraman::createBehavior(command, behavior);
}

bool ZUvoCam_3Platformer::setProperty(const char*, f32)
{
    return true;
}

void ZUvoCam_3Platformer::forwardProperty(const char*, f32) {}

void ZUvoCam_3Platformer::setTarget(fw::GameObjectBase* object, f32)
{
    Cameraman::setTarget(object);
}

void ZUvoCam_3Platformer::setTargetByName(const char*, f32) {}

Quat ZUvoCam_3Platformer::controlFrameOrientation() const
{
    return ::controlFrameOrientation(getOrientation());
}
