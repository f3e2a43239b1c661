/*
 * Records frame, matrix, viewport and plane state in g_frame and passes it on to g_device when
 * there is one, so the record stays usable without a device. Between beginFrame and endFrame or
 * finishFrame, draws go through drawPassesFilter, and the ended frame is then counted against the
 * frame limit. setOrtho and setFrustum write the view planes, while setCamera turns them into
 * world planes through updateCullPlanes. The projection therefore has to be set before the camera,
 * or updateCullPlanes called again, for culling to match.
 */
#include "render/Frame.h"

#include "core/DebugOption.h"
#include "core/String.h"
#include "platform/os/Os.h"
#include "platform/window/Window.h"
#include "render/DisplaySettings.h"
#include "render/RenderOptions.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"

#include "core/Log.h"
#include "core/Memory.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gfx {

namespace {

constexpr f32 kDegToRad = 0.017453292f;

// Zeroes the whole state first, then gives the matrices and the orientation an identity, since an
// all-zero matrix would collapse every point until the first setter ran.
FrameState initialFrameState()
{
    FrameState state = {};
    mat44Identity(state.projection);
    mat44Identity(state.view);
    mat44Identity(state.world);
    mat44Identity(state.camera);
    state.cameraOrientation = kQuatIdentity;
    return state;
}

void setPlane(PlaneSet& set, int index, f32 a, f32 b, f32 c, f32 d)
{
    set.planes[index][0] = a;
    set.planes[index][1] = b;
    set.planes[index][2] = c;
    set.planes[index][3] = d;
}

// Held inside a function so that the string is built on first use. An empty path means no capture
// is wanted.
std::string& exitCapturePath()
{
    static std::string path;
    return path;
}

// Called before the frame is shown: the last frame of the frame limit goes to the capture file.
void captureLastFrame()
{
    // Runs before countEndedFrame, hence the + 1: with a limit of 3, frameNumber is 2 while the
    // third frame ends, and that is the one captured.
    std::string& path = exitCapturePath();
    if (path.empty() || !g_device || g_frame.frameLimit == 0 || g_frame.frameNumber + 1 < g_frame.frameLimit)
        return;
    g_device->saveScreenshotTGA(path.c_str());
    // realpath allocates its result with malloc, so it goes back through std::free and not
    // memFree; it gives null when the path does not resolve.
    char* full = realpath(path.c_str(), nullptr);
    if (full) {
        logPrintf("Frame capture written to %s\n", full);
        std::free(full);
    } else {
        logPrintf("Frame capture could not be written to %s\n", path.c_str());
    }
    // Emptying the path makes the capture happen once, even if further frames end before the
    // program quits.
    path.clear();
}

// After the frame limit of "-frames N" the program is asked to end.
void countEndedFrame()
{
    // With a limit of 3 the third ended frame makes frameNumber 3 and raises the quit flag.
    // Testing with >= also catches a limit set below the number already reached.
    ++g_frame.frameNumber;
    if (g_frame.frameLimit != 0 && g_frame.frameNumber >= g_frame.frameLimit)
        g_quitFlag = true;
}

} // namespace

FrameState g_frame = initialFrameState();
TextureRecord* g_downsampleChain[kDownsampleLevels] = {};

bool beginFrame()
{
    std::fill(std::begin(g_frame.counters), std::end(g_frame.counters), 0u);
    // Starts the numbering over, so that a given draw number means the same position in each
    // frame.
    g_frame.drawNumber = 0;
    g_frame.inFrame = true;
    if (g_optionDebugReset && g_optionDebugReset->value != 0) {
        // The reset option works as a one-shot switch: it puts itself back to 0 along with the
        // render-only choice.
        g_optionDebugReset->setValue(0);
        g_optionRenderOnly->setValue(0);
    }
    if (g_device)
        g_device->beginScene();
    return true;
}

bool beginFrameFlagged()
{
    // Raised before beginFrame so that it is already set while the device begins its scene.
    g_frame.flaggedFrame = true;
    const bool begun = beginFrame();
    if (!begun)
        g_frame.flaggedFrame = false;
    return begun;
}

void endFrame()
{
    // The order matters: the capture must precede the presentation and must read frameNumber
    // before countEndedFrame raises it.
    captureLastFrame();
    if (g_device)
        g_device->endScene(true);
    countEndedFrame();
    g_frame.inFrame = false;
    g_frame.flaggedFrame = false;
}

// The frame counts towards the limit even when present is false. flaggedFrame keeps its value
// here, whereas endFrame lowers it.
void finishFrame(bool present)
{
    captureLastFrame();
    if (g_device)
        g_device->endScene(present);
    countEndedFrame();
    g_frame.inFrame = false;
}

void clearScreen(const f32 colour[4])
{
    beginFrame();
    // The viewport is left covering the whole screen afterwards; a caller with a smaller one must
    // set it again.
    setViewport(0, 0, s32(g_frame.screenSize[0]), s32(g_frame.screenSize[1]));
    if (g_device) {
        g_device->clear(colour, 1);
        g_device->endScene(true);
    }
    countEndedFrame();
    g_frame.inFrame = false;
}

void clear(const f32 colour[4], s32 mask)
{
    // A zero mask is dropped here, while clearDirect hands it on to the device.
    if (mask != 0 && g_device)
        g_device->clear(colour, mask);
}

void clearDirect(const f32 colour[4], s32 mask)
{
    if (g_device)
        g_device->clear(colour, mask);
}

void clearRect(s32 x, s32 y, s32 width, s32 height, const f32 colour[4], s32 mask)
{
    if (g_device)
        g_device->clearRect(x, y, width, height, colour, mask);
}

void setViewport(s32 x, s32 y, s32 width, s32 height)
{
    // Straight into the record: a rectangle built on the stack and copied whole stalls the copy.
    g_frame.viewport[0] = f32(x);
    g_frame.viewport[1] = f32(y);
    g_frame.viewport[2] = f32(width);
    g_frame.viewport[3] = f32(height);
    if (g_device)
        g_device->setViewport(g_frame.viewport);
}

void setViewportRect(const f32 rect[4])
{
    std::copy(rect, rect + 4, g_frame.viewport);
    if (g_device)
        g_device->setViewport(g_frame.viewport);
}

// Fractions set through setViewportRect are cut off towards zero: a width of 640.5 reads back as
// 640.
void getViewport(s32* x, s32* y, s32* width, s32* height)
{
    *x = s32(g_frame.viewport[0]);
    *y = s32(g_frame.viewport[1]);
    *width = s32(g_frame.viewport[2]);
    *height = s32(g_frame.viewport[3]);
}

// The pointer leads to the live record. Writing through it does not inform the device; setViewport
// and setViewportRect do.
f32* getViewportRect()
{
    return g_frame.viewport;
}
f32* getScreenSize()
{
    return g_frame.screenSize;
}

void setScreenSize(s32 width, s32 height)
{
    g_frame.screenSize[0] = f32(width);
    g_frame.screenSize[1] = f32(height);
}

// Leaves the view planes alone, so a caller with a projection of its own must also supply planes
// through setViewPlanes if culling is to follow it.
void setProjection(const Matrix44& matrix)
{
    g_frame.projection = matrix;
    ++g_frame.projectionSerial;
    if (g_device)
        g_device->setProjection(g_frame.projection);
}

// Replaces the view matrix alone: the camera matrix and the world planes keep their values, which
// setCamera would bring into step.
void setView(const Matrix44& matrix)
{
    g_frame.view = matrix;
    ++g_frame.viewSerial;
    if (g_device)
        g_device->setView(g_frame.view);
}

void setWorld(const Matrix44& matrix)
{
    g_frame.world = matrix;
    if (g_device)
        g_device->setWorld(g_frame.world);
}

void setOrtho(f32 left, f32 right, f32 bottom, f32 top, f32 nearZ, f32 farZ)
{
    Matrix44 projection;
    mat44OrthoOffCenter(projection, left, right, bottom, top, nearZ, farZ);
    setProjection(projection);
    // Unit normals already; near is greater than far, so far <= z <= near is inside.
    PlaneSet& planes = g_frame.viewPlanes;
    // For near 1 and far -1 the first two planes read 1 - z >= 0 and z + 1 >= 0, keeping z from -1
    // to 1. With left -400 the third reads x + 400 >= 0.
    setPlane(planes, 0, 0, 0, -1, nearZ);
    setPlane(planes, 1, 0, 0, 1, -farZ);
    setPlane(planes, 2, 1, 0, 0, -left);
    setPlane(planes, 3, -1, 0, 0, right);
    setPlane(planes, 4, 0, 1, 0, -bottom);
    setPlane(planes, 5, 0, -1, 0, top);
    planes.count = kViewVolumePlanes;
    // Raised again after setProjection because the planes have changed since.
    ++g_frame.projectionSerial;
}

namespace {

// The last frustum built: a frame asks for the same one again and again. Its inputs are kept
// as bits and compared one register at a time: a negative zero builds a different matrix.
struct FrustumMemo {
    bool built = false;
    u32 inputs[6] = {};
    alignas(16) Matrix44 projection; // aligned, so each copy out is a few wide moves
    alignas(16) f32 planes[kViewVolumePlanes][4] = {};

    // built guards the first call, when the zeroed inputs would otherwise match six zero arguments
    // and return a matrix that was not yet computed.
    bool holds(f32 left, f32 right, f32 bottom, f32 top, f32 nearZ, f32 farZ) const
    {
        return built && inputs[0] == std::bit_cast<u32>(left) && inputs[1] == std::bit_cast<u32>(right) &&
               inputs[2] == std::bit_cast<u32>(bottom) && inputs[3] == std::bit_cast<u32>(top) &&
               inputs[4] == std::bit_cast<u32>(nearZ) && inputs[5] == std::bit_cast<u32>(farZ);
    }
};

FrustumMemo g_frustumMemo;

} // namespace

namespace {

// The eye looks down negative z and the extents are slopes. With left -0.5 the left plane is x -
// 0.5 z >= 0, so at z = -10 points from x = -5 rightwards are inside.
void buildFrustum(FrustumMemo& memo, f32 left, f32 right, f32 bottom, f32 top, f32 nearZ, f32 farZ)
{
    mat44PerspectiveOffCenter(memo.projection, left, right, bottom, top, nearZ, farZ);
    // The first plane passes through the eye: the near plane does not cull.
    const f32 planes[kViewVolumePlanes][4] = {
        {0, 0, -1, 0},      {0, 0, 1, farZ},  {1, 0, left, 0},
        {-1, 0, -right, 0}, {0, -1, -top, 0}, {0, 1, bottom, 0},
    };
    for (int i = 0; i < kViewVolumePlanes; ++i) {
        f32* p = memo.planes[i];
        std::copy(planes[i], planes[i] + 4, p);
        const f32 lengthSquared = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
        if (lengthSquared != 0.0f) {
            // Scaling to unit normals makes a plane's value a distance. The offset needs no
            // scaling: the sloping planes pass through the eye with d = 0, and the far normal
            // already has length 1. A sloping plane with an offset would need d scaled too.
            const f32 inverse = 1.0f / std::sqrt(lengthSquared);
            p[0] *= inverse;
            p[1] *= inverse;
            p[2] *= inverse;
        }
    }
    const f32 inputs[6] = {left, right, bottom, top, nearZ, farZ};
    for (int i = 0; i < 6; ++i)
        memo.inputs[i] = std::bit_cast<u32>(inputs[i]);
    memo.built = true;
}

} // namespace

void setFrustum(f32 left, f32 right, f32 bottom, f32 top, f32 nearZ, f32 farZ)
{
    FrustumMemo& memo = g_frustumMemo;
    if (!memo.holds(left, right, bottom, top, nearZ, farZ))
        buildFrustum(memo, left, right, bottom, top, nearZ, farZ);
    setProjection(memo.projection);
    PlaneSet& planes = g_frame.viewPlanes;
    // Fills the first six of the sixteen slots; whatever lies beyond is ignored through count.
    std::memcpy(planes.planes, memo.planes, sizeof memo.planes);
    planes.count = kViewVolumePlanes;
    ++g_frame.projectionSerial;
}

// Keeps the largest view of the given aspect that fits within both angles, which are full angles
// below 180 degrees. For 90 by 90 and aspect 2, tx and ty start at 1; as 1 is not above 2, ty
// becomes 0.5, about 53 degrees high. aspect must not be zero.
void setPerspective(f32 fovX, f32 fovY, f32 aspect, f32 nearZ, f32 farZ)
{
    f32 tx = std::tan(fovX * kDegToRad * 0.5f);
    f32 ty = std::tan(fovY * kDegToRad * 0.5f);
    if (tx > ty * aspect)
        tx = ty * aspect;
    else
        ty = tx / aspect;
    setFrustum(-tx, tx, -ty, ty, nearZ, farZ);
}

void setCamera(const Quat& orientation, const Vec3& position)
{
    g_frame.cameraOrientation = orientation;
    mat44FromQuatTranslation(g_frame.camera, position, orientation);
    Matrix44 view = g_frame.camera;
    // The rigid inverse holds for a rotation with a translation, so orientation must be a unit
    // quaternion.
    mat44InvertRigid(view);
    g_frame.view = view;
    ++g_frame.viewSerial;
    if (g_device)
        g_device->setView(g_frame.view);
    updateCullPlanes();
}

// Records the position and marks it as moved; the view matrix and the cull planes change through
// setCamera, which in turn does not write cameraPosition.
void setCameraPosition(const Vec3& position)
{
    g_frame.cameraPosition = position;
    g_frame.cameraMoved = true;
}

void updateCullPlanes()
{
    PlaneSet& world = g_frame.worldPlanes;
    world.count = 0;
    // Clamped to the array size because count can be changed through getViewPlanes or
    // setViewPlanes.
    const s32 count = std::clamp(g_frame.viewPlanes.count, 0, 16);
    for (s32 i = 0; i < count; ++i) {
        const f32* p = g_frame.viewPlanes.planes[i];
        Vec4 out;
        // A world point x lies on the world plane exactly when x . V lies on the view plane.
        transformVec4Transposed(out, g_frame.view, {p[0], p[1], p[2], p[3]});
        // Example: an unrotated camera at z = 10 with far distance 100 has the view plane z + 100
        // >= 0. The view's translation of -10 makes the world plane z + 90 >= 0, so the far limit
        // is at z = -90.
        setPlane(world, world.count++, out.x, out.y, out.z, out.w);
    }
    ++g_frame.viewSerial;
}

// Handing out a plane set counts as changing it: the caller may write through the pointer.
PlaneSet* getWorldPlanes()
{
    ++g_frame.viewSerial;
    return &g_frame.worldPlanes;
}
PlaneSet* getViewPlanes()
{
    ++g_frame.projectionSerial;
    return &g_frame.viewPlanes;
}
void setWorldPlanes(const PlaneSet& planes)
{
    g_frame.worldPlanes = planes;
    ++g_frame.viewSerial;
}
// The world planes still follow the old set until updateCullPlanes runs.
void setViewPlanes(const PlaneSet& planes)
{
    g_frame.viewPlanes = planes;
    ++g_frame.projectionSerial;
}

// The serial stays as it is, since the held matrix has not changed and copies taken from it remain
// valid.
void resendProjection()
{
    if (g_device)
        g_device->setProjection(g_frame.projection);
}

void resendView()
{
    if (g_device)
        g_device->setView(g_frame.view);
}

bool drawPassesFilter()
{
    if (!g_frame.drawFilter)
        return true;
    // Each call uses up a number, so a draw site must ask once per draw. Numbers start at 1: with
    // the debug option on and render-only at 5, the fifth draw of the frame passes and the others
    // are refused.
    ++g_frame.drawNumber;
    return !(g_optionDebug && g_optionDebug->value != 0 && g_optionRenderOnly &&
             u32(g_optionRenderOnly->value) != g_frame.drawNumber);
}

void drawPrimitive(s32 indexCount, const u16* indices, s32 vertexCount, const void* vertices,
                   s32 vertexFormat, s32 primitiveType, bool streamFlag)
{
    if (!drawPassesFilter())
        return;
    if (g_device)
        g_device->drawIndexedUP(indexCount, indices, vertexCount, vertices, vertexFormat, primitiveType,
                                streamFlag);
    // Counts without a device as well, but a draw refused by the filter adds nothing.
    g_frame.counters[0] += u32(vertexCount);
}

void drawIndexed(const DrawRecord& record)
{
    // The filter is asked before the device is tested, so the draw takes its number even without a
    // device.
    if (drawPassesFilter() && g_device)
        g_device->drawIndexedBuffered(record);
}

bool quitRequested()
{
    // The message queue is looked at last, when neither the flag nor a signal has settled the
    // answer.
    if (g_quitFlag || os::quitSignal() != 0)
        return true;
    return win::quitOrCloseWaiting();
}

void destroyRenderTarget(TextureRecord* target)
{
    if (!target)
        return;
    // The textures go first because releasing them needs the record. The caller's pointer dangles
    // afterwards and must be dropped.
    releaseRenderTarget(target, 0);
    freeRenderTargetRecord(target);
}

void releaseDownsampleChain()
{
    for (int i = kDownsampleLevels - 1; i >= 0; --i) {
        if (!g_downsampleChain[i])
            continue;
        releaseRenderTarget(g_downsampleChain[i], 0);
        freeRenderTargetRecord(g_downsampleChain[i]);
        // Cleared so that a second release skips this level.
        g_downsampleChain[i] = nullptr;
    }
    if (g_bloomFrameCopy) {
        releaseRenderTarget(g_bloomFrameCopy, 0);
        freeRenderTargetRecord(g_bloomFrameCopy);
        g_bloomFrameCopy = nullptr;
    }
}

void releaseGlowSource()
{
    if (!g_glowSource)
        return;
    releaseRenderTarget(g_glowSource, 0);
    freeRenderTargetRecord(g_glowSource);
    g_glowSource = nullptr;
}

void shutdown()
{
    // Must come while the device still exists, so that it releases the targets itself.
    releaseDownsampleChain();
    if (g_device) {
        // An explicit destructor call paired with memFree: the device lives in memory from the
        // program's own allocator, so delete would not match.
        g_device->~Device();
        memFree(g_device);
    }
    g_device = nullptr;
    g_deviceReady = false;
}

void releaseRenderTarget(TextureRecord* target, s32 flag)
{
    if (g_device)
        g_device->releaseRenderTarget(target, flag);
    else if (target)
        releaseTextureSet(*target);
}

void releaseAllRenderTargets()
{
    if (g_device)
        g_device->releaseAllRenderTargets();
}

bool pushRenderTarget(TextureRecord* target)
{
    // Reports success without a device, so callers carry on to their matching popRenderTarget,
    // which then does nothing.
    return g_device ? g_device->pushRenderTarget(target) : true;
}

void popRenderTarget()
{
    if (g_device)
        g_device->popRenderTarget();
}

TextureRecord* getCurrentRenderTarget()
{
    return g_device ? g_device->getCurrentRenderTarget() : nullptr;
}

void saveScreenshotTGA(const char* fileName)
{
    if (g_device)
        g_device->saveScreenshotTGA(fileName);
}

void saveNumberedCapture(u32 number)
{
    FixedString<32> name;
    // Padded to five digits: number 42 gives frame00042.tga.
    name.format("frame%05d.tga", number);
    saveScreenshotTGA(name.c_str());
}

MovieBufferResult createMovieBuffer(u32 width, u32 height)
{
    return g_device ? g_device->createMovieBuffer(width, height) : MovieBufferResult{0, 0};
}

void destroyMovieBuffer()
{
    if (g_device)
        g_device->destroyMovieBuffer();
}

TextureRecord* getMovieBuffer()
{
    return g_device ? g_device->getMovieBuffer() : nullptr;
}

void presentMovieBuffer()
{
    if (g_device)
        g_device->presentMovieBuffer();
}

void setGlowParams(s32 mode, f32 amount, f32 iris)
{
    if (g_device)
        g_device->setGlowParams(mode, amount, iris);
}

void clearGlow()
{
    if (g_device)
        g_device->clearGlow();
}

bool beginGlowCapture()
{
    return g_device && g_device->beginGlowCapture();
}

// Without a device pixels and pitch are left untouched, so the caller should set them beforehand
// to tell whether a buffer was obtained.
void lockColorBuffer(TextureRecord* record, void** pixels, s32* pitch)
{
    if (g_device)
        g_device->lockColorBuffer(record, pixels, pitch);
}

void unlockColorBuffer(TextureRecord* record)
{
    if (g_device)
        g_device->unlockColorBuffer(record);
}

void setColorWriteMask(s32 mask)
{
    if (g_device)
        g_device->setColorWriteMask(mask);
}

void setFog(f32 start, f32 end, const f32 colour[4])
{
    if (g_device)
        g_device->setFog(start, end, colour);
}

void disableFog()
{
    if (g_device)
        g_device->disableFog();
}

f32 getFrameRate()
{
    return g_frameRate;
}
f32 getFramePeriod()
{
    return g_framePeriod;
}
bool isWidescreen()
{
    return g_displaySettings.widescreen != 0;
}
f32* getAspectPair()
{
    return g_displaySettings.aspect;
}

// Measured against all frames ended since start-up, not from this call: a limit of 10 set after 4
// frames leaves 6.
void setFrameLimit(u32 frames)
{
    g_frame.frameLimit = frames;
}

void setExitCapture(const char* path)
{
    // The text is copied, so the caller's buffer need not outlive the call; null counts as empty.
    exitCapturePath() = path ? path : "";
}

} // namespace gfx
