// The game's "cNewSpecies": registers a species table, from which the species is built on demand.
#include "combat/CombatKind.h"

#include <lua.hpp>

namespace {

int w_cNewSpecies(lua_State* L)
{
    if (!lua_istable(L, 1))
        return 0;
    lua_pushvalue(L, 1);
    lua_State* previous = LuaRef::setReadingStack(L);
    {
        const LuaRef table = LuaRef::fromTop(L);
        Species::registerTable(table);
    }
    LuaRef::setReadingStack(previous);
    return 0;
}

} // namespace

void registerSpeciesCommand(lua_State* L)
{
    lua_register(L, "cNewSpecies", w_cNewSpecies);
}
