/*
 * Checks how a render item turns a surface shader record into a material, and how shadows extend
 * that material when the item is drawn. Most tests describe a record, wrap it in a BuiltShader,
 * build the item through setShader and applyMaterial, and read the resulting stages, flags and
 * colours. A finished build stays valid until the shader changes, invalidate is called or
 * setLights meets an animated shader, so tests that change global state must ask for a new build.
 * Later tests check the bounds of stored records, texture lookup by name and loading; the shadow
 * and load tests need a running device.
 */
#include "tests/render/RenderFixture.h"
#include "tests/render/SurfaceShaders.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"

#include "core/DebugOption.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "render/Frame.h"
#include "render/RenderOptions.h"
#include "render/RenderTarget.h"
#include "render/ShaderProgram.h"
#include "scene/draw/FallbackShadows.h"
#include "scene/draw/QuadShadow.h"
#include "tools/resbuild/SurfaceWriter.h"

#include <array>
#include <cmath>
#include <cstring>

using namespace gfx;

namespace {

// Runs a block on the layer-blend path, with its stage limit, and goes back to stage mode.
struct LayerBlendPath {
    // The limit is saved in the initialiser list, before the body overwrites it. A build reads
    // these globals, so the guard must exist before applyMaterial runs, and an item built earlier
    // needs invalidate first.
    LayerBlendPath() : savedLimit(g_combinerStageMax)
    {
        g_reducedDevicePath = true;
        g_combinerStageMax = 7;
    }
    ~LayerBlendPath()
    {
        // Set to false, not to a saved value, so guards must not be nested: the inner one would
        // end the outer one's path early.
        g_reducedDevicePath = false;
        g_combinerStageMax = savedLimit;
    }
    s32 savedLimit;
};

// Items built without a device: the stage limits are those of a device in stage mode.
class RenderItemTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The limit is a global shared with tests that run a real device, so it is put back
        // afterwards. A LayerBlendPath inside a test is destroyed before TearDown and restores 8
        // first.
        savedLimit = g_combinerStageMax;
        g_combinerStageMax = 8;
    }
    void TearDown() override { g_combinerStageMax = savedLimit; }
    s32 savedLimit = 0;
};

// Builds the item at once and returns it, so that a check can be chained to the call. The item
// goes on referring to the shader's record, so the BuiltShader must outlive every later use of the
// item. Calling it again with another shader rebuilds the same item.
RenderItem& built(RenderItem& item, BuiltShader& shader)
{
    item.setShader(&shader.shader());
    item.applyMaterial();
    return item;
}

struct AlphaCase {
    f32 alphaScale;
    f32 reference;
    f32 expectedScale;
    f32 expectedReference; // in the record, after the build
};

const AlphaCase kAlphaCases[] = {
    {1.0f, 0.5f, 1.0f, 0.5f}, {1.5f, 0.5f, 1.0f, 0.5f},  {-0.5f, 0.5f, 0.0f, 0.5f},
    {0.5f, 1.5f, 0.5f, 1.0f}, {0.5f, -2.0f, 0.5f, 0.0f},
};

TEST_F(RenderItemTest, AlphaScaleAndReferenceAreClampedOnlyOutsideTheirRange)
{
    for (const AlphaCase& c : kAlphaCases) {
        resbuild::SurfaceShaderDesc recipe = plainDesc(0, {0xFFFFFFFF});
        recipe.alphaReference = c.reference;
        recipe.alphaCompare = 500;
        BuiltShader shader(recipe);
        RenderItem item;
        item.setAlphaScale(c.alphaScale);
        built(item, shader);
        EXPECT_EQ(item.alphaScale, c.expectedScale) << c.alphaScale;
        // The build writes the clamped reference back into the shader record, so the change is
        // visible to whatever else uses that record. The clamped scale stays in the item.
        EXPECT_EQ(shader.shader().alphaReference, c.expectedReference) << c.reference;
        // The material's reference is the product of the two clamped values: scale 0.5 with
        // reference 1.5 gives 0.5 x 1 = 0.5, and scale 1.5 with reference 0.5 gives 1 x 0.5 = 0.5.
        EXPECT_FLOAT_EQ(item.material.alphaRef, c.expectedScale * c.expectedReference);
        EXPECT_EQ(item.material.alphaFunc, 5u); // automatic
    }
}

struct BlendCase {
    const char* what;
    u32 blendCode;
    f32 fade;
    f32 opacity;
    u32 depthWriteMode;
    u32 expectedBlend;
    bool translucent;
    bool faded;
    bool depthWrite;
};

// With the automatic code 500, fade and opacity both lead to blend mode 4 but differ otherwise.
// Fade 0.9 marks the item as faded and keeps depth writing; opacity 0.5 marks it as translucent
// and turns depth writing off. The last two rows show depth write modes 1 and 7 overriding what
// the blend code would give.
const BlendCase kBlendCases[] = {
    {"automatic, opaque", 500, 1.0f, 1.0f, 0, 0, false, false, true},
    {"automatic, faded", 500, 0.9f, 1.0f, 0, 4, false, true, true},
    {"automatic, half opaque", 500, 1.0f, 0.5f, 0, 4, true, false, false},
    {"code 3 becomes 5", 3, 1.0f, 1.0f, 0, 5, true, false, false},
    // Resolving marks the item translucent after depth writing was decided from the code list.
    {"another code is translucent", 2, 1.0f, 1.0f, 0, 2, true, false, true},
    {"code 0 is off", 0, 1.0f, 1.0f, 0, 0, false, false, true},
    {"depth write always", 5, 1.0f, 1.0f, 1, 5, true, false, true},
    {"depth write never", 500, 1.0f, 1.0f, 7, 0, false, false, false},
};

TEST_F(RenderItemTest, BlendCodeTranslucencyAndDepthWrite)
{
    for (const BlendCase& c : kBlendCases) {
        resbuild::SurfaceShaderDesc recipe = plainDesc(0, {0xFFFFFFFF});
        recipe.blendCode = c.blendCode;
        recipe.opacity = c.opacity;
        recipe.depthWriteMode = c.depthWriteMode;
        BuiltShader shader(recipe);
        RenderItem item;
        // Set before the build, which reads the fade to choose the blend mode.
        item.setFade(c.fade);
        built(item, shader);
        EXPECT_TRUE(item.materialValid) << c.what;
        EXPECT_EQ(item.material.blendMode, c.expectedBlend) << c.what;
        EXPECT_EQ(item.translucent, c.translucent) << c.what;
        EXPECT_EQ(item.faded, c.faded) << c.what;
        EXPECT_EQ((item.material.flags & kMaterialDepthWrite) != 0, c.depthWrite) << c.what;
    }
}

TEST_F(RenderItemTest, LayerAlphaCountsOnlyForTheLayersTheTypeInspects)
{
    resbuild::SurfaceShaderDesc recipe = plainDesc(3, {0xFFFFFFFF, 0xFFFFFFFF});
    recipe.layers[0].samplingFlags = 0x111; // a texture with alpha
    BuiltShader detail(recipe);
    RenderItem item;
    EXPECT_FALSE(built(item, detail).translucent); // stage mode inspects no layer
    {
        LayerBlendPath path;
        // The earlier build was made in stage mode and is still valid, so it has to be dropped
        // before the other path can give its own answer. isTranslucent is then asked without an
        // applyMaterial in between, and so has to bring the answer up to date itself.
        item.invalidate();
        EXPECT_TRUE(item.isTranslucent()); // the layer-blend path inspects the first
    }
    recipe.type = 0;
    BuiltShader basic(recipe);
    // The guard's scope has ended, so this build is in stage mode again. Type 0 inspects its layer
    // there, unlike type 3 above, although the layer data is the same.
    EXPECT_TRUE(built(item, basic).translucent);
}

TEST_F(RenderItemTest, ColoursGoToTheMaterialAndTheSettersAnswerThePrevious)
{
    resbuild::SurfaceShaderDesc recipe = plainDesc(0, {});
    recipe.colour = {0.1f, 0.2f, 0.3f};
    recipe.alternateColour = {0.4f, 0.5f, 0.6f};
    recipe.thirdColour = {0.7f, 0.8f, 0.9f};
    // Without the second flag the colours could not be expected to arrive as written; with it the
    // checks below compare exact values.
    recipe.flags |= kShaderAlternateColour | kShaderNoColourHalving;
    BuiltShader shader(recipe);
    RenderItem item;
    built(item, shader);
    EXPECT_EQ(item.material.lightScaleA[1], 0.5f); // the alternate colour
    EXPECT_EQ(item.material.lightScaleB[2], 0.3f);
    EXPECT_EQ(item.material.ambientColour[0], 0.7f);
    EXPECT_EQ(item.material.ambientColour[3], 1.0f);
    EXPECT_TRUE(item.material.flags & kMaterialNoColourHalving);

    const f32 red[3] = {1.0f, 0.0f, 0.0f};
    f32 previous[3];
    // The setter hands back the old colour and writes the new one to the shader record and to the
    // material. No applyMaterial follows, so the material has to be current as soon as the setter
    // returns.
    item.setColour(red, previous);
    EXPECT_EQ(previous[1], 0.2f);
    EXPECT_EQ(shader.shader().colour[0], 1.0f);
    EXPECT_EQ(item.material.lightScaleB[0], 1.0f);
    item.setAlternateColour(red, previous);
    EXPECT_EQ(previous[0], 0.4f);
    EXPECT_EQ(item.material.lightScaleA[0], 1.0f);
    item.setThirdColour(red, previous);
    EXPECT_EQ(previous[2], 0.9f);
    EXPECT_EQ(item.material.ambientColour[1], 0.0f);
}

TEST_F(RenderItemTest, MaterialClockWrapsIntoOneDay)
{
    // 86399.9 + 0.2 passes the 86400 seconds of a day and comes out near 0.1; below, 0.5 - 1 comes
    // out near 86399.5. Near the end of the day neighbouring floats are about 0.008 apart, which
    // is why the tolerance is 0.01.
    setMaterialClock(86399.9f);
    advanceMaterialClock(0.2f);
    EXPECT_NEAR(getMaterialClock(), 0.1f, 0.01f);
    setMaterialClock(0.5f);
    advanceMaterialClock(-1.0f);
    EXPECT_NEAR(getMaterialClock(), 86399.5f, 0.01f);
    // The clock is global, so it is reset for the tests that follow.
    setMaterialClock(0.0f);
}

TEST_F(RenderItemTest, AnimatedLayersFollowTheClockAndRebuildOnEveryBind)
{
    resbuild::SurfaceShaderDesc recipe = plainDesc(3, {0xFFFFFFFF, 0xFFFFFFFF});
    recipe.layers[0].uScrollSpeed = 2.0f;
    recipe.layers[0].vOffset = 0.25f;
    recipe.layers[1].frameSpeed = 10.0f;
    BuiltShader shader(recipe);
    // At 1.75 seconds a scroll speed of 2 gives 3.5, of which the fraction 0.5 is kept, while a
    // frame speed of 10 gives frame 17.5, which is not wrapped. Both products are exact in
    // floating point.
    setMaterialClock(1.75f);
    RenderItem item;
    built(item, shader);
    EXPECT_EQ(shader.shader().animated, 1u);
    const f32* m = item.material.stages[0].textureMatrix;
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m[12], 0.5f); // fraction of 1.75 x 2
    EXPECT_FLOAT_EQ(m[13], 0.25f);
    EXPECT_FLOAT_EQ(item.material.stages[1].frame, 17.5f);
    EXPECT_EQ(item.material.stages[1].textureMatrix, nullptr); // no transform: no matrix

    // Shown to be valid first, so that the false after setLights can only come from setLights.
    EXPECT_TRUE(item.materialValid);
    item.setLights(nullptr, &shader.shader()); // the same shader, animated: rebuilt
    EXPECT_FALSE(item.materialValid);

    BuiltShader still(plainDesc(3, {0xFFFFFFFF, 0xFFFFFFFF}));
    built(item, still);
    EXPECT_EQ(still.shader().animated, 0u);
    item.setLights(nullptr, &still.shader());
    EXPECT_TRUE(item.materialValid);
    setMaterialClock(0.0f);
}

TEST_F(RenderItemTest, ExplicitMatricesAndScaledLayersUseTheItemsSlots)
{
    resbuild::SurfaceShaderDesc recipe = plainDesc(3, {0xFFFFFFFF, 0xFFFFFFFF});
    recipe.layers[0].matrixMode = kMatrixModeExplicit;
    recipe.layers[0].matrix[12] = 7.0f;
    recipe.layers[1].scale = 2.0f;
    BuiltShader shader(recipe);
    RenderItem item;
    built(item, shader);
    // The stage points into the item's own matrix array and holds no copy, so the material is
    // usable only while that item stays where it is.
    EXPECT_EQ(item.material.stages[0].textureMatrix, &item.textureMatrices[0].m[0][0]);
    // Element 12 of the flat matrix is row 3, column 0.
    EXPECT_EQ(item.textureMatrices[0].m[3][0], 7.0f);
    EXPECT_EQ(item.material.stages[1].textureMatrix, &item.textureMatrices[1].m[0][0]);
    EXPECT_EQ(item.textureMatrices[1].m[0][0], 2.0f);
}

TEST_F(RenderItemTest, FixedMatrixDetailPinsTheIdentityAndStaysAnimated)
{
    resbuild::SurfaceShaderDesc recipe = plainDesc(16, {0xFFFFFFFF, 0xFFFFFFFF});
    recipe.layers[0].scale = 3.0f;
    BuiltShader shader(recipe);
    RenderItem item;
    built(item, shader);
    EXPECT_EQ(item.material.stages[0].textureMatrix, &item.textureMatrices[0].m[0][0]);
    // The layer's scale of 3 is ignored: the slot holds the identity. The record still counts as
    // animated, so setLights below drops the build even though the matrix does not change.
    EXPECT_EQ(item.textureMatrices[0].m[0][0], 1.0f);
    EXPECT_EQ(shader.shader().animated, 1u);
    item.setLights(nullptr, &shader.shader());
    EXPECT_FALSE(item.materialValid);
}

TEST_F(RenderItemTest, LayerStacksStayWithinTheMaterialsLayersAndMatrixSlots)
{
    // Nine layers are more than a material holds. In stage mode seven become texture stages, and
    // an eighth stage, index 7, closes the stack without a texture, giving stageCount 7 and
    // layerCount 8.
    resbuild::SurfaceShaderDesc recipe = plainDesc(15, std::vector<u32>(9, 0xFFFFFFFF));
    for (auto& layer : recipe.layers)
        layer.scale = 2.0f;
    BuiltShader shader(recipe);
    RenderItem item;
    built(item, shader);
    EXPECT_TRUE(item.materialValid);
    EXPECT_EQ(item.material.stageCount, 7);
    EXPECT_EQ(item.material.layerCount, 8);
    EXPECT_EQ(item.material.stages[3].textureMatrix, &item.textureMatrices[3].m[0][0]);
    // Every layer has a scale of 2 and so asks for a matrix, but the item has four slots. Layers
    // from the fifth on are drawn untransformed.
    EXPECT_EQ(item.material.stages[4].textureMatrix, nullptr); // no slot past the fourth
    EXPECT_EQ(item.material.stages[7].colourOp, surface::kMod2x);
    LayerBlendPath path;
    item.invalidate();
    item.applyMaterial();
    EXPECT_EQ(item.material.stageCount, 8);
    // The guard lowers the limit to 7, so the layer count stops there although eight stages were
    // filled.
    EXPECT_EQ(item.material.layerCount, g_combinerStageMax < 8 ? g_combinerStageMax : 8);
}

TEST_F(RenderItemTest, TypesThatAreNotDrawn)
{
    // Types 3, 6, 9 and 24 have one or two layers fewer here than in kCodeCases, where they do
    // build: 1 for 2, 2 for 4, 3 for 4 and 1 for 2. Such an item stays invalid and is not drawn
    // with the layers it has.
    const struct {
        u32 type;
        int layers;
    } cases[] = {{9, 3}, {19, 2}, {3, 1}, {6, 2}, {24, 1}, {29, 2}};
    for (const auto& c : cases) {
        BuiltShader shader(plainDesc(c.type, std::vector<u32>(std::size_t(c.layers), 0xFFFFFFFF)));
        RenderItem item;
        EXPECT_FALSE(built(item, shader).materialValid) << c.type;
    }
    // An item without a shader may be asked to build; it stays invalid.
    RenderItem none;
    none.applyMaterial();
    EXPECT_FALSE(none.materialValid);
}

TEST_F(RenderItemTest, AlphaSpriteCullsFromTheSecondBuildAndNeedsStageMode)
{
    resbuild::SurfaceShaderDesc recipe = plainDesc(12, {0xFFFFFFFF});
    recipe.flags = 0;
    BuiltShader shader(recipe);
    RenderItem item;
    built(item, shader);
    // The cull bits depend on whether this item was built before, so the first build and the
    // rebuild are checked in this order on one item. A fresh item for the second check would give
    // the first value again.
    EXPECT_EQ(item.material.flags & kMaterialCullMask, 0x20000u);
    item.invalidate();
    item.applyMaterial();
    EXPECT_EQ(item.material.flags & kMaterialCullMask, 0x10000u);
    // On this path the type is not drawn at all, although the two builds before it succeeded.
    LayerBlendPath path;
    item.invalidate();
    item.applyMaterial();
    EXPECT_FALSE(item.materialValid);
}

TEST_F(RenderItemTest, TintFollowsTheBlendCodeField)
{
    resbuild::SurfaceShaderDesc recipe = plainDesc(11, {0xFFFFFFFF});
    recipe.blendCode = 1234;
    BuiltShader first(recipe), second(recipe);
    RenderItem a, b;
    built(a, first);
    built(b, second);
    // Compared byte for byte: two records with the same blend code must give the same tint down to
    // the last bit, whichever shader and item hold them.
    EXPECT_EQ(std::memcmp(a.material.factorColour, b.material.factorColour, sizeof a.material.factorColour),
              0);
    EXPECT_EQ(a.material.flags & (kMaterialDepthWrite | kMaterialLighting | kMaterialDepthMask), 0x20u);
}

TEST_F(RenderItemTest, RotatedSecondLayerOfTheAdditivePairIsNotRotated)
{
    resbuild::SurfaceShaderDesc recipe = plainDesc(25, {0xFFFFFFFF, 0xFFFFFFFF});
    recipe.layers[1].rotation = 30.0f;
    BuiltShader shader(recipe);
    RenderItem item;
    built(item, shader);
    EXPECT_EQ(item.material.layerCount, 2);
    // The rotation of 30 asks for a matrix, but type 25 gives its second layer none. The record
    // keeps its rotation, as the next check shows, and the same recipe under type 23 does get a
    // matrix.
    EXPECT_EQ(item.material.stages[1].textureMatrix, nullptr);
    EXPECT_EQ(shader.shader().layer(1).rotation, 30.0f);
    recipe.type = 23;
    BuiltShader rotating(recipe);
    built(item, rotating);
    EXPECT_NE(item.material.stages[1].textureMatrix, nullptr);
}

// Layer-blend path: (record, layer blend code, layer source code) per layer.
struct CodeCase {
    const char* name;
    u32 type;
    int layers;
    f32 opacity;
    std::vector<std::array<int, 3>> codes;
    f32 factorAlpha;
};

// Each triple describes one material stage, and its first number says which record layer supplies
// the texture, so stages need not follow record order. MaskedBlend takes its layers in the order
// 0, 2, 1, 3. GlossAddFaint uses layer 0 twice, so two layers fill three stages, while Tint has
// two layers and fills one stage.
const CodeCase kCodeCases[] = {
    {"Basic", 0, 1, 1.0f, {{0, 0, 2}}, 1.0f},
    {"Detail", 3, 2, 1.0f, {{0, 0, 2}, {1, 4, 2}}, 1.0f},
    {"MaskedBlend", 6, 4, 1.0f, {{0, 0, 2}, {2, 8, 2}, {1, 7, 2}, {3, 2, 4}}, 1.0f},
    {"GlossAddFaint", 8, 2, 0.25f, {{0, 4, 1}, {0, 8, 2}, {1, 9, 3}}, 0.5f},
    {"GlossAdd", 8, 2, 1.0f, {{0, 0, 2}, {1, 9, 3}}, 1.0f},
    {"FourLayer", 9, 4, 1.0f, {{0, 0, 2}, {1, 9, 2}, {3, 8, 2}, {2, 7, 2}}, 1.0f},
    {"Tint", 10, 2, 1.0f, {{0, 4, 4}}, 1.0f},
    {"Decal", 13, 2, 1.0f, {{0, 4, 2}, {1, 4, 2}}, 1.0f},
    {"FactorMasked", 14, 2, 1.0f, {{0, 8, 2}, {1, 7, 2}}, 1.0f},
    {"LayerStack", 15, 3, 1.0f, {{0, 0, 2}, {1, 4, 2}, {2, 4, 2}}, 1.0f},
    {"MultiDetail", 17, 3, 1.0f, {{0, 0, 2}, {1, 4, 2}, {2, 2, 4}}, 1.0f},
    {"DirectBlend", 18, 1, 1.0f, {{0, 500, 4}}, 0.5f},
    {"AdditiveFactorMasked", 20, 2, 1.0f, {{0, 8, 2}, {1, 9, 2}}, 1.0f},
    {"ProjectedPair", 21, 2, 0.5f, {{1, 8, 4}, {0, 11, 3}}, 1.0f},
    {"AdditivePair", 23, 2, 1.0f, {{0, 0, 2}, {1, 3, 4}}, 1.0f},
    {"CrossFade", 24, 2, 1.0f, {{0, 0, 2}, {1, 4, 2}}, 1.0f},
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one from RenderItemTest, whose stage limit set-up is needed here.
class LayerBlendCodes : public RenderItemTest, public testing::WithParamInterface<CodeCase> {};

TEST_P(LayerBlendCodes, FillTheLayersFromTheirRecords)
{
    const CodeCase& c = GetParam();
    std::vector<u32> texels;
    for (int k = 0; k < c.layers; ++k)
        texels.push_back(0xFF000000u | u32(k));
    resbuild::SurfaceShaderDesc recipe = plainDesc(c.type, texels);
    recipe.opacity = c.opacity;
    BuiltShader shader(recipe);
    LayerBlendPath path;
    RenderItem item;
    built(item, shader);
    ASSERT_TRUE(item.materialValid);
    // The expected count is the number of triples, not the number of layers in the record.
    EXPECT_EQ(item.material.layerCount, s32(c.codes.size()));
    for (std::size_t k = 0; k < c.codes.size(); ++k) {
        const MaterialStage& stage = item.material.stages[k];
        EXPECT_EQ(stage.texture, layerTexture(shader.shader().layer(c.codes[k][0]))) << k;
        EXPECT_EQ(stage.reducedPathWords[0], u32(c.codes[k][1])) << k;
        EXPECT_EQ(stage.reducedPathWords[1], u32(c.codes[k][2])) << k;
    }
    EXPECT_FLOAT_EQ(item.material.factorColour[3], c.factorAlpha);
}

INSTANTIATE_TEST_SUITE_P(Types, LayerBlendCodes, testing::ValuesIn(kCodeCases),
                         [](const testing::TestParamInfo<CodeCase>& info) { return info.param.name; });

TEST_F(RenderItemTest, LayerBlendPathSpecials)
{
    LayerBlendPath path;
    BuiltShader additive(plainDesc(20, {0xFFFFFFFF, 0xFFFFFFFF}));
    RenderItem item;
    EXPECT_TRUE(built(item, additive).translucent);
    EXPECT_EQ(item.material.alphaFunc, 0u);
    BuiltShader projected(plainDesc(22, {0xFFFFFFFF, 0xFFFFFFFF}));
    built(item, projected);
    EXPECT_EQ(item.material.stages[0].texCoordType, 11u);
    EXPECT_EQ(item.material.stages[0].samplerFlags, 0x101u);
}

TEST_F(RenderItemTest, ReversedBlendIsOpaqueAndKeepsDepthWrite)
{
    resbuild::SurfaceShaderDesc recipe = plainDesc(28, {0xFFFFFFFF, 0xFFFFFFFF});
    recipe.opacity = 0.2f;
    BuiltShader shader(recipe);
    RenderItem item;
    // The flag is cleared by hand before the build and is still clear after it: this type leaves
    // depth writing as it finds it. The opacity of 0.2 does not make it translucent either, and
    // its first stage takes the record's second layer.
    item.material.flags &= ~kMaterialDepthWrite;
    built(item, shader);
    EXPECT_FALSE(item.translucent);
    EXPECT_EQ(item.material.flags & kMaterialDepthWrite, 0u);
    EXPECT_EQ(item.material.stages[0].texture, layerTexture(shader.shader().layer(1)));
}

TEST_F(RenderItemTest, FlatAdditiveAndLayers)
{
    RenderItem item;
    // Fills the material without any shader or record. No texture stage is counted, yet stage 0
    // still carries a colour source.
    item.setupFlatAdditive();
    EXPECT_TRUE(item.translucent);
    EXPECT_EQ(item.material.blendMode, 5u);
    EXPECT_EQ(item.material.stageCount, 0);
    EXPECT_EQ(item.material.stages[0].colourArg1, surface::F);
    EXPECT_EQ(item.material.factorColour[3], 1.0f);
    EXPECT_EQ(item.material.flags & kMaterialDepthWrite, 0u);
    // Stale flags are planted so that the next line can show getLayer clearing them. Indices 0 to
    // 7 are accepted; 8 and -1 give null.
    item.material.stages[2].samplerFlags = 0x4201;
    EXPECT_EQ(item.getLayer(2)->samplerFlags, 0u);
    EXPECT_EQ(item.getLayer(8), nullptr);
    EXPECT_EQ(item.getLayer(-1), nullptr);
}

// The comparison reads b's layers; a record with fewer layers than b differs, and is not read past
// its end (the sanitizer sees the bytes past a).
TEST(SurfaceShaderTest, EqualsComparesLayerCountsFirst)
{
    const resbuild::ResourceData one = resbuild::writeSurfaceShader(plainDesc(0, {}));
    resbuild::SurfaceShaderDesc twoDesc = plainDesc(0, {});
    twoDesc.layers.resize(2);
    BuiltShader two(twoDesc), twoAgain(twoDesc);
    // The copy ends exactly at the fixed part of the record, with no slack that could hide a read
    // of a layer it does not have.
    std::vector<u8> exact(one.bytes().begin(), one.bytes().begin() + sizeof(SurfaceShader));
    const auto& shortOne = *reinterpret_cast<const SurfaceShader*>(exact.data());
    EXPECT_FALSE(SurfaceShader::equals(shortOne, two.shader()));
    EXPECT_TRUE(SurfaceShader::equals(two.shader(), twoAgain.shader()));
    // The counts are equal now, so this difference is found only by comparing the second layer's
    // contents.
    twoAgain.shader().layer(1).scale = 4.0f;
    EXPECT_FALSE(SurfaceShader::equals(two.shader(), twoAgain.shader()));
}

struct FitCase {
    const char* what;
    // Applied to a record that has already passed the check, so a refusal is due to this change or
    // to the trimmed byte.
    void (*damage)(BuiltShader&);
    int trim; // bytes cut from the size
};

const FitCase kFitCases[] = {
    {"a negative layer count", [](BuiltShader& s) { s.shader().layerCount = -1; }, 0},
    {"more layers than bytes", [](BuiltShader& s) { s.shader().layerCount = 3; }, 0},
    {"a huge layer count", [](BuiltShader& s) { s.shader().layerCount = 0x7FFFFFFF; }, 0},
    {"a name reference past the end", [](BuiltShader& s) { s.shader().layer(1).textureRef.offset = 0x10000; },
     0},
    {"a reference before the start", [](BuiltShader& s) { s.shader().layer(1).textureRef.offset = -400; }, 0},
    {"a name without its terminator", [](BuiltShader&) {}, 1},
    {"a name read as an embedded texture", [](BuiltShader& s) { s.shader().layer(1).textureByName = 0; }, 0},
    {"a misaligned embedded texture", [](BuiltShader& s) { s.shader().layer(0).textureRef.offset += 1; }, 0},
    {"an embedded texture over the layers",
     [](BuiltShader& s) {
         // Layer 1's own reference field read as a record without frames, which fits where it lies;
         // making its texture would write the texture-set slot over the reference.
         SurfaceShaderLayer& layer = s.shader().layer(1);
         layer.textureByName = 0;
         layer.textureRef.offset = 0;
         const u32 kindWithoutFrames = kTexelArgb8888;
         // Copies the bit pattern, whatever the type of staticFrame.
         std::memcpy(&layer.staticFrame, &kindWithoutFrames, sizeof kindWithoutFrames);
     },
     0},
    {"an embedded texture whose texture-set slot is set",
     [](BuiltShader& s) {
         // This slot is filled when the texture is made, so a stored record that already has a
         // value in it is refused.
         reinterpret_cast<gfx::TextureRecord*>(s.shader().layer(0).textureRef.get())->textureSet.value =
             0x100000;
     },
     0},
};

class SurfaceShaderFits : public testing::TestWithParam<FitCase> {};

// Layer 0 embeds a texture; layer 1 names "tex/a", written last.
TEST_P(SurfaceShaderFits, RefusesRecordsReachingOutside)
{
    resbuild::SurfaceShaderDesc recipe = plainDesc(3, {0xFFFFFFFF});
    resbuild::SurfaceShaderLayerDesc named;
    named.textureName = "tex/a";
    recipe.layers.push_back(named);
    BuiltShader shader(recipe);
    // The size ends with the name's terminator, so that a cut of one byte takes it.
    u32 size = shader.size;
    // Drops all trailing zeros, then one is added back for the terminator. If the last letter is
    // byte 96 of a 100-byte record, the loop stops at 97 and the size becomes 98. This relies on
    // the name being the last thing written.
    while (size > 0 && reinterpret_cast<const u8*>(shader.words.data())[size - 1] == 0)
        --size;
    ++size;
    // The intact record has to pass, otherwise the refusal below would prove nothing.
    ASSERT_TRUE(surfaceShaderFits(shader.shader(), size));
    GetParam().damage(shader);
    EXPECT_FALSE(surfaceShaderFits(shader.shader(), size - u32(GetParam().trim))) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Damage, SurfaceShaderFits, testing::ValuesIn(kFitCases));

// A file of one 'surf' and two 'gshd' resources in a group of its own.
class NamedTextureTest : public testing::Test {
protected:
    void SetUp() override
    {
        resbuild::SurfaceDescription texture;
        texture.kind = 0x14; // made on first use only: nothing reaches the device here
        texture.width = texture.height = 4;
        texture.frames = {{std::vector<u8>(8, 0)}};
        resbuild::ResourceFileWriter writer;
        writer.add("tex/stone", makeResourceTag("surf"), resbuild::writeSurface(texture));
        // Two materials are written but a single texture: "tex/missing" is named by its material
        // and is not in the file. The character at index 4, 's' or 'm', picks the matching
        // material name.
        for (const char* name : {"tex/stone", "tex/missing"}) {
            resbuild::SurfaceShaderDesc recipe = plainDesc(0, {});
            recipe.layers.resize(1);
            recipe.layers[0].textureName = name;
            writer.add(name[4] == 's' ? "mat/stone" : "mat/missing", makeResourceTag("gshd"),
                       resbuild::writeSurfaceShader(recipe));
        }
        writeResourceFile("shaders.res", writer);
        group = createResourceGroup(1 << 16, 8);
        group->load("shaders.res", false, true);
    }
    void TearDown() override { destroyResourceGroup(group); }

    TempDir dir;
    ResourceGroup* group = nullptr;
};

TEST_F(NamedTextureTest, LayersFindTheirTexturesByName)
{
    auto* stone = static_cast<SurfaceShader*>(ResourceManager::find("mat/stone", makeResourceTag("gshd")));
    auto* missing =
        static_cast<SurfaceShader*>(ResourceManager::find("mat/missing", makeResourceTag("gshd")));
    ASSERT_NE(stone, nullptr);
    ASSERT_NE(missing, nullptr);
    RenderItem item;
    item.setShader(stone);
    item.applyMaterial();
    EXPECT_EQ(item.material.stages[0].texture, ResourceManager::find("tex/stone", makeResourceTag("surf")));
    // The comparison above would also hold if both sides were null, so the texture is checked on
    // its own.
    EXPECT_NE(item.material.stages[0].texture, nullptr);
    // The same item is used again, so the null texture below also shows that the stone texture of
    // the previous build does not linger. A name that is not found does not make the material
    // invalid.
    item.setShader(missing);
    item.applyMaterial();
    EXPECT_TRUE(item.materialValid);
    EXPECT_EQ(item.material.stages[0].texture, nullptr);
}

TEST(SurfaceShaderDeathTest, ARecordOutsideItsResourceEndsTheLoad)
{
    TempDir dir;
    resbuild::SurfaceShaderDesc recipe = plainDesc(0, {});
    // The record claims 40 layers while its recipe has none. The load ends the process, so
    // EXPECT_EXIT runs it in a child process and checks the exit code and the message there.
    recipe.layerCountOverride = 40;
    resbuild::ResourceFileWriter writer;
    writer.add("mat/broken", makeResourceTag("gshd"), resbuild::writeSurfaceShader(recipe));
    writeResourceFile("broken.res", writer);
    EXPECT_EXIT(loadResourceFile("broken.res", 0, true, nullptr), testing::ExitedWithCode(3),
                "'gshd' resource in broken.res: its layers or textures lie outside the resource");
}

// Drawing with shadows: an item of the detail type (two textures, three stages) and shadows that
// were prepared in this gather.
class RenderItemShadowTest : public RenderTest {
protected:
    void SetUp() override
    {
        // The device has to be running before a frame can begin or the shadows' render targets can
        // be made.
        RenderTest::SetUp();
        beginFrame();
        setOrtho(0, 640, 0, 480, 1, -1);
        fallbackShadows().reset();
        g_currentGatherStamp = 42;
        for (QuadShadow& shadow : shadows) {
            // A shadow takes part only if its stamp equals the current gather stamp; a test puts
            // one out of use by changing its stamp.
            shadow.stamp = 42;
            shadow.texture = createRenderTarget(4, 4); // freed by the shadow
        }
    }
    // The options and glow flags are globals and go back to their defaults here. The frame is
    // ended while the device still exists, and the shader records are freed only after the
    // renderer has stopped, since it may still list the device textures made from them.
    void TearDown() override
    {
        fallbackShadows().reset();
        g_optionRenderShadows->value = 1;
        g_optionForceFallbackMode->value = 0;
        g_glowEnabled = false;
        g_glowCapture = false;
        endFrame();
        RenderTest::TearDown();
        built.clear();
    }
    BuiltShader& build(u32 type, int layers)
    {
        built.push_back(std::make_unique<BuiltShader>(
            plainDesc(type, std::vector<u32>(std::size_t(layers), 0xFFFFFFFF))));
        return *built.back();
    }
    // Draws with the first count shadows. The lighting record lasts only for this call, so every
    // draw sets the lights anew.
    void draw(RenderItem& item, int count)
    {
        LightingRecord lighting = {};
        lighting.shadowCount = count;
        for (int i = 0; i < count; ++i)
            lighting.shadows[i] = &shadows[i];
        item.setLights(&lighting, item.shader);
        ScreenQuad quad(640, 480, 0xFFFFFFFF);
        item.draw(quad.record(), false);
    }

    QuadShadow shadows[4];
    // Held by pointer so that the records keep their addresses as the vector grows; items refer to
    // them. Inside this fixture the name hides the free function built.
    std::vector<std::unique_ptr<BuiltShader>> built;
};

TEST_F(RenderItemShadowTest, OpaqueShadowsBecomeStagesAndTheOthersGoToTheFallbackPass)
{
    RenderItem item;
    item.setShader(&build(3, 2).shader());
    shadows[1].opacity = 0.5f;
    shadows[2].opacity = 0.0f;
    shadows[3].stamp = 41; // not prepared in this gather
    // Shadow 0 is opaque and becomes a stage. Shadow 1 is half opaque and goes to the fallback
    // pass, as bit 1 of the mask. Shadow 2 is invisible and shadow 3 has an old stamp, so both are
    // left out. The three layers of the build become four.
    draw(item, 4);
    EXPECT_EQ(item.material.sortKey, 3); // the first shadow stage
    // The build counted two texture stages. The shadow sits behind the textureless third stage,
    // which now has to count as a texture stage too, so the number goes from 2 to 4.
    EXPECT_EQ(item.material.stageCount, 4);
    EXPECT_EQ(item.material.layerCount, 4);
    const MaterialStage& stage = item.material.stages[3];
    EXPECT_EQ(stage.texCoordType, 7u);
    EXPECT_EQ(stage.samplerFlags, 0x121u);
    EXPECT_EQ(stage.colourOp, 9u); // the shadow's stage code with a texture
    EXPECT_EQ(stage.textureMatrix, &shadows[0].textureMatrix.m[0][0]);
    EXPECT_EQ(item.material.stages[2].texCoordType, 1u); // the textureless stage became a texture stage
    EXPECT_EQ(item.shadowMask, 0x2u);
    EXPECT_EQ(fallbackShadows().firstShadow(), &shadows[1]); // queued for the half-opaque shadow only
    EXPECT_EQ(fallbackShadows().freeCount(), FallbackShadows::kPoolSize - 1);

    // Without shadows the counts of the build come back.
    draw(item, 0);
    EXPECT_EQ(item.material.stageCount, 2);
    EXPECT_EQ(item.material.layerCount, 3);
    EXPECT_EQ(item.shadowMask, 0u);
}

TEST_F(RenderItemShadowTest, FourTexturesOrForcedFallbackLeaveEveryShadowToTheFallbackPass)
{
    RenderItem four;
    four.setShader(&build(9, 4).shader());
    draw(four, 2);
    // Bits 0 and 1 are set, one for each shadow. The five layers are those of the build, with no
    // shadow stage added.
    EXPECT_EQ(four.shadowMask, 0x3u);
    EXPECT_EQ(four.material.layerCount, 5);

    RenderItem forced;
    forced.setShader(&build(3, 2).shader());
    g_optionForceFallbackMode->value = 1;
    draw(forced, 1);
    EXPECT_EQ(forced.shadowMask, 0x1u);
    EXPECT_EQ(forced.material.layerCount, 3);
}

TEST_F(RenderItemShadowTest, ShadowsSwitchedOffTakeBackTheStagesOfTheLastDraw)
{
    RenderItem item;
    item.setShader(&build(3, 2).shader());
    draw(item, 1);
    EXPECT_EQ(item.material.layerCount, 4);
    g_optionRenderShadows->value = 0;
    // The shadow is still passed in; only the option has changed. The stage added by the draw
    // before has to be removed again without a rebuild being asked for.
    draw(item, 1);
    EXPECT_EQ(item.material.layerCount, 3);
    EXPECT_EQ(item.material.stageCount, 2);
    EXPECT_EQ(item.shadowMask, 0u);
}

// Glow that is on draws shadows as always; the glow capture itself draws none of them.
TEST_F(RenderItemShadowTest, OnlyTheGlowCaptureLeavesTheShadowsOut)
{
    RenderItem item;
    item.setShader(&build(3, 2).shader());
    shadows[1].opacity = 0.5f;
    g_glowEnabled = true;
    draw(item, 2);
    EXPECT_EQ(item.material.layerCount, 4);
    EXPECT_EQ(item.material.sortKey, 3);
    EXPECT_EQ(item.shadowMask, 0x2u);
    EXPECT_EQ(fallbackShadows().freeCount(), FallbackShadows::kPoolSize - 1);

    g_glowCapture = true;
    // The same item and shadows as in the colour pass, so any difference comes from the capture
    // flag, which outweighs the glow being enabled.
    draw(item, 2);
    EXPECT_EQ(item.material.layerCount, 3); // the stage of the colour pass is taken back
    EXPECT_EQ(item.material.stageCount, 2);
    EXPECT_EQ(item.shadowMask, 0u);
    EXPECT_EQ(fallbackShadows().freeCount(), FallbackShadows::kPoolSize - 1); // nothing more queued
}

TEST_F(RenderItemShadowTest, LayerBlendShadowStagesCarryTheShadowsCodes)
{
    LayerBlendPath path;
    RenderItem item;
    item.setShader(&build(0, 1).shader());
    destroyRenderTarget(shadows[0].texture);
    // Cleared after the explicit destroy, because the shadow frees its texture itself and would
    // otherwise free this one twice.
    shadows[0].texture = nullptr;
    shadows[0].blendMode = 0;
    draw(item, 1);
    EXPECT_EQ(item.material.stages[1].reducedPathWords[0], 10u);
    EXPECT_EQ(item.material.stages[1].reducedPathWords[1], 4u);
    EXPECT_EQ(item.material.layerCount, 2);
}

} // namespace

namespace {

// A 'gshd' record loaded while the device runs: its type's programs are compiled ahead.
class SurfaceShaderLoadTest : public RenderTest {
protected:
    void TearDown() override
    {
        // The group goes while the device is still up. It is null if the test stopped before
        // creating it.
        if (group)
            destroyResourceGroup(group);
        RenderTest::TearDown();
    }
    TempDir dir;
    ResourceGroup* group = nullptr;
};

TEST_F(SurfaceShaderLoadTest, TheLoadPrecompilesAndTheProjectedPairKeepsItsSource)
{
    resbuild::SurfaceShaderDesc recipe = plainDesc(21, {});
    recipe.layers.resize(2);
    resbuild::ResourceFileWriter writer;
    writer.add("mat/projected", makeResourceTag("gshd"), resbuild::writeSurfaceShader(recipe));
    writeResourceFile("projected.res", writer);
    // Programs may already be cached from start-up, so the test looks for growth and not for a
    // fixed number. Nothing is drawn in between, which leaves the load as the cause.
    const u32 before = ShaderProgram::cachedCount();
    group = createResourceGroup(1 << 16, 8);
    group->load("projected.res", false, true);
    const auto* shader =
        static_cast<const SurfaceShader*>(ResourceManager::find("mat/projected", makeResourceTag("gshd")));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->layer(1).texCoordSource, 11u);
    EXPECT_GT(ShaderProgram::cachedCount(), before);
}

} // namespace
