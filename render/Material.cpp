/*
 * Turns a material's fields into device state and shader constants. bind creates the material's
 * StageBinding on first use and calls apply, which runs the steps in order: depth and culling,
 * light counting, program selection, blending, light constants, samplers, combiners and texture
 * matrices. Light counting comes before program selection because the counts are passed to it, and
 * the constants come after because they go to g_currentProgram. g_currentMaterial and
 * g_currentBinding remember the last bind, and destroyBinding clears them when they point at what
 * is being destroyed.
 */
#include "render/Material.h"

#include "core/Log.h"
#include "core/Memory.h"
#include "platform/gfx/Gpu.h"
#include "render/Device.h"
#include "render/Frame.h"
#include "render/Light.h"
#include "render/ShaderProgram.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace gfx {

// Set by bind before the device state is applied, so it names the last material asked for even if
// apply returned false.
Material* g_currentMaterial = nullptr;
StageBinding* g_currentBinding = nullptr;

namespace {

struct BlendRow {
    u32 source;
    u32 destination;
};

// Rows 1..15 fixed, row 16 settable; row 0 is never read (mode 0 turns blending off).
BlendRow g_blendTable[17] = {
    {gpu::BLEND_ONE, gpu::BLEND_ZERO},
    {gpu::BLEND_ZERO, gpu::BLEND_SRCCOLOR},
    {gpu::BLEND_DESTCOLOR, gpu::BLEND_SRCCOLOR},
    {gpu::BLEND_SRCALPHA, gpu::BLEND_ONE},
    {gpu::BLEND_SRCALPHA, gpu::BLEND_INVSRCALPHA},
    {gpu::BLEND_SRCALPHA, gpu::BLEND_ONE},
    {gpu::BLEND_ONE, gpu::BLEND_INVSRCALPHA},
    {gpu::BLEND_DESTALPHA, gpu::BLEND_INVDESTALPHA},
    {gpu::BLEND_ZERO, gpu::BLEND_ZERO},
    {gpu::BLEND_DESTALPHA, gpu::BLEND_ONE},
    {gpu::BLEND_ZERO, gpu::BLEND_SRCALPHA},
    {gpu::BLEND_DESTALPHA, gpu::BLEND_ZERO},
    {gpu::BLEND_SRCALPHA, gpu::BLEND_ZERO},
    {gpu::BLEND_ZERO, gpu::BLEND_SRCALPHA},
    {gpu::BLEND_ONE, gpu::BLEND_SRCALPHA},
    {gpu::BLEND_SRCALPHA, gpu::BLEND_DESTALPHA},
    {gpu::BLEND_ZERO, gpu::BLEND_ZERO},
};
// Belongs to row 16 of the table; the other rows send 0 as the blend factor.
u32 g_customBlendFactor = 0;

// Combiner arguments 0..4.
const u32 kArguments[5] = {gpu::TA_TFACTOR, gpu::TA_DIFFUSE, gpu::TA_CURRENT, gpu::TA_TEXTURE,
                           gpu::TA_TFACTOR};
u32 argumentOf(u32 arg)
{
    // Arguments 0 and 4 both select the texture factor, and values above 4 fall back to the
    // current colour.
    return arg < 5 ? kArguments[arg] : gpu::TA_CURRENT;
}

// Operations 0..25; 12..23 take argument 2 as an alpha replicated from this source.
const u32 kOperations[26] = {
    gpu::TOP_MODULATE,          gpu::TOP_MODULATE2X,       gpu::TOP_ADD,
    gpu::TOP_ADDSMOOTH,         gpu::TOP_MODULATE4X,       gpu::TOP_ADDSIGNED,
    gpu::TOP_ADDSIGNED2X,       gpu::TOP_SUBTRACT,         gpu::TOP_BLENDDIFFUSEALPHA,
    gpu::TOP_BLENDTEXTUREALPHA, gpu::TOP_BLENDFACTORALPHA, gpu::TOP_BLENDCURRENTALPHA,
    gpu::TOP_MULTIPLYADD,       gpu::TOP_MULTIPLYADD,      gpu::TOP_MULTIPLYADD,
    gpu::TOP_MULTIPLYADD,       gpu::TOP_MODULATE,         gpu::TOP_MODULATE,
    gpu::TOP_MODULATE,          gpu::TOP_MODULATE,         gpu::TOP_MODULATE2X,
    gpu::TOP_MODULATE2X,        gpu::TOP_MODULATE2X,       gpu::TOP_MODULATE2X,
    gpu::TOP_SELECTARG1,        gpu::TOP_SELECTARG2,
};
// Indexed by the low two bits of the operation: 12, 16 and 20 take diffuse alpha, 13, 17 and 21
// texture alpha, and so on.
const u32 kReplicatedSources[4] = {gpu::TA_DIFFUSE, gpu::TA_TEXTURE, gpu::TA_TFACTOR, gpu::TA_CURRENT};

struct CombinerStates {
    gpu::TextureStageState op, arg1, arg2, arg0;
};
const CombinerStates kColourStates = {gpu::TSS_COLOROP, gpu::TSS_COLORARG1, gpu::TSS_COLORARG2,
                                      gpu::TSS_COLORARG0};
const CombinerStates kAlphaStates = {gpu::TSS_ALPHAOP, gpu::TSS_ALPHAARG1, gpu::TSS_ALPHAARG2,
                                     gpu::TSS_ALPHAARG0};

// For operations 12..23 the second input is a replicated alpha, so arg2 has another role.
// Operation 13 computes arg2 + arg1 * texture alpha, with arg2 sent as the third argument;
// operation 17 computes arg1 * texture alpha and ignores arg2. Operations above 25 pass the first
// argument through.
void setCombiner(u32 stage, const CombinerStates& states, u32 arg1, u32 op, u32 arg2)
{
    gpu::Device* d = g_gpuDevice;
    const u32 operation = op < 26 ? kOperations[op] : gpu::TOP_SELECTARG1;
    if (op >= 12 && op <= 23) {
        d->setTextureStageState(stage, states.arg2, kReplicatedSources[op & 3] | gpu::TA_ALPHAREPLICATE);
        d->setTextureStageState(stage, states.arg1, argumentOf(arg1));
        if (op <= 15)
            d->setTextureStageState(stage, states.arg0, argumentOf(arg2));
    } else {
        d->setTextureStageState(stage, states.arg2, argumentOf(arg2));
        d->setTextureStageState(stage, states.arg1, argumentOf(arg1));
    }
    d->setTextureStageState(stage, states.op, operation);
}

const u32 kAddressModes[4] = {gpu::TADDRESS_WRAP, gpu::TADDRESS_CLAMP, gpu::TADDRESS_MIRROR,
                              gpu::TADDRESS_WRAP};

struct FilterCode {
    u32 minMag;
    u32 mip;
};
// Codes 5..7 are not defined; they filter as code 0.
const FilterCode kFilters[8] = {
    {gpu::TEXF_LINEAR, gpu::TEXF_LINEAR},      {gpu::TEXF_POINT, gpu::TEXF_POINT},
    {gpu::TEXF_LINEAR, gpu::TEXF_POINT},       {gpu::TEXF_LINEAR, gpu::TEXF_LINEAR},
    {gpu::TEXF_ANISOTROPIC, gpu::TEXF_LINEAR}, {gpu::TEXF_LINEAR, gpu::TEXF_LINEAR},
    {gpu::TEXF_LINEAR, gpu::TEXF_LINEAR},      {gpu::TEXF_LINEAR, gpu::TEXF_LINEAR},
};

void setSampler(u32 stage, u32 addressU, u32 addressV, const FilterCode& filter)
{
    gpu::Device* d = g_gpuDevice;
    d->setSamplerState(stage, gpu::SAMP_ADDRESSU, addressU);
    d->setSamplerState(stage, gpu::SAMP_ADDRESSV, addressV);
    d->setSamplerState(stage, gpu::SAMP_MINFILTER, filter.minMag);
    d->setSamplerState(stage, gpu::SAMP_MAGFILTER, filter.minMag);
    d->setSamplerState(stage, gpu::SAMP_MIPFILTER, filter.mip);
    d->setSamplerState(stage, gpu::SAMP_MAXANISOTROPY, 1);
}

// Expects one depth bit at a time; no bit, or a mix, gives less-or-equal. The flags 0x20021 set by
// reset take the default both here and in cullModeOf.
u32 depthFunctionOf(u32 flags)
{
    switch (flags & kMaterialDepthMask) {
    case 0x10:
        return gpu::CMP_ALWAYS;
    case 0x40:
        return gpu::CMP_GREATEREQUAL;
    case 0x80:
        return gpu::CMP_EQUAL;
    default:
        return gpu::CMP_LESSEQUAL;
    }
}

u32 cullModeOf(u32 flags)
{
    switch (flags & kMaterialCullMask) {
    case 0x10000:
        return gpu::CULL_NONE;
    case 0x40000:
        return gpu::CULL_CCW;
    default:
        return gpu::CULL_CW;
    }
}

bool drawingSuspended()
{
    // Without a device pointer there is nothing to call, and a lost device cannot draw, so apply
    // then gives up before touching any state.
    return !g_gpuDevice || (g_device && g_device->deviceLost);
}

} // namespace

// Takes red, green, blue, alpha and puts alpha in the top byte. Scaling by 256 and rounding down
// makes 0.5 into 128; 1.0 would make 256 and is cut to 255.
u32 packArgb(const f32 colour[4])
{
    auto byte = [](f32 c) { return u32(std::clamp(std::floor(c * 256.0f), 0.0f, 255.0f)); };
    return byte(colour[3]) << 24 | byte(colour[0]) << 16 | byte(colour[1]) << 8 | byte(colour[2]);
}

void setCustomBlend(u32 source, u32 factor, u32 destination)
{
    // The row is shared by all materials: a change shows at the next bind of any that uses blend
    // mode 16, not at once.
    g_blendTable[16] = {source, destination};
    g_customBlendFactor = factor;
}

// Clears the binding pointer without freeing it, so a material that has a binding needs
// destroyBinding first. Coordinate types, combiner fields and factorColour are not touched and
// keep what they held.
void Material::reset()
{
    for (MaterialStage& stage : stages) {
        stage.samplerFlags = 0x101;
        stage.frame = 1.0f;
        stage.textureMatrix = nullptr;
        stage.texture = nullptr;
    }
    for (int i = 0; i < 4; ++i)
        lightScaleA[i] = lightScaleB[i] = 1.0f;
    ambientColour[0] = ambientColour[1] = ambientColour[2] = 0.0f;
    ambientColour[3] = 1.0f;
    alphaRef = 0.1f;
    alphaFunc = gpu::CMP_GREATEREQUAL;
    blendMode = 0;
    flags = 0x20021;
    stageCount = 0;
    layerCount = 0;
    sortKey = 32767;
    lightCount = 0;
    binding = nullptr;
}

s32 Material::setLayerCount(s32 n)
{
    // Only the upper end is limited here; applyCombiners treats a negative count as 0.
    layerCount = s16(std::min(n, g_combinerStageMax));
    return layerCount;
}

StageBinding* Material::getStageBinding()
{
    // The binding keeps a pointer back to this material, so the material must stay at its address
    // while the binding exists.
    if (!binding)
        binding = new (memAllocZeroed(sizeof(StageBinding))) StageBinding(this);
    return binding;
}

bool Material::bind(bool skinned)
{
    StageBinding* stageBinding = getStageBinding();
    g_currentMaterial = this;
    return stageBinding->apply(skinned);
}

// Leaves the stage's combiner fields, frame and texture matrix as they were. The index is not
// checked, so the caller keeps it within the array.
void Material::setStage(s32 index, TextureRecord* texture, u32 texCoordType, u32 samplerFlags)
{
    stages[index].texCoordType = texCoordType;
    stages[index].samplerFlags = samplerFlags;
    stages[index].texture = texture;
}

void Material::destroyBinding()
{
    // Materials on the stack end with their binding: the current-material pointer must not
    // outlive them.
    if (g_currentMaterial == this)
        g_currentMaterial = nullptr;
    if (!binding)
        return;
    if (g_currentBinding == binding)
        g_currentBinding = nullptr;
    // The binding was constructed in memory from memAllocZeroed, so it is destroyed by hand and
    // its memory returned with memFree instead of delete.
    binding->~StageBinding();
    memFree(binding);
    binding = nullptr;
}

bool StageBinding::apply(bool skinned)
{
    if (drawingSuspended())
        return false;
    applyDepthCullLighting();
    g_currentBinding = this;
    countLights();
    // All four types are passed whatever the stage count is; stageCount goes along to tell how
    // many are in use.
    const u32 sources[4] = {material->stages[0].texCoordType, material->stages[1].texCoordType,
                            material->stages[2].texCoordType, material->stages[3].texCoordType};
    selectProgram(skinned, directionalLights, pointLights, material->stageCount, sources);
    applyAlphaAndBlend();
    applyLightConstants(skinned);
    applySamplers();
    if (!g_reducedDevicePath)
        applyCombiners();
    applyTextureMatrices();
    return true;
}

// Prepares stage 0 to multiply texture by diffuse colour, with a white factor, no texture matrices
// and culling off. The stage count ends at 0 although one combiner layer is on, so applySamplers
// binds no texture until the caller raises it.
void StageBinding::resetForScreen()
{
    MaterialStage& stage = material->stages[0];
    stage.texCoordType = 0;
    stage.samplerFlags = 0;
    stage.texture = nullptr;
    stage.colourArg1 = kArgTexture;
    stage.colourOp = kOpModulate;
    stage.colourArg2 = kArgDiffuse;
    stage.alphaArg1 = kArgTexture;
    stage.alphaOp = kOpModulate;
    stage.alphaArg2 = kArgFactor2;
    for (f32& c : material->factorColour)
        c = 1.0f;
    material->stageCount = 0;
    material->setLayerCount(1);
    for (s32 i = 0; i < g_textureStageMax && i < 8; ++i)
        material->stages[i].textureMatrix = nullptr;
    material->flags = (material->flags & ~kMaterialCullMask) | kMaterialCullNone;
}

void StageBinding::countLights()
{
    // An unlit material leaves with both counts at 0 and g_keyLightDirection still holding the
    // value of an earlier bind.
    directionalLights = pointLights = 0;
    if (!(material->flags & kMaterialLighting))
        return;
    s32 directional = 0, point = 0;
    bool keyFound = false;
    const s32 count = std::clamp(material->lightCount, 0, 8);
    for (s32 i = 0; i < count; ++i) {
        const Light* light = material->lights[i];
        if (!light)
            continue;
        if (light->type == kLightDirectional) {
            // The first directional light in the list becomes the key light, so the order of the
            // list matters. Without one, the direction falls back to +Z.
            if (!keyFound)
                g_keyLightDirection = {light->vector[0], light->vector[1], light->vector[2]};
            keyFound = true;
            ++directional;
        } else if (light->type == kLightPoint) {
            ++point;
        }
    }
    if (!keyFound)
        g_keyLightDirection = {0.0f, 0.0f, 1.0f};
    // Counts stop at three of each kind, matching the three constant slots that
    // applyLightConstants fills. kLightEnabled is not looked at, so a light in the list counts
    // whether or not it is on.
    directionalLights = std::min(directional, 3);
    pointLights = std::min(point, 3);
}

void StageBinding::applyLightConstants(bool skinned)
{
    gpu::VertexShader* shader = g_currentProgram ? g_currentProgram->shader : nullptr;
    if (!shader)
        return;
    const bool lit = (material->flags & kMaterialLighting) != 0;
    f32 a[3], b[3], ambient[4], factor[4];
    for (int c = 0; c < 3; ++c) {
        a[c] = material->lightScaleA[c];
        b[c] = material->lightScaleB[c];
        // Unlit materials get a fixed mid-grey ambient and a factor colour of 0; lit ones get
        // their own ambient and a factor of 1.
        ambient[c] = lit ? material->ambientColour[c] : 0.5f;
        factor[c] = lit ? 1.0f : 0.0f;
    }
    // Skinned draws are not sent the factor constant below, so their alpha travels in the fourth
    // ambient component.
    ambient[3] = skinned ? material->factorColour[3] : 0.0f;
    factor[3] = material->factorColour[3];
    // Halving the two scales also halves the light colours computed from them later, so each term
    // is halved exactly once. A light of colour 1 with scale 1 is sent as 0.5.
    if (!(material->flags & kMaterialNoColourHalving) && (g_glowMode == 1 || g_glowMode == 2))
        for (int c = 0; c < 3; ++c) {
            a[c] *= 0.5f;
            b[c] *= 0.5f;
            ambient[c] *= 0.5f;
            factor[c] *= 0.5f;
        }
    char name[32];
    auto set = [&](const char* format, int slot, const f32* values) {
        std::snprintf(name, sizeof name, format, slot);
        shader->setFloatArray(shader->findConstant(name), values, 3);
    };
    int directional = 0, point = 0;
    const s32 count = lit ? std::clamp(material->lightCount, 0, 8) : 0;
    for (s32 i = 0; i < count; ++i) {
        const Light* light = material->lights[i];
        if (!light)
            continue;
        f32 colour[3];
        // Ambient lights use no slot: any number among the first eight entries is summed into the
        // ambient constant, scaled by lightScaleA.
        if (light->type == kLightAmbient) {
            for (int c = 0; c < 3; ++c)
                ambient[c] += light->intensity * light->colour[c] * a[c];
        } else if (light->type == kLightDirectional && directional < 3) {
            for (int c = 0; c < 3; ++c)
                colour[c] = light->intensity * light->colour[c] * b[c];
            set("s_dlDir[%d]", directional, light->vector);
            set("s_dlCol[%d]", directional, colour);
            ++directional;
        } else if (light->type == kLightPoint && point < 3) {
            // Intensity is left out because setIntensity fixes it at 1 for point lights and puts
            // the power into attenuationK.
            for (int c = 0; c < 3; ++c)
                colour[c] = light->colour[c] * b[c];
            const f32 attenuation[3] = {light->attenuationK, 0.0f, 0.0f};
            set("s_plPos[%d]", point, light->vector);
            set("s_plCol[%d]", point, colour);
            std::snprintf(name, sizeof name, "s_plAtt[%d]", point);
            // Sends one float, the falloff coefficient, so the set helper with its fixed count of
            // three does not fit.
            shader->setFloatArray(shader->findConstant(name), attenuation, 1);
            ++point;
        }
    }
    const f32 zero[3] = {0.0f, 0.0f, 0.0f};
    // Slots not filled in this bind get a black colour, or they would keep a light from an earlier
    // one. Their directions and positions are left alone.
    for (; directional < 3; ++directional)
        set("s_dlCol[%d]", directional, zero);
    for (; point < 3; ++point)
        set("s_plCol[%d]", point, zero);
    shader->setFloatArray(g_currentProgram->materialAmbient, ambient, 4);
    if (!skinned && g_currentProgram->factor)
        shader->setFloatArray(g_currentProgram->factor, factor, 4);
}

void StageBinding::applyDepthCullLighting()
{
    gpu::Device* d = g_gpuDevice;
    d->setRenderState(gpu::RS_ZWRITEENABLE, material->flags & kMaterialDepthWrite);
    d->setRenderState(gpu::RS_ZFUNC, depthFunctionOf(material->flags));
    d->setRenderState(gpu::RS_CULLMODE, cullModeOf(material->flags));
    d->setRenderState(gpu::RS_LIGHTING, (material->flags & kMaterialLighting) ? 1 : 0);
}

void StageBinding::applyAlphaAndBlend()
{
    gpu::Device* d = g_gpuDevice;
    // Device comparison codes start at 1, so 0 is free to mean no alpha test. The reference is
    // rounded down: the default 0.1 becomes 25.
    if (material->alphaFunc == 0) {
        d->setRenderState(gpu::RS_ALPHATESTENABLE, 0);
    } else {
        d->setRenderState(gpu::RS_ALPHATESTENABLE, 1);
        d->setRenderState(gpu::RS_ALPHAFUNC, material->alphaFunc);
        d->setRenderState(gpu::RS_ALPHAREF, u32(std::floor(material->alphaRef * 255.0f)));
    }
    d->setRenderState(gpu::RS_SEPARATEALPHABLENDENABLE, 0);
    if (g_glowCapture) {
        // In glow capture the output is scaled by a constant and replaces the target, so the
        // material's own blend mode is ignored. With glow 0 and strength 1 the byte is 128, about
        // half brightness; glow 1 would give 256 and is cut to 255. The multiplication copies the
        // byte into all four channels.
        const u32 g = u32(std::min((material->glow + 1.0f) * 128.0f * g_glowStrength, 255.0f));
        d->setRenderState(gpu::RS_ALPHABLENDENABLE, 1);
        d->setRenderState(gpu::RS_SRCBLEND, gpu::BLEND_BLENDFACTOR);
        d->setRenderState(gpu::RS_DESTBLEND, gpu::BLEND_ZERO);
        d->setRenderState(gpu::RS_BLENDFACTOR, g * 0x01010101u);
        return;
    }
    if (material->blendMode == 0) {
        d->setRenderState(gpu::RS_ALPHABLENDENABLE, 0);
        return;
    }
    // Mode 500 is another name for row 4, ordinary alpha blending. Other modes above 16 use the
    // custom row.
    const u32 row = material->blendMode == 500 ? 4 : std::min<u32>(material->blendMode, 16);
    d->setRenderState(gpu::RS_ALPHABLENDENABLE, 1);
    d->setRenderState(gpu::RS_SRCBLEND, g_blendTable[row].source);
    d->setRenderState(gpu::RS_DESTBLEND, g_blendTable[row].destination);
    d->setRenderState(gpu::RS_BLENDFACTOR, row == 16 ? g_customBlendFactor : 0);
}

void StageBinding::applySamplers()
{
    gpu::Device* d = g_gpuDevice;
    const s32 used = std::clamp(material->stageCount, 0, 8);
    for (s32 i = 0; i < used; ++i) {
        const MaterialStage& stage = material->stages[i];
        TextureRecord* record = stage.texture;
        // A texture without a device set is created on its first bind. If there is no record or
        // creation fails, the slot is emptied and its sampler states stay as they were.
        if (!record || (!record->hasSet() && !createTexture(*record))) {
            d->setTexture(u32(i), nullptr);
            continue;
        }
        d->setTexture(u32(i), frameTexture(*record, stage.frame));
        const u32 flags = stage.samplerFlags;
        // Bits 0-1 give the U address mode, bits 8-9 the V mode and bits 12-14 the filter. The
        // default 0x101 clamps both directions and filters linearly.
        setSampler(u32(i), kAddressModes[flags & 3], kAddressModes[(flags >> 8) & 3],
                   kFilters[(flags >> 12) & 7]);
    }
    // Unused slots are emptied too, since the device would otherwise keep textures from an earlier
    // material.
    for (s32 i = used; i < g_textureStageMax && i < 8; ++i) {
        d->setTexture(u32(i), nullptr);
        setSampler(u32(i), gpu::TADDRESS_WRAP, gpu::TADDRESS_WRAP, {gpu::TEXF_POINT, gpu::TEXF_POINT});
    }
}

void StageBinding::applyCombiners()
{
    gpu::Device* d = g_gpuDevice;
    d->setRenderState(gpu::RS_TEXTUREFACTOR, packArgb(material->factorColour));
    // Combiner layers are counted apart from texture stages, so a material can have a layer
    // without a texture. Layers past the count are disabled, or stages set by an earlier material
    // would still take part.
    const s32 layers = std::clamp<s32>(material->layerCount, 0, 8);
    for (s32 i = 0; i < layers; ++i) {
        const MaterialStage& stage = material->stages[i];
        setCombiner(u32(i), kColourStates, stage.colourArg1, stage.colourOp, stage.colourArg2);
        setCombiner(u32(i), kAlphaStates, stage.alphaArg1, stage.alphaOp, stage.alphaArg2);
    }
    for (s32 i = layers; i < g_combinerStageMax && i < 8; ++i) {
        d->setTextureStageState(u32(i), gpu::TSS_COLOROP, gpu::TOP_DISABLE);
        d->setTextureStageState(u32(i), gpu::TSS_ALPHAOP, gpu::TOP_DISABLE);
    }
}

void StageBinding::applyTextureMatrices()
{
    // At most four stages get a matrix, although samplers are set for up to eight.
    const s32 used = std::clamp(material->stageCount, 0, 4);
    Matrix44 rotation = g_frame.view; // the view without its translation
    rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
    for (s32 i = 0; i < used; ++i) {
        const MaterialStage& stage = material->stages[i];
        Matrix44 m;
        if (stage.textureMatrix)
            std::copy(stage.textureMatrix, stage.textureMatrix + 16, &m.m[0][0]);
        else
            mat44Identity(m);
        Matrix44& out = *reinterpret_cast<Matrix44*>(stageMatrices[i]);
        texCoordTypes[i] = stage.texCoordType;
        // The stage's own matrix, or identity, is the last operand in each product. Types 3 and 5
        // use only the view's rotation, so moving the camera does not shift the result; type 4
        // uses world and view in full, and type 7 the world alone.
        switch (stage.texCoordType) {
        case 3:
        case 5:
            mat44Multiply(out, rotation, m);
            break;
        case 4: {
            Matrix44 worldView;
            mat44Multiply(worldView, g_frame.world, g_frame.view);
            mat44Multiply(out, worldView, m);
            break;
        }
        case 7:
            mat44Multiply(out, g_frame.world, m);
            break;
        case 12: {
            const TextureRecord* record = stage.texture;
            Matrix44 ramp;
            const Vec3 forward = {g_frame.camera.m[2][0], g_frame.camera.m[2][1], g_frame.camera.m[2][2]};
            // Without a texture the ramp is built for a 1 x 1 size, so it is not handed a zero
            // dimension.
            lightingRampMatrix(ramp, forward, record ? record->width : 1, record ? record->height : 1);
            mat44Multiply(out, ramp, m);
            break;
        }
        case 13:
            // The draw path recomputes this stage's ramp at every draw for the texture's size.
            texelSize[i][0] = stage.texture ? stage.texture->width : 0;
            texelSize[i][1] = stage.texture ? stage.texture->height : 0;
            out = m;
            break;
        default:
            // Types without a case of their own pass the stage's matrix on unchanged, up to 14;
            // anything higher is a fatal error.
            if (stage.texCoordType > 14)
                fatalError("Texture coordinate type not supported.\n");
            out = m;
            break;
        }
        if (stage.texCoordType == 5 || stage.texCoordType == 8) {
            cameraPositionFlag = 1;
            // The program has to be selected already, and one that lacks the constant is skipped.
            if (g_currentProgram && g_currentProgram->cameraPos) {
                const f32 camera[3] = {g_frame.cameraPosition.x, g_frame.cameraPosition.y,
                                       g_frame.cameraPosition.z};
                g_currentProgram->shader->setFloatArray(g_currentProgram->cameraPos, camera, 3);
            }
        }
    }
    // The matrices have only been stored so far; nothing here sets them on the device. The flag
    // tells whether there are any to upload.
    textureMatrixUpload = used > 0 ? 1 : 0;
    stageCount = used;
}

} // namespace gfx
