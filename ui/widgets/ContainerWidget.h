// Containers: ContainerWidget owns its children, lays them out, draws them and makes new ones by
// type name; CompositeWidget (type "container", script class "CompositeWidget") adds a selection
// among the children that direction input moves, with optional wrap-around, a movement sound
// and a script callback on every change. Lists, grids, pages, roots and event containers build
// on CompositeWidget.
#pragma once

#include "ui/widgets/Widget.h"

#include <vector>

class ContainerWidget : public Widget {
public:
    explicit ContainerWidget(UIManager* owner);
    ~ContainerWidget() override; // deletes every child (through destroyWidget)

    // Widget operations.
    void registerLuaMethods(WidgetMethodMap& methods) override;
    // recompute false: the last layout's contentSize; true: the children's bounding box.
    Vec2* getSize(Vec2* out, bool recompute) override;
    void draw() override;
    void registerLuaClass(lua_State* L) override;
    void setProperty(const char* name, lua_State* L) override;
    Widget* getChild(int index) override;
    void pushChild(int index, lua_State* L) override;
    void setSelected(bool value, const Vec2* from) override;
    void requestLayout() override; // the layout pass
    Widget* asContainerBase() override { return this; }
    Widget* asContainer() override { return this; }
    void beginUpdate() override;
    void endUpdate() override;
    void clearLocator() override;
    bool includesChild(Widget* child, int index) override;
    void onChildEnabledChanged(Widget*) override {}
    int childCount() const override { return int(children.size()); }
    int indexOfChild(const Widget* child) const override; // the child count when not a child
    void detachChild(Widget* child) override;

    // The container's own operations, in the order the classes share.
    virtual int beginLayout() { return 0; } // returns the layout context
    virtual int layoutStartIndex() { return 0; }
    virtual void endLayout(int) {}
    virtual void layoutChild(Widget* child, int index, int context);
    virtual void clearChildren();
    virtual void addChild(Widget* child);
    // The child registry first, then the container registry; null for a name neither holds.
    virtual Widget* createChild(const char* typeName);
    virtual void removeChild(Widget* child, bool destroy);
    // index <= 0 addresses the first child; at or past the count it is ignored.
    virtual void removeChildAt(int index, bool destroy);

    std::vector<Widget*> children; // owned, in order
    Vec2 contentSize = {-1.0f, -1.0f};
    u8 selectChildrenWhenSelected = 0;
};

class CompositeWidget : public ContainerWidget {
public:
    explicit CompositeWidget(UIManager* owner);
    ~CompositeWidget() override;

    // Widget and container operations.
    Vec2* getSize(Vec2* out, bool recompute) override; // fixedSize unless a component is -1
    bool handleButton(int player, int button) override;
    bool navigate(int player, int flags, const Vec2* direction) override;
    void setProperty(const char* name, lua_State* L) override;
    void getProperty(const char* name, lua_State* L) override;
    void setVisible(bool value) override;
    void setSelected(bool value, const Vec2* from) override;
    void setSize(const Vec2* value) override { fixedSize = *value; }
    void clearChildren() override;
    void addChild(Widget* child) override;
    void onChildEnabledChanged(Widget* child) override;
    void removeChild(Widget* child, bool destroy) override;
    void removeChildAt(int index, bool destroy) override;

    // The selection's operations.
    virtual int findNextSelectable(int step, const Vec2* from); // index or -1
    // (count + step + index) mod count; index itself when there are no children.
    virtual int wrapIndex(int step, int index, const Vec2* from);
    virtual Widget* peekSelectedWidget();
    virtual Widget* getSelectedWidget();
    virtual void setSelectedIndex(int index, const Vec2* from);
    virtual int getSelectedIndex() { return selectedIndex; }
    virtual int directionToStep(const Vec2* direction); // -1, 0 or +1

    bool moveSelection(int step, const Vec2* from);
    void playMovementSound();

    s32 selectedIndex = -1;
    Vec2 fixedSize = {-1.0f, -1.0f};
    LuaRef selectedIndexChanged;
    LuaRef callbackParams;
    std::string movementSound;
    u8 wrap = 0;
    u8 navigateEnabled = 1;

protected:
    // Whether child i may take the selection: enabled, with its parent enabled in the tree.
    bool selectable(int index) const;
};
