/*
 * Counts draw calls in a file-local counter that is never reset.
 */
#include "core/HeapOverlayStub.h"

namespace {

int drawCount = 0;

} // namespace

void drawHeapOverlay()
{
    ++drawCount;
}

int heapOverlayDrawCount()
{
    return drawCount;
}
