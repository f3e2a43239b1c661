#include "render/DeviceStubs.h"

// The 640 x 480 frame's values until a resolution change rewrites them.
f32 uiAspectX = 640 * 0.005f;
f32 uiAspectY = 480 * 0.005f;
f32 uiAspectXScaled = 640 * 0.005f * 0.3125f;
