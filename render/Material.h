// The per-draw shading record and its binding onto the device: texture stages, combiners, the
// factor colour, alpha test, blending, depth and cull state.
// Lights become the vertex program's constants; texture-coordinate types become the per-stage
// texture matrices the draw path uploads.
#pragma once

#include "core/Types.h"

namespace gfx {

struct TextureRecord;
struct Light;
class StageBinding;

struct MaterialStage {
    u32 texCoordType;
    u32 samplerFlags; // bits 0-1 address U, 8-9 address V (0 wrap, 1 clamp, 2 mirror), 12-14 filter
    TextureRecord* texture;
    f32 frame;
    const f32* textureMatrix; // 16 floats, or null for identity
    u32 reducedPathWords[2];
    u32 colourArg1, colourOp, colourArg2;
    u32 alphaArg1, alphaOp, alphaArg2;
};

// Combiner arguments and the operations of the op table.
constexpr u32 kArgFactor = 0, kArgDiffuse = 1, kArgCurrent = 2, kArgTexture = 3, kArgFactor2 = 4;
constexpr u32 kOpModulate = 0, kOpSelectArg1 = 24, kOpSelectArg2 = 25;

// Flags bits.
constexpr u32 kMaterialDepthWrite = 0x1;
constexpr u32 kMaterialDepthMask = 0xF0; // 0x10 always, 0x20 less-or-equal, 0x40 greater-or-equal, 0x80 equal
constexpr u32 kMaterialNoColourHalving = 0x400;
constexpr u32 kMaterialLighting = 0x1000;
constexpr u32 kMaterialCullMask = 0xF0000; // 0x10000 none, 0x20000 clockwise, 0x40000 counter-clockwise
constexpr u32 kMaterialDepthAlways = 0x10;
constexpr u32 kMaterialCullNone = 0x10000;

class Material {
public:
    // Defaults of every field but the factor colour, the lights and the glow; the binding pointer is
    // cleared without deleting a binding.
    void reset();
    s32 setLayerCount(s32 n); // limited to the device's combiner stages; returns what it stored
    StageBinding* getStageBinding();
    bool bind(bool skinned); // false while drawing is suspended: the draw is skipped
    void setStage(s32 index, TextureRecord* texture, u32 texCoordType, u32 samplerFlags);
    void destroyBinding();

    MaterialStage stages[8];
    f32 factorColour[4];
    f32 lightScaleA[4];
    f32 lightScaleB[4];
    f32 ambientColour[4];
    Light* lights[8];
    f32 glow;
    f32 alphaRef;
    u32 alphaFunc; // comparison of the alpha test; 0 = off
    u32 blendMode; // blend row; 0 = off
    u32 flags;
    s32 stageCount;
    s16 layerCount;
    u16 sortKey;
    s32 lightCount;
    StageBinding* binding; // owned
};

// The binding of one material: the state it last bound, and the stage matrices the draw path
// uploads.
class StageBinding {
public:
    explicit StageBinding(Material* owner) : material(owner) {}
    bool apply(bool skinned);
    // Stage 0 untextured, texture x diffuse, white factor, one layer, no culling and no stage
    // matrices: the state screen-space drawing starts from before it fills its own.
    void resetForScreen();

    s32 directionalLights = 0;
    s32 pointLights = 0;
    u8 cameraPositionFlag = 0;
    u8 textureMatrixUpload = 0; // the draw path uploads the stage matrices when set
    s32 texelSize[4][2] = {};
    f32 stageMatrices[4][16] = {};
    s32 stageCount = 0;
    u32 texCoordTypes[4] = {};
    Material* material; // not owned

private:
    void applyDepthCullLighting();
    void applyAlphaAndBlend();
    void applySamplers();
    void applyCombiners();
    void applyTextureMatrices();
    void countLights();
    void applyLightConstants(bool skinned);
};

// Bound last by Material::bind and StageBinding::apply.
extern Material* g_currentMaterial;
extern StageBinding* g_currentBinding;

// Blend row 16, written by the bloom chain.
void setCustomBlend(u32 source, u32 factor, u32 destination);

} // namespace gfx
