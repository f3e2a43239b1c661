// STAND-IN: the scene's placement node that carries a world effect. The scene's real placement
// (a node placed in a world cell, with set-transform, effect start, stop and release operations)
// replaces this header; until then the placement only records what it was asked, so that the
// behaviours that own one can be followed in tests.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <string>

namespace zym {
class Cell;
}

namespace placementStandIn {

struct PlacementNodeStub {
    // Puts the placement into a world cell (null: none) with that transform.
    void place(const Vec3& at, const Quat& rotation, f32 size, zym::Cell* inCell)
    {
        setTransform(at, rotation, size);
        cell = inCell;
        placed = true;
    }
    void setTransform(const Vec3& at, const Quat& rotation, f32 size)
    {
        position = at;
        orientation = rotation;
        scale = size;
        ++transforms;
    }
    // Starts the named effect on the placement.
    void startEffect(const char* name)
    {
        effect = name ? name : "";
        ++starts;
    }
    // Tells the effect to finish (it fades on its own).
    void stop() { ++stops; }
    // Lets go of the effect and leaves the cell.
    void release()
    {
        released = true;
        cell = nullptr;
    }

    Vec3 position = {0.0f, 0.0f, 0.0f};
    Quat orientation = kQuatIdentity;
    f32 scale = 1.0f;
    zym::Cell* cell = nullptr; // not owned
    std::string effect;
    bool placed = false;
    bool released = false;
    int transforms = 0;
    int starts = 0;
    int stops = 0;
};

} // namespace placementStandIn
