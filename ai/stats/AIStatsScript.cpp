// The script function "setAIDefaults": the program's default AI statistics, which every species
// copies before reading its own "aiStats".
#include "ai/stats/AIStats.h"

#include "script/LuaRef.h"

#include <lua.hpp>

namespace {

int w_setAIDefaults(lua_State* L)
{
    if (!lua_istable(L, 1))
        return 0;
    lua_pushvalue(L, 1);
    lua_State* previous = LuaRef::setReadingStack(L);
    {
        const LuaRef table = LuaRef::fromTop(L);
        AIStats::readFromTable2(AIStats::defaults(), table);
    }
    LuaRef::setReadingStack(previous);
    return 0;
}

} // namespace

void registerAIDefaultsFunction(lua_State* L)
{
    lua_register(L, "setAIDefaults", w_setAIDefaults);
}
