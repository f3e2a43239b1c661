/*
 * Forwards the camera-man's camera interface to one scene object, created with the adapter and
 * deleted with it. The adapter caches no camera state: getters read the scene object, and setting
 * only the orientation or only the cell goes through setPlacement with the other parts read back
 * from it.
 */
#include "camera/adapter/CameramanCamera.h"

#include "scene/CameraThing.h"

CameramanCamera::CameramanCamera(fw::GameObjectBase* ownerObject)
    : owner(ownerObject), thing(new zym::CameraThing)
{}

CameramanCamera::~CameramanCamera()
{
    delete thing;
}

void CameramanCamera::setPlacement(const Vec3& position, const Quat& orientation, zym::Cell* cell)
{
    // The bounds are refreshed last, once position, cell and orientation all hold their new
    // values.
    thing->moveTo(position, cell);
    thing->eyePosition = position;
    thing->orientation = orientation;
    thing->updateBounds();
}

void CameramanCamera::setPosition(const Vec3& position)
{
    // No cell is passed, because the traced move finds the new one from the old position, whereas
    // setPlacement takes the caller's.
    thing->setPlacementTraced(position, thing->orientation);
}

void CameramanCamera::setOrientation(const Quat& orientation)
{
    setPlacement(thing->eyePosition, orientation, thing->currentCell);
}

void CameramanCamera::setFieldOfView(f32 degrees)
{
    thing->setFov(degrees);
}

void CameramanCamera::setViewValue(f32 value)
{
    thing->setSecondLens(value);
}

void CameramanCamera::setCell(zym::Cell* cell)
{
    setPlacement(thing->eyePosition, thing->orientation, cell);
}

void CameramanCamera::getPosition(Vec3& out) const
{
    out = thing->eyePosition;
}

void CameramanCamera::getOrientation(Quat& out) const
{
    out = thing->orientation;
}

f32 CameramanCamera::getFieldOfView() const
{
    return thing->fov;
}

f32 CameramanCamera::getViewValue() const
{
    return thing->secondLens;
}

void CameramanCamera::transform(Vec3& out, const Vec3& point) const
{
    thing->localToWorld(out, point);
}

zym::Cell* CameramanCamera::getCell() const
{
    return thing->currentCell;
}

void CameramanCamera::setPositionAndOrientation(const Vec3& position, const Quat& orientation)
{
    thing->setPlacementTraced(position, orientation);
}
