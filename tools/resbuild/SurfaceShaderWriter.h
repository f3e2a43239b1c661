// Writes 'gshd' surface shader records: the 100 bytes of fixed fields, the 120-byte layer records
// and, after them, each layer's texture: a 'surf' resource name, or a 'surf' record embedded in
// the shader.
#pragma once

#include "tools/resbuild/ResourceFileWriter.h"
#include "tools/resbuild/SurfaceWriter.h"

#include <array>
#include <string>
#include <vector>

struct lua_State;

namespace resbuild {

struct SurfaceShaderLayerDesc {
    std::string textureName; // non-empty: looked up by name
    bool embedded = false;   // otherwise: `texture` is embedded, else no texture
    SurfaceDescription texture;
    f32 frameSpeed = 0.0f;
    f32 staticFrame = 0.0f;
    u32 texCoordSource = 0;
    u32 samplingFlags = 0x101;
    f32 scale = 1.0f;
    f32 rotation = 0.0f;
    f32 uOffset = 0.0f;
    f32 vOffset = 0.0f;
    f32 uScrollSpeed = 0.0f;
    f32 vScrollSpeed = 0.0f;
    u32 matrixMode = 0;
    std::array<f32, 16> matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct SurfaceShaderDesc {
    u32 type = 0;
    std::array<f32, 3> colour = {1.0f, 1.0f, 1.0f};
    std::array<f32, 3> alternateColour = {1.0f, 1.0f, 1.0f};
    std::array<f32, 3> thirdColour = {0.0f, 0.0f, 0.0f};
    u32 flags = 0;
    f32 opacity = 1.0f;
    u32 alphaCompare = 500;
    f32 alphaReference = 0.0f;
    u32 depthWriteMode = 0;
    u32 depthCompareMode = 0;
    u32 blendCode = 500;
    f32 glow = 0.0f;
    std::vector<SurfaceShaderLayerDesc> layers;
    s32 layerCountOverride = -1; // >= 0: the count written, whatever `layers` holds (bad files)
};

ResourceData writeSurfaceShader(const SurfaceShaderDesc& recipe);

// The manifest's 'gshd' entries:
//   { name = "mat/grass", type = "gshd", shaderType = 3, colour = { 1, 1, 1 }, flags = 1,
//     opacity = 1, blend = 500, layers = { { texture = "tex/grass" }, { texture = "tex/detail",
//     scale = 4, source = 0, sampling = 0x101 } } }
// Fields left out take the defaults of SurfaceShaderDesc; a layer without `texture` has none.
bool writeSurfaceShaderEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                             std::string& error);

} // namespace resbuild
