/*
 * Binds a Material on the test device and reads the outcome back from the device's render states,
 * from the material's StageBinding and from globals such as g_keyLightDirection. A test changes
 * fields of the material and calls bind again, since the states are worked out during bind. The
 * globals a test alters are put back, either by the fixture or by the test itself, so that later
 * tests start from the same values.
 */
#include "tests/render/RenderFixture.h"

#include "platform/gfx/Gpu.h"
#include "render/Frame.h"
#include "render/Light.h"
#include "render/Material.h"

#include <array>
#include <cmath>

using namespace gfx;

namespace {

class MaterialTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        material = {};
        material.reset();
    }
    void TearDown() override
    {
        // The binding is destroyed before the base fixture is taken down, and the glow flag is a
        // global that would otherwise carry over into the next test.
        material.destroyBinding();
        g_glowCapture = false;
        RenderTest::TearDown();
    }
    u32 state(gpu::RenderState s) { return g_gpuDevice->getRenderState(s); }
    // Takes the next free slot, so a test may add up to eight lights. The type must be set before
    // the direction and position, as each setter ignores lights of the wrong type: a directional
    // light keeps only the direction, a point light the position.
    Light* addLight(u32 type, f32 x = 0, f32 y = 0, f32 z = 0)
    {
        Light& light = lights[material.lightCount];
        light.init();
        light.type = type;
        light.setDirection(x, y, z);
        light.setPosition(x, y, z);
        light.setIntensity(1.0f);
        material.lights[material.lightCount++] = &light;
        return &light;
    }

    Material material;
    Light lights[8];
};

} // namespace

TEST_F(MaterialTest, AlphaTestReferenceAndBlendRows)
{
    const struct {
        f32 alphaRef;
        // The reference is scaled to 255 and cut off, not rounded: 0.1 gives 25.5 and so 25.
        u32 expected;
    } refs[] = {{0.1f, 25}, {1.0f, 255}, {0.0f, 0}};
    for (const auto& row : refs) {
        material.alphaRef = row.alphaRef;
        ASSERT_TRUE(material.bind(false));
        EXPECT_EQ(state(gpu::RS_ALPHATESTENABLE), 1u);
        EXPECT_EQ(state(gpu::RS_ALPHAREF), row.expected) << row.alphaRef;
    }
    material.blendMode = 500;
    ASSERT_TRUE(material.bind(false));
    EXPECT_EQ(state(gpu::RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(state(gpu::RS_SRCBLEND), u32(gpu::BLEND_SRCALPHA));
    EXPECT_EQ(state(gpu::RS_DESTBLEND), u32(gpu::BLEND_INVSRCALPHA));
    // The last row above showed the test still enabled with a reference of 0, so it is alphaFunc 0
    // that turns it off.
    material.alphaFunc = 0;
    material.blendMode = 0;
    ASSERT_TRUE(material.bind(false));
    EXPECT_EQ(state(gpu::RS_ALPHATESTENABLE), 0u);
    EXPECT_EQ(state(gpu::RS_ALPHABLENDENABLE), 0u);
}

TEST_F(MaterialTest, GlowCaptureBlendFactor)
{
    g_glowCapture = true;
    // The factor is one byte repeated in all four channels. With the destination factor at zero,
    // the target becomes source times factor: glow 0 gives 0x80, about half, and glow 1.5 gives
    // the full 0xFF.
    const struct {
        f32 glow;
        u32 factor;
    } rows[] = {{0.0f, 0x80808080}, {1.5f, 0xFFFFFFFF}};
    for (const auto& row : rows) {
        material.glow = row.glow;
        ASSERT_TRUE(material.bind(false));
        EXPECT_EQ(state(gpu::RS_BLENDFACTOR), row.factor) << row.glow;
        EXPECT_EQ(state(gpu::RS_SRCBLEND), u32(gpu::BLEND_BLENDFACTOR));
        EXPECT_EQ(state(gpu::RS_DESTBLEND), u32(gpu::BLEND_ZERO));
    }
}

TEST_F(MaterialTest, LightsAreCountedOnlyWithLightingOn)
{
    addLight(kLightDirectional, 0, 1, 0);
    addLight(kLightDirectional, 1, 0, 0);
    addLight(kLightDirectional, 0, 0, -1);
    addLight(kLightDirectional, -1, 0, 0);
    addLight(kLightPoint, 1, 2, 3);
    addLight(kLightAmbient);
    ASSERT_TRUE(material.bind(false));
    StageBinding* binding = material.getStageBinding();
    EXPECT_EQ(binding->directionalLights, 0);
    EXPECT_EQ(binding->pointLights, 0);

    material.flags |= kMaterialLighting;
    ASSERT_TRUE(material.bind(false));
    // Four directional lights were added but only three are counted. The ambient light appears in
    // neither count.
    EXPECT_EQ(binding->directionalLights, 3);
    EXPECT_EQ(binding->pointLights, 1);
    EXPECT_EQ(g_keyLightDirection.y, 1.0f); // the first directional light's

    material.lightCount = 2;
    // Retyping in place leaves the old vector (0, 1, 0) in the first light, so a z of 1 below can
    // only be the fallback direction.
    lights[0].type = kLightPoint;
    lights[1].type = kLightAmbient;
    ASSERT_TRUE(material.bind(false));
    EXPECT_EQ(binding->directionalLights, 0);
    EXPECT_EQ(binding->pointLights, 1);
    EXPECT_EQ(g_keyLightDirection.z, 1.0f); // none: straight up
}

TEST_F(MaterialTest, LayerCountAndTextureFactor)
{
    const s32 saved = g_combinerStageMax;
    // The limit is a global, lowered here so that five layers are cut to three. The checks are
    // EXPECTs, so the line restoring it runs even when one fails.
    g_combinerStageMax = 3;
    EXPECT_EQ(material.setLayerCount(5), 3);
    EXPECT_EQ(material.layerCount, 3);
    g_combinerStageMax = saved;
    const f32 colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    // Alpha sits in the top byte, then red, green and blue. Here 0.5 rounds up to 0x80, unlike the
    // alpha reference, which is cut off.
    EXPECT_EQ(packArgb(colour), 0xFFFF8000u);
}

TEST_F(MaterialTest, DestroyingTheBindingForgetsTheCurrentMaterial)
{
    {
        Material local = {};
        local.reset();
        ASSERT_TRUE(local.bind(false));
        EXPECT_EQ(g_currentMaterial, &local);
        // Has to happen before the scope ends, because g_currentMaterial holds the address of this
        // local.
        local.destroyBinding();
    }
    EXPECT_EQ(g_currentMaterial, nullptr) << "left pointing at a material that is gone";
    ASSERT_TRUE(material.bind(false));
    Material other = {};
    other.reset();
    other.destroyBinding(); // another material's end leaves the current one alone
    EXPECT_EQ(g_currentMaterial, &material);
}

TEST_F(MaterialTest, TextureCoordinateTypesFillTheStageMatrices)
{
    makeSmallTexture(textures[0], 2, 1, std::array<u32, 2>{0xFFFFFFFF, 0xFF000000}.data());
    material.setStage(0, &textures[0].record, 13, 0x101);
    material.setStage(1, &textures[0].record, 8, 0x101);
    material.stageCount = 2;
    ASSERT_TRUE(material.bind(false));
    StageBinding* binding = material.getStageBinding();
    EXPECT_EQ(binding->texelSize[0][0], 2);
    EXPECT_EQ(binding->texelSize[0][1], 1);
    EXPECT_EQ(binding->cameraPositionFlag, 1);
    EXPECT_EQ(binding->textureMatrixUpload, 1);
    EXPECT_EQ(binding->texCoordTypes[0], 13u);
    // Without stages the next bind must clear the upload flag again, so it cannot stick from an
    // earlier bind.
    material.stageCount = 0;
    ASSERT_TRUE(material.bind(false));
    EXPECT_EQ(binding->textureMatrixUpload, 0);
}

using MaterialDeathTest = MaterialTest;

TEST_F(MaterialDeathTest, UnknownTextureCoordinateType)
{
    material.setStage(0, nullptr, 15, 0x101);
    material.stageCount = 1;
    EXPECT_EXIT(material.bind(false), testing::ExitedWithCode(3), "Texture coordinate type not supported.");
}

TEST(LightingRampTest, LastRowInsetsByHalfATexel)
{
    const Vec3 saved = g_keyLightDirection;
    // The key light direction is a global, set for this call and put back at the end.
    g_keyLightDirection = {0.0f, 0.0f, 1.0f};
    Matrix44 m;
    lightingRampMatrix(m, Vec3{0.0f, 0.0f, 1.0f}, 64, 32);
    // Half a texel of 64 is 0.5 / 64 = 0.0078125. With the scale of 63/64 below, 0 to 1 lands on
    // 0.5/64 to 63.5/64, the centres of the first and last texels. The second value is 0.5 + 0.5 /
    // 32.
    EXPECT_FLOAT_EQ(m.m[3][0], 0.0078125f);
    EXPECT_FLOAT_EQ(m.m[3][1], 0.515625f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_FLOAT_EQ(m.m[2][0], 63.0f / 64.0f);
    EXPECT_FLOAT_EQ(m.m[2][1], 0.5f * 31.0f / 32.0f);
    g_keyLightDirection = saved;
}
