// The widget type factory: two registries from type name to creator. Menu roots come from the
// container registry ("createWidget", "createWidgetModeless"); containers make their children
// from the child registry and then the container registry. Names are cut to 39 characters and
// compared byte by byte. EventsContainer (type "eventscontainer") hands button presses, directions
// and selection changes to script functions.
#pragma once

#include "ui/widgets/ContainerWidget.h"

#include <map>

class UIManager;

using WidgetCreator = Widget* (*)(UIManager* owner);

enum WidgetRegistry : int {
    WIDGET_REGISTRY_CONTAINER,
    WIDGET_REGISTRY_CHILD,
};

constexpr int kWidgetTypeNameCapacity = 40; // 39 characters and the terminator

// Inserts or replaces the entry.
void registerWidgetType(WidgetRegistry registry, const char* name, WidgetCreator creator);
// The creator of the (cut) name, null when none.
WidgetCreator findWidgetType(WidgetRegistry registry, const char* name);
// Every entry of both registries goes (tests).
void clearWidgetTypes();

// new T(owner): the creator every class registers.
template <class T> Widget* createWidgetOf(UIManager* owner)
{
    return new T(owner);
}

// The base types: "container", "eventscontainer", "text". Each family registers its own types in a
// register function of the same shape, called from registerWidgetTypes.
void registerBaseWidgetTypes();
// Every family's types (ui/widgets/WidgetTypes.cpp); the application's constructor calls it.
void registerWidgetTypes();

class EventsContainer : public CompositeWidget {
public:
    explicit EventsContainer(UIManager* owner);
    ~EventsContainer() override;

    bool handleButton(int player, int button) override;
    bool navigate(int player, int flags, const Vec2* direction) override;
    void setSelected(bool value, const Vec2* from) override;
    void setProperty(const char* name, lua_State* L) override;

    LuaRef navigation;
    LuaRef navigationParams;
    LuaRef buttonPressed;
    LuaRef buttonPressedParams;
    LuaRef selectedChanged;
    LuaRef selectedChangedParams;
};
