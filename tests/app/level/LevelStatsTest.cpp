/*
 * Checks how a level's quests are read, advanced, rewarded and described. A reset asks a script
 * function for the level's entries and compares them with the profile's achievement bits; events
 * such as a death or a smashed object then advance the entries of the matching type. An entry that
 * reaches its target sets its profile bit, posts a notice on the HUD and, for most types tested,
 * plays a jingle, which the script stub collects. Order matters in the tests: profile bits are set
 * before the level starts, because the start reads them, and pickups are counted after it, because
 * the count replaces the targets. LevelStats, Hud and LevelFlow are shared instances, so the
 * fixture puts them into a known state first.
 */
#include "app/level/LevelStats.h"
#include "app/level/LevelFlow.h"
#include "app/states/LoadingState.h"
#include "gameobject/GameObjTempl.h"
#include "tests/app/save/SaveFixture.h"
#include "ui/hud/Hud.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The achievements of "levels/docks" come from the script table docks; the jingles played are
// collected in jingles.
constexpr const char* kLevelList = R"lua(
    jingles = {}
    function playMusicTheme(name) jingles[#jingles + 1] = name end
    lists = {}
    function levelList_getAchievements_FromLevelFile(file, version)
        askedVersion = version
        return lists[file]
    end
)lua";

// Gives each test a fresh LevelStats, an empty HUD and a next level named "levels/docks", whose
// quests the test then writes as a Lua table.
class LevelStatsTest : public SaveScriptFixture {
protected:
    void SetUp() override
    {
        SaveScriptFixture::SetUp();
        // run() answers with the error text, so an empty string means that the script ran through.
        ASSERT_EQ(run(kLevelList), "");
        LevelStats::instance() = LevelStats();
        clearHud();
        // The quest icons count as loaded: the progress notices need them.
        for (int i = 0; i < 5; ++i)
            Hud::instance().textures[kHudQuestIconFirst + i] = kLoadedIcon;
        g_gameObjTemplMgr.reset();
        // No level of the menu is chosen at first; the tests that need the profile's data for a
        // menu level set the index themselves.
        LevelFlow::instance().levelMenuIndex = -1;
        setNextLevelPath("levels/docks");
        setNextLevelVersion("");
    }
    void TearDown() override
    {
        setNextLevelPath("");
        placed.clear();
        g_gameObjTemplMgr.reset();
        clearHud();
        SaveScriptFixture::TearDown();
    }

    // Gives "levels/docks" the entries of the script table constructor and starts the level.
    void startLevel(const char* entries)
    {
        // The entries have to be in the table before the reset, which is what calls the script
        // function and reads them.
        ASSERT_EQ(run((std::string("lists['levels/docks'] = ") + entries).c_str()), "");
        stats().reset();
    }

    // Places a template of that type, its "unique_ID" the given number, under a name of its own.
    void place(const char* typeName, s32 uniqueId)
    {
        auto templ = std::make_unique<GameObjTempl>();
        const std::string name = "placed" + std::to_string(placed.size());
        const Vec3 zero{};
        ASSERT_TRUE(templ->init(name.c_str(), typeName, zero, zero, zero, zero, nullptr));
        // The number is stored as a float property, so the given id is converted here.
        templ->props.setFloat("unique_ID", f32(uniqueId));
        placed.push_back(std::move(templ));
    }

    LevelStats& stats() { return LevelStats::instance(); }
    std::string jingles() { return eval("table.concat(jingles, ' ')"); }
    std::vector<s32> hudKinds()
    {
        std::vector<s32> kinds;
        // A kind of 0 marks a free message slot. Skipping those leaves the posted notices in slot
        // order, and an empty result means that nothing was posted.
        for (const HudMessage& message : Hud::instance().messages)
            if (message.kind != 0)
                kinds.push_back(message.kind);
        return kinds;
    }
    // Runs before and after each test. The messages go back to their defaults, and the icon
    // pointers are nulled so that no later user of the HUD finds the made-up address and follows
    // it.
    static void clearHud()
    {
        Hud& hud = Hud::instance();
        for (HudMessage& message : hud.messages)
            message = HudMessage{};
        for (gfx::TextureRecord*& texture : hud.textures)
            texture = nullptr; // the test icons are no textures
    }

    // An icon that is only ever compared with null.
    static inline gfx::TextureRecord* const kLoadedIcon = reinterpret_cast<gfx::TextureRecord*>(alignof(void*) * 4);

    std::vector<std::unique_ptr<GameObjTempl>> placed;
};

TEST_F(LevelStatsTest, LoadsTheEntriesOfTheNextLevel)
{
    // Set before the start, because the entry's achieved state is taken from the profile at the
    // reset. The arguments are chapter 2, level 3 and slot 1, the same place the table below
    // names.
    profile().setAchievement(2, 3, 1, true);
    // The number in a key is the slot: type_1, ps_1 and pf_1 describe entry 1 by its type, text
    // and target. Letter case does not matter, as "Find_All" with "FOOD" still becomes the food
    // quest.
    startLevel(R"({chapterIndex = 2, levelIndex = 3,
        type_0 = "kill_pirates", pf_0 = 5,
        type_1 = "Find_All", ps_1 = "FOOD", pf_1 = 9,
        type_2 = "completist", ps_2 = "Barrel", pf_2 = 2,
        type_3 = "no_such_type", pf_3 = 4})");
    // The fixture left the version empty, and the script is then asked for "default".
    EXPECT_EQ(eval("askedVersion"), "default");
    const LevelStats& s = stats();
    EXPECT_EQ(s.valid, 1);
    EXPECT_EQ(s.chapter, 2u);
    EXPECT_EQ(s.level, 3u);
    EXPECT_EQ(s.entries[0].id, u32(ACHIEVEMENT_KILL_PIRATES));
    EXPECT_EQ(s.entries[0].target, 5u);
    EXPECT_EQ(s.entries[0].achieved, 0);
    EXPECT_EQ(s.entries[1].id, u32(ACHIEVEMENT_FOOD));
    EXPECT_EQ(s.entries[1].achieved, 1); // done in an earlier visit
    // An entry that is already achieved starts full, so its progress equals its target of 9.
    EXPECT_EQ(s.entries[1].progress, 9u);
    EXPECT_EQ(s.entries[2].id, u32(ACHIEVEMENT_COMPLETIST));
    EXPECT_STREQ(s.entries[2].param.c_str(), "Barrel");
    // A type name that is not known leaves the slot empty, just like slot 4, for which the table
    // has no keys at all.
    EXPECT_EQ(s.entries[3].id, u32(ACHIEVEMENT_NONE));
    EXPECT_EQ(s.entries[4].id, u32(ACHIEVEMENT_NONE));
}

TEST_F(LevelStatsTest, ALevelTheListDoesNotPlaceHasEverythingAchieved)
{
    // The table has no chapterIndex and no levelIndex, so there is no place in the profile to
    // record a quest. Marking all entries achieved at once keeps the events below from completing
    // them, and neither a notice nor a count in questsDone follows.
    startLevel(R"({type_0 = "finisher", pf_0 = 1, type_1 = "perfect"})");
    EXPECT_EQ(stats().chapter, kUnknownPlace);
    EXPECT_EQ(stats().entries[0].achieved, 1);
    EXPECT_EQ(stats().entries[1].achieved, 1);
    stats().onFinisher();
    stats().onLevelEnd();
    EXPECT_TRUE(hudKinds().empty());
    EXPECT_EQ(stats().questsDone, 0u);
}

TEST_F(LevelStatsTest, TheFifthPirateCompletesThePirateQuest)
{
    startLevel(R"({chapterIndex = 1, levelIndex = 4, type_0 = "kill_pirates", pf_0 = 5})");
    for (int i = 0; i < 4; ++i)
        stats().onCharacterDied("pirate_captain");
    // A character that is no pirate must not count: after four pirates and this one the progress
    // is still 4 of 5.
    stats().onCharacterDied("gnome_1");
    EXPECT_EQ(stats().entries[0].progress, 4u);
    EXPECT_TRUE(hudKinds().empty()); // deaths post no progress notice
    // The fifth pirate brings the progress to the target, which marks the entry, posts the notice,
    // plays the jingle and sets the profile bit for chapter 1, level 4, slot 0, each of them once.
    stats().onCharacterDied("pirate_deckhand");
    EXPECT_EQ(stats().entries[0].achieved, 1);
    EXPECT_EQ(hudKinds(), std::vector<s32>{HUD_MSG_QUEST_COMPLETE});
    EXPECT_EQ(jingles(), "quest_complete");
    EXPECT_EQ(stats().questsDone, 1u);
    EXPECT_TRUE(profile().hasAchievement(1, 4, 0));
    // A sixth pirate changes nothing: an achieved entry is passed over, so the progress stays at 5
    // and no second jingle or count is added.
    stats().onCharacterDied("pirate_cook");
    EXPECT_EQ(stats().entries[0].progress, 5u);
    EXPECT_EQ(stats().questsDone, 1u);
    EXPECT_EQ(jingles(), "quest_complete");
}

TEST_F(LevelStatsTest, EntriesOfOneTypeAdvanceTogether)
{
    startLevel(R"({chapterIndex = 0, levelIndex = 0,
        type_0 = "finisher", pf_0 = 1, type_1 = "finisher", pf_1 = 2, type_2 = "trollPower", pf_2 = 1})");
    // One event goes to both finisher entries. The first is done at 1 of 1, the second stands at 1
    // of 2, and the entry of another type stays at 0.
    stats().onFinisher();
    EXPECT_EQ(stats().entries[0].achieved, 1);
    EXPECT_EQ(stats().entries[1].progress, 1u);
    EXPECT_EQ(stats().entries[1].achieved, 0);
    EXPECT_EQ(stats().entries[2].progress, 0u);
    stats().advance(ACHIEVEMENT_NONE); // empty slots are never advanced
    EXPECT_EQ(stats().entries[3].progress, 0u);
}

TEST_F(LevelStatsTest, PickupTotalsComeFromTheLevelsObjects)
{
    // The chalices already taken are looked up in the profile under the menu index, so it has to
    // match the 4 in the two calls below.
    LevelFlow::instance().levelMenuIndex = 4;
    profile().setChalice(4, 1, true);
    profile().setChalice(4, 3, true);
    // The ids 0 to 4 include the two taken ones, 1 and 3. Five placed chalices give the target and
    // the two profile bits the progress, so the entry starts at 2 of 5.
    for (s32 id = 0; id < 5; ++id)
        place("pickup_chalice", id);
    // Four of the five are food and the toy is not, so the food target becomes 4. The objects
    // share the id 0, yet each one counts.
    for (const char* food : {"pickup_turkey", "pickup_onion", "pickup_fish", "pickup_ham", "pickup_toy"})
        place(food, 0);
    startLevel(R"({chapterIndex = 0, levelIndex = 2,
        type_0 = "explorer", pf_0 = 99, type_1 = "find_all", ps_1 = "food", pf_1 = 1})");
    // The count overwrites the targets from the table: the 99 becomes 5 and the 1 becomes 4.
    stats().countPickups();
    EXPECT_EQ(stats().entries[0].target, 5u);
    EXPECT_EQ(stats().entries[0].progress, 2u);
    EXPECT_EQ(stats().entries[1].target, 4u); // onions count towards the total
    EXPECT_EQ(stats().entries[1].progress, 0u);

    // One more chalice moves the entry from 2 to 3, short of its 5, so a progress notice appears
    // instead of a completion.
    stats().advance(ACHIEVEMENT_EXPLORER);
    ASSERT_EQ(hudKinds(), std::vector<s32>{HUD_MSG_QUEST_PRTROLLSS});
    const HudMessage& notice = Hud::instance().messages[0];
    EXPECT_EQ(notice.index, 0); // the entry's slot
    EXPECT_EQ(notice.count, 3);
    EXPECT_EQ(notice.total, 5);
}

// The totals of 0 of a level whose pickups were not counted: the pickups award nothing and leave
// the profile alone, while the other quests go on by their own targets.
TEST_F(LevelStatsTest, PickupEntriesWithATotalOfZeroAwardNothing)
{
    startLevel(R"({chapterIndex = 1, levelIndex = 3,
        type_0 = "explorer", pf_0 = 5, type_1 = "find_all", ps_1 = "toys", pf_1 = 5,
        type_2 = "finisher", pf_2 = 1})");
    // No pickup was placed, so both targets of 5 drop to 0. Without a rule for that case a
    // progress of 0 would already meet the target and the first pickup would award the quest.
    stats().countPickups();
    EXPECT_EQ(stats().entries[0].target, 0u);
    EXPECT_EQ(stats().entries[1].target, 0u);
    for (int i = 0; i < 3; ++i) {
        stats().advance(ACHIEVEMENT_EXPLORER);
        stats().advance(ACHIEVEMENT_TOYS);
    }
    for (int slot : {0, 1}) {
        EXPECT_EQ(stats().entries[slot].achieved, 0) << slot;
        EXPECT_EQ(stats().entries[slot].progress, 0u) << slot;
        EXPECT_FALSE(profile().hasAchievement(1, 3, slot)) << slot;
    }
    EXPECT_TRUE(hudKinds().empty());
    EXPECT_EQ(jingles(), "");
    EXPECT_EQ(stats().questsDone, 0u);

    // The finisher entry keeps its own target of 1, as the count only touches pickup entries, so a
    // single event completes it.
    stats().onFinisher();
    EXPECT_TRUE(profile().hasAchievement(1, 3, 2));
    EXPECT_EQ(stats().questsDone, 1u);
}

TEST_F(LevelStatsTest, AnAchievedPickupEntryShowsFull)
{
    // The quest counts as done before the level starts. Its progress then has to follow the
    // counted total of 3 and not the 7 of the table, or the display would show an uneven pair.
    profile().setAchievement(0, 2, 0, true);
    for (s32 id = 0; id < 3; ++id)
        place("pickup_toy", id);
    startLevel(R"({chapterIndex = 0, levelIndex = 2, type_0 = "find_all", ps_0 = "toys", pf_0 = 7})");
    stats().countPickups();
    EXPECT_EQ(stats().entries[0].target, 3u);
    EXPECT_EQ(stats().entries[0].progress, 3u);
}

TEST_F(LevelStatsTest, PerfectNeedsNoRetryAndCompletesSilently)
{
    startLevel(R"({chapterIndex = 3, levelIndex = 1, type_0 = "perfect"})");
    // The quest is judged at the level's end. With one retry it stays open, and the second call
    // after setting the counter to 0 completes it.
    stats().playerRetries = 1;
    stats().onLevelEnd();
    EXPECT_EQ(stats().entries[0].achieved, 0);
    stats().playerRetries = 0;
    stats().onLevelEnd();
    EXPECT_EQ(stats().entries[0].achieved, 1);
    EXPECT_EQ(jingles(), "");
    // Only the sound is left out; the notice is still posted and the profile bit still set.
    EXPECT_EQ(hudKinds(), std::vector<s32>{HUD_MSG_QUEST_COMPLETE});
    EXPECT_TRUE(profile().hasAchievement(3, 1, 0));
}

TEST_F(LevelStatsTest, ACommentaryTrackIsNotInterruptedByTheJingle)
{
    LevelFlow::instance().levelMenuIndex = 2;
    // With the commentary selected for the menu level, the quest is completed as usual but the
    // jingle is held back.
    profile().setSelected("commentary_0", true);
    startLevel(R"({chapterIndex = 0, levelIndex = 1, type_0 = "trollPower", pf_0 = 1})");
    stats().onTrollPower();
    EXPECT_EQ(stats().entries[0].achieved, 1);
    EXPECT_EQ(jingles(), "");
}

TEST_F(LevelStatsTest, QuestsAndNamedSmashablesByTheirOwnRules)
{
    startLevel(R"({chapterIndex = 0, levelIndex = 5,
        type_0 = "completist", ps_0 = "Barrel", pf_0 = 2, type_2 = "custom_cindral"})");
    // The argument is the entry's slot. Slot 1 is empty here, so the custom quest in slot 2 must
    // stay open until its own number is given.
    stats().onQuestDone(1);
    EXPECT_EQ(stats().entries[2].achieved, 0);
    stats().onQuestDone(2);
    EXPECT_EQ(stats().entries[2].achieved, 1);
    // The name has to match the entry's "Barrel", but letter case is ignored: the crate does not
    // count, while "barrel" and "BARREL" make 2 of 2.
    stats().onSmashed("crate");
    stats().onSmashed("barrel");
    EXPECT_EQ(stats().entries[0].progress, 1u);
    stats().onSmashed("BARREL");
    EXPECT_EQ(stats().entries[0].achieved, 1);
    EXPECT_EQ(stats().questsDone, 2u);
}

TEST_F(LevelStatsTest, ResetZeroesTheCountersButKeepsTheStyleGrade)
{
    startLevel("{}");
    stats().coins = 5;
    stats().playerRetries = 2;
    // The grade is the one value set here that has to survive the reset; the coins and retries
    // beside it go back to 0.
    stats().styleGrade = 4;
    stats().reset();
    EXPECT_EQ(stats().coins, 0u);
    EXPECT_EQ(stats().playerRetries, 0u);
    EXPECT_EQ(stats().styleGrade, 4u);
    // Without a level path the reset still has to run through and leave the place unknown.
    setNextLevelPath("");
    stats().reset();
    EXPECT_EQ(stats().chapter, kUnknownPlace);
}

TEST_F(LevelStatsTest, EntryTextsAndTheAchievementTextFunction)
{
    // The texts are formats filled from the entry: the target goes into %d and the parameter into
    // %s, so 3 and "vases" give "Smash 3 vases". The line ending in complete_0 words an open
    // quest's status, the one ending in complete_1 a finished one's.
    ASSERT_EQ(run(R"lua(dialogueLines = {sec_menus = {
        menus_ach_kill_pirates = {text = "Defeat %d pirates"},
        menus_ach_completist = {text = "Smash %d %s"},
        menus_ach_complete_0 = {text = "%d/%d"},
        menus_ach_complete_1 = {text = "Done!"},
        menus_ach_perfect = {text = "Flawless"},
    }})lua"),
              "");
    profile().setAchievement(0, 0, 4, true); // the second quest was done in an earlier visit
    // The custom quests bring their title along in ps_3 and ps_4 and need no line in the table
    // above. Slot 3 has no pf_3, so its count is 0, while slot 4 has a count of 1.
    startLevel(R"({chapterIndex = 0, levelIndex = 0,
        type_0 = "kill_pirates", pf_0 = 5, type_1 = "completist", ps_1 = "vases", pf_1 = 3,
        type_2 = "perfect", type_3 = "custom_cindral", ps_3 = "Find the key",
        type_4 = "custom_cindral", ps_4 = "Open the gate", pf_4 = 1})");
    stats().onCharacterDied("pirate_1");
    std::string title;
    std::string status;
    stats().entryText(0, title, status);
    EXPECT_EQ(title, "Defeat 5 pirates");
    EXPECT_EQ(status, "1/5");
    stats().entryText(1, title, status);
    EXPECT_EQ(title, "Smash 3 vases");
    stats().entryText(2, title, status);
    EXPECT_EQ(title, "Flawless");
    EXPECT_EQ(status, "");
    // Done now: the flag says so, the status stays empty while the count is 0.
    stats().onQuestDone(3);
    // The function's three results, achieved flag, title and status, are kept in script globals so
    // that the next line can join and compare them in one go.
    EXPECT_EQ(run("a, t, s = achievement_Text(3)"), "");
    EXPECT_EQ(eval("a .. '|' .. t .. '|' .. s"), "1|Find the key|");
    EXPECT_EQ(run("a, t, s = achievement_Text(4)"), "");
    EXPECT_EQ(eval("a .. '|' .. t .. '|' .. s"), "1|Open the gate|Done!");
    startLevel("{chapterIndex = 0, levelIndex = 0}"); // a level without quests: empty slots
    EXPECT_EQ(run("a, t, s = achievement_Text(1)"), "");
    EXPECT_EQ(eval("a .. '|' .. t .. '|' .. s"), "0||");
    // The entries end at slot 4. An index beyond them answers like an empty slot instead of
    // reading past the end.
    EXPECT_EQ(run("a, t, s = achievement_Text(7)"), "");
    EXPECT_EQ(eval("a .. '|' .. t .. '|' .. s"), "0||");
}

TEST_F(LevelStatsTest, ForLevelFunctionsCountTheProfilesBits)
{
    // The quests of a level are counted from slot 0 up to the first unknown type. "bogus" in slot
    // 3 ends the count at 3, so the toys quest behind it is left out although its type is known.
    ASSERT_EQ(run(R"lua(
        dialogueLines = {sec_menus = {menus_37 = {text = "%d of %d quests"}}}
        function levelList_getAchievements_FromIndex(c, l)
            if c == 1 and l == 2 then
                return {type_0 = "finisher", type_1 = "perfect", type_2 = "fairies", type_3 = "bogus", type_4 = "toys"}
            end
            return {}
        end)lua"),
              "");
    profile().setAchievement(1, 2, 0, true);
    profile().setAchievement(1, 2, 2, true);
    profile().setAchievement(1, 2, 4, true); // beyond the count: not counted
    // Of the three counted slots the bits of 0 and 2 are set, which gives 2 of 3.
    EXPECT_EQ(eval("achievement_Text_ForLevel(1, 2)"), "2 of 3 quests");
    // In the form with three arguments the first is passed over, and the chapter and level follow
    // it.
    EXPECT_EQ(run("c, n = achievement_Stats_ForLevel('ignored', 1, 2)"), "");
    EXPECT_EQ(eval("c .. '/' .. n"), "2/3");
    EXPECT_EQ(eval("achievement_Text_ForLevel(0, 0)"), "");
    // With two arguments the numbers are not used as a place: the answer is for the chapter and
    // level held here, 1 and 2. Taken as a place, 9 and 9 would find an empty list instead of 2/3.
    stats().chapter = 1;
    stats().level = 2;
    EXPECT_EQ(run("c, n = achievement_Stats_ForLevel(9, 9)"), "");
    EXPECT_EQ(eval("c .. '/' .. n"), "2/3");
    // An unknown chapter counts as fully done, in line with a level the list does not place: all 3
    // of the 3 quests come back.
    EXPECT_EQ(LevelStats::completedForLevel(profile(), kUnknownPlace, 2, 3), 3);
}

} // namespace
