/*
 * Draws one untextured segment whose end points are given in the widget's own frame. Drawing
 * enters the shared 2D frame if needed, picks the colour by selection, maps both points through
 * the widget tree to half-screen units and scales them to pixels. Properties only store values,
 * which the next draw reads.
 */
#include "ui/widgets/LineWidget.h"

#include "render/PrimBatch.h"
#include "render/text/Font.h"
#include "ui/widgets/UIManager.h"

#include <lua.hpp>

#include <cstring>

namespace {

// A colour table whose missing fields read 1; anything but a table leaves the colour as it was.
void readColour(lua_State* L, WidgetColour& out)
{
    if (!lua_istable(L, -1))
        return;
    f32* fields[] = {&out.r, &out.g, &out.b, &out.a};
    const char* keys[] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i) {
        // Each field is pushed above the table and popped again, so the table is back at -1 for
        // the next key.
        lua_getfield(L, -1, keys[i]);
        *fields[i] = lua_isnumber(L, -1) ? f32(lua_tonumber(L, -1)) : 1.0f;
        lua_pop(L, 1);
    }
}

} // namespace

Vec2* LineWidget::getSize(Vec2* out, bool recompute)
{
    if (extent.x == -1.0f || extent.y == -1.0f || recompute)
        *out = {0.0f, 0.0f};
    else
        *out = extent;
    return out;
}

Vec2 LineWidget::toScreen(const Vec2& point)
{
    Vec2 out = point;
    // The widget passes itself as the frame, so its own placement is applied to the point along
    // with its ancestors'.
    getScreenPosition(this, this, &out);
    return out;
}

void LineWidget::draw()
{
    if (!isVisibleInTree())
        return;
    // The 2D frame is set up by the first flat widget and reused until something changes
    // textProjection; without an owner this step is skipped and the line is still drawn.
    if (owner && owner->textProjection != 1) {
        Font::setTextTransformAt({1.0f, 1.0f}, owner->drawOffset.x * 0.5f, owner->drawOffset.y * 0.5f);
        Font::begin2D();
        owner->textProjection = 1;
    }
    const WidgetColour& c = selected ? selectedColor : color;
    const f32 colour[4] = {c.r, c.g, c.b, c.a};
    PrimBatch::setRenderState(0, colour, nullptr, 0.0f);
    const TextPen screen = Font::getScreenSize();
    // Half the screen in whole pixels converts half-screen units: at 1280 pixels wide hw is 640,
    // so x 0.5 lies 320 pixels from the origin.
    const f32 hw = f32(s32(screen.x)) * 0.5f;
    const f32 hh = f32(s32(screen.y)) * 0.5f;
    const Vec2 a = toScreen(startPos);
    const Vec2 b = toScreen(endPos);
    const f32 from[2] = {a.x * hw, a.y * hh};
    const f32 to[2] = {b.x * hw, b.y * hh};
    PrimBatch::addLine(from, to);
    PrimBatch::flush();
}

void LineWidget::setProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "startPos") == 0) {
        const Vec2 v = toWidgetVec2(L, -1);
        setStartPos(v.x, v.y);
    } else if (std::strcmp(name, "endPos") == 0) {
        const Vec2 v = toWidgetVec2(L, -1);
        setEndPos(v.x, v.y);
    } else if (std::strcmp(name, "angle") == 0) {
        angle = f32(lua_tonumber(L, -1));
        angleSet = 1;
    } else if (std::strcmp(name, "color") == 0) {
        readColour(L, color);
    } else if (std::strcmp(name, "selectedColor") == 0) {
        readColour(L, selectedColor);
    } else {
        Widget::setProperty(name, L);
    }
}
