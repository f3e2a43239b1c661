// STAND-IN for the renderer's render item, until render items land: the per-draw record the
// render-item cache allocates, initialises and destroys, with the prepared flag the cache clears.
// The cache names the type once (CachedRenderItem::Item), so the real class replaces this header.
#pragma once

#include "core/Types.h"

class RenderItemStub {
public:
    RenderItemStub() { init(); }
    void init() { materialValid = false; }
    void invalidate() { materialValid = false; }

    bool materialValid; // the prepared flag: cleared, the next use rebuilds the item
};
