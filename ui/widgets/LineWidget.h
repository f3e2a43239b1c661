// The line (type "line"): a coloured 2D segment between two points of the widget's own frame
// (half-screen units, like offsets). It takes no room in a layout: its size is always (0, 0).
#pragma once

#include "ui/widgets/Widget.h"

class LineWidget : public Widget {
public:
    explicit LineWidget(UIManager* owner) : Widget(owner) {}
    ~LineWidget() override = default;

    Vec2* getSize(Vec2* out, bool recompute) override;
    void draw() override;
    void setProperty(const char* name, lua_State* L) override;

    // The point of the line's frame on the screen, half-screen units from the centre; mode 3
    // alignment uses the line's own margins at every level.
    Vec2 toScreen(const Vec2& point);
    void setStartPos(f32 x, f32 y) { startPos = {x, y}; }
    void setEndPos(f32 x, f32 y) { endPos = {x, y}; }
    const Vec2* getStartPos() const { return &startPos; }
    const Vec2* getEndPos() const { return &endPos; }

    WidgetColour color = {1.0f, 1.0f, 1.0f, 1.0f};
    WidgetColour selectedColor = {1.0f, 1.0f, 1.0f, 1.0f};
    Vec2 extent = {-1.0f, -1.0f}; // nothing sets it
    Vec2 startPos = {0.0f, 0.0f};
    Vec2 endPos = {0.0f, 0.0f};
    f32 angle = 0.0f; // kept; the line is drawn unrotated
    u8 angleSet = 0;
};
