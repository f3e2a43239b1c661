// The game's option and debug variables with their starting settings. They are entered when the
// process-wide registry is first made, so every one exists before any static initialiser of the
// code that reads it runs; that code registers the same path again to get its handle and to
// attach the callbacks that live with it (the follow camera's distance, the shadow light
// direction), which leaves these settings as they are.
#include "core/DebugOption.h"

namespace {

DebugOption* navigationMeshOption = nullptr;

const char* const kFollowDistanceLabels[] = {"5.0m", "7.5m", "10.0m", "15.0m", "35.0m"};
const char* const kFalloffFinalLabels[] = {"-20dB", "-25dB", "-30dB", "-35dB", "-40dB", "-45dB", "-50dB"};
const char* const kFalloffStyleLabels[] = {"linear", "log"};

void ignoreValue(s32) {}

void requestMemLeakDump(s32)
{
    g_dumpMemLeaksRequested = true;
}

// The navigation mesh range steps 0, 10, 100, 1000 in single menu steps: the value next to each
// stop moves on to the following (or previous) stop.
struct RangeStep {
    s32 from;
    s32 to;
};

constexpr RangeStep kNavigationMeshSteps[] = {
    {1, 10}, {99, 10}, {9, 0}, {1001, 0}, {11, 100}, {999, 100}, {101, 1000},
};

void stepNavigationMeshRange(s32 value)
{
    for (const RangeStep& step : kNavigationMeshSteps) {
        if (step.from == value) {
            // Stored and announced again, so the callback sees the value it keeps.
            navigationMeshOption->setValue(step.to);
            return;
        }
    }
}

struct GameOption {
    const char* path;
    DebugOptionSettings settings;
    DebugOption** handle = nullptr;
};

constexpr DebugOptionSettings kSwitchOff{0, 0, 2};
constexpr DebugOptionSettings kSwitchOn{1, 0, 2};

// In registry order: byte order of the paths.
constinit const GameOption kGameOptions[] = {
    {"1combat/combat data", kSwitchOff},
    {"1combat/combat physics data", kSwitchOff},
    {"1combat/free fairy cost", kSwitchOff},
    {"1combat/frustrum data", kSwitchOff},
    {"1combat/invincibility", kSwitchOff},
    {"1combat/show collision cost", kSwitchOff},
    {"1combat/speedy player", kSwitchOff},
    {"1combat/trollpower", kSwitchOn},
    {"_AI_/show camera distance", kSwitchOff},
    {"_AI_/show group target", kSwitchOff},
    {"_AI_/show navigation mesh", kSwitchOff},
    {"_draw physics timers", kSwitchOff},
    {"ai/aiAttacksAI", kSwitchOff},
    {"ai/debug navigation", kSwitchOff},
    {"ai/show 2D movement debug", kSwitchOff},
    {"boss/show collision", kSwitchOff},
    {"camera/basic follow/RightXY/invert", kSwitchOff},
    {"camera/basic follow/distance from target", {0, 0, 5, kFollowDistanceLabels}},
    {"camera/basic follow/lock target offset", kSwitchOff},
    {"control/biped/show current anim", kSwitchOff},
    {"debug/menu/ignore window focus", kSwitchOff},
    {"diagnostics/log performance data", {0, 0, 2, nullptr, 0, ignoreValue}},
    {"disable Hud", kSwitchOff},
    {"dump mem leaks", {0, 0, 2, nullptr, 0, requestMemLeakDump}},
    {"game objects/display behaviors", kSwitchOff},
    {"game objects/show orientation", kSwitchOff},
    {"game/debug style system", kSwitchOn},
    {"game/draw debug stats", kSwitchOff},
    {"physics/draw rigid body sfx", kSwitchOff},
    {"lod/critter lod enable", kSwitchOn},
    {"lod/crossfade transitions", kSwitchOn},
    {"memcard/print save info", kSwitchOn},
    {"navigation/show navigation mesh",
     {0, 0, 1001, nullptr, 0, stepNavigationMeshRange},
     &navigationMeshOption},
    {"navigation/show occupied cells", kSwitchOff},
    {"options/heap print stats", kSwitchOff},
    {"options/heap show stats", kSwitchOff},
    {"options/lua heap show stats", kSwitchOff},
    {"options/no particles [on load]", kSwitchOff},
    {"physics/show physics frame contacts", kSwitchOff},
    {"ragdoll/clamp ragdoll and rigid body velocities", {1, 0, 2, nullptr, 1}},
    {"render/Menu/draw extents", kSwitchOff},
    {"render/bloom/render sky again after glow", kSwitchOff},
    {"render/bloom/show surface", kSwitchOff},
    {"render/bloom/show surface #", {0, 0, 6}},
    {"render/fade out", kSwitchOn},
    {"render/pass/1 opaque", kSwitchOn},
    {"render/pass/2 portals", kSwitchOn},
    {"render/pass/3 transparent", kSwitchOn},
    {"render/pass/4 opaque glow", kSwitchOn},
    {"render/pass/5 transparent glow", kSwitchOn},
    {"render/portals", kSwitchOff},
    {"render/shadows/alpha", {38, 0, 101}},
    {"render/shadows/direction X", {31, -100, 101}},
    {"render/shadows/direction Y", {11, -100, 101}},
    {"render/shadows/direction Z", {50, 0, 101}},
    {"render/shadows/force fallback mode", kSwitchOff},
    {"render/shadows/render character shadows", kSwitchOn},
    {"render/shadows/render fallbacks", kSwitchOn},
    {"render/shadows/render quad shadows", kSwitchOn},
    {"render/shadows/render shadows", kSwitchOn},
    {"render/shadows/single max distance", {10, 5, 30}},
    {"render/shadows/single shadow", kSwitchOff},
    {"render/show test pattern", kSwitchOff},
    {"render/sky cube", kSwitchOn},
    {"render/ui", kSwitchOn},
    {"render/winpc/debug", kSwitchOn},
    {"render/winpc/debug/reset", kSwitchOff},
    {"render/winpc/renderonly", {0, 0, 1000}},
    {"render/winpc/sseskin", kSwitchOff},
    {"renderer/old style sorting", kSwitchOff},
    {"renderer/reuse shaders", kSwitchOn},
    {"shell/animated textures enabled", kSwitchOn},
    {"shell/bullet time", kSwitchOff},
    {"shell/cap frame rate at 50/60 fps", kSwitchOn},
    {"shell/cheat buttons enabled", kSwitchOn},
    {"shell/cheat/pause on freecam", kSwitchOn},
    {"shell/debug/lua", kSwitchOff},
    {"shell/movie mode", kSwitchOff},
    {"shell/slow motion", {0, 0, 3}},
    {"shell/time just flies", kSwitchOff},
    {"show debug output", kSwitchOff},
    {"sound/3d falloff final", {2, 0, 7, kFalloffFinalLabels}},
    {"sound/3d falloff style", {0, 0, 2, kFalloffStyleLabels}},
    {"zuvo/camera_3platformer/draw rays", kSwitchOff},
    {"zuvo/camera_3platformer/enable combat heading", kSwitchOff},
    {"zuvo/debug/render game objects", kSwitchOff},
    {"zuvo/update gameobjects multi per frame", kSwitchOff},
};

} // namespace

void DebugOptionRegistry::registerGameOptions(DebugOptionRegistry& registry)
{
    for (const GameOption& option : kGameOptions) {
        DebugOption* record = registry.define(option.path, option.settings);
        if (option.handle)
            *option.handle = record;
    }
}
