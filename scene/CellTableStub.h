// Stand-in for the scene's table of world cells, until the cells and portals are built: the static
// cell records of the level and the dynamic cells added to it. The scene's cell table replaces this
// header; its users then name the real classes.
#pragma once

#include "core/Types.h"

#include <vector>

struct CellStub {
    u32 flags = 0;
};

class CellTableStub {
public:
    u32 staticCount = 0;
    CellStub* staticCells = nullptr;     // staticCount records; not owned
    std::vector<CellStub*> dynamicCells; // not owned
};
