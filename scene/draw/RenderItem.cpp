/*
 * Turns a surface shader, its lights and its shadows into a device material and draws records with
 * it. A new shader, alpha scale or fade invalidates the material, and applyMaterial rebuilds it at
 * the next draw or translucency query. The stage and layer counts saved by that build are the base
 * on which each draw appends its shadow stages; shadows that get no stage are marked in shadowMask
 * and passed to the fallback queue after the draw. One clock shared by all items drives scrolling
 * and animated layers.
 */
#include "scene/draw/RenderItem.h"

#include "core/DebugOption.h"
#include "render/Device.h"
#include "render/Frame.h"
#include "render/RenderOptions.h"
#include "render/SurfaceShader.h"
#include "scene/Renderable.h"
#include "scene/draw/FallbackShadows.h"
#include "scene/draw/QuadShadow.h"

#include <algorithm>
#include <cmath>

// Where the record drawn last stands; publishPosition rewrites it ahead of each draw.
Vec3 g_currentObjectPosition = {0.0f, 0.0f, 0.0f};
bool g_stageStateDirty = false;

namespace {

// Wrapping keeps the float's steps fine enough for animation: just below 86400 neighbouring values
// are 1/128 apart, and without a wrap the gap would go on growing.
constexpr f32 kClockWrap = 86400.0f;
f32 g_materialClock = 0.0f;

f32 fraction(f32 x)
{
    // Rounding down, not towards zero, keeps the result from going negative for layers that scroll
    // backwards: -0.25 gives 0.75.
    return x - std::floor(x);
}

f32 clamp01(f32 x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

void setRgb1(f32 out[4], const f32 rgb[3])
{
    out[0] = rgb[0];
    out[1] = rgb[1];
    out[2] = rgb[2];
    out[3] = 1.0f;
}

// The 2D texture transform of an offset, a uniform scale and a rotation in degrees.
void makeTextureMatrix2D(Matrix44& out, f32 u, f32 v, f32 scale, f32 rotation)
{
    const f32 offset[2] = {u, v};
    mat44FromAngleScale2D(out, offset, scale, rotation);
}

// rgb and previous must be different arrays: previous is written first, so with one array for both
// the field would get its own old value back.
void swapColour(f32 field[3], const f32 rgb[3], f32 previous[3])
{
    for (int c = 0; c < 3; ++c) {
        previous[c] = field[c];
        field[c] = rgb[c];
    }
}

} // namespace

void advanceMaterialClock(f32 dt)
{
    // Inside [0, wrap) the remainder is the sum itself, exactly; only a wrap needs the division.
    const f32 sum = g_materialClock + dt;
    g_materialClock = sum >= 0.0f && sum < kClockWrap ? sum : std::fmod(sum, kClockWrap);
    // fmod keeps the sign of the sum, so a step back past zero needs the wrap added: clock 10 and
    // dt -20 give -10, then 86390.
    if (g_materialClock < 0.0f)
        g_materialClock += kClockWrap;
}

f32 getMaterialClock()
{
    return g_materialClock;
}

void setMaterialClock(f32 seconds)
{
    // Starting from zero lets advanceMaterialClock wrap the given time by itself: 86410 becomes
    // 10.
    g_materialClock = 0.0f;
    advanceMaterialClock(seconds);
}

LightingRecord lightingOf(const zym::Renderable& renderable)
{
    LightingRecord record{};
    record.lightCount = std::clamp(renderable.lightCount, 0, zym::kMaxSelectedLights);
    std::copy(renderable.lights, renderable.lights + record.lightCount, record.lights);
    return record;
}

void RenderItem::init()
{
    for (Matrix44& m : textureMatrices)
        mat44Identity(m);
    unusedVector[0] = unusedVector[1] = unusedVector[2] = 0.0f;
    unusedVector[3] = 1.0f;
    shader = nullptr;
    alphaScale = fade = 1.0f;
    materialValid = secondFlag = false;
    std::fill(std::begin(shadowLights), std::end(shadowLights), nullptr);
    shadowLightCount = 0;
    shadowMask = 0;
    savedTextureCount = savedStageCount = 0;
    // The binding goes before the assignment below, which overwrites whatever the material still
    // holds of it.
    material.destroyBinding();
    material = {};
    material.reset();
    translucent = faded = false;
    unusedVector3[0] = unusedVector3[1] = unusedVector3[2] = 0.0f;
}

void RenderItem::setLights(const LightingRecord* lighting, SurfaceShader* next)
{
    if (lighting) {
        shadowLightCount = std::clamp(lighting->shadowCount, 0, kMaxShadowLights);
        std::copy(lighting->shadows, lighting->shadows + shadowLightCount, shadowLights);
        material.lightCount = std::clamp(lighting->lightCount, 0, 8);
        std::copy(lighting->lights, lighting->lights + material.lightCount, material.lights);
    } else {
        // Only the shadows are dropped here; the material keeps the lights of the last record it
        // was given.
        shadowLightCount = 0;
    }
    bindShader(next);
}

void RenderItem::bindShader(SurfaceShader* next)
{
    if (next != shader) {
        setShader(next);
        return;
    }
    // An unchanged shader keeps its built material, except when it is animated: scroll offsets and
    // frames are fixed at build time, so they move only if the material is built again.
    if (shader && shader->animated)
        invalidate();
}

void RenderItem::setShader(SurfaceShader* next)
{
    shader = next;
    // The flag is stored on the shader and refreshed only here; bindShader trusts the stored value
    // when the pointer stays the same.
    if (shader)
        shader->animated = shader->computeAnimated() ? 1 : 0;
    invalidate();
}

void RenderItem::setAlphaScale(f32 value)
{
    if (value == alphaScale)
        return;
    alphaScale = value;
    invalidate();
}

void RenderItem::setFade(f32 value)
{
    if (value == fade)
        return;
    fade = value;
    invalidate();
}

bool RenderItem::isTranslucent()
{
    // The answer is a result of the build, so a stale material is built first. Without a shader
    // applyMaterial returns at once and the last value stands.
    if (!materialValid)
        applyMaterial();
    return translucent;
}

bool RenderItem::stageMode() const
{
    return !gfx::g_reducedDevicePath;
}

f32 RenderItem::opacityTerm() const
{
    // Needs a shader. The three factors multiply: fade 0.5, scale 0.8 and opacity 0.5 give 0.2.
    return fade * alphaScale * shader->opacity;
}

void RenderItem::copyColours()
{
    setRgb1(material.lightScaleA,
            (shader->flags & kShaderAlternateColour) ? shader->alternateColour : shader->colour);
    setRgb1(material.lightScaleB, shader->colour);
    setRgb1(material.ambientColour, shader->thirdColour);
    if (shader->flags & kShaderNoColourHalving)
        material.flags |= gfx::kMaterialNoColourHalving;
    else
        material.flags &= ~gfx::kMaterialNoColourHalving;
}

void RenderItem::applyMaterial()
{
    if (!shader)
        return;
    materialValid = true;
    copyColours();
    material.glow = shader->glow;
    // The clamped value is stored back, so after setAlphaScale(1.5f) and a build the scale is 1,
    // and passing 1.5 again counts as a change.
    if (alphaScale < 0.0f || alphaScale > 1.0f)
        alphaScale = clamp01(alphaScale);
    if (shader->alphaReference < 0.0f || shader->alphaReference > 1.0f)
        shader->alphaReference = clamp01(shader->alphaReference);
    // The cut-off shrinks with the item's alpha scale, 0.5 at a scale of 0.4 giving 0.2, so that
    // lowering the scale does not by itself push texels under it.
    material.alphaRef = shader->alphaReference * alphaScale;
    material.alphaFunc = shader->alphaCompare == kAutomaticCode ? 5 : shader->alphaCompare;
    material.flags |= gfx::kMaterialLighting;
    material.flags = (material.flags & ~gfx::kMaterialCullMask) |
                     ((shader->flags & kShaderCullNone) ? 0x10000u : 0x20000u);
    // Any other mode leaves the depth bits as the previous build set them.
    if (shader->depthCompareMode == 1)
        material.flags = (material.flags & ~gfx::kMaterialDepthMask) | 0x10u;
    else if (shader->depthCompareMode == 0 || shader->depthCompareMode == 2)
        material.flags = (material.flags & ~gfx::kMaterialDepthMask) | 0x20u;
    material.sortKey = kNoShadowStage;
    // If the setup fails the item stays invalid: draw then tries the build again on each call and
    // draws nothing until it succeeds.
    if (!runSurfaceSetup(*this, shader->type))
        materialValid = false;
    savedTextureCount = material.stageCount;
    savedStageCount = material.layerCount;
    secondFlag = false;
}

void RenderItem::decideTranslucency(s32 n)
{
    // Fade is recorded apart and left out of the test below, so an opaque item that is fading
    // still counts as opaque here and keeps its depth writes in mode 0.
    faded = fade < 1.0f;
    const u32 code = shader->blendCode;
    if (code == 3 || code == 5 || code == 6 || code == 9 || code == 14) {
        translucent = true;
    } else {
        translucent = alphaScale * shader->opacity < 1.0f;
        for (s32 k = 0; k < std::min(n, shader->layers()) && !translucent; ++k)
            translucent = (shader->layer(k).samplingFlags & kLayerAlphaTexture) != 0;
    }
    // Mode 1 forces depth writes, mode 0 writes depth only for opaque items, and other values turn
    // it off.
    const bool depthWrite = shader->depthWriteMode == 1 || (shader->depthWriteMode == 0 && !translucent);
    if (depthWrite)
        material.flags |= gfx::kMaterialDepthWrite;
    else
        material.flags &= ~gfx::kMaterialDepthWrite;
}

u32 RenderItem::resolveBlend(u32 code)
{
    if (code == kAutomaticCode)
        return autoBlend();
    // This raises translucent but leaves the depth-write flag alone, which decideTranslucency sets
    // from the value it finds itself.
    if (code != 0)
        translucent = true;
    return code == 3 ? 5 : code;
}

// k is the material's stage and record the shader's layer; the two may differ. A record the shader
// lacks clears the stage's texture and matrix only, and its other fields keep their values.
void RenderItem::fillLayer(s32 k, s32 record, bool withoutRotation)
{
    if (k < 0 || k >= 8)
        return;
    gfx::MaterialStage& stage = material.stages[k];
    if (record < 0 || record >= shader->layers()) {
        stage.texture = nullptr;
        stage.textureMatrix = nullptr;
        return;
    }
    const SurfaceShaderLayer& layer = shader->layer(record);
    const f32 clock = g_materialClock;
    stage.texture = layerTexture(layer);
    stage.texCoordType = layer.texCoordSource;
    stage.samplerFlags = layer.samplingFlags;
    // A frame speed replaces the static frame rather than adding to it: speed 8 at clock 2.5 gives
    // frame 20.
    stage.frame = layer.frameSpeed != 0.0f ? clock * layer.frameSpeed : layer.staticFrame;
    stage.textureMatrix = nullptr;
    // Only the first four layers have a matrix slot (the device uploads four texture matrices);
    // later layers of a layer stack are drawn without a transform.
    Matrix44* slot = k < 4 ? &textureMatrices[k] : nullptr;
    // An explicit matrix is the whole transform: the layer's scroll, offset, scale and rotation
    // are then ignored.
    if (layer.matrixMode == kMatrixModeExplicit) {
        if (slot) {
            std::copy(layer.matrix, layer.matrix + 16, &slot->m[0][0]);
            stage.textureMatrix = &slot->m[0][0];
        }
        return;
    }
    // A scroll speed likewise replaces the offset: 0.25 at clock 10 gives 2.5, of which 0.5 is
    // used. Dropping whole turns keeps the value small.
    const f32 u = layer.uScrollSpeed != 0.0f ? fraction(clock * layer.uScrollSpeed) : layer.uOffset;
    const f32 v = layer.vScrollSpeed != 0.0f ? fraction(clock * layer.vScrollSpeed) : layer.vOffset;
    const f32 rotation = withoutRotation ? 0.0f : layer.rotation;
    // A transform that would change nothing leaves the matrix null.
    if ((u == 0.0f && v == 0.0f && rotation == 0.0f && layer.scale == 1.0f) || !slot)
        return;
    makeTextureMatrix2D(*slot, u, v, layer.scale, rotation);
    // The stage points into this item's own textureMatrices, so the item must stay where it is
    // while its material is in use.
    stage.textureMatrix = &slot->m[0][0];
}

void RenderItem::blankLayer(s32 k)
{
    gfx::MaterialStage& stage = material.stages[k];
    stage.texCoordType = 1;
    stage.samplerFlags = 0;
    stage.texture = nullptr;
    stage.frame = 0.0f;
    stage.textureMatrix = nullptr;
}

void RenderItem::draw(const gfx::DrawRecord& record, bool perDrawFlag)
{
    if (!materialValid)
        applyMaterial();
    if (!materialValid)
        return;
    constexpr u32 kPerDrawFlag = 0x100;
    material.flags = perDrawFlag ? material.flags | kPerDrawFlag : material.flags & ~kPerDrawFlag;
    // addShadowStages only adds bits, so without this a shadow marked by an earlier draw would be
    // queued again.
    shadowMask = 0;
    if (shadowLightCount == 0) {
        material.setLayerCount(savedStageCount);
        material.stageCount = savedTextureCount;
    } else {
        addShadowStages();
    }
    publishPosition(record);
    material.getStageBinding();
    if (!material.bind(record.block->vertexFormat == 1))
        return;
    gfx::drawIndexed(record);
    drawFallbackShadows(record);
}

void RenderItem::drawAgain(const gfx::DrawRecord& record)
{
    // Nothing is bound here: the call relies on the material and shadowMask left by the preceding
    // draw, so no other material may be bound in between. If the item was invalidated since,
    // nothing is drawn.
    if (!materialValid)
        return;
    publishPosition(record);
    gfx::drawIndexed(record);
    drawFallbackShadows(record);
}

void RenderItem::drawFallbackShadows(const gfx::DrawRecord& record)
{
    // Bit i of shadowMask stands for shadowLights[i], so the list must still be the one
    // addShadowStages went through.
    gfx::fallbackShadows().queueRecord(record, shadowLights, shadowLightCount, shadowMask, translucent,
                                       (material.flags & gfx::kMaterialDepthWrite) != 0);
}

void RenderItem::publishPosition(const gfx::DrawRecord& record)
{
    // Row 3 of the world matrix is its translation; a record without a matrix counts as standing
    // at the origin.
    g_currentObjectPosition = record.world ? record.world->row(3) : Vec3{0.0f, 0.0f, 0.0f};
    g_stageStateDirty = true;
}

void RenderItem::addShadowStages()
{
    // The counts go back to the build's first, also when no stage is added: a stage added by an
    // earlier draw must not stay on the material.
    material.setLayerCount(savedStageCount);
    material.stageCount = savedTextureCount;
    // The glow capture draws glow amounts, not colours: shadows take no part in it, neither as a
    // stage nor in the fallback pass. Glow that is on outside the capture changes nothing here.
    if (gfx::g_optionRenderShadows->value == 0 || translucent || gfx::g_glowCapture)
        return;
    // The stages between the textures and the last stage become texture stages without a
    // texture, so that an added shadow stage binds its texture at its own index.
    if (stageMode())
        for (s32 k = material.stageCount; k < material.layerCount; ++k)
            blankLayer(k);
    // Shadow stages follow the last layer, not the last texture: with one texture and two layers,
    // stage 1 is blanked in stage mode and the first shadow takes stage 2.
    material.stageCount = material.layerCount;
    material.sortKey = u16(savedStageCount);
    for (s32 i = 0; i < shadowLightCount; ++i) {
        const QuadShadow* shadow = shadowLights[i];
        // A shadow with another stamp was not prepared in this gather, so its texture and matrix
        // may belong to an earlier frame.
        if (!shadow || shadow->stamp != g_currentGatherStamp || shadow->opacity == 0.0f)
            continue;
        // Four stages are the limit: with two layers, two shadows get stages 2 and 3 and a third
        // is left to the fallback pass. A partly transparent shadow goes there too, as the stage
        // set up below takes no account of opacity.
        if (gfx::g_optionForceFallbackMode->value != 0 || material.stageCount >= 4 ||
            shadow->opacity < 1.0f) {
            shadowMask |= 1u << i;
            continue;
        }
        const s32 k = material.stageCount;
        gfx::MaterialStage& stage = material.stages[k];
        stage.texCoordType = 7;
        stage.samplerFlags = 0x121;
        stage.texture = shadow->textureForQuad;
        stage.frame = 0.0f;
        // This points into the shadow itself, which must therefore outlive the draws made with
        // this material.
        stage.textureMatrix = &shadow->textureMatrix.m[0][0];
        if (stageMode()) {
            stage.colourOp = u32(shadow->stageCode());
            stage.colourArg1 = surface::T;
            stage.colourArg2 = surface::P;
            stage.alphaOp = surface::kSel2;
            stage.alphaArg1 = stage.alphaArg2 = surface::P;
        } else {
            stage.reducedPathWords[0] = u32(shadow->layerBlendCode());
            stage.reducedPathWords[1] = 4;
        }
        material.setLayerCount(k + 1);
        material.stageCount = k + 1;
    }
}

void RenderItem::setColour(const f32 rgb[3], f32 previous[3])
{
    if (!shader)
        return;
    // The colour is written into the shader, so other items using that shader take it up when they
    // next copy their colours; previous lets the caller put it back. The material is updated
    // directly and needs no rebuild.
    swapColour(shader->colour, rgb, previous);
    copyColours();
}

void RenderItem::setAlternateColour(const f32 rgb[3], f32 previous[3])
{
    if (!shader)
        return;
    // This shows only while the shader has kShaderAlternateColour set; otherwise copyColours goes
    // on using the main colour.
    swapColour(shader->alternateColour, rgb, previous);
    copyColours();
}

void RenderItem::setThirdColour(const f32 rgb[3], f32 previous[3])
{
    if (!shader)
        return;
    swapColour(shader->thirdColour, rgb, previous);
    copyColours();
}

gfx::MaterialStage* RenderItem::getLayer(s32 k)
{
    if (k < 0 || k >= 8)
        return nullptr;
    gfx::MaterialStage& stage = material.stages[k];
    // Only these three fields are reset; frame, matrix and operations keep their old values until
    // the caller sets them.
    stage.texCoordType = 0;
    stage.samplerFlags = 0;
    stage.texture = nullptr;
    return &stage;
}

void RenderItem::setupFlatAdditive()
{
    // Set directly, without decideTranslucency, so depth writes have to be turned off by hand as
    // well. Being translucent also keeps addShadowStages from adding anything to this material.
    translucent = true;
    material.flags &= ~gfx::kMaterialDepthWrite;
    material.factorColour[0] = material.factorColour[1] = material.factorColour[2] = 0.0f;
    material.factorColour[3] = 1.0f;
    material.setLayerCount(1);
    material.blendMode = 5;
    gfx::MaterialStage& stage = material.stages[0];
    stage.texture = nullptr;
    if (stageMode()) {
        material.stageCount = 0;
        stage.colourOp = stage.alphaOp = surface::kSel1;
        stage.colourArg1 = stage.colourArg2 = stage.alphaArg1 = stage.alphaArg2 = surface::F;
    } else {
        // applyMaterial turns lighting on again at the start of each build, so clearing it here
        // does not carry over to the next shader.
        material.flags &= ~gfx::kMaterialLighting;
        stage.reducedPathWords[0] = 5;
        stage.reducedPathWords[1] = 1;
    }
}
