// The draw the trails and the lightning share: one triangle strip of batch vertices through a
// render item, from memory. The geometry block and its data go into one scratch area (the block's
// self-relative offsets must reach them), which keeps its size between draws.
#pragma once

#include "render/Device.h"

class RenderItem;

// Draws the strip with the device's current world transform. indices null: 0 .. vertexCount - 1.
void drawEffectStrip(RenderItem& item, const gfx::BatchVertex* vertices, int vertexCount, const u16* indices,
                     int indexCount, bool perDrawFlag);
