// Effect widgets. ZUvoEffect (type "effect") runs a named 3D effect in a world cell of its own,
// placed at the widget's screen position and drawn from an orthographic camera; the effect graph
// reads the widget's state through its first control input (0 normal, 1 selected, 2 disabled), so
// a look lights up or greys out by graph logic. EffectButton (type "button") is the standard menu
// button: a container of one effect (its look) and one text widget (its label) that forwards
// selection to both, plays the select sound and calls its "click" callback on Accept.
#pragma once

#include "core/String.h"
#include "scene/EffectHandle.h"
#include "scene/GraphOwner.h"
#include "ui/widgets/ContainerWidget.h"
#include "ui/widgets/WidgetCell.h"

#include <map>

class TextWidget;

constexpr int kEffectWidgetNameCapacity = 80; // 79 characters and the terminator

// The control value of a widget's state, as effect graphs read it.
constexpr f32 kEffectControlNormal = 0.0f;
constexpr f32 kEffectControlSelected = 1.0f;
constexpr f32 kEffectControlDisabled = 2.0f;

class ZUvoEffect : public Widget, public GraphOwner {
public:
    explicit ZUvoEffect(UIManager* owner);
    // Removes the cell, asks the effect to stop and lets it go.
    ~ZUvoEffect() override;

    // Widget operations.
    void setParent(Widget* newParent) override;
    // Width (max x - min x) x size.x / (2 uiUnitsWidth); height (max z - min z) / (2 uiUnitsHeight).
    Vec2* getSize(Vec2* out, bool recompute) override;
    void attach(Widget* newParent) override; // then starts effectName
    void draw() override;
    void setProperty(const char* name, lua_State* L) override;
    void getProperty(const char* name, lua_State* L) override;
    void setOffset(const Vec2* value) override;
    void setSize(const Vec2* value) override { effectSize = *value; }
    void requestLayout() override; // the effect follows the widget at once

    // Stops the running effect, drops the cell, and with a name plays it in a new cell.
    virtual void startEffect(const char* name);
    virtual bool isEffectWidget() const { return true; }
    virtual EffectHandle* effectHandle() { return &effect; }

    void setEffectName(const char* name); // zeroes the bounds; does not restart
    f32 controlValue() const;
    // The owner's bounds merge: bounds becomes the union with a part's box (min xyz, max xyz).
    void mergeBounds(const f32 box[6]);

    // The owner interface the effect instance asks.
    void getWorldMatrix(Matrix44& out) const override;
    void getCells(CellIdList& cells) const override;
    void getEffectInputs(std::vector<f32>& values) override;
    void setEffectOutputs(const std::vector<f32>&) override {}
    u32 findBone(const char*) const override { return 0; }
    void getBoneSnapshot(u32 bone, TransformSnapshot& out) const override;

    EffectHandle effect;
    FixedString<kEffectWidgetNameCapacity> effectName;
    f32 bounds[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}; // min x, y, z, max x, y, z
    Vec2 effectSize = {1.0f, 1.0f};                       // x is the uniform scale; y is kept but not applied
    f32 zIndex = 0.0f;                                    // depth in the cell, along the camera's axis
    f32 rotation = 0.0f;                                  // radians about the viewing axis
    mutable WidgetCell cell;
    std::map<int, int> reserved; // made and destroyed with the widget, otherwise unused
};

class EffectButton : public ContainerWidget {
public:
    explicit EffectButton(UIManager* owner);
    ~EffectButton() override; // the references, then the container deletes the effect and the label

    void attach(Widget* newParent) override; // adds the effect, then the label
    bool handleButton(int player, int button) override;
    void setProperty(const char* name, lua_State* L) override;
    void getProperty(const char* name, lua_State* L) override;
    void setSelected(bool value, const Vec2* from) override;

    LuaRef click;
    LuaRef params;
    ZUvoEffect* effect; // owned as a child once attached; until then by the button
    TextWidget* label;  // the same
    std::string represents;
    u8 partsAdded = 0;
    // The last "textProperties" or "effectProperties" table, held by the button rather than by a
    // local, so a script error raised while it is applied leaks nothing.
    LuaRef partProperties;
};

// "button" and "effect" in the child registry.
void registerEffectWidgetTypes();
