// The developer menu's free camera: a camera-man flown with the first pad, made where the active
// camera stands and pushed over it, living in object group 2 so that it keeps flying while the
// rest of the game is frozen. The debug mode controller reaches it through its hooks.
#pragma once

#include "core/Types.h"

class Cameraman;

namespace debugFreeCamera {

constexpr s32 kGroup = 2; // the manager's group of the free camera

// Makes the free camera at the active camera's place, orientation and cell, with its flying
// behaviour, in group 2. False, and nothing made, without a camera on the stack, when the top
// camera-man has no camera, or when a free camera exists already.
bool start();
bool exists();
Cameraman* object(); // null when there is none
void leaveMenu();    // the menu closed into the free camera: its menu flag cleared
// Its behaviour stopped, the camera off the stack and the object queued for deletion.
void stop();
void resumeGroup(); // group 2 resumed and out of the application's freeze

} // namespace debugFreeCamera
