// The front-end mouse's script side: its globals and the script functions it calls by name.
#include "ui/mouse/Mouse.h"

#include "script/ScriptState.h"
#include "ui/widgets/Widget.h"

#include <lua.hpp>

namespace {

// Pushes the global of the name; true when it is a function (left on the stack), else nothing
// is left.
bool pushGlobalFunction(lua_State* L, const char* name)
{
    scriptGetGlobal(L, name);
    // Only a plain function passes; a table or userdata that can be called through a metatable is
    // popped like any other value.
    if (lua_type(L, -1) == LUA_TFUNCTION)
        return true;
    lua_pop(L, 1);
    return false;
}

// The wrappers below differ only in the menu they pass. Argument 1 is optional: a string or number
// is handed on as text, and anything else, including no argument, leaves an empty string.
int selectContainer(lua_State* L, MouseMenu menu)
{
    std::string back;
    const int type = lua_type(L, 1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        lua_pushvalue(L, 1); // a copy: the argument itself stays a number
        back = lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    Mouse::instance().selectContainer(menu, back.c_str());
    return 0;
}

int w_mainMouseEventContainer(lua_State* L)
{
    return selectContainer(L, MOUSE_MENU_MAIN);
}

int w_scenesMouseEventContainer(lua_State* L)
{
    return selectContainer(L, MOUSE_MENU_SCENES);
}

int w_giftShopMouseEventContainer(lua_State* L)
{
    return selectContainer(L, MOUSE_MENU_GIFT_SHOP);
}

int w_optionsMouseEventContainer(lua_State* L)
{
    return selectContainer(L, MOUSE_MENU_OPTIONS);
}

int w_keyMapMouseEventContainer(lua_State* L)
{
    return selectContainer(L, MOUSE_MENU_KEY_MAP);
}

int w_endOfLevelMouseEventContainer(lua_State* L)
{
    return selectContainer(L, MOUSE_MENU_END_OF_LEVEL);
}

int w_multiplayerMouseEventContainer(lua_State* L)
{
    return selectContainer(L, MOUSE_MENU_MULTIPLAYER);
}

// widget, optional id, optional initially-hovered, optional column.
int w_registerMouseEvents(lua_State* L)
{
    Widget* w = toWidget(L, 1);
    s32 id = 0;
    // lua_isnumber also accepts numeric strings, so an id of "12" counts as 12. When there is no
    // id, a null pointer goes on, which keeps "none" apart from an id of 0.
    const bool hasId = lua_isnumber(L, 2) != 0;
    if (hasId)
        id = s32(f32(lua_tonumber(L, 2)));
    const bool hovered = lua_toboolean(L, 3) != 0;
    // Stricter than the id: only a real number counts, so the string "3" gives -1 just as a
    // missing argument does. The fraction is cut off, and passing through f32 keeps whole numbers
    // exact only up to 16777216.
    const s32 column = lua_type(L, 4) == LUA_TNUMBER ? s32(f32(lua_tonumber(L, 4))) : -1;
    Mouse::instance().registerWidgetRegion(w, hasId ? &id : nullptr, hovered, column);
    return 0;
}

// widget, function name.
int w_registerLuaFunctionMouseEvents(lua_State* L)
{
    Widget* w = toWidget(L, 1);
    const std::string function = toWidgetString(L, 2);
    Mouse::instance().registerScriptRegion(w, function.c_str());
    return 0;
}

int w_hideMousePointerForGameEnd(lua_State*)
{
    Mouse::instance().hideForGameEnd();
    return 0;
}

// The null pair ends the loop in registerMouseLua, so new entries must go above it.
const luaL_Reg kMouseFunctions[] = {
    {"mainMouseEventContainer", w_mainMouseEventContainer},
    {"scenesMouseEventContainer", w_scenesMouseEventContainer},
    {"giftShopMouseEventContainer", w_giftShopMouseEventContainer},
    {"optionsMouseEventContainer", w_optionsMouseEventContainer},
    {"keyMapMouseEventContainer", w_keyMapMouseEventContainer},
    {"endOfLevelMouseEventContainer", w_endOfLevelMouseEventContainer},
    {"multiplayerMouseEventContainer", w_multiplayerMouseEventContainer},
    {"registerMouseEvents", w_registerMouseEvents},
    {"registerLuaFunctionMouseEvents", w_registerLuaFunctionMouseEvents},
    {"hideMousePointerForGameEnd", w_hideMousePointerForGameEnd},
    {nullptr, nullptr},
};

} // namespace

// Calls the global with no arguments and no results. A null or empty name, no script state, or a
// global that isn't a function makes this a quiet no-op.
void Mouse::callScriptFunction(const char* name)
{
    lua_State* L = g_luaState;
    if (!L || !name || !*name)
        return;
    const int top = lua_gettop(L);
    if (pushGlobalFunction(L, name))
        scriptCallOrDie(L, 0, 0);
    // Restores the caller's stack depth whether or not a function was found and called.
    lua_settop(L, top);
}

// Called only when it is a function: a menu without multiplayer selection simply has none.
void mouseCallMultiplayerSelect(s32 id)
{
    lua_State* L = g_luaState;
    if (!L)
        return;
    const int top = lua_gettop(L);
    if (pushGlobalFunction(L, "menuMultiplayer_Select_Widget")) {
        lua_pushnumber(L, id);
        scriptCallOrDie(L, 1, 0);
    }
    lua_settop(L, top);
}

void mouseCallKeyMapSetColumn(Widget* target, s32 id)
{
    lua_State* L = g_luaState;
    if (!L)
        return;
    const int top = lua_gettop(L);
    if (pushGlobalFunction(L, "menuOptions_KeyMap_SetColumn")) {
        // A widget that is no longer live goes in as null, so the script function still gets two
        // arguments, with the id in second place.
        pushWidget(L, isLiveWidget(target) ? target : nullptr);
        lua_pushnumber(L, id);
        scriptCallOrDie(L, 2, 0);
    }
    lua_settop(L, top);
}

// Makes each table entry a Lua global, then installs the mouse hooks.
void registerMouseLua(lua_State* L)
{
    for (const luaL_Reg* f = kMouseFunctions; f->name; ++f)
        lua_register(L, f->name, f->func);
    installMouseHooks();
}
