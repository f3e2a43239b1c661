// Stand-in for the renderer's frame API and device start-up, until the graphics layer lands: the
// calls the framework makes, in the frame API's names, with no window and no drawing. It keeps the
// frame number, the quit request of the window and the "-frames" limit, so a headless run ends
// where the real layer would end it. The graphics layer's gfx:: functions replace this pair.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"

namespace gfxStub {

// The application's display settings record: the fields the framework sets, and the eight
// switches of the application (index 4 creates the glow target, index 6 the downsample chain).
struct DisplaySettings {
    u32 width;
    u32 height;
    u32 letterboxHeight;
    u32 bufferWidth;
    u32 visibleHeight;
    f32 aspect[2]; // the two frame-size values
    u8 interlaced;
    u8 widescreen;
    u8 letterbox;
    u8 flags[8];
};

// Zero-filled, filled from the second row of the display-mode table with every switch off.
DisplaySettings* createDisplaySettings();
void freeDisplaySettings(DisplaySettings* settings);

void setWindowTitles(char* title, char* alternateTitle); // takes both heap copies

f32 fixedRate();   // fixed steps per second
f32 fixedPeriod(); // seconds per fixed step

void init(const DisplaySettings& settings, f32 unused);
void shutdown(); // the downsample chain, then the device; the renderer is not started afterwards
bool started();

// Quit after this many frames presented from now on (0: no limit).
void setFrameLimit(s32 frames);
void requestQuit();
bool quitRequested();

bool beginFrame();
void setFrustum(f32 left, f32 right, f32 bottom, f32 top, f32 nearPlane, f32 farPlane);
void setViewport(s32 x, s32 y, s32 width, s32 height);
void getScreenSize(f32* width, f32* height);
void setCamera(const Quat& orientation, const Vec3& position);
void getProjection(f32 matrix[16]);
void setProjection(const f32 matrix[16]);
void endFrame(); // ends the scene, presents, and counts the frame
void clearFrameFlags();
bool saveScreenshotTGA(const char* fileName);
const char* lastScreenshotName(); // empty before the first
u32 frameNumber();

} // namespace gfxStub
