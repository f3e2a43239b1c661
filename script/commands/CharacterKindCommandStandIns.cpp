#include "script/commands/CharacterKindCommandStandIns.h"

#include "body/CharacterKind.h"
#include "core/Log.h"
#include "script/LuaRef.h"

#include <lua.hpp>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct HeldSpecies {
    std::unique_ptr<ZUvoSpecies> species;
    bool loaded = false;
};

// In the order the scripts declared them. The records are read from their tables at once, so
// nothing here refers into a script state that may close before the species go.
std::vector<HeldSpecies>& heldSpecies()
{
    static std::vector<HeldSpecies> list;
    return list;
}

HeldSpecies* findHeld(const char* name)
{
    if (!name)
        return nullptr;
    for (HeldSpecies& held : heldSpecies())
        if (std::strcmp(held.species->name, name) == 0)
            return &held;
    return nullptr;
}

// cNewSpecies(table): a second table of a name already held is ignored, as is anything but a
// table; a table without a name makes no species.
int w_cNewSpecies(lua_State* L)
{
    if (!lua_istable(L, 1))
        return 0;
    lua_pushvalue(L, 1);
    lua_State* previous = LuaRef::setReadingStack(L);
    {
        const LuaRef table = LuaRef::fromTop(L);
        auto species = std::make_unique<ZUvoSpecies>(table);
        if (species->name[0] && !findHeld(species->name))
            heldSpecies().push_back({std::move(species), false});
    }
    LuaRef::setReadingStack(previous);
    return 0;
}

} // namespace

namespace speciesStandIns {

void registerSpeciesCommand(lua_State* L)
{
    lua_register(L, "cNewSpecies", w_cNewSpecies);
}

ZUvoSpecies* createSpecies(const char* name)
{
    HeldSpecies* held = findHeld(name);
    if (!held) {
        if (name && name[0])
            logPrintf("Species \"%s\" has no cNewSpecies table\n", name);
        return nullptr;
    }
    if (!held->loaded) {
        held->species->load();
        held->loaded = true;
    }
    return held->species.get();
}

ZUvoSpecies* findSpecies(const char* name)
{
    HeldSpecies* held = findHeld(name);
    return held ? held->species.get() : nullptr;
}

void clearSpecies()
{
    heldSpecies().clear();
}

} // namespace speciesStandIns
