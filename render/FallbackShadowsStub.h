// Stand-in for the fallback shadow passes: the queue that render items hand the geometry of the
// shadows they could not draw as stages, drawn and emptied after each opaque pass. The fallback
// passes replace it; until then the queue only counts what it is given, so that the items' side
// can be tested, and drawing it does nothing.
#pragma once

#include "core/Types.h"

class RenderItem;

namespace gfx {
struct DrawRecord;
}

struct FallbackShadowsStub {
    // Called by every drawn item; an item whose shadow mask is 0 queues nothing.
    static void queue(const RenderItem& item, const gfx::DrawRecord& record);
    static void drawAll() {}
    static void reset() {}

    static s32 queuedDraws; // draws queued with a non-zero shadow mask
    static u32 lastMask;
};
