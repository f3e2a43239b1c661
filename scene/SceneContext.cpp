/*
 * Answers cell lookups with null or the no-cell id while there is no cell table, and holds the one
 * published context pointer, stored unowned.
 */
#include "scene/SceneContext.h"

#include "scene/World.h"

namespace {

SceneContext* publishedContext = nullptr;

} // namespace

zym::Cell* SceneContext::getCellById(u16 cellId) const
{
    return cellTable ? cellTable->getCellById(cellId) : nullptr;
}

u16 SceneContext::getCellId(const zym::Cell* cell) const
{
    return cellTable ? cellTable->cellToId(cell) : zym::kNoCell;
}

SceneContext* sceneContext()
{
    return publishedContext;
}

void setSceneContext(SceneContext* context)
{
    publishedContext = context;
}
