/*
 * Starts the renderer for each test and stops it afterwards, and supplies the drawing and
 * read-back helpers the tests share. SetUp puts the adapter, application, menu and music into a
 * known state before the device starts, because start-up works on that global state; TearDown
 * reverses the start through stopRenderer. A usual test draws a quad, reads one pixel back and
 * compares it with colourNear. The device and window live in globals, so one renderer runs at a
 * time and a direct startRenderer needs its own stopRenderer.
 */
#include "tests/render/RenderFixture.h"

#include "app/Application.h"
#include "audio/MusicThemeManager.h"
#include "platform/gfx/Gpu.h"
#include "platform/window/Window.h"
#include "render/Frame.h"
#include "render/GfxInit.h"
#include "render/Material.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"
#include "ui/hud/PauseMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

fw::Application& testApplication()
{
    static fw::Application app;
    g_app = &app;
    app.paused = false;
    app.language = 0;
    return app;
}

void startRenderer(const DisplaySettings& settings)
{
    // These flags are globals that outlast a renderer, so values left by an earlier test are
    // overwritten before init.
    gfx::g_quitFlag = false;
    gfx::g_errorShown = false;
    gfx::g_windowActive = true;
    gfx::init(settings, 1.0f);
}

void stopRenderer()
{
    gfx::shutdown();
    if (gfx::g_windowHandle)
        win::destroyWindow(gfx::g_windowHandle);
    gfx::g_windowHandle = nullptr;
    // The queue is emptied after the window is gone, so that messages left from this window do not
    // reach the next test's window.
    win::Message message;
    while (win::peekMessage(&message, nullptr, 0, 0, true)) {
    }
    gfx::g_quitFlag = false;
    gfx::g_frame.frameLimit = 0;
}

DisplaySettings RenderTest::startSettings()
{
    DisplaySettings settings;
    settings.setAppFlag(kAppFlagWindowed, true);
    return settings;
}

void RenderTest::SetUp()
{
    gpu::resetHeadlessAdapter();
    testApplication();
    PauseMenu::instance().open = false;
    MusicThemeManager::instance().resume(0.0f);
    startRenderer(startSettings());
    // A fatal failure here skips the test body, but googletest still calls TearDown.
    ASSERT_NE(gfx::g_device, nullptr);
    ASSERT_NE(gfx::g_gpuDevice, nullptr);
}

void RenderTest::TearDown()
{
    stopRenderer();
}

namespace {

std::uint32_t readPixel(gpu::Surface* surface, int x, int y)
{
    // If the read writes nothing the result is 0. The rectangle's right and bottom edges are
    // exclusive, so x to x + 1 is one pixel of four bytes.
    std::uint32_t value = 0;
    gfx::g_gpuDevice->readRenderTarget(surface, {x, y, x + 1, y + 1}, &value, 4);
    // The caller's reference to the surface ends here; it must not use the surface afterwards.
    surface->release();
    return value;
}

} // namespace

std::uint32_t RenderTest::targetPixel(int x, int y)
{
    gpu::Surface* target = nullptr;
    gfx::g_gpuDevice->getRenderTarget(0, &target);
    return readPixel(target, x, y);
}

std::uint32_t RenderTest::backBufferPixel(int x, int y)
{
    gpu::Surface* backBuffer = nullptr;
    gfx::g_gpuDevice->getBackBuffer(0, &backBuffer);
    return readPixel(backBuffer, x, y);
}

// Replaces the projection, world and view and leaves them replaced. The projection spans the
// current target, so one unit is one pixel whatever the target's size.
void RenderTest::drawColouredQuad(float x, float y, float w, float h, std::uint32_t colour)
{
    gfx::setOrtho(0, float(gfx::g_currentTarget.width), 0, float(gfx::g_currentTarget.height), 1, -1);
    Matrix44 identity;
    mat44Identity(identity);
    gfx::setWorld(identity);
    gfx::setView(identity);
    gfx::Material material = {};
    diffuseMaterial(material);
    showVertexColour(material);
    material.bind(false);
    const gfx::BatchVertex vertices[4] = {
        {{x, y, 0}, {0, 0, 1}, colour, {0, 0}, {0, 0}},
        {{x + w, y, 0}, {0, 0, 1}, colour, {0, 0}, {0, 0}},
        {{x, y + h, 0}, {0, 0, 1}, colour, {0, 0}, {0, 0}},
        {{x + w, y + h, 0}, {0, 0, 1}, colour, {0, 0}, {0, 0}},
    };
    const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    gfx::drawPrimitive(6, indices, 4, vertices, 0, 4, false);
    material.destroyBinding();
}

void beginOverlayFrame(const float colour[4])
{
    gfx::beginFrame();
    gfx::clear(colour, 3);
    gfx::setOrtho(0, 640, 0, 480, 1, -1);
    Matrix44 identity;
    mat44Identity(identity);
    gfx::setWorld(identity);
    gfx::setView(identity);
}

void diffuseMaterial(gfx::Material& material)
{
    material.reset();
    gfx::MaterialStage& stage = material.stages[0];
    stage.colourArg1 = gfx::kArgDiffuse, stage.colourOp = gfx::kOpSelectArg1;
    stage.alphaArg1 = gfx::kArgDiffuse, stage.alphaOp = gfx::kOpSelectArg1;
    material.layerCount = 1;
    material.alphaFunc = 0;
    material.flags = gfx::kMaterialDepthAlways | gfx::kMaterialCullNone;
}

void showVertexColour(gfx::Material& material)
{
    // Added to the flags already there, so this must follow diffuseMaterial, which assigns the
    // flags anew.
    material.flags |= gfx::kMaterialLighting;
    material.lightCount = 0;
    for (int c = 0; c < 4; ++c) {
        material.factorColour[c] = 1.0f;
        material.ambientColour[c] = c == 3 ? 1.0f : 0.0f;
    }
}

void makeSmallTexture(SmallTexture& texture, int width, int height, const std::uint32_t* texels)
{
    std::memset(&texture, 0, sizeof texture);
    gfx::TextureRecord& record = texture.record;
    record.kind = gfx::kTexelArgb8888;
    record.frameCount = record.faceCount = record.levelCount = 1;
    record.width = std::uint16_t(width);
    record.height = std::uint16_t(height);
    record.rowLength = std::uint32_t(width);
    record.palette.offset = 1;
    // The offset counts from the level0 field itself, not from the start of the record.
    record.level0.offset =
        std::int32_t(offsetof(SmallTexture, texels) - offsetof(gfx::TextureRecord, level0));
    std::memcpy(texture.texels, texels, std::size_t(width * height) * 4);
}

::testing::AssertionResult colourNear(std::uint32_t actual, std::uint32_t expected, int tolerance)
{
    // Channels are compared separately. With tolerance 2, 0x80 against 0x82 passes and 0x80
    // against 0x83 fails.
    for (int c = 0; c < 4; ++c) {
        const int a = int(actual >> (8 * c) & 0xFF), e = int(expected >> (8 * c) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%08X, expected 0x%08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}
