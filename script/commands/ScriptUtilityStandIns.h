// --- STAND-INS --------------------------------------------------------------------------------
// What the script utility functions ask of work not built yet: the script registrations of the
// user-interface manager (UIManager::registerLua), of the widget globals (registerWidgetLuaGlobals)
// and of the mouse (Mouse::registerLua), which register nothing yet. The user interface's own
// work replaces this namespace.
#pragma once

struct lua_State;

namespace uiScriptStub {
void registerUIManagerLua(lua_State* L);
void registerWidgetLuaGlobals(lua_State* L);
void registerMouseLua(lua_State* L);
} // namespace uiScriptStub
