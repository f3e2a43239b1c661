// A window and a device of the graphics layer for one test, with helpers that draw screen-filling
// quads through the built-in transform and read pixels back.
#pragma once

#include "platform/gfx/Gpu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

struct TestVertex {
    float x, y, z;
    std::uint32_t diffuse;  // A, R, G, B from the high byte down
    std::uint32_t specular; // likewise
    float u, v;
};

class GpuTest : public testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override;
    void TearDown() override;

    // Two triangles over the clip rectangle (x0, y0) .. (x1, y1) (y up), texture (0, 0) at the top-left.
    void drawQuad(std::uint32_t diffuse, std::uint32_t specular = 0, float z = 0.5f, float x0 = -1,
                  float y0 = -1, float x1 = 1, float y1 = 1);
    void drawTriangle(const TestVertex (&vertices)[3]);
    // The pixel of the current render target, 0xAARRGGBB.
    std::uint32_t pixel(int x, int y);
    std::vector<std::uint32_t> pixels(); // the whole current render target, rows top first
    gpu::Texture* makeTexture(int width, int height, const std::vector<std::uint32_t>& texels,
                              gpu::Format format = gpu::FMT_A8R8G8B8);

    win::WindowHandle window = nullptr;
    gpu::System* system = nullptr;
    gpu::Device* device = nullptr;
    gpu::VertexDeclaration* declaration = nullptr;
    gpu::PresentParams params = {};
};

// Channel c (0 blue, 1 green, 2 red, 3 alpha) of a 0xAARRGGBB colour.
inline int channel(std::uint32_t colour, int c)
{
    return int(colour >> (8 * c) & 0xFF);
}

// Every channel within tolerance of the expected colour.
::testing::AssertionResult colourNear(std::uint32_t actual, std::uint32_t expected, int tolerance = 2);
