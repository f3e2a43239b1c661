/*
 * Registers the renderer's options from one table and derives the shadow direction from three of
 * them. A static object does this before main, filling the global handles through the table's
 * pointers. Afterwards the direction options call updateShadowDirection on a change, while the
 * other entries have no callback and are read through their handles.
 */
#include "render/RenderOptions.h"

#include "core/DebugOption.h"
#include "platform/os/Os.h"

#include <cmath>

namespace gfx {

DebugOption* g_optionDebugReset = nullptr;
DebugOption* g_optionDebug = nullptr;
DebugOption* g_optionRenderOnly = nullptr;
DebugOption* g_optionBloomShowSurface = nullptr;
DebugOption* g_optionBloomShowSurfaceNumber = nullptr;
DebugOption* g_optionSseSkin = nullptr; // registered, read by nothing
DebugOption* g_optionOldStyleSorting = nullptr;
DebugOption* g_optionSkyCube = nullptr;
DebugOption* g_optionSkyAfterGlow = nullptr;
DebugOption* g_optionPasses[5] = {};
DebugOption* g_optionRenderShadows = nullptr;
DebugOption* g_optionShadowFallbacks = nullptr;
DebugOption* g_optionForceFallbackMode = nullptr;
DebugOption* g_optionCharacterShadows = nullptr;
DebugOption* g_optionShadowDirection[3] = {};
DebugOption* g_optionSingleMaxDistance = nullptr;
DebugOption* g_optionShadowAlpha = nullptr;
DebugOption* g_optionQuadShadows = nullptr;
DebugOption* g_optionReuseShaders = nullptr;

Vec3 g_shadowDirection = {0.0f, 0.0f, 0.0f};
f32 g_clearColours[2][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
// Read once, during static initialisation.
s64 g_startupTime = os::performanceCounter();

namespace {

struct OptionEntry {
    // Address of the global that receives the registered option, which lets one loop fill handles
    // and array elements alike.
    DebugOption** handle;
    const char* path;
    s32 value;
    s32 minimum;
    s32 limit;
    DebugOptionCallback onChange;
};

const OptionEntry kOptions[] = {
    {&g_optionDebugReset, "render/winpc/debug/reset", 0, 0, 2, nullptr},
    {&g_optionDebug, "render/winpc/debug", 1, 0, 2, nullptr},
    {&g_optionRenderOnly, "render/winpc/renderonly", 0, 0, 1000, nullptr},
    {&g_optionBloomShowSurface, "render/bloom/show surface", 0, 0, 2, nullptr},
    {&g_optionBloomShowSurfaceNumber, "render/bloom/show surface #", 0, 0, 6, nullptr},
    {&g_optionSseSkin, "render/winpc/sseskin", 0, 0, 2, nullptr},
    {&g_optionOldStyleSorting, "renderer/old style sorting", 0, 0, 2, nullptr},
    {&g_optionSkyCube, "render/sky cube", 1, 0, 2, nullptr},
    {&g_optionSkyAfterGlow, "render/bloom/render sky again after glow", 0, 0, 2, nullptr},
    {&g_optionPasses[0], "render/pass/1 opaque", 1, 0, 2, nullptr},
    {&g_optionPasses[1], "render/pass/2 portals", 1, 0, 2, nullptr},
    {&g_optionPasses[2], "render/pass/3 transparent", 1, 0, 2, nullptr},
    {&g_optionPasses[3], "render/pass/4 opaque glow", 1, 0, 2, nullptr},
    {&g_optionPasses[4], "render/pass/5 transparent glow", 1, 0, 2, nullptr},
    {&g_optionRenderShadows, "render/shadows/render shadows", 1, 0, 2, nullptr},
    {&g_optionShadowFallbacks, "render/shadows/render fallbacks", 1, 0, 2, nullptr},
    {&g_optionForceFallbackMode, "render/shadows/force fallback mode", 0, 0, 2, nullptr},
    {&g_optionCharacterShadows, "render/shadows/render character shadows", 1, 0, 2, nullptr},
    {&g_optionShadowDirection[0], "render/shadows/direction X", 31, -100, 101, updateShadowDirection},
    {&g_optionShadowDirection[1], "render/shadows/direction Y", 11, -100, 101, updateShadowDirection},
    {&g_optionShadowDirection[2], "render/shadows/direction Z", 50, 0, 101, updateShadowDirection},
    {&g_optionSingleMaxDistance, "render/shadows/single max distance", 10, 5, 30, nullptr},
    {&g_optionShadowAlpha, "render/shadows/alpha", 38, 0, 101, nullptr},
    {&g_optionQuadShadows, "render/shadows/render quad shadows", 1, 0, 2, nullptr},
    {&g_optionReuseShaders, "renderer/reuse shaders", 1, 0, 2, nullptr},
};

struct RegisterAtStart {
    RegisterAtStart()
    {
        // Registration comes first because the direction is computed from the option handles. The
        // explicit call sets the vector without relying on registration to run the callbacks.
        registerRendererOptions();
        updateShadowDirection(0);
    }
};
// Statics of one source file are initialised in order of definition, so this object stays below
// the globals and the table it uses. Moved above g_shadowDirection, its result could be
// overwritten by that variable's own initialiser.
RegisterAtStart g_registerAtStart;

} // namespace

// The argument is ignored: whichever component changed, all three are read again.
void updateShadowDirection(s32)
{
    Vec3 direction = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i)
        if (g_optionShadowDirection[i])
            direction[i] = f32(g_optionShadowDirection[i]->value);
    // The defaults 31, 11 and 50 give the square root of 3582, about 59.85, and so a direction of
    // about (0.52, 0.18, 0.84).
    const f32 length = std::sqrt(vec3Dot(direction, direction));
    // A zero vector is kept as it is, which avoids dividing by zero; readers must cope with a
    // direction of length 0.
    g_shadowDirection = length != 0.0f ? direction * (1.0f / length) : direction;
}

void registerRendererOptions()
{
    for (const OptionEntry& entry : kOptions)
        registerDebugOption(*entry.handle, entry.path, entry.value, entry.minimum, entry.limit,
                            entry.onChange);
}

} // namespace gfx
