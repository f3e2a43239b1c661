// The UI manager's script globals: menu roots made and closed by name, and the per-player menu
// control switches.
#include "ui/widgets/UIManager.h"

#include "ui/widgets/Widget.h"

#include <lua.hpp>

namespace {

UIManager* g_scriptManager = nullptr; // not owned: the application's manager

// Argument 1 is the type name and an optional table in argument 2 the definition; the script gets
// the widget or nil.
int createController(lua_State* L, bool modal)
{
    UIManager* manager = g_scriptManager;
    Widget* w = manager ? manager->createContainerWidget(toWidgetString(L, 1)) : nullptr;
    if (!w) {
        lua_pushnil(L);
        return 1;
    }
    // lua_error raises the value on top of the stack and does not return, so the widget has to be
    // destroyed first.
    if (lua_istable(L, 2) && applyDefinition(L, w, 2) != 0) {
        destroyWidget(w);
        lua_error(L);
    }
    if (w->deletePending) {
        lua_pushnil(L);
        return 1;
    }
    pushWidget(L, w);
    // The script object is made before pushController, whose calls may destroy w; afterwards only
    // its saved stack index is used, whatever has been pushed above it.
    const int object = lua_gettop(L);
    manager->pushController(w, modal);
    lua_pushvalue(L, object);
    return 1;
}

int w_createWidget(lua_State* L)
{
    return createController(L, true);
}

int w_createWidgetModeless(lua_State* L)
{
    return createController(L, false);
}

int w_popMenu(lua_State* L)
{
    // Without a boolean argument the modal top is closed; pop_menu(false) closes the modeless
    // widget.
    if (UIManager* manager = g_scriptManager)
        manager->popController(lua_isboolean(L, 1) ? lua_toboolean(L, 1) != 0 : true);
    return 0;
}

int w_enableMenuController(lua_State* L)
{
    const s32 index = toWidgetInt(L, 1);
    // Indices outside the player slots are ignored.
    if (index >= 0 && index < kPlayerSlots)
        menuControllerEnabled[index] = lua_toboolean(L, 2) != 0;
    return 0;
}

int w_enableAllMenuControllers(lua_State*)
{
    for (u8& enabled : menuControllerEnabled)
        enabled = 1;
    return 0;
}

} // namespace

UIManager* scriptUIManager()
{
    return g_scriptManager;
}

void registerUIManagerLua(lua_State* L, UIManager* manager)
{
    g_scriptManager = manager;
    static const luaL_Reg kGlobals[] = {
        {"createWidget", w_createWidget},
        {"createWidgetModeless", w_createWidgetModeless},
        {"pop_menu", w_popMenu},
        {"enableMenuController", w_enableMenuController},
        {"enableAllMenuControllers", w_enableAllMenuControllers},
    };
    for (const luaL_Reg& entry : kGlobals)
        lua_register(L, entry.name, entry.func);
}
