// Render-target records: 'surf' texture records (kind 0x13, one frame, face and level) whose single
// texture is a render target of the default pool, made the first time the record is pushed. The
// device redirects drawing into one with pushRenderTarget and back with popRenderTarget; pushes do
// not nest.
#pragma once

#include "core/Types.h"

namespace gpu {
class Surface;
}

namespace gfx {

struct TextureRecord;

// A zero-filled record of width x height with no texture yet; allocation failure is fatal. It
// joins the live texture list when its texture is made.
TextureRecord* createRenderTarget(u16 width, u16 height);
// Frees a record made by createRenderTarget (its textures must be released first).
void freeRenderTargetRecord(TextureRecord* record);

// Releases the render-target sets (volatile flag 1) of the listed records and drops every record
// left without a set from the list.
void releaseRenderTargetTextures();

struct CurrentTarget {
    TextureRecord* record;        // the pushed record; null while drawing goes to the frame target
    s32 width, height, rowLength; // of the pushed record, else the screen size
    gpu::Surface* savedTarget;    // render target 0 at the last push, counted
    f32 savedViewport[4];         // the frame API viewport at the last push
};
extern CurrentTarget g_currentTarget;

// The current target size becomes the screen size again.
void resetCurrentTargetSize();

} // namespace gfx
