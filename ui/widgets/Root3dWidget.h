// The 3D root (type "root3d"): a menu root with a 3D scene behind its 2D contents. It plays a
// named effect in a world cell of its own and renders that cell from a fixed camera before its
// children each time it draws; widgets inside can follow the effect's locator nodes. Its
// definition table also names the effect and the font and colour of the texts it builds. Scripts
// see it as a "RootWidget".
#pragma once

#include "scene/EffectHolder.h"
#include "ui/widgets/RootWidget.h"
#include "ui/widgets/WidgetCell.h"

struct Font;

class Root3dWidget : public EffectHolder, public RootWidget {
public:
    explicit Root3dWidget(UIManager* owner);
    ~Root3dWidget() override; // the cell first, then the root, then the effect

    void draw() override;
    void setProperty(const char* name, lua_State* L) override; // "effectName", then the root's
    EffectHolder* getEffectOwner() override { return this; }
    // Also "effectname", "fontname" and "textcolor_r" .. "textcolor_a"; a root whose world gives
    // no cell builds nothing.
    bool buildFromTable(lua_State* L, const LuaRef& table) override;
    bool buildTextList(lua_State* L, const LuaRef& table) override;   // texts in font and textColor
    bool buildButtonList(lua_State* L, const LuaRef& table) override; // buttons keep vAlign 0

    zym::Cell* ensureCell(); // the root's cell, made in the current world on first use
    // Stops the running effect (its locators are forgotten) and plays this one in the root's cell;
    // null does nothing.
    void playEffect(const char* name);

    WidgetCell cell;
    WidgetColour textColor = {0.0f, 0.0f, 0.0f, 0.0f};
    const Font* font = nullptr; // not owned: a resource; null: the texts' own default
};

// "root3d" in the container registry.
void registerRoot3dWidgetTypes();
