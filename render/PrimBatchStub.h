// STAND-IN for the primitive batcher until it lands: the emitters and the render state the 2D text
// and sprite code calls, with the batcher's signatures, recording what they were given and drawing
// nothing. The batcher's render/PrimBatch.h replaces this pair.
#pragma once

#include "core/Types.h"

namespace gfx {
struct TextureRecord;
}

namespace PrimBatch {

void flush();
void setRenderState(u32 flags, const f32 colour[4], gfx::TextureRecord* texture, f32 frame);
// Corners in order around the quad, each a position of three floats and a texture coordinate.
void addQuadUV(const f32* p0, const f32* uv0, const f32* p1, const f32* uv1, const f32* p2, const f32* uv2,
               const f32* p3, const f32* uv3);
// Screen points of two floats.
void addQuadUV2D(const f32* p0, const f32* p1, const f32* p2, const f32* p3, const f32* uv0, const f32* uv1,
                 const f32* uv2, const f32* uv3);
void addTriUV2D(const f32* p0, const f32* p1, const f32* p2, const f32* uv0, const f32* uv1, const f32* uv2);
void addLine(const f32* a, const f32* b);
void addRect(f32 x, f32 y, f32 width, f32 height, f32 uMin, f32 uMax, f32 vMin, f32 vMax);

} // namespace PrimBatch

struct PrimBatchStubRecord {
    u32 quads; // of every kind
    u32 triangles;
    u32 lines;
    f32 lastCorners[4][3];
    f32 lastUV[4][2];
    u32 states;
    u32 lastFlags;
    f32 lastColour[4];
    gfx::TextureRecord* lastTexture;
};
extern PrimBatchStubRecord g_primBatchStub;
