// The game's species: the framework's species record with the game's own keys (projectiles,
// shields, flight height, navigation, the player-character flag, footsteps, contact type), its AI
// statistics and the lazy re-resolution of its body. Scripts declare species with "cNewSpecies";
// the tables are kept for the run and species are built from them on demand by name.
#pragma once

#include "ai/stats/AIStats.h"
#include "body/CharacterKind.h"
#include "script/LuaRef.h"

struct lua_State;
namespace fw {
class GameObjectBase;
}

class Species : public ZUvoSpecies {
public:
    explicit Species(const LuaRef& table);
    ~Species() override;

    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "Species" under "zuvo::ZUvoSpecies"

    // The game species of a body's species record; null for null and for a framework species.
    static const Species* of(const ZUvoSpecies* species);
    // The same for the character body of a game object.
    static const Species* ofObject(const fw::GameObjectBase* object);

    // The body: loaded (with the animation table) on the first call, and again whenever the
    // resource manager holds another body under "characters/<name>".
    const void* getBody();

    // Builds the species of that name from the first registered table of the name, unless one
    // exists already; null when no table has the name.
    static Species* create(const char* name);
    // The built species of that name, or null.
    static Species* find(const char* name);
    // Deletes every built species; the tables stay.
    static void deleteAll();
    static int count();
    // Registers a species table as "cNewSpecies" does (a table without a name is skipped).
    static void registerTable(const LuaRef& table);
    // Releases every registered table; the script state they live in is about to close.
    static void forgetTables();
    static int tableCount();

    // When set, "cNewSpecies" builds its species at once. Nothing sets it.
    static bool createOnDeclare;

    bool bodyResolved = false;
    bool isProjectile = false;
    bool startWithShield = false;
    bool startWithSuperShield = false;
    f32 flightHeight = 0.0f;
    bool isPlayerCharType = false;
    bool playFootsteps = false;
    bool zoomInDownShift = false;
    s32 contactType = 0;
    f32 effectHeight = 0.0f; // "effectHeight": attack effects at the centre or spine rise this much
    AIStats aiStats;
};

// Registers the game's "cNewSpecies" (one table; returns nothing) as a global of the script state.
void registerSpeciesCommand(lua_State* L);
