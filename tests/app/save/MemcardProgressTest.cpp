// Story progress after a finished level and the completion percentage, against level lists
// written in script.
#include "tests/app/save/SaveFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// levelPlaces[file] and nextPlaces["c:l"] give the list's answers; both answer -1 when unknown.
constexpr const char* kLevelList = R"lua(
    levelPlaces = {}
    nextPlaces = {}
    local none = {chapterIndex = -1, levelIndex = -1}
    function levelList_getData_FromLevelFile(file, version) return levelPlaces[file] or none end
    function levelList_getNextLevel_FromIndex(c, l) return nextPlaces[c .. ":" .. l] or none end
)lua";

struct ProgressCase {
    const char* what;
    const char* setUp; // script filling the two tables for the finished level "levels/x"
    u32 chapMax, lvlMax, chapNext, lvlNext;
    u32 expectChapMax, expectLvlMax, expectChapNext, expectLvlNext;
};

const ProgressCase kProgress[] = {
    {"next level in the same chapter",
     "levelPlaces['levels/x'] = {chapterIndex = 2, levelIndex = 3} nextPlaces['2:3'] = {chapterIndex = 2, "
     "levelIndex = 4}",
     2, 3, 2, 3, 2, 4, 2, 4},
    {"next level starts a new chapter",
     "levelPlaces['levels/x'] = {chapterIndex = 2, levelIndex = 7} nextPlaces['2:7'] = {chapterIndex = 3, "
     "levelIndex = 2}",
     2, 7, 2, 7, 3, 1, 3, 2},
    {"replaying an earlier level",
     "levelPlaces['levels/x'] = {chapterIndex = 1, levelIndex = 2} nextPlaces['1:2'] = {chapterIndex = 1, "
     "levelIndex = 3}",
     4, 2, 4, 2, 4, 2, 1, 3},
    {"the last level of the game", "levelPlaces['levels/x'] = {chapterIndex = 7, levelIndex = 6}", 7, 3, 7, 3,
     7, 6, 7, 6},
    {"the last level from another chapter", "levelPlaces['levels/x'] = {chapterIndex = 7, levelIndex = 6}", 6,
     3, 5, 3, 7, 1, 7, 1},
    {"a level the list does not know", "", 2, 2, 2, 2, 2, 2, 2, 2},
};

class MemcardProgress : public SaveScriptFixture, public testing::WithParamInterface<ProgressCase> {};

TEST_P(MemcardProgress, AdvancesToTheListsNextLevel)
{
    const ProgressCase& c = GetParam();
    ASSERT_EQ(run(kLevelList), "");
    ASSERT_EQ(run(c.setUp), "");
    Profile& p = profile();
    p.chapMax = c.chapMax;
    p.lvlMax = c.lvlMax;
    p.chapNext = c.chapNext;
    p.lvlNext = c.lvlNext;
    manager->recordLevelFinished("levels/x", "default");
    EXPECT_EQ(p.chapMax, c.expectChapMax);
    EXPECT_EQ(p.lvlMax, c.expectLvlMax);
    EXPECT_EQ(p.chapNext, c.expectChapNext);
    EXPECT_EQ(p.lvlNext, c.expectLvlNext);
}

INSTANTIATE_TEST_SUITE_P(Levels, MemcardProgress, testing::ValuesIn(kProgress), caseName<ProgressCase>);

class MemcardPercent : public SaveScriptFixture {};

TEST_F(MemcardPercent, NothingHappensWithoutTheListOrTheNames)
{
    manager->recordLevelFinished("levels/x", "default"); // no level list at all
    ASSERT_EQ(run("function levelList_getData_FromLevelFile() return {chapterIndex = 1, levelIndex = 1} end"),
              "");
    manager->recordLevelFinished("levels/x", "default"); // no next-level function
    manager->recordLevelFinished(nullptr, "default");
    EXPECT_EQ(profile().chapMax, 1u);
    EXPECT_EQ(profile().chapNext, 1u);
    EXPECT_EQ(profile().lvlNext, 1u);
}

TEST_F(MemcardPercent, CountsAchievementsAndLevelsDone)
{
    // Levels (0,0) with two achievements, (0,1) with one, (1,0) with three; no other level exists.
    ASSERT_EQ(run(R"lua(
        local lists = {
            ["0:0"] = {type_0 = "finisher", type_1 = "perfect"},
            ["0:1"] = {type_0 = "fairies"},
            ["1:0"] = {type_0 = "explorer", type_1 = "perfect", type_2 = "trollPower"},
        }
        function levelList_getAchievements_FromIndex(c, l) return lists[c .. ":" .. l] or {} end
    )lua"),
              "");
    Profile& p = profile();
    p.chapMax = 1;
    p.lvlMax = 0;
    // (0,0) and (0,1) are done by progress; (1,0) is reached but not done.
    EXPECT_EQ(manager->percentDone(0), (0 + 3 * 2) * 100 / (6 + 3 * 3));
    // One achievement earned at (1,0) makes that level done too.
    p.setAchievement(1, 0, 2, true);
    EXPECT_EQ(manager->percentDone(0), (1 + 3 * 3) * 100 / (6 + 3 * 3));
    // An earned achievement beyond the furthest level does not make its level done.
    p.chapMax = 0;
    p.lvlMax = 0;
    EXPECT_EQ(manager->percentDone(0), (1 + 0) * 100 / (6 + 3 * 3));
    for (int i = 0; i < 3; ++i)
        p.setAchievement(1, 0, i, true);
    p.setAchievement(0, 0, 0, true);
    p.setAchievement(0, 0, 1, true);
    p.setAchievement(0, 1, 0, true);
    p.chapMax = 8;
    EXPECT_EQ(eval("cMemCard_getPercentDone(0)"), "100");
}

TEST_F(MemcardPercent, NoLevelWithAchievementsGivesZero)
{
    ASSERT_EQ(run("function levelList_getAchievements_FromIndex(c, l) return {type_0 = 'unknownType'} end"),
              "");
    profile().setAchievement(0, 0, 0, true);
    EXPECT_EQ(manager->percentDone(0), 0);
}

} // namespace
