// Texture stages drawn through the generated programs, compared with the arithmetic each operation
// is defined by, worked out here on floats from the same inputs.
#include "platform/gfx/StageShader.h"

#include "tests/platform/GpuFixture.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace gpu;

// The index order is r, g, b, a, while the packed words hold alpha in the top byte, so fromWord
// and toWord are the places where the two orders meet.
struct Rgba {
    float c[4]; // r, g, b, a in 0..1
};

// Each byte is divided by 255, so 0xFF becomes exactly 1. For kTexel, red is 200 / 255, about
// 0.784, and alpha 150 / 255, about 0.588.
Rgba fromWord(std::uint32_t argb)
{
    // The shift binds tighter than the mask, so each channel is moved down first and then cut to
    // its byte. Alpha needs no mask because the word is unsigned and nothing lies above it.
    return {{float(argb >> 16 & 0xFF) / 255, float(argb >> 8 & 0xFF) / 255, float(argb & 0xFF) / 255,
             float(argb >> 24) / 255}};
}

// The inverse of fromWord, rounding to the nearest byte. The clamp has to come before the shift: a
// channel above 1 would otherwise carry bits into its neighbour.
std::uint32_t toWord(const Rgba& colour)
{
    std::uint32_t word = 0;
    // Bit position of each channel in index order r, g, b, a.
    const int shifts[4] = {16, 8, 0, 24};
    for (int i = 0; i < 4; ++i)
        word |= std::uint32_t(std::lround(std::clamp(colour.c[i], 0.0f, 1.0f) * 255)) << shifts[i];
    return word;
}

// The twelve channel values of these three words all differ, so picking the wrong input or the
// wrong channel changes the selected value.
const std::uint32_t kTexel = 0x96C86432;   // a 150, r 200, g 100, b 50
const std::uint32_t kDiffuse = 0xE63C78B4; // a 230, r 60, g 120, b 180
const std::uint32_t kFactor = 0x50801EDC;  // a 80, r 128, g 30, b 220

// What one stage can read. The current colour starts as the diffuse one, as it does for stage 0,
// and its initialiser needs diffuse to be declared before it. For a later stage the caller
// overwrites current with the previous result.
struct Inputs {
    Rgba texture = fromWord(kTexel), diffuse = fromWord(kDiffuse), factor = fromWord(kFactor),
         current = diffuse;
};

// Resolves one argument: the masked part picks the input, the remaining bits modify it. T | INV
// for kTexel gives red 55 / 255 and alpha 105 / 255, since the complement covers alpha as well.
Rgba source(const Inputs& in, std::uint32_t arg)
{
    Rgba value;
    switch (arg & TA_SELECTMASK) {
    case TA_DIFFUSE:
        value = in.diffuse;
        break;
    case TA_TEXTURE:
        value = in.texture;
        break;
    case TA_TFACTOR:
        value = in.factor;
        break;
    // TA_CURRENT is handled here, together with any selector not listed above.
    default:
        value = in.current;
        break;
    }
    if (arg & TA_ALPHAREPLICATE)
        value = {{value.c[3], value.c[3], value.c[3], value.c[3]}};
    if (arg & TA_COMPLEMENT)
        for (float& c : value.c)
            c = 1 - c;
    return value;
}

// One channel i of an operation, as the stage definitions give it.
float apply(std::uint32_t op, const Inputs& in, const Rgba& a0, const Rgba& a1, const Rgba& a2, int i)
{
    // The arguments arrive with their modifiers already applied. Results are left unclamped and
    // may fall outside 0..1; expectedStage limits them afterwards.
    const float x0 = a0.c[i], x1 = a1.c[i], x2 = a2.c[i];
    // The weight s belongs to argument 1 and the rest to argument 2. For BlendDiffuseAlpha red, s
    // is 230 / 255, so 200 and 128 blend to about 193.
    auto blend = [&](float s) { return x1 * s + x2 * (1 - s); };
    switch (op) {
    case TOP_SELECTARG1:
        return x1;
    case TOP_SELECTARG2:
        return x2;
    case TOP_MODULATE:
        return x1 * x2;
    case TOP_MODULATE2X:
        return 2 * x1 * x2;
    case TOP_MODULATE4X:
        return 4 * x1 * x2;
    case TOP_ADD:
        return x1 + x2;
    case TOP_ADDSIGNED:
        return x1 + x2 - 0.5f;
    case TOP_ADDSIGNED2X:
        return 2 * (x1 + x2 - 0.5f);
    case TOP_SUBTRACT:
        return x1 - x2;
    case TOP_ADDSMOOTH:
        // Equal to x1 + x2 - x1 * x2, which stays within 0..1 for inputs in that range.
        return x1 + x2 * (1 - x1);
    case TOP_BLENDDIFFUSEALPHA:
        return blend(in.diffuse.c[3]);
    case TOP_BLENDTEXTUREALPHA:
        return blend(in.texture.c[3]);
    case TOP_BLENDFACTORALPHA:
        return blend(in.factor.c[3]);
    case TOP_BLENDCURRENTALPHA:
        return blend(in.current.c[3]);
    case TOP_BLENDTEXTUREALPHAPM:
        // Unlike the plain blends, argument 1 is added at full strength, as premultiplied colour
        // already carries its alpha; only argument 2 is scaled.
        return x1 + x2 * (1 - in.texture.c[3]);
    case TOP_MODULATEALPHA_ADDCOLOR:
        // The alpha is that of argument 1 itself, after its modifiers, and not the alpha of
        // whichever input the texture stage has bound.
        return x1 + a1.c[3] * x2;
    case TOP_MODULATECOLOR_ADDALPHA:
        return x1 * x2 + a1.c[3];
    case TOP_MODULATEINVALPHA_ADDCOLOR:
        return (1 - a1.c[3]) * x2 + x1;
    case TOP_MODULATEINVCOLOR_ADDALPHA:
        return (1 - x1) * x2 + a1.c[3];
    // Sums the three colour channels whatever i is, so each output channel gets the same value.
    // The factor 4 comes from reading both inputs as -1..1: (2a - 1)(2b - 1) is 4(a - 0.5)(b -
    // 0.5). Texture with diffuse gives about -0.54, which clamps to 0.
    case TOP_DOTPRODUCT3: {
        float dot = 0;
        for (int k = 0; k < 3; ++k)
            dot += (a1.c[k] - 0.5f) * (a2.c[k] - 0.5f);
        return 4 * dot;
    }
    // Argument 0 is the addend here. With D, T, F red is 60 + 200 * 128 / 255, about 160.
    case TOP_MULTIPLYADD:
        return x0 + x1 * x2;
    // Argument 0 is the weight of argument 1. With F, T, D red is about 130, close to midway
    // between 200 and 60.
    case TOP_LERP:
        return x0 * x1 + (1 - x0) * x2;
    // TOP_DISABLE ends here with 0, so a caller testing a disabled alpha operation must put in the
    // passed-through alpha itself.
    default:
        return 0;
    }
}

// Rows are filled by position, with argument 0 ahead of 1 and 2 although only multiply-add and
// lerp use it. The name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct StageCase {
    const char* name;
    std::uint32_t colorOp, colorArg0, colorArg1, colorArg2;
    std::uint32_t alphaOp, alphaArg0, alphaArg1, alphaArg2;
};

// Computes the colour channels with the colour operation and alpha with the alpha one, then
// clamps. The clamp belongs to the stage, so a following stage reads the limited value through
// current.
Rgba expectedStage(const StageCase& s, const Inputs& in)
{
    Rgba out;
    for (int i = 0; i < 3; ++i)
        out.c[i] = apply(s.colorOp, in, source(in, s.colorArg0), source(in, s.colorArg1),
                         source(in, s.colorArg2), i);
    // A dot product writes its result to alpha too, and the row's alpha operation is then ignored.
    out.c[3] = s.colorOp == TOP_DOTPRODUCT3 ? out.c[0]
                                            : apply(s.alphaOp, in, source(in, s.alphaArg0),
                                                    source(in, s.alphaArg1), source(in, s.alphaArg2), 3);
    for (float& c : out.c)
        c = std::clamp(c, 0.0f, 1.0f);
    return out;
}

// Short forms that keep each table row on one line; AR and INV are or-ed onto a selector.
constexpr std::uint32_t T = TA_TEXTURE, D = TA_DIFFUSE, F = TA_TFACTOR, C = TA_CURRENT;
constexpr std::uint32_t AR = TA_ALPHAREPLICATE, INV = TA_COMPLEMENT;

const StageCase kStageCases[] = {
    {"SelectArg1", TOP_SELECTARG1, F, T, D, TOP_SELECTARG1, F, T, D},
    {"SelectArg2", TOP_SELECTARG2, F, T, D, TOP_SELECTARG2, F, T, F},
    {"Modulate", TOP_MODULATE, F, T, D, TOP_MODULATE, F, T, D},
    {"Modulate2x", TOP_MODULATE2X, F, T, D, TOP_MODULATE2X, F, T, F},
    {"Modulate4x", TOP_MODULATE4X, F, T, F, TOP_MODULATE4X, F, T, F},
    {"Add", TOP_ADD, F, T, D, TOP_ADD, F, F, D},
    {"AddSigned", TOP_ADDSIGNED, F, T, D, TOP_ADDSIGNED, F, T, F},
    {"AddSigned2x", TOP_ADDSIGNED2X, F, T, F, TOP_ADDSIGNED2X, F, T, F},
    {"Subtract", TOP_SUBTRACT, F, D, T, TOP_SUBTRACT, F, D, T},
    {"AddSmooth", TOP_ADDSMOOTH, F, T, D, TOP_ADDSMOOTH, F, T, F},
    {"BlendDiffuseAlpha", TOP_BLENDDIFFUSEALPHA, F, T, F, TOP_BLENDDIFFUSEALPHA, F, T, F},
    {"BlendTextureAlpha", TOP_BLENDTEXTUREALPHA, F, F, D, TOP_BLENDTEXTUREALPHA, F, F, D},
    {"BlendFactorAlpha", TOP_BLENDFACTORALPHA, F, T, D, TOP_BLENDFACTORALPHA, F, T, D},
    {"BlendCurrentAlpha", TOP_BLENDCURRENTALPHA, F, T, F, TOP_BLENDCURRENTALPHA, F, T, F},
    {"BlendTextureAlphaPremultiplied", TOP_BLENDTEXTUREALPHAPM, F, F, D, TOP_BLENDTEXTUREALPHAPM, F, F, D},
    {"ModulateAlphaAddColour", TOP_MODULATEALPHA_ADDCOLOR, F, T, D, TOP_SELECTARG1, F, T, D},
    {"ModulateColourAddAlpha", TOP_MODULATECOLOR_ADDALPHA, F, F, D, TOP_SELECTARG1, F, T, D},
    {"ModulateInverseAlphaAddColour", TOP_MODULATEINVALPHA_ADDCOLOR, F, T, D, TOP_SELECTARG1, F, D, D},
    {"ModulateInverseColourAddAlpha", TOP_MODULATEINVCOLOR_ADDALPHA, F, T, D, TOP_SELECTARG1, F, F, D},
    {"DotProduct3", TOP_DOTPRODUCT3, F, T, D, TOP_SELECTARG1, F, T, D},
    {"MultiplyAdd", TOP_MULTIPLYADD, D, T, F, TOP_MULTIPLYADD, D, T, F},
    {"Lerp", TOP_LERP, F, T, D, TOP_LERP, F, T, D},
    // Modifiers: the combinations the material stages use (multiply-add and modulate with an alpha
    // replicated into argument 2) and a complemented argument.
    {"MultiplyAddReplicatedAlpha", TOP_MULTIPLYADD, D, C, T | AR, TOP_MULTIPLYADD, D, C, T},
    {"ModulateReplicatedFactorAlpha", TOP_MODULATE, F, T, F | AR, TOP_MODULATE, F, T, F},
    {"ComplementedTexture", TOP_MODULATE, F, T | INV, D, TOP_SELECTARG1, F, T | INV, D},
    {"AlphaPassesWhenItsOperationIsOff", TOP_MODULATE, F, T, D, TOP_DISABLE, F, T, D},
};

// Takes its parameter through WithParamInterface because GpuTest already brings in testing::Test,
// and a second copy of that base would be ambiguous.
class StageOperation : public GpuTest, public testing::WithParamInterface<StageCase> {};

// Writes all eight states of the stage, so none of them depends on what the device held before.
void setStage(Device* device, int index, const StageCase& s)
{
    device->setTextureStageState(index, TSS_COLOROP, s.colorOp);
    device->setTextureStageState(index, TSS_COLORARG0, s.colorArg0);
    device->setTextureStageState(index, TSS_COLORARG1, s.colorArg1);
    device->setTextureStageState(index, TSS_COLORARG2, s.colorArg2);
    device->setTextureStageState(index, TSS_ALPHAOP, s.alphaOp);
    device->setTextureStageState(index, TSS_ALPHAARG0, s.alphaArg0);
    device->setTextureStageState(index, TSS_ALPHAARG1, s.alphaArg1);
    device->setTextureStageState(index, TSS_ALPHAARG2, s.alphaArg2);
}

TEST_P(StageOperation, MatchesItsArithmetic)
{
    const StageCase& stage = GetParam();
    // With a single texel the sampled colour does not depend on where inside the texture the quad
    // reads.
    Texture* texture = makeTexture(1, 1, {kTexel});
    device->setTexture(0, texture);
    device->setRenderState(RS_TEXTUREFACTOR, kFactor);
    setStage(device, 0, stage);
    device->clear(0, nullptr, CLEAR_TARGET, 0, 1.0f, 0);
    drawQuad(kDiffuse);
    Inputs in;
    Rgba expected = expectedStage(stage, in);
    // A disabled alpha operation under an active colour one lets the current alpha through, here
    // the diffuse 230, where expectedStage would give 0.
    if (stage.alphaOp == TOP_DISABLE)
        expected.c[3] = in.current.c[3];
    // A mismatch does not leave the test, so the texture is still released.
    EXPECT_TRUE(colourNear(pixel(20, 20), toWord(expected), 2)) << stage.name;
    texture->release();
}

INSTANTIATE_TEST_SUITE_P(Operations, StageOperation, testing::ValuesIn(kStageCases),
                         [](const testing::TestParamInfo<StageCase>& info) {
                             return std::string(info.param.name);
                         });

// Stage 0 multiplies texture and diffuse, giving red 47 and alpha about 135. Stage 1 adds the
// factor for red 175, and blends the factor and texture alphas by the current alpha for about 113.
TEST_F(GpuTest, StagesChainThroughCurrentAndStopAtTheFirstDisabledOne)
{
    Texture* texture = makeTexture(1, 1, {kTexel});
    device->setTexture(0, texture);
    device->setTexture(1, texture);
    device->setRenderState(RS_TEXTUREFACTOR, kFactor);
    const StageCase first = {"", TOP_MODULATE, F, T, D, TOP_MODULATE, F, T, D};
    const StageCase second = {"", TOP_ADD, F, C, F, TOP_BLENDCURRENTALPHA, F, F, T};
    // The colour operation alone ends the chain; the alpha operation is left on to show that it
    // does not keep the stage alive.
    const StageCase third = {"", TOP_DISABLE, F, T, D, TOP_SELECTARG1, F, T, D};
    // If this stage ran, red would come out as the factor's 128 instead of 175.
    const StageCase fourth = {"", TOP_SELECTARG1, F, F, D, TOP_SELECTARG1, F, F, D}; // beyond the end
    setStage(device, 0, first);
    setStage(device, 1, second);
    setStage(device, 2, third);
    setStage(device, 3, fourth);
    device->clear(0, nullptr, CLEAR_TARGET, 0, 1.0f, 0);
    drawQuad(kDiffuse);
    Inputs in;
    // The right-hand side is worked out while current is still the diffuse colour; only then does
    // it become the input of the second stage.
    in.current = expectedStage(first, in);
    const Rgba expected = expectedStage(second, in);
    EXPECT_TRUE(colourNear(pixel(20, 20), toWord(expected), 2));
    texture->release();
}

TEST_F(GpuTest, ATextureStageWithNothingBoundReadsOpaqueBlack)
{
    device->setTextureStageState(0, TSS_COLOROP, TOP_ADD);
    device->setTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    device->setTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    device->setTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    device->setTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
    device->clear(0, nullptr, CLEAR_TARGET, 0, 1.0f, 0);
    // The sum with black keeps the diffuse colour, while alpha is taken from the texture: FF in
    // the expected word instead of the 80 drawn shows the missing texture counts as opaque.
    drawQuad(0x80402010);
    EXPECT_TRUE(colourNear(pixel(20, 20), 0xFF402010, 1));
}

TEST(FragmentKey, StagesAfterTheFirstDisabledOneDoNotCount)
{
    FragmentKey a = {}, b = {};
    a.stages[0] = b.stages[0] = {TOP_MODULATE, 1, 2, 0, TOP_SELECTARG1, 1, 2, 1, 0, 0};
    a.stages[1] = b.stages[1] = {TOP_DISABLE, 1, 2, 1, TOP_DISABLE, 1, 2, 1, 1, 0};
    // Only b gets a stage behind the disabled one; in a it stays zero. Canonicalising has to
    // remove that difference before the keys are compared.
    b.stages[2] = {TOP_ADD, 3, 3, 3, TOP_ADD, 3, 3, 3, 2, 0};
    canonicaliseFragmentKey(a);
    canonicaliseFragmentKey(b);
    EXPECT_TRUE(a == b);
    // Keys that compare equal must also hash alike, or a hashed lookup would miss one of them.
    EXPECT_EQ(hashFragmentKey(a), hashFragmentKey(b));
    EXPECT_EQ(fragmentShaderSource(a), fragmentShaderSource(b));
}

} // namespace
