/*
 * Measures and draws one line of bitmap text and exposes its fields to scripts. A script's write
 * is looked up in a table of setters and passed on to Widget when the name is not there. Sizes are
 * worked out from the font each time they are asked for, so a changed text or scale leaves no
 * stale value. Drawing takes the anchor from the parent chain, turns it into pixels, applies the
 * text's own alignment and rounds down to whole pixels.
 */
#include "ui/widgets/TextWidget.h"

#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "core/String.h"
#include "render/PrimBatch.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "ui/widgets/UIManager.h"

#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>

const Font** textWidgetSystemFont = nullptr;

namespace {

using TextSetter = void (*)(TextWidget* w, lua_State* L);

struct TextProperty {
    const char* name;
    TextSetter set;
};

const TextProperty kTextProperties[] = {
    {"color", [](TextWidget* w, lua_State* L) { w->color = toWidgetColour(L, -1); }},
    {"text_hAlign", [](TextWidget* w, lua_State* L) { w->text_hAlign = toWidgetInt(L, -1); }},
    {"text_vAlign", [](TextWidget* w, lua_State* L) { w->text_vAlign = toWidgetInt(L, -1); }},
    {"selectedColor", [](TextWidget* w, lua_State* L) { w->selectedColor = toWidgetColour(L, -1); }},
    {"text", [](TextWidget* w, lua_State* L) { w->text = toWidgetString(L, -1); }},
    {"scale", [](TextWidget* w, lua_State* L) { w->scale = f32(lua_tonumber(L, -1)); }},
    {"baseLine", [](TextWidget* w, lua_State* L) { w->baseLine = toWidgetVec2(L, -1); }},
    {"outline", [](TextWidget* w, lua_State* L) { w->outline = lua_toboolean(L, -1) != 0; }},
    {"font", [](TextWidget* w, lua_State* L) { w->setFont(toWidgetString(L, -1)); }},
};

// The fraction is cut off, so 1279.6 counts as 1279; measuring and drawing share this and so agree
// on the screen's size.
TextPen wholeScreen()
{
    const TextPen screen = Font::getScreenSize();
    return {f32(s32(screen.x)), f32(s32(screen.y))};
}

} // namespace

TextWidget::TextWidget(UIManager* owner) : Widget(owner), font(Font::getDefault()) {}

// A null, empty or unknown name leaves found null and ends at the default font, so a failed lookup
// replaces the earlier font rather than keeping it.
void TextWidget::setFont(const char* name)
{
    const Font* found = nullptr;
    if (name && std::strcmp(name, "systemFont") == 0) {
        if (textWidgetSystemFont) {
            if (!*textWidgetSystemFont)
                *textWidgetSystemFont = Font::getDefault();
            found = *textWidgetSystemFont;
        }
    } else if (name && *name) {
        found = static_cast<const Font*>(ResourceManager::find(name, makeResourceTag("font")));
    }
    if (!found) {
        char message[256];
        std::snprintf(message, sizeof message, "ZUvoText setFont failed.  %s not found", name ? name : "");
        found = Font::getDefault();
    }
    font = found;
}

// Copies the text along with the look; offset, baseLine and the selected state stay as they are.
void TextWidget::copyStyle(const TextWidget* from)
{
    color = from->color;
    selectedColor = from->selectedColor;
    text = from->text;
    hAlign = from->hAlign;
    requestLayout();
    vAlign = from->vAlign;
    requestLayout();
    text_hAlign = from->text_hAlign;
    text_vAlign = from->text_vAlign;
    scale = from->scale;
    outline = from->outline;
    font = from->font;
}

Vec2 TextWidget::measureText(const Font* font, const char* text, f32 scale)
{
    if (!font)
        return {0.0f, 0.0f};
    const TextPen screen = wholeScreen();
    if (screen.x <= 0.0f || screen.y <= 0.0f)
        return {0.0f, 0.0f};
    // 320 pixels of text on a 1280 pixel screen give 0.25: a fraction of the whole width, which
    // equals the half-width in half-screen units.
    return {Font::getTextWidth(text, font) * widgetScaleFactor / screen.x * scale,
            f32(font->ascent + font->descent) / screen.y * widgetScaleFactor * scale};
}

// Unlike measureText this adds the font's lineGap, so lines stacked by a container keep the font's
// spacing.
Vec2* TextWidget::getSize(Vec2* out, bool)
{
    const TextPen screen = wholeScreen();
    if (!font || screen.x <= 0.0f || screen.y <= 0.0f) {
        *out = {0.0f, 0.0f};
        return out;
    }
    *out = {Font::getTextWidth(text.c_str(), font) * scale / screen.x * widgetScaleFactor,
            f32(font->ascent + font->descent + font->lineGap) / screen.y * scale * widgetScaleFactor};
    return out;
}

void TextWidget::draw()
{
    if (!isVisibleInTree())
        return;
    // The projection is shared through the owner: the first text sets it and the following ones
    // reuse it until something changes textProjection.
    if (owner && owner->textProjection != 1) {
        Font::setTextTransformAt({1.0f, 1.0f}, owner->drawOffset.x * 0.5f, owner->drawOffset.y * 0.5f);
        Font::begin2D();
        owner->textProjection = 1;
    }
    if (!font)
        font = Font::getDefault();
    if (!font)
        return;
    Vec2 pos = {0.0f, 0.0f};
    // Without a parent the anchor stays at (0, 0) and the widget's own offset is not applied.
    if (parent)
        getScreenPosition(this, parent, &pos);
    const TextPen screen = wholeScreen();
    // Positions count half screens: 0.5 on a 1280 pixel wide screen is pixel 320.
    f32 x = screen.x * 0.5f * pos.x;
    f32 y = screen.y * 0.5f * pos.y;
    const f32 textScale = scale * widgetScaleFactor;
    const f32 width = Font::getTextWidth(text.c_str(), font) * textScale;
    // 2 ends the text at the anchor, 1 starts it there, anything else centres it.
    if (text_hAlign == 2)
        x -= width;
    else if (text_hAlign != 1)
        x -= width * 0.5f;
    const s32 line = font->ascent + font->descent;
    if (text_vAlign == 1)
        y -= f32(line) * textScale;
    else if (text_vAlign != 2)
        y -= f32(line / 2) * textScale;
    x = std::floor(x);
    y = std::floor(y);
    const WidgetColour& colour = selected ? selectedColor : color;
    const f32 textColour[4] = {colour.r, colour.g, colour.b, colour.a};
    // A selected text gets the dark copy even with outline off. It is drawn first, so the coloured
    // text, moved by one pixel, lies over it.
    if (outline || selected) {
        const f32 dark[4] = {0.0f, 0.0f, 0.0f, color.a};
        PrimBatch::setRenderState(0, dark, Font::getTexture(font), 0.0f);
        Font::drawText(text.c_str(), {x, y}, font, textScale);
        x -= 1.0f;
        y += 1.0f;
    }
    PrimBatch::setRenderState(0, textColour, Font::getTexture(font), 0.0f);
    Font::drawText(text.c_str(), {x, y}, font, textScale);
    PrimBatch::flush();
}

void TextWidget::setProperty(const char* name, lua_State* L)
{
    for (const TextProperty& entry : kTextProperties) {
        if (std::strcmp(entry.name, name) == 0) {
            entry.set(this, L);
            return;
        }
    }
    Widget::setProperty(name, L);
}

void TextWidget::getProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "text") == 0) {
        lua_pushstring(L, text.c_str());
        return;
    }
    Widget::getProperty(name, L);
}
