// The game-object framework's side of the camera node's camera-man.
#include "scene/nodes/CameraOperator.h"

#include "camera/adapter/CameramanCamera.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"

namespace cameraOperator {

namespace {

constexpr s32 kCameraInterface = Cameraman::kInterfaceCamera;

} // namespace

fw::GameObjectBase* create()
{
    // Taken before the record is filled, because the name lookup on the line after next depends on
    // the registration this call brings about.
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

// Null has two sources here: the object refuses the interface, or it accepts and hands back a null
// pointer, as a Cameraman without its camera does. The cast is exact because
// Cameraman::queryInterface stores an I_CAMERA pointer in the void pointer.
I_CAMERA* camera(fw::GameObjectBase& cameraman)
{
    void* camera = nullptr;
    if (!cameraman.queryInterface(kCameraInterface, camera))
        return nullptr;
    return static_cast<I_CAMERA*>(camera);
}

void setCell(I_CAMERA& camera, zym::Cell* cell)
{
    camera.setCell(cell);
}

void setPlacement(I_CAMERA& camera, const Vec3& position, const Quat& orientation)
{
    // The camera's present cell is passed back in, so a move through this call asks for no change
    // of cell; setCell is the separate step for that.
    camera.setPlacement(position, orientation, camera.getCell());
}

void setFov(I_CAMERA& camera, f32 degrees)
{
    camera.setFieldOfView(degrees);
}

void getOrientation(const I_CAMERA& camera, Quat& out)
{
    camera.getOrientation(out);
}

// Stopping works by id alone, so the caller must pass the same behaviorId it started with. The
// player is looked up when following starts, not when the camera-man is created.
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
    Cameraman* camera = Cameraman::of(&cameraman);
    // An object that is not a camera-man is left alone.
    if (!camera)
        return;
    if (on)
        camera->activate();
    else
        camera->deactivate();
}

} // namespace cameraOperator
