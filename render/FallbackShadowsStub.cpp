/*
 * Counts the queued draws whose item has a non-zero shadow mask and remembers the latest such
 * mask.
 */
#include "render/FallbackShadowsStub.h"

#include "render/RenderItem.h"

s32 FallbackShadowsStub::queuedDraws = 0;
u32 FallbackShadowsStub::lastMask = 0;

void FallbackShadowsStub::queue(const RenderItem& item, const gfx::DrawRecord&)
{
    if (item.shadowMask == 0)
        return;
    ++queuedDraws;
    lastMask = item.shadowMask;
}
