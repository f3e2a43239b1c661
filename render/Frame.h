// The frame API: the gfx free functions through which everything draws. They open and close
// frames, clear, hold the viewport and screen size, the projection, view and world matrices and
// the camera, keep the frustum planes that culling reads, wrap the two draw calls with per-frame
// counters and the single-draw filter, answer whether the user asked to quit, and forward the rest
// to the device (render/Device.h). Main thread only.
//
// Matrices are 16 floats row by row, used with row vectors: the translation is the fourth row.
#pragma once

#include "core/Matrix.h"
#include "core/Quat.h"
#include "core/Types.h"
#include "render/Device.h"

namespace gfx {

// Up to 16 planes (a, b, c, d): a point p is inside when a px + b py + c pz + d >= 0.
struct PlaneSet {
    f32 planes[16][4];
    s32 count;
};

// How many planes setOrtho and setFrustum set: near, far and the four sides.
constexpr s32 kViewVolumePlanes = 6;

// Frames.
bool beginFrame();
bool beginFrameFlagged();
void endFrame();
void finishFrame(bool present);
void clearScreen(const f32 colour[4]); // a whole frame of one colour; never inside another frame
void clear(const f32 colour[4], s32 mask);
void clearDirect(const f32 colour[4], s32 mask);
void clearRect(s32 x, s32 y, s32 width, s32 height, const f32 colour[4], s32 mask);

// Viewport and screen, in pixels; y counts from the bottom.
void setViewport(s32 x, s32 y, s32 width, s32 height);
void setViewportRect(const f32 rect[4]);
void getViewport(s32* x, s32* y, s32* width, s32* height);
f32* getViewportRect();
f32* getScreenSize();
void setScreenSize(s32 width, s32 height);

// Matrices and camera; angles in degrees.
void setProjection(const Matrix44& matrix);
void setView(const Matrix44& matrix);
void setWorld(const Matrix44& matrix);
void setOrtho(f32 left, f32 right, f32 bottom, f32 top, f32 nearZ, f32 farZ);
void setFrustum(f32 left, f32 right, f32 bottom, f32 top, f32 nearZ, f32 farZ); // extents at unit distance
void setPerspective(f32 fovX, f32 fovY, f32 aspect, f32 nearZ, f32 farZ);
void setCamera(const Quat& orientation, const Vec3& position);
void setCameraPosition(const Vec3& position);
void updateCullPlanes();
// A writer through these pointers asks for the pointer each time it writes (see the serials).
PlaneSet* getWorldPlanes();
PlaneSet* getViewPlanes();
void setWorldPlanes(const PlaneSet& planes);
void setViewPlanes(const PlaneSet& planes);
// The device is handed the projection, or the view, already held, as setProjection or setView
// would hand it; nothing without a device.
void resendProjection();
void resendView();

// Drawing. Vertex formats and primitive types as render/Device.h gives them.
void drawPrimitive(s32 indexCount, const u16* indices, s32 vertexCount, const void* vertices,
                   s32 vertexFormat, s32 primitiveType, bool streamFlag);
void drawIndexed(const DrawRecord& record);
// The single-draw filter of every draw site: counts the draw when the filter is switched on and
// answers whether it may go through.
bool drawPassesFilter();

// A quit is asked for: the frame limit is reached, a quit signal came (os::quitSignal), or a close or
// quit message waits in the queue (it stays there).
bool quitRequested();

// Render targets and the glow chain's targets.
void destroyRenderTarget(TextureRecord* target);
void releaseDownsampleChain(); // with the bloom pass's copy of the frame
void releaseGlowSource();
void shutdown();

// Forwards to the device.
void releaseRenderTarget(TextureRecord* target, s32 flag);
void releaseAllRenderTargets();
bool pushRenderTarget(TextureRecord* target);
void popRenderTarget();
TextureRecord* getCurrentRenderTarget();
void saveScreenshotTGA(const char* fileName);
// The movie-mode capture: "frame%05d.tga" with the number.
void saveNumberedCapture(u32 number);
MovieBufferResult createMovieBuffer(u32 width, u32 height);
void destroyMovieBuffer();
TextureRecord* getMovieBuffer();
void presentMovieBuffer();
void setGlowParams(s32 mode, f32 amount, f32 iris);
void clearGlow();
bool beginGlowCapture();
// The bloom pass of the frame (after the glow passes): the projection and the camera are restored
// after it.
void runBloomPass();
void lockColorBuffer(TextureRecord* record, void** pixels, s32* pitch);
void unlockColorBuffer(TextureRecord* record);
void setColorWriteMask(s32 mask);
void setFog(f32 start, f32 end, const f32 colour[4]);
void disableFog();

// Accessors.
f32 getFrameRate();
f32 getFramePeriod();
bool isWidescreen();
f32* getAspectPair();

// After this many ended frames the quit flag rises ("-frames N"); 0 for no limit.
void setFrameLimit(u32 frames);
// The frame that reaches the frame limit is written to this TGA file before it is shown ("-capture
// FILE"); the outcome and the file's full path go to the log (and so to standard output). Empty:
// none.
void setExitCapture(const char* path);

// The frame API's state.
struct FrameState {
    Matrix44 projection;
    Matrix44 view;
    Matrix44 world;
    Matrix44 camera; // camera to world; the view matrix is its inverse
    Quat cameraOrientation;
    Vec3 cameraPosition;
    bool cameraMoved;
    PlaneSet viewPlanes;
    PlaneSet worldPlanes;
    f32 viewport[4];
    f32 screenSize[2];
    u32 counters[4]; // the first counts the vertices of drawPrimitive
    u32 drawNumber;
    u32 frameNumber;
    bool inFrame;
    bool flaggedFrame;
    bool drawFilter; // gates the single-draw filter; nothing switches it on but a debugger
    u32 frameLimit;
    // Raised by every function above that sets what they count, so a copy taken at one count
    // still holds while the count stays the same: the first counts the projection and the view
    // planes, the second the view, the camera and its orientation, and the world planes. Code that
    // writes those fields directly calls one of those functions after it.
    u32 projectionSerial;
    u32 viewSerial;
};
extern FrameState g_frame;

// The glow chain's targets, made by graphics start-up when the display settings ask for them.
constexpr int kDownsampleLevels = 6;
extern TextureRecord* g_downsampleChain[kDownsampleLevels];

} // namespace gfx
