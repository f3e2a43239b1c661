// STAND-IN until the game's species (`Species`, with its own "cNewSpecies") exists: the framework's
// "cNewSpecies", which makes a species record from each table a script gives it, and the finding
// of those records by name as characters are made. The game's species and its command replace
// this pair; the records then carry the game's own keys.
#pragma once

struct lua_State;
class ZUvoSpecies;

namespace speciesStandIns {

// Registers "cNewSpecies" (one table; returns nothing) as a global of the script state.
void registerSpeciesCommand(lua_State* L);

// The species of that name, its body and animations loaded the first time it is asked for; null
// when no "cNewSpecies" table has that name.
ZUvoSpecies* createSpecies(const char* name);
// The species of that name as it stands, loaded or not; null when none.
ZUvoSpecies* findSpecies(const char* name);
// Forgets every species; tests use it between runs.
void clearSpecies();

} // namespace speciesStandIns
