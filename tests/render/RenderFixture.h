// The renderer brought up headless for one test through graphics start-up, and taken down after
// it, with helpers that read pixels back.
#pragma once

#include "render/Device.h"
#include "render/DisplaySettings.h"
#include "render/Material.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// A 1 x 1 .. 2 x 2 texture record of kind 0x13 with its texels inside, for material stages.
struct SmallTexture {
    gfx::TextureRecord record;
    std::uint32_t padding;
    std::uint32_t texels[4];
};
void makeSmallTexture(SmallTexture& texture, int width, int height, const std::uint32_t* texels);

// Geometry held in memory by a struct of a block followed by its indices and vertices: zeroed,
// with the block's counts and its self-relative offsets to the two arrays.
template <typename Geometry>
void linkGeometry(Geometry& geometry, u32 primitiveType, u32 indexCount, u32 vertexCount)
{
    std::memset(&geometry, 0, sizeof geometry);
    gfx::GeometryBlock& block = geometry.block;
    block.primitiveType = primitiveType;
    block.indexCount = indexCount;
    block.vertexCount = vertexCount;
    block.indices.offset = s32(offsetof(Geometry, indices) - offsetof(gfx::GeometryBlock, indices));
    block.vertices.offset = s32(offsetof(Geometry, vertices) - offsetof(gfx::GeometryBlock, vertices));
}

class RenderTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The display settings the device starts with: NTSC 640 x 480, windowed.
    virtual DisplaySettings startSettings();

    // Pixels of render target 0 as 0xAARRGGBB: the frame render target inside a frame, the back
    // buffer outside one.
    std::uint32_t targetPixel(int x, int y);
    std::uint32_t backBufferPixel(int x, int y);
    // A quad of one colour (0xAARRGGBB) in pixels of the current target, y up, through the
    // diffuse colour of a plain material and the overlay projection.
    void drawColouredQuad(float x, float y, float w, float h, std::uint32_t colour);

    SmallTexture textures[4]; // outlive the renderer, which lists their device textures until it goes
};

namespace fw {
class Application;
}
// The application object the device's window pauses and asks for the language: made on first use
// and published in g_app for the rest of the program's tests; each call makes it unpaused with
// language 0 again.
fw::Application& testApplication();

// A frame begun and cleared (colour and depth) to the colour, under the overlay projection of the
// 640 x 480 screen (y up) with identity world and view.
void beginOverlayFrame(const float colour[4]);
// Defaults, then a first combiner stage that shows the diffuse colour: one layer, no alpha test,
// depth always, no culling.
void diffuseMaterial(gfx::Material& material);

// Lighting on with no lights, black ambient and a white factor: the vertex programs then give
// the vertex colour as the diffuse colour (and the ambient colour for skinned vertices).
void showVertexColour(gfx::Material& material);

// Brings the renderer up on the headless adapter as it stands, and down again, without a fixture.
void startRenderer(const DisplaySettings& settings);
void stopRenderer();

::testing::AssertionResult colourNear(std::uint32_t actual, std::uint32_t expected, int tolerance = 2);
