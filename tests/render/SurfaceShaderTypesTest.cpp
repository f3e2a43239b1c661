// Every surface shader type drawn headless on a small mesh, its pixel compared with the type's
// arithmetic worked out here from the texels, the vertex program's diffuse colour, the factor and
// the frame-buffer blend.
#include "tests/render/RenderFixture.h"
#include "tests/render/SurfaceShaders.h"

#include "core/Hash.h"
#include "render/Frame.h"
#include "render/Material.h"
#include "render/RenderTarget.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace gfx;

namespace {

struct V {
    f32 r, g, b, a;
};
V operator*(V x, V y)
{
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
V operator*(V x, f32 s)
{
    return {x.r * s, x.g * s, x.b * s, x.a * s};
}
V operator+(V x, V y)
{
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
V operator-(V x, V y)
{
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
V sat(V x)
{
    auto c = [](f32 v) { return std::clamp(v, 0.0f, 1.0f); };
    return {c(x.r), c(x.g), c(x.b), c(x.a)};
}
// A stage result: the colour of one value and the alpha of another, clamped as the stages are.
V stage(V rgb, f32 a)
{
    return sat({rgb.r, rgb.g, rgb.b, a});
}
V x2(V x, V y)
{
    // Half grey in either operand leaves the other unchanged, since 0.5 x 2 is 1. Nothing is
    // clamped here; the callers pass the result to stage().
    return x * y * 2.0f;
}
V mix(V x, V y, f32 s)
{
    return x * s + y * (1.0f - s);
}

V fromArgb(u32 c)
{
    return {f32(c >> 16 & 0xFF) / 255.0f, f32(c >> 8 & 0xFF) / 255.0f, f32(c & 0xFF) / 255.0f,
            f32(c >> 24) / 255.0f};
}
u32 toArgb(V v)
{
    auto byte = [](f32 x) { return u32(std::lround(std::clamp(x, 0.0f, 1.0f) * 255.0f)); };
    return byte(v.a) << 24 | byte(v.r) << 16 | byte(v.g) << 8 | byte(v.b);
}
// A factor channel as the device packs it.
f32 packed(f32 c)
{
    // 1.0 would give 256, hence the cap at 255. An opacity of 0.5 becomes 128 / 255, about 0.502,
    // and not exactly one half.
    return std::min(std::floor(c * 256.0f), 255.0f) / 255.0f;
}

// The four alphas differ (255, 64, 192 and 96), so an alpha taken from the wrong layer changes the
// results that depend on it.
constexpr u32 kT0 = 0xFF4080C0, kT1 = 0x40E02060, kT2 = 0xC030F090, kT3 = 0x60A0A010;
constexpr u32 kDiffuse = 0xFFCC9966;
constexpr u32 kBackground = 0xFF336699;

// What the arithmetic reads.
struct In {
    f32 op; // fade x alpha scale x opacity, before packing
    V D, F, dst;
    V T[4];
};

// Frame-buffer blend rows 0..5 of the blend table, applied to all four channels.
V frameBlend(u32 code, V src, V dst)
{
    // Example for code 5: texel red 224 with alpha 64 / 255 over background red 51 gives 224 x
    // 0.251 + 51, about 107. The table's rows use 0, 1, 2, 4 and 5; 0 lands in the default and
    // replaces the target.
    switch (code) {
    case 1:
        return sat(dst * src);
    case 2:
        return sat(src * dst + dst * src);
    case 4:
        return sat(src * src.a + dst * (1.0f - src.a));
    case 5:
        return sat(src * src.a + dst);
    default:
        return src;
    }
}

struct TypeCase {
    const char* name;
    u32 type;
    // The number of texels is the layer count, which for some types selects the arithmetic: type
    // 16 is expected to act as detail with two and as basic with one.
    std::vector<u32> texels; // one 1 x 1 layer each
    f32 opacity;
    u32 blendCode;
    f32 rotation1;                         // rotation of layer 1
    // Called while just op and dst of In are filled, so it must not read D, F or T.
    V (*factor)(const In&, u32 blendCode); // the factor colour the type sets
    V (*shade)(const In&);                 // the combiners' result
    u32 frameBlendCode;
    bool drawn;
};

V opFactor(const In& in, u32)
{
    return {1.0f, 1.0f, 1.0f, packed(in.op)};
}
V zeroFactor(const In&, u32)
{
    return {0.0f, 0.0f, 0.0f, 0.0f}; // a fresh item's material
}
V whiteFactor(const In&, u32)
{
    return {1.0f, 1.0f, 1.0f, 1.0f};
}
V tintFactor(const In& in, u32)
{
    const f32 v = packed(in.op + 0.1f);
    return {v, v, v, v};
}
V spriteFactor(const In& in, u32)
{
    const f32 v = packed(in.op);
    return {v, v, v, v};
}
V randomTint(const In&, u32 blendCode)
{
    static const V tints[6] = {{1, 0.6f, 0.6f, 1}, {1, 1, 0.6f, 1},    {0.6f, 1, 0.6f, 1},
                               {0.6f, 1, 1, 1},    {0.6f, 0.6f, 1, 1}, {1, 0.6f, 1, 1}};
    // The row's blend code is the hash input, so the tint is fixed per row and the opacity has no
    // say. Channels of 0.6 pack to 153 / 255, which is 0.6 again.
    const V t = tints[hashInt(blendCode) % 6];
    return {packed(t.r), packed(t.g), packed(t.b), packed(t.a)};
}

V basicShade(const In& in)
{
    // Under the unlit half grey the doubling cancels, so Basic0 expects its texel 0xFF4080C0 back
    // unchanged.
    return stage(x2(in.T[0], in.D), in.T[0].a * in.D.a);
}
V untexturedShade(const In& in)
{
    return stage(in.D + in.D, in.D.a);
}
V diffuseShade(const In& in)
{
    return in.D;
}
V detailShade(const In& in)
{
    const V p0 = stage(in.T[0], in.F.a);
    // The second layer's own alpha decides how far it covers the first: for kT1 over kT0, red 224
    // x 0.251 + 64 x 0.749 gives about 104.
    const V p1 = stage(mix(in.T[1], p0, in.T[1].a), in.F.a * p0.a);
    return stage(x2(p1, in.D), p1.a);
}
V maskedShade(const In& in)
{
    const V p0 = stage(in.T[0], in.F.a);
    // The third layer gives its alpha alone, as the weight of layer 1 over layer 0. With kT2's 192
    // / 255, red is 224 x 0.753 + 64 x 0.247, about 184.
    const V p1 = stage(p0, in.T[2].a);
    return stage(mix(in.T[1], p1, p1.a), in.F.a);
}
V masked3Shade(const In& in)
{
    const V p = maskedShade(in);
    return stage(x2(p, in.D), p.a);
}
V masked4Shade(const In& in)
{
    const V p = stage(x2(in.T[3], maskedShade(in)), in.F.a);
    return stage(x2(p, in.D), p.a);
}
V glossShade(const In& in)
{
    const V p0 = stage(x2(in.T[0], in.D), in.T[0].a);
    return stage(p0 + in.T[1] * p0.a, in.F.a);
}
V fourLayerShade(const In& in)
{
    const V p0 = stage(in.T[0], in.T[0].a);
    // The clamp between stages shows here: red 64 + 224 stops at 255, and mixing in layer 2 by
    // layer 3's alpha of 96 / 255 gives about 177; carrying 288 on would give about 198.
    const V p1 = stage(p0 + in.T[1] * p0.a, in.F.a);
    const V p2 = stage(p1, in.T[3].a);
    const V p3 = stage(mix(in.T[2], p2, p2.a), in.F.a);
    return stage(x2(p3, in.D), p3.a);
}
V tintShade(const In& in)
{
    const V p0 = stage(in.T[0] + in.F, in.F.a);
    return stage(p0 + in.T[1] - p0 * in.T[1], p0.a * in.T[1].a);
}
V factorShade(const In& in)
{
    return in.F;
}
V spriteShade(const In& in)
{
    return stage(in.T[0], in.T[0].a * in.F.a);
}
V decalShade(const In& in)
{
    const V p0 = stage(in.T[0], in.T[0].a);
    // The alphas add up instead of multiplying, so the opaque kT0 under kT1 gives 1.25 clamped to
    // 1, and the factor alone fades the decal.
    const V p1 = stage(mix(in.T[1], p0, in.T[1].a), in.T[1].a + p0.a);
    return stage(x2(p1, in.D), p1.a * in.F.a);
}
V factorMaskedShade(const In& in)
{
    // The factor's colour is dropped by the next stage, which takes p0's alpha alone. That alpha
    // shows in the pixel for type 20, whose blend scales the source by it; type 14 replaces the
    // target outright.
    const V p0 = stage(in.F, in.T[0].a * in.F.a);
    return stage(x2(in.T[1], in.D), p0.a);
}
V stackShade(const In& in)
{
    // Fixed at three layers. Each is laid over the result so far by its own alpha: red goes 64,
    // about 104, then 48 x 0.753 + 104 x 0.247, about 62.
    V p = stage(in.T[0], in.F.a);
    for (int k = 1; k < 3; ++k)
        p = stage(mix(in.T[k], p, in.T[k].a), in.F.a);
    return stage(x2(p, in.D), p.a);
}
V multiDetail2Shade(const In& in)
{
    const V p0 = stage(x2(in.T[0], in.D), in.F.a);
    return stage(x2(in.T[1], p0), in.F.a);
}
V multiDetail3Shade(const In& in)
{
    const V p0 = stage(in.T[0], in.T[0].a);
    const V p1 = stage(mix(in.T[1], p0, in.T[1].a), in.F.a * p0.a);
    const V p2 = stage(x2(in.T[2], p1), in.F.a);
    return stage(x2(p2, in.D), p2.a);
}
V textureShade(const In& in)
{
    return in.T[0];
}
V textureAlphaShade(const In& in)
{
    // The texture's colour is not used: with a white factor the result is its alpha as grey. Frame
    // blend 2 doubles the product, so 64 / 255 darkens the background to about half.
    return stage(in.F * in.T[0].a, in.T[0].a);
}
V projectedShade(const In& in)
{
    return stage(x2(in.T[1], stage(in.T[0], in.F.a)), in.F.a);
}
V singleAdditiveShade(const In& in)
{
    return stage(x2(in.T[0], in.D), in.F.a);
}
V additivePairShade(const In& in)
{
    // Layer 1 is added at full strength. Green 128 + 32 gives 160, against 128 for the single
    // layer, which tells the two type 25 rows apart.
    return stage(in.T[1] + singleAdditiveShade(in), in.F.a);
}
V crossFadeShade(const In& in)
{
    const V p1 = stage(mix(in.T[1], stage(in.T[0], 1.0f), in.T[1].a), 1.0f);
    return stage(x2(p1, in.D), p1.a);
}
V reversedShade(const In& in)
{
    // Layer 1 is handled first, weighted by its alpha times the diffuse alpha, and then laid over
    // layer 0. With a white factor D.a is 1, so the colour matches crossFadeShade().
    const V p0 = stage(in.T[1], in.T[1].a * in.D.a);
    const V p1 = stage(mix(p0, in.T[0], p0.a), 1.0f);
    return stage(x2(p1, in.D), p1.a);
}

V blackOpFactor(const In& in, u32)
{
    // The masked shades read just the factor's alpha, so black in place of white makes no
    // difference to their pixels.
    return {0.0f, 0.0f, 0.0f, packed(in.op)};
}

// name, type, texels, opacity, blend code, layer 1 rotation, factor, shade, frame-buffer blend, drawn
const TypeCase kTypeCases[] = {
    {"Basic0", 0, {kT0}, 1, 500, 0, opFactor, basicShade, 0, true},
    {"Basic1", 1, {kT1}, 1, 500, 0, opFactor, basicShade, 0, true},
    {"Basic4", 4, {kT2}, 1, 500, 0, opFactor, basicShade, 0, true},
    {"Basic26Untextured", 26, {}, 1, 500, 0, opFactor, untexturedShade, 0, true},
    {"Basic27", 27, {kT0}, 1, 500, 0, opFactor, basicShade, 0, true},
    {"Basic0Additive", 0, {kT1}, 1, 5, 0, opFactor, basicShade, 5, true},
    {"None2", 2, {kT0}, 1, 500, 0, zeroFactor, diffuseShade, 0, true},
    {"None5", 5, {kT0, kT1}, 1, 500, 0, zeroFactor, diffuseShade, 0, true},
    {"None7", 7, {}, 1, 500, 0, zeroFactor, diffuseShade, 0, true},
    {"Detail3", 3, {kT0, kT1}, 1, 500, 0, opFactor, detailShade, 0, true},
    {"Detail3Translucent", 3, {kT0, kT1}, 0.5f, 500, 0, opFactor, detailShade, 4, true},
    {"MaskedBlend6", 6, {kT0, kT1, kT2}, 1, 500, 0, blackOpFactor, masked3Shade, 0, true},
    {"MaskedBlend6Four", 6, {kT0, kT1, kT2, kT3}, 1, 500, 0, blackOpFactor, masked4Shade, 0, true},
    {"GlossAdd8", 8, {kT1, kT2}, 1, 500, 0, opFactor, glossShade, 0, true},
    {"FourLayer9", 9, {kT0, kT1, kT2, kT3}, 1, 500, 0, opFactor, fourLayerShade, 0, true},
    {"FourLayer9ThreeLayers", 9, {kT0, kT1, kT2}, 1, 500, 0, opFactor, nullptr, 0, false},
    {"Tint10", 10, {kT0, kT1}, 0.3f, 500, 0, tintFactor, tintShade, 1, true},
    {"Tint11", 11, {kT0}, 1, 77, 0, randomTint, factorShade, 1, true},
    {"AlphaSprite12", 12, {kT1}, 1, 500, 0, spriteFactor, spriteShade, 4, true},
    {"Decal13", 13, {kT0, kT1}, 1, 500, 0, opFactor, decalShade, 0, true},
    {"Decal13Faded", 13, {kT0, kT1}, 0.5f, 500, 0, opFactor, decalShade, 4, true},
    {"FactorMasked14", 14, {kT1, kT2}, 1, 500, 0, opFactor, factorMaskedShade, 0, true},
    {"LayerStack15", 15, {kT0, kT1, kT2}, 1, 500, 0, opFactor, stackShade, 0, true},
    {"FixedMatrixDetail16", 16, {kT0, kT1}, 1, 500, 0, opFactor, detailShade, 0, true},
    {"FixedMatrixDetail16Basic", 16, {kT2}, 1, 500, 0, opFactor, basicShade, 0, true},
    {"MultiDetail17Two", 17, {kT0, kT1}, 1, 500, 0, opFactor, multiDetail2Shade, 0, true},
    {"MultiDetail17Three", 17, {kT2, kT1, kT3}, 1, 500, 0, opFactor, multiDetail3Shade, 0, true},
    {"DirectBlend18", 18, {kT2}, 1, 0, 0, whiteFactor, textureShade, 0, true},
    {"DirectBlend18Code10", 18, {kT1}, 1, 10, 0, whiteFactor, textureAlphaShade, 2, true},
    {"Never19", 19, {kT0, kT1}, 1, 500, 0, opFactor, nullptr, 0, false},
    {"AdditiveFactorMasked20", 20, {kT1, kT2}, 1, 500, 0, opFactor, factorMaskedShade, 5, true},
    {"ProjectedPair21", 21, {kT0, kT1}, 1, 500, 0, opFactor, projectedShade, 0, true},
    {"ProjectedPair22Basic", 22, {kT2}, 1, 500, 0, opFactor, basicShade, 0, true},
    {"AdditivePair23", 23, {kT0, kT1}, 1, 500, 0, opFactor, additivePairShade, 0, true},
    {"CrossFade24", 24, {kT0, kT1}, 1, 500, 0, whiteFactor, crossFadeShade, 0, true},
    {"AdditivePair25Unrotated", 25, {kT0, kT1}, 1, 500, 0.005f, opFactor, singleAdditiveShade, 0, true},
    {"AdditivePair25Rotated", 25, {kT0, kT1}, 1, 500, 0.02f, opFactor, additivePairShade, 0, true},
    {"ReversedBlend28", 28, {kT0, kT1}, 1, 500, 0, whiteFactor, reversedShade, 0, true},
};

// The shaders leave lighting on (their lighting bit is clear) only for the types without a set-up,
// the alpha sprite and the projected pair proper.
bool keepsLighting(const TypeCase& c)
{
    return c.type == 2 || c.type == 5 || c.type == 7 || c.type == 12 ||
           (c.type == 21 && c.texels.size() >= 2);
}

// The vertex program's diffuse output without lights: unlit, mid grey (which the doubling
// modulations turn into full brightness); lit, the vertex colour over a black third colour. Its
// alpha is the vertex alpha times the material alpha.
V vertexProgramDiffuse(const TypeCase& c, f32 materialAlpha)
{
    const V vertex = fromArgb(kDiffuse);
    if (keepsLighting(c))
        return {vertex.r, vertex.g, vertex.b, vertex.a * materialAlpha};
    return {0.5f, 0.5f, 0.5f, vertex.a * materialAlpha};
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure instead
// of its raw bytes.
void PrintTo(const TypeCase& c, std::ostream* out)
{
    *out << c.name;
}

// A quad over the whole target: first in the background colour, writing depth, then with the
// item, so that types comparing depth for equality meet the same depth.
class SurfaceShaderTypes : public RenderTest, public testing::WithParamInterface<TypeCase> {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        beginFrame();
        const f32 black[4] = {0, 0, 0, 1};
        gfx::clear(black, 3);
        width = f32(g_currentTarget.width);
        height = f32(g_currentTarget.height);
        setOrtho(0, width, 0, height, 1, -1);
        Matrix44 identity;
        mat44Identity(identity);
        setWorld(identity);
        setView(identity);
    }
    // GoogleTest runs TearDown() after a failed ASSERT as well, so the frame opened in SetUp() is
    // closed on that path too.
    void TearDown() override
    {
        endFrame();
        RenderTest::TearDown();
        built.clear();
    }
    // The records outlive the renderer, which lists their embedded textures until it goes down.
    BuiltShader& build(const resbuild::SurfaceShaderDesc& recipe)
    {
        // Held by pointer so that the reference returned stays good when the vector grows.
        built.push_back(std::make_unique<BuiltShader>(recipe));
        return *built.back();
    }
    std::vector<std::unique_ptr<BuiltShader>> built;

    void drawBackground()
    {
        Material material = {};
        material.reset();
        material.stages[0].colourArg1 = material.stages[0].alphaArg1 = kArgDiffuse;
        material.stages[0].colourOp = material.stages[0].alphaOp = kOpSelectArg1;
        material.layerCount = 1;
        material.alphaFunc = 0;
        // Lit without lights over a black ambient: the vertex program passes the vertex colour on.
        material.flags = kMaterialDepthWrite | kMaterialDepthAlways | kMaterialCullNone | kMaterialLighting;
        // The vertex program multiplies the vertex alpha by the material alpha, so 1 here keeps
        // the alpha of kBackground.
        material.factorColour[3] = 1.0f;
        material.bind(false);
        ScreenQuad quad(width, height, kBackground);
        drawIndexed(quad.record());
        material.destroyBinding();
    }

    f32 width = 0, height = 0;
};

// The expected pixel is built in the order the stages feed each other: the factor from the
// opacity, the diffuse alpha from the factor, then the combiners and last the frame-buffer blend
// over the background.
TEST_P(SurfaceShaderTypes, DrawsTheTypesArithmetic)
{
    const TypeCase& c = GetParam();
    resbuild::SurfaceShaderDesc recipe = plainDesc(c.type, c.texels);
    recipe.opacity = c.opacity;
    recipe.blendCode = c.blendCode;
    if (recipe.layers.size() > 1)
        recipe.layers[1].rotation = c.rotation1;
    BuiltShader& shader = build(recipe);
    drawBackground();

    RenderItem item;
    item.setShader(&shader.shader());
    ScreenQuad quad(width, height, kDiffuse);
    item.draw(quad.record(), false);
    const u32 pixel = targetPixel(int(width / 2), int(height / 2));
    if (!c.drawn) {
        // A refused type leaves no valid material and the background untouched. The early return
        // is required, since these rows have no shade function.
        EXPECT_FALSE(item.materialValid);
        EXPECT_EQ(pixel, kBackground);
        return;
    }
    ASSERT_TRUE(item.materialValid);

    In in;
    in.dst = fromArgb(kBackground);
    in.op = c.opacity;
    in.F = c.factor(in, c.blendCode);
    in.D = vertexProgramDiffuse(c, in.F.a);
    // Layers the row lacks become opaque black, so a shade function never reads an unset value.
    for (std::size_t k = 0; k < 4; ++k)
        in.T[k] = fromArgb(k < c.texels.size() ? c.texels[k] : 0xFF000000);
    const V expected = frameBlend(c.frameBlendCode, c.shade(in), in.dst);
    EXPECT_TRUE(colourNear(pixel, toArgb(expected), 3)) << c.name;
    // The pixel alone cannot settle the mode: with a source alpha of 1, codes 0 and 4 give the
    // same colour.
    EXPECT_EQ(item.material.blendMode, c.frameBlendCode) << c.name;
}

// The case name becomes part of the test's name, so it must be unique in the table and free of
// spaces and punctuation such as dashes.
INSTANTIATE_TEST_SUITE_P(Types, SurfaceShaderTypes, testing::ValuesIn(kTypeCases),
                         [](const testing::TestParamInfo<TypeCase>& info) { return info.param.name; });

} // namespace
