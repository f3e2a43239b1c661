// Finding the cell a game object stands in: by position, from what lies under the point in the
// cells the camera's cell reaches through portals; and, for objects placed by the level, through
// the cell spawn volumes the level places first. Also the default create function of level object
// placements, which needs both.
#pragma once

#include "core/Bounds.h"

#include <vector>

struct LevelObjectDefStub;
struct LevelObjectRegistryStub;
class GameObjectStub;

namespace zym {

class Cell;
class World;

// The cell of the member whose top lies highest at or below the point (a member the point is in
// counts as distance 0; ties go to the smaller box, then the first found), in the cells reached
// from the top camera's cell; that cell itself when nothing lies within 100 units below. Null
// without a game instance, camera or camera cell.
Cell* findCellAt(const Vec3& position);

struct CellSpawnVolume {
    Obb volume;
    Cell* cell; // not owned
};

struct CellSpawnVolumes {
    // One volume per "cell_spawn_indicator" definition whose "cellName" names a static cell, in
    // the registry's order. Returns true.
    bool build(const LevelObjectRegistryStub& registry, const World& world);
    // The cell of the first volume holding the point; else findCellAt.
    Cell* findCell(const Vec3& position) const;

    std::vector<CellSpawnVolume> volumes;
    u8 built = 0;
};

// Creates the game object of a level placement: its type from the type name or, failing that,
// along the property sets it derives from; its scale and rotation from the axis rows; its cell
// from the "cell" property or, failing that, from the position. Null when no type is reached.
GameObjectStub* createFromPlacement(const LevelObjectDefStub& definition);

} // namespace zym
