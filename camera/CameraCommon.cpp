/*
 * Gives camera code checked access to the camera-man and its parts, ending the program when a
 * required one is absent, and wraps the quaternion and heading helpers in terms of yaw, pitch,
 * forward, right and up. Parts are looked up by interface id on each call, so no pointer is kept
 * here.
 */
#include "camera/CameraCommon.h"

#include "camera/adapter/CameramanCamera.h"
#include "core/Heading.h"
#include "core/Log.h"
#include "gameobject/Cameraman.h"

namespace cameraCommon {

const char* const kNotCameramanText = "This behavior only works with a Cameraman game object";
const char* const kNoCameraText = "Cameraman control must implement I_CAMERA";

Cameraman& requireCameraman(fw::GameObjectBase* owner)
{
    Cameraman* cameraman = Cameraman::of(owner);
    if (!cameraman)
        fatalError("%s", kNotCameramanText);
    return *cameraman;
}

I_CAMERA& requireCamera(Cameraman& cameraman, const char* failureText)
{
    void* found = nullptr;
    if (!cameraman.queryInterface(Cameraman::kInterfaceCamera, found) || !found)
        fatalError("%s", failureText);
    // A cast from void* adjusts nothing, so the interface id asked for above has to be the one
    // that answers with an I_CAMERA pointer.
    return *static_cast<I_CAMERA*>(found);
}

CameraPlacement* placementOf(Cameraman& cameraman)
{
    void* found = nullptr;
    if (!cameraman.queryInterface(Cameraman::kInterfaceCameraPlacement, found))
        return nullptr;
    return static_cast<CameraPlacement*>(found);
}

Quat orientationFromAngles(f32 yaw, f32 pitch, f32 roll)
{
    Quat q;
    quatFromHeadingPitchRoll(q, yaw, pitch, roll);
    return q;
}

Quat lookRotation(const Vec3& d, f32 roll)
{
    Quat q;
    quatFromDirection(q, d, roll);
    return q;
}

f32 headingOf(const Vec3& d)
{
    return vec3Heading(d);
}

f32 pitchOf(const Vec3& d)
{
    return vec3Pitch(d);
}

Vec3 forwardOf(const Quat& q)
{
    Vec3 axis;
    quatAxisY(axis, q);
    return axis;
}

Vec3 rightOf(const Quat& q)
{
    Vec3 axis;
    quatAxisX(axis, q);
    return axis;
}

Vec3 upOf(const Quat& q)
{
    Vec3 axis;
    quatAxisZ(axis, q);
    return axis;
}

// Without a target, out is left as it was, so test the result before reading it.
bool targetPosition(Cameraman& cameraman, Vec3& out)
{
    fw::GameObjectBase* target = cameraman.getTarget();
    if (!target)
        return false;
    target->getPosition(out);
    return true;
}

} // namespace cameraCommon
