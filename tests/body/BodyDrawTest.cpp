#include "tests/body/PoseFixtures.h"
#include "tests/render/RenderFixture.h"

#include "render/Frame.h"
#include "render/SurfaceShader.h"
#include "scene/Thing.h"
#include "tools/resbuild/LevelWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace posetest;

namespace {

constexpr u32 kBlack = 0xFF000000u;

std::vector<u8> colourShader(f32 r, f32 g, f32 b)
{
    const f32 colour[3] = {r, g, b};
    return resbuild::flatSurfaceShader(0, colour, 1.0f, 0.0f, kAutomaticCode,
                                       kShaderLighting | kShaderCullNone);
}

resbuild::SkinnedVertexDesc vertexAt(f32 x, f32 y, f32 weight0 = 1.0f)
{
    resbuild::SkinnedVertexDesc vertex;
    vertex.position = {x, y, 0.0f};
    vertex.weights = {weight0, 1.0f - weight0, 0.0f, 0.0f};
    vertex.bones = {0, 1, 0, 0};
    return vertex;
}

// A rectangle as one strip, every vertex on palette position 0.
resbuild::BodyPartDesc rectanglePart(std::vector<s32> palette, f32 x0, f32 y0, f32 x1, f32 y1,
                                     std::vector<u8> shader)
{
    resbuild::BodyPartDesc part;
    part.palette = std::move(palette);
    part.vertices = {vertexAt(x0, y0), vertexAt(x1, y0), vertexAt(x0, y1), vertexAt(x1, y1)};
    part.indices = {0, 1, 2, 3};
    part.shader = std::move(shader);
    return part;
}

// One bone and three models, each a rectangle of its own material.
resbuild::BodyDescription threeModelBody()
{
    resbuild::BodyDescription body = chainBody(1);
    const f32 colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const auto& colour : colours) {
        resbuild::BodyModelDesc model;
        model.parts = {rectanglePart({0}, 100, 100, 200, 200, colourShader(colour[0], colour[1], colour[2]))};
        body.models.push_back(model);
    }
    return body;
}

class BodyDraw : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        const f32 black[4] = {0, 0, 0, 1};
        beginOverlayFrame(black);
    }
    void TearDown() override
    {
        body.reset();
        gfx::endFrame();
        RenderTest::TearDown();
    }
    BodyInstance& make(const resbuild::BodyDescription& description)
    {
        body = std::make_unique<PosedBody>(description);
        body->instance.updatePose(world(), 0.0f);
        return body->instance;
    }
    static Matrix44 world()
    {
        Matrix44 identity;
        mat44Identity(identity);
        return identity;
    }
    f32 alphaOf(int slot) const { return body->instance.slots[slot].item.alphaScale; }
    // A pixel of the overlay frame, y up from the bottom of the 640 x 480 target.
    u32 pixel(int x, int y) { return targetPixel(x, 479 - y); }

    zym::SceneThing drawer{nullptr};
    std::unique_ptr<PosedBody> body;
};

struct LodCase {
    f32 levelOfDetail;
    f32 alphas[3]; // of the three models' items after one translucent draw at alpha 0.8
};

// 1.0 is what an item holds before any draw.
const LodCase kLodCases[] = {
    {1.25f, {1.0f, 0.8f, 0.4f}}, {1.75f, {1.0f, 0.4f, 0.8f}}, {7.0f, {1.0f, 1.0f, 0.8f}},
    {0.0f, {0.8f, 1.0f, 1.0f}},  {-3.0f, {0.8f, 1.0f, 1.0f}}, {NAN, {0.8f, 1.0f, 1.0f}},
};

class BodyLod : public BodyDraw, public testing::WithParamInterface<LodCase> {};

TEST_P(BodyLod, CrossFadesToTheNextModel)
{
    BodyInstance& instance = make(threeModelBody());
    instance.draw(drawer, true, false, 0.8f, GetParam().levelOfDetail);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_FLOAT_EQ(alphaOf(slot), GetParam().alphas[slot]) << "model " << slot;
}

INSTANTIATE_TEST_SUITE_P(Levels, BodyLod, testing::ValuesIn(kLodCases));

TEST_F(BodyDraw, AFinerModelShowsFromTheNextFrame)
{
    BodyInstance& instance = make(threeModelBody());
    instance.draw(drawer, true, false, 0.9f, 2.0f);
    EXPECT_EQ(instance.currentModel, 2);
    instance.draw(drawer, true, false, 0.8f, 0.0f);
    EXPECT_FLOAT_EQ(alphaOf(2), 0.8f); // model 2 once more
    EXPECT_FLOAT_EQ(alphaOf(0), 1.0f);
    EXPECT_EQ(instance.currentModel, 0);
    instance.draw(drawer, true, false, 0.7f, 0.0f);
    EXPECT_FLOAT_EQ(alphaOf(0), 0.7f);

    // A shared pass neither switches the model nor uses the slots.
    instance.draw(drawer, true, true, 0.6f, 2.0f);
    EXPECT_EQ(instance.currentModel, 0);
    EXPECT_FLOAT_EQ(alphaOf(2), 0.8f);
}

TEST_F(BodyDraw, APartlyTransparentBodyDrawsOnlyInTheTranslucentPass)
{
    BodyInstance& instance = make(threeModelBody());
    instance.draw(drawer, false, false, 0.5f, 0.0f);
    EXPECT_EQ(pixel(150, 150), kBlack);
    instance.draw(drawer, false, false, 1.0f, 0.0f);
    const u32 opaque = pixel(150, 150);
    EXPECT_TRUE(colourNear(opaque, 0xFFFF0000u, 8)) << std::hex << opaque;

    const f32 black[4] = {0, 0, 0, 1};
    gfx::clear(black, 3);
    instance.draw(drawer, true, false, 1.0f, 0.0f); // opaque parts stay out of the translucent pass
    EXPECT_EQ(pixel(150, 150), kBlack);
    instance.draw(drawer, true, false, 0.5f, 0.0f);
    const u32 blended = pixel(150, 150);
    EXPECT_NE(blended, kBlack);
    EXPECT_LT((blended >> 16) & 0xFF, 0xC0u) << std::hex << blended;
}

TEST_F(BodyDraw, ASharedPassDrawsEveryPartInTheBuiltInMaterial)
{
    BodyInstance::initSharedItem();
    BodyInstance& instance = make(threeModelBody());
    instance.draw(drawer, false, true, 1.0f, 0.0f);
    const u32 shared = pixel(150, 150);
    EXPECT_NE(shared, kBlack);
    EXPECT_FALSE(colourNear(shared, 0xFFFF0000u, 8)) << std::hex << shared;
}

TEST_F(BodyDraw, NothingIsDrawnWithoutModelsAndABonelessPaletteEntryIsTheIdentity)
{
    BodyInstance& bare = make(chainBody(2));
    bare.draw(drawer, false, false, 1.0f, 0.0f);
    EXPECT_EQ(bare.currentModel, 0);

    resbuild::BodyDescription description = chainBody(2);
    description.bones[0].position = {10.0f, 0.0f, 0.0f};
    resbuild::BodyModelDesc model;
    model.parts = {rectanglePart({0, -1}, 100, 100, 200, 200, colourShader(1, 1, 1))};
    description.models = {model};
    BodyInstance& instance = make(description);
    mat44Zero(gfx::g_skinPalette[1]);
    instance.draw(drawer, false, false, 1.0f, 0.0f);
    Matrix44 identity;
    mat44Identity(identity);
    EXPECT_TRUE(mat44Equal(gfx::g_skinPalette[1], identity));
    // Entry 0 undoes the bind pose and applies the posed bone: the bind pose gives the identity.
    EXPECT_TRUE(mat44NearlyEqual(gfx::g_skinPalette[0], identity, 1e-5f));
}

// A bar from (310, 100) to (330, 400) over two bones: the lower half on the root at (320, 100),
// the upper on its child at (320, 300), and the row at the joint shared half and half. The clip
// turns the child a quarter turn anticlockwise, which folds the upper half to the left.
TEST_F(BodyDraw, ABarBentByAClipCoversWhatTheCpuSkinsIt)
{
    resbuild::BodyDescription description = chainBody(2);
    description.bones[0].position = {320.0f, 100.0f, 0.0f};
    description.bones[1].position = {0.0f, 200.0f, 0.0f};
    const f32 rows[4] = {100.0f, 200.0f, 300.0f, 400.0f};
    const f32 weights[4] = {1.0f, 1.0f, 0.5f, 0.0f};
    resbuild::BodyPartDesc bar;
    bar.palette = {0, 1};
    for (int r = 0; r < 4; ++r) {
        bar.vertices.push_back(vertexAt(310.0f, rows[r], weights[r]));
        bar.vertices.push_back(vertexAt(330.0f, rows[r], weights[r]));
    }
    bar.indices = {0, 1, 2, 3, 4, 5, 6, 7};
    bar.shader = colourShader(1, 1, 1);
    resbuild::BodyModelDesc model;
    model.parts = {bar};
    description.models = {model};
    BodyInstance& instance = make(description);
    const Animation* bend = body->addClip(clipOf(1.0f, {constantTrack("b1", 0, turnAboutZ(90))}));
    instance.playAnim(bend, PLAY_IMMEDIATE, 0);
    body->step();
    instance.updatePose(world(), 0.0f);
    instance.draw(drawer, false, false, 1.0f, 0.0f);

    // The same vertices skinned here: the child's share turns about the joint.
    const Vec3 joint = {320.0f, 300.0f, 0.0f};
    Vec3 skinned[8];
    for (int i = 0; i < 8; ++i) {
        const f32 x = i % 2 ? 330.0f : 310.0f;
        const f32 y = rows[i / 2];
        const f32 w = weights[i / 2];
        const Vec3 turned = {joint.x - (y - joint.y), joint.y + (x - joint.x), 0.0f};
        skinned[i] = {w * x + (1.0f - w) * turned.x, w * y + (1.0f - w) * turned.y, 0.0f};
    }
    // The middle of each of the three bands of the bar, and where the upper band was before.
    for (int band = 0; band < 3; ++band) {
        const Vec3* c = &skinned[band * 2];
        const f32 x = (c[0].x + c[1].x + c[2].x + c[3].x) / 4.0f;
        const f32 y = (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0f;
        EXPECT_NE(pixel(int(x), int(y)), kBlack) << "band " << band << " at " << x << ", " << y;
    }
    EXPECT_EQ(pixel(320, 380), kBlack);
    EXPECT_EQ(pixel(260, 150), kBlack);
}

} // namespace
