/*
 * Draws small triangles through the device and reads pixels, cache counts and render states back
 * to check the draw path. The fixture opens an overlay frame cleared to black and supplies a
 * material that shows the vertex colour; a test fills three vertices, binds the material and then
 * draws. Some tests hand over vertices directly by format number, others go through geometry
 * blocks whose buffers are cached by the address of their data. Palette, write mask, fog and the
 * lost flag are shared state, so tests that change them put them back or set what they need first.
 */
#include "tests/render/RenderFixture.h"

#include "core/ReleaseHandle.h"
#include "platform/gfx/Gpu.h"
#include "render/Frame.h"
#include "render/Material.h"

#include <cstring>
#include <vector>

namespace {

using namespace gfx;

struct CountCase {
    s32 type;
    s32 indices;
    s32 primitives;
};

// With 36 indices a list (4) gives 36 / 3 = 12 and a strip (5) gives 36 - 2 = 34. Remainders are
// dropped, as in 7 / 2 = 3 for type 2, and the types 0 and 9 give no primitives.
const CountCase kCountCases[] = {
    {4, 36, 12}, {5, 36, 34}, {2, 7, 3}, {1, 5, 5}, {3, 5, 4}, {6, 10, 8}, {7, 8, 2}, {9, 5, 0}, {0, 5, 0},
};

// The device fixture is not itself parameterised, so the parameter interface is mixed in beside
// it.
class PrimitiveCount : public RenderTest, public testing::WithParamInterface<CountCase> {};

TEST_P(PrimitiveCount, FollowsThePrimitiveType)
{
    EXPECT_EQ(g_device->prepareDraw(0, GetParam().type, GetParam().indices), GetParam().primitives);
    EXPECT_EQ(g_device->prepareDraw(4, GetParam().type, GetParam().indices), 0); // no declaration: nothing
}

INSTANTIATE_TEST_SUITE_P(Types, PrimitiveCount, testing::ValuesIn(kCountCases));

// A material that shows the vertex colour, bound over the overlay projection of the screen.
class DrawTest : public RenderTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so that the frame opens and closes
        // inside it.
        RenderTest::SetUp();
        const f32 black[4] = {0, 0, 0, 1};
        beginOverlayFrame(black);
        material = {};
        diffuseMaterial(material);
        showVertexColour(material);
    }
    void TearDown() override
    {
        material.destroyBinding();
        endFrame();
        RenderTest::TearDown();
    }

    Material material;
};

// The lower-left half of the screen: (0, 0), (640, 0), (0, 480) with y up.
const f32 kCorners[3][3] = {{0, 0, 0}, {640, 0, 0}, {0, 480, 0}};
const u16 kTriangle[3] = {0, 1, 2};

// Works for any vertex type with a position of three floats. It writes z as well, so a depth must
// be set after it.
template <typename Vertex> void placeCorners(Vertex (&vertices)[3])
{
    for (int i = 0; i < 3; ++i)
        std::memcpy(vertices[i].position, kCorners[i], sizeof kCorners[i]);
}

void colouredTriangle(BatchVertex (&vertices)[3], u32 colour, f32 z = 0.0f)
{
    // Clearing has to come first, since it would wipe the corners and the colour.
    std::memset(vertices, 0, sizeof vertices);
    placeCorners(vertices);
    for (BatchVertex& vertex : vertices) {
        vertex.colour = colour;
        vertex.position[2] = z;
    }
}

struct SkinnedVertex {
    f32 position[3];
    f32 weights[4];
    f32 normal[3];
    f32 uv0[2];
    f32 uv1[2];
    u8 bones[4];
};
// The draw calls pass raw vertices with a format number and no stride, so the size must match the
// format: 12 + 16 + 12 + 8 + 8 + 4 = 60 bytes.
static_assert(sizeof(SkinnedVertex) == 60);

struct LitVertex {
    f32 position[3];
    u32 colour0;
    f32 normal[3];
    u32 colour1;
    f32 uv0[2];
    f32 uv1[2];
};
// 12 + 4 + 12 + 4 + 8 + 8 bytes.
static_assert(sizeof(LitVertex) == 48);

struct PointVertex {
    f32 position[3];
    f32 size;
    u32 colour;
    u8 unused[16];
};
// 12 + 4 + 4 + 16 bytes.
static_assert(sizeof(PointVertex) == 36);

TEST_F(DrawTest, ATriangleThroughFormat0)
{
    BatchVertex vertices[3];
    colouredTriangle(vertices, 0xFF20A040);
    material.bind(false);
    // The fifth argument is the vertex format and the sixth the primitive type, here a triangle
    // list.
    g_device->drawIndexedUP(3, kTriangle, 3, vertices, 0, 4, false);
    // Pixels count y downwards, so row 470 is 10 units above the bottom and inside the triangle,
    // while (630, 10) is far beyond its slanted edge.
    EXPECT_TRUE(colourNear(targetPixel(10, 470), 0xFF20A040, 1));
    EXPECT_EQ(targetPixel(630, 10), 0xFF000000u);
}

TEST_F(DrawTest, ATriangleThroughFormat1SkinnedByThePalette)
{
    SkinnedVertex vertices[3] = {};
    placeCorners(vertices);
    for (SkinnedVertex& vertex : vertices) {
        // The whole weight is on bone 2; the other three weights are zero, so their bone index 0
        // adds nothing.
        vertex.weights[0] = 1.0f;
        vertex.bones[0] = 2;
    }
    for (Matrix44& bone : g_skinPalette)
        mat44Identity(bone);
    mat44FromTranslation(g_skinPalette[2], {320, 0, 0}); // bone 2 moves it to the right half
    for (f32& c : material.ambientColour)
        c = 1.0f;
    material.bind(true);
    g_device->drawIndexedUP(3, kTriangle, 3, vertices, 1, 4, false);
    // The corner that covered this pixel has moved to x = 320, so the pixel keeps the clear colour
    // and x = 330 is covered instead.
    EXPECT_EQ(targetPixel(10, 470), 0xFF000000u);
    EXPECT_EQ(targetPixel(330, 470), 0xFFFFFFFFu); // no colour in the vertex: the white ambient
    // The palette is global; a shifted bone would carry over into later skinned draws.
    mat44Identity(g_skinPalette[2]);
}

TEST_F(DrawTest, ATriangleThroughFormat2)
{
    LitVertex vertices[3] = {};
    placeCorners(vertices);
    for (LitVertex& vertex : vertices) {
        // The two colours differ so that the pixel tells which one the material shows: the first.
        vertex.colour0 = 0xFF8000FF;
        vertex.colour1 = 0xFF00FF00;
    }
    material.bind(false);
    g_device->drawIndexedUP(3, kTriangle, 3, vertices, 2, 4, false);
    EXPECT_TRUE(colourNear(targetPixel(10, 470), 0xFF8000FF, 1));
}

TEST_F(DrawTest, ATriangleThroughFormat3)
{
    PointVertex vertices[3] = {};
    placeCorners(vertices);
    for (PointVertex& vertex : vertices) {
        vertex.size = 1.0f;
        vertex.colour = 0xFFFFFF00;
    }
    material.bind(false);
    g_device->drawIndexedUP(3, kTriangle, 3, vertices, 3, 4, false);
    EXPECT_TRUE(colourNear(targetPixel(10, 470), 0xFFFFFF00, 1));
}

TEST_F(DrawTest, FormatsWithoutADeclarationDrawNothing)
{
    BatchVertex vertices[3];
    colouredTriangle(vertices, 0xFFFFFFFF);
    material.bind(false);
    // The bound material and the triangle are those of a draw that works, which leaves the format
    // number as the reason for the black pixel.
    g_device->drawIndexedUP(3, kTriangle, 3, vertices, 4, 4, false);
    g_device->drawIndexedUP(3, kTriangle, 3, vertices, 5, 4, false);
    EXPECT_EQ(targetPixel(10, 470), 0xFF000000u);
}

// Geometry in one block of "resource data": the block, then its indices, then its vertices.
struct GeometryData {
    GeometryBlock block;
    u16 indices[4];
    BatchVertex vertices[3];
};

void makeGeometry(GeometryData& data, u32 colour)
{
    std::memset(&data, 0, sizeof data);
    data.block.primitiveType = 4;
    data.block.indexCount = 3;
    data.block.vertexCount = 3;
    data.block.vertexFormat = 0;
    // An offset counts from the address of its own field, not from the start of the block: a field
    // at byte 16 whose data lies at byte 40 would hold 24. Block and data must therefore stay in
    // one object and keep their distance.
    data.block.indices.offset = s32(offsetof(GeometryData, indices) - offsetof(GeometryBlock, indices));
    data.block.vertices.offset = s32(offsetof(GeometryData, vertices) - offsetof(GeometryBlock, vertices));
    for (int i = 0; i < 3; ++i) {
        data.indices[i] = u16(i);
        std::memcpy(data.vertices[i].position, kCorners[i], sizeof kCorners[i]);
        data.vertices[i].colour = colour;
    }
}

TEST_F(DrawTest, ABlockDrawnTwiceIsUploadedOnce)
{
    GeometryData data;
    makeGeometry(data, 0xFF0000FF);
    // Starts both caches empty, so the counts below belong to this block alone.
    destroyVertexBufferCache();
    destroyIndexBufferCache();
    material.bind(false);
    const DrawRecord record = {0, {}, &data.block, nullptr};
    drawIndexed(record);
    drawIndexed(record);
    EXPECT_EQ(cachedVertexBufferCount(), 1u);
    EXPECT_EQ(cachedIndexBufferCount(), 1u);
    EXPECT_EQ(g_gpuDevice->stats().liveVertexBuffers, 2u); // with the particle buffer
    EXPECT_EQ(targetPixel(10, 470), 0xFF0000FFu);
    // The cache assumes data at an address never changes.
    data.vertices[0].colour = data.vertices[1].colour = data.vertices[2].colour = 0xFFFF0000;
    // The colours in memory are red by now, but the buffer uploaded at the first draw is found by
    // address and the pixel stays blue.
    drawIndexed(record);
    EXPECT_EQ(targetPixel(10, 470), 0xFF0000FFu);
    // Drawn from memory, the block is read as it is now and nothing is cached.
    const DrawRecord fromMemory = {kDrawFromMemory, {}, &data.block, nullptr};
    drawIndexed(fromMemory);
    EXPECT_EQ(targetPixel(10, 470), 0xFFFF0000u);
    EXPECT_EQ(cachedVertexBufferCount(), 1u);
    // The data lives on the stack and the caches go by address, so entries left behind could be
    // taken for other data placed there later.
    evictVertexBuffer(data.vertices);
    evictIndexBuffer(data.indices);
    EXPECT_EQ(cachedVertexBufferCount(), 0u);
    EXPECT_EQ(cachedIndexBufferCount(), 0u);
}

TEST_F(DrawTest, ReleasedResourceDataTakesItsCachedBuffersWithIt)
{
    GeometryData inside, outside;
    makeGeometry(inside, 0xFF00FF00);
    makeGeometry(outside, 0xFF00FF00);
    destroyVertexBufferCache();
    destroyIndexBufferCache();
    material.bind(false);
    drawIndexed({0, {}, &inside.block});
    drawIndexed({0, {}, &outside.block});
    ASSERT_EQ(cachedVertexBufferCount(), 2u);
    ReleaseHandle handle;
    // The handle covers the byte range of one block with its indices and vertices; the release
    // drops buffers whose data lies in that range and leaves the other block's alone.
    handle.init(&inside, sizeof inside);
    handle.makeLive();
    EXPECT_TRUE(handle.requestRelease(kReleaseForce));
    EXPECT_EQ(cachedVertexBufferCount(), 1u);
    EXPECT_EQ(cachedIndexBufferCount(), 1u);
    drawIndexed({0, {}, &outside.block}); // still cached: no new buffer
    EXPECT_EQ(cachedVertexBufferCount(), 1u);
    // A cache destroyed at a level's end is passed over.
    destroyVertexBufferCache();
    // The vertex cache no longer exists here, yet the purge must still reach the index cache.
    purgeGeometryCaches(&outside, sizeof outside);
    EXPECT_EQ(cachedIndexBufferCount(), 0u);
}

TEST_F(DrawTest, TheColourWriteMaskLimitsDrawsFromItsFirstCall)
{
    material.bind(false);
    setColorWriteMask(0); // the device starts writing everything: this must reach it
    BatchVertex vertices[3];
    // White with alpha 0x80: with alpha masked off, the pixel takes the white and keeps the alpha
    // FF of the clear.
    colouredTriangle(vertices, 0x80FFFFFF);
    g_device->drawIndexedUP(3, kTriangle, 3, vertices, 0, 4, false);
    EXPECT_EQ(targetPixel(10, 470), 0xFF000000u);
    setColorWriteMask(1); // colour without alpha
    g_device->drawIndexedUP(3, kTriangle, 3, vertices, 0, 4, false);
    EXPECT_EQ(targetPixel(10, 470), 0xFFFFFFFFu);
    setColorWriteMask(3);
}

TEST_F(DrawTest, TheColourWriteMaskFollowsTheDeviceThroughAReset)
{
    setColorWriteMask(0);
    // The reset happens between frames; a new one is opened after it because TearDown ends a
    // frame.
    endFrame();
    ASSERT_TRUE(g_device->reset()); // the device writes everything again
    beginFrame();
    const f32 black[4] = {0, 0, 0, 1};
    gfx::clear(black, 1);
    // The same value as before the reset. If a remembered mask outlived the reset, this call would
    // look redundant and the device would go on writing everything.
    setColorWriteMask(0);
    EXPECT_EQ(g_gpuDevice->getRenderState(gpu::RS_COLORWRITEENABLE), 0u);
    setColorWriteMask(3);
    EXPECT_EQ(g_gpuDevice->getRenderState(gpu::RS_COLORWRITEENABLE), 0xFu);
}

TEST_F(DrawTest, FogIsOffWithoutAnEndAndItsColourHalvesDuringGlowCapture)
{
    const f32 white[4] = {1, 1, 1, 1};
    // An end of 0 switches fog off, whatever the start and the colour are.
    setFog(0.2f, 0.0f, white);
    EXPECT_EQ(g_gpuDevice->getRenderState(gpu::RS_FOGENABLE), 0u);
    setFog(0.2f, 0.8f, white);
    EXPECT_EQ(g_gpuDevice->getRenderState(gpu::RS_FOGENABLE), 1u);
    EXPECT_EQ(g_gpuDevice->getRenderState(gpu::RS_FOGCOLOR), 0xFFFFFFFFu);
    g_glowEnabled = true;
    // Each colour channel is halved from FF to 80 while alpha stays FF.
    setFog(0.2f, 0.8f, white);
    g_glowEnabled = false;
    EXPECT_EQ(g_gpuDevice->getRenderState(gpu::RS_FOGCOLOR), 0xFF808080u);
    disableFog();
    EXPECT_EQ(g_gpuDevice->getRenderState(gpu::RS_FOGENABLE), 0u);
}

TEST_F(DrawTest, LinearFogShadesByDepth)
{
    const f32 white[4] = {1, 1, 1, 1};
    setOrtho(0, 640, 0, 480, 0, 1); // depth = z
    // At depth 0.5 the fog is halfway, (0.75 - 0.5) / (0.75 - 0.25) = 0.5, so the black triangle
    // turns mid grey.
    setFog(0.25f, 0.75f, white);
    BatchVertex vertices[3];
    colouredTriangle(vertices, 0xFF000000, 0.5f);
    material.bind(false);
    g_device->drawIndexedUP(3, kTriangle, 3, vertices, 0, 4, false);
    EXPECT_TRUE(colourNear(targetPixel(10, 470), 0xFF808080, 2));
    disableFog();
}

TEST_F(DrawTest, NothingIsDrawnWhileTheDeviceIsLost)
{
    BatchVertex vertices[3];
    colouredTriangle(vertices, 0xFFFFFFFF);
    material.bind(false);
    const u32 draws = g_gpuDevice->stats().draws;
    // Just the flag is raised and the device underneath still works, so an unchanged draw count
    // shows that the call was held back before reaching it.
    g_device->deviceLost = true;
    g_device->drawIndexedUP(3, kTriangle, 3, vertices, 0, 4, false);
    EXPECT_FALSE(material.bind(false));
    // Lowered before TearDown, which still has to end the frame.
    g_device->deviceLost = false;
    EXPECT_EQ(g_gpuDevice->stats().draws, draws);
}

} // namespace
