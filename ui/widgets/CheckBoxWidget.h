// The check box (type "checkbox"): a box image followed by a text-block label, side by side. The
// box shows the left half of its texture unchecked and the right half checked; checking also
// selects the label. Scripts set "checked" themselves; Accept calls the box's "click" with its
// "params" when one is set.
#pragma once

#include "ui/widgets/StackingContainer.h"

class ImageWidget;
class ZUvoTextBlock;

class CheckBoxWidget : public HorizontalContainer {
public:
    explicit CheckBoxWidget(UIManager* owner);
    ~CheckBoxWidget() override; // the box and the label go with the children once attached

    void attach(Widget* newParent) override; // then the box, then the label
    // Accept with a click set: the click, handled; anything else is not handled. The box is not
    // toggled: the click's script sets "checked".
    bool handleButton(int player, int button) override;
    void setProperty(const char* name, lua_State* L) override;
    void getProperty(const char* name, lua_State* L) override;
    // Selects or deselects the box and the label; the check box's own flag stays.
    void setSelected(bool value, const Vec2* from) override;

    void setChecked(bool value);

    LuaRef click;
    LuaRef params;
    ImageWidget* box;     // owned: by the check box until attached, then as a child
    ZUvoTextBlock* label; // the same
    u8 checked = 0;
    u8 partsAdded = 0;
    // The last "textProperties" table, held here rather than by a local, so a script error raised
    // while it is applied leaks nothing.
    LuaRef labelProperties;
};
