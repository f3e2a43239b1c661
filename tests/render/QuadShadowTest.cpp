/*
 * Checks ground shadows from their geometry up to the pixels they darken, with a simple box
 * standing in for the object that casts. A shadow is given a caster, isVisible grows its box and
 * yields a distance, computeProjection builds the light's view and the texture matrix,
 * renderTexture draws the caster into the shadow's texture, and render lays the quad on the
 * ground. The numeric tests stop at the matrices, boxes and blend terms, while the pixel tests go
 * through the whole chain in that order. Options, the shared caster item and the shadow darkness
 * are global, so the fixtures put back what their tests change.
 */
#include "tests/render/RenderFixture.h"

#include "core/DebugOption.h"
#include "render/Frame.h"
#include "render/RenderOptions.h"
#include "render/Texture.h"
#include "scene/draw/LevelMeshInstance.h"
#include "scene/draw/QuadShadow.h"
#include "scene/draw/RenderItem.h"
#include "scene/draw/Renderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using namespace gfx;

// A box that casts: its bounds, and its twelve triangles drawn with the shared caster item in
// the caster pass.
class BoxCaster : public zym::Renderable {
public:
    explicit BoxCaster(const Aabb& bounds) : bounds(bounds)
    {
        // 36 and 8 are the sizes of the index and vertex arrays in Geometry and have to change
        // along with them.
        linkGeometry(geometry, 4, 36, 8);
        for (int corner = 0; corner < 8; ++corner) {
            BatchVertex& vertex = geometry.vertices[corner];
            // The bits of the corner number choose the side: bit 0 for x, bit 1 for y, bit 2 for
            // z. Corner 5 is at max x, min y, max z.
            vertex.position[0] = corner & 1 ? bounds.max.x : bounds.min.x;
            vertex.position[1] = corner & 2 ? bounds.max.y : bounds.min.y;
            vertex.position[2] = corner & 4 ? bounds.max.z : bounds.min.z;
            vertex.colour = 0xFFFFFFFF;
        }
        // Corners are listed around the edge of a face, hence 0, 1, 3, 2: in plain numeric order
        // the outline would cross itself.
        const u16 faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        for (int f = 0; f < 6; ++f) {
            // Splits the face along the diagonal from its first to its third corner. The first
            // face becomes 0-1-3 and 0-3-2.
            const u16 quad[6] = {faces[f][0], faces[f][1], faces[f][2],
                                 faces[f][0], faces[f][2], faces[f][3]};
            std::copy(quad, quad + 6, geometry.indices + f * 6);
        }
        renderBounds = bounds;
    }

    int getCells(zym::Cell* const*& cells) const override
    {
        // The caster belongs to no cell, so the list is null and the count zero.
        cells = nullptr;
        return 0;
    }
    const Aabb& getBounds() const override { return bounds; }
    void draw(s32 pass) override
    {
        // Recorded before the early return, so a call for an unexpected pass shows up in the test
        // as well.
        passes.push_back(pass);
        if (pass != kPassShadowCaster)
            return;
        Matrix44 identity;
        mat44Identity(identity);
        // The vertices are already in world coordinates, so a world matrix left from an earlier
        // draw would displace the box.
        setWorld(identity);
        casterRenderItem().draw({kDrawFromMemory, {}, &geometry.block, nullptr}, false);
    }

    // The caster owns its geometry and is drawn straight from this memory, so it has to stay alive
    // while it is being drawn.
    struct Geometry {
        GeometryBlock block;
        u16 indices[36];
        BatchVertex vertices[8];
    };
    Aabb bounds;
    Geometry geometry;
    std::vector<s32> passes;
};

constexpr Aabb kCasterBox = {{-0.5f, -0.5f, 1.0f}, {0.5f, 0.5f, 2.0f}};

// A dynamic shadow of the caster, its projection computed; with a texture when asked.
void castFrom(QuadShadow& shadow, BoxCaster& caster, f32 radius, bool textured)
{
    shadow.caster = &caster;
    shadow.dynamic = 1;
    shadow.radius = radius;
    // The texture has to exist before the projection is computed: with one the shadow is projected
    // along the light, without one straight down.
    if (textured)
        shadow.createTexture();
    // Cleared so that a test can see computeProjection set it.
    shadow.changed = 0;
    shadow.computeProjection();
}

Vec3 mapped(const Matrix44& m, const Vec3& p)
{
    Vec3 out;
    transformPoint3(out, m, p);
    return out;
}

// The options these tests change, back at their defaults afterwards.
class ShadowOptions : public testing::Test {
protected:
    void TearDown() override
    {
        // These are process-wide values, and one left changed would alter the tests that follow.
        // The caster item is set up again for the same reason.
        g_optionCharacterShadows->setValue(1);
        g_optionQuadShadows->setValue(1);
        g_optionShadowAlpha->setValue(38);
        g_reducedDevicePath = false;
        casterRenderItem().init();
    }
};

using QuadShadowTest = ShadowOptions;

TEST_F(QuadShadowTest, IsVisibleUpToItsMaximumDistanceFromTheGrownCasterBox)
{
    BoxCaster caster(kCasterBox);
    QuadShadow shadow;
    shadow.caster = &caster;
    f32 distance = 0.0f;
    // The box grows 2 down and up: z -1 .. 4, centre at z 1.5.
    EXPECT_TRUE(shadow.isVisible({0, 0, 26.5f}, distance));
    // 26.5 - 1.5 = 25 is still visible, so the limit is inclusive; a hundredth further out the
    // shadow is gone.
    EXPECT_EQ(distance, 25.0f);
    EXPECT_EQ(shadow.box.min.z, -1.0f);
    EXPECT_EQ(shadow.box.max.z, 4.0f);
    EXPECT_FALSE(shadow.isVisible({0, 0, 26.51f}, distance));

    shadow.frozen = 1;
    // The centre is at (11, 11, 0), 20 units from the eye and within range. Had the box been
    // rebuilt from the caster, its minimum x would be near the origin and not 10.
    shadow.box = {{10, 10, 0}, {12, 12, 0}};
    EXPECT_TRUE(shadow.isVisible({11, 11, 20}, distance)) << "a frozen shadow keeps its box";
    EXPECT_EQ(shadow.box.min.x, 10.0f);
}

TEST_F(QuadShadowTest, TexturedShadowsAloneGoWhenCharacterShadowsAreOff)
{
    BoxCaster caster(kCasterBox);
    QuadShadow textured, plain;
    textured.caster = plain.caster = &caster;
    textured.createTexture();
    ASSERT_TRUE(textured.hasTexture());
    EXPECT_EQ(textured.textureForQuad, textured.texture);
    EXPECT_EQ(textured.texture->width, 64);
    g_optionCharacterShadows->setValue(0);
    // The eye is 1.5 units from the box centre, so distance cannot be the reason when the textured
    // shadow disappears.
    f32 distance = 0.0f;
    EXPECT_FALSE(textured.isVisible({0, 0, 3}, distance));
    EXPECT_TRUE(plain.isVisible({0, 0, 3}, distance));
    g_optionCharacterShadows->setValue(1);
    EXPECT_TRUE(textured.isVisible({0, 0, 3}, distance));
}

TEST_F(QuadShadowTest, TheProjectionLooksAtTheCasterFromTheLight)
{
    BoxCaster caster(kCasterBox);
    QuadShadow shadow;
    castFrom(shadow, caster, 3.0f, true);
    EXPECT_EQ(shadow.changed, 1);

    const Vec3 centre = {0, 0, 1.5f};
    // The caster's centre has to land in the middle of the texture.
    const Vec3 texel = mapped(shadow.textureMatrix, centre);
    EXPECT_NEAR(texel.x, 0.5f, 1e-5f);
    EXPECT_NEAR(texel.y, 0.5f, 1e-5f);
    // Along the light, a point keeps its texel: the ground under the caster takes its shadow.
    const Vec3 ground = centre - g_shadowDirection * (1.5f / g_shadowDirection.z);
    // The step along the light is scaled by 1.5 / z so that the point drops from height 1.5 to
    // exactly 0.
    const Vec3 groundTexel = mapped(shadow.textureMatrix, ground);
    EXPECT_NEAR(groundTexel.x, 0.5f, 1e-5f);
    EXPECT_NEAR(groundTexel.y, 0.5f, 1e-5f);
    // A point up and to +x of the caster lands above and right of the centre on the texture.
    const Vec3 side = mapped(shadow.textureMatrix, centre + Vec3{0, 0, 0.5f});
    EXPECT_LT(side.y, 0.5f) << "v runs down from the top row";

    Matrix44 lightClip;
    // Points are row vectors here, so the view comes first in the product and the projection
    // second.
    mat44Multiply(lightClip, shadow.view, shadow.projection);
    for (int corner = 0; corner < 8; ++corner) {
        Vec3 p;
        aabbCorner(p, corner, kCasterBox);
        const Vec3 clip = mapped(lightClip, p);
        // A corner outside these ranges would be clipped from the texture and leave a gap in the
        // shadow.
        EXPECT_GT(clip.z, 0.0f) << "corner " << corner << " inside the depth range";
        EXPECT_LT(clip.z, 1.0f) << "corner " << corner;
        EXPECT_LT(std::max(std::fabs(clip.x), std::fabs(clip.y)), 1.0f) << "corner " << corner;
    }
    // The box grew around the caster and reaches back to where the light's view ends.
    const Vec3 reach = centre - g_shadowDirection * 9.0f;
    // The top stays at the grown caster box, 2 + 2 = 4. The reach of 9 is three times the radius,
    // as is the 6 for a radius of 2 in the straight-down test.
    EXPECT_EQ(shadow.box.max.z, 4.0f);
    EXPECT_NEAR(shadow.box.min.z, reach.z, 1e-4f);
    EXPECT_NEAR(shadow.box.min.x, reach.x, 1e-4f);
    // Shadows fall towards -x, so the box is extended on that side and keeps the caster's own edge
    // on this one.
    EXPECT_EQ(shadow.box.max.x, 0.5f);
}

TEST_F(QuadShadowTest, AnUntexturedDynamicShadowKeepsTheCastersFootAndLooksStraightDown)
{
    BoxCaster caster(kCasterBox);
    QuadShadow shadow;
    castFrom(shadow, caster, 2.0f, false);
    // The box is 1 high, so the kept part runs from 1 to 1.375 and its centre is at 1.1875. Three
    // radii of 2 below that put the bottom at -4.8125.
    const f32 centreZ = (1.0f + 1.375f) * 0.5f; // 37.5 % of the caster's height kept
    EXPECT_FLOAT_EQ(shadow.box.max.z, 1.375f);
    EXPECT_FLOAT_EQ(shadow.box.min.z, centreZ - 6.0f);
    // The same texel at three heights means the projection runs vertically.
    for (f32 z : {-3.0f, 0.0f, 1.0f}) {
        const Vec3 texel = mapped(shadow.textureMatrix, {0, 0, z});
        EXPECT_NEAR(texel.x, 0.5f, 1e-5f) << z;
        EXPECT_NEAR(texel.y, 0.5f, 1e-5f) << z;
    }

    QuadShadow frozen;
    frozen.caster = &caster;
    frozen.frozen = 1;
    frozen.box = {{1, 1, 1}, {2, 2, 2}};
    frozen.changed = 0;
    // For a frozen shadow this call leaves the box, the changed flag and the initial identity
    // texture matrix as they were.
    frozen.computeProjection();
    EXPECT_EQ(frozen.box.max.x, 2.0f);
    EXPECT_EQ(frozen.changed, 0);
    EXPECT_TRUE(mat44Equal(frozen.textureMatrix, kIdentityTextureMatrix));
}

struct TermsCase {
    s32 blendMode;
    bool textured;
    f32 opacity;
    ShadowBlendTerms expected;
};

// Without a texture the mode picks the blend code and the opacity travels in the factor's alpha.
// With one, both are ignored: the code is 4 and the factor opaque black.
const TermsCase kTermsCases[] = {
    {0, false, 0.5f, {10, kOpSelectArg2, {1, 1, 1, 0.5f}}},
    {1, false, 0.5f, {0, kOpSelectArg2, {1, 1, 1, 0.5f}}},
    {2, false, 0.25f, {4, kOpSelectArg2, {1, 1, 1, 0.25f}}},
    {3, false, 0.5f, {5, kOpSelectArg2, {1, 1, 1, 0.5f}}},
    {9, false, 0.5f, {4, kOpSelectArg2, {1, 1, 1, 0.5f}}}, // outside the table: mode 2
    {0, true, 0.5f, {4, kOpSelectArg1, {0, 0, 0, 1}}},
    {3, true, 0.1f, {4, kOpSelectArg1, {0, 0, 0, 1}}},
};

TEST_F(QuadShadowTest, BlendTermsFollowTheModeUnlessTheShadowHasATexture)
{
    for (const TermsCase& c : kTermsCases) {
        // A new shadow for each row, so a texture made for one row cannot affect the next.
        QuadShadow shadow;
        shadow.blendMode = c.blendMode;
        shadow.opacity = c.opacity;
        if (c.textured)
            shadow.createTexture();
        const ShadowBlendTerms terms = shadow.blendTerms();
        SCOPED_TRACE(testing::Message() << "mode " << c.blendMode << (c.textured ? ", textured" : ""));
        EXPECT_EQ(terms.blendCode, c.expected.blendCode);
        EXPECT_EQ(terms.colourOp, c.expected.colourOp);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(terms.factor[i], c.expected.factor[i]) << i;
        // The layer's blend code must agree with the terms, textured rows included.
        EXPECT_EQ(u32(shadow.layerBlendCode()), c.expected.blendCode);
    }
}

// A projector's texture matrix maps its cube onto the texture: the centre to (0.5, 0.5) whatever
// the turn. A texture handed in is projected; once none is, the projector's own target is.
TEST_F(QuadShadowTest, AProjectorMapsItsCubeOntoTheTextureItIsGiven)
{
    Matrix44 world;
    mat44FromQuat(world, {0.0f, 0.0f, 0.70710677f, 0.70710677f}); // a quarter turn about z
    // The translation sits in the fourth row, which places the cube's centre at (5, 0, 1).
    world.setRow(3, {5.0f, 0.0f, 1.0f});
    gfx::TextureRecord given = {};
    QuadShadow projector;
    projector.changed = 0;
    // The last argument arrives as a float and is truncated towards zero: -2.5 becomes mode -2,
    // where rounding down would give -3.
    projector.updateProjector(world, &given, 0.75f, -2.5f);
    EXPECT_EQ(projector.textureForQuad, &given);
    EXPECT_EQ(projector.texture, nullptr);
    EXPECT_EQ(projector.blendMode, -2);
    EXPECT_EQ(projector.opacity, 0.75f);
    EXPECT_EQ(projector.changed, 1);
    const Vec3 centre = mapped(projector.textureMatrix, {5.0f, 0.0f, 1.0f});
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    // The quarter turn carries the cube's x axis onto world +y. Half a unit along it reaches the
    // face of the cube, which is the texture's edge at u = 1.
    const Vec3 side = mapped(projector.textureMatrix, {5.0f, 0.5f, 1.0f}); // the turned x axis
    EXPECT_NEAR(side.x, 1.0f, 1e-5f);
    EXPECT_NEAR(projector.box.max.x, 5.5f, 1e-5f);

    // With no texture handed in, the projector makes its own target and projects that.
    projector.updateProjector(world, nullptr, 1.0f, 2.0f);
    ASSERT_NE(projector.texture, nullptr);
    EXPECT_EQ(projector.textureForQuad, projector.texture);
    projector.updateProjector(world, &given, 1.0f, 2.0f);
    EXPECT_EQ(projector.textureForQuad, &given) << "a texture handed in again wins over its own";
}

// The darkness is the option as a percentage, doubled on the reduced path: 38 gives 0.38 or 0.76.
struct DarknessCase {
    s32 alphaOption;
    bool reduced;
    f32 darkness;
};

TEST_F(QuadShadowTest, RenderingTheTextureSetsTheDarkness)
{
    const DarknessCase cases[] = {
        {38, false, 0.38f}, {38, true, 0.76f}, {0, false, 0.0f}, {100, false, 1.0f}};
    for (const DarknessCase& c : cases) {
        QuadShadow shadow;
        EXPECT_FALSE(shadow.renderTexture()) << "no texture yet";
        shadow.createTexture();
        g_optionShadowAlpha->setValue(c.alphaOption);
        g_reducedDevicePath = c.reduced;
        // No row expects -1, so a match proves that renderTexture wrote the value, which matters
        // most for the row expecting 0.
        g_shadowAlpha = -1.0f;
        EXPECT_TRUE(shadow.renderTexture());
        EXPECT_FLOAT_EQ(g_shadowAlpha, c.darkness) << c.alphaOption << (c.reduced ? " reduced" : "");
    }
}

// A box caster 1 x 1 x 1 above white ground at z 0, seen from straight above through an
// orthographic view 8 x 6 units wide: x -4 .. 4 and y -3 .. 3 on the 640 x 480 screen.
class ShadowPixelTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        const f32 white[4] = {1, 1, 1, 1};
        beginOverlayFrame(white);
        setViewport(0, 0, 640, 480); // what a render target's pop goes back to
        // The part of the setup that the tests share; the texture and projection are left to
        // castAndDraw, which needs them in a fixed order.
        shadow.caster = &caster;
        shadow.dynamic = 1;
        shadow.drawAsQuad = 1;
        shadow.radius = 3.0f;
        shadow.groundHeight = 0.0f;
    }
    void TearDown() override
    {
        endFrame();
        // This fixture derives from RenderTest and not from ShadowOptions, so it has to restore
        // the options itself.
        g_optionQuadShadows->setValue(1);
        g_optionShadowAlpha->setValue(38);
        casterRenderItem().init();
        shadow.caster = nullptr;
        RenderTest::TearDown();
    }

    // What the gather does for a dynamic shadow, then the quad in the transparent pass.
    void castAndDraw()
    {
        f32 distance = 0.0f;
        // This call grows the box and fills in the distance that the render item needs later. A
        // failed assertion leaves this helper but not the calling test, whose pixel checks still
        // run.
        ASSERT_TRUE(shadow.isVisible({0, 0, 10}, distance));
        shadow.createTexture();
        shadow.computeProjection();
        ASSERT_TRUE(shadow.renderTexture());
        Matrix44 view;
        // Set once the caster has been drawn from the light, so that the quad is seen through the
        // main camera.
        mat44LookAt(view, {0, 0, 10}, {0, 0, 0}, {0, 1, 0});
        setView(view);
        // The ground is 10 units below the eye, inside the depth range of 1 to 20.
        setOrtho(-4, 4, -3, 3, -1, -20);
        shadow.render(kPassTransparent, {&shadow, shadow.sortKey(), distance});
    }
    // 640 / 8 and 480 / 6 both give 80 pixels per unit. Rows count from the top, so y is flipped:
    // (0, 0) is pixel (320, 240) and (2, 2) is (480, 80).
    u32 groundPixel(f32 x, f32 y) { return targetPixel(int((x + 4.0f) * 80.0f), int((3.0f - y) * 80.0f)); }

    // Declared before the shadow, so it is destroyed after the shadow that points to it.
    BoxCaster caster{kCasterBox};
    QuadShadow shadow;
};

TEST_F(ShadowPixelTest, TheBoxDarkensTheGroundWhereTheLightThrowsIt)
{
    castAndDraw();
    // Drawn exactly once and for the caster pass alone; the main view never draws the box, so it
    // cannot cover the ground pixels.
    EXPECT_EQ(caster.passes, std::vector<s32>{kPassShadowCaster});
    // The light comes from +x, +y and above: the box's shadow falls 0.6 .. 1.2 units towards -x
    // and 0.2 .. 0.4 towards -y.
    // (The frame's alpha blends too; only the colour is looked at.)
    EXPECT_TRUE(colourNear(groundPixel(-0.9f, -0.3f) | 0xFF000000, 0xFF9E9E9E, 3)) << "darkened by 38 %";
    // The box's lower face lands on x -1.1 to -0.1 and y -0.7 to 0.3, its upper face on x -1.7 to
    // -0.7 and y -0.9 to 0.1. This point is under the lower face only. White darkened by 38 % is
    // 255 x 0.62 = 158, or 0x9E.
    EXPECT_TRUE(colourNear(groundPixel(-0.2f, -0.2f) | 0xFF000000, 0xFF9E9E9E, 3)) << "under the low corner";
    EXPECT_EQ(groundPixel(-0.9f, 0.6f), 0xFFFFFFFFu) << "beside the shadow, inside the quad";
    EXPECT_EQ(groundPixel(-0.9f, -1.2f), 0xFFFFFFFFu) << "beside the shadow, on the other side";
    EXPECT_EQ(groundPixel(-3.0f, -1.2f), 0xFFFFFFFFu) << "past the texture's clear border";
    EXPECT_EQ(groundPixel(2.0f, 2.0f), 0xFFFFFFFFu) << "outside the quad";
    EXPECT_EQ(groundPixel(0.3f, 0.3f), 0xFFFFFFFFu) << "on the lit side of the box";
}

TEST_F(ShadowPixelTest, NothingIsDrawnWhileQuadShadowsAreOff)
{
    g_optionQuadShadows->setValue(0);
    // Visibility and the shadow texture do not depend on this option, as the assertions inside
    // still hold; it is the quad that is left out.
    castAndDraw();
    EXPECT_EQ(groundPixel(-0.9f, -0.3f), 0xFFFFFFFFu);
}

TEST_F(ShadowPixelTest, TheRenderTargetGoesWithTheShadow)
{
    auto owned = std::make_unique<QuadShadow>();
    owned->caster = &caster;
    owned->createTexture();
    owned->computeProjection();
    ASSERT_TRUE(owned->renderTexture());
    // Kept for comparing addresses after the shadow is gone; it must not be dereferenced then.
    TextureRecord* target = owned->texture;
    // Taken by reference, so the search after the reset sees the current list and not a copy from
    // before it.
    std::vector<TextureRecord*>& live = liveTextures();
    EXPECT_NE(std::find(live.begin(), live.end(), target), live.end()) << "made at its first render";
    owned.reset();
    EXPECT_EQ(std::find(live.begin(), live.end(), target), live.end());
}

} // namespace
