// The game-object framework's side of the camera node's camera-man.
#include "scene/nodes/CameraOperator.h"

#include "gameobject/GameObjectStub.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"

namespace cameraOperator {

GameObjectStub* create()
{
    return gameObjectManagerStub::createByName("Cameraman");
}

void release(GameObjectStub* cameraman)
{
    gameObjectManagerStub::deferDelete(cameraman);
}

CameraInterfaceStub* camera(GameObjectStub& cameraman)
{
    return cameraman.cameraInterface();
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

void followPlayer(GameObjectStub& cameraman, s32 behaviorId, bool follow)
{
    if (!follow) {
        cameraman.killById(behaviorId);
        return;
    }
    BehaviorCommand command(behaviorId, nullptr, 1);
    command.addObject(gameObjectManagerStub::player());
    cameraman.startBehavior(command);
}

void makeActiveCamera(GameObjectStub& cameraman)
{
    gameObjectManagerStub::activeCamera().set(&cameraman);
}

void setEnabled(GameObjectStub& cameraman, bool on)
{
    if (on)
        cameraman.activate();
    else
        cameraman.deactivate();
}

} // namespace cameraOperator
