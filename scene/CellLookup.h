// Finding the cell a game object stands in: by position, from what lies under the point in the
// cells the camera's cell reaches through portals; and, for objects placed by the level, through
// the cell spawn volumes the level places first (gameobject/LevelPlacement.h builds them).
#pragma once

#include "core/Bounds.h"

#include <vector>

namespace zym {

class Cell;
class World;

// The cell of the member whose top lies highest at or below the point (a member the point is in
// counts as distance 0; ties go to the smaller box, then the first found), in the cells reached
// from the top camera's cell; that cell itself when nothing lies within 100 units below. Null
// without a scene context, camera or camera cell.
Cell* findCellAt(const Vec3& position);

struct CellSpawnVolume {
    Obb volume;
    Cell* cell; // not owned
};

struct CellSpawnVolumes {
    // The cell of the first volume holding the point; else findCellAt.
    Cell* findCell(const Vec3& position) const;

    std::vector<CellSpawnVolume> volumes;
    u8 built = 0;
};

} // namespace zym
