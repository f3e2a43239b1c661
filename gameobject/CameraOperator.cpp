// The game-object framework's side of the camera node's camera-man.
#include "scene/nodes/CameraOperator.h"

#include "gameobject/CameraInterfaceStub.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"

#include <cstring>

namespace cameraOperator {

namespace {

constexpr s32 kCameraInterface = 3;

// The camera-man's own operations are not on the root class; its type name tells it apart.
Cameraman* asCameraman(fw::GameObjectBase& object)
{
    const char* name = object.getTypeName();
    return name && std::strcmp(name, "Cameraman") == 0 ? static_cast<Cameraman*>(&object) : nullptr;
}

} // namespace

fw::GameObjectBase* create()
{
    GameObjectManager& manager = GameObjectManager::instance(); // registers the type name
    fw::GameObjectInitData record;
    record.typeId = GameObjectTypeNames::idFromName("Cameraman", true);
    return GameObjectFactory::createWithAttributes(&record, &manager, nullptr);
}

s32 idOf(const fw::GameObjectBase& cameraman)
{
    return cameraman.objectId;
}

fw::GameObjectBase* find(s32 id)
{
    return GameObjectManager::instance().findObject(id);
}

void release(s32 id)
{
    GameObjectManager& manager = GameObjectManager::instance();
    manager.deleteObject(manager.findObject(id));
}

CameraInterfaceStub* camera(fw::GameObjectBase& cameraman)
{
    void* camera = nullptr;
    if (!cameraman.queryInterface(kCameraInterface, camera))
        return nullptr;
    return static_cast<CameraInterfaceStub*>(camera);
}

void setCell(CameraInterfaceStub& camera, zym::Cell* cell)
{
    camera.setCell(cell);
}

void setPlacement(CameraInterfaceStub& camera, const Vec3& position, const Quat& orientation)
{
    camera.setPlacement(position, orientation);
}

void setFov(CameraInterfaceStub& camera, f32 degrees)
{
    camera.setFov(degrees);
}

void getOrientation(const CameraInterfaceStub& camera, Quat& out)
{
    camera.getOrientation(out);
}

void followPlayer(fw::GameObjectBase& cameraman, s32 behaviorId, bool follow)
{
    if (!follow) {
        cameraman.killById(behaviorId);
        return;
    }
    BehaviorCommand command(behaviorId, nullptr, 1);
    command.addObject(GameObjectManager::instance().player.target());
    cameraman.startBehavior(command);
}

void makeActiveCamera(fw::GameObjectBase& cameraman)
{
    GameObjectManager::instance().activeCamera.set(&cameraman);
}

void setEnabled(fw::GameObjectBase& cameraman, bool on)
{
    Cameraman* camera = asCameraman(cameraman);
    if (!camera)
        return;
    if (on)
        camera->activate();
    else
        camera->deactivate();
}

} // namespace cameraOperator
