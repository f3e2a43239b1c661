// Stand-in for the game instance's camera stack and its camera objects, until the camera node and
// the camera objects are built: an ordered list whose last camera is the active one, and the
// queries of a camera that the cell lookup and the transform nodes read (current cell, position,
// orientation and the distance scale of "lod" nodes). The camera work's CameraStack replaces this
// header; the game instance's field then names it.
#pragma once

#include "core/Quat.h"

#include <vector>

namespace zym {
class Cell;
}

class CameraObjectStub {
public:
    virtual ~CameraObjectStub() = default;
    virtual zym::Cell* currentCell() const = 0;
    virtual Vec3 position() const { return {0.0f, 0.0f, 0.0f}; }
    virtual Quat orientation() const { return kQuatIdentity; }
    virtual f32 distanceScale() const { return 1.0f; }
};

class CameraStackStub {
public:
    CameraObjectStub* top() const { return cameras.empty() ? nullptr : cameras.back(); }

    std::vector<CameraObjectStub*> cameras; // not owned; the last is on top
};
