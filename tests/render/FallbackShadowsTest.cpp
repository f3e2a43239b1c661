/*
 * Queues geometry for shadows and draws it a second time over the opaque picture. Each shadow
 * holds a linked list of records whose entries come from one fixed pool, and the shadows with
 * records are themselves linked into a list. The first fixture checks this bookkeeping without
 * starting a renderer; the second draws on the headless target and reads pixels back, in the order
 * opaque pass, queue, drawAll. The queue is shared by the whole program, so both fixtures empty it
 * before and after each test.
 */
#include "tests/render/RenderFixture.h"

#include "core/DebugOption.h"
#include "render/Frame.h"
#include "render/RenderOptions.h"
#include "render/RenderTarget.h"
#include "scene/draw/FallbackShadows.h"
#include "scene/draw/QuadShadow.h"

#include <cstring>
#include <memory>

namespace {

using namespace gfx;

// The queue of the program, emptied around every test.
class FallbackQueueTest : public testing::Test {
protected:
    void SetUp() override { fallbackShadows().reset(); }
    void TearDown() override
    {
        // The queue points at the fixture's shadows and blocks, so it is emptied while they still
        // exist: members are destroyed only after TearDown.
        fallbackShadows().reset();
        g_optionRenderShadows->setValue(1);
        g_optionShadowFallbacks->setValue(1);
    }

    // Walks the links instead of asking the pool, so the list and the pool's free count can be
    // checked against each other.
    static int entriesOf(const QuadShadow& shadow)
    {
        int count = 0;
        for (const FallbackShadowEntry* entry = shadow.fallbackEntries; entry; entry = entry->next)
            ++count;
        return count;
    }

    GeometryBlock blocks[2] = {};
    QuadShadow shadows[3];
    QuadShadow* lights[3] = {&shadows[0], &shadows[1], &shadows[2]};
};

struct QueueCase {
    const char* what;
    bool renderShadows, renderFallbacks, translucent, writesDepth;
    // Bit i selects lights[i]: 0x5 is binary 101 and picks shadows 0 and 2, while 0xF0 has only
    // bits 4 to 7 and picks none of the three.
    u32 mask;
    bool queued[3];
};

const QueueCase kQueueCases[] = {
    {"the masked shadows", true, true, false, true, 0x5, {true, false, true}},
    {"translucent item", true, true, true, true, 0x7, {false, false, false}},
    {"no depth write", true, true, false, false, 0x7, {false, false, false}},
    {"empty mask", true, true, false, true, 0x0, {false, false, false}},
    {"shadows off", false, true, false, true, 0x7, {false, false, false}},
    {"fallbacks off", true, false, false, true, 0x7, {false, false, false}},
    {"bits past the shadow lights", true, true, false, true, 0xF0, {false, false, false}},
};

class FallbackQueueing : public FallbackQueueTest, public testing::WithParamInterface<QueueCase> {};

TEST_P(FallbackQueueing, FollowsTheItemAndTheOptions)
{
    const QueueCase& c = GetParam();
    g_optionRenderShadows->setValue(c.renderShadows ? 1 : 0);
    g_optionShadowFallbacks->setValue(c.renderFallbacks ? 1 : 0);
    const DrawRecord record = {0, {}, &blocks[0], nullptr};
    fallbackShadows().queueRecord(record, lights, 3, c.mask, c.translucent, c.writesDepth);
    int queued = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shadows[i].fallbackEntries != nullptr, c.queued[i]) << c.what << ", shadow " << i;
        queued += c.queued[i];
    }
    // One pool entry goes to each shadow that took the record, so mask 0x5 leaves two fewer free.
    EXPECT_EQ(fallbackShadows().freeCount(), FallbackShadows::kPoolSize - queued) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, FallbackQueueing, testing::ValuesIn(kQueueCases));

TEST_F(FallbackQueueTest, ListsShadowsOnceAndRecordsNewestFirst)
{
    FallbackShadows& queue = fallbackShadows();
    // New shadows and new records both go to the front. Queueing for 1, 0, 1 gives the shadow list
    // 0, 1, as the third call finds shadow 1 already listed and leaves it in place.
    queue.queue(&shadows[1], {0, {}, &blocks[0], nullptr});
    queue.queue(&shadows[0], {0, {}, &blocks[0], nullptr});
    queue.queue(&shadows[1], {0, {}, &blocks[1], nullptr});
    EXPECT_EQ(queue.firstShadow(), &shadows[0]);
    EXPECT_EQ(shadows[0].fallbackNext, &shadows[1]);
    EXPECT_EQ(shadows[1].fallbackNext, nullptr);
    ASSERT_EQ(entriesOf(shadows[1]), 2);
    EXPECT_EQ(shadows[1].fallbackEntries->record.block, &blocks[1]);
    EXPECT_EQ(shadows[1].fallbackEntries->next->record.block, &blocks[0]);

    // A reset must also clear the links inside the shadows, which would otherwise lead to entries
    // already returned to the pool.
    queue.reset();
    EXPECT_EQ(queue.firstShadow(), nullptr);
    EXPECT_EQ(shadows[1].fallbackEntries, nullptr);
    EXPECT_EQ(shadows[0].fallbackNext, nullptr);
    EXPECT_EQ(queue.freeCount(), FallbackShadows::kPoolSize);
}

TEST_F(FallbackQueueTest, DropsWhatThePoolCannotHold)
{
    for (int i = 0; i < FallbackShadows::kPoolSize + 1; ++i)
        fallbackShadows().queue(&shadows[i % 2], {0, {}, &blocks[0], nullptr});
    // A full pool drops the new record and keeps the old ones. The calls alternate between two
    // shadows, so each ends with half the pool.
    EXPECT_EQ(fallbackShadows().freeCount(), 0);
    EXPECT_EQ(entriesOf(shadows[0]) + entriesOf(shadows[1]), FallbackShadows::kPoolSize);
    EXPECT_EQ(entriesOf(shadows[0]), FallbackShadows::kPoolSize / 2); // the 2049th was for shadow 0
}

TEST_F(FallbackQueueTest, AShadowThatGoesLeavesTheList)
{
    auto shadow = std::make_unique<QuadShadow>();
    fallbackShadows().queue(&shadows[0], {0, {}, &blocks[0], nullptr});
    fallbackShadows().queue(shadow.get(), {0, {}, &blocks[0], nullptr});
    fallbackShadows().queue(&shadows[2], {0, {}, &blocks[0], nullptr});
    // Destroyed while in the middle of the list 2, this one, 0. Its neighbours have to be joined,
    // or shadow 2 would link to freed memory.
    shadow.reset();
    EXPECT_EQ(fallbackShadows().firstShadow(), &shadows[2]);
    EXPECT_EQ(shadows[2].fallbackNext, &shadows[0]);
}

TEST_F(FallbackQueueTest, ResetLeavesTheShadowMaterialReady)
{
    const Material& material = fallbackShadows().material;
    // This comes to 0x20181: the mask removes 0x20, the less-or-equal depth bit that drawOpaque
    // uses below, and 0x180 is added.
    EXPECT_EQ(material.flags, (0x20021u & ~0x1070u) | 0x180u); // depth equal, per-draw flag, unlit
    EXPECT_EQ(material.stageCount, 1);
    EXPECT_EQ(material.layerCount, 1);
    EXPECT_EQ(material.alphaFunc, 0u);
    EXPECT_EQ(material.alphaRef, 0.0f);
    EXPECT_EQ(material.sortKey, 0);
    EXPECT_EQ(material.stages[0].frame, 0.0f);
}

// A quad drawn once in the opaque pass and then again by the shadow pass, over a white screen;
// its world matrix puts it at x 200..300, y 100..200 (y up), pixel rows 280..380 from the top.
class FallbackDrawTest : public RenderTest {
protected:
    struct Geometry {
        GeometryBlock block;
        u16 indices[6];
        BatchVertex vertices[4];
    };

    void SetUp() override
    {
        RenderTest::SetUp();
        fallbackShadows().reset();
        const f32 white[4] = {1, 1, 1, 1};
        beginOverlayFrame(white);
        linkGeometry(geometry, 4, 6, 4);
        const f32 corners[4][2] = {{0, 0}, {100, 0}, {0, 100}, {100, 100}};
        // Two triangles share the edge from 1 to 2, and both have the same winding.
        const u16 indices[6] = {0, 1, 2, 2, 1, 3};
        std::memcpy(geometry.indices, indices, sizeof indices);
        for (int i = 0; i < 4; ++i) {
            geometry.vertices[i].position[0] = corners[i][0];
            geometry.vertices[i].position[1] = corners[i][1];
            geometry.vertices[i].colour = 0xFFFFFFFF;
        }
        mat44FromTranslation(world, {200, 100, 0});
        record = {kDrawFromMemory, {}, &geometry.block, &world};
    }
    void TearDown() override
    {
        fallbackShadows().reset();
        // The material belongs to the program-wide queue and outlives the test, so its binding is
        // released while the renderer is still up.
        fallbackShadows().material.destroyBinding();
        endFrame();
        RenderTest::TearDown();
    }

    // The opaque pass: the quad in white with depth written.
    void drawOpaque()
    {
        Material material = {};
        diffuseMaterial(material);
        // Depth must be written here, because the shadow pass draws only where the stored depth
        // equals its own.
        material.flags = kMaterialDepthWrite | 0x20 | kMaterialCullNone; // less or equal
        showVertexColour(material);
        setWorld(world);
        ASSERT_TRUE(material.bind(false));
        drawIndexed(record);
        material.destroyBinding();
    }

    // The shadow with a 1 x 1 texture of that texel: the opaque pass, the queue, the shadow pass.
    void drawShadowed(QuadShadow& shadow, u32 texel)
    {
        // With a single texel the colour does not depend on where in the quad the texture is
        // sampled.
        makeSmallTexture(textures[0], 1, 1, &texel);
        shadow.textureForQuad = &textures[0].record;
        drawOpaque();
        fallbackShadows().queue(&shadow, record);
        fallbackShadows().drawAll();
    }

    Geometry geometry;
    Matrix44 world;
    // Holds pointers to the block and the matrix above, so those are members too and last until
    // the queue is drawn.
    DrawRecord record;
};

TEST_F(FallbackDrawTest, AnUntexturedShadowDarkensByItsOpacity)
{
    // Blend mode 2 blends source alpha over the frame (its alpha too): the texture's black at half
    // opacity.
    QuadShadow shadow;
    shadow.opacity = 0.5f;
    shadow.blendMode = 2;
    drawShadowed(shadow, 0xFF000000);
    // Colour: 0.5 * 0 + 0.5 * 255 is about 0x80. Alpha is blended with the same factors: 0.5 * 0.5
    // + 0.5 * 1 = 0.75, which is 0xBF.
    EXPECT_TRUE(colourNear(targetPixel(250, 330), 0xBF808080)) << "inside the quad, moved by its world";
    EXPECT_EQ(targetPixel(50, 50), 0xFFFFFFFFu);
    const Material& material = fallbackShadows().material;
    EXPECT_EQ(material.stages[0].colourOp, kOpSelectArg2);
    EXPECT_EQ(material.stages[0].texCoordType, 7u);
    EXPECT_EQ(material.stages[0].samplerFlags, 0x121u);
    EXPECT_EQ(material.blendMode, 4u);
}

TEST_F(FallbackDrawTest, BlendModeOneDrawsTheTextureWithBlendingOff)
{
    // Blend mode 1 has the first code 0: no blending, the colour selects the texture.
    QuadShadow shadow;
    shadow.opacity = 0.25f;
    shadow.blendMode = 1;
    drawShadowed(shadow, 0xFF404040);
    const Material& material = fallbackShadows().material;
    EXPECT_EQ(material.blendMode, 0u);
    EXPECT_EQ(material.factorColour[3], 0.25f);
    EXPECT_EQ(material.factorColour[0], 1.0f);
    // The texture's 0x40 arrives unscaled by the opacity, which ends up only in the alpha: 0.25 *
    // 255 is about 0x40.
    EXPECT_TRUE(colourNear(targetPixel(250, 330), 0x40404040));
}

TEST_F(FallbackDrawTest, ATexturedShadowDarkensByTheTexturesAlpha)
{
    QuadShadow shadow;
    // Makes the shadow count as textured; the texel itself still comes from textureForQuad, which
    // drawShadowed sets.
    shadow.texture = createRenderTarget(1, 1); // freed by the shadow
    shadow.opacity = 0.1f;                     // not read with a texture
    drawShadowed(shadow, 0x40FFFFFF);
    // The texel's alpha 0x40 is about 0.25, so white falls to 0.75 * 255, or 0xBF; the opacity of
    // 0.1 would have left about 0xE6. The texel's white is not used as a colour, since that would
    // leave the screen white.
    EXPECT_TRUE(colourNear(targetPixel(250, 330), 0xCFBFBFBF));
}

TEST_F(FallbackDrawTest, OnlyTheGeometryDrawnBeforeIsShadowed)
{
    // Depth equal: the shadow pass lands where the opaque pass wrote this geometry's depth.
    const u32 black = 0xFF000000;
    makeSmallTexture(textures[0], 1, 1, &black);
    QuadShadow shadow;
    // Full opacity with a black texel, so a shadow drawn by mistake would turn the pixel black.
    shadow.opacity = 1.0f;
    shadow.textureForQuad = &textures[0].record;
    fallbackShadows().queue(&shadow, record);
    fallbackShadows().drawAll(); // no opaque draw: the cleared depth is 1, the quad's 0.5
    EXPECT_EQ(targetPixel(250, 330), 0xFFFFFFFFu);
}

} // namespace
