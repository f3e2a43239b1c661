// The AI's tuning records: the clamped statistic, the relative text parse, the three readers of a
// character's statistics, the general settings table and the script function that fills the
// program's defaults.
#include "ai/stats/AIStats.h"

#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoGameObject.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <string>

namespace {

// Cone angles are read in degrees and stored in radians. The round trip costs some precision, and
// literals such as 1.5708 are rounded, so they are compared within this many radians.
constexpr f32 kConeTolerance = 1e-4f;

TEST(ClampedFloat, ClampsToTheBoundsWhoseBitsAreSet)
{
    // The bounds are filled in on every row, but a bound counts only when its bit is set: with
    // flags 0, 7 stays 7 despite a maximum of 5. In the crossed row 3 rises to 5 and then drops to
    // 2; lowering first would give 5.
    const struct {
        u32 flags;
        f32 minimum, maximum, given, stored;
    } cases[] = {
        {0, 2.0f, 5.0f, 7.0f, 7.0f},
        {0, 2.0f, 5.0f, -1.0f, -1.0f},
        {ClampedFloat::kHasMinimum, 2.0f, 5.0f, 1.0f, 2.0f},
        {ClampedFloat::kHasMinimum, 2.0f, 5.0f, 7.0f, 7.0f},
        {ClampedFloat::kHasMaximum, 2.0f, 5.0f, 7.0f, 5.0f},
        {ClampedFloat::kHasMaximum, 2.0f, 5.0f, 1.0f, 1.0f},
        {ClampedFloat::kHasMinimum | ClampedFloat::kHasMaximum, 2.0f, 5.0f, 7.0f, 5.0f},
        {ClampedFloat::kHasMinimum | ClampedFloat::kHasMaximum, 2.0f, 5.0f, 1.0f, 2.0f},
        {ClampedFloat::kHasMinimum | ClampedFloat::kHasMaximum, 2.0f, 5.0f, 3.0f, 3.0f},
        // Crossed bounds: raised to the minimum first, then lowered to the maximum.
        {ClampedFloat::kHasMinimum | ClampedFloat::kHasMaximum, 5.0f, 2.0f, 3.0f, 2.0f},
    };
    for (const auto& c : cases) {
        ClampedFloat stat;
        stat.flags = c.flags;
        stat.minimum = c.minimum;
        stat.maximum = c.maximum;
        stat.set(c.given);
        EXPECT_EQ(stat.get(), c.stored) << "flags " << c.flags << ", set " << c.given;
    }
}

TEST(AIStatsParseRelative, SignsAreRelativeAndOtherTextIsReadFromItsFirstDigit)
{
    // A leading sign adds the number after it to the current value or subtracts it; without one,
    // everything up to the first digit is skipped and the number replaces the value. So "-3" gives
    // 10 - 3 = 7, "x-3" gives 3 and "+-2" gives 10 + (-2) = 8. Text without a number leaves 10.
    const struct {
        const char* text;
        f32 result; // on a current value of 10
    } cases[] = {
        {"+2", 12.0f},
        {"-2", 8.0f},
        {"7", 7.0f},
        {"abc", 10.0f},
        {"", 10.0f},
        {nullptr, 10.0f},
        {".5", 5.0f},  // the point is skipped with the other characters before the digit
        {"-3", 7.0f},  // a negative value cannot be written: the sign subtracts
        {"x-3", 3.0f}, // nor after a prefix, whose sign is skipped too
        {"+1.5", 11.5f},
        {"-1.5", 8.5f},
        {"+ 2", 12.0f}, // spaces before the number are read over
        {"+", 10.0f},   // no number adds nothing
        {"+abc", 10.0f},
        {"+-2", 8.0f}, // the number after the sign may carry its own
        {"12abc", 12.0f},
        {"range 4.25m", 4.25f},
        {"1e1", 10.0f},
        {"2.5e", 2.5f},  // an exponent without
                         // digits is no part of the
                         // number
        {"0x10", 0.0f},  // decimal only
        {"inf", 10.0f},  // no digit at all
        {"+inf", 10.0f}, // no decimal number after the sign
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(AIStats::parseRelative(c.text, 10.0f), c.result) << (c.text ? c.text : "null");
}

// A fresh script state per test, with the program's defaults and the general settings restored
// afterwards.
class AIStatsScript : public testing::Test {
protected:
    void SetUp() override
    {
        // The script state is a global, so one left open by an earlier test is closed before a new
        // one is created.
        if (g_luaState)
            closeScriptState();
        createScriptState();
        savedDefaults = AIStats::defaults();
    }
    void TearDown() override
    {
        AIStats::defaults() = savedDefaults;
        closeScriptState();
        // Comes after the state is closed, so the settings cannot pick up an aiGeneralSettings
        // table the test has left there.
        AIGeneralSettings::reload();
    }

    // The value of a script expression, as a reference (nil included).
    static LuaRef table(const char* code)
    {
        // An empty string from runScript means no error. EXPECT is used because ASSERT returns
        // without a value, which a function returning a LuaRef cannot do.
        EXPECT_EQ(runScript(g_luaState, (std::string("t = ") + code).c_str()), "");
        lua_getglobal(g_luaState, "t");
        return LuaRef::fromTop(g_luaState);
    }

    // A record with every statistic set, the cone to 90 degrees.
    static AIStats seeded()
    {
        // Every number differs from zero and the flag is true, so a reader that clears something
        // it should keep is noticed.
        AIStats stats;
        stats.sightRadius.set(10.0f);
        // In radians, as the records store it; the tables and properties give degrees.
        stats.sightConeAngle.set(1.5708f);
        stats.hearingRadius.set(10.0f);
        stats.speedScale.set(1.0f);
        stats.leapAttackChanceCharging.set(10.0f);
        stats.leapAttackChanceApproaching.set(20.0f);
        stats.leapAttackAnimCrouchTime.set(0.5f);
        stats.attackRadius.set(1.5f);
        stats.timeBetweenNavigations.set(1.0f);
        stats.doNotGoFurtherThan.set(40.0f);
        stats.projectileTargetRange.set(12.0f);
        stats.cowardChance.set(30.0f);
        stats.cowardBelowHpPercentage.set(25.0f);
        std::snprintf(stats.defaultSeePlayerAICommand, sizeof stats.defaultSeePlayerAICommand, "%s",
                      "seekAndDestroy");
        stats.canDoSpecialAttack = true;
        return stats;
    }

    AIStats savedDefaults;
};

TEST_F(AIStatsScript, ACommandTableReadsEveryValueAsTextAgainstTheCurrentOne)
{
    AIStats stats = seeded();
    // Each text goes through the relative parse against its seeded value: "+2" on 10 gives 12,
    // "-3" on 20 gives 17, "-0.25" on 1 gives 0.75, and ".5" gives 5 because the point is skipped.
    AIStats::readFromTable(stats, table(R"({
        sightRadius = "+2", hearingRadius = 7, speedScale = "abc", attackRadius = "",
        leapAttackChanceCharging = ".5", leapAttackChanceApproaching = "-3",
        leapAttackAnimCrouchTime = "9", timeBetweenNavigations = "-0.25", doNotGoFurtherThan = 12.5,
        projectileTargetRange = "+0.5", cowardChance = "0", cowardBelowHpPercentage = false,
        sightConeAngle = "+10" })"));
    EXPECT_FLOAT_EQ(stats.sightRadius.get(), 12.0f);
    EXPECT_FLOAT_EQ(stats.hearingRadius.get(), 7.0f) << "a number reads as its text";
    EXPECT_FLOAT_EQ(stats.speedScale.get(), 1.0f);
    EXPECT_FLOAT_EQ(stats.attackRadius.get(), 1.5f);
    EXPECT_FLOAT_EQ(stats.leapAttackChanceCharging.get(), 5.0f);
    EXPECT_FLOAT_EQ(stats.leapAttackChanceApproaching.get(), 17.0f);
    EXPECT_FLOAT_EQ(stats.leapAttackAnimCrouchTime.get(), 0.5f) << "command tables leave it alone";
    EXPECT_FLOAT_EQ(stats.timeBetweenNavigations.get(), 0.75f);
    EXPECT_FLOAT_EQ(stats.doNotGoFurtherThan.get(), 12.5f);
    EXPECT_FLOAT_EQ(stats.projectileTargetRange.get(), 12.5f);
    // "0" is a value like any other and replaces the 30; text without a number would keep it.
    EXPECT_FLOAT_EQ(stats.cowardChance.get(), 0.0f);
    EXPECT_FLOAT_EQ(stats.cowardBelowHpPercentage.get(), 25.0f) << "a boolean has no text";
    // The sign works on degrees: the stored 1.5708 becomes 90, 10 are added, and 100 degrees go
    // back as 1.74533 radians. Adding 10 to the radians would be far off.
    EXPECT_NEAR(stats.sightConeAngle.get(), 1.74533f, kConeTolerance) << "90 degrees and 10 more";
    EXPECT_STREQ(stats.defaultSeePlayerAICommand, "") << "a missing name empties it";
    EXPECT_TRUE(stats.canDoSpecialAttack) << "a missing flag keeps it";
}

TEST_F(AIStatsScript, ACommandTableWithNoKeysKeepsTheValuesButNotTheName)
{
    AIStats stats = seeded();
    AIStats::readFromTable(stats, table("{ canDoSpecialAttack = false }"));
    const AIStats before = seeded();
    // Compared exactly, as a missing key leaves these values unchanged to the last bit; the cone
    // gets a tolerance.
    EXPECT_EQ(stats.sightRadius.get(), before.sightRadius.get());
    EXPECT_EQ(stats.cowardChance.get(), before.cowardChance.get());
    EXPECT_NEAR(stats.sightConeAngle.get(), before.sightConeAngle.get(), kConeTolerance)
        << "the cone goes to degrees and back";
    EXPECT_STREQ(stats.defaultSeePlayerAICommand, "");
    EXPECT_FALSE(stats.canDoSpecialAttack);

    // The same record again: "90" without a sign replaces the cone, and the name emptied before is
    // filled.
    AIStats::readFromTable(stats,
                           table(R"({ sightConeAngle = "90", defaultSeePlayerAICommand = "standGround" })"));
    EXPECT_NEAR(stats.sightConeAngle.get(), 1.5708f, kConeTolerance);
    EXPECT_STREQ(stats.defaultSeePlayerAICommand, "standGround");
}

TEST_F(AIStatsScript, APlainTableReadsAllThirteenNumbersWithTheCurrentValuesAsDefaults)
{
    AIStats stats = seeded();
    // Numbers are taken as they are, so no sign is relative: "+5" on a hearing radius of 10 gives
    // 5, where the command reader would give 15.
    AIStats::readFromTable2(stats, table(R"({
        sightRadius = 20, sightConeAngle = 180, leapAttackAnimCrouchTime = 0.75, cowardChance = "40",
        hearingRadius = "+5", canDoSpecialAttack = false })"));
    EXPECT_FLOAT_EQ(stats.sightRadius.get(), 20.0f);
    EXPECT_NEAR(stats.sightConeAngle.get(), 3.14159f, kConeTolerance);
    EXPECT_FLOAT_EQ(stats.leapAttackAnimCrouchTime.get(), 0.75f) << "read by this reader";
    EXPECT_FLOAT_EQ(stats.cowardChance.get(), 40.0f) << "a numeric string is a number";
    EXPECT_FLOAT_EQ(stats.hearingRadius.get(), 5.0f) << "no relative values here: \"+5\" is 5";
    // Keys not in the table: the numbers keep their seeded values, but the name is emptied, as in
    // the command reader.
    EXPECT_FLOAT_EQ(stats.attackRadius.get(), 1.5f);
    EXPECT_FLOAT_EQ(stats.cowardBelowHpPercentage.get(), 25.0f);
    EXPECT_STREQ(stats.defaultSeePlayerAICommand, "");
    EXPECT_FALSE(stats.canDoSpecialAttack);
}

TEST_F(AIStatsScript, NamesKeepSixtyThreeCharactersAndValuesThatAreNoTableReadNothing)
{
    AIStats stats = seeded();
    const std::string longName(80, 'n');
    AIStats::readFromTable2(stats, table(("{ defaultSeePlayerAICommand = '" + longName + "' }").c_str()));
    EXPECT_EQ(std::string(stats.defaultSeePlayerAICommand), longName.substr(0, 63));

    stats = seeded();
    for (const char* value : {"5", "'text'", "nil"}) {
        // Both readers must leave at once on a value that is no table. Treated as a table with no
        // keys, it would empty the name.
        const LuaRef notATable = table(value);
        AIStats::readFromTable(stats, notATable);
        AIStats::readFromTable2(stats, notATable);
        EXPECT_EQ(stats.sightRadius.get(), 10.0f) << value;
        EXPECT_STREQ(stats.defaultSeePlayerAICommand, "seekAndDestroy") << value;
    }
    AIStats::readFromTable(stats, LuaRef());
    EXPECT_STREQ(stats.defaultSeePlayerAICommand, "seekAndDestroy") << "an empty reference";
}

class PropertyObject : public zuvo::ZUvoGameObject {
public:
    // The objects below are locals, so each leaves the global manager's group 1 before its memory
    // goes.
    ~PropertyObject() override { GameObjectManager::instance().removeFromGroup(1, this); }
    const char* getTypeName() const override { return "property_object"; }
};

TEST(AIStatsProperties, AllThirteenNumbersTheNameAndTheFlagComeFromTheObjectsProperties)
{
    PropertyObject object;
    object.setPropFloat("sightRadius", 15.0f);
    object.setPropFloat("sightConeAngle", 90.0f);
    object.setPropFloat("leapAttackAnimCrouchTime", 0.25f);
    // A property set to 0 is still present: it must replace the 30 below, while the missing
    // hearingRadius keeps its 6.
    object.setPropFloat("cowardChance", 0.0f);
    object.setPropBool("canDoSpecialAttack", false);

    AIStats stats;
    stats.sightRadius.set(10.0f);
    stats.sightConeAngle.set(1.0f);
    stats.hearingRadius.set(6.0f);
    stats.cowardChance.set(30.0f);
    stats.canDoSpecialAttack = true;
    std::snprintf(stats.defaultSeePlayerAICommand, sizeof stats.defaultSeePlayerAICommand, "%s", "charge");

    AIStats::readFromProperties(stats, object);
    EXPECT_FLOAT_EQ(stats.sightRadius.get(), 15.0f);
    EXPECT_NEAR(stats.sightConeAngle.get(), 1.5708f, kConeTolerance);
    EXPECT_FLOAT_EQ(stats.leapAttackAnimCrouchTime.get(), 0.25f);
    EXPECT_FLOAT_EQ(stats.cowardChance.get(), 0.0f);
    EXPECT_FLOAT_EQ(stats.hearingRadius.get(), 6.0f) << "a missing property keeps the value";
    EXPECT_FALSE(stats.canDoSpecialAttack);
    EXPECT_STREQ(stats.defaultSeePlayerAICommand, "charge") << "a missing property keeps the name";

    // The cone's default goes through degrees: an object without the property keeps it.
    PropertyObject bare;
    // A default passed in radians but read as degrees would shrink the angle: 1.5708 degrees is
    // about 0.027 radians.
    AIStats::readFromProperties(stats, bare);
    EXPECT_NEAR(stats.sightConeAngle.get(), 1.5708f, kConeTolerance);

    const char name[] = "standGround";
    // The length is passed without the terminator: sizeof counts 12 bytes, the name has 11
    // characters.
    object.setPropString("defaultSeePlayerAICommand", name, int(sizeof name - 1));
    AIStats::readFromProperties(stats, object);
    EXPECT_STREQ(stats.defaultSeePlayerAICommand, "standGround");
}

TEST_F(AIStatsScript, GeneralSettingsReadEveryKeyAndTruncateTheCounts)
{
    ASSERT_EQ(runScript(g_luaState, R"(aiGeneralSettings = {
        groupAttackRadiusMin = 2, groupAttackRadiusMax = 4,
        groupAttackRadiusMinCameraDistance = 5, groupAttackRadiusMaxCameraDistance = 15,
        groupAttackPlayerMoveRadius = 1.5, groupAttackNumberOfSequencedEnemies = 2.7,
        groupAttackSequenceInterval = 0.5, groupAttackStaggerTime = 0.25,
        rangedAttackMinimumDistanceFromTarget = 3, rangedAttackAnimTurnTime = 0.4,
        rangedAttackUseVelocityPrediction = true, rangedAttackAccuracyRange = 1.25,
        rangedAttackAccuracyRangeDistance = 20, leapAttackEnemySearchRange = 6.5,
        leapAttackMaxNearbyEnemies = -3.9, specialGuardRadiusShieldWitch = 7,
        specialGuardRadiusShieldKnight = 8, specialGuardRadiusPrinceAldric = 9 })"),
              "");
    // Held across the reload: the checks below read through the old reference, so they also need
    // the record to stay where it is.
    AIGeneralSettings& settings = AIGeneralSettings::instance();
    // The script table has no key for this one; it starts false so that the last check shows the
    // reading set it.
    settings.leapAttackEnabled = false;
    AIGeneralSettings::reload();
    EXPECT_EQ(&AIGeneralSettings::instance(), &settings) << "one record, read again in place";
    EXPECT_EQ(settings.groupAttackRadiusMin, 2.0f);
    EXPECT_EQ(settings.groupAttackRadiusMax, 4.0f);
    EXPECT_EQ(settings.groupAttackRadiusMinCameraDistance, 5.0f);
    EXPECT_EQ(settings.groupAttackRadiusMaxCameraDistance, 15.0f);
    EXPECT_EQ(settings.groupAttackPlayerMoveRadius, 1.5f);
    // 2.7 is cut to 2, not rounded to 3.
    EXPECT_EQ(settings.groupAttackNumberOfSequencedEnemies, 2);
    EXPECT_EQ(settings.groupAttackSequenceInterval, 0.5f);
    EXPECT_EQ(settings.groupAttackStaggerTime, 0.25f);
    EXPECT_EQ(settings.rangedAttackMinimumDistanceFromTarget, 3.0f);
    EXPECT_FLOAT_EQ(settings.rangedAttackAnimTurnTime, 0.4f);
    EXPECT_TRUE(settings.rangedAttackUseVelocityPrediction);
    EXPECT_EQ(settings.rangedAttackAccuracyRange, 1.25f);
    EXPECT_EQ(settings.rangedAttackAccuracyRangeDistance, 20.0f);
    // 6.5 is cut to 6 here, unlike the move radius and the accuracy range, which keep their 1.5
    // and 1.25.
    EXPECT_EQ(settings.leapAttackEnemySearchRange, 6.0f);
    EXPECT_EQ(settings.leapAttackMaxNearbyEnemies, -3) << "toward zero";
    EXPECT_EQ(settings.specialGuardRadiusShieldWitch, 7.0f);
    EXPECT_EQ(settings.specialGuardRadiusShieldKnight, 8.0f);
    EXPECT_EQ(settings.specialGuardRadiusPrinceAldric, 9.0f);
    EXPECT_TRUE(settings.leapAttackEnabled) << "set by every reading";
}

TEST_F(AIStatsScript, GeneralSettingsWithoutTheirTableAreTheDefaults)
{
    // A global of the same name read before: a missing table, or one that is no table, must not
    // leave those values or read the globals' own keys.
    ASSERT_EQ(runScript(g_luaState, "aiGeneralSettings = { groupAttackRadiusMax = 4 }"), "");
    // Leaves 4 in the shared record, so that a value the later reloads fail to reset would show.
    AIGeneralSettings::reload();
    ASSERT_EQ(AIGeneralSettings::instance().groupAttackRadiusMax, 4.0f);

    // The first script also sets globals named like two of the keys; looking the keys up among the
    // globals would give 3 and 5 instead of 0 and 1. The second makes the name a number, so a test
    // for nil alone would not be enough.
    for (const char* code :
         {"aiGeneralSettings = nil groupAttackRadiusMax = 3 groupAttackNumberOfSequencedEnemies = 5",
          "aiGeneralSettings = 12"}) {
        ASSERT_EQ(runScript(g_luaState, code), "") << code;
        AIGeneralSettings::instance().leapAttackEnabled = false;
        AIGeneralSettings::reload();
        const AIGeneralSettings& settings = AIGeneralSettings::instance();
        EXPECT_EQ(settings.groupAttackRadiusMax, 0.0f) << code;
        // The default of this count is 1, not the 0 of the radius above.
        EXPECT_EQ(settings.groupAttackNumberOfSequencedEnemies, 1) << code;
        EXPECT_FALSE(settings.rangedAttackUseVelocityPrediction) << code;
        EXPECT_TRUE(settings.leapAttackEnabled) << code;
    }
}

TEST_F(AIStatsScript, SetAIDefaultsFillsTheProgramsDefaultsFromPlainNumbers)
{
    registerAIDefaultsFunction(g_luaState);
    // Known starting values, so the untouched keys can be checked; TearDown puts the saved
    // defaults back.
    AIStats::defaults() = seeded();
    // Numbers replace the values as they are, and the cone is again given in degrees: 90 becomes
    // about 1.5708.
    ASSERT_EQ(runScript(g_luaState, "setAIDefaults({ speedScale = 2, attackRadius = 1.5, "
                                    "sightConeAngle = 90, defaultSeePlayerAICommand = 'charge' })"),
              "");
    const AIStats& defaults = AIStats::defaults();
    EXPECT_EQ(defaults.speedScale.get(), 2.0f);
    EXPECT_EQ(defaults.attackRadius.get(), 1.5f);
    EXPECT_NEAR(defaults.sightConeAngle.get(), 1.5708f, kConeTolerance);
    EXPECT_EQ(defaults.doNotGoFurtherThan.get(), 40.0f) << "a missing key keeps the value";
    EXPECT_STREQ(defaults.defaultSeePlayerAICommand, "charge");

    // A number and a missing argument: the script raises no error, and the values from the call
    // before stay.
    ASSERT_EQ(runScript(g_luaState, "setAIDefaults(3) setAIDefaults()"), "");
    EXPECT_EQ(AIStats::defaults().speedScale.get(), 2.0f) << "no table, nothing read";
}

} // namespace
