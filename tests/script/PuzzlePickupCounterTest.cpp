/*
 * Feeds item types one by one to a puzzle counter and checks the count, the level variable changes
 * and the level scripts that ran. Two recording Lua functions note changes and scripts in tables,
 * in order. Scripts are not run while items arrive, so the test first checks that none has
 * started, then ticks the scheduler, and only then joins the tables into text to compare.
 */
#include "script/PuzzlePickupCounter.h"

#include "core/Scheduler.h"
#include "script/ScriptHost.h"
#include "script/ScriptTask.h"
#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The level records every change of a level variable and every level script it is asked to run.
constexpr const char* kLevelScripts = R"(
    changes = {}
    function levelVariableChange(name, value) changes[#changes + 1] = name .. '=' .. value end
    ran = {}
    function game_level_scriptManager_runScript(name) ran[#ran + 1] = name end
)";

struct ReceiveCase {
    const char* what;
    const char* expected;
    // Reaching this number starts the done script once, and counting goes on beyond it. With 3
    // required and four keys, the third runs keyTaken and then allKeys, while the fourth runs
    // keyTaken alone and brings the count to 4.
    u32 required;
    const char* variable;
    const char* perItem;
    const char* done;
    std::vector<const char*> items; // null: an item without a type
    u32 count;
    const char* changes; // the level variable changes, in order
    const char* ran;     // the level scripts, in the order they ran
};

const ReceiveCase kReceiveCases[] = {
    {"DoneRunsOnceAfterTheThirdItemsPerItemScript",
     "Key",
     3,
     "keys",
     "keyTaken",
     "allKeys",
     {"key", "Key", "key", "key"},
     4,
     "keys=1,keys=2,keys=3,keys=4",
     "keyTaken,keyTaken,keyTaken,allKeys,keyTaken"},
    {"LetterCaseDoesNotMatter",
     "Item_Shoe",
     1,
     "shoes",
     "",
     "shoesDone",
     {"ITEM_SHOE"},
     1,
     "shoes=1",
     "shoesDone"},
    {"EmptyVariableTouchesNoLevelVariable",
     "gear",
     2,
     "",
     "gearTaken",
     "",
     {"gear", "gear"},
     2,
     "",
     "gearTaken,gearTaken"},
    {"OtherAndMissingTypesCountNothing",
     "gear",
     1,
     "gears",
     "gearTaken",
     "allGears",
     {nullptr, "gears", "gea", ""},
     0,
     "",
     ""},
    {"WithoutScriptsOnlyTheCountMoves", "gear", 1, "", "", "", {"gear"}, 1, "", ""},
};

class PuzzleReceive : public ScriptFixture, public testing::WithParamInterface<ReceiveCase> {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        answerScriptSchedulers(scheduler, false);
        ASSERT_EQ(run(kLevelScripts), "");
    }
    void TearDown() override
    {
        // The host answers with a pointer to this fixture's scheduler, so it is reset before that
        // member is destroyed. Pending script work is dropped while the Lua state is still open.
        scheduler.clear();
        cancelAllScriptTasks();
        scriptHost() = ScriptHost{};
        ScriptFixture::TearDown();
    }

    Scheduler scheduler;
};

TEST_P(PuzzleReceive, CountsTheExpectedItem)
{
    const ReceiveCase& c = GetParam();
    PuzzlePickupCounter counter;
    counter.expectedItem.assign(c.expected);
    counter.required = c.required;
    counter.variable.assign(c.variable);
    counter.perItemScript.assign(c.perItem);
    counter.doneScript.assign(c.done);
    for (const char* item : c.items)
        puzzleReceiveItem(item, counter);
    EXPECT_EQ(lua_gettop(L), 0) << "the stack is left as it was";
    // The length is copied into a global because the helper reads globals by name, and it has to
    // be taken before the first tick.
    EXPECT_EQ(run("ranNow = #ran"), "");
    EXPECT_EQ(global("ranNow"), "0") << "level scripts start on a later tick";
    for (int tick = 1; tick <= 2; ++tick)
        scheduler.run(scheduler.currentTick + 1, 1.0f);
    EXPECT_EQ(counter.count, c.count);
    EXPECT_EQ(run("changeList = table.concat(changes, ',') ranList = table.concat(ran, ',')"), "");
    EXPECT_EQ(global("changeList"), c.changes);
    EXPECT_EQ(global("ranList"), c.ran);
}

INSTANTIATE_TEST_SUITE_P(Counter, PuzzleReceive, testing::ValuesIn(kReceiveCases), caseName<ReceiveCase>);

} // namespace
