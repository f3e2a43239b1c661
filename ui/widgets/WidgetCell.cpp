/*
 * Keeps a widget's hold on one dynamic cell valid across level changes: creating, reading and
 * removing all pass through get, which drops the stored pointers once the scene's world differs or
 * no longer maps the cell to its id.
 */
#include "ui/widgets/WidgetCell.h"

#include "scene/SceneContext.h"
#include "scene/World.h"

namespace {

zym::World* currentWorld()
{
    const SceneContext* scene = sceneContext();
    return scene ? scene->cellTable : nullptr;
}

} // namespace

zym::Cell* WidgetCell::ensure()
{
    if (get())
        return cell;
    zym::World* now = currentWorld();
    if (!now)
        return nullptr;
    const u16 made = now->createDynamicCell();
    zym::Cell* found = made == zym::kNoCell ? nullptr : now->getCellById(made);
    if (!found)
        return nullptr;
    // Set together after both steps succeeded, so a failed attempt holds nothing and the next call
    // tries again.
    world = now;
    cell = found;
    cellId = made;
    return cell;
}

zym::Cell* WidgetCell::get()
{
    if (!cell)
        return nullptr;
    // Only the current world is known to be alive; a cell it no longer lists went with a reload.
    if (world != currentWorld() || world->cellToId(cell) != cellId) {
        world = nullptr;
        cell = nullptr;
        cellId = zym::kNoCell;
    }
    return cell;
}

u16 WidgetCell::id()
{
    return get() ? cellId : zym::kNoCell;
}

void WidgetCell::remove()
{
    if (get())
        world->removeDynamicCell(cellId);
    world = nullptr;
    cell = nullptr;
    cellId = zym::kNoCell;
}
