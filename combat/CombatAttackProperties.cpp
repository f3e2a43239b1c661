/*
 * Fills one shared table with typed payloads read from the script list, and answers lookups and
 * throw calculations from it. loadList walks the script rows of one linked base character,
 * allocateNewType picks a payload layout by type number, and the record is stored under a composed
 * text key. findAttackProperties rebuilds that key from an attack record and falls back to a
 * default one. The type number is the sole guide to a payload's layout, so a reader must ask for
 * the struct that allocateNewType builds for that type. The two interpolate functions use just the
 * payload handed to them, not the table.
 */
#include "combat/CombatAttackProperties.h"

#include "body/AnimNameTable.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatTables.h"
#include "core/Truncate.h"
#include "script/LuaRef.h"
#include "script/ScriptNumbers.h"

#include <cmath>
#include <unordered_map>

namespace {

using PropertiesTable = std::unordered_map<std::string, std::unique_ptr<CombatAttackProperties>>;

// Built on first use and shared by every function here. Records are held by unique_ptr, so growing
// the table does not move them, and a pointer from findAttackProperties stays good until
// freeAttackProperties.
PropertiesTable& propertiesTable()
{
    static PropertiesTable table;
    return table;
}

Vec3 readVector(const LuaRef& t, const char* key)
{
    static const f32 kZero[3] = {0.0f, 0.0f, 0.0f};
    f32 v[3];
    t.getVector3(key, v, kZero);
    return {v[0], v[1], v[2]};
}

// Shared by types 3 and 6; type 6 passes its own payload, whose base part is filled here. Both
// levels default to 1, which sends interpolateByLevel down its equal-ends branch.
void readThrowKeys(ThrowKeysPayload& p, const LuaRef& t)
{
    p.minDist = t.getFloat("min_dist", 0.0f);
    p.minDir = readVector(t, "min_dir");
    p.minLvl = combat::readInteger(t, "min_lvl", 1);
    p.maxDist = t.getFloat("max_dist", 0.0f);
    p.maxDir = readVector(t, "max_dir");
    p.maxLvl = combat::readInteger(t, "max_lvl", 1);
    p.catchMintime = t.getFloat("catch_mintime", 1.0f);
}

// A missing sub-table gives an empty list, which the spin input later reads as no press. An
// element that reads as 0 still takes its place but names no button there.
std::vector<s32> readIntegerList(const LuaRef& t, const char* key)
{
    std::vector<s32> values;
    LuaRef list;
    if (!combat::subTable(t, key, list))
        return values;
    const int n = list.length();
    for (int i = 0; i < n; ++i)
        values.push_back(scriptInteger(list.getFloatAt(i, 0.0f)));
    return values;
}

// One row describes a payload made of plain numbers. The position of a key is its index in
// ValuesPayload::values, so reordering keys changes what readers of values[0] to values[2] get. A
// null key marks an unused slot.
struct ValueKeys {
    s32 type;
    const char* keys[3];
    f32 defaults[3];
    const char* integerKey;
    const char* textKey;
};

// A type handled by the switch in allocateNewType returns before this list is searched, so a row
// for such a type would have no effect.
constexpr ValueKeys kValueTypes[] = {
    {9, {"maxdist", "distpersecond", nullptr}, {0, 0, 0}, nullptr, nullptr},
    {18, {"minrange", "maxrange", nullptr}, {0, 0, 0}, nullptr, nullptr},
    {19, {"chargelevel", nullptr, nullptr}, {0, 0, 0}, nullptr, nullptr},
    {20, {"maxchargelevel", nullptr, nullptr}, {0, 0, 0}, nullptr, nullptr},
    {24, {"chargelevel", nullptr, nullptr}, {0, 0, 0}, nullptr, nullptr},
    {34, {"time", nullptr, nullptr}, {0, 0, 0}, nullptr, nullptr},
    {35, {"maxtime", "maxradius", nullptr}, {0, 0, 0}, nullptr, "secondaryattack"},
    {38, {"divestart", "diveend", "maxdivespeed"}, {0.0f, 0.1f, 100.0f}, nullptr, nullptr},
    {42, {"maxdist", nullptr, nullptr}, {0, 0, 0}, nullptr, nullptr},
    {43, {"time", "scaler", nullptr}, {0.0f, 0.5f, 0.0f}, nullptr, nullptr},
    {45, {"time", "helpPlayerTime", nullptr}, {0, 0, 0}, nullptr, nullptr},
    {51, {nullptr, nullptr, nullptr}, {0, 0, 0}, "maxattackers", nullptr},
    {52, {"time", nullptr, nullptr}, {0, 0, 0}, nullptr, nullptr},
    {53, {"time", nullptr, nullptr}, {0, 0, 0}, nullptr, nullptr},
    {57, {"distSmashableCutoff", nullptr, nullptr}, {0, 0, 0}, nullptr, nullptr},
};

s32 clampLevel(s32 level, s32 low, s32 high)
{
    if (level < low)
        return low;
    return level > high ? high : level;
}

// The weights are applied as given and not normalised; callers pass t and 1 - t.
Vec3 blend(const Vec3& a, f32 wa, const Vec3& b, f32 wb)
{
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb};
}

} // namespace

// Layouts with vectors, lists or text pairs are built in the switch, and flat number layouts come
// from kValueTypes. A type found in neither gives null, and loadList still stores its record, with
// no data.
std::unique_ptr<AttackPropertyPayload> CombatAttackProperties::allocateNewType(const LuaRef& t, s32 type)
{
    switch (type) {
    case 3: {
        auto p = std::make_unique<ThrowKeysPayload>();
        readThrowKeys(*p, t);
        return p;
    }
    case 6: {
        auto p = std::make_unique<ThrowCarriedPayload>();
        readThrowKeys(*p, t);
        p->timePerLvl = t.getFloat("timeperlvl", 0.0f);
        p->distPerLvl = t.getFloat("distperlvl", 0.0f);
        p->gravity = t.getFloat("gravity", 9.8f);
        return p;
    }
    case 4:
    case 22: {
        auto p = std::make_unique<TextPairPayload>();
        p->first = combat::readText(t, type == 4 ? "animname_run" : "shotfx");
        p->second = combat::readText(t, type == 4 ? "secondaryattack" : "attackdata");
        return p;
    }
    case 12: {
        auto p = std::make_unique<InputPatternPayload>();
        p->tap = readIntegerList(t, "tap");
        p->release = readIntegerList(t, "release");
        p->stick = t.getBool("stick", false);
        p->tapRate = t.getFloat("tap_rate", 0.0f);
        // Degrees become radians here, so a script value of 360 is stored as about 6.283.
        p->spinRate = t.getFloat("spin_rate", 0.0f) * (3.14159265358979f / 180.0f);
        return p;
    }
    case 28:
    case 58: {
        auto p = std::make_unique<DirectionPayload>();
        p->dir = readVector(t, "dir");
        // Only type 58 is scaled to unit length: (0, 3, 4) has squared length 25 and becomes (0,
        // 0.6, 0.8). A zero vector is left alone, which avoids dividing by zero. Type 28 keeps the
        // script's length.
        if (type == 58) {
            const f32 squared = p->dir.x * p->dir.x + p->dir.y * p->dir.y + p->dir.z * p->dir.z;
            if (squared != 0.0f) {
                const f32 inverse = 1.0f / std::sqrt(squared);
                p->dir = {p->dir.x * inverse, p->dir.y * inverse, p->dir.z * inverse};
            }
        }
        p->magnitude = t.getFloat(type == 28 ? "mag" : "force", 0.0f);
        return p;
    }
    case 31:
        return std::make_unique<EffectListPayload>();
    case 40: {
        auto p = std::make_unique<EffectListPayload>();
        LuaRef list;
        if (combat::subTable(t, "data", list)) {
            const int n = list.length();
            for (int i = 0; i < n; ++i) {
                EffectListPayload::Entry entry;
                LuaRef row;
                if (list.getTableAt(i + 1, row)) {
                    entry.loc = combat::readInteger(row, "loc", 0);
                    entry.name = combat::readText(row, "name");
                    entry.flag = combat::readInteger(row, "flag", 0);
                }
                // Pushed even when the row is not a table, so entry positions keep matching the
                // script list; such an entry holds 0, an empty name and 0.
                p->entries.push_back(std::move(entry));
            }
        }
        return p;
    }
    default:
        break;
    }
    for (const ValueKeys& layout : kValueTypes) {
        if (layout.type != type)
            continue;
        auto p = std::make_unique<ValuesPayload>();
        // Slots without a key are set to 0. Type 38 without "diveend" gets 0.1 in values[1], while
        // type 51 leaves all three at 0 and fills just the integer.
        for (int i = 0; i < 3; ++i)
            p->values[i] = layout.keys[i] ? t.getFloat(layout.keys[i], layout.defaults[i]) : 0.0f;
        if (layout.integerKey)
            p->integer = combat::readInteger(t, layout.integerKey, 0);
        if (layout.textKey)
            p->text = combat::readText(t, layout.textKey);
        return p;
    }
    return nullptr;
}

void CombatAttackProperties::loadList(const char* characterName)
{
    const std::string requested(characterName ? characterName : "");
    // Linked characters share one set of records, stored under the base, so the loaded test, the
    // row filter and the key must all use the base and not the requested name.
    const std::string base = resolveLinkedCharacter(requested);
    // The test looks for stored records, so a character with no matching rows is scanned again on
    // each call.
    if (isAttackPropertiesLoaded(base.c_str()))
        return;
    PropertiesTable& table = propertiesTable();
    const LuaRef list = combat::globalTable("combatattackproperties_list");
    for (const combat::TableEntry& entry : combat::entriesOf(list)) {
        const LuaRef& t = entry.value;
        if (!combat::isTable(t) || combat::readText(t, "char") != base)
            continue;
        const s32 type = combat::readInteger(t, "type", 0);
        // The row's "name" must hold the attack's name followed by its variant tag, because
        // findAttackProperties builds its key from those parts. With an empty base and no name,
        // type 12 gives "default12", the key of the fallback lookup.
        std::string key = base + combat::readText(t, "name", "default") + std::to_string(type);
        // On a duplicate key the row met first is kept and later ones are skipped before their
        // payload is built.
        if (table.count(key))
            continue;
        auto record = std::make_unique<CombatAttackProperties>();
        record->type = type;
        record->charKey = base;
        record->data = allocateNewType(t, type);
        // The run animation's name stays in the payload, which outlives the run-time names.
        if (type == 4)
            if (const auto* carry = record->as<TextPairPayload>(); carry && !carry->first.empty())
                registerAnimName(carry->first.c_str(), 0.0f);
        table.emplace(std::move(key), std::move(record));
    }
}

// For character "hero", attack "punch", an empty variant tag and type 12, this tries "heropunch12"
// and then "default12". The result is null when neither exists, and the table keeps ownership of
// what is returned.
const CombatAttackProperties* findAttackProperties(const CombatAttackData& record, s32 type)
{
    const PropertiesTable& table = propertiesTable();
    if (table.empty())
        return nullptr;
    const std::string number = std::to_string(type);
    auto found = table.find(record.charKey + record.name + record.type + number);
    if (found == table.end())
        found = table.find("default" + number);
    return found == table.end() ? nullptr : found->second.get();
}

// Compares with the stored base key and does not resolve links, so pass the base name. Null counts
// as the empty name of the default records.
bool isAttackPropertiesLoaded(const char* characterName)
{
    const char* name = characterName ? characterName : "";
    for (const auto& [key, record] : propertiesTable())
        if (record->charKey == name)
            return true;
    return false;
}

// Destroys every record and payload, so pointers from findAttackProperties must not be used
// afterwards. The type 4 names handed to registerAnimName point into these payloads too. A later
// loadList reads the script again.
void freeAttackProperties()
{
    propertiesTable().clear();
}

int attackPropertiesCount()
{
    return int(propertiesTable().size());
}

// Brings the level into the payload's range, then mixes the two ends. out.level is the clamped
// level.
ThrowReading interpolateByLevel(const ThrowKeysPayload& p, s32 level)
{
    ThrowReading out;
    if (level < p.minLvl)
        level = p.minLvl;
    else if (level > p.maxLvl)
        level = p.maxLvl;
    f32 t = 0.0f;
    if (p.minLvl < p.maxLvl) {
        t = f32(s64(level) / (s64(p.maxLvl) - p.minLvl));
        out.distance = p.minDist * (1.0f - t) + p.maxDist * t;
        out.direction = blend(p.minDir, 1.0f - t, p.maxDir, t);
    } else {
        // With both levels at 1, t is 1 and the result is the min end alone. The differences are
        // taken in 64 bits so that extreme script levels cannot overflow.
        t = p.minLvl == p.maxLvl ? f32(p.minLvl) : f32(s64(level) / (s64(p.minLvl) - p.maxLvl));
        out.distance = p.minDist * t + p.maxDist * (1.0f - t);
        out.direction = blend(p.minDir, t, p.maxDir, 1.0f - t);
    }
    out.level = level;
    return out;
}

// Unlike the version by level, this one starts from a distance and derives the level. The returned
// distance is the input held between minDist and maxDist.
ThrowReading interpolateByDistance(const ThrowKeysPayload& p, f32 d)
{
    ThrowReading out;
    if (d < p.minDist)
        d = p.minDist;
    else if (d > p.maxDist)
        d = p.maxDist;
    const f32 span = p.maxDist - p.minDist;
    // Equal ends (or no number at all) read as the near end.
    f32 t = span != 0.0f ? d / span : 0.0f;
    if (!std::isfinite(t))
        t = 0.0f;
    out.direction = blend(p.minDir, 1.0f - t, p.maxDir, t);
    // Rounds to the nearest level before converting to an integer. Levels 1 and 4 at t = 0.5 give
    // 2.5, which becomes 2 in the default rounding mode, where halves go to the even number.
    const s32 level = truncateToS32(std::nearbyint(f32(p.minLvl) * (1.0f - t) + f32(p.maxLvl) * t));
    // The result stays within 1 to 5 whatever levels the script gives.
    out.level = clampLevel(level, 1, 5);
    out.distance = d;
    return out;
}
