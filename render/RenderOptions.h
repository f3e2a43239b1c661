// The renderer's option variables, registered at start-up, and the static values they drive. Each
// is read where it is used, so a change takes effect at once.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

struct DebugOption;

namespace gfx {

// The single-draw filter of the frame API.
extern DebugOption* g_optionDebugReset; // "render/winpc/debug/reset"
extern DebugOption* g_optionDebug;      // "render/winpc/debug"
extern DebugOption* g_optionRenderOnly; // "render/winpc/renderonly"
// Read by the bloom chain, the frame renderer and the shadow renderer.
extern DebugOption* g_optionBloomShowSurface;
extern DebugOption* g_optionBloomShowSurfaceNumber;
extern DebugOption* g_optionOldStyleSorting;
extern DebugOption* g_optionSkyCube;
extern DebugOption* g_optionSkyAfterGlow;
extern DebugOption* g_optionPasses[5];
extern DebugOption* g_optionRenderShadows;
extern DebugOption* g_optionShadowFallbacks;
extern DebugOption* g_optionForceFallbackMode;
extern DebugOption* g_optionCharacterShadows;
extern DebugOption* g_optionShadowDirection[3];
extern DebugOption* g_optionSingleMaxDistance;
extern DebugOption* g_optionShadowAlpha;
extern DebugOption* g_optionQuadShadows;
extern DebugOption* g_optionReuseShaders;

// The shadow projection direction: the three direction options as a vector, normalised unless
// its length is 0. Each of them calls this when it changes.
extern Vec3 g_shadowDirection;
void updateShadowDirection(s32 unused);

// Registers every option above with its default; static initialisation does it once, and it may be
// called again to go back to the defaults.
void registerRendererOptions();

// Static values built at start-up.
extern f32 g_clearColours[2][4]; // opaque black each
extern s64 g_startupTime;        // a performance-counter reading

} // namespace gfx
