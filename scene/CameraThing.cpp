/*
 * Keeps a camera's pose in two forms: the base object's position, which the tree's cube is built
 * around, and the eye position with the orientation, which the transforms and getters read. The
 * two placement calls write both and refresh the bounds last, so the forms agree afterwards.
 * Turning the camera alone needs no new bounds, because the cube does not rotate.
 */
#include "scene/CameraThing.h"

#include "scene/ThingCategory.h"

#include <cmath>

namespace zym {

namespace {

constexpr f32 kDegToRad = 0.017453292f;

} // namespace

CameraThing::CameraThing() : Thing()
{
    categories = kCategoryCamera;
}

CameraThing::CameraThing(AabbTree* tree) : Thing(tree)
{
    categories = kCategoryCamera;
}

f32 CameraThing::boxHalfSize()
{
    // Worked out on the first call and kept: 0.25 * 0.7002 * 1.25 is about 0.219, so the cube is
    // about 0.44 wide whatever setFov is given.
    static const f32 halfSize = 0.25f * std::tan(35.0f * kDegToRad) * 1.25f;
    return halfSize;
}

void CameraThing::localToWorld(Vec3& out, const Vec3& point) const
{
    Vec3 rotated;
    quatRotateVector(rotated, orientation, point);
    out = rotated + eyePosition;
}

void CameraThing::worldToLocal(Vec3& out, const Vec3& point) const
{
    // The conjugate is the inverse only for a quaternion of unit length, so the orientation must
    // stay normalized.
    const Quat inverse = {-orientation.x, -orientation.y, -orientation.z, orientation.w};
    quatRotateVector(out, inverse, point - eyePosition);
}

void CameraThing::getCenter(Vec3& out) const
{
    out = eyePosition;
}

void CameraThing::getOrientation(Quat& out) const
{
    out = orientation;
}

f32 CameraThing::getFov() const
{
    return fov;
}

f32 CameraThing::getSecondLens() const
{
    return secondLens;
}

void CameraThing::getEyePosition(Vec3& out) const
{
    out = eyePosition;
}

void CameraThing::setOrientation(const Quat& value)
{
    orientation = value;
}

bool CameraThing::reservedQuery0() const
{
    return false;
}

bool CameraThing::reservedQuery1() const
{
    return false;
}

void CameraThing::reservedHook(void*) {}

void CameraThing::setPlacement(const Vec3& to, const Quat& rotation)
{
    // Passing currentCell back in is what keeps the cell.
    moveTo(to, currentCell);
    eyePosition = to;
    orientation = rotation;
    updateBounds();
}

void CameraThing::setPlacementTraced(const Vec3& to, const Quat& rotation)
{
    moveAlong(to);
    eyePosition = to;
    orientation = rotation;
    updateBounds();
}

void CameraThing::updateBounds()
{
    const f32 half = boxHalfSize();
    setBounds({position - Vec3{half, half, half}, position + Vec3{half, half, half}});
}

} // namespace zym
