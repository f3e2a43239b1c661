/*
 * Answers the frame calls from one shared record instead of a device, and many calls also pass
 * their name to note. init sets the started flag and clears the quit request; endFrame advances
 * the count that quitRequested compares with the frame limit. The projection is kept between set
 * and get, while the screen size is fixed.
 */
#include "app/GfxStandIn.h"

#include "app/FrameworkStandIns.h"
#include "core/Memory.h"
#include "core/String.h"

#include <cstring>

using standin::note;

namespace gfxStub {

namespace {

struct State {
    bool started = false;
    bool quit = false;
    s32 frameLimit = 0;
    u32 framesPresented = 0;
    u32 frameNumber = 100;
    f32 projection[16] = {};
    char* titles[2] = {};
    char screenshot[64] = {};
};

State& state()
{
    static State s;
    return s;
}

} // namespace

DisplaySettings* createDisplaySettings()
{
    // Zeroed memory leaves the fields not set below, such as flags and widescreen, at 0.
    auto* settings = static_cast<DisplaySettings*>(memAllocZeroed(sizeof(DisplaySettings)));
    settings->width = 640;
    settings->height = 480;
    settings->letterboxHeight = 360;
    settings->bufferWidth = 640;
    settings->visibleHeight = 480;
    settings->aspect[0] = 1920.0f;
    settings->aspect[1] = 1920.0f;
    settings->interlaced = 1;
    return settings;
}

void freeDisplaySettings(DisplaySettings* settings)
{
    memFree(settings);
}

void setWindowTitles(char* title, char* alternateTitle)
{
    // The old titles are freed before the new ones are stored, so a pointer already held here must
    // not be passed in again.
    for (char*& old : state().titles)
        memFree(old);
    state().titles[0] = title;
    state().titles[1] = alternateTitle;
}

f32 fixedRate()
{
    return 60.0f;
}
f32 fixedPeriod()
{
    return 1.0f / 60.0f;
}

void init(const DisplaySettings&, f32)
{
    note("gfx.init");
    state().started = true;
    state().quit = false;
}

void shutdown()
{
    note("gfx.shutdown");
    state().started = false;
    setWindowTitles(nullptr, nullptr);
}

bool started()
{
    return state().started;
}

void setFrameLimit(s32 frames)
{
    state().frameLimit = frames;
    state().framesPresented = 0;
}
void requestQuit()
{
    state().quit = true;
}

bool quitRequested()
{
    const State& s = state();
    // With a limit of 3 this turns true after the third endFrame since setFrameLimit. The test for
    // a positive limit comes first, so a negative one is not turned into a huge unsigned count.
    return s.quit || (s.frameLimit > 0 && s.framesPresented >= u32(s.frameLimit));
}

bool beginFrame()
{
    note("gfx.beginFrame");
    return true;
}

void setFrustum(f32, f32, f32, f32, f32, f32)
{
    note("gfx.setFrustum");
}
void setViewport(s32, s32, s32, s32)
{
    note("gfx.setViewport");
}

void getScreenSize(f32* width, f32* height)
{
    *width = 800.0f;
    *height = 600.0f;
}

void getProjection(f32 matrix[16])
{
    // The size is taken from the stored array, since the parameter is really a pointer and its
    // sizeof would be too small.
    std::memcpy(matrix, state().projection, sizeof state().projection);
}
void setProjection(const f32 matrix[16])
{
    std::memcpy(state().projection, matrix, sizeof state().projection);
}

void endFrame()
{
    note("gfx.endFrame");
    ++state().framesPresented;
    ++state().frameNumber;
}

void clearFrameFlags() {}

bool saveScreenshotTGA(const char* fileName)
{
    note("gfx.saveScreenshotTGA");
    strlcpy(state().screenshot, sizeof state().screenshot, fileName);
    return true;
}

const char* lastScreenshotName()
{
    return state().screenshot;
}

void setCamera(const Quat&, const Vec3&)
{
    note("gfx.setCamera");
}

u32 frameNumber()
{
    return state().frameNumber;
}

} // namespace gfxStub
