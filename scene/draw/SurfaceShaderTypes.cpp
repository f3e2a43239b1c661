// The set-ups of the 29 surface shader types: which shader layers go to which material layer, how
// each combines with the result before it, the texture factor, the frame-buffer blend code and the
// material flags. Each set-up has a branch for stage mode (combiner operations and arguments) and
// one for the layer-blend path (a layer blend code and a layer source code per layer, which the
// device interprets).
#include "core/Hash.h"
#include "render/SurfaceShader.h"
#include "scene/draw/RenderItem.h"

#include <algorithm>

using namespace surface;

namespace {

// One channel of a stage in stage mode. The helpers below always fill both arguments, so combine
// can write all three fields even for an operation that picks one argument.
struct Combiner {
    u32 op, a1, a2;
};
constexpr Combiner sel1(u32 a, u32 b)
{
    return {kSel1, a, b};
}
constexpr Combiner sel2(u32 a, u32 b)
{
    return {kSel2, a, b};
}
constexpr Combiner mod(u32 a, u32 b)
{
    return {kMod, a, b};
}
constexpr Combiner mod2x(u32 a, u32 b)
{
    return {kMod2x, a, b};
}
constexpr Combiner add(u32 a, u32 b)
{
    return {kAdd, a, b};
}
constexpr Combiner addsmooth(u32 a, u32 b)
{
    return {kAddSmooth, a, b};
}
constexpr Combiner blendT(u32 a, u32 b)
{
    return {kBlendT, a, b};
}
constexpr Combiner blendP(u32 a, u32 b)
{
    return {kBlendP, a, b};
}
constexpr Combiner madP(u32 a, u32 b)
{
    return {kMadP, a, b};
}
constexpr Combiner modTa(u32 a)
{
    return {kModTa, a, a};
}

constexpr s32 kNoRecord = -1;

// Layer stacks keep one stage for the last combination; a stack never writes past the material's
// eight layers.
constexpr s32 kMaxStackRecords = 7;

// The writes every set-up shares.
struct Setup {
    // References into the item being built, so a set-up's writes land directly in the item's
    // material and, in a few cases, in the shader itself.
    RenderItem& item;
    gfx::Material& m;
    SurfaceShader& s;

    s32 records() const { return s.layers(); }
    f32 op() const { return item.opacityTerm(); }

    // The first number counts textures, the second stages. They differ when a last stage without
    // texture is added: detail passes 2 and 3 in stage mode.
    void counts(s32 textures, s32 stages)
    {
        m.stageCount = textures;
        m.setLayerCount(stages);
    }
    void factor(f32 r, f32 g, f32 b, f32 a)
    {
        m.factorColour[0] = r;
        m.factorColour[1] = g;
        m.factorColour[2] = b;
        m.factorColour[3] = a;
    }
    void factorOp() { factor(1.0f, 1.0f, 1.0f, op()); }
    // Clears function and reference together. Called from layer-blend branches and from
    // reversedBlend; a branch that exists for stage mode alone leaves the test as it was.
    void alphaTestOff()
    {
        m.alphaFunc = 0;
        m.alphaRef = 0.0f;
    }
    // This only takes lighting away. For a shader with kShaderLighting the material's flag stays
    // as it was, so a material that came without it is not lit by this call.
    void lightingRule()
    {
        if (!(s.flags & kShaderLighting))
            lightingOff();
    }
    void lightingOff() { m.flags &= ~gfx::kMaterialLighting; }

    // Stage mode: layer k from record (kNoRecord: a stage without texture that keeps its fields).
    void layer(s32 k, s32 record, Combiner colour, Combiner alpha)
    {
        // Filled before combine, so that the combiner values written last are the ones that stand.
        if (record != kNoRecord)
            item.fillLayer(k, record);
        combine(k, colour, alpha);
    }
    // Touches the six combiner fields and nothing else. projectedPair relies on this: the
    // coordinate source and flags it has just changed survive the call.
    void combine(s32 k, Combiner colour, Combiner alpha)
    {
        gfx::MaterialStage& stage = m.stages[k];
        stage.colourOp = colour.op;
        stage.colourArg1 = colour.a1;
        stage.colourArg2 = colour.a2;
        stage.alphaOp = alpha.op;
        stage.alphaArg1 = alpha.a1;
        stage.alphaArg2 = alpha.a2;
    }
    // A stage without texture whose coordinate source, flags and texture are cleared.
    void cleared(s32 k)
    {
        // The combiner fields are not cleared here, so a caller follows up with layer(k,
        // kNoRecord, ...) to give the stage its operations.
        gfx::MaterialStage& stage = m.stages[k];
        stage.texCoordType = 0;
        stage.samplerFlags = 0;
        stage.texture = nullptr;
    }
    // Layer-blend path: layer k from record with its two codes.
    void codes(s32 k, u32 blendCode, u32 sourceCode)
    {
        // Separate from blendLayer because additivePair fills the layer with an extra argument
        // first and then needs only the codes.
        m.stages[k].reducedPathWords[0] = blendCode;
        m.stages[k].reducedPathWords[1] = sourceCode;
    }
    void blendLayer(s32 k, s32 record, u32 blendCode, u32 sourceCode)
    {
        item.fillLayer(k, record);
        codes(k, blendCode, sourceCode);
    }
};

// Also the fallback of fixedMatrixDetail and projectedPair when the shader has fewer than two
// layers, so it must cope with none at all.
bool basic(Setup& x)
{
    const bool textured = x.records() > 0;
    x.item.decideTranslucency(textured ? 1 : 0);
    x.lightingRule();
    const u32 blend = x.item.resolveBlend(x.s.blendCode);
    x.factorOp();
    if (x.item.stageMode()) {
        x.counts(textured ? 1 : 0, 1);
        x.m.blendMode = blend;
        if (textured) {
            x.layer(0, 0, mod2x(T, D), mod(T, D));
        } else {
            // With no texture the stage count is 0 but one stage remains. It adds D to itself,
            // which doubles it as mod2x would with a texel of 1.
            x.cleared(0);
            x.layer(0, kNoRecord, add(D, D), sel1(D, D));
        }
    } else {
        // This path is given one layer even without a texture; blankLayer then stands in for the
        // missing record.
        x.counts(1, 1);
        if (textured)
            x.blendLayer(0, 0, blend, 2);
        else {
            x.item.blankLayer(0);
            x.codes(0, blend, 2);
        }
    }
    return true;
}

// Fewer than two layers returns false before anything is written. The other set-ups that check
// their layer count this way do the same, so a refusal leaves the material as it was.
bool detail(Setup& x)
{
    if (x.records() < 2)
        return false;
    x.lightingRule();
    x.factorOp();
    if (x.item.stageMode()) {
        x.item.decideTranslucency(0);
        x.counts(2, 3);
        x.m.blendMode = x.item.autoBlend();
        x.layer(0, 0, sel1(T, T), sel1(F, F));
        x.layer(1, 1, blendT(T, P), mod(F, P));
        // D comes in after the two layers are combined, so it acts on both alike. The alpha passes
        // through unchanged.
        x.layer(2, kNoRecord, mod2x(P, D), sel1(P, P));
    } else {
        x.item.decideTranslucency(1);
        x.counts(2, 2);
        x.alphaTestOff();
        x.blendLayer(0, 0, x.item.autoBlend(), 2);
        x.blendLayer(1, 1, 4, 2);
    }
    return true;
}

// The third record is a mask: its alpha decides how much of the second covers the first. A fourth
// layer is used only when there are exactly four records; with five, three textures and four
// stages are set up, as with three.
bool maskedBlend(Setup& x)
{
    if (x.records() < 3)
        return false;
    const bool fourth = x.records() == 4;
    const s32 textures = fourth ? 4 : 3;
    x.item.decideTranslucency(0);
    x.lightingRule();
    if (x.item.stageMode()) {
        x.counts(textures, textures + 1);
        x.m.blendMode = x.item.autoBlend();
        x.factor(0.0f, 0.0f, 0.0f, x.op());
        x.layer(0, 0, sel1(T, T), sel1(F, F));
        // Record 2 goes ahead of record 1. This stage keeps the colour so far and loads the mask
        // into alpha, where blendP in the next stage reads it. Swapping the two would blend by the
        // wrong alpha.
        x.layer(1, 2, sel1(P, P), sel1(T, T));
        x.layer(2, 1, blendP(T, P), sel1(F, F));
        if (fourth)
            x.layer(3, 3, mod2x(T, P), sel1(F, F));
        x.cleared(textures);
        x.layer(textures, kNoRecord, mod2x(P, D), sel1(P, P));
    } else {
        x.counts(textures, textures);
        x.factorOp();
        x.alphaTestOff();
        x.blendLayer(0, 0, x.item.autoBlend(), 2);
        x.blendLayer(1, 2, 8, 2);
        x.blendLayer(2, 1, 7, 2);
        // The fourth layer multiplies the blended result, so it has to stay after the mask step.
        if (fourth)
            x.blendLayer(3, 3, 2, 4);
    }
    return true;
}

// The second layer is added, scaled by the first layer's alpha. Stage 0 therefore keeps the alpha
// of T for madP, and stage 1 replaces it with F's once it has been used.
bool glossAdd(Setup& x)
{
    if (x.records() < 2)
        return false;
    x.item.decideTranslucency(0);
    x.lightingRule();
    if (x.item.stageMode()) {
        x.counts(2, 2);
        x.m.blendMode = x.item.resolveBlend(x.s.blendCode);
        x.factorOp();
        x.layer(0, 0, mod2x(T, D), sel1(T, T));
        x.layer(1, 1, madP(T, P), sel1(F, F));
        return true;
    }
    x.alphaTestOff();
    const f32 rgb = (x.s.flags & kShaderLighting) ? 1.0f : 0.5f;
    const f32 op = x.op();
    // Below full opacity this path needs the first record twice, once for each of two blend codes,
    // before the second record is added. An opacity of 0.4 gives three layers and a factor alpha
    // of 0.8; an opacity of 1 gives two layers and a factor alpha of 1.
    if (op < 1.0f) {
        x.factor(rgb, rgb, rgb, 2.0f * op);
        x.counts(3, 3);
        x.blendLayer(0, 0, x.item.autoBlend(), 1);
        x.blendLayer(1, 0, 8, 2);
        x.blendLayer(2, 1, 9, 3);
    } else {
        x.factor(rgb, rgb, rgb, 1.0f);
        x.counts(2, 2);
        x.blendLayer(0, 0, x.item.autoBlend(), 2);
        x.blendLayer(1, 1, 9, 3);
    }
    return true;
}

// Adds record 1 onto record 0, then blends record 2 over the sum with record 3 as the mask.
// Records past the fourth are not used.
bool fourLayer(Setup& x)
{
    if (x.records() < 4)
        return false;
    x.item.decideTranslucency(0);
    x.lightingRule();
    x.factorOp();
    if (x.item.stageMode()) {
        x.counts(4, 5);
        x.m.blendMode = x.item.resolveBlend(x.s.blendCode);
        x.layer(0, 0, sel1(T, T), sel1(T, T));
        x.layer(1, 1, madP(T, P), sel1(F, F));
        // The mask, record 3, is loaded before the layer it masks, as in maskedBlend. Its alpha
        // replaces the one stage 1 left.
        x.layer(2, 3, sel1(P, P), sel1(T, T));
        x.layer(3, 2, blendP(T, P), sel1(F, F));
        x.layer(4, kNoRecord, mod2x(P, D), sel1(P, P));
    } else {
        x.counts(4, 4);
        x.alphaTestOff();
        x.blendLayer(0, 0, x.item.autoBlend(), 2);
        x.blendLayer(1, 1, 9, 2);
        x.blendLayer(2, 3, 8, 2);
        x.blendLayer(3, 2, 7, 2);
    }
    return true;
}

// Type 11's tints, by the random-table hash of the shader's blend-code field.
constexpr f32 kTints[6][4] = {
    {1.0f, 0.6f, 0.6f, 1.0f}, {1.0f, 1.0f, 0.6f, 1.0f}, {0.6f, 1.0f, 0.6f, 1.0f},
    {0.6f, 1.0f, 1.0f, 1.0f}, {0.6f, 0.6f, 1.0f, 1.0f}, {1.0f, 0.6f, 1.0f, 1.0f},
};

// Serves types 10 and 11, which differ in stage mode only. The layer-blend path returns early, so
// the depth flags at the end are not changed there.
bool tint(Setup& x)
{
    x.item.decideTranslucency(0);
    x.lightingOff();
    if (!x.item.stageMode()) {
        x.counts(1, 1);
        x.factorOp();
        x.blendLayer(0, 0, 4, 4);
        return true;
    }
    x.counts(1, 1);
    x.m.blendMode = 1;
    if (x.s.type == 11) {
        // The blend code only picks a colour here, since the blend mode is fixed at 1. The
        // remainder keeps the index in 0 to 5, so several codes can share a tint.
        const f32* t = kTints[hashInt(x.s.blendCode) % 6];
        x.factor(t[0], t[1], t[2], t[3]);
    } else {
        // All four channels follow the opacity with a small lift: 0.5 gives 0.6.
        const f32 v = x.op() + 0.1f;
        x.factor(v, v, v, v);
    }
    x.layer(0, 0, x.s.type == 10 ? add(T, F) : sel2(F, F), sel2(F, F));
    // With a second layer the counts set above are replaced by two; further records are ignored.
    if (x.records() >= 2) {
        x.counts(2, 2);
        x.layer(1, 1, addsmooth(P, T), mod(P, T));
    }
    // The old depth-compare bits must go before 0x20 is put in, or the two values would mix.
    x.m.flags &= ~(gfx::kMaterialDepthWrite | gfx::kMaterialDepthMask);
    x.m.flags |= 0x20u;
    return true;
}

// Stage mode only: on the layer-blend path the shader is not drawn. The opacity goes into all four
// factor channels, but the stage uses F in alpha alone.
bool alphaSprite(Setup& x)
{
    if (!x.item.stageMode())
        return false;
    x.item.decideTranslucency(0);
    x.s.flags |= kShaderCullNone; // the cull selector was chosen already: from the next build on
    x.counts(1, 1);
    x.m.blendMode = 4;
    const f32 op = x.op();
    x.factor(op, op, op, op);
    x.layer(0, 0, sel1(T, T), mod(T, F));
    return true;
}

// The alphas of both layers are summed and then scaled by F. With alphas of 0.25 and 0.5 and an F
// alpha of 0.5, the result is 0.75 x 0.5 = 0.375.
bool decal(Setup& x)
{
    if (x.records() < 2)
        return false;
    x.item.decideTranslucency(1);
    x.lightingRule();
    x.factorOp();
    if (x.item.stageMode()) {
        x.counts(2, 3);
        x.m.blendMode = x.item.autoBlend();
        x.layer(0, 0, sel1(T, F), sel1(T, F));
        x.layer(1, 1, blendT(T, P), add(T, P));
        x.layer(2, kNoRecord, mod2x(P, D), mod(P, F));
    } else {
        x.counts(2, 2);
        x.blendLayer(0, 0, 4, 2);
        x.blendLayer(1, 1, 4, 2);
    }
    return true;
}

// Types 14 and 20: the factor's alpha masked by the first texture over the second texture.
bool factorMasked(Setup& x, bool additive)
{
    if (x.records() < 2)
        return false;
    x.item.decideTranslucency(2);
    x.lightingRule();
    x.factorOp();
    if (x.item.stageMode()) {
        x.counts(2, 2);
        x.m.blendMode = additive ? 5 : x.item.autoBlend();
        x.layer(0, 0, sel1(F, F), mod(T, F));
        // The colour starts afresh from the second texture, so the first contributes nothing but
        // alpha, which sel2 hands on. A texture alpha of 0.5 and an F alpha of 0.5 give 0.25.
        x.layer(1, 1, mod2x(T, D), sel2(P, P));
    } else {
        // Placed after decideTranslucency so that the additive type counts as translucent whatever
        // that step decided.
        if (additive)
            x.item.translucent = true;
        x.counts(2, 2);
        x.alphaTestOff();
        x.blendLayer(0, 0, 8, 2);
        x.blendLayer(1, 1, additive ? 9 : 7, 2);
    }
    return true;
}

// Each layer is blended over the ones before it, so a later record lies on top. Ten records give
// seven textures and eight stages in stage mode, and eight layers on the other path; the rest are
// dropped.
bool layerStack(Setup& x)
{
    if (x.records() < 2)
        return false;
    x.lightingRule();
    x.factorOp();
    if (x.item.stageMode()) {
        const s32 n = std::min(x.records(), kMaxStackRecords);
        x.item.decideTranslucency(0);
        x.counts(n, n + 1);
        x.m.blendMode = x.item.autoBlend();
        x.layer(0, 0, sel1(T, T), sel1(F, F));
        for (s32 k = 1; k < n; ++k)
            x.layer(k, k, blendT(T, P), sel1(F, F));
        x.layer(n, kNoRecord, mod2x(P, D), sel1(P, P));
    } else {
        const s32 n = std::min(x.records(), kMaxStackRecords + 1);
        x.item.decideTranslucency(1);
        x.counts(n, n);
        x.alphaTestOff();
        x.blendLayer(0, 0, x.item.autoBlend(), 2);
        for (s32 k = 1; k < n; ++k)
            x.blendLayer(k, k, 4, 2);
    }
    return true;
}

// Cannot fail: detail is called only when its two layers exist, and basic accepts any number, so
// their results can be ignored.
bool fixedMatrixDetail(Setup& x)
{
    if (x.records() >= 2)
        detail(x);
    else
        basic(x);
    // Done after the fill, so the identity replaces any matrix set there. The stage points into
    // the item, so the matrix lives only as long as the item and stays valid only while the item
    // does not move.
    mat44Identity(x.item.textureMatrices[0]);
    x.m.stages[0].textureMatrix = &x.item.textureMatrices[0].m[0][0];
    x.s.animated = 1;
    return true;
}

// Two records take a short form that multiplies both layers. With three or more, the second is
// blended over the first and the third multiplies the result; records past the third are ignored.
bool multiDetail(Setup& x)
{
    if (x.records() < 2)
        return false;
    x.lightingRule();
    x.factorOp();
    const bool stage = x.item.stageMode();
    if (x.records() == 2) {
        if (stage) {
            x.item.decideTranslucency(0);
            x.counts(2, 2);
            x.m.blendMode = x.item.autoBlend();
            // D is multiplied in at the first stage, so this form needs no extra stage at the end,
            // unlike the three-layer form below.
            x.layer(0, 0, mod2x(T, D), sel1(F, F));
            x.layer(1, 1, mod2x(T, P), sel1(F, F));
        } else {
            x.item.decideTranslucency(1);
            x.counts(2, 2);
            x.alphaTestOff();
            x.blendLayer(0, 0, x.item.autoBlend(), 2);
            x.blendLayer(1, 1, 2, 4);
        }
        return true;
    }
    x.item.decideTranslucency(0);
    if (stage) {
        x.counts(3, 4);
        x.m.blendMode = x.item.autoBlend();
        x.layer(0, 0, sel1(T, T), sel1(T, T));
        x.layer(1, 1, blendT(T, P), mod(F, P));
        x.layer(2, 2, mod2x(T, P), sel1(F, F));
        x.layer(3, kNoRecord, mod2x(P, D), sel1(P, P));
    } else {
        x.counts(3, 3);
        x.alphaTestOff();
        x.blendLayer(0, 0, x.item.autoBlend(), 2);
        x.blendLayer(1, 1, 4, 2);
        x.blendLayer(2, 2, 2, 4);
    }
    return true;
}

// The shader's blend code is used as it stands, without resolveBlend. Code 10 is the exception in
// stage mode: it becomes blend mode 2 with its own colour operation.
bool directBlend(Setup& x)
{
    x.item.decideTranslucency(0);
    const u32 code = x.s.blendCode;
    x.counts(1, 1);
    if (x.item.stageMode()) {
        x.factor(1.0f, 1.0f, 1.0f, 1.0f);
        if (code == 10) {
            x.m.blendMode = 2;
            x.layer(0, 0, modTa(F), sel1(T, T));
        } else {
            x.m.blendMode = code;
            x.layer(0, 0, sel1(T, T), sel1(T, T));
        }
    } else {
        // Half the opacity goes into the factor, so a full opacity of 1 gives 0.5.
        x.factor(1.0f, 1.0f, 1.0f, x.op() * 0.5f);
        x.blendLayer(0, 0, code, 4);
    }
    // Holds for both paths. Lighting goes off even for a shader with kShaderLighting, and the 0x70
    // bits are emptied before 0x80 is set.
    x.m.flags &= ~(gfx::kMaterialDepthWrite | gfx::kMaterialLighting | 0x70u);
    x.m.flags |= 0x80u;
    return true;
}

bool projectedPair(Setup& x)
{
    if (x.records() < 2)
        return basic(x);
    x.item.decideTranslucency(0);
    x.counts(2, 2);
    // Replaces the coordinate source and sampler flags that fillLayer wrote, so it must run after
    // the fill of the same layer.
    auto projected = [&](s32 k) {
        x.m.stages[k].texCoordType = 11;
        x.m.stages[k].samplerFlags = 0x101;
    };
    if (x.item.stageMode()) {
        x.factorOp();
        x.layer(0, 0, sel1(T, T), sel1(F, F));
        // Filled and combined in separate steps because a later call to layer with this record
        // would fill it again and could undo the projection.
        x.item.fillLayer(1, 1);
        projected(1);
        x.combine(1, mod2x(T, P), sel1(F, F));
    } else {
        x.factor(1.0f, 1.0f, 1.0f, 2.0f * x.op());
        // The order is reversed on this path: the projected record 1 comes first and record 0
        // second, so the projection applies to layer 0.
        x.blendLayer(0, 1, 8, 4);
        projected(0);
        x.blendLayer(1, 0, 11, 3);
    }
    return true;
}

bool additivePair(Setup& x)
{
    if (x.records() < 2)
        return false;
    bool single = false;
    // A type 25 shader whose second layer has a rotation strictly between -0.01 and 0.01 is drawn
    // with its first layer alone: 0.005 drops the second, 0.5 keeps it. Type 23 always uses both.
    if (x.s.type == 25) {
        const f32 rotation = x.s.layer(1).rotation;
        single = rotation > -0.01f && rotation < 0.01f;
    }
    const s32 n = single ? 1 : 2;
    x.item.decideTranslucency(0);
    x.lightingRule();
    x.factorOp();
    x.counts(n, n);
    if (x.item.stageMode()) {
        x.m.blendMode = x.item.autoBlend();
        x.layer(0, 0, mod2x(T, D), sel1(F, F));
        if (!single) {
            x.item.fillLayer(1, 1, x.s.type == 25);
            x.combine(1, add(T, P), sel1(F, F));
        }
    } else {
        x.alphaTestOff();
        x.blendLayer(0, 0, x.item.autoBlend(), 2);
        if (!single) {
            x.item.fillLayer(1, 1, x.s.type == 25);
            x.codes(1, 3, 4);
        }
    }
    return true;
}

// Opacity plays no part: the factor is all ones and the first blend code is 0 on both paths. The
// second layer covers the first by blendT.
bool crossFade(Setup& x)
{
    if (x.records() < 2)
        return false;
    x.lightingRule();
    x.factor(1.0f, 1.0f, 1.0f, 1.0f);
    if (x.item.stageMode()) {
        x.item.decideTranslucency(0);
        x.counts(2, 3);
        x.m.blendMode = 0;
        x.layer(0, 0, sel1(T, T), sel1(F, F));
        x.layer(1, 1, blendT(T, P), sel1(F, F));
        x.layer(2, kNoRecord, mod2x(P, D), sel1(P, P));
    } else {
        x.item.decideTranslucency(1);
        x.counts(2, 2);
        x.alphaTestOff();
        x.blendLayer(0, 0, 0, 2);
        x.blendLayer(1, 1, 4, 2);
    }
    return true;
}

// One fill for both modes, without the translucency step: opaque, depth write as it was.
bool reversedBlend(Setup& x)
{
    x.item.translucent = false;
    x.lightingRule();
    x.m.blendMode = 0;
    x.alphaTestOff();
    x.factor(1.0f, 1.0f, 1.0f, 1.0f);
    x.counts(2, 3);
    // Record 1 fills the first stage and record 0 the second. The first stage's alpha, T times D,
    // is the weight blendP uses, and its arguments are in the opposite order from maskedBlend.
    x.layer(0, 1, sel1(T, T), mod(T, D));
    x.layer(1, 0, blendP(P, T), sel1(F, F));
    x.cleared(2);
    x.layer(2, kNoRecord, mod2x(P, D), sel1(P, P));
    return true;
}

// Returns true without touching anything, so the surface is drawn with the material as it already
// stands.
bool keepMaterial(Setup&)
{
    return true;
}

bool neverDrawn(Setup&)
{
    return false;
}

bool factorMaskedOpaque(Setup& x)
{
    return factorMasked(x, false);
}

bool factorMaskedAdditive(Setup& x)
{
    return factorMasked(x, true);
}

using SetupFunction = bool (*)(Setup&);

// The position in the table is the type number, so a row must not be moved or inserted in the
// middle. tint and additivePair also test for types 10, 11 and 25 by number and would no longer
// match their rows.
constexpr SetupFunction kSetups[kSurfaceShaderTypeCount] = {
    basic,
    basic,
    keepMaterial,
    detail,
    basic,
    keepMaterial,
    maskedBlend,
    keepMaterial,
    glossAdd,
    fourLayer,
    tint,
    tint,
    alphaSprite,
    decal,
    factorMaskedOpaque,
    layerStack,
    fixedMatrixDetail,
    multiDetail,
    directBlend,
    neverDrawn,
    factorMaskedAdditive,
    projectedPair,
    projectedPair,
    additivePair,
    crossFade,
    additivePair,
    basic,
    basic,
    reversedBlend,
};

} // namespace

// Returns false when the surface is not to be drawn. The type argument chooses the row, but tint
// and additivePair read the shader's own type, so the two should agree. The item must have a
// shader, as it is dereferenced without a check.
bool runSurfaceSetup(RenderItem& item, u32 type)
{
    // A type from a newer tool is not drawn rather than guessed at.
    if (type >= kSurfaceShaderTypeCount)
        return false;
    Setup setup{item, item.material, *item.shader};
    return kSetups[type](setup);
}
