// Lists that place their children one after another along an axis, size themselves to them and
// scroll them through their ScrollList: VerticalContainer (type "verticalcontainer") stacks from
// the top down, HorizontalContainer (type "horizontalcontainer") from left to right. The concrete
// class supplies the axis; offsets are half-screen units, the stacking cursor full-screen units.
// Scripts see them as "CompositeWidget".
#pragma once

#include "ui/widgets/ContainerWidget.h"
#include "ui/widgets/ScrollList.h"

class StackingContainer : public CompositeWidget {
public:
    explicit StackingContainer(UIManager* owner);
    ~StackingContainer() override;

    void attach(Widget* newParent) override; // then the arrows
    void draw() override;                    // the children, then the arrows when shown
    bool navigate(int player, int flags, const Vec2* direction) override;
    void setProperty(const char* name, lua_State* L) override;
    void getProperty(const char* name, lua_State* L) override;
    void requestLayout() override;
    int beginLayout() override;
    int layoutStartIndex() override { return scroll.scrollPosition; }
    void endLayout(int context) override;
    void layoutChild(Widget* child, int index, int context) override;
    bool includesChild(Widget*, int index) override { return scroll.includesIndex(index); }
    void clearChildren() override;
    void addChild(Widget* child) override;
    int directionToStep(const Vec2* direction) override = 0;

    // The axis: a vector from its along and across parts, and back.
    virtual Vec2 makeVec(f32 alongPart, f32 acrossPart) const = 0;
    virtual f32 along(const Vec2& v) const = 0;
    virtual f32 across(const Vec2& v) const = 0;
    // Neither relays out.
    virtual void setStacking(bool value) { stacking = value; }
    virtual bool isStacking() const { return stacking != 0; }
    virtual void setLeftRightAsUpDown(bool value) { leftrightasupdown = value; }
    virtual bool leftRightAsUpDown() const { return leftrightasupdown != 0; }

    ScrollList scroll;
    f32 padding = 0.01f; // gap between consecutive children, full-screen units
    u8 stacking = 1;     // 0: offsets and size are left alone
    u8 leftrightasupdown = 0;

private:
    // The running layout's position along the axis and largest far edge across it.
    f32 cursor = 0.0f;
    f32 acrossMax = 0.0f;
};

class VerticalContainer : public StackingContainer {
public:
    explicit VerticalContainer(UIManager* owner) : StackingContainer(owner) {}
    ~VerticalContainer() override = default;

    void addChild(Widget* child) override; // the child aligns to the upper edge
    // Down is the next child; with leftrightasupdown right is too, and left the previous.
    int directionToStep(const Vec2* d) override;
    Vec2 makeVec(f32 alongPart, f32 acrossPart) const override { return {acrossPart, alongPart}; }
    f32 along(const Vec2& v) const override { return v.y; }
    f32 across(const Vec2& v) const override { return v.x; }
};

class HorizontalContainer : public StackingContainer {
public:
    explicit HorizontalContainer(UIManager* owner) : StackingContainer(owner) {}
    ~HorizontalContainer() override = default;

    void addChild(Widget* child) override; // the child aligns to the left edge
    int directionToStep(const Vec2* d) override { return d->x < 0.0f ? -1 : d->x > 0.0f ? 1 : 0; }
    Vec2 makeVec(f32 alongPart, f32 acrossPart) const override { return {alongPart, acrossPart}; }
    f32 along(const Vec2& v) const override { return -v.x; }
    f32 across(const Vec2& v) const override { return v.y; }
};

// The list, grid, paged, line, check box and multi-input button types.
void registerListWidgetTypes();
