// The per-draw record of one surface of a mesh: it turns its bound SurfaceShader into a filled
// gfx::Material (the set-up of the shader's type, scene/draw/SurfaceShaderTypes.cpp), decides
// translucency and depth writing, adds a projected-shadow stage for each shadow that falls on it
// and draws one piece of geometry with the result.
//
// The material is rebuilt lazily: every change of shader, alpha scale or fade invalidates it, and
// an animated shader (one whose layers follow the material clock) is rebuilt on every bind.
#pragma once

#include "core/Matrix.h"
#include "core/Types.h"
#include "render/Material.h"

class QuadShadow;
struct SurfaceShader;
struct SurfaceShaderLayer;

namespace gfx {
struct DrawRecord;
struct Light;
} // namespace gfx

namespace zym {
class Renderable;
}

constexpr int kMaxShadowLights = 10;
constexpr u16 kNoShadowStage = 32767;

// What an owner hands a render item of its lighting: the shadows that fall on it and the lights
// chosen for it.
struct LightingRecord {
    QuadShadow* shadows[kMaxShadowLights]; // not owned
    s32 shadowCount;
    s32 lightCount;        // 0..8
    gfx::Light* lights[8]; // not owned
};

// What a render item takes of a drawable's lighting: the lights its cells' selection chose (at
// most eight). Shadows are not handed on: the record's shadow list stays empty.
LightingRecord lightingOf(const zym::Renderable& renderable);

// The combiner codes of the set-ups: material arguments and operations.
namespace surface {
constexpr u32 D = 1, P = 2, T = 3, F = 4;
constexpr u32 kMod = 0, kMod2x = 1, kAdd = 2, kAddSmooth = 3, kBlendT = 9, kBlendP = 11, kMadP = 15,
              kModTa = 17, kSel1 = 24, kSel2 = 25;
} // namespace surface

class RenderItem {
public:
    RenderItem() : material() { init(); }
    ~RenderItem() { material.destroyBinding(); }
    RenderItem(const RenderItem&) = delete;
    RenderItem& operator=(const RenderItem&) = delete;

    // No shadows, the material's defaults, no shader, alpha scale and fade 1.0.
    void init();
    // Copies the record's shadows and lights (null: no shadows), then binds the shader: a new
    // shader invalidates the material, the same one only when it is animated.
    void setLights(const LightingRecord* lighting, SurfaceShader* shader);
    void setShader(SurfaceShader* shader);
    void setAlphaScale(f32 value);
    void setFade(f32 value);
    void invalidate() { materialValid = false; }
    bool isTranslucent();
    // Builds the material from the shader; without a shader nothing is built.
    void applyMaterial();
    // Draws the record (building the material first when needed) with the per-draw flag as
    // material flag bit 8; nothing when the material cannot be built.
    void draw(const gfx::DrawRecord& record, bool perDrawFlag);
    // Draws the record again with the material current on the device.
    void drawAgain(const gfx::DrawRecord& record);
    // Queues the record for the fallback passes of the shadows in the shadow mask.
    void drawFallbackShadows(const gfx::DrawRecord& record);
    // Each writes the RGB into the bound shader's colour field, copies the colours into the
    // material again and returns the previous RGB in out. Nothing without a shader.
    void setColour(const f32 rgb[3], f32 previous[3]);
    void setAlternateColour(const f32 rgb[3], f32 previous[3]);
    void setThirdColour(const f32 rgb[3], f32 previous[3]);
    // Material layer k with its first three fields cleared; null outside 0..7.
    gfx::MaterialStage* getLayer(s32 k);
    void setupFlatAdditive();

    // For the set-ups of the shader types.
    bool stageMode() const;  // false on the device's layer-blend path
    f32 opacityTerm() const; // fade x alpha scale x shader opacity
    // Faded, translucent and depth write from the shader; n is how many of the shader's first
    // layers count for texture alpha.
    void decideTranslucency(s32 n);
    u32 resolveBlend(u32 code); // 500 automatic; others mark the item translucent; 3 becomes 5
    u32 autoBlend() const { return translucent || faded ? 4 : 0; }
    // Fills material layer k from shader layer record; a record outside the shader's layers
    // leaves the layer without texture. withoutRotation reads the record's rotation as 0.
    void fillLayer(s32 k, s32 record, bool withoutRotation = false);
    // Layer k without texture, frame or matrix, on coordinate source 1.
    void blankLayer(s32 k);
    void copyColours();

    Matrix44 textureMatrices[4]; // for the first four layers
    f32 unusedVector[4];
    SurfaceShader* shader; // not owned
    f32 alphaScale;
    f32 fade;
    bool materialValid;
    bool secondFlag;                            // cleared after each build
    QuadShadow* shadowLights[kMaxShadowLights]; // not owned
    s32 shadowLightCount;
    u32 shadowMask; // shadows left to the fallback passes by the last draw
    s32 savedTextureCount;
    s32 savedStageCount;
    gfx::Material material;
    bool translucent;
    bool faded;
    f32 unusedVector3[3];

private:
    void bindShader(SurfaceShader* next);
    // The record's world translation (none: the origin) as the current object position.
    void publishPosition(const gfx::DrawRecord& record);
    void addShadowStages();
};

// The material clock: seconds, wrapped into 0 .. 86400. The application advances it once a frame.
void advanceMaterialClock(f32 dt);
f32 getMaterialClock();
void setMaterialClock(f32 seconds);

// The position of the geometry drawn last, and the flag that the device's stage state changed.
// Nothing on this platform reads either yet.
extern Vec3 g_currentObjectPosition;
extern bool g_stageStateDirty;

// The set-up of a shader type (scene/draw/SurfaceShaderTypes.cpp); false leaves the material not
// valid, so the item is not drawn.
bool runSurfaceSetup(RenderItem& item, u32 type);
