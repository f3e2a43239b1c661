// The script function "setAIDefaults": the program's default AI statistics, which every species
// copies before reading its own "aiStats".
#include "ai/stats/AIStats.h"

#include "script/LuaRef.h"
#include "script/ScriptCommand.h"

#include <lua.hpp>

namespace {

// The defaults change only once the whole table has been read: a read that raises leaves them as
// they were.
int readDefaults(lua_State*, const LuaRef& table)
{
    AIStats stats = AIStats::defaults();
    AIStats::readFromTable2(stats, table);
    AIStats::defaults() = stats;
    return 0;
}

int w_setAIDefaults(lua_State* L)
{
    if (!lua_istable(L, 1))
        return 0;
    lua_settop(L, 1);
    return runScriptCommand(L, readDefaults);
}

} // namespace

void registerAIDefaultsFunction(lua_State* L)
{
    lua_register(L, "setAIDefaults", w_setAIDefaults);
}
