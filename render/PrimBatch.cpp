#include "render/PrimBatch.h"

#include "render/Frame.h"
#include "render/Material.h"

#include <algorithm>
#include <cmath>

namespace PrimBatch {

namespace {

// The batch material: reset to the defaults when first used and its binding deleted at exit.
struct BatchMaterial {
    BatchMaterial()
    {
        material = {};
        material.reset();
    }
    ~BatchMaterial() { material.destroyBinding(); }
    gfx::Material material;
};

BatchMaterial& batchMaterial()
{
    static BatchMaterial instance;
    return instance;
}

struct BatchState {
    gfx::BatchVertex vertices[kMaxVertices];
    u16 indices[kMaxIndices];
    s32 vertexPos = 0;
    s32 indexPos = 0;
    s32 kind = kKindNone;
};
BatchState g_batch;

// One corner of a primitive as the emitters gather it.
struct Corner {
    const f32* pos; // three floats, or two with the screen depth
    const f32* uv;
    u32 colour;
};

// Index patterns by corner count: a line, a triangle, a quad as (0, 1, 2) and (2, 3, 0).
const u16 kLineIndices[] = {0, 1};
const u16 kTriangleIndices[] = {0, 1, 2};
const u16 kQuadIndices[] = {0, 1, 2, 2, 3, 0};

const f32 kUnitQuadUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

void emit(const Corner* corners, s32 count, bool screen)
{
    const u16* pattern = count == 2 ? kLineIndices : count == 3 ? kTriangleIndices : kQuadIndices;
    const s32 patternLength = count == 2 ? 2 : count == 3 ? 3 : 6;
    reserve(count, patternLength, count == 2 ? kKindLines : kKindTriangles);
    const u16 base = u16(g_batch.vertexPos);
    for (s32 i = 0; i < count; ++i) {
        gfx::BatchVertex& v = g_batch.vertices[base + i];
        v = {};
        v.position[0] = corners[i].pos[0];
        v.position[1] = corners[i].pos[1];
        v.position[2] = screen ? kScreenDepth : corners[i].pos[2];
        v.colour = corners[i].colour;
        v.uv0[0] = corners[i].uv[0];
        v.uv0[1] = corners[i].uv[1];
    }
    for (s32 i = 0; i < patternLength; ++i)
        g_batch.indices[g_batch.indexPos + i] = u16(base + pattern[i]);
    g_batch.vertexPos += count;
    g_batch.indexPos += patternLength;
}

void emitNeutral(const f32* const* pos, const f32* const* uv, s32 count, bool screen)
{
    Corner corners[4];
    for (s32 i = 0; i < count; ++i)
        corners[i] = {pos[i], uv[i], kNeutralColour};
    emit(corners, count, screen);
}

// A quad whose corners carry their own colours.
void emitColoured(const f32* const* pos, const f32* const* uv, const f32* const* col, bool screen)
{
    Corner corners[4];
    for (s32 i = 0; i < 4; ++i)
        corners[i] = {pos[i], uv[i], packColour(col[i])};
    emit(corners, 4, screen);
}

void emitUnitUV(const f32* const* pos, s32 count, bool screen)
{
    const f32* uv[4] = {kUnitQuadUV[0], kUnitQuadUV[1], kUnitQuadUV[2], kUnitQuadUV[3]};
    emitNeutral(pos, uv, count, screen);
}

} // namespace

void flush()
{
    if (g_batch.vertexPos > 0 && g_batch.indexPos > 0 && g_batch.kind != kKindNone)
        gfx::drawPrimitive(g_batch.indexPos, g_batch.indices, g_batch.vertexPos, g_batch.vertices, 0,
                           g_batch.kind, true);
    g_batch.vertexPos = 0;
    g_batch.indexPos = 0;
    g_batch.kind = kKindNone;
}

void reserve(s32 vertexCount, s32 indexCount, s32 kind)
{
    if (g_batch.vertexPos + vertexCount > kMaxVertices || g_batch.indexPos + indexCount > kMaxIndices ||
        kind != g_batch.kind)
        flush();
    g_batch.kind = kind;
}

void setRenderState(u32 flags, const f32 colour[4], gfx::TextureRecord* texture, f32 frame)
{
    flush();
    gfx::Material& m = batchMaterial().material;
    // The first use resets too, so that the combiner layer exists from the first draw on.
    m.getStageBinding()->resetForScreen();
    for (int c = 0; c < 4; ++c) {
        m.factorColour[c] = colour[c];
        m.lightScaleA[c] = m.lightScaleB[c] = m.ambientColour[c] = c == 3 ? 1.0f : 0.0f;
    }
    m.alphaRef = 0.1f;
    m.alphaFunc = (flags & kNoAlphaTest) ? 0 : 7;
    u32 bits = m.flags | gfx::kMaterialLighting;
    bits = (bits & ~gfx::kMaterialDepthMask) | ((flags & kDepthLessEqual) ? 0x20u : 0x10u);
    bits = (bits & ~gfx::kMaterialCullMask) | gfx::kMaterialCullNone;
    bits = (flags & kWorldBillboard) ? bits | 0x100u : bits & ~0x100u;
    m.flags = bits;

    gfx::MaterialStage& stage = m.stages[0];
    stage.texCoordType = 1;
    stage.samplerFlags = flags & kSamplerBits;
    stage.texture = texture;
    stage.frame = frame;
    m.stageCount = 1;

    const u32 blendRow = (flags & kAdditive) ? 5 : 4;
    if (gfx::g_reducedDevicePath) {
        stage.reducedPathWords[0] = blendRow;
        stage.reducedPathWords[1] = (flags & kFactorAlpha) ? 1 : 2;
    } else {
        m.blendMode = blendRow;
        stage.colourArg1 = gfx::kArgTexture;
        stage.colourOp = gfx::kOpModulate;
        stage.colourArg2 = gfx::kArgFactor2;
        stage.alphaArg1 = gfx::kArgTexture;
        stage.alphaOp = (flags & kFactorAlpha) ? gfx::kOpSelectArg2 : gfx::kOpModulate;
        stage.alphaArg2 = gfx::kArgFactor2;
        if (!texture) {
            stage.colourOp = stage.alphaOp = gfx::kOpSelectArg2;
            m.stageCount = 0;
        }
    }
    m.bind(false);
}

u32 packColour(const f32 colour[4])
{
    u32 packed = 0;
    for (int c = 0; c < 4; ++c)
        packed |= u32(std::clamp(std::floor(colour[c] * 256.0f), 0.0f, 255.0f)) << (8 * c);
    return packed;
}

void addQuadVC(const f32* pos0, const f32* uv0, const f32* col0, const f32* pos1, const f32* uv1,
               const f32* col1, const f32* pos2, const f32* uv2, const f32* col2, const f32* pos3,
               const f32* uv3, const f32* col3)
{
    const f32* pos[4] = {pos0, pos1, pos2, pos3};
    const f32* uv[4] = {uv0, uv1, uv2, uv3};
    const f32* col[4] = {col0, col1, col2, col3};
    emitColoured(pos, uv, col, false);
}

void addQuadUV(const f32* pos0, const f32* uv0, const f32* pos1, const f32* uv1, const f32* pos2,
               const f32* uv2, const f32* pos3, const f32* uv3)
{
    const f32* pos[4] = {pos0, pos1, pos2, pos3};
    const f32* uv[4] = {uv0, uv1, uv2, uv3};
    emitNeutral(pos, uv, 4, false);
}

void addQuadUnitUV(const f32* pos0, const f32* pos1, const f32* pos2, const f32* pos3)
{
    const f32* pos[4] = {pos0, pos1, pos2, pos3};
    emitUnitUV(pos, 4, false);
}

void addQuadVC2D(const f32* pt0, const f32* pt1, const f32* pt2, const f32* pt3, const f32* uv0,
                 const f32* uv1, const f32* uv2, const f32* uv3, const f32* col0, const f32* col1,
                 const f32* col2, const f32* col3)
{
    const f32* pos[4] = {pt0, pt1, pt2, pt3};
    const f32* uv[4] = {uv0, uv1, uv2, uv3};
    const f32* col[4] = {col0, col1, col2, col3};
    emitColoured(pos, uv, col, true);
}

void addQuadUV2D(const f32* pt0, const f32* pt1, const f32* pt2, const f32* pt3, const f32* uv0,
                 const f32* uv1, const f32* uv2, const f32* uv3)
{
    const f32* pos[4] = {pt0, pt1, pt2, pt3};
    const f32* uv[4] = {uv0, uv1, uv2, uv3};
    emitNeutral(pos, uv, 4, true);
}

void addQuad2D(const f32* pt0, const f32* pt1, const f32* pt2, const f32* pt3)
{
    const f32* pos[4] = {pt0, pt1, pt2, pt3};
    emitUnitUV(pos, 4, true);
}

void addRect(f32 x, f32 y, f32 width, f32 height, f32 uMin, f32 uMax, f32 vMin, f32 vMax)
{
    const f32 pt[4][2] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    const f32 uv[4][2] = {{uMin, vMin}, {uMax, vMin}, {uMax, vMax}, {uMin, vMax}};
    addQuadUV2D(pt[0], pt[1], pt[2], pt[3], uv[0], uv[1], uv[2], uv[3]);
}

void addQuad(f32 x, f32 y, f32 width, f32 height)
{
    addRect(x, y, width, height, 0.0f, 1.0f, 0.0f, 1.0f);
}

void addTriUV(const f32* pos0, const f32* uv0, const f32* pos1, const f32* uv1, const f32* pos2,
              const f32* uv2)
{
    const f32* pos[3] = {pos0, pos1, pos2};
    const f32* uv[3] = {uv0, uv1, uv2};
    emitNeutral(pos, uv, 3, false);
}

void addTri(const f32* pos0, const f32* pos1, const f32* pos2)
{
    const f32* pos[3] = {pos0, pos1, pos2};
    emitUnitUV(pos, 3, false);
}

void addTriUV2D(const f32* pt0, const f32* pt1, const f32* pt2, const f32* uv0, const f32* uv1,
                const f32* uv2)
{
    const f32* pos[3] = {pt0, pt1, pt2};
    const f32* uv[3] = {uv0, uv1, uv2};
    emitNeutral(pos, uv, 3, true);
}

void addTri2D(const f32* pt0, const f32* pt1, const f32* pt2)
{
    const f32* pos[3] = {pt0, pt1, pt2};
    emitUnitUV(pos, 3, true);
}

void addLineUV(const f32* pos0, const f32* uv0, const f32* pos1, const f32* uv1)
{
    const f32* pos[2] = {pos0, pos1};
    const f32* uv[2] = {uv0, uv1};
    emitNeutral(pos, uv, 2, false);
}

void addLine3D(const f32* pos0, const f32* pos1)
{
    const f32* pos[2] = {pos0, pos1};
    emitUnitUV(pos, 2, false);
}

void addLineUV2D(const f32* pt0, const f32* pt1, const f32* uv0, const f32* uv1)
{
    const f32* pos[2] = {pt0, pt1};
    const f32* uv[2] = {uv0, uv1};
    emitNeutral(pos, uv, 2, true);
}

void addLine(const f32* pt0, const f32* pt1)
{
    const f32* pos[2] = {pt1, pt0};
    emitUnitUV(pos, 2, true);
}

s32 vertexCount()
{
    return g_batch.vertexPos;
}
s32 indexCount()
{
    return g_batch.indexPos;
}
s32 currentKind()
{
    return g_batch.kind;
}
const gfx::BatchVertex* vertices()
{
    return g_batch.vertices;
}
const u16* indices()
{
    return g_batch.indices;
}
gfx::Material& material()
{
    return batchMaterial().material;
}

} // namespace PrimBatch
