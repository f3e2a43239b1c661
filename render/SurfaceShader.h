// The surface shader: the material description of a 'gshd' resource, used in place in resource
// data. Its type (0..28) picks how a render item fills its material from the colours, flags and
// texture layers below; RenderItem reads it and writes back the few fields marked written.
//
// The records are outside input: the load check below holds every 'gshd' resource to its size
// before anything reads its layers, so that readers may trust the layer count and the texture
// references of a loaded record.
#pragma once

#include "core/Types.h"

namespace gfx {
struct TextureRecord;
}

constexpr u32 kSurfaceShaderTypeCount = 29;

// One texture layer (120 bytes).
struct SurfaceShaderLayer {
    u32 textureByName;     // non-zero: textureRef leads to the name of a 'surf' resource
    RelPtr<u8> textureRef; // the name, or an embedded 'surf' record; none for no texture
    f32 frameSpeed;        // frames per second of the material clock; 0 = static
    f32 staticFrame;
    u32 texCoordSource; // copied to the material layer
    u32 samplingFlags;  // copied to the material layer; bit 4: a texture with alpha
    f32 scale;          // 1.0 = none
    f32 rotation;       // degrees; 0 = none
    f32 uOffset;
    f32 vOffset;
    f32 uScrollSpeed; // per second of the material clock; 0 = static
    f32 vScrollSpeed;
    u32 unused48;
    u32 matrixMode; // kMatrixModeExplicit: use matrix
    f32 matrix[16];
};
static_assert(sizeof(SurfaceShaderLayer) == 120);

constexpr u32 kMatrixModeExplicit = 2;
constexpr u32 kLayerAlphaTexture = 0x10; // sampling flags: the texture has alpha, so the item is translucent

// Flags bits.
constexpr u32 kShaderLighting = 0x01;
constexpr u32 kShaderCullNone = 0x02;
constexpr u32 kShaderAlternateColour = 0x10;
constexpr u32 kShaderNoColourHalving = 0x20;

constexpr u32 kAutomaticCode = 500; // alpha compare and blend codes: chosen by the item

struct SurfaceShader {
    // Whether a and b hold the same bytes: the fixed fields and b's layers. Records with different
    // layer counts differ (the comparison never reads past the shorter one).
    static bool equals(const SurfaceShader& a, const SurfaceShader& b);

    // The load hook's second step, on a checked record: compiles the vertex programs the type
    // draws with; false when a compile failed.
    static bool precompile(SurfaceShader& shader);

    // The layer count as far as it can be trusted: never below 0.
    s32 layers() const { return layerCount > 0 ? layerCount : 0; }
    SurfaceShaderLayer& layer(s32 k) { return reinterpret_cast<SurfaceShaderLayer*>(this + 1)[k]; }
    const SurfaceShaderLayer& layer(s32 k) const
    {
        return reinterpret_cast<const SurfaceShaderLayer*>(this + 1)[k];
    }
    // True when a layer scrolls or plays frames on the material clock; stored as the animated flag.
    bool computeAnimated() const;

    u32 unused00;
    u32 animated; // written
    u32 type;     // 0..28
    f32 colour[3];
    f32 alternateColour[3]; // the material's first colour when kShaderAlternateColour is set
    u32 unused36[3];
    f32 thirdColour[3];
    u32 unused60;
    u32 flags;
    f32 opacity;
    u32 alphaCompare;   // kAutomaticCode becomes 5
    f32 alphaReference; // 0..1; written: clamped in place
    u32 depthWriteMode; // 0 on unless translucent, 1 always on, other values off
    u32 depthCompareMode;
    u32 blendCode; // frame-buffer blend code, kAutomaticCode; types 10, 11 and 18 use it otherwise
    f32 glow;
    s32 layerCount; // SurfaceShaderLayer records follow
};
static_assert(sizeof(SurfaceShader) == 100);

// Whether the record of size bytes holds its fixed fields and all its layers, every texture name
// ends inside it and every embedded texture record fits in what follows it, past the layers and
// apart from the other embedded records (layers may share one).
bool surfaceShaderFits(const SurfaceShader& shader, u32 size);

// Releases the device textures of the records the layers of a checked shader embed and takes them
// off the live texture list, before the shader's memory goes.
void forgetEmbeddedTextures(const SurfaceShader& shader);

// A private copy of a record and its layers in low memory (release with os::lowFree), its layers'
// texture references rebased so that they still lead to what the original's lead to. The original
// must lie in low memory too, as resource data does.
SurfaceShader* copySurfaceShader(const SurfaceShader& shader);

// The texture a layer names: the 'surf' resource of its name, its embedded record, or null.
gfx::TextureRecord* layerTexture(const SurfaceShaderLayer& layer);
