/*
 * Gathers lines, triangles and quads into one fixed vertex array and one index array, and hands
 * them to gfx::drawPrimitive in a single call. The add functions put their corner pointers in
 * order and go through emit, which makes room, copies the corners and advances the positions. A
 * full array or a change of kind draws the batch early. setRenderState draws what is pending
 * before it rebinds the material, so primitives keep the state they were added under. The last
 * primitives wait in the batch until something calls flush.
 */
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
        // Zeroed first because reset leaves the factor colour, the lights and the glow as they
        // were.
        material = {};
        material.reset();
    }
    ~BatchMaterial() { material.destroyBinding(); }
    gfx::Material material;
};

BatchMaterial& batchMaterial()
{
    // Built on the first call rather than at program start, so reset runs only once the batch
    // material is needed.
    static BatchMaterial instance;
    return instance;
}

// Indices count from the start of the vertex array and are 16 bits wide, so kMaxVertices may not
// exceed 65536.
struct BatchState {
    gfx::BatchVertex vertices[kMaxVertices];
    u16 indices[kMaxIndices];
    s32 vertexPos = 0;
    s32 indexPos = 0;
    s32 kind = kKindNone;
};
BatchState g_batch;

// The shapes by corner count: a line, a triangle, a quad as (0, 1, 2) and (2, 3, 0).
template <s32 Count> struct Shape;
template <> struct Shape<2> {
    static constexpr u16 indices[] = {0, 1};
    static constexpr s32 kind = kKindLines;
};
template <> struct Shape<3> {
    static constexpr u16 indices[] = {0, 1, 2};
    static constexpr s32 kind = kKindTriangles;
};
template <> struct Shape<4> {
    // The two triangles share the diagonal from corner 0 to corner 2, so corners must be given in
    // order around the edge. Having the triangle kind, quads and triangles can share a batch.
    static constexpr u16 indices[] = {0, 1, 2, 2, 3, 0};
    static constexpr s32 kind = kKindTriangles;
};

const f32 kUnitQuadUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// Shapes with fewer corners read the front of the table: a triangle gets (0,0), (1,0), (1,1) and a
// line (0,0), (1,0).
const f32* const kUnitUV[4] = {kUnitQuadUV[0], kUnitQuadUV[1], kUnitQuadUV[2], kUnitQuadUV[3]};

// Flushes when the primitive does not fit or is of another kind; inlined into every emitter, so
// the common case is two compares.
inline void makeRoom(s32 vertexCount, s32 indexCount, s32 kind)
{
    // Filling an array exactly is allowed. After a flush nothing is checked again, so the counts
    // must fit an empty batch.
    if (g_batch.vertexPos + vertexCount > kMaxVertices || g_batch.indexPos + indexCount > kMaxIndices ||
        kind != g_batch.kind)
        flush();
    // Set after the flush, which draws with the old kind and then clears it.
    g_batch.kind = kind;
}

// Appends one primitive: corner i at pos[i] (two floats and the screen depth when screen), uv[i]
// and colour(i). Always inlined, so that each emitter writes its corners straight into the batch.
template <s32 Count, bool Screen, typename Colour>
[[gnu::always_inline]] inline void emit(const f32* const* pos, const f32* const* uv, Colour colour)
{
    constexpr s32 indexCount = s32(sizeof Shape<Count>::indices / sizeof(u16));
    // Must come before base is read, since a flush moves the vertex position back to 0.
    makeRoom(Count, indexCount, Shape<Count>::kind);
    const s32 base = g_batch.vertexPos;
    gfx::BatchVertex* out = g_batch.vertices + base;
    for (s32 i = 0; i < Count; ++i)
        out[i] = {{pos[i][0], pos[i][1], Screen ? kScreenDepth : pos[i][2]},
                  {0, 0, 0},
                  colour(i),
                  {uv[i][0], uv[i][1]},
                  {0, 0}};
    u16* indices = g_batch.indices + g_batch.indexPos;
    // Shifts the shape's corner numbers to where its vertices landed: a second quad has base 4 and
    // gets 4, 5, 6, 6, 7, 4.
    for (s32 i = 0; i < indexCount; ++i)
        indices[i] = u16(base + Shape<Count>::indices[i]);
    g_batch.vertexPos = base + Count;
    g_batch.indexPos += indexCount;
}

template <s32 Count, bool Screen>
[[gnu::always_inline]] inline void emitNeutral(const f32* const* pos, const f32* const* uv)
{
    emit<Count, Screen>(pos, uv, [](s32) { return kNeutralColour; });
}

// A quad whose corners carry their own colours.
template <bool Screen>
[[gnu::always_inline]] inline void emitColoured(const f32* const* pos, const f32* const* uv,
                                                const f32* const* col)
{
    emit<4, Screen>(pos, uv, [col](s32 i) { return packColour(col[i]); });
}

template <s32 Count, bool Screen> [[gnu::always_inline]] inline void emitUnitUV(const f32* const* pos)
{
    emitNeutral<Count, Screen>(pos, kUnitUV);
}

} // namespace

// Draws with whatever state is bound at this moment. An empty batch draws nothing but still has
// its kind cleared.
void flush()
{
    if (g_batch.vertexPos > 0 && g_batch.indexPos > 0 && g_batch.kind != kKindNone)
        gfx::drawPrimitive(g_batch.indexPos, g_batch.indices, g_batch.vertexPos, g_batch.vertices, 0,
                           g_batch.kind, true);
    g_batch.vertexPos = 0;
    g_batch.indexPos = 0;
    g_batch.kind = kKindNone;
}

// Flushes now if the coming primitives would not fit, so that they land in one draw. It does not
// advance the positions, and a primitive of another kind still breaks the batch.
void reserve(s32 vertexCount, s32 indexCount, s32 kind)
{
    makeRoom(vertexCount, indexCount, kind);
}

void setRenderState(u32 flags, const f32 colour[4], gfx::TextureRecord* texture, f32 frame)
{
    // Pending primitives have to go out before the material changes under them.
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
    // Depth and cull choices are single bits within a mask, so the old choice is cleared first:
    // going from 0x10 to 0x20 without that would leave 0x30.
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
    // The reduced path gets its blend row and alpha choice through the stage's two words;
    // blendMode and the combiner fields are left alone there.
    if (gfx::g_reducedDevicePath) {
        stage.reducedPathWords[0] = blendRow;
        stage.reducedPathWords[1] = (flags & kFactorAlpha) ? 1 : 2;
    } else {
        m.blendMode = blendRow;
        stage.colourArg1 = gfx::kArgTexture;
        stage.colourOp = gfx::kOpModulate;
        stage.colourArg2 = gfx::kArgFactor2;
        stage.alphaArg1 = gfx::kArgTexture;
        // With kFactorAlpha the texture's alpha is dropped and the factor's is used alone;
        // otherwise the two are multiplied.
        stage.alphaOp = (flags & kFactorAlpha) ? gfx::kOpSelectArg2 : gfx::kOpModulate;
        stage.alphaArg2 = gfx::kArgFactor2;
        if (!texture) {
            // Without a texture both operations take the factor alone, replacing the alpha choice
            // made above.
            stage.colourOp = stage.alphaOp = gfx::kOpSelectArg2;
            m.stageCount = 0;
        }
    }
    m.bind(false);
}

// Component 0 goes in the lowest byte. 0.5 gives 128, and 1.0 gives 256, clamped to 255; {1, 0.5,
// 0, 1} packs to 0xFF0080FF.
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
    emitColoured<false>(pos, uv, col);
}

void addQuadUV(const f32* pos0, const f32* uv0, const f32* pos1, const f32* uv1, const f32* pos2,
               const f32* uv2, const f32* pos3, const f32* uv3)
{
    const f32* pos[4] = {pos0, pos1, pos2, pos3};
    const f32* uv[4] = {uv0, uv1, uv2, uv3};
    emitNeutral<4, false>(pos, uv);
}

void addQuadUnitUV(const f32* pos0, const f32* pos1, const f32* pos2, const f32* pos3)
{
    const f32* pos[4] = {pos0, pos1, pos2, pos3};
    emitUnitUV<4, false>(pos);
}

// Arguments are grouped by attribute here, all points first, whereas addQuadVC groups them by
// corner.
void addQuadVC2D(const f32* pt0, const f32* pt1, const f32* pt2, const f32* pt3, const f32* uv0,
                 const f32* uv1, const f32* uv2, const f32* uv3, const f32* col0, const f32* col1,
                 const f32* col2, const f32* col3)
{
    const f32* pos[4] = {pt0, pt1, pt2, pt3};
    const f32* uv[4] = {uv0, uv1, uv2, uv3};
    const f32* col[4] = {col0, col1, col2, col3};
    emitColoured<true>(pos, uv, col);
}

void addQuadUV2D(const f32* pt0, const f32* pt1, const f32* pt2, const f32* pt3, const f32* uv0,
                 const f32* uv1, const f32* uv2, const f32* uv3)
{
    const f32* pos[4] = {pt0, pt1, pt2, pt3};
    const f32* uv[4] = {uv0, uv1, uv2, uv3};
    emitNeutral<4, true>(pos, uv);
}

void addQuad2D(const f32* pt0, const f32* pt1, const f32* pt2, const f32* pt3)
{
    const f32* pos[4] = {pt0, pt1, pt2, pt3};
    emitUnitUV<4, true>(pos);
}

void addRect(f32 x, f32 y, f32 width, f32 height, f32 uMin, f32 uMax, f32 vMin, f32 vMax)
{
    // Starts at (x, y) and goes along the width first: 10, 20, 100, 50 gives (10,20), (110,20),
    // (110,70), (10,70). The local arrays may go out of scope because emit copies the values.
    const f32 pt[4][2] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    const f32 uv[4][2] = {{uMin, vMin}, {uMax, vMin}, {uMax, vMax}, {uMin, vMax}};
    const f32* pos[4] = {pt[0], pt[1], pt[2], pt[3]};
    const f32* uvs[4] = {uv[0], uv[1], uv[2], uv[3]};
    emitNeutral<4, true>(pos, uvs);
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
    emitNeutral<3, false>(pos, uv);
}

void addTri(const f32* pos0, const f32* pos1, const f32* pos2)
{
    const f32* pos[3] = {pos0, pos1, pos2};
    emitUnitUV<3, false>(pos);
}

void addTriUV2D(const f32* pt0, const f32* pt1, const f32* pt2, const f32* uv0, const f32* uv1,
                const f32* uv2)
{
    const f32* pos[3] = {pt0, pt1, pt2};
    const f32* uv[3] = {uv0, uv1, uv2};
    emitNeutral<3, true>(pos, uv);
}

void addTri2D(const f32* pt0, const f32* pt1, const f32* pt2)
{
    const f32* pos[3] = {pt0, pt1, pt2};
    emitUnitUV<3, true>(pos);
}

void addLineUV(const f32* pos0, const f32* uv0, const f32* pos1, const f32* uv1)
{
    const f32* pos[2] = {pos0, pos1};
    const f32* uv[2] = {uv0, uv1};
    emitNeutral<2, false>(pos, uv);
}

void addLine3D(const f32* pos0, const f32* pos1)
{
    const f32* pos[2] = {pos0, pos1};
    emitUnitUV<2, false>(pos);
}

void addLineUV2D(const f32* pt0, const f32* pt1, const f32* uv0, const f32* uv1)
{
    const f32* pos[2] = {pt0, pt1};
    const f32* uv[2] = {uv0, uv1};
    emitNeutral<2, true>(pos, uv);
}

void addLine(const f32* pt0, const f32* pt1)
{
    // The second point goes in first, so pt1 gets texture coordinate (0,0) and pt0 gets (1,0), the
    // reverse of addLine3D.
    const f32* pos[2] = {pt1, pt0};
    emitUnitUV<2, true>(pos);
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
// Only the first vertexCount() entries belong to the current batch; flush resets the positions
// without clearing the array.
const gfx::BatchVertex* vertices()
{
    return g_batch.vertices;
}
const u16* indices()
{
    return g_batch.indices;
}
// The next setRenderState overwrites the fields it sets, such as stage 0, the factor colour and
// the alpha test.
gfx::Material& material()
{
    return batchMaterial().material;
}

} // namespace PrimBatch
