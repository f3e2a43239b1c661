// The dynamic world cell of a widget that shows a 3D scene (an effect widget, a 3D root): made in
// the current level's world, removed when the widget is done with it. A level unload destroys its
// world with every dynamic cell in it, so the cell is looked at only while the world it was made
// in is still the current one and still lists it; otherwise it is forgotten, never touched.
#pragma once

#include "core/Types.h"

namespace zym {
class Cell;
class World;
} // namespace zym

class WidgetCell {
public:
    WidgetCell() = default;
    ~WidgetCell() { remove(); }
    WidgetCell(const WidgetCell&) = delete;
    WidgetCell& operator=(const WidgetCell&) = delete;

    // A new cell in the current world unless one is held; null when there is no world or it gives
    // no cell.
    zym::Cell* ensure();
    // The held cell, or null (forgetting it) when its world has gone.
    zym::Cell* get();
    u16 id(); // kNoCell without a cell
    // Takes the cell out of its world when that world is still there; forgets it in every case.
    void remove();

private:
    zym::World* world = nullptr; // not owned: the world the cell was made in
    zym::Cell* cell = nullptr;   // not owned: the world's
    u16 cellId = 0xffff;
};
