// The HUD and the pause menu drawn on the 640 x 480 headless target over a grey frame, in the
// overlay projection the game's last render pass sets, with a block font as every font and solid
// one-texel textures as art, so that each element shows as a known colour where it lands. Pixels
// are read back by screen pixel, x from the left and y from the top, as the screen fractions run.
#pragma once

#include "platform/gfx/Gpu.h"
#include "render/Frame.h"
#include "render/PrimBatch.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "script/ScriptState.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/Fonts.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

constexpr u32 kOverlayGrey = 0xFF808080;

// Every printable character as a solid block: ink over x 1..5 and y -1..5 from the pen at scale 1,
// advance 10; the space advances 10 and leaves no ink.
inline resbuild::FontDescription overlayBlockFont()
{
    resbuild::FontDescription description;
    description.lineHeight = 20;
    description.ascent = 16;
    description.descent = 4;
    description.atlasWidth = 16;
    description.atlasHeight = 8;
    description.atlas.assign(16 * 8, 0x00FFFFFF);
    for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 5; ++x)
            description.atlas[size_t(y * 16 + x)] = 0xFFFFFFFF;
    description.glyphs.push_back(testGlyph(' ', 10, 4, 6, 9, 1));
    for (u16 code = '!'; code <= '~'; ++code)
        description.glyphs.push_back(testGlyph(code, 10, 4, 6, 1, 1));
    return description;
}

// Where the pixels of one colour lie inside a box; none when count is 0.
struct Ink {
    int count = 0;
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    int centreX() const { return (left + right) / 2; }
};

class OverlayPixelTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        gfx::beginFrame();
        gfx::setScreenSize(640, 480);
        gfx::setViewport(0, 0, 640, 480);
        computeUIUnits(640.0f, 480.0f);
        clearGrey();
        gfx::setOrtho(-320, 320, -240, 240, 1, -1);
        Matrix44 identity;
        mat44Identity(identity);
        gfx::setWorld(identity);
        gfx::setView(identity);
        Font::setDefault(font.font());
        createScriptState();
    }
    void TearDown() override
    {
        PrimBatch::flush();
        gfx::endFrame();
        Font::setDefault(nullptr);
        closeScriptState();
        RenderTest::TearDown();
    }

    // The frame grey again, for another draw in the same test.
    void clearGrey()
    {
        PrimBatch::flush();
        const f32 grey[4] = {128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f};
        gfx::clear(grey, 3);
    }

    // A texture of one colour (0xAARRGGBB), or of two side by side.
    gfx::TextureRecord* solid(int slot, u32 colour)
    {
        makeSmallTexture(art[slot], 1, 1, &colour);
        return &art[slot].record;
    }
    gfx::TextureRecord* leftRight(int slot, u32 left, u32 right)
    {
        const u32 texels[2] = {left, right};
        makeSmallTexture(art[slot], 2, 1, texels);
        return &art[slot].record;
    }

    // The whole target, rows from the top.
    void capture()
    {
        PrimBatch::flush();
        pixels.assign(640 * 480, 0);
        gpu::Surface* target = nullptr;
        gfx::g_gpuDevice->getRenderTarget(0, &target);
        gfx::g_gpuDevice->readRenderTarget(target, {0, 0, 640, 480}, pixels.data(), 640 * 4);
        target->release();
    }
    // The colour the screen shows: the target's alpha, which blending also writes, is left out.
    u32 pixel(int x, int y) const { return pixels[size_t(y * 640 + x)] | 0xFF000000u; }
    // The pixel under the screen fractions (fx, fy) of the last capture.
    u32 at(f32 fx, f32 fy) const { return pixel(int(fx * 640.0f), int(fy * 480.0f)); }

    // The pixels within tolerance of colour in the box [x0, x1] x [y0, y1] of the last capture.
    Ink ink(u32 colour, int x0, int y0, int x1, int y1, int tolerance = 3) const
    {
        Ink found;
        for (int y = std::max(0, y0); y <= std::min(479, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(639, x1); ++x)
                if (channelsNear(pixel(x, y), colour, tolerance)) {
                    ++found.count;
                    found.left = std::min(found.left, x);
                    found.right = std::max(found.right, x);
                    found.top = std::min(found.top, y);
                    found.bottom = std::max(found.bottom, y);
                }
        return found;
    }

    static bool channelsNear(u32 a, u32 b, int tolerance)
    {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance)
                return false;
        return true;
    }

    FontResource font{overlayBlockFont()};
    SmallTexture art[12]; // outlive the renderer, as the fixture's own textures do
    std::vector<u32> pixels;
};
