/*
 * Supplies three registration calls with empty bodies, leaving the Lua state untouched.
 */
#include "script/commands/ScriptUtilityStandIns.h"

namespace uiScriptStub {
void registerUIManagerLua(lua_State*) {}
void registerWidgetLuaGlobals(lua_State*) {}
void registerMouseLua(lua_State*) {}
} // namespace uiScriptStub
