/*
 * Exercises the shared PrimBatch from four sides: how it fills and flushes, what an emitter writes
 * into it, how state flags become a material, and what reaches the frame target. The batch is
 * static state, so the fixtures flush it around their tests and a test begins with no vertices or
 * kind left over. Primitives collect on the CPU until the arrays are full, the primitive kind
 * changes, the render state is set or flush is called. The first tests tell a draw from a pending
 * batch by the frame's vertex counter, while the pixel tests flush and read the target back. The
 * emitter and material tests are driven by tables, where a new case is a new row.
 */
#include "tests/render/RenderFixture.h"

#include "render/Frame.h"
#include "render/Material.h"
#include "render/PrimBatch.h"

#include <functional>
#include <vector>

namespace {

using gfx::BatchVertex;

// The corners go round a 20 by 20 square, and the values differ from corner to corner, so swapped
// arguments would show up as a wrong row in the emitter table.
const f32 kCornerA[2] = {10, 20}, kCornerB[2] = {30, 20}, kCornerC[2] = {30, 40}, kCornerD[2] = {10, 40};
const f32 kPosA[3] = {1, 2, 3}, kPosB[3] = {4, 5, 6}, kPosC[3] = {7, 8, 9}, kPosD[3] = {-1, -2, -3};
const f32 kUvA[2] = {0.1f, 0.2f}, kUvB[2] = {0.3f, 0.4f}, kUvC[2] = {0.5f, 0.6f}, kUvD[2] = {0.7f, 0.8f};
// Alpha differs as well: green packs to 0x8000FF00 and blue to 0x00FF0000, which checks that alpha
// is stored even when it is zero.
const f32 kRed[4] = {1, 0, 0, 1}, kGreen[4] = {0, 1, 0, 0.5f}, kBlue[4] = {0, 0, 1, 0},
          kGrey[4] = {0.5f, 0.5f, 0.5f, 1};

// Drawn vertices as the frame API counts them: the batch reached the device with this many.
u32 drawnVertices()
{
    // The counter runs on until it is reset, so a test's expectations are running totals since
    // SetUp and not the size of the last draw.
    return gfx::g_frame.counters[0];
}

class PrimBatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The flush has to come before the reset: vertices left in the batch would otherwise be
        // counted as drawn by the test that is about to start.
        PrimBatch::flush();
        gfx::g_frame.counters[0] = 0;
    }
    void TearDown() override { PrimBatch::flush(); }
};

TEST_F(PrimBatchTest, FiftyQuadsFillTheBatchAndTheNextFlushesThem)
{
    // The x position equals the loop index, so the quad added after the loop can be recognised by
    // its x of 50.
    for (int i = 0; i < 50; ++i)
        PrimBatch::addQuad(f32(i), 0, 1, 1);
    EXPECT_EQ(PrimBatch::vertexCount(), 200);
    EXPECT_EQ(PrimBatch::indexCount(), 300);
    EXPECT_EQ(drawnVertices(), 0u);
    EXPECT_EQ(PrimBatch::indices()[299], 196u); // base 196 + the closing corner 0

    // There is no room for vertices 200 to 203, so the 50 waiting quads are drawn first and this
    // one is written to the emptied batch. The counter shows 200 and not 204 because the new quad
    // is still pending.
    PrimBatch::addQuad(50, 0, 1, 1);
    EXPECT_EQ(drawnVertices(), 200u);
    ASSERT_EQ(PrimBatch::vertexCount(), 4);
    // Indices count from the start of the current batch, so after a flush they begin at 0 again
    // and do not carry on from 200.
    const u16 restarted[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(PrimBatch::indices()[i], restarted[i]) << i;
    EXPECT_EQ(PrimBatch::vertices()[0].position[0], 50.0f);
}

TEST_F(PrimBatchTest, TrianglesFillTheVertexArrayBeforeTheIndexArray)
{
    // 66 triangles hold 198 vertices and 198 indices; the 67th would need vertex 201.
    for (int i = 0; i < 66; ++i)
        PrimBatch::addTri2D(kCornerA, kCornerB, kCornerC);
    EXPECT_EQ(drawnVertices(), 0u);
    // 198 + 3 = 201 vertices exceeds the 200 that fit, although the index array has room for 300.
    // An emitter therefore has to be checked against both limits: quads reach the two together,
    // triangles run out of vertices first.
    PrimBatch::addTri2D(kCornerA, kCornerB, kCornerC);
    EXPECT_EQ(drawnVertices(), 198u);
    EXPECT_EQ(PrimBatch::vertexCount(), 3);
}

TEST_F(PrimBatchTest, AKindChangeFlushes)
{
    PrimBatch::addQuad(0, 0, 1, 1);
    EXPECT_EQ(PrimBatch::currentKind(), PrimBatch::kKindTriangles);
    const f32 a[2] = {0, 0}, b[2] = {5, 5};
    PrimBatch::addLine(a, b);
    // The four vertices drawn are the quad's. The line that caused the flush is itself still
    // waiting in the batch.
    EXPECT_EQ(drawnVertices(), 4u);
    EXPECT_EQ(PrimBatch::currentKind(), PrimBatch::kKindLines);
    PrimBatch::addLine(a, b); // same kind: batched
    EXPECT_EQ(drawnVertices(), 4u);
    EXPECT_EQ(PrimBatch::vertexCount(), 4);
    // The second line's indices are 2 and 3, offset by the two vertices of the line before it.
    EXPECT_EQ(PrimBatch::indices()[3], 3u);
}

TEST_F(PrimBatchTest, FlushOfAnEmptyBatchDrawsNothing)
{
    PrimBatch::reserve(4, 6, PrimBatch::kKindTriangles); // a kind, but nothing written
    // A flush clears the kind even when there was nothing to draw, so a reservation that was never
    // filled does not decide what the next primitive is compared with.
    PrimBatch::flush();
    EXPECT_EQ(drawnVertices(), 0u);
    EXPECT_EQ(PrimBatch::currentKind(), PrimBatch::kKindNone);
    EXPECT_EQ(PrimBatch::vertexCount(), 0);
}

TEST_F(PrimBatchTest, EverySetRenderStateFlushes)
{
    const f32 white[4] = {1, 1, 1, 1};
    // The batch is empty here, so this call draws nothing and the count of 4 below comes from the
    // second call alone.
    PrimBatch::setRenderState(0, white, nullptr, 0);
    PrimBatch::addQuad(0, 0, 1, 1);
    PrimBatch::setRenderState(0, white, nullptr, 0); // the same state again
    // Setting an identical state is not skipped: the pending quad is drawn, and what follows
    // starts a new batch. Callers pay for a draw with each call, so state is best set once for a
    // run of primitives.
    EXPECT_EQ(drawnVertices(), 4u);
    EXPECT_EQ(PrimBatch::vertexCount(), 0);
    EXPECT_EQ(PrimBatch::currentKind(), PrimBatch::kKindNone);
}

// One colour component and the byte it must pack to. Truncation shows in 0.1, where 25.6 becomes
// 25, and in 0.999, where 255.744 becomes 255; 1.5 gives 384 and is clamped to 255.
struct PackCase {
    f32 component;
    u32 byte;
};

// floor(c x 256) clamped: 1.0 would be 256 unclamped, 0.5 is exactly 128.
const PackCase kPackCases[] = {{1.0f, 255}, {0.5f, 128},   {-0.2f, 0},  {1.5f, 255},
                               {0.0f, 0},   {0.999f, 255}, {0.25f, 64}, {0.1f, 25}};

class PrimBatchPack : public testing::TestWithParam<PackCase> {};

TEST_P(PrimBatchPack, PacksEachComponentIntoItsByte)
{
    // The other three components are zero, so a component that lands in the wrong byte or spills
    // into its neighbour changes the whole word. With 0.5 in slot 3 the expected word is
    // 0x80000000.
    for (int slot = 0; slot < 4; ++slot) {
        f32 colour[4] = {0, 0, 0, 0};
        colour[slot] = GetParam().component;
        EXPECT_EQ(PrimBatch::packColour(colour), GetParam().byte << (8 * slot)) << "component " << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(Components, PrimBatchPack, testing::ValuesIn(kPackCases));

// ---- Emitters: what each writes into the batch.

struct Expected {
    // Position and first texture coordinate, compared exactly. That works because emitters pass
    // the values through or add numbers that floats hold exactly, such as 10 + 20.
    f32 x, y, z, u, v;
    // Packed as packColour does it, with red in the low byte and alpha in the high one.
    u32 colour;
};

// One emitter call and what it must leave in the batch.
struct EmitCase {
    // Also used as the test's name suffix, for which GoogleTest accepts letters and digits and
    // which must be unique within the table.
    const char* name;
    // Run inside the test body, after the leading quad is in the batch, and not when the table is
    // built.
    std::function<void()> emit;
    s32 kind;
    // Counted from the primitive's own first vertex; the test adds the offset of whatever is ahead
    // of it in the batch.
    std::vector<u16> indices;
    std::vector<Expected> vertices;
};

constexpr u32 N = PrimBatch::kNeutralColour;
constexpr f32 Z = PrimBatch::kScreenDepth;
// Two triangles, 0-1-2 and 2-3-0, sharing the diagonal between corners 0 and 2.
const std::vector<u16> kQuad = {0, 1, 2, 2, 3, 0};
const std::vector<u16> kTri = {0, 1, 2};
const std::vector<u16> kLine = {0, 1};

// Emitters without colours write the neutral colour, those without texture coordinates write unit
// ones in corner order (0,0), (1,0), (1,1), (0,1), and the 2D ones write the fixed screen depth.
// In addRect the last four arguments are the two u values and then the two v values: 0.25, 0.75,
// 0.125, 0.5 gives the first corner (0.25, 0.125) and the third (0.75, 0.5).
const EmitCase kEmitCases[] = {
    {"addQuadVC",
     [] {
         // Arguments are grouped by corner here: position, texture coordinate and colour of one
         // corner, then the next.
         PrimBatch::addQuadVC(kPosA, kUvA, kRed, kPosB, kUvB, kGreen, kPosC, kUvC, kBlue, kPosD, kUvD, kGrey);
     },
     4,
     kQuad,
     {{1, 2, 3, 0.1f, 0.2f, 0xFF0000FF},
      {4, 5, 6, 0.3f, 0.4f, 0x8000FF00},
      {7, 8, 9, 0.5f, 0.6f, 0x00FF0000},
      {-1, -2, -3, 0.7f, 0.8f, 0xFF808080}}},
    {"addQuadUV",
     [] { PrimBatch::addQuadUV(kPosA, kUvA, kPosB, kUvB, kPosC, kUvC, kPosD, kUvD); },
     4,
     kQuad,
     {{1, 2, 3, 0.1f, 0.2f, N},
      {4, 5, 6, 0.3f, 0.4f, N},
      {7, 8, 9, 0.5f, 0.6f, N},
      {-1, -2, -3, 0.7f, 0.8f, N}}},
    {"addQuadUnitUV",
     [] { PrimBatch::addQuadUnitUV(kPosA, kPosB, kPosC, kPosD); },
     4,
     kQuad,
     {{1, 2, 3, 0, 0, N}, {4, 5, 6, 1, 0, N}, {7, 8, 9, 1, 1, N}, {-1, -2, -3, 0, 1, N}}},
    {"addQuadVC2D",
     [] {
         // Arguments are grouped by type here, unlike addQuadVC: four corners, four texture
         // coordinates, four colours. The colours are passed in reverse order, so the first vertex
         // expects grey and the last red.
         PrimBatch::addQuadVC2D(kCornerA, kCornerB, kCornerC, kCornerD, kUvA, kUvB, kUvC, kUvD, kGrey, kBlue,
                                kGreen, kRed);
     },
     4,
     kQuad,
     {{10, 20, Z, 0.1f, 0.2f, 0xFF808080},
      {30, 20, Z, 0.3f, 0.4f, 0x00FF0000},
      {30, 40, Z, 0.5f, 0.6f, 0x8000FF00},
      {10, 40, Z, 0.7f, 0.8f, 0xFF0000FF}}},
    {"addQuadUV2D",
     [] { PrimBatch::addQuadUV2D(kCornerA, kCornerB, kCornerC, kCornerD, kUvA, kUvB, kUvC, kUvD); },
     4,
     kQuad,
     {{10, 20, Z, 0.1f, 0.2f, N},
      {30, 20, Z, 0.3f, 0.4f, N},
      {30, 40, Z, 0.5f, 0.6f, N},
      {10, 40, Z, 0.7f, 0.8f, N}}},
    {"addQuad2D",
     [] { PrimBatch::addQuad2D(kCornerA, kCornerB, kCornerC, kCornerD); },
     4,
     kQuad,
     {{10, 20, Z, 0, 0, N}, {30, 20, Z, 1, 0, N}, {30, 40, Z, 1, 1, N}, {10, 40, Z, 0, 1, N}}},
    {"addRect",
     [] { PrimBatch::addRect(10, 20, 20, 20, 0.25f, 0.75f, 0.125f, 0.5f); },
     4,
     kQuad,
     {{10, 20, Z, 0.25f, 0.125f, N},
      {30, 20, Z, 0.75f, 0.125f, N},
      {30, 40, Z, 0.75f, 0.5f, N},
      {10, 40, Z, 0.25f, 0.5f, N}}},
    {"addQuad",
     [] { PrimBatch::addQuad(10, 20, 20, 20); },
     4,
     kQuad,
     {{10, 20, Z, 0, 0, N}, {30, 20, Z, 1, 0, N}, {30, 40, Z, 1, 1, N}, {10, 40, Z, 0, 1, N}}},
    {"addTriUV",
     [] { PrimBatch::addTriUV(kPosA, kUvA, kPosB, kUvB, kPosC, kUvC); },
     4,
     kTri,
     {{1, 2, 3, 0.1f, 0.2f, N}, {4, 5, 6, 0.3f, 0.4f, N}, {7, 8, 9, 0.5f, 0.6f, N}}},
    {"addTri",
     [] { PrimBatch::addTri(kPosA, kPosB, kPosC); },
     4,
     kTri,
     {{1, 2, 3, 0, 0, N}, {4, 5, 6, 1, 0, N}, {7, 8, 9, 1, 1, N}}},
    {"addTriUV2D",
     [] { PrimBatch::addTriUV2D(kCornerA, kCornerB, kCornerC, kUvA, kUvB, kUvC); },
     4,
     kTri,
     {{10, 20, Z, 0.1f, 0.2f, N}, {30, 20, Z, 0.3f, 0.4f, N}, {30, 40, Z, 0.5f, 0.6f, N}}},
    {"addTri2D",
     [] { PrimBatch::addTri2D(kCornerA, kCornerB, kCornerC); },
     4,
     kTri,
     {{10, 20, Z, 0, 0, N}, {30, 20, Z, 1, 0, N}, {30, 40, Z, 1, 1, N}}},
    {"addLineUV",
     [] { PrimBatch::addLineUV(kPosA, kUvA, kPosB, kUvB); },
     2,
     kLine,
     {{1, 2, 3, 0.1f, 0.2f, N}, {4, 5, 6, 0.3f, 0.4f, N}}},
    {"addLine3D",
     [] { PrimBatch::addLine3D(kPosA, kPosB); },
     2,
     kLine,
     {{1, 2, 3, 0, 0, N}, {4, 5, 6, 1, 0, N}}},
    {"addLineUV2D",
     [] { PrimBatch::addLineUV2D(kCornerA, kCornerB, kUvA, kUvB); },
     2,
     kLine,
     {{10, 20, Z, 0.1f, 0.2f, N}, {30, 20, Z, 0.3f, 0.4f, N}}},
    // The second point is emitted first.
    {"addLine",
     [] { PrimBatch::addLine(kCornerA, kCornerB); },
     2,
     kLine,
     {{30, 20, Z, 0, 0, N}, {10, 20, Z, 1, 0, N}}},
};

// Flushing on both sides keeps the leading quad of one case from being batched with the primitives
// of the next.
class PrimBatchEmit : public testing::TestWithParam<EmitCase> {
protected:
    void SetUp() override { PrimBatch::flush(); }
    void TearDown() override { PrimBatch::flush(); }
};

TEST_P(PrimBatchEmit, WritesCornersAndIndices)
{
    const EmitCase& c = GetParam();
    PrimBatch::addQuad(0, 0, 1, 1); // the new primitive's indices start from its own first vertex
    c.emit();
    // A triangle-kind case is appended to the leading quad, so it starts at vertex 4 and index 6.
    // A line case changes the kind, which flushes the quad, and it starts at 0. For addTri the
    // last index is thus found at position 8 and must read 4 + 2 = 6.
    const bool sameKind = c.kind == PrimBatch::kKindTriangles;
    const s32 base = sameKind ? 4 : 0;
    const s32 indexBase = sameKind ? 6 : 0;
    EXPECT_EQ(PrimBatch::currentKind(), c.kind);
    // These two checks are assertions because the loops below index the batch by the expected
    // sizes; with fewer entries they would read beyond what was written.
    ASSERT_EQ(PrimBatch::vertexCount(), base + s32(c.vertices.size()));
    ASSERT_EQ(PrimBatch::indexCount(), indexBase + s32(c.indices.size()));
    for (size_t i = 0; i < c.indices.size(); ++i)
        EXPECT_EQ(PrimBatch::indices()[indexBase + i], base + c.indices[i]) << "index " << i;
    for (size_t i = 0; i < c.vertices.size(); ++i) {
        const BatchVertex& v = PrimBatch::vertices()[base + i];
        const Expected& e = c.vertices[i];
        EXPECT_EQ(v.position[0], e.x) << "vertex " << i;
        EXPECT_EQ(v.position[1], e.y) << "vertex " << i;
        EXPECT_EQ(v.position[2], e.z) << "vertex " << i;
        EXPECT_EQ(v.uv0[0], e.u) << "vertex " << i;
        EXPECT_EQ(v.uv0[1], e.v) << "vertex " << i;
        EXPECT_EQ(v.colour, e.colour) << "vertex " << i;
        // No emitter in the table takes a normal or a second texture coordinate, so those fields
        // must read zero.
        const f32 zeros[5] = {v.normal[0], v.normal[1], v.normal[2], v.uv1[0], v.uv1[1]};
        for (f32 zero : zeros)
            EXPECT_EQ(zero, 0.0f) << "vertex " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Emitters, PrimBatchEmit, testing::ValuesIn(kEmitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The batch material.

struct StateCase {
    const char* name;
    // The word passed to setRenderState. The members below, apart from textured, are what the
    // material must then hold.
    u32 flags;
    bool textured;
    u32 alphaFunc;
    u32 depthField; // flags bits 4-7
    bool billboard; // flags bit 0x100
    u32 blendMode;
    u32 alphaOp;
    u32 colourOp;
    s32 stageCount;
    u32 samplerFlags;
};

// The rows show what a bit changes: 0x80 sets the alpha function to 0, 0x1000 moves the depth
// field from 0x10 to 0x20, 0x20 takes alpha from the factor, 0x40 gives blend mode 5 and 0x10 sets
// the billboard bit. Sampler flags equal the word masked with 0x303, so 0x1101 leaves 0x101.
// Without a texture both operations select the second argument and the stage count is 0.
const StateCase kStateCases[] = {
    {"PlainTextured", 0, true, 7, 0x10, false, 4, gfx::kOpModulate, gfx::kOpModulate, 1, 0},
    {"PlainUntextured", 0, false, 7, 0x10, false, 4, gfx::kOpSelectArg2, gfx::kOpSelectArg2, 0, 0},
    {"NoAlphaTest", 0x180, true, 0, 0x10, false, 4, gfx::kOpModulate, gfx::kOpModulate, 1, 0x100},
    {"DepthTestClamped", 0x1101, true, 7, 0x20, false, 4, gfx::kOpModulate, gfx::kOpModulate, 1, 0x101},
    {"FactorAlpha", 0x1020, true, 7, 0x20, false, 4, gfx::kOpSelectArg2, gfx::kOpModulate, 1, 0},
    {"Additive", 0x40, true, 7, 0x10, false, 5, gfx::kOpModulate, gfx::kOpModulate, 1, 0},
    {"Billboard", 0x10, true, 7, 0x10, true, 4, gfx::kOpModulate, gfx::kOpModulate, 1, 0},
    {"AddressBits", 0x303, false, 7, 0x10, false, 4, gfx::kOpSelectArg2, gfx::kOpSelectArg2, 0, 0x303},
};

// The parameter interface is mixed in because RenderTest already brings the testing::Test base;
// TestWithParam would add a second one.
class PrimBatchState : public RenderTest, public testing::WithParamInterface<StateCase> {};

TEST_P(PrimBatchState, FillsTheBatchMaterial)
{
    const StateCase& c = GetParam();
    const u32 white = 0xFFFFFFFF;
    makeSmallTexture(textures[0], 1, 1, &white);
    const f32 colour[4] = {0.25f, 0.5f, 0.75f, 1};
    PrimBatch::setRenderState(c.flags, colour, c.textured ? &textures[0].record : nullptr, 0.0f);
    const gfx::Material& m = PrimBatch::material();
    // Setting the state also makes the batch's own material the current one, so a later flush
    // draws with it.
    EXPECT_EQ(gfx::g_currentMaterial, &m);
    EXPECT_EQ(m.factorColour[2], 0.75f);
    EXPECT_EQ(m.lightScaleA[0], 0.0f);
    EXPECT_EQ(m.ambientColour[3], 1.0f);
    EXPECT_EQ(m.alphaRef, 0.1f);
    EXPECT_EQ(m.alphaFunc, c.alphaFunc);
    EXPECT_EQ(m.flags & gfx::kMaterialDepthMask, c.depthField);
    // Bit 0x100 has two meanings: in the material it marks a billboard, in the word passed in it
    // belongs to the sampler. NoAlphaTest passes 0x180 and still expects no billboard.
    EXPECT_EQ((m.flags & 0x100) != 0, c.billboard);
    EXPECT_EQ(m.flags & gfx::kMaterialCullMask, gfx::kMaterialCullNone);
    EXPECT_NE(m.flags & gfx::kMaterialLighting, 0u);
    EXPECT_EQ(m.blendMode, c.blendMode);
    EXPECT_EQ(m.stages[0].colourOp, c.colourOp);
    EXPECT_EQ(m.stages[0].alphaOp, c.alphaOp);
    EXPECT_EQ(m.stages[0].colourArg1, gfx::kArgTexture);
    // The second argument is the factor colour, which is why selecting it makes an untextured
    // primitive show that colour unchanged.
    EXPECT_EQ(m.stages[0].colourArg2, gfx::kArgFactor2);
    EXPECT_EQ(m.stageCount, c.stageCount);
    EXPECT_EQ(m.stages[0].samplerFlags, c.samplerFlags);
    EXPECT_EQ(m.stages[0].texCoordType, 1u);
    EXPECT_EQ(m.layerCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Flags, PrimBatchState, testing::ValuesIn(kStateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, PrimBatchReducedPathWritesTheStageWords)
{
    gfx::g_reducedDevicePath = true;
    const f32 white[4] = {1, 1, 1, 1};
    // Preset to 0 so that the later check can tell that this path leaves the field alone; on the
    // normal path 0x40 would have made it 5.
    PrimBatch::material().blendMode = 0;
    // 0x60 joins the additive bit 0x40 and the factor-alpha bit 0x20. The words become 5 and 1,
    // and go back to 4 and 2 when neither bit is set.
    PrimBatch::setRenderState(0x60, white, nullptr, 0.0f);
    const gfx::Material& m = PrimBatch::material();
    EXPECT_EQ(m.stages[0].reducedPathWords[0], 5u);
    EXPECT_EQ(m.stages[0].reducedPathWords[1], 1u);
    EXPECT_EQ(m.blendMode, 0u); // the reduced path blends through the stage words
    PrimBatch::setRenderState(0, white, nullptr, 0.0f);
    EXPECT_EQ(m.stages[0].reducedPathWords[0], 4u);
    EXPECT_EQ(m.stages[0].reducedPathWords[1], 2u);
    // The flag is global and would send later tests down the reduced path. The checks above do not
    // end the test on failure, so this line is still reached.
    gfx::g_reducedDevicePath = false;
}

// ---- Pixels: the batch drawn headless onto the frame target.

class PrimBatchDraw : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Leftover primitives are flushed before the clear, so they cannot show in the pixels
        // under test.
        PrimBatch::flush();
        gfx::beginFrame();
        const f32 black[4] = {0, 0, 0, 1};
        gfx::clear(black, 3);
        // One unit is one pixel with y pointing up, and with identity world and view matrices the
        // coordinates given to the batch are screen pixels.
        gfx::setOrtho(0, 640, 0, 480, 1, -1);
        Matrix44 identity;
        mat44Identity(identity);
        gfx::setWorld(identity);
        gfx::setView(identity);
    }
    void TearDown() override
    {
        // Pending primitives have to be drawn while the frame is still open, so the flush precedes
        // endFrame.
        PrimBatch::flush();
        gfx::endFrame();
        RenderTest::TearDown();
    }
    // Screen pixels count y from the bottom, the read-back from the top.
    u32 screenPixel(int x, int y) { return targetPixel(x, 479 - y); }
};

TEST_F(PrimBatchDraw, UntexturedQuadsShowTheFactorColour)
{
    const f32 red[4] = {1, 0, 0, 1};
    PrimBatch::setRenderState(0, red, nullptr, 0.0f);
    PrimBatch::addQuad(100, 100, 50, 40);
    PrimBatch::addQuad(300, 200, 10, 10);
    // Both quads are still in CPU memory until this call; reading the target earlier would show
    // the clear colour.
    PrimBatch::flush();
    // Read-back pixels hold red in bits 16 to 23, whereas packColour puts it in the low byte. The
    // first quad covers x 100 to 150 and y 100 to 140, so (160, 120) and (125, 145) lie just
    // outside.
    EXPECT_TRUE(colourNear(screenPixel(125, 120), 0xFFFF0000));
    EXPECT_TRUE(colourNear(screenPixel(305, 205), 0xFFFF0000));
    EXPECT_TRUE(colourNear(screenPixel(160, 120), 0xFF000000)); // right of the first quad
    EXPECT_TRUE(colourNear(screenPixel(125, 145), 0xFF000000)); // above it
}

TEST_F(PrimBatchDraw, TexturedRectModulatesTheTexelsByTheFactor)
{
    // Left texels white, right texels green; the factor halves every channel.
    const u32 texels[4] = {0xFFFFFFFF, 0xFF00FF00, 0xFFFFFFFF, 0xFF00FF00};
    // Both rows are alike, so the result does not depend on which way v runs.
    makeSmallTexture(textures[0], 2, 2, texels);
    const f32 half[4] = {0.5f, 0.5f, 0.5f, 1};
    PrimBatch::setRenderState(0x101, half, &textures[0].record, 0.0f); // clamped, point-free default filter
    // Pixel 10 samples u at about 0.05 and pixel 190 at about 0.95. Clamping matters there, since
    // a filtered lookup that wrapped would mix in the column from the opposite edge.
    PrimBatch::addRect(0, 0, 200, 200, 0, 1, 0, 1);
    PrimBatch::flush();
    EXPECT_TRUE(colourNear(screenPixel(10, 100), 0xFF808080, 3));
    EXPECT_TRUE(colourNear(screenPixel(190, 100), 0xFF008000, 3));
}

TEST_F(PrimBatchDraw, AdditiveAddsOverWhatIsThere)
{
    const f32 blue[4] = {0, 0, 1, 1};
    PrimBatch::setRenderState(0, blue, nullptr, 0.0f);
    PrimBatch::addQuad(0, 0, 100, 100);
    const f32 halfRed[4] = {1, 0, 0, 0.5f};
    PrimBatch::setRenderState(PrimBatch::kAdditive, halfRed, nullptr, 0.0f); // flushes the blue quad
    // Overlaps the blue quad from x 50 to 100, so pixel 75 shows the sum and pixel 125 the red on
    // black.
    PrimBatch::addQuad(50, 0, 100, 100);
    PrimBatch::setRenderState(0, halfRed, nullptr, 0.0f); // blended over, source alpha
    PrimBatch::addQuad(300, 0, 100, 100);
    PrimBatch::flush();
    EXPECT_TRUE(colourNear(screenPixel(75, 50), 0xFF8000FF, 3));  // blue + red x 0.5
    EXPECT_TRUE(colourNear(screenPixel(125, 50), 0xFF800000, 3)); // black + red x 0.5
    // Alpha is blended like the colour: 0.5 x 0.5 + 1 x 0.5 = 0.75, which is 0xBF.
    EXPECT_TRUE(
        colourNear(screenPixel(350, 50), 0xBF800000, 3)); // red over black at one half; alpha blends too
}

TEST_F(PrimBatchDraw, AlphaTestDropsTransparentTexelsUnlessSwitchedOff)
{
    const u32 texels[1] = {0x00FFFFFF}; // white, alpha 0
    makeSmallTexture(textures[0], 1, 1, texels);
    const f32 white[4] = {1, 1, 1, 1};
    PrimBatch::setRenderState(0, white, &textures[0].record, 0.0f);
    PrimBatch::addQuad(0, 0, 100, 100);
    // The factor's alpha in place of the texel's: drawn despite the texel.
    PrimBatch::setRenderState(PrimBatch::kFactorAlpha, white, &textures[0].record, 0.0f);
    PrimBatch::addQuad(200, 0, 100, 100);
    PrimBatch::flush();
    // The texel's alpha of 0 times the factor's 1 stays below the reference of 0.1, so the clear
    // colour remains.
    EXPECT_TRUE(colourNear(screenPixel(50, 50), 0xFF000000));
    EXPECT_TRUE(colourNear(screenPixel(250, 50), 0xFFFFFFFF));
}

TEST_F(PrimBatchDraw, LinesAreDrawn)
{
    const f32 green[4] = {0, 1, 0, 1};
    PrimBatch::setRenderState(0, green, nullptr, 0.0f);
    // Half-pixel coordinates run the line through the pixel centres of row 60, leaving no doubt
    // about which row it covers.
    const f32 a[2] = {20.5f, 60.5f}, b[2] = {220.5f, 60.5f};
    PrimBatch::addLine(a, b);
    PrimBatch::flush();
    EXPECT_TRUE(colourNear(screenPixel(120, 60), 0xFF00FF00));
    EXPECT_TRUE(colourNear(screenPixel(120, 70), 0xFF000000));
}

} // namespace
