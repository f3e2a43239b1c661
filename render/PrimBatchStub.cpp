/*
 * Counts the draw and render-state calls it receives and keeps the latest values of some of them,
 * with nothing reaching a device. All functions except flush write to the one global
 * g_primBatchStub. Its counters only grow here, so a caller interested in one stretch of drawing
 * clears the record or takes differences.
 */
#include "render/PrimBatchStub.h"

#include <cstring>

PrimBatchStubRecord g_primBatchStub;

namespace PrimBatch {

void flush() {}

// The frame argument is dropped, and the texture is kept as a bare pointer.
void setRenderState(u32 flags, const f32 colour[4], gfx::TextureRecord* texture, f32)
{
    ++g_primBatchStub.states;
    g_primBatchStub.lastFlags = flags;
    std::memcpy(g_primBatchStub.lastColour, colour, sizeof g_primBatchStub.lastColour);
    g_primBatchStub.lastTexture = texture;
}

void addQuadUV(const f32* p0, const f32* uv0, const f32* p1, const f32* uv1, const f32* p2, const f32* uv2,
               const f32* p3, const f32* uv3)
{
    const f32* corners[4] = {p0, p1, p2, p3};
    const f32* uvs[4] = {uv0, uv1, uv2, uv3};
    for (int i = 0; i < 4; ++i) {
        // Each position must supply three floats and each uv two, because the sizes come from the
        // record's rows.
        std::memcpy(g_primBatchStub.lastCorners[i], corners[i], sizeof g_primBatchStub.lastCorners[i]);
        std::memcpy(g_primBatchStub.lastUV[i], uvs[i], sizeof g_primBatchStub.lastUV[i]);
    }
    ++g_primBatchStub.quads;
}

} // namespace PrimBatch

namespace PrimBatch {

void addQuadUV2D(const f32*, const f32*, const f32*, const f32*, const f32*, const f32*, const f32*,
                 const f32*)
{
    ++g_primBatchStub.quads;
}

void addTriUV2D(const f32*, const f32*, const f32*, const f32*, const f32*, const f32*)
{
    ++g_primBatchStub.triangles;
}

void addLine(const f32*, const f32*)
{
    ++g_primBatchStub.lines;
}

void addRect(f32, f32, f32, f32, f32, f32, f32, f32)
{
    ++g_primBatchStub.quads;
}

} // namespace PrimBatch
