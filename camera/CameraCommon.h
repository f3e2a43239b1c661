// What the camera behaviours share: the owner checks that end the program when a behaviour is
// started on the wrong object, the angle helpers in the camera's own words, and the target's
// position and focus.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

class Cameraman;
class I_CAMERA;
class CameraPlacement;
namespace fw {
class GameObjectBase;
}

namespace cameraCommon {

// The fatal texts of the owner checks.
extern const char* const kNotCameramanText; // "This behavior only works with a Cameraman game object"
extern const char* const kNoCameraText;     // "Cameraman control must implement I_CAMERA"

// The owner as a camera-man (kind 1); the fatal-error routine with kNotCameramanText otherwise.
Cameraman& requireCameraman(fw::GameObjectBase* owner);
// The camera-man's camera (interface 3); the fatal-error routine with the text given otherwise.
I_CAMERA& requireCamera(Cameraman& cameraman, const char* failureText = kNoCameraText);
// Its placement part (interface 1); null when it answers none.
CameraPlacement* placementOf(Cameraman& cameraman);

// Yaw about world Z first, then pitch about the camera's right axis (positive looks up), then
// roll about its forward axis; the identity looks along +Y.
Quat orientationFromAngles(f32 yaw, f32 pitch, f32 roll);
// The orientation looking along d: yaw atan2(-d.x, d.y), pitch asin(d.z / |d|).
Quat lookRotation(const Vec3& d, f32 roll);
f32 headingOf(const Vec3& d);  // atan2(-d.x, d.y)
f32 pitchOf(const Vec3& d);    // asin(d.z / |d|)
Vec3 forwardOf(const Quat& q); // the image of +Y
Vec3 rightOf(const Quat& q);   // of +X
Vec3 upOf(const Quat& q);      // of +Z

// sq(v) = v |v|: a squared response that keeps the sign.
inline f32 signedSquare(f32 v)
{
    return v < 0.0f ? -v * v : v * v;
}

// The camera-man's target's position; false without a target.
bool targetPosition(Cameraman& cameraman, Vec3& out);

} // namespace cameraCommon
