/*
 * Finds a cell by spreading out from the top camera's cell through portals and comparing the
 * members that cross a thin column around the point. Spawn volumes are tried before that search
 * when the caller has them. The list of cells to walk also serves as the record of cells already
 * met, so loops of portals come to an end.
 */
#include "scene/CellLookup.h"

#include "scene/CameraStack.h"
#include "scene/SceneContext.h"
#include "scene/World.h"

#include <algorithm>

namespace zym {

namespace {

Cell* cameraCell()
{
    const SceneContext* scene = sceneContext();
    if (!scene || !scene->cameraStack)
        return nullptr;
    CameraObject* camera = scene->cameraStack->top();
    return camera ? camera->currentCell() : nullptr;
}

f32 boxVolume(const Aabb& box)
{
    return (box.max.x - box.min.x) * (box.max.y - box.min.y) * (box.max.z - box.min.z);
}

} // namespace

Cell* findCellAt(const Vec3& p)
{
    Cell* start = cameraCell();
    if (!start)
        return nullptr;
    // For a point at z = 10 the column spans z from -90.1 to 11.1 and is 0.2 wide.
    Aabb column = kEmptyAabb;
    aabbExtend(column, {p.x, p.y, p.z + 1.0f});
    aabbExtend(column, {p.x, p.y, p.z - 100.0f});
    column.min = column.min - Vec3{0.1f, 0.1f, 0.1f};
    column.max = column.max + Vec3{0.1f, 0.1f, 0.1f};

    ScratchArray<Cell*> walk;
    walk.push(start);
    Cell* best = nullptr;
    f32 bestDistance = 0.0f;
    f32 bestVolume = 0.0f;
    // The list grows inside the loop, so its size is read again on each turn and cells are reached
    // by index.
    for (u32 i = 0; i < walk.size(); ++i) {
        Cell* cell = walk[i];
        cell->memberTree.visitBox(column, [&](AabbTreeEntry* entry) {
            const Aabb& bounds = static_cast<CellMember*>(entry)->renderable->getBounds();
            // With the point at z = 10, a top at 7 gives 3, while tops at 10 and 12 both give 0
            // and leave the choice to the volume.
            const f32 distance = std::max(p.z - bounds.max.z, 0.0f);
            const f32 volume = boxVolume(bounds);
            if (!best || distance < bestDistance || (distance == bestDistance && volume < bestVolume)) {
                best = cell;
                bestDistance = distance;
                bestVolume = volume;
            }
        });
        for (const Portal* portal : cell->portals) {
            Cell* other = portal->cells[0] == cell ? portal->cells[1] : portal->cells[0];
            if (other &&
                std::find(walk.data(), walk.data() + walk.size(), other) == walk.data() + walk.size())
                walk.push(other);
        }
    }
    return best ? best : start;
}

Cell* CellSpawnVolumes::findCell(const Vec3& position) const
{
    // A volume that holds the point ends the search even when its cell is null.
    for (const CellSpawnVolume& entry : volumes)
        if (obbContainsPoint(entry.volume, position))
            return entry.cell;
    return findCellAt(position);
}

} // namespace zym
