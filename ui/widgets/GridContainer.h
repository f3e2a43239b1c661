// The grid (type "grid"): children in rows of a fixed number of columns, filled left to right
// from the top, scrolled by rows. Scripts see it as "CompositeWidget".
#pragma once

#include "ui/widgets/ContainerWidget.h"
#include "ui/widgets/ScrollList.h"

class GridContainer : public CompositeWidget {
public:
    explicit GridContainer(UIManager* owner);
    ~GridContainer() override;

    void attach(Widget* newParent) override;
    void draw() override;
    bool navigate(int player, int flags, const Vec2* direction) override;
    void setProperty(const char* name, lua_State* L) override;
    void getProperty(const char* name, lua_State* L) override;
    void requestLayout() override;
    int beginLayout() override;
    void endLayout(int context) override;
    void layoutChild(Widget* child, int index, int context) override;
    bool includesChild(Widget*, int index) override { return scroll.includesIndex(index); }
    void clearChildren() override;
    void addChild(Widget* child) override; // the child aligns to the upper left corner

    // Below 1 counts as 1 (every row would be empty).
    void setColumns(int value);

    s32 columns = 1; // always equal to scroll.columns
    f32 padding = 0.01f;
    ScrollList scroll;

private:
    // The running layout: the next cell's corner, the row's height and the widest row.
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 rowHeight = 0.0f;
    f32 width = 0.0f;
};
