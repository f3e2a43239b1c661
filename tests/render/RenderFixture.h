// The renderer brought up headless for one test through graphics start-up, and taken down after
// it, with helpers that read pixels back.
#pragma once

#include "render/Device.h"
#include "render/DisplaySettings.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// A 1 x 1 .. 2 x 2 texture record of kind 0x13 with its texels inside, for material stages.
struct SmallTexture {
    gfx::TextureRecord record;
    std::uint32_t padding;
    std::uint32_t texels[4];
};
void makeSmallTexture(SmallTexture& texture, int width, int height, const std::uint32_t* texels);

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

// Brings the renderer up on the headless adapter as it stands, and down again, without a fixture.
void startRenderer(const DisplaySettings& settings);
void stopRenderer();

::testing::AssertionResult colourNear(std::uint32_t actual, std::uint32_t expected, int tolerance = 2);
