#include "app/FrameworkOptions.h"

namespace {

FrameworkOptions registerFrameworkOptions()
{
    FrameworkOptions o{};
    // A null callback keeps the one the option table gave ("navigation/show navigation mesh" steps
    // its range, "diagnostics/log performance data" has an empty one).
    registerDebugOption(o.capFrameRate, "shell/cap frame rate at 50/60 fps", 1, 0, 2);
    registerDebugOption(o.slowMotion, "shell/slow motion", 0, 0, 3);
    registerDebugOption(o.updateObjectsPerStep, "zuvo/update gameobjects multi per frame", 0, 0, 2);
    registerDebugOption(o.showNavigationMesh, "navigation/show navigation mesh", 0, 0, 1001);
    registerDebugOption(o.fadeOut, "render/fade out", 1, 0, 2);
    registerDebugOption(o.movieMode, "shell/movie mode", 0, 0, 2);
    registerDebugOption(o.renderUi, "render/ui", 1, 0, 2);
    registerDebugOption(o.timeJustFlies, "shell/time just flies", 0, 0, 2);
    registerDebugOption(o.bulletTime, "shell/bullet time", 0, 0, 2);
    registerDebugOption(o.animatedTextures, "shell/animated textures enabled", 1, 0, 2);
    registerDebugOption(o.menuDrawExtents, "render/Menu/draw extents", 0, 0, 2);
    registerDebugOption(o.disableHud, "disable Hud", 0, 0, 2);
    registerDebugOption(o.heapPrintStats, "options/heap print stats", 0, 0, 2);
    registerDebugOption(o.logPerformanceData, "diagnostics/log performance data", 0, 0, 2);

    DebugOptionRegistry& registry = DebugOptionRegistry::instance();
    o.cheatButtons = registry.add("shell/cheat buttons enabled");
    o.noParticles = registry.add("options/no particles [on load]");
    o.luaDebug = registry.add("shell/debug/lua");
    return o;
}

// Registered before the entry point runs, so that the command line's settings are never reset by
// a later registration.
const FrameworkOptions& kRegisteredAtStart = frameworkOptions();

} // namespace

const FrameworkOptions* frameworkOptionsDetail::registered = nullptr;

const FrameworkOptions& frameworkOptionsDetail::registerOnce()
{
    static const FrameworkOptions options = registerFrameworkOptions();
    registered = &options;
    return options;
}
