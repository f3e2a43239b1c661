// The graphics layer: a device object shaped like the renderer's original device interface, on
// OpenGL 3.3 core. A System lists
// the adapter's modes and capabilities and creates the Device for a window; the device holds the
// presentation settings, survives resets and lost states, draws indexed geometry from buffers or
// from memory through vertex declarations and vertex shaders, and shades fragments with the
// fixed-function texture stages (generated GLSL programs, cached by state).
//
// Rules callers keep:
// - Objects are reference counted: every create and every get that returns an object counts one
//   reference, which the caller gives back with release(). The device holds a reference to what
//   is bound to it. Released last, the device first drops its bindings and lives on, unseen, until
//   the last of its resources is gone.
// - Before reset() every default-pool resource must be released, or the reset fails.
// - Render targets, textures and the back buffer keep their rows top row first in memory, as a
//   lock or a read-back gives them; viewports and rectangles count from the top-left corner.
// - Vertex shaders are GLSL 3.30 bodies without a #version line. They read the inputs named in
//   GpuTypes.h, write gl_Position in the renderer's clip convention (y up, depth 0..1) and may write
//   v_color0, v_color1 (diffuse and specular, both vec4), v_tex[8] (vec4 texture coordinates),
//   v_fog (vertex fog factor) and gl_PointSize. Their constants are the float, vecN and mat4
//   uniforms they declare, plain or arrays; a matrix is set as 16 floats row by row and used with
//   row vectors, which in GLSL reads `matrix * vector`.
// - Main thread only; one device at a time.
#pragma once

#include "platform/gfx/GpuTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gpu {

class Device;
class StageProgramCache;
struct FragmentKey;
struct LinkedProgram;
class VertexDeclaration;
struct VertexArrayState;

class Resource {
public:
    // Inline: the device counts what it binds, at every binding of every draw.
    std::uint32_t addRef() { return ++references; }
    // Returns the count left; the object is gone at 0.
    std::uint32_t release()
    {
        if (references == 0)
            return 0;
        const std::uint32_t left = --references;
        if (left == 0)
            destroy();
        return left;
    }

protected:
    explicit Resource(Device* device, bool counted = true);
    virtual ~Resource();
    virtual void destroy(); // at the last release
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    std::uint32_t references = 1;
    Device* device; // not owned; it outlives its resources
    bool counted;   // among the device's live resources (its own internal objects are not)
};

// A level of a texture, the back buffer or the depth buffer. Its references are its owner's.
class Surface {
public:
    std::uint32_t addRef();
    std::uint32_t release();
    Result getDesc(SurfaceDesc* desc) const;
    // Texture levels of the managed pool and a lockable back buffer only.
    Result lockRect(LockedRect* locked, const Rect* rect, std::uint32_t flags);
    Result unlockRect();

private:
    friend class Device;
    friend class Texture;

    std::uint32_t ownerAddRef();
    std::uint32_t ownerRelease();

    Resource* owner = nullptr;        // the texture; null for the device's own surfaces
    Device* deviceOwner = nullptr;    // the device for its back buffer and depth buffer
    class Texture* texture = nullptr; // not owned; null for the device's own surfaces
    int level = 0;
    SurfaceDesc desc = {};
    unsigned int glTexture = 0;     // colour texture or depth renderbuffer
    unsigned int framebuffer = 0;   // made on first use as a render target
    unsigned int attachedDepth = 0; // depth renderbuffer attached to framebuffer
};

class Texture final : public Resource {
public:
    std::uint32_t levelCount() const { return std::uint32_t(levels.size()); }
    Result getLevelDesc(std::uint32_t level, SurfaceDesc* desc) const;
    Result getSurfaceLevel(std::uint32_t level, Surface** surface);
    Result lockRect(std::uint32_t level, LockedRect* locked, const Rect* rect, std::uint32_t flags);
    Result unlockRect(std::uint32_t level);

private:
    friend class Device;
    friend class Surface;
    Texture(Device* device, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
            std::uint32_t usage, Format format, Pool pool);
    ~Texture() override;

    struct Level {
        Surface surface;
        std::vector<std::uint8_t> shadow; // the texels while or since the level was locked
        bool locked = false;
    };
    std::vector<std::unique_ptr<Level>> levels;
    std::uint32_t levelLockFlags = 0;
    unsigned int glTexture = 0;
};

// Vertex and index buffers keep their bytes in memory too: a lock hands out that copy and the
// unlock uploads the locked range (all of it after a discard). A draw reads the reference count of
// each buffer it is given, its GL name and what the device remembers of it: the class starts a
// cache line and those fields share the line.
class alignas(64) Buffer : public Resource {
public:
    Result lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags);
    Result unlock();
    std::uint32_t length() const { return std::uint32_t(memory.size()); }

protected:
    Buffer(Device* device, std::uint32_t length, Pool pool, bool index);
    ~Buffer() override;

private:
    friend class Device;
    friend class IndexBuffer;
    unsigned int glBuffer = 0;
    // Of a vertex buffer: the device's vertex array of the last draw that read it as its only
    // stream, with that draw's declaration, offset and stride, while the device's arrays are still
    // of lastArrayEpoch; neither is owned.
    VertexArrayState* lastArray = nullptr;
    const VertexDeclaration* lastDeclaration = nullptr;
    std::uint32_t lastOffset = 0;
    std::uint32_t lastStride = 0;
    std::uint32_t lastArrayEpoch = 0;
    bool wideIndices = false; // of an index buffer: FMT_INDEX32 rather than FMT_INDEX16
    std::vector<std::uint8_t> memory;
    std::uint32_t lockOffset = 0;
    std::uint32_t lockSize = 0;
    bool locked = false;
    bool discard = false;
    bool readOnly = false;
    bool index;
    Pool pool;
};

class VertexBuffer final : public Buffer {
private:
    friend class Device;
    VertexBuffer(Device* device, std::uint32_t length, Pool pool) : Buffer(device, length, pool, false) {}
};

class IndexBuffer final : public Buffer {
private:
    friend class Device;
    IndexBuffer(Device* device, std::uint32_t length, Format format, Pool pool)
        : Buffer(device, length, pool, true)
    {
        wideIndices = format == FMT_INDEX32;
    }
};

class VertexDeclaration final : public Resource {
public:
    struct Attribute {
        int location;
        int components;
        unsigned int glType;
        bool normalised;
        bool integer;
        std::uint32_t offset;
        int stream;
    };

private:
    friend class Device;
    VertexDeclaration(Device* device, const VertexElement* elements);
    ~VertexDeclaration() override;
    std::vector<Attribute> attributes;
    std::uint32_t locationMask = 0;
};

class VertexShader final : public Resource {
public:
    using ConstantHandle = std::uint32_t; // 0 for none

    // "name" or "name[i]" (element i of an array); 0 when the shader has no such constant.
    ConstantHandle findConstant(const char* name) const;
    // Matrices are 16 floats each, row by row; a float array fills components from the handle on,
    // element after element. Writes past the end of the constant are dropped.
    void setMatrix(ConstantHandle handle, const float* matrix);
    void setMatrixArray(ConstantHandle handle, const float* matrices, int count);
    void setFloatArray(ConstantHandle handle, const float* values, int count);

private:
    friend class Device;
    friend struct LinkedProgram;
    VertexShader(Device* device, unsigned int glShader, const std::string& source);
    ~VertexShader() override;

    struct Constant {
        std::string name;
        int components; // per element: 1, 2, 3, 4 or 16
        int count;      // array elements; 1 for a plain constant
        int offset;     // first float in values
        std::uint32_t version = 1;
    };
    void write(ConstantHandle handle, const float* values, int floats);

    unsigned int glShader;
    bool writesPointSize; // else points take the fixed size 1
    std::vector<Constant> constants;
    std::vector<float> values;
    std::vector<std::unique_ptr<LinkedProgram>> programs; // one per fragment key seen
    LinkedProgram* lastProgram = nullptr;
};

// Figures for tests and the benchmarks.
struct DeviceStats {
    std::uint32_t liveTextures;
    std::uint32_t liveVertexBuffers;
    std::uint32_t liveIndexBuffers;
    std::uint32_t defaultPoolResources;
    std::uint32_t draws;            // draw calls that reached GL
    std::uint32_t programsLinked;   // vertex shader and stage program pairs
    std::uint32_t fragmentPrograms; // distinct stage programs generated
    std::uint32_t presents;
    std::uint32_t resets; // that succeeded
};

class Device final : public Resource {
public:
    Result testCooperativeLevel();
    Result reset(PresentParams* params);
    // The whole back buffer onto the window, scaled as large as fits with its shape kept and
    // centred, black bars around it (win::fitPicture).
    Result present();
    Result getBackBuffer(std::uint32_t index, Surface** surface);

    Result beginScene();
    Result endScene();
    // Rectangles in render-target pixels; none clears the whole viewport. Colour is A, R, G, B
    // from the high byte down. Colour masks and depth writes do not limit a clear.
    Result clear(std::uint32_t count, const Rect* rects, std::uint32_t flags, std::uint32_t colour, float z,
                 std::uint32_t stencil);
    Result setViewport(const Viewport* viewport);
    Result getViewport(Viewport* viewport) const;
    // Setting render target 0 also sets the viewport to the whole target.
    Result setRenderTarget(std::uint32_t index, Surface* surface);
    Result getRenderTarget(std::uint32_t index, Surface** surface);
    Result setScissorRect(const Rect* rect);

    Result createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                         Format format, Pool pool, Texture** texture);
    Result createVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                              VertexBuffer** buffer);
    Result createIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                             IndexBuffer** buffer);
    Result createVertexDeclaration(const VertexElement* elements, VertexDeclaration** declaration);
    // The compiler's log goes to errors (may be null) when the source does not compile.
    Result createVertexShader(const char* source, VertexShader** shader, std::string* errors);

    Result setVertexShader(VertexShader* shader); // null: the built-in transform of setTransform
    Result setVertexDeclaration(VertexDeclaration* declaration);
    Result setStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset,
                           std::uint32_t stride);
    Result setIndices(IndexBuffer* buffer);
    Result drawIndexedPrimitive(PrimitiveType type, int baseVertex, std::uint32_t minIndex,
                                std::uint32_t vertexCount, std::uint32_t startIndex,
                                std::uint32_t primitiveCount);
    Result drawIndexedPrimitiveUP(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                  std::uint32_t primitiveCount, const void* indices, Format indexFormat,
                                  const void* vertices, std::uint32_t stride);

    Result setRenderState(RenderState state, std::uint32_t value);
    std::uint32_t getRenderState(RenderState state) const;
    Result setSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value);
    Result setTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value);
    std::uint32_t getTextureStageState(std::uint32_t stage, TextureStageState state) const;
    Result setTexture(std::uint32_t stage, Texture* texture);
    Result setTransform(TransformState state, const float* matrix);
    Result getTransform(TransformState state, float* matrix) const;
    void setCursorPosition(int x, int y, std::uint32_t flags);

    // Texels into a surface (the whole surface, or as much of it as the source covers), converted
    // to the surface's format when both are 32-bit colour formats.
    Result loadSurfaceFromMemory(Surface* destination, const void* source, Format sourceFormat,
                                 std::uint32_t sourcePitch, const Rect* sourceRect);
    // Pixels of a render target (or the back buffer), rows top first, 4 bytes each (B, G, R, A).
    // Parts of the rectangle outside the surface read as zero.
    Result readRenderTarget(Surface* surface, const Rect& rect, void* pixels, int pitch);

    // The headless backend's lost device: present reports the loss at once; the cooperative level
    // answers lost for lostPolls more queries, then that the device may be reset.
    void injectDeviceLoss(int lostPolls);

    DeviceStats stats() const;

private:
    friend class System;
    friend class Resource;
    friend class Surface;
    friend class Texture;
    friend class Buffer;
    friend class VertexShader;
    friend class VertexDeclaration;

    Device();
    ~Device() override;
    void destroy() override;
    void resourceGone();
    bool create(const PresentParams& params);
    bool createBackBuffer();
    void releaseBackBuffer();
    void resetStates();
    void bindTarget();
    void flushRenderStates();
    void flushTextures();
    LinkedProgram* prepareProgram();
    bool prepareDraw();
    void buildFragmentKey(FragmentKey& key) const;
    // The user buffer with its stride for a draw from memory; 0 for the stream sources.
    void bindVertexInput(unsigned int userBuffer, std::uint32_t userStride);
    // Notes in a buffer drawn as the only stream the array its draw reads.
    void remember(VertexBuffer& alone, VertexArrayState* state);
    unsigned int samplerFor(int stage);
    unsigned int fragmentShaderFor(const FragmentKey& key);
    struct UserStream {
        unsigned int buffer;
        unsigned int target;
        std::uint32_t head;
        std::uint32_t capacity;
    };
    std::uint32_t streamUpload(UserStream& stream, const void* data, std::uint32_t size, std::uint32_t align);
    void holdTarget(Surface* surface);
    void dropTarget();
    void releaseBindings();
    // GL reuses deleted names: what the device believes bound must forget a deleted one.
    void forgetBuffer(unsigned int glBuffer);
    void forgetTexture(unsigned int glTexture);
    void forgetFramebuffer(unsigned int framebuffer);
    void forgetProgram(unsigned int program);
    void forgetDeclaration(const VertexDeclaration* declaration);
    template <typename Match> void dropArrays(Match match); // deletes the vertex arrays that match
    void bindElements(unsigned int buffer);

    void* context = nullptr; // SDL_GLContext
    PresentParams params = {};
    Surface backBuffer;
    Surface depthBuffer;
    std::vector<std::uint8_t> lockedBackBuffer; // while the back buffer is locked
    std::uint32_t backBufferLockFlags = 0;
    Surface* renderTarget = nullptr; // counted
    Viewport viewport = {};
    bool targetDirty = true; // GL may not hold the target, its depth attachment or the viewport
    Rect scissor = {};
    bool inScene = false;

    enum LossState { LOSS_NONE, LOSS_LOST, LOSS_NOTRESET };
    LossState loss = LOSS_NONE;
    int lostPolls = 0;

    std::uint32_t liveResources = 0;
    bool zombie = false;     // released by its last user, waiting for its resources
    bool destroying = false; // inside destroy()

    std::uint32_t renderStates[kRenderStateCount] = {};
    bool statesDirty = true;
    bool scissorDirty = true;
    std::uint32_t samplerDirty = 0xFF;  // one bit per stage
    std::uint32_t texturesDirty = 0xFF; // one bit per stage whose texture GL may not hold
    bool fogUsesW = false;
    std::uint32_t stageStates[kMaxTextureStages][32] = {};
    std::uint32_t samplerStates[kMaxTextureStages][16] = {};
    Texture* textures[kMaxTextureStages] = {}; // counted
    float transforms[3][16] = {};              // world, view, projection

    VertexShader* vertexShader = nullptr; // counted
    VertexShader* fixedFunction = nullptr;
    VertexDeclaration* declaration = nullptr; // counted
    struct Stream {
        VertexBuffer* buffer; // counted
        std::uint32_t offset;
        std::uint32_t stride;
    };
    Stream streams[kMaxStreams] = {};
    std::uint32_t streamMask = 0;   // one bit per stream with a buffer
    IndexBuffer* indices = nullptr; // counted

    // What GL holds, so that unchanged state costs nothing.
    struct Applied;
    std::unique_ptr<Applied> applied;
    std::unique_ptr<StageProgramCache> stagePrograms;

    UserStream userVertices = {};
    UserStream userIndices = {};
    bool anisotropy = false; // the filter extension is present

    DeviceStats counters = {};
};

// The adapter: the display modes and capabilities, and the device for a window. The modes are
// the display's own, then the usual resolutions it lacks, which a full-screen window at the
// desktop's size shows scaled (none of those when there is no desktop mode).
class System {
public:
    // Null when no GL 3.3 core context can be made.
    static System* create();
    std::uint32_t release();

    std::uint32_t getAdapterModeCount(Format format) const;
    Result enumAdapterModes(Format format, std::uint32_t index, DisplayMode* mode) const;
    Result getAdapterDisplayMode(DisplayMode* mode) const;
    Result checkDeviceType(Format displayFormat, Format backBufferFormat, bool windowed) const;
    Result getDeviceCaps(DeviceCaps* caps) const;
    Result createDevice(win::WindowHandle window, std::uint32_t behaviour, PresentParams* params,
                        Device** device);

private:
    System() = default;
    bool deviceTypes = true;
    std::vector<DisplayMode> modes;
    DisplayMode desktop = {};
    DeviceCaps caps = {};
};

// The headless backend's adapter, which tests set up before System::create: whether the system
// can be created, its display's modes, its desktop mode (of size 0 x 0: no desktop to fill, and no
// scaled modes) and its capabilities. Ignored with a display.
struct HeadlessAdapter {
    bool available = true;
    bool deviceTypes = true; // whether the back-buffer format checks pass
    std::vector<DisplayMode> modes;
    DisplayMode desktop;
    DeviceCaps caps;
};
HeadlessAdapter& headlessAdapter();
void resetHeadlessAdapter(); // back to the standard modes and full capabilities

} // namespace gpu
