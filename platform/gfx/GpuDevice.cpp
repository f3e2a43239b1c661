// The device: presentation, targets, clears, states and the two draw paths. Render states are
// kept as numbers and reach GL at the next draw, only where they differ from what GL holds.
#include "platform/gfx/GpuInternal.h"

#include "platform/os/Os.h"

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace gpu {

namespace {

constexpr std::uint32_t kUserVertexBytes = 4u << 20;
constexpr std::uint32_t kUserIndexBytes = 1u << 20;
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The transform of a draw without a vertex shader.
const char* const kFixedFunctionSource =
    "uniform mat4 u_world;\n"
    "uniform mat4 u_view;\n"
    "uniform mat4 u_projection;\n"
    "in vec3 a_position;\n"
    "in vec4 a_color0;\n"
    "in vec4 a_color1;\n"
    "in vec4 a_texcoord0;\n"
    "in vec4 a_texcoord1;\n"
    "in vec4 a_texcoord2;\n"
    "in vec4 a_texcoord3;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = u_projection * (u_view * (u_world * vec4(a_position, 1.0)));\n"
    "    v_color0 = a_color0;\n"
    "    v_color1 = a_color1;\n"
    "    v_tex[0] = a_texcoord0;\n"
    "    v_tex[1] = a_texcoord1;\n"
    "    v_tex[2] = a_texcoord2;\n"
    "    v_tex[3] = a_texcoord3;\n"
    "}\n";

GLenum compareOf(std::uint32_t value)
{
    static const GLenum kTable[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return value < 9 ? kTable[value] : GL_ALWAYS;
}

GLenum blendOf(std::uint32_t value)
{
    static const GLenum kTable[] = {
        GL_ONE,
        GL_ZERO,
        GL_ONE,
        GL_SRC_COLOR,
        GL_ONE_MINUS_SRC_COLOR,
        GL_SRC_ALPHA,
        GL_ONE_MINUS_SRC_ALPHA,
        GL_DST_ALPHA,
        GL_ONE_MINUS_DST_ALPHA,
        GL_DST_COLOR,
        GL_ONE_MINUS_DST_COLOR,
        GL_SRC_ALPHA_SATURATE,
        GL_SRC_ALPHA,
        GL_ONE_MINUS_SRC_ALPHA,
        GL_CONSTANT_COLOR,
        GL_ONE_MINUS_CONSTANT_COLOR,
    };
    return value < 16 ? kTable[value] : GL_ONE;
}

GLenum blendOpOf(std::uint32_t value)
{
    static const GLenum kTable[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                    GL_MIN,      GL_MAX};
    return value < 6 ? kTable[value] : GL_FUNC_ADD;
}

GLenum modeOf(PrimitiveType type)
{
    static const GLenum kTable[] = {GL_POINTS,    GL_POINTS,         GL_LINES,       GL_LINE_STRIP,
                                    GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
    return type < 7 ? kTable[type] : GL_POINTS;
}

std::uint32_t indexCountOf(PrimitiveType type, std::uint32_t primitives)
{
    if (primitives == 0)
        return 0;
    switch (type) {
    case PT_POINTLIST:
        return primitives;
    case PT_LINELIST:
        return primitives * 2;
    case PT_LINESTRIP:
        return primitives + 1;
    case PT_TRIANGLELIST:
        return primitives * 3;
    case PT_TRIANGLESTRIP:
    case PT_TRIANGLEFAN:
        return primitives + 2;
    default:
        return 0;
    }
}

void colourToFloats(std::uint32_t argb, float out[4])
{
    out[0] = float(argb >> 16 & 0xFF) / 255.0f;
    out[1] = float(argb >> 8 & 0xFF) / 255.0f;
    out[2] = float(argb & 0xFF) / 255.0f;
    out[3] = float(argb >> 24 & 0xFF) / 255.0f;
}

float floatOf(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

GLenum addressOf(std::uint32_t mode)
{
    switch (mode) {
    case TADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case TADDRESS_CLAMP:
    case TADDRESS_MIRRORONCE:
        return GL_CLAMP_TO_EDGE;
    case TADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

GLenum minifyOf(std::uint32_t min, std::uint32_t mip)
{
    const bool linear = min == TEXF_LINEAR || min == TEXF_ANISOTROPIC;
    if (mip == TEXF_POINT)
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip == TEXF_LINEAR || mip == TEXF_ANISOTROPIC)
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    return linear ? GL_LINEAR : GL_NEAREST;
}

Rect intersect(const Rect& a, const Rect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool isEmpty(const Rect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// A surface's framebuffer, made with its colour attachment on first use.
unsigned int framebufferOf(GLuint glTexture, int level, unsigned int& framebuffer)
{
    if (!framebuffer) {
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glTexture, level);
    }
    return framebuffer;
}

// The software GL driver takes and frees its command memory in blocks, scene after scene. With
// glibc's default thresholds the freed top of the heap goes back to the system and the next scene
// faults it in again, page by page: a profile of 10 000 small draws put a tenth of the submitting
// thread's time in those faults. Keeping some heap in hand costs no more than the memory itself.
void keepHeapForTheDriver()
{
#ifdef __GLIBC__
    static const bool once = [] {
        mallopt(M_TOP_PAD, 16 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)once;
#endif
}

} // namespace

Device::Device() : Resource(nullptr, false) {}

void Device::destroy()
{
    zombie = destroying = true;
    releaseBindings();
    destroying = false;
    if (liveResources == 0)
        delete this;
}

void Device::resourceGone()
{
    --liveResources;
    if (zombie && !destroying && liveResources == 0)
        delete this;
}

Device::~Device()
{
    if (!applied) { // creation failed before any GL object existed
        if (context)
            SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
        return;
    }
    releaseBindings();
    delete fixedFunction;
    stagePrograms.reset();
    for (const Applied::Sampler& entry : applied->samplerCache)
        glDeleteSamplers(1, &entry.sampler);
    glDeleteBuffers(1, &userVertices.buffer);
    glDeleteBuffers(1, &userIndices.buffer);
    for (auto& entry : applied->arrays)
        glDeleteVertexArrays(1, &entry.second.vao);
    glDeleteVertexArrays(1, &applied->userArray.vao);
    releaseBackBuffer();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

bool Device::create(const PresentParams& presentParams)
{
    keepHeapForTheDriver();
    params = presentParams;
    auto* window = static_cast<SDL_Window*>(win::nativeWindow(params.deviceWindow));
    if (!window)
        return false;
    context = SDL_GL_CreateContext(window);
    if (!context)
        return false;
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
    const bool immediate = os::headless() || params.presentationInterval == PRESENT_INTERVAL_IMMEDIATE;
    SDL_GL_SetSwapInterval(immediate ? 0 : 1);
    applied = std::make_unique<Applied>();
    stagePrograms = std::make_unique<StageProgramCache>();
    anisotropy = SDL_GL_ExtensionSupported("GL_EXT_texture_filter_anisotropic") == SDL_TRUE;

    glGenVertexArrays(1, &applied->userArray.vao);
    glBindVertexArray(applied->userArray.vao);
    applied->bound = &applied->userArray;
    userVertices = {0, GL_ARRAY_BUFFER, 0, kUserVertexBytes};
    userIndices = {0, GL_ELEMENT_ARRAY_BUFFER, 0, kUserIndexBytes};
    for (UserStream* stream : {&userVertices, &userIndices}) {
        glGenBuffers(1, &stream->buffer);
        glBindBuffer(stream->target, stream->buffer);
        glBufferData(stream->target, GLsizeiptr(stream->capacity), nullptr, GL_STREAM_DRAW);
    }
    applied->arrayBuffer = userVertices.buffer;
    applied->userArray.elementBuffer = userIndices.buffer;
    for (int i = 0; i < 16; ++i)
        if (i == 2)
            glVertexAttribI4ui(GLuint(i), 0, 0, 0, 0);
        else
            glVertexAttrib4fv(GLuint(i), kAttributeDefaults[i]);
    glFrontFace(GL_CCW);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    std::string errors;
    if (failed(createVertexShader(kFixedFunctionSource, &fixedFunction, &errors))) {
        std::fprintf(stderr, "gpu: the fixed-function transform does not compile: %s\n", errors.c_str());
        return false;
    }
    fixedFunction->counted = false; // the device's own: not among the resources it waits for
    --liveResources;
    if (!createBackBuffer())
        return false;
    resetStates();
    return true;
}

bool Device::createBackBuffer()
{
    std::uint32_t width = params.backBufferWidth, height = params.backBufferHeight;
    if (width == 0 || height == 0) {
        Rect client = {0, 0, 0, 0};
        win::getClientRect(params.deviceWindow, &client);
        width = params.backBufferWidth = std::uint32_t(std::max(1, client.right));
        height = params.backBufferHeight = std::uint32_t(std::max(1, client.bottom));
    }
    std::vector<std::uint8_t> zeros(std::size_t(width) * height * 4);
    backBuffer = Surface();
    backBuffer.deviceOwner = this;
    backBuffer.desc = {FMT_A8R8G8B8, USAGE_RENDERTARGET, POOL_DEFAULT, width, height};
    glGenTextures(1, &backBuffer.glTexture);
    glActiveTexture(GL_TEXTURE0 + 15);
    glBindTexture(GL_TEXTURE_2D, backBuffer.glTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, zeros.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    depthBuffer = Surface();
    if (params.enableAutoDepthStencil) {
        depthBuffer.deviceOwner = this;
        depthBuffer.desc = {FMT_D24S8, USAGE_DEPTHSTENCIL, POOL_DEFAULT, width, height};
        glGenRenderbuffers(1, &depthBuffer.glTexture);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer.glTexture);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
    }
    renderTarget = &backBuffer;
    viewport = {0, 0, width, height, 0.0f, 1.0f};
    targetDirty = true;
    win::setPictureSize(params.deviceWindow, int(width), int(height));
    return glGetError() == GL_NO_ERROR;
}

void Device::releaseBackBuffer()
{
    if (backBuffer.framebuffer) {
        forgetFramebuffer(backBuffer.framebuffer);
        glDeleteFramebuffers(1, &backBuffer.framebuffer);
    }
    forgetTexture(backBuffer.glTexture);
    glDeleteTextures(1, &backBuffer.glTexture);
    if (depthBuffer.glTexture)
        glDeleteRenderbuffers(1, &depthBuffer.glTexture);
    backBuffer.framebuffer = backBuffer.glTexture = depthBuffer.glTexture = 0;
}

void Device::resetStates()
{
    std::fill(std::begin(renderStates), std::end(renderStates), 0u);
    const struct {
        RenderState state;
        std::uint32_t value;
    } kDefaults[] = {
        {RS_ZENABLE, params.enableAutoDepthStencil ? 1u : 0u},
        {RS_FILLMODE, FILL_SOLID},
        {RS_ZWRITEENABLE, 1},
        {RS_SRCBLEND, BLEND_ONE},
        {RS_DESTBLEND, BLEND_ZERO},
        {RS_CULLMODE, CULL_CCW},
        {RS_ZFUNC, CMP_LESSEQUAL},
        {RS_ALPHAFUNC, CMP_ALWAYS},
        {RS_FOGEND, bitsOf(1.0f)},
        {RS_FOGDENSITY, bitsOf(1.0f)},
        {RS_TEXTUREFACTOR, 0xFFFFFFFF},
        {RS_LIGHTING, 1},
        {RS_COLORWRITEENABLE, 0xF},
        {RS_BLENDOP, BLENDOP_ADD},
        {RS_BLENDFACTOR, 0xFFFFFFFF},
        {RS_SRCBLENDALPHA, BLEND_ONE},
        {RS_DESTBLENDALPHA, BLEND_ZERO},
        {RS_BLENDOPALPHA, BLENDOP_ADD},
    };
    for (const auto& entry : kDefaults)
        renderStates[entry.state] = entry.value;
    for (int s = 0; s < kMaxTextureStages; ++s) {
        std::uint32_t* stage = stageStates[s];
        std::fill(stage, stage + 32, 0u);
        stage[TSS_COLOROP] = s == 0 ? TOP_MODULATE : TOP_DISABLE;
        stage[TSS_ALPHAOP] = s == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        stage[TSS_COLORARG1] = stage[TSS_ALPHAARG1] = TA_TEXTURE;
        stage[TSS_COLORARG2] = stage[TSS_ALPHAARG2] = TA_CURRENT;
        stage[TSS_COLORARG0] = stage[TSS_ALPHAARG0] = TA_CURRENT;
        stage[TSS_TEXCOORDINDEX] = std::uint32_t(s);
        std::uint32_t* sampler = samplerStates[s];
        std::fill(sampler, sampler + 16, 0u);
        sampler[SAMP_ADDRESSU] = sampler[SAMP_ADDRESSV] = TADDRESS_WRAP;
        sampler[SAMP_MAGFILTER] = sampler[SAMP_MINFILTER] = TEXF_POINT;
        sampler[SAMP_MIPFILTER] = TEXF_NONE;
        sampler[SAMP_MAXANISOTROPY] = 1;
    }
    for (TransformState state : {TS_WORLD, TS_VIEW, TS_PROJECTION})
        setTransform(state, kIdentity);
    scissor = {0, 0, int(backBuffer.desc.width), int(backBuffer.desc.height)};
    applied->keyValid = false;
    applied->statesValid = false;
    ++applied->fragmentVersion;
    samplerDirty = texturesDirty = 0xFF;
    statesDirty = true;
}

void Device::releaseBindings()
{
    dropTarget();
    renderTarget = &backBuffer;
    for (std::uint32_t s = 0; s < kMaxTextureStages; ++s)
        setTexture(s, nullptr);
    for (std::uint32_t s = 0; s < kMaxStreams; ++s)
        setStreamSource(s, nullptr, 0, 0);
    setIndices(nullptr);
    setVertexShader(nullptr);
    setVertexDeclaration(nullptr);
}

// Presentation and loss.

Result Device::testCooperativeLevel()
{
    switch (loss) {
    case LOSS_LOST:
        if (lostPolls > 0) {
            --lostPolls;
            return GPUERR_DEVICELOST;
        }
        loss = LOSS_NOTRESET;
        return GPUERR_DEVICENOTRESET;
    case LOSS_NOTRESET:
        return GPUERR_DEVICENOTRESET;
    default:
        return GPU_OK;
    }
}

void Device::injectDeviceLoss(int polls)
{
    loss = LOSS_LOST;
    lostPolls = polls;
}

Result Device::reset(PresentParams* presentParams)
{
    if (!presentParams)
        return GPUERR_INVALIDCALL;
    if (loss == LOSS_LOST)
        return GPUERR_DEVICELOST;
    releaseBindings(); // a reset forgets every state, bindings included
    if (counters.defaultPoolResources > 0)
        return GPUERR_INVALIDCALL;
    const bool wasWindowed = params.windowed;
    const win::WindowHandle window = params.deviceWindow;
    params = *presentParams;
    if (!params.deviceWindow) // none named: the device's window
        params.deviceWindow = window;
    if (!params.windowed)
        win::setFullscreen(params.deviceWindow, true, int(params.backBufferWidth),
                           int(params.backBufferHeight));
    else if (!wasWindowed)
        win::setFullscreen(params.deviceWindow, false, 0, 0);
    releaseBackBuffer();
    if (!createBackBuffer())
        return GPUERR_OUTOFVIDEOMEMORY;
    presentParams->backBufferWidth = params.backBufferWidth;
    presentParams->backBufferHeight = params.backBufferHeight;
    resetStates();
    loss = LOSS_NONE;
    ++counters.resets;
    return GPU_OK;
}

Result Device::present()
{
    if (loss != LOSS_NONE)
        return GPUERR_DEVICELOST;
    auto* window = static_cast<SDL_Window*>(win::nativeWindow(params.deviceWindow));
    if (!window)
        return GPUERR_INVALIDCALL;
    const GLuint source = framebufferOf(backBuffer.glTexture, 0, backBuffer.framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    const GLint w = GLint(backBuffer.desc.width), h = GLint(backBuffer.desc.height);
    const win::Rect shown = win::fitPicture(w, h, width, height);
    const bool whole = shown.right - shown.left == width && shown.bottom - shown.top == height;
    if (!whole) { // the bars
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The back buffer's top row is row 0; the window's is its last.
    glBlitFramebuffer(0, 0, w, h, shown.left, height - shown.top, shown.right, height - shown.bottom,
                      GL_COLOR_BUFFER_BIT, w == width && h == height ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window);
    applied->framebuffer = ~0u;
    targetDirty = true;
    applied->states[RS_SCISSORTESTENABLE] = applied->states[RS_COLORWRITEENABLE] = ~0u;
    statesDirty = true;
    ++counters.presents;
    return GPU_OK;
}

Result Device::getBackBuffer(std::uint32_t index, Surface** surface)
{
    if (index != 0 || !surface)
        return GPUERR_INVALIDCALL;
    *surface = &backBuffer;
    backBuffer.addRef();
    return GPU_OK;
}

Result Device::beginScene()
{
    if (inScene)
        return GPUERR_INVALIDCALL;
    inScene = true;
    return GPU_OK;
}

Result Device::endScene()
{
    if (!inScene)
        return GPUERR_INVALIDCALL;
    inScene = false;
    glFlush();
    return GPU_OK;
}

// Targets, viewport and clears.

void Device::holdTarget(Surface* surface)
{
    if (surface->texture)
        surface->texture->addRef();
    dropTarget();
    renderTarget = surface;
}

void Device::dropTarget()
{
    if (renderTarget && renderTarget->texture)
        renderTarget->texture->release();
    renderTarget = nullptr;
    targetDirty = true;
}

Result Device::setRenderTarget(std::uint32_t index, Surface* surface)
{
    if (index != 0 || !surface || !(surface->desc.usage & USAGE_RENDERTARGET))
        return GPUERR_INVALIDCALL;
    holdTarget(surface);
    viewport = {0, 0, surface->desc.width, surface->desc.height, 0.0f, 1.0f};
    return GPU_OK;
}

Result Device::getRenderTarget(std::uint32_t index, Surface** surface)
{
    if (index != 0 || !surface || !renderTarget)
        return GPUERR_INVALIDCALL;
    *surface = renderTarget;
    renderTarget->addRef();
    return GPU_OK;
}

void Device::bindTarget()
{
    targetDirty = false;
    Surface& target = *renderTarget;
    const GLuint framebuffer = framebufferOf(target.glTexture, target.level, target.framebuffer);
    if (applied->framebuffer != framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        applied->framebuffer = framebuffer;
    }
    // A depth buffer smaller than the target would shrink GL's drawing area: go without one then.
    const bool fits =
        depthBuffer.desc.width >= target.desc.width && depthBuffer.desc.height >= target.desc.height;
    const GLuint depth = fits ? depthBuffer.glTexture : 0;
    if (target.attachedDepth != depth) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        target.attachedDepth = depth;
    }
    const Viewport& want = viewport;
    Viewport& have = applied->viewport;
    if (have.x != want.x || have.y != want.y || have.width != want.width || have.height != want.height) {
        glViewport(GLint(want.x), GLint(want.y), GLsizei(want.width), GLsizei(want.height));
        have.x = want.x, have.y = want.y, have.width = want.width, have.height = want.height;
    }
    if (have.minZ != want.minZ || have.maxZ != want.maxZ) {
        glDepthRange(want.minZ, want.maxZ);
        have.minZ = want.minZ, have.maxZ = want.maxZ;
    }
}

Result Device::setViewport(const Viewport* v)
{
    if (!v)
        return GPUERR_INVALIDCALL;
    viewport = *v;
    targetDirty = true;
    return GPU_OK;
}

Result Device::getViewport(Viewport* v) const
{
    if (!v)
        return GPUERR_INVALIDCALL;
    *v = viewport;
    return GPU_OK;
}

Result Device::setScissorRect(const Rect* rect)
{
    if (!rect)
        return GPUERR_INVALIDCALL;
    scissor = *rect;
    statesDirty = scissorDirty = true;
    return GPU_OK;
}

Result Device::clear(std::uint32_t count, const Rect* rects, std::uint32_t flags, std::uint32_t colour,
                     float z, std::uint32_t stencil)
{
    if (targetDirty)
        bindTarget();
    const bool depth = renderTarget->attachedDepth != 0;
    GLbitfield bits = 0;
    if (flags & CLEAR_TARGET)
        bits |= GL_COLOR_BUFFER_BIT;
    if ((flags & CLEAR_ZBUFFER) && depth)
        bits |= GL_DEPTH_BUFFER_BIT;
    if ((flags & CLEAR_STENCIL) && depth)
        bits |= GL_STENCIL_BUFFER_BIT;
    if (!bits)
        return GPU_OK;
    float rgba[4];
    colourToFloats(colour, rgba);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClearDepth(z);
    glClearStencil(GLint(stencil));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(~0u);
    glEnable(GL_SCISSOR_TEST);
    const Rect area = intersect({int(viewport.x), int(viewport.y), int(viewport.x + viewport.width),
                                 int(viewport.y + viewport.height)},
                                {0, 0, int(renderTarget->desc.width), int(renderTarget->desc.height)});
    const std::uint32_t n = rects ? count : 1;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Rect r = rects ? intersect(rects[i], area) : area;
        if (isEmpty(r))
            continue;
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(bits);
    }
    // The masks and the scissor test are GL's again at the next draw.
    applied->states[RS_COLORWRITEENABLE] = applied->states[RS_ZWRITEENABLE] = ~0u;
    applied->states[RS_SCISSORTESTENABLE] = ~0u;
    statesDirty = scissorDirty = true;
    return GPU_OK;
}

// Resources.

Result Device::createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                             std::uint32_t usage, Format format, Pool pool, Texture** texture)
{
    TextureFormat gl = {};
    if (!texture || width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide ||
        !textureFormatOf(format, &gl))
        return GPUERR_INVALIDCALL;
    if ((usage & USAGE_RENDERTARGET) && (pool != POOL_DEFAULT || gl.compressed))
        return GPUERR_INVALIDCALL;
    std::uint32_t full = 1;
    while ((width >> full) || (height >> full))
        ++full;
    if (levels == 0 || levels > full)
        levels = full;
    *texture = new Texture(this, width, height, levels, usage, format, pool);
    return GPU_OK;
}

Result Device::createVertexBuffer(std::uint32_t length, std::uint32_t, std::uint32_t, Pool pool,
                                  VertexBuffer** buffer)
{
    if (!buffer || length == 0)
        return GPUERR_INVALIDCALL;
    *buffer = new VertexBuffer(this, length, pool);
    return GPU_OK;
}

Result Device::createIndexBuffer(std::uint32_t length, std::uint32_t, Format format, Pool pool,
                                 IndexBuffer** buffer)
{
    if (!buffer || length == 0 || (format != FMT_INDEX16 && format != FMT_INDEX32))
        return GPUERR_INVALIDCALL;
    *buffer = new IndexBuffer(this, length, format, pool);
    return GPU_OK;
}

Result Device::createVertexDeclaration(const VertexElement* elements, VertexDeclaration** declaration)
{
    if (!elements || !declaration)
        return GPUERR_INVALIDCALL;
    *declaration = new VertexDeclaration(this, elements);
    return GPU_OK;
}

Result Device::createVertexShader(const char* source, VertexShader** shader, std::string* errors)
{
    if (!source || !shader)
        return GPUERR_INVALIDCALL;
    const GLuint id = compileShader(GL_VERTEX_SHADER, wrapVertexShaderSource(source), errors);
    if (!id)
        return GPUERR_INVALIDCALL;
    *shader = new VertexShader(this, id, source);
    return GPU_OK;
}

// Bindings.

template <typename T> void replaceCounted(T*& slot, T* object)
{
    if (slot == object)
        return;
    if (object)
        object->addRef();
    if (slot)
        slot->release();
    slot = object;
}

Result Device::setVertexShader(VertexShader* shader)
{
    replaceCounted(vertexShader, shader);
    return GPU_OK;
}

Result Device::setVertexDeclaration(VertexDeclaration* value)
{
    replaceCounted(declaration, value);
    return GPU_OK;
}

Result Device::setStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset,
                               std::uint32_t stride)
{
    if (stream >= kMaxStreams)
        return GPUERR_INVALIDCALL;
    replaceCounted(streams[stream].buffer, buffer);
    streams[stream].offset = offset;
    streams[stream].stride = stride;
    streamMask = buffer ? streamMask | 1u << stream : streamMask & ~(1u << stream);
    return GPU_OK;
}

Result Device::setIndices(IndexBuffer* buffer)
{
    replaceCounted(indices, buffer);
    return GPU_OK;
}

Result Device::setTexture(std::uint32_t stage, Texture* texture)
{
    if (stage >= kMaxTextureStages)
        return GPUERR_INVALIDCALL;
    if (textures[stage] != texture)
        texturesDirty |= 1u << stage;
    replaceCounted(textures[stage], texture);
    return GPU_OK;
}

// States.

Result Device::setRenderState(RenderState state, std::uint32_t value)
{
    if (std::uint32_t(state) >= kRenderStateCount)
        return GPUERR_INVALIDCALL;
    if (renderStates[state] == value)
        return GPU_OK;
    renderStates[state] = value;
    statesDirty = true;
    switch (state) {
    case RS_ALPHATESTENABLE:
    case RS_ALPHAFUNC:
    case RS_FOGENABLE:
    case RS_FOGTABLEMODE:
    case RS_SPECULARENABLE:
        applied->keyValid = false;
        break;
    case RS_ALPHAREF:
    case RS_TEXTUREFACTOR:
    case RS_FOGCOLOR:
    case RS_FOGSTART:
    case RS_FOGEND:
    case RS_FOGDENSITY:
        ++applied->fragmentVersion;
        break;
    default:
        break;
    }
    return GPU_OK;
}

std::uint32_t Device::getRenderState(RenderState state) const
{
    return std::uint32_t(state) < kRenderStateCount ? renderStates[state] : 0;
}

Result Device::setSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value)
{
    if (sampler >= kMaxTextureStages || std::uint32_t(state) >= 16)
        return GPUERR_INVALIDCALL;
    samplerStates[sampler][state] = value;
    samplerDirty |= 1u << sampler;
    return GPU_OK;
}

Result Device::setTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value)
{
    if (stage >= kMaxTextureStages || std::uint32_t(state) >= 32)
        return GPUERR_INVALIDCALL;
    if (stageStates[stage][state] != value) {
        stageStates[stage][state] = value;
        applied->keyValid = false;
    }
    return GPU_OK;
}

std::uint32_t Device::getTextureStageState(std::uint32_t stage, TextureStageState state) const
{
    return stage < kMaxTextureStages && std::uint32_t(state) < 32 ? stageStates[stage][state] : 0;
}

Result Device::setTransform(TransformState state, const float* matrix)
{
    if (!matrix)
        return GPUERR_INVALIDCALL;
    const int slot = state == TS_WORLD ? 0 : state == TS_VIEW ? 1 : state == TS_PROJECTION ? 2 : -1;
    if (slot < 0)
        return GPU_OK; // texture transforms: vertex shaders compute their own coordinates
    std::memcpy(transforms[slot], matrix, sizeof transforms[slot]);
    static const char* const kNames[] = {"u_world", "u_view", "u_projection"};
    fixedFunction->setMatrix(fixedFunction->findConstant(kNames[slot]), matrix);
    if (slot == 2) {
        // A perspective projection fogs by distance from the eye, any other by depth.
        const bool usesW = matrix[11] != 0.0f;
        if (usesW != fogUsesW) {
            fogUsesW = usesW;
            ++applied->fragmentVersion;
        }
    }
    return GPU_OK;
}

Result Device::getTransform(TransformState state, float* matrix) const
{
    const int slot = state == TS_WORLD ? 0 : state == TS_VIEW ? 1 : state == TS_PROJECTION ? 2 : -1;
    if (slot < 0 || !matrix)
        return GPUERR_INVALIDCALL;
    std::memcpy(matrix, transforms[slot], sizeof transforms[slot]);
    return GPU_OK;
}

void Device::setCursorPosition(int, int, std::uint32_t) {}

void Device::flushRenderStates()
{
    if (!statesDirty)
        return;
    statesDirty = false;
    const std::uint32_t* want = renderStates;
    std::uint32_t* have = applied->states;
    const bool all = !applied->statesValid;
    auto changed = [&](RenderState s) { return all || have[s] != want[s]; };
    if (changed(RS_ZENABLE))
        (want[RS_ZENABLE] ? glEnable : glDisable)(GL_DEPTH_TEST);
    if (changed(RS_ZWRITEENABLE))
        glDepthMask(want[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    if (changed(RS_ZFUNC))
        glDepthFunc(compareOf(want[RS_ZFUNC]));
    if (changed(RS_CULLMODE)) {
        // Screen y points down here, so a clockwise triangle on screen has GL's front winding.
        if (want[RS_CULLMODE] == CULL_CW || want[RS_CULLMODE] == CULL_CCW) {
            glEnable(GL_CULL_FACE);
            glCullFace(want[RS_CULLMODE] == CULL_CW ? GL_FRONT : GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
    }
    if (changed(RS_FILLMODE))
        glPolygonMode(GL_FRONT_AND_BACK, want[RS_FILLMODE] == FILL_POINT       ? GL_POINT
                                         : want[RS_FILLMODE] == FILL_WIREFRAME ? GL_LINE
                                                                               : GL_FILL);
    if (changed(RS_ALPHABLENDENABLE))
        (want[RS_ALPHABLENDENABLE] ? glEnable : glDisable)(GL_BLEND);
    if (changed(RS_SRCBLEND) || changed(RS_DESTBLEND) || changed(RS_SEPARATEALPHABLENDENABLE) ||
        changed(RS_SRCBLENDALPHA) || changed(RS_DESTBLENDALPHA) || changed(RS_BLENDOP) ||
        changed(RS_BLENDOPALPHA)) {
        const bool separate = want[RS_SEPARATEALPHABLENDENABLE] != 0;
        glBlendFuncSeparate(blendOf(want[RS_SRCBLEND]), blendOf(want[RS_DESTBLEND]),
                            blendOf(separate ? want[RS_SRCBLENDALPHA] : want[RS_SRCBLEND]),
                            blendOf(separate ? want[RS_DESTBLENDALPHA] : want[RS_DESTBLEND]));
        glBlendEquationSeparate(blendOpOf(want[RS_BLENDOP]),
                                blendOpOf(separate ? want[RS_BLENDOPALPHA] : want[RS_BLENDOP]));
    }
    if (changed(RS_BLENDFACTOR)) {
        float factor[4];
        colourToFloats(want[RS_BLENDFACTOR], factor);
        glBlendColor(factor[0], factor[1], factor[2], factor[3]);
    }
    if (changed(RS_COLORWRITEENABLE)) {
        const std::uint32_t mask = want[RS_COLORWRITEENABLE];
        glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE,
                    mask & 4 ? GL_TRUE : GL_FALSE, mask & 8 ? GL_TRUE : GL_FALSE);
    }
    if (changed(RS_SCISSORTESTENABLE))
        (want[RS_SCISSORTESTENABLE] ? glEnable : glDisable)(GL_SCISSOR_TEST);
    if (scissorDirty && want[RS_SCISSORTESTENABLE]) {
        glScissor(scissor.left, scissor.top, std::max(0, scissor.right - scissor.left),
                  std::max(0, scissor.bottom - scissor.top));
        scissorDirty = false;
    }
    std::memcpy(have, want, sizeof renderStates);
    applied->statesValid = true;
}

unsigned int Device::samplerFor(int stage)
{
    const std::uint32_t* s = samplerStates[stage];
    const std::uint32_t anisotropyLevel =
        std::min<std::uint32_t>(16, std::max<std::uint32_t>(1, s[SAMP_MAXANISOTROPY]));
    const std::uint32_t key = (s[SAMP_ADDRESSU] & 7) | (s[SAMP_ADDRESSV] & 7) << 3 |
                              (s[SAMP_MAGFILTER] & 3) << 6 | (s[SAMP_MINFILTER] & 3) << 8 |
                              (s[SAMP_MIPFILTER] & 3) << 10 | anisotropyLevel << 12;
    for (const Applied::Sampler& entry : applied->samplerCache)
        if (entry.key == key)
            return entry.sampler;
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(addressOf(s[SAMP_ADDRESSU])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(addressOf(s[SAMP_ADDRESSV])));
    const bool magnifyLinear = s[SAMP_MAGFILTER] == TEXF_LINEAR || s[SAMP_MAGFILTER] == TEXF_ANISOTROPIC;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magnifyLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                        GLint(minifyOf(s[SAMP_MINFILTER], s[SAMP_MIPFILTER])));
    const bool anisotropic = s[SAMP_MINFILTER] == TEXF_ANISOTROPIC || s[SAMP_MAGFILTER] == TEXF_ANISOTROPIC;
    if (anisotropy)
        glSamplerParameterf(sampler, 0x84FE /* MAX_ANISOTROPY */,
                            anisotropic ? float(anisotropyLevel) : 1.0f);
    applied->samplerCache.push_back({key, sampler});
    return sampler;
}

void Device::flushTextures()
{
    if (!(texturesDirty | samplerDirty))
        return;
    for (int stage = 0; stage < kMaxTextureStages; ++stage) {
        const GLuint texture = textures[stage] ? textures[stage]->glTexture : 0;
        if ((texturesDirty & (1u << stage)) && applied->textures[stage] != texture) {
            glActiveTexture(GL_TEXTURE0 + GLenum(stage));
            glBindTexture(GL_TEXTURE_2D, texture);
            applied->textures[stage] = texture;
        }
        if (samplerDirty & (1u << stage)) {
            const GLuint sampler = samplerFor(stage);
            if (applied->samplers[stage] != sampler) {
                glBindSampler(GLuint(stage), sampler);
                applied->samplers[stage] = sampler;
            }
        }
    }
    texturesDirty = samplerDirty = 0;
}

unsigned int Device::fragmentShaderFor(const FragmentKey& key)
{
    if (const unsigned int found = stagePrograms->find(key))
        return found;
    std::string errors;
    const GLuint shader = compileShader(GL_FRAGMENT_SHADER, fragmentShaderSource(key), &errors);
    if (!shader) {
        std::fprintf(stderr, "gpu: a stage program does not compile: %s\n", errors.c_str());
        return 0;
    }
    stagePrograms->insert(key, shader);
    return shader;
}

void Device::buildFragmentKey(FragmentKey& key) const
{
    std::memset(&key, 0, sizeof key);
    for (int s = 0; s < kMaxTextureStages; ++s) {
        const std::uint32_t* stage = stageStates[s];
        const std::uint32_t transform = stage[TSS_TEXTURETRANSFORMFLAGS];
        const std::uint32_t counted = transform & 0xFF;
        key.stages[s] = StageKey{
            std::uint8_t(stage[TSS_COLOROP]),
            std::uint8_t(stage[TSS_COLORARG0]),
            std::uint8_t(stage[TSS_COLORARG1]),
            std::uint8_t(stage[TSS_COLORARG2]),
            std::uint8_t(stage[TSS_ALPHAOP]),
            std::uint8_t(stage[TSS_ALPHAARG0]),
            std::uint8_t(stage[TSS_ALPHAARG1]),
            std::uint8_t(stage[TSS_ALPHAARG2]),
            std::uint8_t(stage[TSS_TEXCOORDINDEX] & 7),
            std::uint8_t((transform & TTFF_PROJECTED) && counted >= 3 ? counted : 0),
        };
    }
    const std::uint32_t alphaFunc = renderStates[RS_ALPHAFUNC];
    key.alphaFunc = renderStates[RS_ALPHATESTENABLE] && alphaFunc != CMP_ALWAYS ? std::uint8_t(alphaFunc) : 0;
    if (renderStates[RS_FOGENABLE]) {
        const std::uint32_t mode = renderStates[RS_FOGTABLEMODE];
        key.fog = mode >= FOG_EXP && mode <= FOG_LINEAR ? std::uint8_t(mode) : std::uint8_t(FRAGFOG_VERTEX);
    }
    key.specular = renderStates[RS_SPECULARENABLE] ? 1 : 0;
    canonicaliseFragmentKey(key);
}

LinkedProgram* Device::prepareProgram()
{
    VertexShader* shader = vertexShader ? vertexShader : fixedFunction;
    if (!applied->keyValid) {
        buildFragmentKey(applied->key);
        applied->keyValid = true;
        applied->keyShader = nullptr;
    }
    LinkedProgram* program = shader->lastProgram;
    if (applied->keyShader != shader && (!program || !(program->key == applied->key))) {
        program = nullptr;
        for (auto& candidate : shader->programs)
            if (candidate->key == applied->key)
                program = candidate.get();
        if (!program) {
            auto linked = std::make_unique<LinkedProgram>();
            linked->key = applied->key;
            std::string errors;
            const GLuint fragment = fragmentShaderFor(applied->key);
            if (fragment && linked->link(*shader, fragment, &errors)) {
                applied->program = linked->program;
                ++counters.programsLinked;
            } else {
                if (fragment)
                    std::fprintf(stderr, "gpu: a program does not link: %s\n", errors.c_str());
                if (linked->program)
                    glDeleteProgram(linked->program);
                linked->program = 0; // remembered as failed, so it is not tried at every draw
            }
            program = linked.get();
            shader->programs.push_back(std::move(linked));
        }
        shader->lastProgram = program;
    }
    applied->keyShader = shader;
    if (!program->program)
        return nullptr;
    if (applied->program != program->program) {
        glUseProgram(program->program);
        applied->program = program->program;
    }
    const int pointSize = shader->writesPointSize ? 1 : 0;
    if (applied->programPointSize != pointSize) {
        (pointSize ? glEnable : glDisable)(GL_PROGRAM_POINT_SIZE);
        applied->programPointSize = pointSize;
    }
    program->uploadConstants(*shader);
    if (program->fragmentVersion != applied->fragmentVersion) {
        program->fragmentVersion = applied->fragmentVersion;
        float colour[4];
        colourToFloats(renderStates[RS_TEXTUREFACTOR], colour);
        glUniform4fv(program->textureFactor, 1, colour);
        glUniform1f(program->alphaRef, float(renderStates[RS_ALPHAREF] & 0xFF));
        colourToFloats(renderStates[RS_FOGCOLOR], colour);
        glUniform4fv(program->fogColor, 1, colour);
        glUniform3f(program->fogParams, floatOf(renderStates[RS_FOGSTART]), floatOf(renderStates[RS_FOGEND]),
                    floatOf(renderStates[RS_FOGDENSITY]));
        glUniform1i(program->fogUsesW, fogUsesW ? 1 : 0);
    }
    return program;
}

bool Device::prepareDraw()
{
    if (targetDirty)
        bindTarget();
    flushRenderStates();
    if (!prepareProgram())
        return false;
    flushTextures();
    return true;
}

std::size_t VertexInputKeyHash::operator()(const VertexInputKey& key) const
{
    // A multiply-xorshift mix of the key's 64-bit words.
    static_assert(sizeof(VertexInputKey) % 8 == 0);
    std::uint64_t words[sizeof(VertexInputKey) / 8];
    std::memcpy(words, &key, sizeof words);
    std::uint64_t hash = 0x9E3779B97F4A7C15ull;
    for (std::uint64_t word : words) {
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
        hash ^= hash >> 31;
    }
    return std::size_t(hash);
}

void Device::remember(VertexBuffer& alone, VertexArrayState* state)
{
    alone.lastArray = state;
    alone.lastDeclaration = declaration;
    alone.lastOffset = streams[0].offset;
    alone.lastStride = streams[0].stride;
    alone.lastArrayEpoch = applied->arraysEpoch;
}

void Device::bindVertexInput(unsigned int userBuffer, std::uint32_t userStride)
{
    Applied& a = *applied;
    // A buffer drawn alone remembers its array: while the declaration, offset and stride are those
    // of the array's key, the draw needs neither the key nor the lookup.
    VertexBuffer* alone = !userBuffer && streamMask == 1 ? streams[0].buffer : nullptr;
    if (alone) {
        VertexArrayState* known = alone->lastArray;
        if (known && alone->lastArrayEpoch == a.arraysEpoch && alone->lastDeclaration == declaration &&
            alone->lastOffset == streams[0].offset && alone->lastStride == streams[0].stride) {
            if (a.bound != known) {
                glBindVertexArray(known->vao);
                a.bound = known;
            }
            return;
        }
    }
    VertexInputKey key = {};
    key.declaration = declaration;
    for (int s = 0; s < kMaxStreams; ++s) {
        if (userBuffer) {
            key.buffers[s] = s == 0 ? userBuffer : 0;
            key.strides[s] = s == 0 ? userStride : 0;
        } else if (streams[s].buffer) {
            key.buffers[s] = streams[s].buffer->glBuffer;
            key.offsets[s] = streams[s].offset;
            key.strides[s] = streams[s].stride;
        }
    }
    // Draws from the streams of the draw before find their array without a lookup.
    if (!userBuffer && a.bound && a.bound != &a.userArray && a.bound->valid && a.bound->key == key) {
        if (alone)
            remember(*alone, a.bound);
        return;
    }
    VertexArrayState* state = &a.userArray;
    if (!userBuffer) {
        const auto found = a.arrays.try_emplace(key);
        state = &found.first->second;
        if (found.second)
            glGenVertexArrays(1, &state->vao);
        if (alone)
            remember(*alone, state);
    }
    if (a.bound != state) {
        glBindVertexArray(state->vao);
        a.bound = state;
    }
    if (state->valid && state->key == key)
        return;
    std::uint32_t enabled = 0;
    for (const VertexDeclaration::Attribute& attribute : declaration->attributes) {
        const GLuint buffer = key.buffers[attribute.stream];
        if (!buffer)
            continue;
        if (a.arrayBuffer != buffer) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            a.arrayBuffer = buffer;
        }
        const auto* at =
            reinterpret_cast<const void*>(std::uintptr_t(attribute.offset + key.offsets[attribute.stream]));
        const GLsizei stride = GLsizei(key.strides[attribute.stream]);
        if (attribute.integer)
            glVertexAttribIPointer(GLuint(attribute.location), attribute.components, attribute.glType, stride,
                                   at);
        else
            glVertexAttribPointer(GLuint(attribute.location), attribute.components, attribute.glType,
                                  attribute.normalised ? GL_TRUE : GL_FALSE, stride, at);
        enabled |= 1u << attribute.location;
    }
    for (int location = 0; location < 16; ++location) {
        const std::uint32_t bit = 1u << location;
        if ((enabled & bit) && !(state->enabledAttributes & bit))
            glEnableVertexAttribArray(GLuint(location));
        else if (!(enabled & bit) && (state->enabledAttributes & bit))
            glDisableVertexAttribArray(GLuint(location));
    }
    state->enabledAttributes = enabled;
    state->key = key;
    state->valid = true;
}

void Device::bindElements(unsigned int buffer)
{
    VertexArrayState* state = applied->bound;
    if (state->elementBuffer != buffer) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
        state->elementBuffer = buffer;
    }
}

std::uint32_t Device::streamUpload(UserStream& stream, const void* data, std::uint32_t size,
                                   std::uint32_t align)
{
    std::uint32_t at = (stream.head + align - 1) / align * align;
    if (stream.target == GL_ELEMENT_ARRAY_BUFFER) {
        bindElements(stream.buffer); // the user array is bound
    } else if (applied->arrayBuffer != stream.buffer) {
        glBindBuffer(GL_ARRAY_BUFFER, stream.buffer);
        applied->arrayBuffer = stream.buffer;
    }
    if (at + size > stream.capacity) {
        // A fresh store: draws still reading the old one keep it, and nothing waits.
        stream.capacity = std::max(stream.capacity, size);
        glBufferData(stream.target, GLsizeiptr(stream.capacity), nullptr, GL_STREAM_DRAW);
        at = 0;
    }
    void* target =
        glMapBufferRange(stream.target, GLintptr(at), GLsizeiptr(size),
                         GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (target) {
        std::memcpy(target, data, size);
        glUnmapBuffer(stream.target);
    }
    stream.head = at + size;
    return at;
}

Result Device::drawIndexedPrimitive(PrimitiveType type, int baseVertex, std::uint32_t, std::uint32_t,
                                    std::uint32_t startIndex, std::uint32_t primitiveCount)
{
    if (!declaration || !indices || !renderTarget)
        return GPUERR_INVALIDCALL;
    const std::uint32_t count = indexCountOf(type, primitiveCount);
    if (count == 0 || !prepareDraw())
        return GPU_OK;
    bindVertexInput(0, 0);
    bindElements(indices->glBuffer);
    const bool wide = indices->wideIndices;
    const auto* at = reinterpret_cast<const void*>(std::uintptr_t(startIndex) * (wide ? 4 : 2));
    glDrawElementsBaseVertex(modeOf(type), GLsizei(count), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, at,
                             baseVertex);
    ++counters.draws;
    return GPU_OK;
}

Result Device::drawIndexedPrimitiveUP(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                      std::uint32_t primitiveCount, const void* indexData, Format indexFormat,
                                      const void* vertices, std::uint32_t stride)
{
    if (!declaration || !indexData || !vertices || stride == 0 || !renderTarget ||
        (indexFormat != FMT_INDEX16 && indexFormat != FMT_INDEX32))
        return GPUERR_INVALIDCALL;
    // A draw from memory leaves no stream 0 and no index buffer behind, as the interface has it.
    setStreamSource(0, nullptr, 0, 0);
    setIndices(nullptr);
    const std::uint32_t count = indexCountOf(type, primitiveCount);
    if (count == 0 || !prepareDraw())
        return GPU_OK;
    const std::uint32_t indexSize = indexFormat == FMT_INDEX32 ? 4 : 2;
    const std::uint32_t vertexBytes = (minIndex + vertexCount) * stride;
    bindVertexInput(userVertices.buffer, stride);
    const std::uint32_t first = streamUpload(userVertices, vertices, vertexBytes, stride);
    const std::uint32_t indexAt = streamUpload(userIndices, indexData, count * indexSize, 4);
    glDrawElementsBaseVertex(modeOf(type), GLsizei(count),
                             indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(std::uintptr_t(indexAt)), GLint(first / stride));
    ++counters.draws;
    return GPU_OK;
}

// Pixels in and out.

Result Device::loadSurfaceFromMemory(Surface* destination, const void* source, Format sourceFormat,
                                     std::uint32_t sourcePitch, const Rect* sourceRect)
{
    if (!destination || !source || !destination->glTexture || destination == &depthBuffer)
        return GPUERR_INVALIDCALL;
    const SurfaceDesc& desc = destination->desc;
    const Rect area = sourceRect ? *sourceRect : Rect{0, 0, int(desc.width), int(desc.height)};
    const int width = std::min(area.right - area.left, int(desc.width));
    const int height = std::min(area.bottom - area.top, int(desc.height));
    if (width <= 0 || height <= 0 || area.left < 0 || area.top < 0)
        return GPUERR_INVALIDCALL;
    const auto* bytes = static_cast<const std::uint8_t*>(source);
    glActiveTexture(GL_TEXTURE0 + 15);
    glBindTexture(GL_TEXTURE_2D, destination->glTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    TextureFormat gl = {};
    textureFormatOf(desc.format, &gl);
    if (gl.compressed) {
        // Blocks go in as they are; compressing colour texels is the caller's work.
        if (sourceFormat != desc.format || area.left != 0 || area.top != 0 ||
            sourcePitch != levelPitch(desc.format, desc.width))
            return GPUERR_INVALIDCALL;
        glCompressedTexSubImage2D(GL_TEXTURE_2D, destination->level, 0, 0, GLsizei(desc.width),
                                  GLsizei(desc.height), gl.internalFormat,
                                  GLsizei(levelBytes(desc.format, desc.width, desc.height)), bytes);
    } else {
        if ((sourceFormat != FMT_A8R8G8B8 && sourceFormat != FMT_X8R8G8B8) || sourcePitch % 4 != 0)
            return GPUERR_INVALIDCALL;
        const std::uint8_t* first = bytes + std::size_t(area.top) * sourcePitch + std::size_t(area.left) * 4;
        std::vector<std::uint8_t> opaque;
        if (sourceFormat == FMT_X8R8G8B8 && desc.format == FMT_A8R8G8B8) {
            opaque.resize(std::size_t(width) * height * 4);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    std::memcpy(&opaque[(std::size_t(y) * width + x) * 4],
                                first + std::size_t(y) * sourcePitch + x * 4, 3);
                    opaque[(std::size_t(y) * width + x) * 4 + 3] = 0xFF;
                }
            first = opaque.data();
            sourcePitch = std::uint32_t(width) * 4;
        }
        glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(sourcePitch / 4));
        glTexSubImage2D(GL_TEXTURE_2D, destination->level, 0, 0, width, height, GL_BGRA,
                        GL_UNSIGNED_INT_8_8_8_8_REV, first);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    if (destination->texture)
        destination->texture->levels[std::size_t(destination->level)]->shadow.clear();
    return GPU_OK;
}

Result Device::readRenderTarget(Surface* surface, const Rect& rect, void* pixels, int pitch)
{
    if (!surface || !pixels || !surface->glTexture || surface == &depthBuffer || pitch <= 0 || pitch % 4 != 0)
        return GPUERR_INVALIDCALL;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return GPUERR_INVALIDCALL;
    auto* out = static_cast<std::uint8_t*>(pixels);
    for (int y = 0; y < height; ++y)
        std::memset(out + std::size_t(y) * pitch, 0, std::size_t(width) * 4);
    const Rect inside = intersect(rect, {0, 0, int(surface->desc.width), int(surface->desc.height)});
    if (isEmpty(inside))
        return GPU_OK;
    const GLuint framebuffer = framebufferOf(surface->glTexture, surface->level, surface->framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    applied->framebuffer = ~0u;
    targetDirty = true;
    glPixelStorei(GL_PACK_ROW_LENGTH, pitch / 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::uint8_t* first =
        out + std::size_t(inside.top - rect.top) * pitch + std::size_t(inside.left - rect.left) * 4;
    // Row 0 is the top row on both sides, so the rows arrive in order.
    glReadPixels(inside.left, inside.top, inside.right - inside.left, inside.bottom - inside.top, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, first);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return GPU_OK;
}

// Names GL may hand out again.

namespace {

bool arrayUses(const VertexArrayState& state, unsigned int glBuffer)
{
    if (state.elementBuffer == glBuffer)
        return true;
    for (unsigned int buffer : state.key.buffers)
        if (buffer == glBuffer)
            return true;
    return false;
}

} // namespace

template <typename Match> void Device::dropArrays(Match match)
{
    Applied& a = *applied;
    for (auto it = a.arrays.begin(); it != a.arrays.end();) {
        if (match(it->second)) {
            if (a.bound == &it->second)
                a.bound = nullptr;
            glDeleteVertexArrays(1, &it->second.vao);
            it = a.arrays.erase(it);
            ++a.arraysEpoch;
        } else {
            ++it;
        }
    }
    if (match(a.userArray)) {
        a.userArray.valid = false;
        a.userArray.elementBuffer = ~0u;
    }
    if (!a.bound) { // the next draw binds what it needs; GL holds the user array till then
        glBindVertexArray(a.userArray.vao);
        a.bound = &a.userArray;
    }
}

void Device::forgetBuffer(unsigned int glBuffer)
{
    if (applied->arrayBuffer == glBuffer)
        applied->arrayBuffer = ~0u;
    dropArrays([glBuffer](const VertexArrayState& state) { return arrayUses(state, glBuffer); });
}

void Device::forgetDeclaration(const VertexDeclaration* gone)
{
    dropArrays([gone](const VertexArrayState& state) { return state.key.declaration == gone; });
}

void Device::forgetTexture(unsigned int glTexture)
{
    for (int stage = 0; stage < kMaxTextureStages; ++stage)
        if (applied->textures[stage] == glTexture) {
            applied->textures[stage] = ~0u;
            texturesDirty |= 1u << stage;
        }
}

void Device::forgetFramebuffer(unsigned int framebuffer)
{
    if (applied->framebuffer == framebuffer) {
        applied->framebuffer = ~0u;
        targetDirty = true;
    }
}

void Device::forgetProgram(unsigned int program)
{
    applied->keyShader = nullptr; // its shader is going
    if (applied->program == program)
        applied->program = ~0u;
}

DeviceStats Device::stats() const
{
    DeviceStats result = counters;
    result.fragmentPrograms = stagePrograms ? stagePrograms->size() : 0;
    return result;
}

} // namespace gpu
