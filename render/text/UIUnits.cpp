/*
 * Turns a window size in pixels into layout units and keeps the display's aspect ratio once read;
 * the starting values match a 640 by 480 window.
 */
#include "render/text/UIUnits.h"

#include "render/text/Font.h"

f32 uiUnitsWidth = 640 * 0.005f;
f32 uiUnitsHeight = 480 * 0.005f;
f32 widgetScaleFactor = 640 * 0.005f * 0.3125f;

namespace {

f32 g_referenceRatio = 0.0f; // 0: not read yet

} // namespace

void computeUIUnits(f32 width, f32 height)
{
    uiUnitsWidth = width * 0.005f;
    uiUnitsHeight = height * 0.005f;
    widgetScaleFactor = uiUnitsWidth * 0.3125f;
}

Vec3 uiReferenceExtent()
{
    if (g_referenceRatio == 0.0f) {
        const TextPen screen = Font::getScreenSize();
        // A zero height stores 0, which still means unread, so the next call asks again.
        g_referenceRatio = screen.y > 0.0f ? screen.x / screen.y : 0.0f;
    }
    return {3.2f, 1.8f * g_referenceRatio, 0.15f};
}

void resetUIReferenceExtent()
{
    g_referenceRatio = 0.0f;
}
