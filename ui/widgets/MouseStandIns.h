// STAND-IN for what the menus ask of the front-end mouse, which is not built yet: its script
// globals (the mouse event containers and region registrations). It registers nothing; the
// mouse's own work replaces this namespace and fills the UI manager's mouse hooks
// (uiMouseHooks), which until then stay empty, so draw and handleInput skip the mouse.
#pragma once

struct lua_State;

namespace mouseStub {
void registerMouseLua(lua_State* L);
} // namespace mouseStub
