/*
 * Exercises the player's profile directly through its public fields: a test sets a few numbers,
 * calls one operation and checks what changed and what did not. Purchases set bits in unlockables,
 * and a separate mask, selUnlockables, holds which commentary is switched on. Costume and
 * difficulty steps consult the purchases, so those tests buy a key before expecting a change.
 * Tables drive the costume names and the difficulty steps, and one test builds a real resource
 * file because the costume body in use depends on what is loaded.
 */
#include "app/save/Profile.h"

#include "core/ResourceManager.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/BodyWriter.h"

#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Profile, ResetRestoresProgressButKeepsTheOptions)
{
    Profile p;
    p.demoMode = 1;
    p.version = 1;
    p.chapMax = 5;
    p.dinars = 10;
    p.achieveData[3] = 1;
    p.chalices[2] = 4;
    p.costumeVesk = 1;
    p.unlockables = 7;
    p.language = 2;
    p.difficulty = 3;
    p.volumeMusic = 20;
    p.resolution = 0;
    p.shadows = 0;
    p.reset();
    EXPECT_EQ(p.demoMode, 0);
    EXPECT_FALSE(p.beenLoaded());
    // Progress starts again at chapter 1, not 0.
    EXPECT_EQ(p.chapMax, 1u);
    EXPECT_EQ(p.dinars, 0u);
    EXPECT_EQ(p.achieveData[3], 0);
    EXPECT_EQ(p.chalices[2], 0u);
    EXPECT_EQ(p.costumeVesk, 0u);
    EXPECT_EQ(p.unlockables, 0u);
    // Language is the exception among the settings here: it goes to 99, while difficulty, volume,
    // resolution and shadows keep their values.
    EXPECT_EQ(p.language, 99u);
    EXPECT_EQ(p.difficulty, 3u);
    EXPECT_EQ(p.volumeMusic, 20u);
    EXPECT_EQ(p.resolution, 0u);
    EXPECT_EQ(p.shadows, 0);
}

TEST(Profile, BuyingNeedsTheMoneyAndAKnownKey)
{
    Profile p;
    p.dinars = 300;
    // One dinar short: neither the money nor the bit may change. The next purchase costs exactly
    // what is there and must succeed, leaving 0.
    p.purchase("bonusFairy", 301);
    EXPECT_EQ(p.dinars, 300u);
    EXPECT_FALSE(p.hasUnlockable("bonusFairy"));
    p.purchase("bonusFairy", 300);
    EXPECT_EQ(p.dinars, 0u);
    EXPECT_TRUE(p.hasUnlockable("bonusFairy"));
    EXPECT_EQ(p.unlockables, 1u << 9);
    // A price of 0 is always affordable, so only the unknown key can stop this purchase from
    // setting a bit.
    p.purchase("noSuchThing", 0);
    EXPECT_EQ(p.unlockables, 1u << 9);
    EXPECT_EQ(Profile::unlockableBit("costumeBrolk_3"), 16);
    EXPECT_EQ(Profile::unlockableBit("commentary_8"), 24);
    EXPECT_EQ(Profile::unlockableBit("cheat_giveCash_1"), 31);
    // Keys are matched with their case, so the capital C makes this one unknown.
    EXPECT_EQ(Profile::unlockableBit("Commentary_8"), kNoUnlockable);
}

TEST(Profile, MoneySaturatesAndTheGiftsAreGivenOnce)
{
    Profile p;
    // Adding 10 to 0xFFFFFFFA would wrap round to 4 in 32 bits; the sum has to stop at 0xFFFFFFFF.
    p.dinars = 0xFFFFFFFA;
    p.addDinars(10);
    EXPECT_EQ(p.dinars, 0xFFFFFFFFu);

    p.dinars = 0;
    p.giftCash(1);
    p.giftCash(1);
    EXPECT_EQ(p.dinars, 10000u);
    // The first gift is remembered as an unlockable, which is what makes the repeated call add
    // nothing.
    EXPECT_TRUE(p.hasUnlockable("cheat_giveCash_0"));
    p.giftCash(2);
    p.giftCash(2);
    EXPECT_EQ(p.dinars, 15000u);
    // These two calls together add 5000, taking 15000 to 20000.
    p.giftCash(0);
    p.giftCash(7);
    EXPECT_EQ(p.dinars, 20000u);
}

TEST(Profile, TheLevelGiftOpensEveryChapter)
{
    Profile p;
    p.chapMax = 2;
    p.lvlMax = 6;
    p.unlockAllLevels();
    EXPECT_EQ(p.chapMax, 8u);
    EXPECT_EQ(p.lvlMax, 8u);
    // A chapter already beyond 8 must not be lowered, while the level is still raised to 8 on its
    // own.
    p.chapMax = 9;
    p.lvlMax = 3;
    p.unlockAllLevels();
    EXPECT_EQ(p.chapMax, 9u);
    EXPECT_EQ(p.lvlMax, 8u);
}

// One row sets Brolk's costume number and gives the other four characters a common one, so a body
// chosen from the wrong character's number is noticed. A null expected name means that no costume
// applies.
struct CostumeCase {
    const char* what;
    const char* baseName;
    u32 brolk;
    u32 others; // every other character's number
    const char* expected;
};

// Only the start of the base name picks the character: "brolk_x" and "brolk_" work like
// "brolk_main". A number without a costume, such as 7 for Brolk or 2 for Lirra, gives null rather
// than a neighbouring body.
const CostumeCase kCostumes[] = {
    {"brolk standard", "brolk_main", 0, 0, nullptr},
    {"brolk regal", "brolk_main", 1, 0, "brolk_regal"},
    {"brolk knight", "brolk_x", 3, 0, "brolk_knight_2"},
    {"brolk snorkel", "brolk_", 6, 0, "brolk_snorkel"},
    {"brolk out of range", "brolk_main", 7, 0, nullptr},
    {"vesk", "vesk_1", 0, 1, "vesk_2"},
    {"vesk without costume", "vesk_1", 5, 0, nullptr},
    {"maiden", "sleeping_maiden", 0, 1, "sleeping_maiden_funeral"},
    {"lirra number 2 is no costume", "lirra_base", 0, 2, nullptr},
    {"pavrik", "pavrik_1", 0, 1, "pavrik_2"},
    {"other character", "gnome_1", 1, 1, nullptr},
};

class ProfileCostumes : public testing::TestWithParam<CostumeCase> {};

TEST_P(ProfileCostumes, ChoosesTheBodyByPrefix)
{
    const CostumeCase& c = GetParam();
    Profile p;
    p.costumeBrolk = c.brolk;
    p.costumeVesk = p.costumeLirra = p.costumeMaiden = p.costumePavrik = c.others;
    const char* body = p.costumeBodyName(c.baseName);
    if (c.expected)
        EXPECT_STREQ(body, c.expected);
    else
        EXPECT_EQ(body, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Bodies, ProfileCostumes, testing::ValuesIn(kCostumes), caseName<CostumeCase>);

TEST(Profile, ACostumeBodyIsWornOnlyWhenItsResourceIsLoaded)
{
    TempDir dir;
    Profile p;
    p.costumeBrolk = kBrolkSafariCostume;
    // Nothing is loaded yet, so the name passed in comes back although the safari costume is
    // chosen.
    EXPECT_STREQ(p.resolveCostumeBody("brolk_main"), "brolk_main");
    // A real body: the loader refuses body resources that fail their check.
    resbuild::BodyDescription body;
    body.bones.resize(1);
    body.bones[0].name = "root";
    resbuild::ResourceFileWriter writer;
    // The resource carries the prefix "characters/", while the profile answers with the bare body
    // name.
    writer.add("characters/brolk_safari", makeResourceTag("body"), resbuild::writeBody(body));
    writeResourceFile("bodies.res", writer);
    ResourceGroup* group = createResourceGroup(1 << 16, 4);
    group->load("bodies.res", false, true);
    // The profile is never handed the group; once the load is done, the same call finds the body
    // by name.
    EXPECT_STREQ(p.resolveCostumeBody("brolk_main"), "brolk_safari");
    // Costume 1 stands for brolk_regal, which is not in the file, so the answer falls back to the
    // base name even though another costume body is loaded.
    p.costumeBrolk = 1;
    EXPECT_STREQ(p.resolveCostumeBody("brolk_main"), "brolk_main");
    destroyResourceGroup(group);
}

// The key's suffix is one less than the costume number: "costumeBrolk_2" stands for costumeBrolk
// 3. With false the call only asks; with true it toggles a bought costume between that number and
// 0.
TEST(Profile, CostumeKeysSwitchOnlyBoughtCostumes)
{
    Profile p;
    p.costumeBrolk = 3;
    EXPECT_TRUE(p.costumeSelected("costumeBrolk_2", false));
    EXPECT_TRUE(p.costumeSelected("costumeBrolk_2", true)); // not bought: nothing changes
    EXPECT_EQ(p.costumeBrolk, 3u);
    p.purchase("costumeBrolk_2", 0);
    // With true the result does not tell the new state: it is true here, where the costume is
    // taken off, and again below, where it is put back on.
    EXPECT_TRUE(p.costumeSelected("costumeBrolk_2", true));
    EXPECT_EQ(p.costumeBrolk, 0u);
    EXPECT_TRUE(p.costumeSelected("costumeBrolk_2", true));
    EXPECT_EQ(p.costumeBrolk, 3u);
    EXPECT_FALSE(p.costumeSelected("costumeVesk_0", false));
    // Asking about an unknown costume key answers true, so the result alone does not prove that a
    // costume exists.
    EXPECT_TRUE(p.costumeSelected("noSuchCostume", false));
    p.costumeCheat("cheat_b");
    EXPECT_EQ(p.costumeBrolk, kBrolkSnorkelCostume);
    p.costumeCheat("cheat_c");
    EXPECT_EQ(p.costumeBrolk, kBrolkSnorkelCostume);
}

// Buying and switching on are separate: a purchase alone leaves the track off, and the toggle then
// flips its bit in selUnlockables, here bit 19.
TEST(Profile, CommentaryKeysToggleOnlyBoughtTracks)
{
    Profile p;
    // True is returned although nothing was switched, as the query on the next line shows.
    EXPECT_TRUE(p.commentarySelected("commentary_3", true));
    EXPECT_FALSE(p.commentarySelected("commentary_3", false));
    p.purchase("commentary_3", 0);
    p.commentarySelected("commentary_3", true);
    EXPECT_TRUE(p.commentarySelected("commentary_3", false));
    EXPECT_EQ(p.selUnlockables, 1u << 19);
    p.commentarySelected("commentary_3", true);
    EXPECT_EQ(p.selUnlockables, 0u);
    EXPECT_FALSE(p.commentarySelected("", false));
}

TEST(Profile, CollectibleTestsOutsideTheirRangesAnswerTrueAndChangeNothing)
{
    Profile p;
    // The first argument is the bit and the second the array element, so (31, 7) sets the top bit
    // of chalices[7]. Valid bits are 0 to 31 and elements 0 to 7.
    p.setChalice(31, 7, true);
    EXPECT_EQ(p.chalices[7], 0x80000000u);
    EXPECT_TRUE(p.hasChalice(31, 7));
    EXPECT_FALSE(p.hasChalice(31, 6));
    // Outside the ranges the answer is true, so callers must not take it as proof of a stored bit.
    // The range has to be checked before shifting, because shifting a 32-bit value by 32 is
    // undefined in C++.
    EXPECT_TRUE(p.hasChalice(32, 0));
    EXPECT_TRUE(p.hasChalice(0, 8));
    EXPECT_TRUE(p.hasChalice(-1, 0));
    p.setChalice(32, 0, true);
    p.setParchment(32, true);
    p.setAchievement(8, 0, 0, true);
    EXPECT_TRUE(p.hasParchment(32));
    EXPECT_TRUE(p.hasAchievement(0, 8, 0));
    EXPECT_EQ(p.parchment, 0u);
    // The first two numbers choose the byte, 7 * 8 + 7 = 63, and the third the bit in it, 1 << 4 =
    // 0x10.
    p.setAchievement(7, 7, 4, true);
    EXPECT_EQ(p.achieveData[63], 0x10);
    EXPECT_FALSE(p.hasAchievement(7, 7, 3));
}

// Levels run from 0 to 4. Only the two outer ones must be bought, and the two flags say whether
// they are. The field up picks the direction, allowed is what the matching query must answer, and
// after is the level once the step was tried.
struct DifficultyCase {
    const char* what;
    u32 difficulty;
    bool lowestBought;
    bool highestBought;
    bool up;
    bool allowed;
    u32 after;
};

// A step onto a locked level is refused and the difficulty stays, as does a step beyond 0 or 4
// even with both ends bought.
const DifficultyCase kDifficulties[] = {
    {"lower from 1 locked", 1, false, false, false, false, 1},
    {"lower from 1 bought", 1, true, false, false, true, 0},
    {"lower from 0", 0, true, true, false, false, 0},
    {"lower from 3", 3, false, false, false, true, 2},
    {"raise from 3 locked", 3, false, false, true, false, 3},
    {"raise from 3 bought", 3, false, true, true, true, 4},
    {"raise from 4", 4, true, true, true, false, 4},
    {"raise from 1", 1, false, false, true, true, 2},
};

class ProfileDifficulty : public testing::TestWithParam<DifficultyCase> {};

TEST_P(ProfileDifficulty, StepsSkipTheLockedLevels)
{
    const DifficultyCase& c = GetParam();
    Profile p;
    p.difficulty = c.difficulty;
    if (c.lowestBought)
        p.purchase("difficultyAldric", 0);
    if (c.highestBought)
        p.purchase("difficultyGrimm", 0);
    // The query must come before the step, which changes the level it looks at: after going from 1
    // to 0, lowering would no longer be allowed.
    EXPECT_EQ(c.up ? p.canRaiseDifficulty() : p.canLowerDifficulty(), c.allowed);
    // The step is tried even when the query said no, so it has to refuse by itself.
    c.up ? p.raiseDifficulty() : p.lowerDifficulty();
    EXPECT_EQ(p.difficulty, c.after);
}

INSTANTIATE_TEST_SUITE_P(Steps, ProfileDifficulty, testing::ValuesIn(kDifficulties),
                         caseName<DifficultyCase>);

TEST(Profile, DifficultyScalesFollowTheEffectiveDifficulty)
{
    Profile p;
    p.difficulty = 0;
    EXPECT_FLOAT_EQ(p.statsDifficultyScale(), 0.5f);
    EXPECT_FLOAT_EQ(p.attackDifficultyScale(), 1.0f);
    EXPECT_FLOAT_EQ(p.combatDifficultyScale(), 0.1f);
    p.difficulty = 4;
    EXPECT_FLOAT_EQ(p.statsDifficultyScale(), 2.0f);
    EXPECT_FLOAT_EQ(p.attackDifficultyScale(), 3.0f);
    EXPECT_FLOAT_EQ(p.combatDifficultyScale(), 2.0f);
    // The override takes effect without touching the stored difficulty: that is still 4, yet the
    // scales are those of level 2, all 1.0.
    p.fixedNormalDifficulty = 1;
    EXPECT_EQ(p.effectiveDifficulty(), 2u);
    EXPECT_FLOAT_EQ(p.statsDifficultyScale(), 1.0f);
    EXPECT_FLOAT_EQ(p.attackDifficultyScale(), 1.0f);
    EXPECT_FLOAT_EQ(p.combatDifficultyScale(), 1.0f);
    p.fixedNormalDifficulty = 0;
    // A stored level outside 0 to 4 gives the neutral combat scale instead of reading past the
    // known levels.
    p.difficulty = 9;
    EXPECT_FLOAT_EQ(p.combatDifficultyScale(), 1.0f);
}

TEST(Profile, CostumeScalesMultiplyTheBodyAndTheBoughtBonus)
{
    Profile p;
    EXPECT_FLOAT_EQ(p.costumeScale("brolk_knight"), 1.1f);
    EXPECT_FLOAT_EQ(p.costumeScale("brolk_swim"), 0.8f);
    // Scales go by the full body name, unlike the prefix match that chooses a costume:
    // "brolk_knight" has 1.1, "brolk_knight_2" has none.
    EXPECT_FLOAT_EQ(p.costumeScale("brolk_knight_2"), 1.0f);
    EXPECT_FLOAT_EQ(p.fairyBonusScale("brolk_regal"), 1.25f);
    EXPECT_FLOAT_EQ(p.damageBonusScale("pavrik_2"), 1.2f);
    p.purchase("bonusFairy", 0);
    p.purchase("bonusDamage", 0);
    // The costume's factor and the bought one multiply: 1.25 * 1.4 = 1.75. A body without a fairy
    // factor, such as gnome_1, gets the bought 1.4 alone.
    EXPECT_FLOAT_EQ(p.fairyBonusScale("brolk_regal"), 1.25f * 1.4f);
    EXPECT_FLOAT_EQ(p.fairyBonusScale("lirra_funeral"), 1.2f * 1.4f);
    EXPECT_FLOAT_EQ(p.fairyBonusScale("gnome_1"), 1.4f);
    EXPECT_FLOAT_EQ(p.damageBonusScale("brolk_pirate"), 1.1f * 1.2f);
    EXPECT_FLOAT_EQ(p.fairyBonusScale(""), 1.0f);
    // With a null body name even the bought damage bonus is left out; the result is 1.0, not 1.2.
    EXPECT_FLOAT_EQ(p.damageBonusScale(nullptr), 1.0f);
}

TEST(Profile, CommentaryReplacesTheTrackOnlyWhenSwitchedOn)
{
    Profile p;
    EXPECT_STREQ(p.commentaryTrack("docks_music", 2, 1, "fre"), "docks_music");
    // Nothing was bought here: the track choice looks only at what is switched on, not at the
    // purchases.
    p.setSelected("commentary_0", true);
    EXPECT_STREQ(p.commentaryTrack("docks_music", 2, 1, "fre"), "com_docks_fre");
    // The language suffix is added for only some languages: 1 gives "_fre" and 6 gives "_swe",
    // while 0 and 5 use the plain track.
    EXPECT_STREQ(p.commentaryTrack("docks_music", 2, 0, "eng"), "com_docks");
    EXPECT_STREQ(p.commentaryTrack("docks_music", 2, 5, "dut"), "com_docks");
    EXPECT_STREQ(p.commentaryTrack("docks_music", 3, 1, "fre"), "docks_music");
    p.setSelected("commentary_8", true);
    // The numbers decide the replacement, not the name passed in: "x" still becomes the commentary
    // for 26.
    EXPECT_STREQ(p.commentaryTrack("x", 26, 6, "swe"), "com_rundown_swe");
}

TEST(Profile, UnlockedLevelsReachTheFurthestOne)
{
    Profile p;
    EXPECT_FALSE(p.finishedFirstLevel());
    p.chapMax = 3;
    p.lvlMax = 2;
    EXPECT_TRUE(p.finishedFirstLevel());
    EXPECT_TRUE(p.isLevelUnlocked(3, 2));
    EXPECT_FALSE(p.isLevelUnlocked(3, 3));
    // Chapter 2 lies before the furthest chapter, 3, so its level 7 is open although lvlMax is
    // only 2; lvlMax limits the furthest chapter alone.
    EXPECT_TRUE(p.isLevelUnlocked(2, 7));
    EXPECT_FALSE(p.isLevelUnlocked(8, 0));
    // Chapter 0 is also before the furthest one, but level numbers end at 7, so 8 is refused.
    EXPECT_FALSE(p.isLevelUnlocked(0, 8));
    EXPECT_FALSE(p.isLevelUnlocked(-1, 0));
    // Within chapter 1 the first level counts as finished from lvlMax 3 on; 2 is not enough,
    // although it was in chapter 3 above.
    p.chapMax = 1;
    p.lvlMax = 2;
    EXPECT_FALSE(p.finishedFirstLevel());
    p.lvlMax = 3;
    EXPECT_TRUE(p.finishedFirstLevel());
}

} // namespace
