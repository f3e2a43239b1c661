// Creation, reset and loss, the frame's begin and end, viewport and clears, and destruction.
//
// Failures of creation:
//   the graphics system cannot be made   the installation box once; quit flag; no device
//   capabilities too low                 "Lacking sufficient hardware support needed for graphics"
//   no usable display mode               "Cannot find a compatible display mode."
//   the window                           "Cannot create the window for graphics."
//   the device                           "HR = %08x\n" to the debugger, then
//                                        "Cannot create the device for graphics."
//   the vertex declarations              "Cannot create the vertex declarations for graphics."
// Each of these boxes but the first ends the program; when an earlier box was shown they return,
// and creation stops there with no device.
#include "render/Device.h"

#include "core/Log.h"
#include "core/Memory.h"
#include "core/ResourceFile.h"
#include "core/ResourceImage.h"
#include "platform/gfx/Gpu.h"
#include "platform/os/LowArena.h"
#include "platform/os/Os.h"
#include "render/DeviceError.h"
#include "render/DisplaySettings.h"
#include "render/Frame.h"
#include "render/Material.h"
#include "render/RenderTarget.h"
#include "render/ShaderProgram.h"
#include "render/Texture.h"

#include <cmath>
#include <cstdio>

namespace gfx {

Device* g_device = nullptr;
// Set at the start of the constructor, before the graphics exist. The destructor clears it only
// while it still points at the object being destroyed, so a device made later keeps its place.
Device* g_windowDevice = nullptr;
gpu::Device* g_gpuDevice = nullptr;
gpu::VertexDeclaration* g_vertexDeclarations[4] = {};
gpu::VertexDeclaration* g_particleDeclaration = nullptr;
gpu::VertexBuffer* g_particleVertexBuffer = nullptr;
gpu::IndexBuffer* g_particleIndexBuffer = nullptr;
TextureRecord* g_frameRenderTarget = nullptr;
s32 g_textureStageMax = 2;
s32 g_combinerStageMax = 3;
bool g_reducedDevicePath = false;
f32 g_frameRate = 60.0f;
f32 g_framePeriod = 1.0f / 60.0f;
bool g_deviceReady = false;
bool g_quitFlag = false;
bool g_errorShown = false;
TextureRecord* g_glowSource = nullptr;
DisplaySettings g_displaySettings;

namespace {

// Four vertices of 44 bytes a quad make 2048 vertices and 90112 bytes. The index buffer matches it
// with six 16-bit indices a quad, 3072 for the same 512 quads.
constexpr u32 kParticleVertexBytes = 2048 * 44; // 512 quads
constexpr u32 kParticleIndexBytes = 3072 * 2;
constexpr u32 kDynamicWriteOnly = gpu::USAGE_DYNAMIC | gpu::USAGE_WRITEONLY;

TextureRecord* makeMovieBufferRecord()
{
    // Comes from the low arena, so the destructor has to return it with lowFree.
    auto* record = static_cast<TextureRecord*>(os::lowAlloc(sizeof(TextureRecord)));
    if (!record)
        fatalError("Out of memory -- allocation of %d bytes failed.", int(sizeof(TextureRecord)));
    record->kind = kTexelArgb8888;
    record->frameCount = record->faceCount = record->levelCount = 1;
    record->palette.offset = RelPtr<const u8>::kNone;
    record->level0.offset = RelPtr<u8>::kNone;
    return record;
}

// Textures of kind 0x13 are made as their resource loads; the others wait for their first use.
// A record's textures go with its file: the live list must not outlive the resource memory.
class SurfLoadHook final : public ResourceLoadHook {
public:
    SurfLoadHook() : ResourceLoadHook(makeResourceTag("surf")) {}
    void onLoad(void* data, u32 size) override
    {
        // The record is read in place in the resource's memory. The check gets the byte size and
        // runs before the kind is looked at or a texture is made from the record.
        auto& record = *static_cast<TextureRecord*>(data);
        if (const char* reason = checkTextureRecord(record, size))
            refuseResourceBeingLoaded("'surf' resource", reason);
        if (record.kind == kTexelArgb8888)
            createTexturesAtLoad(record);
    }
    void onUnload(void* data, u32) override { forgetTexture(*static_cast<TextureRecord*>(data)); }
};
SurfLoadHook g_surfLoadHook;

} // namespace

CapsPath evaluateCaps(const gpu::DeviceCaps& caps)
{
    if (caps.vertexShaderVersion < 0x101)
        return CAPS_FAIL;
    // The full path needs all of these at once; the mask 0xFFFE ignores bit 0 and demands bits 1
    // to 15. A device with 8 blend stages but only 2 simultaneous textures misses it and lands on
    // the reduced path, while one with no blend stage fails even with a sufficient vertex shader
    // version.
    const u32 textureCaps = gpu::TEXTURECAPS_PERSPECTIVE | gpu::TEXTURECAPS_ALPHA | gpu::TEXTURECAPS_MIPMAP;
    if (caps.maxTextureBlendStages >= 8 && caps.maxSimultaneousTextures >= 4 &&
        (caps.textureOpCaps & 0xFFFE) == 0xFFFE && (caps.textureCaps & textureCaps) == textureCaps)
        return CAPS_FULL;
    if (caps.maxTextureBlendStages >= 1 && caps.maxSimultaneousTextures >= 1)
        return CAPS_REDUCED;
    return CAPS_FAIL;
}

Device::Device()
{
    g_windowDevice = this;
    g_gpuDevice = nullptr;
    g_frameRate = 60.0f;
    g_framePeriod = 1.0f / 60.0f;
    if (!createGraphics())
        g_deviceReady = false;
    movieBuffer = makeMovieBufferRecord();
    g_textureStageMax = 4;
    g_combinerStageMax = 8;
    // Tests the device and not the result of createGraphics, which is also false when the device
    // exists and only its first reset failed.
    if (g_gpuDevice) {
        g_gpuDevice->clear(0, nullptr, gpu::CLEAR_TARGET, 0, 1.0f, 0);
        g_gpuDevice->present();
    }
    // Has to follow createGraphics, where buildPresentParams fills in the frame size. The reset
    // done in there therefore runs while g_frameRenderTarget is still null, which is why reset
    // tests it.
    g_frameRenderTarget = createRenderTarget(u16(frameWidth), u16(frameHeight));
}

// The result is always false, so that a failing step can report and leave in one return statement.
// Callers release what they hold before the call, since the box may end the program.
bool Device::fail(const char* message)
{
    fatalDeviceMessage(message, kErrorTerminal);
    return false;
}

// Builds up in order of need: system, capabilities, display modes, window, device, vertex
// declarations, then a first reset that makes the shaders and particle buffers. A step that fails
// releases what the earlier ones made. A failed reset is the exception: the device stays, marked
// lost.
bool Device::createGraphics()
{
    graphics = gpu::System::create();
    if (!graphics) {
        showDeviceError(0x82000001, kErrorTerminal); // the installation box; the loop ends on the quit flag
        return false;
    }
    auto releaseSystem = [this] { // the "No" answer to the mode question has released it already
        if (graphics)
            graphics->release();
        graphics = nullptr;
    };
    if (!checkCaps()) {
        releaseSystem();
        return fail("Lacking sufficient hardware support needed for graphics");
    }
    if (!enumerateDisplayModes()) {
        releaseSystem();
        return fail("Cannot find a compatible display mode.");
    }
    // Width and height must match within one mode: with 800x600 and 1024x768 listed, a setting of
    // 1024x600 falls back to the first mode. This comes before the window and the device because
    // buildPresentParams reads the settings. It relies on enumerateDisplayModes failing when the
    // list is empty, as front needs an element.
    bool listed = false;
    for (const DisplayMode& mode : displayModes)
        listed |=
            mode.width == g_displaySettings.bufferWidth && mode.height == g_displaySettings.visibleHeight;
    if (!listed) {
        g_displaySettings.bufferWidth = displayModes.front().width;
        g_displaySettings.visibleHeight = displayModes.front().height;
    }
    if (!createWindow()) {
        releaseSystem();
        return fail("Cannot create the window for graphics.");
    }
    if (!createDevice()) {
        releaseSystem();
        win::destroyWindow(window);
        window = g_windowHandle = nullptr;
        return fail("Cannot create the device for graphics.");
    }
    // createDevice starts each device in a window, so full screen is entered here as a second
    // step, once window and device both exist.
    if (!g_displaySettings.appFlag(kAppFlagWindowed) && windowed)
        toggleFullscreen();
    if (!createVertexDeclarations()) {
        releaseSystem();
        g_gpuDevice->release();
        g_gpuDevice = nullptr;
        win::destroyWindow(window);
        window = g_windowHandle = nullptr;
        return fail("Cannot create the vertex declarations for graphics.");
    }
    // A reset that fails here leaves the device lost: every frame's end then tries again.
    const bool ready = reset();
    deviceLost = !ready;
    return ready;
}

bool Device::checkCaps()
{
    // Zeroed so that capabilities left unfilled count as a failure: version 0 is below the 0x101
    // that evaluateCaps asks for.
    gpu::DeviceCaps caps = {};
    graphics->getDeviceCaps(&caps);
    switch (evaluateCaps(caps)) {
    case CAPS_FULL:
        g_textureStageMax = 4;
        g_combinerStageMax = 8;
        g_reducedDevicePath = false;
        return true;
    case CAPS_REDUCED:
        g_textureStageMax = 7;
        g_combinerStageMax = 7;
        g_reducedDevicePath = true;
        return true;
    default:
        return false;
    }
}

// Gathers the display settings, the window handle and the windowed flag into presentParams. Since
// reset passes that structure on as it stands, a change to any of them reaches the device only
// when this runs before the reset.
void Device::buildPresentParams()
{
    presentParams = {};
    presentParams.backBufferWidth = g_displaySettings.bufferWidth;
    presentParams.backBufferHeight = g_displaySettings.visibleHeight;
    presentParams.backBufferFormat = gpu::FMT_A8R8G8B8;
    presentParams.backBufferCount = 1;
    presentParams.swapEffect = gpu::SWAPEFFECT_COPY;
    presentParams.deviceWindow = window;
    presentParams.windowed = windowed;
    presentParams.enableAutoDepthStencil = true;
    presentParams.autoDepthStencilFormat = gpu::FMT_D24S8;
    presentParams.flags = gpu::PRESENTFLAG_LOCKABLE_BACKBUFFER | gpu::PRESENTFLAG_DISCARD_DEPTHSTENCIL;
    presentParams.presentationInterval = gpu::PRESENT_INTERVAL_DEFAULT;
    frameWidth = s32(g_displaySettings.bufferWidth);
    frameHeight = s32(g_displaySettings.visibleHeight);
    if (g_deviceReady)
        setScreenSize(frameWidth, frameHeight);
}

void Device::refreshBackBufferDesc()
{
    // On failure the previous description stays. It gives endScene its viewport and projection and
    // presentFrameTarget its quad, so it is read again after each successful device reset.
    gpu::Surface* backBuffer = nullptr;
    if (gpu::failed(g_gpuDevice->getBackBuffer(0, &backBuffer)))
        return;
    backBuffer->getDesc(&backBufferDesc);
    backBuffer->release();
}

void Device::cursorConfinement()
{
    // In a window the null rectangle frees the cursor; in full screen it is held to windowRect.
    // Creation and reset both call this, since the mode may have changed by then.
    win::clipCursor(window, windowed ? nullptr : &windowRect);
}

bool Device::createDevice()
{
    windowed = true;
    win::setWindowStyle(window, windowStyle);
    buildPresentParams();
    // Received in a local, so that g_gpuDevice is set only after creation has succeeded.
    gpu::Device* device = nullptr;
    const gpu::Result result =
        graphics->createDevice(window, gpu::CREATE_MIXED_VERTEXPROCESSING, &presentParams, &device);
    if (gpu::failed(result)) {
        char text[32];
        std::snprintf(text, sizeof text, "HR = %08x\n", result);
        os::debuggerOutput(text);
        return false;
    }
    g_gpuDevice = device;
    if (windowed)
        showWindowed();
    refreshBackBufferDesc();
    cursorConfinement();
    return true;
}

void Device::showWindowed()
{
    // The edges become a size: left 100 and right 740 give a width of 640. The call takes client
    // sizes, so no frame is added.
    win::setWindowPos(window, windowRect.left, windowRect.top, windowRect.right - windowRect.left,
                      windowRect.bottom - windowRect.top, true);
}

// Releases the particle buffers and render target textures, resets the device with presentParams,
// then makes the shaders and particle buffers anew. The frame target's texture is not remade here;
// the next beginScene does that. When the device refuses, the buffers stay null and a later call
// can try again.
bool Device::reset()
{
    gpu::Device* d = g_gpuDevice;
    if (!d)
        return false;
    d->setVertexShader(nullptr);
    if (g_particleVertexBuffer)
        g_particleVertexBuffer->release();
    if (g_particleIndexBuffer)
        g_particleIndexBuffer->release();
    // Cleared before the device reset, because a refusal returns early and the next attempt would
    // otherwise release the same buffers twice.
    g_particleVertexBuffer = nullptr;
    g_particleIndexBuffer = nullptr;
    releaseRenderTargetTextures();
    if (g_frameRenderTarget)
        releaseTextureSet(*g_frameRenderTarget);
    if (gpu::failed(d->reset(&presentParams)))
        return false;
    refreshBackBufferDesc();
    cursorConfinement();
    colourWriteCache = 0xF; // the device is back at its default mask
    resetProgramCache();
    if (!createBaseShaders())
        return fail("Couldn't reset shaders.");
    if (gpu::failed(d->createVertexBuffer(kParticleVertexBytes, kDynamicWriteOnly, 0, gpu::POOL_DEFAULT,
                                          &g_particleVertexBuffer)))
        return fail("Couldn't create particle vertex buffer.");
    if (gpu::failed(d->createIndexBuffer(kParticleIndexBytes, kDynamicWriteOnly, gpu::FMT_INDEX16,
                                         gpu::POOL_DEFAULT, &g_particleIndexBuffer)))
        return fail("Couldn't create particle index buffer.");
    return true;
}

bool Device::suspended() const
{
    // Scene setup, viewport and clears do nothing in this state. endScene tests only for a missing
    // device, because it has to run on a lost one to bring it back.
    return deviceLost || !g_gpuDevice;
}

void Device::beginScene()
{
    if (suspended())
        return;
    resetCurrentTargetSize();
    setView(g_frame.view);
    setProjection(g_frame.projection);
    setWorld(g_frame.world);
    g_glowEnabled = false;
    gpu::Device* d = g_gpuDevice;
    d->beginScene();
    TextureRecord& frame = *g_frameRenderTarget;
    // True on the first frame and again after each reset, which releases the set. The size comes
    // from g_currentTarget, so resetCurrentTargetSize must have run before.
    if (!frame.hasSet()) {
        frame.width = u16(g_currentTarget.width);
        frame.height = u16(g_currentTarget.height);
        frame.rowLength = frame.width;
        TextureSet* set = allocateTextureSet(1, 1);
        // The address is kept in 32 bits, so the set must lie below 4 GiB; a higher address would
        // lose its upper half here.
        frame.textureSet.value = u32(reinterpret_cast<std::uintptr_t>(set));
        // Without its texture the frame is drawn straight into the back buffer.
        if (gpu::failed(d->createTexture(frame.width, frame.height, 1, gpu::USAGE_RENDERTARGET,
                                         gpu::FMT_A8R8G8B8, gpu::POOL_DEFAULT, &set->textures[0])))
            releaseTextureSet(frame);
    }
    if (savedBackBuffer)
        savedBackBuffer->release();
    savedBackBuffer = nullptr;
    // Must be read before the frame texture becomes the target, or endScene would restore the
    // wrong surface. The reference is held until then.
    d->getRenderTarget(0, &savedBackBuffer);
    if (frame.hasSet()) {
        gpu::Surface* level = nullptr;
        frame.textureSet->textures[0]->getSurfaceLevel(0, &level);
        d->setRenderTarget(0, level);
        level->release();
    }
    d->setRenderState(gpu::RS_SPECULARENABLE, 0);
}

void Device::presentFrameTarget()
{
    if (!g_frameRenderTarget->hasSet())
        return; // the frame went straight to the back buffer
    const f32 w = f32(backBufferDesc.width), h = f32(backBufferDesc.height);
    Material material = {};
    material.reset();
    MaterialStage& stage = material.stages[0];
    stage.texCoordType = 1;
    stage.samplerFlags = 0x1101; // clamp, point filtering
    stage.texture = g_frameRenderTarget;
    stage.frame = 0.0f;
    stage.textureMatrix = nullptr;
    // Colour is taken from the texture, but alpha from the factor, which is 1, so whatever alpha
    // the scene left in the frame texture has no effect on the quad.
    stage.colourArg1 = kArgTexture, stage.colourOp = kOpSelectArg1, stage.colourArg2 = kArgFactor;
    stage.alphaArg1 = kArgTexture, stage.alphaOp = kOpSelectArg2, stage.alphaArg2 = kArgFactor;
    material.factorColour[0] = material.factorColour[1] = material.factorColour[2] =
        material.factorColour[3] = 1.0f;
    material.stageCount = 1;
    material.layerCount = 1;
    material.blendMode = 0;
    material.alphaFunc = 0;
    material.alphaRef = 0.1f;
    // The depth test always passes, so depth left by the scene cannot hide the quad.
    material.flags = kMaterialDepthAlways | kMaterialCullNone;
    if (material.bind(false)) {
        // Positions are pixels with y upwards, as endScene's projection sets them, while v runs
        // downwards: the corner at y = 0 takes v = 1 and the one at y = h takes v = 0. Without the
        // flip the frame would appear upside down. Both triangles wind the same way and share the
        // edge between vertices 1 and 2.
        const BatchVertex vertices[4] = {
            {{0, 0, 0}, {0, -1, 0}, 0xFFFFFFFF, {0, 1}, {0, 0}},
            {{w, 0, 0}, {0, -1, 0}, 0xFFFFFFFF, {1, 1}, {0, 0}},
            {{0, h, 0}, {0, -1, 0}, 0xFFFFFFFF, {0, 0}, {0, 0}},
            {{w, h, 0}, {0, -1, 0}, 0xFFFFFFFF, {1, 0}, {0, 0}},
        };
        const u16 indices[6] = {0, 1, 2, 3, 2, 1};
        drawIndexedUP(6, indices, 4, vertices, 0, gpu::PT_TRIANGLELIST, false);
    }
    // The next beginScene makes this texture the render target again, so it must not stay bound
    // for sampling.
    g_gpuDevice->setTexture(0, nullptr);
    material.destroyBinding();
}

void Device::endScene(bool)
{
    gpu::Device* d = g_gpuDevice;
    if (!d)
        return;
    // A missing back buffer counts as a loss: beginScene returns early on a lost device and saves
    // none, which leads each such frame into the polling below.
    bool lost = !savedBackBuffer || gpu::failed(d->setRenderTarget(0, savedBackBuffer));
    if (!lost) {
        savedBackBuffer->release();
        savedBackBuffer = nullptr;
        const gpu::Viewport viewport = {0, 0, backBufferDesc.width, backBufferDesc.height, 0.0f, 1.0f};
        lost = gpu::failed(d->setViewport(&viewport));
    }
    if (lost) {
        deviceLost = true;
        // Polled once per frame while the device stays lost.
        const gpu::Result level = d->testCooperativeLevel();
        // Recovery takes more than one frame. When a reset is due it is done here and the frame
        // ends, as level still holds the old answer. The next frame's poll can then read GPU_OK,
        // clear deviceLost and present, and the frame after that draws a scene again.
        if (level == gpu::GPUERR_DEVICENOTRESET)
            reset();
        if (level != gpu::GPU_OK)
            return;
        deviceLost = false; // this frame presents without a scene
    } else {
        Matrix44 identity;
        mat44Identity(identity);
        gfx::setWorld(identity);
        gfx::setView(identity);
        setOrtho(0.0f, f32(backBufferDesc.width), 0.0f, f32(backBufferDesc.height), 1.0f, -1.0f);
        presentFrameTarget();
    }
    if (deviceLost)
        return;
    d->endScene();
    // Only the flag is set here; the next endScene does the polling and the reset.
    if (d->present() == gpu::GPUERR_DEVICELOST)
        deviceLost = true;
}

void Device::setViewport(const f32 rect[4])
{
    if (suspended())
        return;
    // The rectangle is x, y, width and height, with fractions cut off. On a target 480 high, y =
    // 100 and height 200 give a device y of 480 - 100 - 200 = 180. It has to lie within the
    // target, since a negative value would turn into a huge unsigned one below.
    const s32 x = s32(rect[0]), width = s32(rect[2]), height = s32(rect[3]);
    // The engine's origin is the bottom-left corner, the device's the top-left.
    const s32 y = s32(f32(g_currentTarget.height) - rect[1] - f32(height));
    const gpu::Viewport viewport = {u32(x), u32(y), u32(width), u32(height), 0.0f, 1.0f};
    g_gpuDevice->setViewport(&viewport);
}

namespace {

// Masks 1, 2 and 3 are the colour target and depth; anything larger goes to the device as it is.
u32 clearFlagsOf(s32 mask)
{
    return u32(mask);
}

} // namespace

void Device::clear(const f32 colour[4], s32 mask)
{
    if (suspended() || mask == 0)
        return;
    // Depth is cleared to 1, the far end of the 0 to 1 range that setViewport uses, and stencil to
    // 0.
    g_gpuDevice->clear(0, nullptr, clearFlagsOf(mask), packArgb(colour), 1.0f, 0);
}

void Device::clearRect(s32 x, s32 y, s32 width, s32 height, const f32 colour[4], s32 mask)
{
    if (suspended() || mask == 0)
        return;
    // Right and bottom are edges, not sizes: 10, 20, 100, 50 becomes 10, 20, 110, 70. A y meant
    // for setViewport would clear the wrong band here.
    const gpu::Rect rect = {x, y, x + width, y + height}; // the device's top-left coordinates, not flipped
    g_gpuDevice->clear(1, &rect, clearFlagsOf(mask), packArgb(colour), 1.0f, 0);
}

void Device::destroyWindow(win::WindowHandle handle)
{
    // Render targets go while the device still exists, and the device goes before the window it
    // presents to. Both handles are cleared at the end, so the handle passed in has to be this
    // device's own window.
    releaseAllRenderTargets();
    releaseGraphics();
    win::destroyWindow(handle);
    win::postQuitMessage(0);
    window = nullptr;
    g_windowHandle = nullptr;
}

void Device::releaseGraphics()
{
    // Runs again from the destructor after destroyWindow. The pointers released below are set to
    // null for that reason, and the second pass skips them.
    g_quitFlag = true;
    releaseProgramCache();
    releaseGeometryCacheBuffers();
    gpu::Device* d = g_gpuDevice;
    if (d) {
        // Unbinds the vertex stream and declaration first: a reference held by the device could
        // keep a count above 0, which releaseChecked reports as an error.
        d->setStreamSource(0, nullptr, 0, 0);
        d->setVertexDeclaration(nullptr);
    }
    if (savedBackBuffer)
        savedBackBuffer->release();
    savedBackBuffer = nullptr;
    // Takes the pointer by reference so that it can clear the caller's variable, for buffers and
    // declarations alike. A null pointer is passed over without a report.
    auto releaseChecked = [](auto*& object) {
        if (object && object->release() != 0)
            showDeviceError(0x8200000A, kErrorTerminal);
        object = nullptr;
    };
    releaseChecked(g_particleVertexBuffer);
    releaseChecked(g_particleIndexBuffer);
    for (gpu::VertexDeclaration*& declaration : g_vertexDeclarations)
        releaseChecked(declaration);
    releaseChecked(g_particleDeclaration);
    if (d)
        d->release();
    g_gpuDevice = nullptr;
    if (graphics)
        graphics->release();
    graphics = nullptr;
}

Device::~Device()
{
    if (g_device)
        releaseAllRenderTargets();
    // Textures are released before the records that refer to them, and all of this before
    // releaseGraphics takes the device away.
    if (g_glowSource) {
        releaseRenderTarget(g_glowSource, 0);
        freeRenderTargetRecord(g_glowSource);
        g_glowSource = nullptr;
    }
    if (g_frameRenderTarget) {
        releaseRenderTarget(g_frameRenderTarget, 0);
        freeRenderTargetRecord(g_frameRenderTarget);
        g_frameRenderTarget = nullptr;
    }
    destroyMovieBuffer();
    // The record holds the address of its texture set, so the set must go before lowFree returns
    // the record's memory.
    if (movieBuffer && movieBuffer->hasSet())
        releaseTextureSet(*movieBuffer);
    os::lowFree(movieBuffer);
    releaseGraphics();
    if (g_windowDevice == this)
        g_windowDevice = nullptr;
}

} // namespace gfx
