// The adapter: its modes and capabilities, and device creation. With a display the modes are the
// display's; headless they are those of the configurable headless adapter. Either way the usual
// resolutions the display lacks follow, shown scaled on a full-screen window at the desktop's size.
#include "platform/gfx/GpuInternal.h"

#include "platform/os/Os.h"

#include <algorithm>

#include <SDL.h>

namespace gpu {

namespace {

// Every operation the stage programs compute; premodulate and the bump-map operations are absent.
constexpr std::uint32_t kSupportedOps =
    0x03FFFFFFu & ~(1u << (TOP_PREMODULATE - 1)) & ~(1u << 21) & ~(1u << 22);

DeviceCaps fullCaps(std::uint32_t textureUnits)
{
    return {vertexShaderVersion(3, 0), kMaxTextureStages,
            std::min<std::uint32_t>(textureUnits, kMaxTextureStages), kSupportedOps,
            TEXTURECAPS_PERSPECTIVE | TEXTURECAPS_ALPHA | TEXTURECAPS_MIPMAP};
}

void standardModes(HeadlessAdapter& adapter)
{
    static const std::uint32_t kSizes[][2] = {{640, 480},   {800, 600},   {1024, 768}, {1280, 720},
                                              {1280, 1024}, {1600, 1200}, {1920, 1080}};
    adapter.modes.clear();
    for (const auto& size : kSizes)
        adapter.modes.push_back({size[0], size[1], 60, FMT_X8R8G8B8});
    adapter.desktop = {1920, 1080, 60, FMT_X8R8G8B8};
}

// A hidden window with a context of its own answers how many texture units GL has; 0 without GL.
std::uint32_t probeTextureUnits()
{
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
        return 0;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    GLint units = 0;
    if (context) {
        win::keepLibrariesLoaded(); // before the window goes, which may unload them
        glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    return std::uint32_t(units);
}

// The usual 4:3, 5:4, 16:10 and 16:9 resolutions, which a full-screen window at the desktop's size
// presents scaled: the device's back buffer keeps the resolution and its present scales it into
// the window, its shape kept.
constexpr std::uint32_t kScaledSizes[][2] = {
    {640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},  {1280, 800},
    {1280, 960},  {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200},
    {1680, 1050}, {1920, 1080}, {1920, 1200},
};

// After the display's own modes, each usual resolution it lacks, at the desktop's refresh rate.
// Without a desktop mode there is no desktop to fill, and the display's modes are all there is.
void addScaledModes(std::vector<DisplayMode>& modes, const DisplayMode& desktop)
{
    if (desktop.width == 0 || desktop.height == 0)
        return;
    for (const auto& size : kScaledSizes) {
        const bool listed = std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& mode) {
            return mode.width == size[0] && mode.height == size[1];
        });
        if (!listed)
            modes.push_back({size[0], size[1], desktop.refreshRate, FMT_X8R8G8B8});
    }
}

bool isDisplayFormat(Format format)
{
    return format == FMT_X8R8G8B8 || format == FMT_A8R8G8B8;
}

} // namespace

HeadlessAdapter& headlessAdapter()
{
    static HeadlessAdapter adapter = [] {
        HeadlessAdapter made;
        standardModes(made);
        made.caps = fullCaps(kMaxTextureStages);
        return made;
    }();
    return adapter;
}

void resetHeadlessAdapter()
{
    HeadlessAdapter& adapter = headlessAdapter();
    adapter.available = true;
    adapter.deviceTypes = true;
    standardModes(adapter);
    adapter.caps = fullCaps(kMaxTextureStages);
}

System* System::create()
{
    const bool headless = os::headless();
    if (headless && !headlessAdapter().available)
        return nullptr;
    if (!win::initialiseVideo())
        return nullptr;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const std::uint32_t units = probeTextureUnits();
    if (units == 0)
        return nullptr;
    auto* system = new System();
    if (headless) {
        system->modes = headlessAdapter().modes;
        system->desktop = headlessAdapter().desktop;
        addScaledModes(system->modes, system->desktop);
        system->caps = headlessAdapter().caps;
        system->deviceTypes = headlessAdapter().deviceTypes;
        return system;
    }
    system->caps = fullCaps(units);
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0)
            system->modes.push_back({std::uint32_t(mode.w), std::uint32_t(mode.h),
                                     std::uint32_t(mode.refresh_rate), FMT_X8R8G8B8});
    }
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        system->desktop = {std::uint32_t(desktop.w), std::uint32_t(desktop.h),
                           std::uint32_t(desktop.refresh_rate), FMT_X8R8G8B8};
    addScaledModes(system->modes, system->desktop);
    return system;
}

std::uint32_t System::release()
{
    delete this;
    return 0;
}

std::uint32_t System::getAdapterModeCount(Format format) const
{
    return isDisplayFormat(format) ? std::uint32_t(modes.size()) : 0;
}

Result System::enumAdapterModes(Format format, std::uint32_t index, DisplayMode* mode) const
{
    if (!isDisplayFormat(format) || index >= modes.size() || !mode)
        return GPUERR_INVALIDCALL;
    *mode = modes[index];
    return GPU_OK;
}

Result System::getAdapterDisplayMode(DisplayMode* mode) const
{
    if (!mode)
        return GPUERR_INVALIDCALL;
    *mode = desktop;
    return GPU_OK;
}

Result System::checkDeviceType(Format displayFormat, Format backBufferFormat, bool) const
{
    if (!deviceTypes || !isDisplayFormat(displayFormat) || !isDisplayFormat(backBufferFormat))
        return GPUERR_NOTAVAILABLE;
    return GPU_OK;
}

Result System::getDeviceCaps(DeviceCaps* out) const
{
    if (!out)
        return GPUERR_INVALIDCALL;
    *out = caps;
    return GPU_OK;
}

Result System::createDevice(win::WindowHandle window, std::uint32_t, PresentParams* params, Device** device)
{
    if (!params || !device || !win::isWindow(window))
        return GPUERR_INVALIDCALL;
    PresentParams wanted = *params;
    wanted.deviceWindow = window;
    auto* made = new Device();
    if (!made->create(wanted)) {
        delete made;
        *device = nullptr;
        return GPUERR_NOTAVAILABLE;
    }
    params->backBufferWidth = made->params.backBufferWidth;
    params->backBufferHeight = made->params.backBufferHeight;
    *device = made;
    return GPU_OK;
}

} // namespace gpu
