// Stand-in for the game instance's camera stack and its camera objects, until the camera node and
// the camera objects are built: an ordered list whose last camera is the active one, and the
// current-cell query of a camera, all that the cell lookup reads. The camera work's CameraStack
// replaces this header; the game instance's field then names it.
#pragma once

#include <vector>

namespace zym {
class Cell;
}

class CameraObjectStub {
public:
    virtual ~CameraObjectStub() = default;
    virtual zym::Cell* currentCell() const = 0;
};

class CameraStackStub {
public:
    CameraObjectStub* top() const { return cameras.empty() ? nullptr : cameras.back(); }

    std::vector<CameraObjectStub*> cameras; // not owned; the last is on top
};
