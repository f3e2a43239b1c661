/*
 * Finds widget creators by cut name in two static maps, and lets script functions take part in a
 * container's input. The event overrides share one scheme: hold a guard, note the stack top, push
 * the function and its params, then the event's values and the widget last, call protected and
 * restore the stack. Their order against the base class differs: a press goes to the base first, a
 * direction to the script first, and a selection is applied before the script hears of it.
 */
#include "ui/widgets/WidgetFactory.h"

#include "script/LuaVector.h"
#include "script/ScriptState.h"
#include "ui/widgets/TextWidget.h"

#include <lua.hpp>

#include <array>
#include <cstring>

namespace {

using TypeName = std::array<char, kWidgetTypeNameCapacity>;

// The buffer starts zeroed and at most 39 characters are copied, so the result stays terminated. A
// 45-character name keeps its first 39, and names that agree in those share one entry; null gives
// the empty name.
TypeName cutName(const char* name)
{
    TypeName out{};
    if (name)
        std::strncpy(out.data(), name, kWidgetTypeNameCapacity - 1);
    return out;
}

struct ByBytes {
    bool operator()(const TypeName& a, const TypeName& b) const
    {
        return std::strcmp(a.data(), b.data()) < 0;
    }
};

using Registry = std::map<TypeName, WidgetCreator, ByBytes>;

// Function-local, so the maps exist at the first registration whatever the order of static
// initialisation.
Registry& registry(WidgetRegistry which)
{
    static Registry registries[2];
    return registries[which == WIDGET_REGISTRY_CHILD ? 1 : 0];
}

// Pushes the function of the reference and its arguments' first value; the caller pushes the rest.
bool pushCallback(const LuaRef& function, const LuaRef& params, lua_State* L)
{
    // Nothing has been pushed yet, so callers can return at once without restoring the stack.
    if (function.empty())
        return false;
    function.push(L);
    params.push(L);
    return true;
}

} // namespace

void registerWidgetType(WidgetRegistry which, const char* name, WidgetCreator creator)
{
    registry(which)[cutName(name)] = creator;
}

WidgetCreator findWidgetType(WidgetRegistry which, const char* name)
{
    const Registry& r = registry(which);
    const auto found = r.find(cutName(name));
    return found == r.end() ? nullptr : found->second;
}

void clearWidgetTypes()
{
    registry(WIDGET_REGISTRY_CONTAINER).clear();
    registry(WIDGET_REGISTRY_CHILD).clear();
}

void registerBaseWidgetTypes()
{
    registerWidgetType(WIDGET_REGISTRY_CONTAINER, "container", createWidgetOf<CompositeWidget>);
    registerWidgetType(WIDGET_REGISTRY_CONTAINER, "eventscontainer", createWidgetOf<EventsContainer>);
    registerWidgetType(WIDGET_REGISTRY_CHILD, "text", createWidgetOf<TextWidget>);
}

// --- EventsContainer -----------------------------------------------------------------------------

EventsContainer::EventsContainer(UIManager* owner) : CompositeWidget(owner)
{
    fixedSize = {1.0f, 1.0f};
}

EventsContainer::~EventsContainer() = default;

bool EventsContainer::handleButton(int player, int button)
{
    WidgetGuard guard(this);
    if (CompositeWidget::handleButton(player, button))
        return true;
    lua_State* L = g_luaState;
    // The base call may have run a script that deleted this container; the guard keeps the object
    // readable for this check.
    if (guard.doomed() || !L)
        return false;
    const int base = lua_gettop(L);
    if (!pushCallback(buttonPressed, buttonPressedParams, L))
        return false;
    lua_pushnumber(L, player);
    lua_pushnumber(L, button);
    pushWidget(L, this);
    // The four arguments are params, player, button and widget. A callback that returns nothing
    // yields nil, which counts as not handled.
    if (scriptPCall(L, 4, 1) != 0)
        scriptFatalError(L, nullptr);
    const bool handled = lua_toboolean(L, -1) != 0;
    lua_settop(L, base);
    return handled;
}

bool EventsContainer::navigate(int player, int flags, const Vec2* direction)
{
    WidgetGuard guard(this);
    lua_State* L = g_luaState;
    if (L) {
        const int base = lua_gettop(L);
        if (pushCallback(navigation, navigationParams, L)) {
            LuaVector::push(L, direction->x, direction->y, 0.0f);
            lua_pushnumber(L, player);
            pushWidget(L, this);
            // Called with params, direction, player and widget; the flags are not passed on.
            if (scriptPCall(L, 4, 1) != 0)
                scriptFatalError(L, nullptr);
            const bool handled = lua_toboolean(L, -1) != 0;
            lua_settop(L, base);
            if (handled)
                return true;
            // The callback left the direction unhandled but deleted the container, so the base
            // must not move a selection in it.
            if (guard.doomed())
                return false;
        }
    }
    return CompositeWidget::navigate(player, flags, direction);
}

void EventsContainer::setSelected(bool value, const Vec2* from)
{
    WidgetGuard guard(this);
    CompositeWidget::setSelected(value, from);
    lua_State* L = g_luaState;
    if (guard.doomed() || !L)
        return;
    const int base = lua_gettop(L);
    if (!pushCallback(selectedChanged, selectedChangedParams, L))
        return;
    // from is read here without a check, so callers with no direction pass a zero vector rather
    // than null. The new selected value is not among the arguments.
    LuaVector::push(L, from->x, from->y, 0.0f);
    pushWidget(L, this);
    if (scriptPCall(L, 3, 0) != 0)
        scriptFatalError(L, nullptr);
    lua_settop(L, base);
}

void EventsContainer::setProperty(const char* name, lua_State* L)
{
    // The buttonPressed names with and without "Changed" share a field, so whichever is set last
    // wins. Callback entries accept a function or nil, params entries any value.
    static const struct {
        const char* name;
        LuaRef EventsContainer::*field;
        bool callback;
    } kFields[] = {
        {"navigation", &EventsContainer::navigation, true},
        {"navigationParams", &EventsContainer::navigationParams, false},
        {"buttonPressed", &EventsContainer::buttonPressed, true},
        {"buttonPressedChanged", &EventsContainer::buttonPressed, true},
        {"buttonPressedParams", &EventsContainer::buttonPressedParams, false},
        {"buttonPressedChangedParams", &EventsContainer::buttonPressedParams, false},
        {"selectedChanged", &EventsContainer::selectedChanged, true},
        {"selectedChangedParams", &EventsContainer::selectedChangedParams, false},
    };
    for (const auto& entry : kFields) {
        if (std::strcmp(entry.name, name) == 0) {
            (this->*entry.field) = entry.callback ? callbackTop(L, this, name) : referenceTop(L);
            return;
        }
    }
    CompositeWidget::setProperty(name, L);
}
