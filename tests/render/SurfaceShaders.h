// Surface shader records for render item tests: built with resbuild's 'gshd' writer and kept in
// aligned memory for as long as the renderer may list their embedded textures.
#pragma once

#include "render/Device.h"
#include "render/SurfaceShader.h"
#include "scene/draw/RenderItem.h"
#include "tools/resbuild/SurfaceShaderWriter.h"

#include <cstdint>
#include <memory>
#include <vector>

struct BuiltShader {
    explicit BuiltShader(const resbuild::SurfaceShaderDesc& recipe);
    SurfaceShader& shader() { return *reinterpret_cast<SurfaceShader*>(words.data()); }
    std::vector<std::uint64_t> words;
    std::uint32_t size;
};

// A layer whose texture is an embedded 1 x 1 record of one 0xAARRGGBB texel.
resbuild::SurfaceShaderLayerDesc texelLayer(std::uint32_t argb);

// The shader recipe the pixel tests start from: lighting off, no culling, depth always, alpha test
// off, opaque, automatic blending.
resbuild::SurfaceShaderDesc plainDesc(std::uint32_t type, const std::vector<std::uint32_t>& texels);

// Two triangles over a width x height target in the overlay projection, in one vertex colour, with
// texture coordinates 0..1; drawn from memory, past the buffer caches.
struct ScreenQuad {
    ScreenQuad(float width, float height, std::uint32_t colour);
    gfx::DrawRecord record() const { return {gfx::kDrawFromMemory, {}, &block}; }

    gfx::GeometryBlock block;
    std::uint16_t indices[6];
    gfx::BatchVertex vertices[4];
};
