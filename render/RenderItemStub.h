// Stand-in for the render item and the surface shader record until render items and the surface
// shader types are built: the operations the frame renderer and the level meshes call, with a
// material that draws the geometry's vertex colour times the shader's colour and opacity, opaque
// with depth write or alpha-blended without. Shadow stages, texture layers and the per-type set-ups
// are left out; the real RenderItem and SurfaceShader replace this file.
#pragma once

#include "core/Types.h"
#include "render/Device.h"
#include "render/Material.h"

namespace zym {
class Renderable;
}

// The first 100 bytes of a surface shader record; texture layers of 120 bytes each follow.
struct SurfaceShaderStub {
    u32 unused0;
    u32 animated; // 1 when a texture layer depends on the material clock
    u32 type;     // 0..28
    f32 colour[3];
    f32 alternateColour[3];
    u8 unused36[12];
    f32 thirdColour[3];
    u32 unused60;
    u32 flags;
    f32 opacity;
    u32 alphaCompare;
    f32 alphaRef;
    u32 depthWriteMode;
    u32 depthCompareMode;
    u32 blendCode; // 500: automatic
    f32 glowAmount;
    s32 layerCount;
};
static_assert(sizeof(SurfaceShaderStub) == 100);

class RenderItemStub {
public:
    RenderItemStub() { init(); }
    ~RenderItemStub() { material.destroyBinding(); }
    RenderItemStub(const RenderItemStub&) = delete;
    RenderItemStub& operator=(const RenderItemStub&) = delete;

    void init(); // no shader, alpha scale and fade 1.0, material not valid
    // Takes the light source's lights (null: none) and binds the shader; a different shader, or an
    // animated one, invalidates the material.
    void setLights(const zym::Renderable* lightSource, const SurfaceShaderStub* shader);
    void setAlphaScale(f32 value);
    void setFade(f32 value);
    void invalidate() { materialValid = false; }
    bool isTranslucent(); // builds the material first when it is not valid
    void applyMaterial();
    // Builds the material when needed, binds it and draws the record with the world matrix set.
    void draw(const gfx::DrawRecord& record, bool perDrawFlag);
    // Draws with the material already current on the device; nothing while the material is invalid.
    void drawAgain(const gfx::DrawRecord& record);

    const SurfaceShaderStub* surfaceShader = nullptr; // not owned
    f32 alphaScale = 1.0f;
    f32 fade = 1.0f;
    bool materialValid = false;
    bool translucent = false;
    bool faded = false;
    s32 lightCount = 0;
    gfx::Material material{};
    u32 drawCount = 0; // full draws and reuses, for tests
    u32 reuseCount = 0;
};

// The one render item that every renderable draws with in the shadow-caster pass.
RenderItemStub& casterRenderItem();
