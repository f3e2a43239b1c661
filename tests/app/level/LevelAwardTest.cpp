/*
 * Checks how a finished level's statistics become award lines, a total and a title, and how
 * scripts query them. Setup loads pay tables into the script state, then fills the shared
 * statistics and the profile. The award reads all three, and a cap limits how much of it is
 * counted out.
 */
#include "app/level/LevelFlow.h"
#include "app/level/LevelStats.h"
#include "tests/app/save/SaveFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each pay entry is the amount for one unit, and the matching _Max limits the units paid. The last
// title needs 541 points, one more than the score of 540 reached here, so it must not be chosen.
// The level list function returns menu index 3 for any level.
constexpr const char* kTables = R"lua(
    endoflevel_stats = {
        poundsFor_List = {
            newQuest = 100, oppDefeated = 10, oppDefeated_Max = 5, smashed = 1, smashed_Max = 0,
            newChalice = 50, cashAward = 0, styleAward = {10, 20, 30},
            newQuest_Text = "Quests %d", oppDefeated_Text = "Beaten %d", smashed_Text = "Smashed %d",
            newChalice_Text = "Chalices %d", cashAward_Text = "Cash %d",
        },
        title_List = {
            title_0 = {points = 0, title = "Squire"},
            title_1 = {points = 500, title = "Knight"},
            title_2 = {points = 541, title = "King"},
        },
    }
    dialogueLines = {sec_menus = {
        menus_lvlstat_b = {text = "%d"},
        menus_lvlstat_total = {text = "Total %d"},
        menus_lvlstat_title = {text = "Title: %s"},
        style_word = {text = "Style"},
        stylestring2 = {text = "Dashing!"},
    }}
    function levelList_getMenuIndex_FromIndices(c, l) return 3 end
    function levelList_getAchievements_FromIndex(c, l) return {type_0 = "finisher", type_1 = "perfect"} end
)lua";

// One level at the hardest difficulty (scale 2.0); the lines pay, in order, 400 (2 quests at 200),
// 100 (5 of 7 opponents at 20), 0 (smashed objects have no maximum), 100 (a chalice at 100),
// 50 (the coin and dinar bonus, not earned here) and 40 (style award 20, doubled).
class LevelAwardTest : public SaveScriptFixture {
protected:
    void SetUp() override
    {
        // The base setup comes first because the script below needs its state. A run returns its
        // error text, which is empty on success.
        SaveScriptFixture::SetUp();
        ASSERT_EQ(run(kTables), "");
        LevelStats& s = stats();
        // The statistics are one shared object, so values from an earlier test are cleared first.
        s = LevelStats();
        s.chapter = 0;
        s.level = 0;
        s.questsDone = 2;
        s.opponentsDefeated = 7;
        s.smashed = 4;
        s.chalicesFound = 1;
        s.coins = 10;
        s.dinars = 2;
        // Grades count from zero: 1 picks the second style award, 20, and the text stylestring2.
        s.styleGrade = 1;
        profile().difficulty = 4;
        profile().setAchievement(0, 0, 0, true);
        profile().setChalice(3, 0, true);
        profile().setChalice(3, 2, true);
    }

    LevelStats& stats() { return LevelStats::instance(); }

    u32 award(u32 cap)
    {
        // Each call replaces the contents of the lists, so a test can call this repeatedly and
        // still find six lines.
        return stats().computeAward(cap, {&labels, &amounts, &totalText, &titleText, &shownTotal});
    }

    std::vector<std::string> labels;
    std::vector<std::string> amounts;
    std::string totalText;
    std::string titleText;
    u32 shownTotal = 0;
};

TEST_F(LevelAwardTest, EachLinePaysItsUnitsAtTheDifficulty)
{
    // 400 + 100 + 0 + 100 + 40. The bonus of 50 is left out of the result and appears only in the
    // shown total of 690.
    EXPECT_EQ(award(0xFFFFFFFF), 640u);
    EXPECT_EQ(labels, (std::vector<std::string>{"Quests 2", "Beaten 7", "Smashed 4", "Chalices 1", "Cash 12",
                                                "Style: Dashing!"}));
    EXPECT_EQ(amounts, (std::vector<std::string>{"400", "100", "0", "100", "50", "40"}));
    EXPECT_EQ(shownTotal, 690u);
    EXPECT_EQ(totalText, "Total 690");
    // Level score 200 + 100 + 200 + 40 = 540: the quest and chalice totals count what the
    // profile holds for the level.
    EXPECT_EQ(titleText, "Title: Knight");
}

TEST_F(LevelAwardTest, TheCapCountsTheLinesUp)
{
    // Lines use up the cap in order: the quests take 400, the opponents get the remaining 50 of
    // their 100, and later lines show a dash.
    award(450);
    EXPECT_EQ(amounts, (std::vector<std::string>{"400", "50", "-", "-", "-", "-"}));
    EXPECT_EQ(shownTotal, 450u);
    award(0);
    EXPECT_EQ(amounts, (std::vector<std::string>{"0", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(totalText, "Total 0");
    // A first line worth 0 is complete even at cap 0, so the count moves on to the second line.
    stats().questsDone = 0;
    award(0);
    EXPECT_EQ(amounts, (std::vector<std::string>{"0", "0", "-", "-", "-", "-"}));
}

TEST_F(LevelAwardTest, WithoutTheTablesEveryUnitPaysOnePound)
{
    ASSERT_EQ(run("endoflevel_stats = nil"), "");
    profile().difficulty = 2;
    // 2 quests + 0 opponents and 0 smashed (no maxima) + 1 chalice + 0 style.
    EXPECT_EQ(award(0xFFFFFFFF), 3u);
    EXPECT_EQ(labels[0], "");
    // The bonus for coins and dinars needs neither the pay tables nor the difficulty, so it is
    // still 50.
    EXPECT_EQ(amounts[4], "50");
    EXPECT_EQ(titleText, "Title: ");
    // The outputs are optional: an empty set changes nothing in the result.
    EXPECT_EQ(stats().computeAward(0xFFFFFFFF, {}), 3u);
}

TEST_F(LevelAwardTest, TheScriptFunctionReturnsFifteenResults)
{
    // The number is the largest 32-bit value, so nothing is capped. The 15 results are six pairs
    // of label and amount, then the total text, the title and the shown total.
    ASSERT_EQ(run("results = {lvlStat_Text(4294967295)}"), "");
    EXPECT_EQ(eval("#results"), "15");
    EXPECT_EQ(eval("results[1] .. '|' .. results[2]"), "Quests 2|400");
    EXPECT_EQ(eval("results[13]"), "Total 690");
    EXPECT_EQ(eval("results[14]"), "Title: Knight");
    EXPECT_EQ(eval("results[15]"), "690");
}

TEST_F(LevelAwardTest, ProgressQueries)
{
    profile().chapMax = 3;
    profile().lvlMax = 2;
    EXPECT_EQ(eval("lvlStat_IsLevelUnlocked(3, 2)"), "true");
    EXPECT_EQ(eval("lvlStat_IsLevelUnlocked(3, 3)"), "false");
    EXPECT_EQ(eval("lvlStat_IsLevelUnlocked('menu', 8, 0)"), "false");

    // Index 1000 reports a parchment with none set in the profile, while index 5 depends on the
    // profile's entry.
    LevelFlow::instance().levelMenuIndex = 1000;
    EXPECT_EQ(run("p, i = lvlStat_Parchment()"), "");
    EXPECT_EQ(eval("p .. ',' .. i"), "1,1000");
    LevelFlow::instance().levelMenuIndex = 5;
    EXPECT_EQ(run("p, i = lvlStat_Parchment()"), "");
    EXPECT_EQ(eval("p .. ',' .. i"), "0,5");
    profile().setParchment(5, true);
    EXPECT_EQ(run("p, i = lvlStat_Parchment()"), "");
    EXPECT_EQ(eval("p .. ',' .. i"), "1,5");
    // The level flow is shared as well, so the index is set to -1 for the tests that follow.
    LevelFlow::instance().levelMenuIndex = -1;
}

TEST_F(LevelAwardTest, TheStyleOfTheLastLevel)
{
    EXPECT_EQ(eval("cStyleFromLastLevel()"), "Style: Dashing!");
    ASSERT_EQ(run("dialogueLines = nil"), "");
    EXPECT_EQ(eval("cStyleFromLastLevel()"), "Style: ");
    ASSERT_EQ(
        run("dialogueLines = {sec_menus = {stylestring2 = {text = 'A very long and dashing style grade'}}}"),
        "");
    // The text is cut to 29 characters: 7 for the prefix and 22 of the grade.
    EXPECT_EQ(eval("cStyleFromLastLevel()"), "Style: A very long and dashin");
}

} // namespace
