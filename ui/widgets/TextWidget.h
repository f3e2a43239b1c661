// The text widget (type "text"): one line of UTF-8 text in a bitmap font, aligned around its
// anchor, in a normal and a selected colour, optionally with a dark copy one pixel behind. Its
// size follows the text, so containers can lay text out. The text block builds its lines from
// text widgets and copies their style.
#pragma once

#include "ui/widgets/Widget.h"

struct Font;

class TextWidget : public Widget {
public:
    explicit TextWidget(UIManager* owner);
    ~TextWidget() override = default;

    Vec2* getSize(Vec2* out, bool recompute) override;
    void draw() override;
    void setProperty(const char* name, lua_State* L) override;
    void getProperty(const char* name, lua_State* L) override;

    // "systemFont" picks the application's system font (the default font when it has none yet);
    // any other name a 'font' resource; no font found: the default font.
    void setFont(const char* name);
    void copyStyle(const TextWidget* from);

    // Plane units: width font width x widgetScaleFactor / sw x scale, height (ascent + descent)
    // / sh x widgetScaleFactor x scale; (0, 0) without a font.
    static Vec2 measureText(const Font* font, const char* text, f32 scale);

    std::string text;
    f32 scale = 1.0f;
    WidgetColour color = {0.0f, 0.0f, 0.4f, 1.0f};
    WidgetColour selectedColor = {0.0f, 0.0f, 0.4f, 1.0f};
    Vec2 baseLine = {1.0f, 0.0f};
    const Font* font; // not owned: a resource
    s32 text_hAlign = 0;
    s32 text_vAlign = 0;
    u8 outline = 0;
};

// The application's system font, as the text widget's "systemFont" reads and sets it; the
// start-up points it at the application's own font field. Null: there is none.
extern const Font** textWidgetSystemFont;
