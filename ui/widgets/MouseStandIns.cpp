/*
 * Supplies an empty registration call that leaves the Lua state unchanged.
 */
#include "ui/widgets/MouseStandIns.h"

namespace mouseStub {
void registerMouseLua(lua_State*) {}
} // namespace mouseStub
