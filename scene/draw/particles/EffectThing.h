// The scene-object part the trails and the lightning share: a drawable in up to four cells, the
// world bounds it publishes to the tree and the cells, and its task on a scheduler (the game's by
// default) that queues itself for the next tick.
#pragma once

#include "core/Bounds.h"
#include "scene/Thing.h"

class Scheduler;

namespace zym {
class Cell;
}

constexpr int kMaxEffectCells = 4;

class EffectThing : public zym::SceneThing {
public:
    // Pass word 4 (transparent), the task in the effects group of the scheduler (the game's when
    // null); not queued yet.
    explicit EffectThing(Scheduler* scheduler);
    ~EffectThing() override; // leaves its cells

    // The cells of the ids given (0xFFFF: none) in the level's cell table, at most four; the
    // object leaves its cells first.
    void setCellIds(const u16* ids, int count);
    void setCellList(zym::Cell* const* list, int count);
    int getCells(zym::Cell* const*& cells) const override;
    void cancel() override {}

    zym::Cell* cells[kMaxEffectCells + 1] = {}; // null after the last
    int cellCount = 0;
    Aabb bounds = kEmptyAabb; // world space

protected:
    // Queued for the scheduler's next tick: currentTick + 1 inside a tick, the tick run processes
    // next between ticks.
    void queueNextTick();
    // The bounds go to the world tree and the cells; an object in no cell yet enters the one at
    // the centre of its bounds.
    void publishBounds();
};
