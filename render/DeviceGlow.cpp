// Glow and bloom. While the frame is drawn, the alpha channel of the frame render target collects
// a glow amount per pixel; the bloom pass then takes the glowing colour into a 320-wide target,
// halves it down the chain with four taps a level, adds the levels back up with a tint per level
// and composites the result onto the frame.
#include "core/DebugOption.h"
#include "platform/gfx/Gpu.h"
#include "render/Device.h"
#include "render/DisplaySettings.h"
#include "render/Frame.h"
#include "render/GfxInit.h"
#include "render/Material.h"
#include "render/RenderOptions.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"

#include <algorithm>

namespace gfx {

s32 g_glowMode = 0;
f32 g_glowStrength = 1.0f;
f32 g_glowUnused = 0.0f;
bool g_glowEnabled = false;
bool g_glowCapture = false;
TextureRecord* g_bloomFrameCopy = nullptr;

namespace {

struct LevelTint {
    f32 colour[4];
    u32 factor; // A, R, G, B from the high byte down
};

// Row i tints level i of the chain on the way up; row 0 is never read.
const LevelTint kTintsMode1[6] = {
    {{0, 0, 0, 0}, 0},
    {{0.1640625f, 0.25f, 0.234375f, 1}, 0xFF3C403C},
    {{0.234375f, 0.328125f, 0.28125f, 1}, 0xFF3C402A},
    {{0.375f, 0.40625f, 0.28125f, 1}, 0xFF48543C},
    {{0.5f, 0.359375f, 0.40625f, 1}, 0xFF486860},
    {{0.609375f, 0.40625f, 0.5625f, 1}, 0xFF685C80},
};
const LevelTint kTintsMode2[5] = {
    {{0, 0, 0, 0}, 0},
    {{0.3671875f, 0.484375f, 0.5f, 1}, 0xFF484030},
    {{0.5078125f, 0.5390625f, 0.4140625f, 1}, 0xFF807C5E},
    {{0.51171875f, 0.40625f, 0.4453125f, 1}, 0xFF6A8A82},
    {{0.578125f, 0.3203125f, 0.484375f, 1}, 0xFF726883},
};

struct BloomStyle {
    s32 levels; // chain levels used: 0 .. levels - 1
    f32 threshold[4];
    const LevelTint* tints;
    bool doubleComposite;
};

const BloomStyle kStyles[2] = {
    {6, {0.25f, 0.25f, 0.25f, 1}, kTintsMode1, true},
    {5, {0, 0, 0, 1}, kTintsMode2, false},
};

// Texels of the sample origin of every upsample and of the composite.
constexpr f32 kSampleOrigin = 0.28125f;

struct Tap {
    f32 u, v;
    f32 alpha; // the running average of the four taps
};
const Tap kTaps[4] = {{-1, -1, 1.0f}, {-1, 3, 0.5f}, {3, 3, 1.0f / 3.0f}, {3, -1, 0.25f}};

const f32 kWhite[4] = {1, 1, 1, 1};

bool styleKnown(s32 mode)
{
    return mode == 1 || mode == 2;
}

const BloomStyle& styleOf(s32 mode)
{
    return kStyles[mode == 2 ? 1 : 0];
}

f32 widthOf(const TextureRecord* record)
{
    return f32(record->width);
}
f32 heightOf(const TextureRecord* record)
{
    return f32(record->height);
}

// A render target of the frame target's size, for the composite to read the frame from: the
// frame cannot be sampled while it is the target being drawn.
TextureRecord* frameCopyTarget()
{
    TextureRecord* frame = g_frameRenderTarget;
    TextureRecord*& copy = g_bloomFrameCopy;
    if (copy && (copy->width != frame->width || copy->height != frame->height)) {
        releaseRenderTarget(copy, 0);
        freeRenderTargetRecord(copy);
        copy = nullptr;
    }
    if (!copy)
        copy = createRenderTarget(frame->width, frame->height);
    return copy;
}

} // namespace

u16 bloomBaseHeight(const DisplaySettings& settings)
{
    const u32 width = settings.bufferWidth ? settings.bufferWidth : 1;
    return u16(settings.visibleHeight * u32(kBloomBaseWidth) / width);
}

void Device::setGlowParams(s32 mode, f32 unused, f32 strength)
{
    g_glowEnabled = mode >= 1 && mode <= 2;
    g_glowMode = mode;
    g_glowUnused = unused;
    g_glowStrength = strength;
}

void Device::clearGlow()
{
    g_glowEnabled = false;
}

// A mode other than the two bloom styles has no bloom to capture for, and a frame drawn straight
// into the back buffer has no frame texture for the bloom pass to read: both are refused.
bool Device::beginGlowCapture()
{
    if (!styleKnown(g_glowMode) || !g_downsampleChain[0] || !g_frameRenderTarget->hasSet())
        return false;
    setColorWriteMask(2);
    g_glowCapture = false;
    const f32 base[4] = {0, 0, 0, g_glowStrength * 0.5f};
    drawTargetQuad(&solidWhiteSurface(), kOpModulate, kOpModulate, 0, base);
    g_glowCapture = true;
    return true;
}

void Device::applyBloom()
{
    g_glowCapture = false;
    setColorWriteMask(3);
    const BloomStyle& style = styleOf(g_glowMode);
    TextureRecord* const* chain = g_downsampleChain;
    if (!pushRenderTarget(chain[0]))
        return;
    drawTargetQuad2(g_frameRenderTarget, 17, kOpSelectArg2, 7, kOpSelectArg2, 0, style.threshold);
    popRenderTarget();

    for (s32 k = 1; k < style.levels; ++k) {
        pushRenderTarget(chain[k]);
        const TextureRecord* from = chain[k - 1];
        for (const Tap& tap : kTaps) {
            const f32 colour[4] = {1, 1, 1, tap.alpha};
            drawTexturedRect(0, 0, chain[k - 1], tap.u, tap.v, widthOf(from), heightOf(from),
                             widthOf(chain[k]), heightOf(chain[k]), kOpSelectArg1, kOpSelectArg2, 4, colour);
        }
        popRenderTarget();
    }

    for (s32 i = style.levels - 1; i >= 1; --i) {
        pushRenderTarget(chain[i - 1]);
        const LevelTint& tint = style.tints[i];
        setCustomBlend(gpu::BLEND_ONE, tint.factor, gpu::BLEND_BLENDFACTOR);
        drawTexturedRect(0, 0, chain[i], kSampleOrigin, kSampleOrigin, widthOf(chain[i]), heightOf(chain[i]),
                         widthOf(chain[i - 1]), heightOf(chain[i - 1]), kOpModulate, kOpSelectArg2, 16,
                         i == style.levels - 1 ? tint.colour : kWhite);
        popRenderTarget();
    }

    if (g_optionBloomShowSurface && g_optionBloomShowSurface->value != 0) {
        // Only the levels this style drew have content this frame.
        const s32 level = std::clamp<s32>(
            g_optionBloomShowSurfaceNumber ? g_optionBloomShowSurfaceNumber->value : 0, 0, style.levels - 1);
        drawTargetQuad(chain[level], kOpSelectArg1, kOpSelectArg1, 0, kWhite);
        releaseRenderTargetTextures();
        return;
    }

    // The frame is copied first: the composite reads it while drawing onto it.
    TextureRecord* copy = frameCopyTarget();
    pushRenderTarget(copy);
    drawTargetQuad(g_frameRenderTarget, kOpSelectArg1, kOpSelectArg1, 0, kWhite);
    popRenderTarget();

    const f32* screen = g_frame.screenSize;
    setColorWriteMask(1);
    setOrtho(0, screen[0], 0, screen[1], 1, -1);
    Matrix44 identity;
    mat44Identity(identity);
    gfx::setView(identity);
    gfx::setWorld(identity);
    const f32 extentU = widthOf(chain[0]), extentV = heightOf(chain[0]);
    drawTexturedRect(0, 0, copy, kSampleOrigin, kSampleOrigin, extentU, extentV, screen[0], screen[1],
                     kOpSelectArg1, kOpSelectArg1, 15, kWhite);
    drawTexturedRect(0, 0, chain[0], kSampleOrigin, kSampleOrigin, extentU, extentV, screen[0], screen[1],
                     kOpSelectArg1, kOpSelectArg2, 3, kWhite);
    if (style.doubleComposite)
        drawTexturedRect(0, 0, nullptr, kSampleOrigin, kSampleOrigin, extentU, extentV, screen[0], screen[1],
                         kOpSelectArg2, kOpSelectArg2, 2, kWhite);
    setColorWriteMask(3);
    releaseRenderTargetTextures();
}

void runBloomPass()
{
    const Matrix44 projection = g_frame.projection;
    const Quat orientation = g_frame.cameraOrientation;
    const Vec3 position = g_frame.cameraPosition;
    if (g_device)
        g_device->applyBloom();
    setProjection(projection);
    setCamera(orientation, position);
}

} // namespace gfx
