// The graphics device: the one object through which the renderer reaches the graphics layer. It
// creates the layer's system and device for its window, keeps the accepted display modes and the
// presentation settings, owns the four vertex declarations, the particle buffers and the frame
// render target, and survives lost devices by resetting. Every frame is drawn into the frame
// render target; the frame's end copies it onto the back buffer as a screen quad and presents.
// Other code reaches it through the gfx free functions (render/Frame.h).
#pragma once

#include "core/Matrix.h"
#include "core/Types.h"
#include "platform/gfx/GpuTypes.h"
#include "platform/window/Window.h"

#include <vector>

namespace gpu {
class System;
class Device;
class Surface;
class Texture;
class VertexDeclaration;
class VertexBuffer;
class IndexBuffer;
} // namespace gpu

struct DisplaySettings;

namespace gfx {

struct TextureRecord;
class Material;

// Vertex formats: the code every draw names. 0 is the 44-byte batch vertex, 1 the skinned vertex;
// 4 and 5 have no declaration.
constexpr int kVertexFormatCount = 6;
constexpr u32 kVertexStrides[kVertexFormatCount] = {44, 60, 48, 36, 12, 16};

// Format 0.
struct BatchVertex {
    f32 position[3];
    f32 normal[3];
    u32 colour;
    f32 uv0[2];
    f32 uv1[2];
};
static_assert(sizeof(BatchVertex) == 44);

// Indexed geometry, usually inside resource data.
struct GeometryBlock {
    u32 primitiveType; // 1..6: point list, line list, line strip, triangle list, strip, fan
    u32 indexCount;
    RelPtr<const u16> indices;
    u32 vertexCount;
    u32 vertexFormat;
    RelPtr<const u8> vertices;
};
static_assert(sizeof(GeometryBlock) == 24);

constexpr u8 kDrawFromMemory = 0x4;

struct DrawRecord {
    u8 flags; // kDrawFromMemory: drawn through drawIndexedUP instead of the buffer caches
    u8 unused[3];
    const GeometryBlock* block;      // not owned
    const Matrix44* world = nullptr; // not owned; the world transform for later passes, null: identity
};

// One particle: the element of a particle system's array, written by its components, moved by
// the pool and read in place by the particle drawing. Position and velocity are in the system's
// frame; the state is that of the system's last update, so a particle at a later moment lies at
// position + velocity x (moment - last update) with age + the same. The padding words are never
// read or written; all share one stride.
struct ParticleRecord {
    Vec3 position;
    f32 positionPad;
    Vec3 velocity; // units per second
    f32 velocityPad;
    f32 age;      // seconds; negative for a particle born after the last update
    f32 scale;    // size multiplier
    f32 depthKey; // view depth of the renderer's sort; emitters leave it as found
    f32 pad;
};
static_assert(sizeof(ParticleRecord) == 48);

struct ParticleDrawParams {
    TextureRecord* texture; // or null
    f32 startColour[3];
    f32 endColour[3];
    f32 colourTimes[2];
    f32 alpha[2]; // start, end
    f32 alphaTimes[2];
    f32 size[2];
    f32 sizeTimes[2];
    f32 textureAngle; // radians
    u32 blendMode;
    f32 timeOffset; // added to each age and multiplied into each velocity
};

constexpr int kParticlesPerBatch = 512;

// Binds the particle material for the parameters and draws the particles facing the camera; the
// particle system calls it.
void drawParticleBatch(s32 count, const ParticleRecord* particles, const ParticleDrawParams& params);
extern Material g_particleMaterial;

// The movie buffer's two answers; the movie player reads the first as success.
struct MovieBufferResult {
    u8 created;
    u8 second;
};

// The interface of the device, slot by slot.
class DeviceInterface {
public:
    virtual ~DeviceInterface() = default;
    virtual void setViewport(const f32 rect[4]) = 0; // x, y, width, height; y from the bottom
    virtual void clear(const f32 colour[4], s32 mask) = 0;
    virtual void clearRect(s32 x, s32 y, s32 width, s32 height, const f32 colour[4], s32 mask) = 0;
    virtual void beginScene() = 0;
    virtual void endScene(bool present) = 0; // always presents
    virtual void disableFog() = 0;
    virtual void setFog(f32 start, f32 end, const f32 colour[4]) = 0;
    virtual void setColorWriteMask(s32 code) = 0;
    virtual void drawIndexedUP(s32 indexCount, const u16* indices, s32 vertexCount, const void* vertices,
                               s32 vertexFormat, s32 primitiveType, bool flag) = 0;
    virtual void drawIndexedBuffered(const DrawRecord& record) = 0;
    virtual bool pushRenderTarget(TextureRecord* record) = 0;
    virtual void popRenderTarget() = 0;
    virtual void afterOpaquePass() = 0; // nothing to do on this platform
    virtual void saveScreenshotTGA(const char* fileName) = 0;
    virtual TextureRecord* getCurrentRenderTarget() = 0;
    virtual void releaseRenderTarget(TextureRecord* record, s32 unused) = 0;
    virtual void releaseAllRenderTargets() = 0;
    virtual void unusedSlot18() = 0;
    virtual void setProjection(const Matrix44& matrix) = 0;
    virtual void setView(const Matrix44& matrix) = 0;
    virtual void setWorld(const Matrix44& matrix) = 0;
    virtual void unusedSlot22(s32, s32, s32, s32, s32) = 0;
    virtual void drawParticles(s32 count, const ParticleRecord* particles, const ParticleDrawParams& params,
                               const Vec3& right, const Vec3& up) = 0;
    virtual MovieBufferResult createMovieBuffer(u32 width, u32 height) = 0;
    virtual void destroyMovieBuffer() = 0;
    virtual TextureRecord* getMovieBuffer() = 0;
    virtual void presentMovieBuffer() = 0;
    virtual void setGlowParams(s32 mode, f32 amount, f32 iris) = 0;
    virtual void clearGlow() = 0;
    virtual bool beginGlowCapture() = 0;
    virtual void applyBloom() = 0;
    virtual void lockColorBuffer(TextureRecord* record, void** pixels, s32* pitch) = 0;
    virtual void unlockColorBuffer(TextureRecord* record) = 0;
};

class Device final : public DeviceInterface {
public:
    struct DisplayMode {
        u32 width;
        u32 height;
        u8 standardAspect; // width / height <= 1.5
    };

    // Creates the window and the device; see the failure table in Device.cpp. The caller checks
    // nothing: a system that cannot be made raises the quit flag, every other failure but a failed
    // reset has ended the program.
    Device();
    ~Device() override;

    void setViewport(const f32 rect[4]) override;
    void clear(const f32 colour[4], s32 mask) override;
    void clearRect(s32 x, s32 y, s32 width, s32 height, const f32 colour[4], s32 mask) override;
    void beginScene() override;
    void endScene(bool present) override;
    void disableFog() override;
    void setFog(f32 start, f32 end, const f32 colour[4]) override;
    void setColorWriteMask(s32 code) override;
    void drawIndexedUP(s32 indexCount, const u16* indices, s32 vertexCount, const void* vertices,
                       s32 vertexFormat, s32 primitiveType, bool flag) override;
    void drawIndexedBuffered(const DrawRecord& record) override;
    bool pushRenderTarget(TextureRecord* record) override;
    void popRenderTarget() override;
    void afterOpaquePass() override {}
    void saveScreenshotTGA(const char* fileName) override;
    TextureRecord* getCurrentRenderTarget() override;
    void releaseRenderTarget(TextureRecord* record, s32 unused) override;
    void releaseAllRenderTargets() override;
    void unusedSlot18() override {}
    void setProjection(const Matrix44& matrix) override;
    void setView(const Matrix44& matrix) override;
    void setWorld(const Matrix44& matrix) override;
    void unusedSlot22(s32, s32, s32, s32, s32) override {}
    void drawParticles(s32 count, const ParticleRecord* particles, const ParticleDrawParams& params,
                       const Vec3& right, const Vec3& up) override;
    MovieBufferResult createMovieBuffer(u32 width, u32 height) override;
    void destroyMovieBuffer() override;
    TextureRecord* getMovieBuffer() override;
    void presentMovieBuffer() override;
    void setGlowParams(s32 mode, f32 amount, f32 iris) override;
    void clearGlow() override;
    bool beginGlowCapture() override;
    void applyBloom() override;
    void lockColorBuffer(TextureRecord* record, void** pixels, s32* pitch) override;
    void unlockColorBuffer(TextureRecord* record) override;
    virtual void destroyWindow(win::WindowHandle window);

    // Creation and reset.
    bool createGraphics();
    bool checkCaps();
    bool createDevice();
    bool createVertexDeclarations();
    void buildPresentParams();
    bool reset();
    void releaseGraphics();

    // Display modes.
    bool enumerateDisplayModes();
    void sortDisplayModes();
    bool ensureDisplayModes();
    u32 displayModeCount() const { return u32(displayModes.size()); }

    // The window.
    bool createWindow();
    win::LResult windowProc(win::WindowHandle window, u32 message, win::WParam wParam, win::LParam lParam);
    bool toggleFullscreen();
    bool setDisplayMode(u32 width, u32 height);
    void handleSizeChange();
    void onActivate();
    void onDeactivate();

    // Draw paths.
    s32 prepareDraw(s32 vertexFormat, s32 primitiveType, s32 indexCount);

    // Screen quads onto the current target; positions and sizes in pixels, origin and extent in
    // texels, y up.
    void drawTexturedRect(f32 x, f32 y, TextureRecord* source, f32 uo, f32 vo, f32 du, f32 dv, f32 w, f32 h,
                          u32 colourOp, u32 alphaOp, u32 blendMode, const f32 colour[4]);
    void drawTexturedRect2(f32 x, f32 y, TextureRecord* source, f32 uo, f32 vo, f32 du, f32 dv, f32 w, f32 h,
                           u32 colourOp0, u32 alphaOp0, u32 colourOp1, u32 alphaOp1, u32 blendMode,
                           const f32 colour[4]);
    void drawTargetQuad(TextureRecord* source, u32 colourOp, u32 alphaOp, u32 blendMode, const f32 colour[4]);
    void drawTargetQuad2(TextureRecord* source, u32 colourOp0, u32 alphaOp0, u32 colourOp1, u32 alphaOp1,
                         u32 blendMode, const f32 colour[4]);

    bool cursorOverFrame = false;
    std::vector<DisplayMode> displayModes; // sorted ascending
    bool windowed = true;
    bool deviceLost = false; // drawing, viewport, clear and target operations return at once
    bool minimized = false;
    bool maximized = false;
    gpu::PresentParams presentParams = {};
    s32 frameWidth = 0;
    s32 frameHeight = 0;
    win::WindowHandle window = nullptr;
    gpu::System* graphics = nullptr; // owned
    gpu::SurfaceDesc backBufferDesc = {};
    u32 windowStyle = 0;
    win::Rect windowRect = {};
    win::Rect clientRect = {};

private:
    bool suspended() const;         // lost, or without a graphics device
    bool fail(const char* message); // the fatal box, for when it returns
    void targetSize(u32& width, u32& height) const;
    void drawScreenQuad(f32 x, f32 y, TextureRecord* source, f32 uo, f32 vo, f32 du, f32 dv, f32 w, f32 h,
                        const u32 ops[4], int layers, u32 blendMode, const f32 colour[4]);
    void presentFrameTarget();
    void cursorConfinement();
    void showWindowed();
    void refreshBackBufferDesc();

    gpu::Surface* savedBackBuffer = nullptr; // render target 0 while a frame is redirected; counted
    TextureRecord* movieBuffer = nullptr;    // low memory: its level offset reaches its pixels
    u32 colourWriteCache = 0xF;              // the device's colour-write state as last written
};

// Process-wide state of the device.
extern Device* g_device;         // set by graphics start-up
extern Device* g_windowDevice;   // set first thing by the constructor: window messages use it
extern gpu::Device* g_gpuDevice; // null until created
extern gpu::VertexDeclaration* g_vertexDeclarations[4];
extern gpu::VertexDeclaration* g_particleDeclaration; // format 0 with the colour in memory order
extern gpu::VertexBuffer* g_particleVertexBuffer;
extern gpu::IndexBuffer* g_particleIndexBuffer;
extern TextureRecord* g_frameRenderTarget;
extern s32 g_textureStageMax;    // texture stages the material binding walks
extern s32 g_combinerStageMax;   // combiner stages
extern bool g_reducedDevicePath; // hardware without the full texture-stage set
extern f32 g_frameRate;
extern f32 g_framePeriod;
extern bool g_deviceReady;
extern bool g_quitFlag;   // the program should end
extern bool g_errorShown; // a terminal error box has been shown
extern win::WindowHandle g_windowHandle;
extern bool g_windowActive;
extern TextureRecord* g_glowSource;       // the glow source target, when the device has one
extern DisplaySettings g_displaySettings; // the renderer's copy

// Floats 0..1 as a word A, R, G, B from the high byte down, each channel floor(c x 256) clamped.
u32 packArgb(const f32 colour[4]);

// The glow state (render/DeviceGlow.cpp). The enabled flag rises with a glow mode of 1 or 2 and
// falls at clearGlow and every beginScene: while it is set, fog halves its colour. The capture
// flag is set from beginGlowCapture to applyBloom: materials then write their glow amount into
// alpha instead of their colour.
extern s32 g_glowMode;     // 0 off; 1 and 2 the two bloom styles
extern f32 g_glowStrength; // the third glow parameter
extern f32 g_glowUnused;   // the second glow parameter: stored, not read
extern bool g_glowEnabled;
extern bool g_glowCapture;
extern TextureRecord* g_bloomFrameCopy; // the frame as the composite reads it; made on first use

// The downsample chain's base size for the display settings: 320 wide, height scaled as the
// visible height to the buffer width.
constexpr s32 kBloomBaseWidth = 320;
u16 bloomBaseHeight(const DisplaySettings& settings);

// The texture-stage checks of the capability test, on a record of the system's capabilities.
enum CapsPath { CAPS_FAIL, CAPS_FULL, CAPS_REDUCED };
CapsPath evaluateCaps(const gpu::DeviceCaps& caps);

// The registered window procedure: the device's, through the window's device pointer.
win::LResult windowProc(win::WindowHandle window, u32 message, win::WParam wParam, win::LParam lParam);

// Adds a mode when it is an accepted one and not listed yet.
void addDisplayMode(u32 width, u32 height);
Device::DisplayMode getDisplayMode(s32 index); // the last mode for an index past the end
constexpr u32 kAllowedDisplayModes[5][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};

// The geometry buffer caches, keyed by data address.
void evictVertexBuffer(const void* vertexData);
void evictIndexBuffer(const void* indexData);
void destroyVertexBufferCache();
void destroyIndexBufferCache();
// Releases the cached buffers whose data lies in [start, start + size).
void purgeGeometryCaches(const void* start, u32 size);
// Releases every cached buffer and empties both caches, which stay (device release).
void releaseGeometryCacheBuffers();
u32 cachedVertexBufferCount(); // 0 when the cache does not exist
u32 cachedIndexBufferCount();

// The skin matrix palette the skinned-body drawing fills before a skinned draw.
constexpr int kSkinPaletteSize = 15;
extern Matrix44 g_skinPalette[kSkinPaletteSize];
// The world x view x projection matrix the device keeps.
extern Matrix44 g_worldViewProjection;

// The key light's direction (the first directional light of the last bound material).
extern Vec3 g_keyLightDirection;
// The texture matrices of the draw path: the lighting ramp of a w x h texture lit from the
// direction d, and the view-aligned matrix (the view's rotation, turned towards the tracked
// point when align is set).
void lightingRampMatrix(Matrix44& out, const Vec3& d, s32 width, s32 height);
void viewAlignedMatrix(Matrix44& out, bool align);

} // namespace gfx

// The application's two texts, which it sets from the language's window title at start-up: the
// first names the window class and captions the device's error boxes, the second is the window's
// title. Both name the game until then.
extern const char* applicationTitle;
extern const char* windowTitle;
