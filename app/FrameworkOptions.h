// The option and debug variables the framework reads every frame, by record. The framework's own
// are registered with their settings during static initialisation; the few it only sets (from the
// command line) belong to other code and are looked up.
#pragma once

#include "core/DebugOption.h"

struct FrameworkOptions {
    DebugOption* capFrameRate;         // "shell/cap frame rate at 50/60 fps"
    DebugOption* slowMotion;           // "shell/slow motion"
    DebugOption* updateObjectsPerStep; // "zuvo/update gameobjects multi per frame"
    DebugOption* showNavigationMesh;   // "navigation/show navigation mesh"
    DebugOption* fadeOut;              // "render/fade out"
    DebugOption* movieMode;            // "shell/movie mode"
    DebugOption* renderUi;             // "render/ui"
    DebugOption* timeJustFlies;        // "shell/time just flies"
    DebugOption* bulletTime;           // "shell/bullet time"
    DebugOption* animatedTextures;     // "shell/animated textures enabled"
    DebugOption* menuDrawExtents;      // "render/Menu/draw extents"
    DebugOption* disableHud;           // "disable Hud"
    DebugOption* heapPrintStats;       // "options/heap print stats"
    DebugOption* logPerformanceData;   // "diagnostics/log performance data"
    DebugOption* cheatButtons;         // "shell/cheat buttons enabled"
    DebugOption* noParticles;          // "options/no particles [on load]"
    DebugOption* luaDebug;             // "shell/debug/lua"
};

namespace frameworkOptionsDetail {
extern const FrameworkOptions* registered; // null until the first call registered them
const FrameworkOptions& registerOnce();
} // namespace frameworkOptionsDetail

// Read several times a frame: once registered, a load and a test.
inline const FrameworkOptions& frameworkOptions()
{
    const FrameworkOptions* options = frameworkOptionsDetail::registered;
    return options ? *options : frameworkOptionsDetail::registerOnce();
}
