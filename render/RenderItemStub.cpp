/*
 * Turns a surface shader, an alpha scale and a fade into a device material and draws with it. The
 * setters only store values and mark the material invalid on a change; isTranslucent and draw
 * rebuild it when needed. drawAgain neither rebuilds nor binds, so it has to follow a draw whose
 * material is still current.
 */
#include "render/RenderItemStub.h"

#include "render/Frame.h"
#include "scene/Renderable.h"

#include <algorithm>

void RenderItemStub::init()
{
    // The binding goes first, since the assignment below overwrites the pointer to it.
    material.destroyBinding();
    surfaceShader = nullptr;
    alphaScale = fade = 1.0f;
    materialValid = translucent = faded = false;
    lightCount = 0;
    material = gfx::Material{};
    material.reset();
    drawCount = reuseCount = 0;
}

void RenderItemStub::setLights(const zym::Renderable* lightSource, const SurfaceShaderStub* shader)
{
    lightCount = lightSource ? lightSource->lightCount : 0;
    if (shader != surfaceShader) {
        surfaceShader = shader;
        invalidate();
    } else if (shader && shader->animated) {
        invalidate();
    }
}

void RenderItemStub::setAlphaScale(f32 value)
{
    if (value != alphaScale) {
        alphaScale = value;
        invalidate();
    }
}

void RenderItemStub::setFade(f32 value)
{
    if (value != fade) {
        fade = value;
        invalidate();
    }
}

bool RenderItemStub::isTranslucent()
{
    if (!materialValid)
        applyMaterial();
    return translucent;
}

void RenderItemStub::applyMaterial()
{
    // Without a shader the material stays invalid, and both draw functions then do nothing.
    if (!surfaceShader)
        return;
    const SurfaceShaderStub& shader = *surfaceShader;
    materialValid = true;
    // The clamped value is stored back, so later setAlphaScale calls compare with it: after 1.5
    // the field holds 1.0.
    alphaScale = std::clamp(alphaScale, 0.0f, 1.0f);
    faded = fade < 1.0f;
    const f32 alpha = alphaScale * shader.opacity;
    const u32 blend = shader.blendCode;
    // Fade has no part in this test. With alphaScale 0.5, opacity 0.8 and fade 0.5, alpha is 0.4
    // and the factor's alpha becomes 0.2.
    translucent = blend == 3 || blend == 5 || blend == 6 || blend == 9 || blend == 14 || alpha < 1.0f;

    gfx::StageBinding* binding = material.binding;
    material.reset();
    // The binding is carried across the reset so that the material still holds it for
    // destroyBinding.
    material.binding = binding;
    std::copy(shader.colour, shader.colour + 3, material.factorColour);
    material.factorColour[3] = alpha * fade;
    material.glow = shader.glowAmount;
    gfx::MaterialStage& stage = material.stages[0];
    // The lit vertex programs give the factor's alpha as the diffuse alpha.
    stage.colourArg1 = gfx::kArgDiffuse, stage.colourOp = gfx::kOpModulate,
    stage.colourArg2 = gfx::kArgFactor;
    stage.alphaArg1 = gfx::kArgDiffuse, stage.alphaOp = gfx::kOpSelectArg1;
    material.layerCount = 1;
    material.stageCount = 0;
    material.alphaFunc = 0;
    const bool blended = translucent || faded;
    material.blendMode = blended ? 4 : 0;
    material.flags = 0x20 | gfx::kMaterialCullNone | (blended ? 0u : gfx::kMaterialDepthWrite);
    // Lit without lights and with a black ambient: the vertex programs give the vertex colour.
    material.flags |= gfx::kMaterialLighting;
    material.lightCount = 0;
    for (int c = 0; c < 3; ++c)
        material.ambientColour[c] = 0.0f;
    material.ambientColour[3] = 1.0f;
}

void RenderItemStub::draw(const gfx::DrawRecord& record, bool perDrawFlag)
{
    if (!materialValid)
        applyMaterial();
    if (!materialValid)
        return;
    // This bit belongs to the single draw, so it changes without invalidating the material, but
    // before bind reads the flags.
    material.flags = (material.flags & ~0x100u) | (perDrawFlag ? 0x100u : 0u);
    if (!material.bind(false))
        return;
    ++drawCount;
    gfx::drawIndexed(record);
}

void RenderItemStub::drawAgain(const gfx::DrawRecord& record)
{
    if (!materialValid)
        return;
    ++drawCount;
    ++reuseCount;
    gfx::drawIndexed(record);
}

RenderItemStub& casterRenderItem()
{
    static RenderItemStub item;
    return item;
}
