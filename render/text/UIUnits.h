// The user-interface units: the window's size in the units menus, HUDs and subtitles are laid out
// in. The display writes them once the device exists and again after every mode change; readers
// take them as they are at the time.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

extern f32 uiUnitsWidth;      // window width in pixels x 0.005
extern f32 uiUnitsHeight;     // window height in pixels x 0.005
extern f32 widgetScaleFactor; // uiUnitsWidth x 0.3125: window width / 640

// Sets the three from a window size in pixels.
void computeUIUnits(f32 width, f32 height);

// (3.2, 1.8 x R, 0.15): R is the display's width over its height, read on the first call and kept.
Vec3 uiReferenceExtent();
// Forgets the kept ratio (tests that change the display).
void resetUIReferenceExtent();
