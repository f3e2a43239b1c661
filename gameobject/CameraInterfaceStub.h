// STAND-IN for the camera subsystem's adapter between a camera-man and its camera: the camera
// scene object it owns, placed, aimed and given its lens and cell through these calls. The camera
// subsystem's camera interface replaces this header.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "scene/CameraThing.h"

class CameraInterfaceStub {
public:
    void setPlacement(const Vec3& position, const Quat& orientation)
    {
        thing.setPlacement(position, orientation);
    }
    void setFov(f32 degrees) { thing.setFov(degrees); }
    void setSecondLens(f32 value) { thing.setSecondLens(value); }
    void setCell(zym::Cell* cell) { thing.setCell(cell); }
    void getOrientation(Quat& out) const { thing.getOrientation(out); }

    zym::CameraThing thing; // in the game instance's world tree
};
