// What the "camera" node asks of the game-object framework for its camera-man. Declared here,
// below the framework, and defined by it (gameobject/CameraOperator.cpp), so the node reaches the
// object manager, the camera-man and its camera interface without including anything above the
// scene.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"

class CameraInterfaceStub;
class GameObjectStub;

namespace zym {
class Cell;
}

namespace cameraOperator {

GameObjectStub* create();                               // a "Cameraman"; null when none is made
void release(GameObjectStub* cameraman);                // the object manager's deferred delete
CameraInterfaceStub* camera(GameObjectStub& cameraman); // null for an object without one
void setCell(CameraInterfaceStub& camera, zym::Cell* cell);
void setPlacement(CameraInterfaceStub& camera, const Vec3& position, const Quat& orientation);
void setFov(CameraInterfaceStub& camera, f32 degrees);
void getOrientation(const CameraInterfaceStub& camera, Quat& out);
// Starts the behaviour of that id with the player as its object, or ends every one of that id.
void followPlayer(GameObjectStub& cameraman, s32 behaviorId, bool follow);
void makeActiveCamera(GameObjectStub& cameraman); // the object manager's active camera
void setEnabled(GameObjectStub& cameraman, bool on);

} // namespace cameraOperator
