/*
 * Runs the memory card functions that the game's scripts call and checks what they do to the
 * profile. Most tests call run for its effect or eval for the printed result, then compare the
 * profile's fields with the answer the script sees. An empty string from run means that the script
 * raised no error. The number tests matter most for the 32-bit masks and the money, which have to
 * pass through script numbers without losing a bit.
 */
#include "tests/app/save/SaveFixture.h"

#include <gtest/gtest.h>

namespace {

class MemcardScript : public SaveScriptFixture {};

TEST_F(MemcardScript, MasksKeepTheirTopBitsThroughScriptNumbers)
{
    // Bits 31, 30 and 0 and 2: 3221225477 is not a single-precision value.
    ASSERT_EQ(run("cMemCard_setUnlockables(3221225477)"), "");
    // The number is 0xC0000005. Single-precision values of this size lie 256 apart, so a float
    // would round it to 0xC0000000 and lose bits 2 and 0.
    EXPECT_EQ(profile().unlockables, 0xC0000005u);
    EXPECT_EQ(eval("cMemCard_getUnlockables() == 3221225477"), "true");
    EXPECT_EQ(eval("cMemCard_hasUnlockable('cheat_giveCash_1')"), "true");
    EXPECT_EQ(eval("cMemCard_hasUnlockable('cheat_giveCash_0')"), "true");
    EXPECT_EQ(eval("cMemCard_hasUnlockable('costumeBrolk_1')"), "false");
    EXPECT_EQ(eval("cMemCard_hasUnlockable('noSuchKey')"), "false");

    // Subtracting 4 takes out bit 2 and leaves 0xC0000001, so the mask has to come out of the
    // getter exact as well as go in.
    ASSERT_EQ(run("cMemCard_setSelectedCommentary(cMemCard_getUnlockables() - 4)"), "");
    EXPECT_EQ(profile().selUnlockables, 0xC0000001u);
    // A mask built as a signed word reads as the same bits.
    ASSERT_EQ(run("cMemCard_setUnlockables(-1)"), "");
    EXPECT_EQ(profile().unlockables, 0xFFFFFFFFu);
}

TEST_F(MemcardScript, MoneyRoundTripsToTheLastDinar)
{
    ASSERT_EQ(run("cMemCard_setCash(4294967295)"), "");
    EXPECT_EQ(profile().dinars, 0xFFFFFFFFu);
    EXPECT_EQ(eval("cMemCard_getCash()"), "4294967295");
    ASSERT_EQ(run("cMemCard_setCash(16777217)"), ""); // one past the float's exact integers
    EXPECT_EQ(eval("cMemCard_getCash()"), "16777217");
    ASSERT_EQ(run("cMemCard_setCash(5)"), "");
    EXPECT_EQ(eval("cMemCard_getCash()"), "5");
    // The price equals the cash left, which is enough: the purchase goes through and leaves 0.
    ASSERT_EQ(run("cMemCard_purchaseUnlockable('bonusDamage', 5)"), "");
    EXPECT_EQ(profile().dinars, 0u);
    EXPECT_TRUE(profile().hasUnlockable("bonusDamage"));
}

TEST_F(MemcardScript, TheMoneyGiftsAndTheLevelGift)
{
    ASSERT_EQ(run("cMemCard_cheat_GiveCash(1) cMemCard_cheat_GiveCash(1) cMemCard_cheat_GiveCash(3)"), "");
    EXPECT_EQ(profile().dinars, 12500u);
    ASSERT_EQ(run("cMemCard_cheat_UnlockLevels()"), "");
    EXPECT_EQ(profile().chapMax, 8u);
    EXPECT_EQ(profile().lvlMax, 8u);
    EXPECT_EQ(eval("cMemCard_finishedFirstLevel()"), "true");
}

TEST_F(MemcardScript, CostumeSelectionAnswersAndToggles)
{
    // The field holds the costume's number plus one, with 0 for none, so 3 stands for
    // costumeBrolk_2.
    profile().costumeBrolk = 3;
    EXPECT_EQ(eval("cMemCard_costumeSelected('costumeBrolk_2', true)"), "true");
    EXPECT_EQ(profile().costumeBrolk, 3u); // not bought
    profile().purchase("costumeBrolk_2", 0);
    // With the second argument true, a bought costume is toggled: 3 becomes 0 here, and the next
    // call brings back 3. The answer is true both times, so the field has to be read to learn
    // which way it went.
    EXPECT_EQ(eval("cMemCard_costumeSelected('costumeBrolk_2', true)"), "true");
    EXPECT_EQ(profile().costumeBrolk, 0u);
    EXPECT_EQ(eval("cMemCard_costumeSelected('costumeBrolk_2', true)"), "true");
    EXPECT_EQ(profile().costumeBrolk, 3u);
    // Without the flag, or with nil, the call only answers and changes nothing.
    EXPECT_EQ(eval("cMemCard_costumeSelected('costumeBrolk_2')"), "true");
    EXPECT_EQ(eval("cMemCard_costumeSelected('costumeBrolk_1', nil)"), "false");
    ASSERT_EQ(run("cMemCard_costumeCheat('cheat_a')"), "");
    EXPECT_EQ(eval("cMemCard_getCostumeSelectedBrolk()"), "5");
    ASSERT_EQ(run("cMemCard_setCostumeSelectedPavrik(1)"), "");
    EXPECT_EQ(eval("cMemCard_getCostumeSelectedPavrik()"), "1");
    EXPECT_EQ(profile().costumePavrik, 1u);
}

TEST_F(MemcardScript, OptionReadersAndTheFixedRumble)
{
    profile().difficulty = 4;
    profile().fixedNormalDifficulty = 1;
    profile().volumeFX = 35;
    profile().subtitles = 1;
    // The fixed normal difficulty wins over the stored 4 and reads as 2.
    EXPECT_EQ(eval("cMemCard_getDifficulty()"), "2");
    EXPECT_EQ(eval("cMemCard_getSoundFXVolume()"), "35");
    EXPECT_EQ(eval("cMemCard_getMusicVolume()"), "75");
    EXPECT_EQ(eval("cMemCard_getSubtitles()"), "true");
    // Setting the rumble raises no error but has no effect, so the getter still says true.
    ASSERT_EQ(run("cMemCard_setValue('rumble', 0)"), "");
    EXPECT_EQ(eval("cMemCard_getRumble()"), "true");
    EXPECT_EQ(eval("cMemCard_beenLoaded()"), "false");
    EXPECT_EQ(eval("cMemCard_getLanguage()"), "99");
}

TEST_F(MemcardScript, SavingMarksTheProfileAndPushesTheSaveState)
{
    ASSERT_EQ(run("cSaveCurProfile()"), "");
    // The script call leaves a mark and pushes a state; process with MEMCARD_SAVE is what turns
    // such a mark into a file.
    EXPECT_EQ(manager->profileDirty, 1);
    EXPECT_EQ(pushedStates(), std::vector<std::string>{kMemcardSaveAutoState});
}

TEST_F(MemcardScript, ClearingTheSlotResetsAndSavesIt)
{
    profile().dinars = 50;
    profile().chapMax = 4;
    profile().volumeMusic = 5;
    ASSERT_EQ(run("cMemCard_clearSlot()"), "");
    EXPECT_EQ(profile().dinars, 0u);
    EXPECT_EQ(profile().chapMax, 1u);
    // Clearing resets the story progress and the money but spares the options, so the volume keeps
    // its 5.
    EXPECT_EQ(profile().volumeMusic, 5u);
    EXPECT_EQ(manager->profileDirty, 1);
    EXPECT_EQ(pushedStates(), std::vector<std::string>{kMemcardSaveAutoState});
}

TEST_F(MemcardScript, SlotsOtherThanTheFirstReachNothing)
{
    ASSERT_EQ(run("cMemCard_setSlot(2)"), "");
    EXPECT_EQ(manager->currentSlot, 0);
    EXPECT_EQ(eval("cMemCard_getPercentDone(5)"), "0");
    EXPECT_EQ(eval("cMemCard_getPercentDone(0)"), "0"); // no level list: no level counts
}

TEST_F(MemcardScript, MissingArgumentsReadAsUnknown)
{
    EXPECT_EQ(eval("cMemCard_getString()"), "ERROR");
    EXPECT_EQ(eval("cMemCard_canIncDecValue()"), "false");
    // The three calls share one script, so an error in any of them would make the returned text
    // non-empty.
    EXPECT_EQ(run("cMemCard_setValue() cMemCard_incDecValue() cMemCard_purchaseUnlockable()"), "");
    EXPECT_EQ(eval("cMemCard_costumeSelected()"), "true");
    EXPECT_EQ(eval("cMemCard_commentarySelected()"), "false");
    EXPECT_EQ(run("cMemCard_setLeavingOptions() loadMemcardData()"), "");
}

TEST_F(MemcardScript, TheCommentaryOverrideFollowsTheSwitchedOnTracks)
{
    // With no commentary switched on, the music name comes back unchanged.
    EXPECT_EQ(eval("cMemCard_musicCalc_Commentary_Override('level_theme')"), "level_theme");
    profile().purchase("commentary_0", 0);
    EXPECT_EQ(eval("cMemCard_commentarySelected('commentary_0', true)"), "true");
    // The track is bought and then toggled on; its bit is 15, and 1 << 15 is 32768.
    EXPECT_EQ(eval("cMemCard_getSelectedCommentary()"), "32768");
}

} // namespace
