/*
 * Ties an effect object to its scheduler, the world bounds and the level's cells. Cell changes go
 * through setCellList, which leaves the old cells before entering new ones; the destructor uses it
 * to leave the last.
 */
#include "scene/draw/particles/EffectThing.h"

#include "core/GameSchedulers.h"
#include "core/Scheduler.h"
#include "scene/CellLookup.h"
#include "scene/SceneContext.h"
#include "scene/World.h"

#include <algorithm>

namespace {

constexpr u32 kSequenceBits = 0x00FFFFFF;
constexpr u16 kEffectPassWord = 0x0004;

const SceneContext* levelScene()
{
    const SceneContext* scene = sceneContext();
    return scene && scene->cellTable ? scene : nullptr;
}

} // namespace

EffectThing::EffectThing(Scheduler* owner)
{
    flags = kEffectPassWord;
    // The scheduler group goes into the top 8 bits; the low 24 bits of the order word are kept.
    orderWord = (orderWord & kSequenceBits) | (u32(SCHED_FX) << 24);
    setScheduler(owner ? owner : gameScheduler);
}

EffectThing::~EffectThing()
{
    setCellList(nullptr, 0);
}

void EffectThing::queueNextTick()
{
    if (scheduler)
        scheduleAt(scheduler->currentGroup < 0 ? scheduler->nextTick : scheduler->currentTick + 1);
}

void EffectThing::publishBounds()
{
    setBounds(bounds);
    // Empty bounds have no usable centre. An object already in a cell keeps it, however its bounds
    // move.
    if (cellCount == 0 && bounds.min.x <= bounds.max.x && levelScene()) {
        zym::Cell* found = zym::findCellAt((bounds.min + bounds.max) * 0.5f);
        if (found)
            setCellList(&found, 1);
    }
}

void EffectThing::setCellList(zym::Cell* const* list, int n)
{
    for (int i = 0; i < cellCount; ++i)
        cells[i]->removeThing(this);
    cellCount = 0;
    // Null entries are skipped and the rest close up: {a, null, b} is stored as a, b with count 2.
    // The fifth array slot leaves room for the null after four cells.
    for (int i = 0; i < std::min(n, kMaxEffectCells); ++i) {
        if (!list[i])
            continue;
        list[i]->addThing(this);
        cells[cellCount++] = list[i];
    }
    cells[cellCount] = nullptr;
}

void EffectThing::setCellIds(const u16* ids, int n)
{
    zym::Cell* found[kMaxEffectCells] = {};
    const SceneContext* scene = levelScene();
    n = std::clamp(n, 0, kMaxEffectCells);
    // With no level scene each entry stays null, so the object just leaves its cells.
    for (int i = 0; i < n && scene; ++i)
        found[i] = scene->getCellById(ids[i]);
    setCellList(found, n);
}

int EffectThing::getCells(zym::Cell* const*& list) const
{
    list = cells;
    return cellCount;
}
