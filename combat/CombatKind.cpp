/*
 * Keeps the Lua tables that scripts declare for species and turns one into a Species object when a
 * name is first asked for. registerTable stores a table, create looks for a built species, then
 * for a table of that name, and appends the new object to a list that owns it. Both lists are
 * function-local statics shared by the static methods, and the table list is reached through
 * liveTables, which ties it to the current g_luaState. A built species finds its body later, in
 * getBody. Tables must be forgotten before their script state closes, while built species last
 * until deleteAll.
 */
#include "combat/CombatKind.h"

#include "body/Critter.h"
#include "combat/CombatTables.h"
#include "core/Log.h"
#include "core/RTTI.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "core/String.h"
#include "gameobject/GameObjectBase.h"
#include "scene/ThingType.h"
#include "script/ScriptState.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr ResourceTag kBodyTag = makeResourceTag("body");

// Binding this reference runs classRecord during static initialisation, so the record exists
// without waiting for a first lookup.
[[maybe_unused]] const fw::RTTI& registeredRecord = Species::classRecord();

// Both lists in declaration and creation order.
std::vector<LuaRef>& speciesTables()
{
    static std::vector<LuaRef> tables;
    return tables;
}
// The script state the tables live in: tables of a state that has since closed are dropped
// without releasing, their slots now belonging to nobody (or to another state).
lua_State*& tablesState()
{
    static lua_State* state = nullptr;
    return state;
}

std::vector<LuaRef>& liveTables()
{
    std::vector<LuaRef>& tables = speciesTables();
    // Checked on each access, so a new script state is noticed by whichever call comes first. The
    // references are blanked before clear because destroying them would otherwise release slots in
    // the wrong state.
    if (tablesState() != g_luaState) {
        for (LuaRef& table : tables)
            table.ref = kLuaNoRef;
        tables.clear();
        tablesState() = g_luaState;
    }
    return tables;
}

// Holding pointers lets the vector grow without moving a species, so what find and create return
// stays valid until deleteAll.
std::vector<std::unique_ptr<Species>>& speciesList()
{
    static std::vector<std::unique_ptr<Species>> list;
    return list;
}

} // namespace

bool Species::createOnDeclare = false;

const fw::RTTI& Species::classRecord()
{
    static const fw::RTTI record("Species", "zuvo::ZUvoSpecies");
    return record;
}

Species::Species(const LuaRef& table) : ZUvoSpecies(table)
{
    aiStats = AIStats::defaults();
    LuaRef stats;
    if (combat::subTable(table, "aiStats", stats))
        AIStats::readFromTable2(aiStats, stats);
    isProjectile = table.getBool("isProjectile", false);
    startWithSuperShield = table.getBool("startWithSuperShield", false);
    // The super shield implies the plain one, so it has to be read first: super true and plain
    // false still gives startWithShield true.
    startWithShield = table.getBool("startWithShield", false) || startWithSuperShield;
    flightHeight = table.getFloat("flightHeight", 0.0f);
    doNotUseNavmesh = table.getBool("doNotUseNavmesh", false);
    isPlayerCharType = table.getBool("isPlayerCharType", false);
    playFootsteps = table.getBool("playFootsteps", false);
    zoomInDownShift = table.getBool("zoomInDownShift", false);
    contactType = combat::readInteger(table, "contactType", 0);
    effectHeight = table.getFloat("effectHeight", 0.0f);
    bodyResolved = false;
    // A lower bound: 0.4 becomes 1, 2.5 stays.
    if (shadowSize <= 1.0f)
        shadowSize = 1.0f;
}

Species::~Species() = default;

const void* Species::getBody()
{
    // The cached body counts only while the resource manager still returns the same pointer for
    // its path; otherwise load runs again.
    if (bodyResolved) {
        char path[kNameCapacity + 16];
        std::snprintf(path, sizeof path, "characters/%s", name);
        if (ResourceManager::find(path, kBodyTag) == body)
            return body;
    }
    bodyResolved = true;
    load();
    return body;
}

Species* Species::find(const char* wanted)
{
    if (!wanted)
        return nullptr;
    for (const auto& species : speciesList())
        if (species && std::strcmp(species->name, wanted) == 0)
            return species.get();
    return nullptr;
}

const Species* Species::of(const ZUvoSpecies* species)
{
    // The record check is what makes the downcast below valid; a plain framework species yields
    // null.
    if (!species || !fw::RTTI::isA(&species->getClassRecord(), &classRecord()))
        return nullptr;
    return static_cast<const Species*>(species);
}

const Species* Species::ofObject(const fw::GameObjectBase* object)
{
    const ZUvoCritter* body = object ? object->getCritter() : nullptr;
    return body ? of(body->species) : nullptr;
}

Species* Species::create(const char* wanted)
{
    if (!wanted)
        return nullptr;
    if (Species* existing = find(wanted))
        return existing;
    // Only the first table of a name builds: a second would make a twin no lookup ever finds.
    for (const LuaRef& table : liveTables()) {
        const char* tableName = table.getString("name", "");
        if (tableName && std::strcmp(tableName, wanted) == 0) {
            // The constructor finishes before the list changes, so back() is the species just
            // built.
            speciesList().push_back(std::make_unique<Species>(table));
            return speciesList().back().get();
        }
    }
    return nullptr;
}

void Species::deleteAll()
{
    speciesList().clear();
}

int Species::count()
{
    return int(speciesList().size());
}

void Species::registerTable(const LuaRef& table)
{
    auto& tables = liveTables();
    if (tables.capacity() < 100)
        tables.reserve(100);
    // A number passes as well as a string, since Lua can convert it to text.
    const int kind = table.kindOf("name");
    if (kind != kLuaKindString && kind != kLuaKindNumber) {
        logPrintf("cNewSpecies: a species table without a name is skipped\n");
        return;
    }
    // A fixed buffer: a read that raises (a script's own table) unwinds past this frame.
    const FixedString<ThingType::kNameCapacity> speciesName(table.getString("name", ""));
    if (findSpeciesByName(speciesName.c_str()))
        return;
    // Stored before create runs, because create finds its table by searching this list.
    tables.push_back(table);
    if (createOnDeclare)
        create(speciesName.c_str());
}

void Species::forgetTables()
{
    // Must run while the state is still open: after g_luaState has changed, liveTables has already
    // dropped the references unreleased.
    liveTables().clear();
}

int Species::tableCount()
{
    return int(liveTables().size());
}
