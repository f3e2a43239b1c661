/*
 * Fills the AI tuning records from object properties and script tables. One key table drives the
 * three character readers: each starts from a statistic's current value, in the source's unit, and
 * stores the result through its bounds, so successive reads refine the same record. Command tables
 * are read as text that may adjust the current value, while the other two sources give plain
 * numbers. The command name and the special attack flag follow the numbers. The general settings
 * are instead rebuilt from their member defaults on each read and kept in a single shared record.
 */
#include "ai/stats/AIStats.h"

#include "core/Truncate.h"
#include "gameobject/ZUvoGameObject.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"

#include <lua.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr f32 kRadiansPerDegree = 0.0174533f;
constexpr f32 kDegreesPerRadian = 57.2958f;

// The numeric statistics by key, in the record's order. The cone is stored in radians and read in
// degrees; the command tables leave the crouch time alone.
struct NumberKey {
    const char* key;
    // A pointer to member, so one row serves whichever AIStats a reader is given.
    ClampedFloat AIStats::*field;
    bool degrees;
    bool readFromCommandTables;
};

// The three readers loop over these rows, so a new numeric statistic needs a row here to be read
// at all.
constexpr NumberKey kNumberKeys[] = {
    {"sightRadius", &AIStats::sightRadius, false, true},
    {"sightConeAngle", &AIStats::sightConeAngle, true, true},
    {"hearingRadius", &AIStats::hearingRadius, false, true},
    {"speedScale", &AIStats::speedScale, false, true},
    {"leapAttackChanceCharging", &AIStats::leapAttackChanceCharging, false, true},
    {"leapAttackChanceApproaching", &AIStats::leapAttackChanceApproaching, false, true},
    {"leapAttackAnimCrouchTime", &AIStats::leapAttackAnimCrouchTime, false, false},
    {"attackRadius", &AIStats::attackRadius, false, true},
    {"timeBetweenNavigations", &AIStats::timeBetweenNavigations, false, true},
    {"doNotGoFurtherThan", &AIStats::doNotGoFurtherThan, false, true},
    {"projectileTargetRange", &AIStats::projectileTargetRange, false, true},
    {"cowardChance", &AIStats::cowardChance, false, true},
    {"cowardBelowHpPercentage", &AIStats::cowardBelowHpPercentage, false, true},
};

constexpr const char* kNameKey = "defaultSeePlayerAICommand";
constexpr const char* kSpecialAttackKey = "canDoSpecialAttack";

// The value as its source gives it: the cone in degrees, the others as stored.
f32 sourceValue(const NumberKey& entry, const ClampedFloat& stat)
{
    return entry.degrees ? stat.get() * kDegreesPerRadian : stat.get();
}

// Any bounds are applied after the conversion, so those of the cone are in radians: 90 degrees
// reach set as about 1.5708.
void storeSourceValue(const NumberKey& entry, ClampedFloat& stat, f32 value)
{
    stat.set(entry.degrees ? value * kRadiansPerDegree : value);
}

// Copies at most 63 characters and the terminator; null gives the empty name.
void copyName(char (&out)[AIStats::kCommandNameCapacity], const char* name)
{
    // readFromProperties offers the record's own buffer as the fallback; when that pointer comes
    // back, the name is already in place.
    if (name == out)
        return;
    if (!name) {
        out[0] = '\0';
        return;
    }
    std::size_t length = 0;
    // The loop ends at length 63 at the latest, which leaves out[63] for the terminator; a longer
    // name is cut without notice.
    while (length + 1 < sizeof(out) && name[length])
        ++length;
    // memmove, unlike memcpy, also allows a name that overlaps the buffer.
    std::memmove(out, name, length);
    out[length] = '\0';
}

// A table reference: the readers take nothing from any other value, which a keyed read would
// raise an indexing error on.
bool holdsTable(const LuaRef& table)
{
    if (table.empty() || !g_luaState)
        return false;
    // The value is pushed only to look at its type; the pop leaves the stack as it was.
    lua_State* L = LuaRef::readingStack();
    table.push(L);
    const bool isTable = lua_istable(L, -1);
    lua_pop(L, 1);
    return isTable;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The decimal number at text: leading spaces, a sign, digits with a fraction and an exponent,
// stopping at the first character that does not fit; 0 when no number starts there.
f64 readDecimal(const char* text)
{
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    // Digits on either side of the point count, so ".5" and "5." are numbers while "." or a lone
    // sign reads as 0.
    bool digits = false;
    while (isDigit(*p)) {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        ++p;
        while (isDigit(*p)) {
            ++p;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    if (*p == 'e' || *p == 'E') {
        // The exponent is examined through its own pointer, and p moves only once a digit is
        // found: "2e+" ends before the e and reads as 2.
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (isDigit(*exponent)) {
            p = exponent;
            while (isDigit(*p))
                ++p;
        }
    }
    // Only the decimal span reaches the library's reader, which would also take hexadecimal
    // digits and the names of infinity.
    const std::string span(start, std::size_t(p - start));
    return std::strtod(span.c_str(), nullptr);
}

} // namespace

// The maximum is applied last and so wins over a minimum above it: with minimum 10, maximum 5 and
// both bits set, 7 is stored as 5. A NaN fails both comparisons and is stored as it is.
void ClampedFloat::set(f32 v)
{
    if ((flags & kHasMinimum) && v < minimum)
        v = minimum;
    if ((flags & kHasMaximum) && v > maximum)
        v = maximum;
    value = v;
}

// Callers share this one mutable block, so a write through the reference changes what later
// callers copy.
AIStats& AIStats::defaults()
{
    static AIStats block;
    return block;
}

void AIStats::readFromProperties(AIStats& stats, zuvo::ZUvoGameObject& object)
{
    for (const NumberKey& entry : kNumberKeys) {
        ClampedFloat& stat = stats.*entry.field;
        storeSourceValue(entry, stat, object.getPropFloat(entry.key, sourceValue(entry, stat)));
    }
    copyName(stats.defaultSeePlayerAICommand,
             object.getPropString(kNameKey, stats.defaultSeePlayerAICommand));
    stats.canDoSpecialAttack = object.getPropBool(kSpecialAttackKey, stats.canDoSpecialAttack);
}

void AIStats::readFromTable(AIStats& stats, const LuaRef& table)
{
    if (!holdsTable(table))
        return;
    for (const NumberKey& entry : kNumberKeys) {
        if (!entry.readFromCommandTables)
            continue;
        ClampedFloat& stat = stats.*entry.field;
        // With the cone at 90 degrees, the text "+10" gives 100, stored as about 1.7453 radians.
        // The empty fallback holds no digit, so parseRelative returns the current value.
        storeSourceValue(entry, stat,
                         parseRelative(table.getString(entry.key, ""), sourceValue(entry, stat)));
    }
    // The fallback is the empty string, not the current name as in readFromProperties, so falling
    // back clears the name.
    copyName(stats.defaultSeePlayerAICommand, table.getString(kNameKey, ""));
    stats.canDoSpecialAttack = table.getBool(kSpecialAttackKey, stats.canDoSpecialAttack);
}

// The readFromCommandTables column is not consulted here, so the crouch time is read as well. Each
// number falls back on its current value, which lets a table list just the numbers it changes.
void AIStats::readFromTable2(AIStats& stats, const LuaRef& table)
{
    if (!holdsTable(table))
        return;
    for (const NumberKey& entry : kNumberKeys) {
        ClampedFloat& stat = stats.*entry.field;
        storeSourceValue(entry, stat, table.getFloat(entry.key, sourceValue(entry, stat)));
    }
    copyName(stats.defaultSeePlayerAICommand, table.getString(kNameKey, ""));
    stats.canDoSpecialAttack = table.getBool(kSpecialAttackKey, stats.canDoSpecialAttack);
}

// With current 10, "+5" gives 15, "-2.5" gives 7.5, "x20" gives 20, and "" or "none" leaves 10. A
// leading minus subtracts, so a text cannot state an absolute negative value.
f32 AIStats::parseRelative(const char* text, f32 current)
{
    if (!text)
        return current;
    if (text[0] == '+')
        return current + f32(readDecimal(text + 1));
    if (text[0] == '-')
        return current - f32(readDecimal(text + 1));
    const char* p = text;
    while (*p && !isDigit(*p))
        ++p;
    if (!*p)
        return current;
    return f32(readDecimal(p));
}

namespace {

// Starts from a fresh record, so a key that is gone when the table is read again returns to its
// member default instead of keeping the value read earlier.
AIGeneralSettings readGeneralSettings()
{
    AIGeneralSettings settings;
    if (g_luaState) {
        LuaRef table;
        table.setGlobals();
        if (table.descend("aiGeneralSettings")) {
            AIGeneralSettings& s = settings;
            s.groupAttackRadiusMin = table.getFloat("groupAttackRadiusMin", s.groupAttackRadiusMin);
            s.groupAttackRadiusMax = table.getFloat("groupAttackRadiusMax", s.groupAttackRadiusMax);
            s.groupAttackRadiusMinCameraDistance =
                table.getFloat("groupAttackRadiusMinCameraDistance", s.groupAttackRadiusMinCameraDistance);
            s.groupAttackRadiusMaxCameraDistance =
                table.getFloat("groupAttackRadiusMaxCameraDistance", s.groupAttackRadiusMaxCameraDistance);
            s.groupAttackPlayerMoveRadius =
                table.getFloat("groupAttackPlayerMoveRadius", s.groupAttackPlayerMoveRadius);
            // The count passes through a float both ways: the default 1 goes in as 1.0, and a
            // table value of 2.9 comes out as 2.
            s.groupAttackNumberOfSequencedEnemies = truncateToS32(table.getFloat(
                "groupAttackNumberOfSequencedEnemies", f32(s.groupAttackNumberOfSequencedEnemies)));
            s.groupAttackSequenceInterval =
                table.getFloat("groupAttackSequenceInterval", s.groupAttackSequenceInterval);
            s.groupAttackStaggerTime = table.getFloat("groupAttackStaggerTime", s.groupAttackStaggerTime);
            s.rangedAttackMinimumDistanceFromTarget = table.getFloat("rangedAttackMinimumDistanceFromTarget",
                                                                     s.rangedAttackMinimumDistanceFromTarget);
            s.rangedAttackAnimTurnTime =
                table.getFloat("rangedAttackAnimTurnTime", s.rangedAttackAnimTurnTime);
            s.rangedAttackUseVelocityPrediction =
                table.getBool("rangedAttackUseVelocityPrediction", s.rangedAttackUseVelocityPrediction);
            s.rangedAttackAccuracyRange =
                table.getFloat("rangedAttackAccuracyRange", s.rangedAttackAccuracyRange);
            s.rangedAttackAccuracyRangeDistance =
                table.getFloat("rangedAttackAccuracyRangeDistance", s.rangedAttackAccuracyRangeDistance);
            // Truncated like the counts, but the field stays a float: 7.8 is stored as 7.0.
            s.leapAttackEnemySearchRange =
                std::trunc(table.getFloat("leapAttackEnemySearchRange", s.leapAttackEnemySearchRange));
            s.leapAttackMaxNearbyEnemies = truncateToS32(
                table.getFloat("leapAttackMaxNearbyEnemies", f32(s.leapAttackMaxNearbyEnemies)));
            s.specialGuardRadiusShieldWitch =
                table.getFloat("specialGuardRadiusShieldWitch", s.specialGuardRadiusShieldWitch);
            s.specialGuardRadiusShieldKnight =
                table.getFloat("specialGuardRadiusShieldKnight", s.specialGuardRadiusShieldKnight);
            s.specialGuardRadiusPrinceAldric =
                table.getFloat("specialGuardRadiusPrinceAldric", s.specialGuardRadiusPrinceAldric);
        }
    }
    // Set after the table has been read and without asking it, so no key there can switch this
    // off.
    settings.leapAttackEnabled = true;
    return settings;
}

} // namespace

// A first call made before the script state exists settles on the defaults, which then stay until
// reload is called.
AIGeneralSettings& AIGeneralSettings::instance()
{
    static AIGeneralSettings settings = readGeneralSettings();
    return settings;
}

// Assigns into the existing record, so references taken from instance earlier stay valid and see
// the new values. When this is the first use of the record, the table is read twice.
void AIGeneralSettings::reload()
{
    instance() = readGeneralSettings();
}
