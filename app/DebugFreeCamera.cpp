/*
 * Creates, tracks and removes a single camera-man that takes over the view from the active camera.
 * One shared state holds weak references to the object and its flying behaviour; start() fills
 * them, the other functions look through them, and stop() empties them. A second start() is
 * refused until the first camera is stopped or queued for deletion.
 */
#include "app/DebugFreeCamera.h"

#include "app/Application.h"
#include "app/World.h"
#include "camera/CameraBehaviors.h"
#include "camera/adapter/CameramanCamera.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectInitData.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "scene/CameraStack.h"

namespace debugFreeCamera {
namespace {

// Weak references, so that an object or behaviour that ends elsewhere reads as null here instead
// of leaving a dangling pointer.
struct FreeCamera {
    WeakObjectRef<fw::GameObjectBase> object;
    WeakObjectRef<BehaviorBase> flight;
};

FreeCamera& freeCamera()
{
    static FreeCamera camera;
    return camera;
}

} // namespace

// Unlike exists(), this still returns a camera-man that is queued for deletion.
Cameraman* object()
{
    return Cameraman::of(freeCamera().object.target());
}

bool exists()
{
    // Queued for deletion by someone else, it no longer counts.
    const fw::GameObjectBase* camera = freeCamera().object.target();
    return camera && !camera->pendingDelete;
}

bool start()
{
    if (exists())
        return false;
    CameraObject* active = fw::topCamera();
    if (!active)
        return false;
    if (const Cameraman* cameraman = Cameraman::fromCamera(active); cameraman && !cameraman->getCamera())
        return false;
    // Taken before the new camera-man is made: creation changes the top of the stack, and asking
    // the stack again afterwards would give the new camera instead of the one being replaced.
    const Vec3 position = active->position();
    const Quat orientation = active->orientation();
    zym::Cell* cell = active->currentCell();

    fw::GameObjectInitData record;
    record.typeId = GameObjectTypeNames::idFromName("Cameraman", true);
    if (record.typeId < 0)
        return false;
    record.cell = cell;
    GameObjectManager& manager = GameObjectManager::instance();
    fw::GameObjectBase* made = GameObjectFactory::createWithAttributes(&record, &manager, nullptr);
    Cameraman* camera = Cameraman::of(made);
    I_CAMERA* view = camera ? camera->getCamera() : nullptr;
    if (!view) {
        manager.deleteObject(made);
        return false;
    }
    // Made, the camera-man is the top of the stack already; it takes over the view where it was.
    view->setPlacement(position, orientation, cell);
    view->setFieldOfView(active->fieldOfView());
    BehaviorCommand command(kCameramanFreeBehavior, nullptr, 1);
    FreeCamera& state = freeCamera();
    state.object.set(camera);
    const WeakObjectRef<BehaviorBase> flight = camera->startBehavior(command);
    state.flight.set(flight.target());
    manager.addToGroup(kGroup, camera);
    return true;
}

void leaveMenu()
{
    if (Cameraman* camera = object())
        camera->menuFlag = 0;
}

// Without a free camera both targets are null and only the references are cleared. Afterwards
// exists() is false at once, although the object itself is only queued for deletion.
void stop()
{
    FreeCamera& state = freeCamera();
    if (BehaviorBase* flight = state.flight.target())
        flight->stop();
    state.flight.set(nullptr);
    if (Cameraman* camera = object()) {
        camera->deactivate();
        GameObjectManager::instance().deleteObject(camera);
    }
    state.object.set(nullptr);
}

void resumeGroup()
{
    if (g_app)
        g_app->thawGroup(kGroup);
    else
        GameObjectManager::instance().resumeGroup(kGroup);
}

} // namespace debugFreeCamera
