// The AI's tuning records. AIStats is per character: how far it sees and hears, how fast it moves,
// how far it strikes and shoots, how far it may stray from home, when it flees. Each species holds
// one (seeded from the program's defaults and its "aiStats" table), each fighting character copies
// its species' and refines it from its object properties and from the tables of the commands it is
// given. AIGeneralSettings is the one record read from the script table "aiGeneralSettings".
#pragma once

#include "core/Types.h"

class LuaRef;
struct lua_State;
namespace zuvo {
class ZUvoGameObject;
}

// An AI statistic: a value kept inside optional bounds. Every statistic starts with both bounds
// off, so values are stored as given.
struct ClampedFloat {
    static constexpr u32 kHasMaximum = 0x1;
    static constexpr u32 kHasMinimum = 0x2;

    // Raised to the minimum first, then lowered to the maximum, each when its bit is set.
    void set(f32 v);
    f32 get() const { return value; }

    u32 flags = 0;
    f32 minimum = 0.0f;
    f32 maximum = 0.0f;
    f32 value = 0.0f;
};

struct AIStats {
    static constexpr int kCommandNameCapacity = 64; // names keep 63 characters

    char defaultSeePlayerAICommand[kCommandNameCapacity] = {};
    ClampedFloat sightRadius;
    ClampedFloat sightConeAngle; // radians; every source gives degrees
    ClampedFloat hearingRadius;
    ClampedFloat speedScale;
    ClampedFloat leapAttackChanceCharging;    // percent
    ClampedFloat leapAttackChanceApproaching; // percent
    ClampedFloat leapAttackAnimCrouchTime;    // seconds
    ClampedFloat attackRadius;
    ClampedFloat timeBetweenNavigations; // seconds
    ClampedFloat doNotGoFurtherThan;     // the leash round the home point
    ClampedFloat projectileTargetRange;
    ClampedFloat cowardChance;            // percent, rolled once per brain
    ClampedFloat cowardBelowHpPercentage; // percent of the hit points
    bool canDoSpecialAttack = false;

    // The program's defaults, which every species starts from: all zero until the script
    // function "setAIDefaults" fills them.
    static AIStats& defaults();

    // A character's object properties (numbers, the cone in degrees, the name, the boolean). The
    // table readers take nothing from a value that is no table.
    static void readFromProperties(AIStats& stats, zuvo::ZUvoGameObject& object);
    // A command's table: every number key read as text and parsed against the current value.
    static void readFromTable(AIStats& stats, const LuaRef& table);
    // A table of plain numbers (a species' "aiStats").
    static void readFromTable2(AIStats& stats, const LuaRef& table);
    // "+n" adds, "-n" subtracts, otherwise the number from the first digit on; no digit keeps it.
    static f32 parseRelative(const char* text, f32 current);
};

// Registers the script function "setAIDefaults" (one table of plain numbers, read into
// AIStats::defaults(); returns nothing) as a global of the script state.
void registerAIDefaultsFunction(lua_State* L);

struct AIGeneralSettings {
    f32 groupAttackRadiusMin = 0.0f;
    f32 groupAttackRadiusMax = 0.0f;
    f32 groupAttackRadiusMinCameraDistance = 0.0f;
    f32 groupAttackRadiusMaxCameraDistance = 0.0f;
    f32 groupAttackPlayerMoveRadius = 0.0f;
    s32 groupAttackNumberOfSequencedEnemies = 1;
    f32 groupAttackSequenceInterval = 0.0f;
    f32 groupAttackStaggerTime = 0.0f;
    f32 rangedAttackMinimumDistanceFromTarget = 0.0f;
    f32 rangedAttackAnimTurnTime = 0.0f;
    bool rangedAttackUseVelocityPrediction = false;
    f32 rangedAttackAccuracyRange = 0.0f;
    f32 rangedAttackAccuracyRangeDistance = 0.0f;
    f32 leapAttackEnemySearchRange = 0.0f;
    s32 leapAttackMaxNearbyEnemies = 0;
    f32 specialGuardRadiusShieldWitch = 0.0f;
    f32 specialGuardRadiusShieldKnight = 0.0f;
    f32 specialGuardRadiusPrinceAldric = 0.0f;
    bool leapAttackEnabled = true;

    // The one record, read from "aiGeneralSettings" on the first call (a missing table, or no
    // script state yet, gives the defaults). The two counts take their numbers truncated toward
    // zero, the leap's search range a whole number.
    static AIGeneralSettings& instance();
    // Reads the table again (tests; a new script state).
    static void reload();
};
