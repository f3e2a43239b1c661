// What the "camera" node asks of the game-object framework for its camera-man. Declared here,
// below the framework, and defined by it (gameobject/CameraOperator.cpp), so the node reaches the
// object manager, the camera-man and its camera interface without including anything above the
// scene.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"

class I_CAMERA;
namespace fw {
class GameObjectBase;
}

namespace zym {
class Cell;
}

namespace cameraOperator {

// The node keeps its camera-man by the object manager's id, never by address: a script may delete
// the object long before the node goes.

// A "Cameraman" from the factory, handed to the object manager; null when none is made.
fw::GameObjectBase* create();
s32 idOf(const fw::GameObjectBase& cameraman);
fw::GameObjectBase* find(s32 id); // the object manager's object of that id; null when it is gone
void release(s32 id);             // the object manager's deferred delete; nothing when it is gone
I_CAMERA* camera(fw::GameObjectBase& cameraman); // null for an object without one
void setCell(I_CAMERA& camera, zym::Cell* cell);
void setPlacement(I_CAMERA& camera, const Vec3& position, const Quat& orientation);
void setFov(I_CAMERA& camera, f32 degrees);
void getOrientation(const I_CAMERA& camera, Quat& out);
// Starts the behaviour of that id with the player as its object, or ends every one of that id.
void followPlayer(fw::GameObjectBase& cameraman, s32 behaviorId, bool follow);
void makeActiveCamera(fw::GameObjectBase& cameraman); // the object manager's active camera
// Activates or deactivates a camera-man; nothing for another object.
void setEnabled(fw::GameObjectBase& cameraman, bool on);

} // namespace cameraOperator
