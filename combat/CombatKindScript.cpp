// The game's "cNewSpecies": registers a species table, from which the species is built on demand.
#include "combat/CombatKind.h"

#include "script/ScriptCommand.h"

#include <lua.hpp>

namespace {

int registerSpecies(lua_State*, const LuaRef& table)
{
    Species::registerTable(table);
    return 0;
}

int w_cNewSpecies(lua_State* L)
{
    if (!lua_istable(L, 1))
        return 0;
    lua_settop(L, 1);
    return runScriptCommand(L, registerSpecies);
}

} // namespace

void registerSpeciesCommand(lua_State* L)
{
    lua_register(L, "cNewSpecies", w_cNewSpecies);
}
