#include "ui/PrintText.h"

#include "core/Scheduler.h"
#include "input/InputManager.h"
#include "script/ScriptHost.h"
#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class PrintTextTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        lua_register(L, "LuaCommand_PrintText", LuaCommand_PrintText);
        scriptHost().applicationScheduler = [] { return Scheduler::instance(); };
        ASSERT_EQ(run("ran = {} function game_level_scriptManager_runScript(n) ran[#ran + 1] = n end"), "");
    }
    void TearDown() override
    {
        Scheduler::instance()->clear();
        destroyPrintTextQueue();
        scriptHost() = ScriptHost{};
        ScriptFixture::TearDown();
    }

    // Frame ticks of a quarter second each.
    void tick(int count = 1)
    {
        Scheduler& frame = *Scheduler::instance();
        for (int i = 0; i < count; ++i) {
            frame.secondsPerTick = 0.25f;
            frame.tickRate = 4.0f;
            frame.run(frame.currentTick + 1, 1.0f);
        }
    }
    // The first level script run, "" for none; the script's thread runs on the next tick.
    std::string ran()
    {
        tick();
        return scriptValue(L, "ran[1] or ''");
    }
};

TEST_F(PrintTextTest, ALifetimeCountsDownInStepTimesThenOnDoneRuns)
{
    ASSERT_EQ(run("LuaCommand_PrintText({textToPrint = 'hello', xPos = -0.5, yPos = 0.25, scale = 2, "
                  "lifetime = 2.5, onDone = 'shown'})"),
              "");
    ASSERT_EQ(getPrintTextQueue().size(), 1u);
    tick(9); // 2.25 s
    EXPECT_EQ(getPrintTextQueue().size(), 1u);
    EXPECT_EQ(ran(), "");
    tick();
    EXPECT_EQ(getPrintTextQueue().size(), 0u);
    EXPECT_EQ(ran(), "shown");
}

TEST_F(PrintTextTest, LifetimeZeroGoesOnTheFirstTickAndADefaultScaleIsZero)
{
    TimedText* text = createTimedText("brief", 0, 0, 0, 0.0f, nullptr);
    ASSERT_NE(text->record, nullptr);
    EXPECT_EQ(text->record->scale, 0.0f);
    EXPECT_TRUE(getPrintTextQueue().contains(text->record));
    tick();
    EXPECT_EQ(getPrintTextQueue().size(), 0u);
    EXPECT_EQ(ran(), ""); // no onDone named
}

TEST_F(PrintTextTest, ANegativeLifetimeWaitsForInputsSixAndSevenTogether)
{
    ASSERT_EQ(run("LuaCommand_PrintText({textToPrint = 'press', lifetime = -3, onDone = 'pressed'})"), "");
    PadState& pad = InputManager::instance()->pad(0);
    tick(20);
    EXPECT_EQ(getPrintTextQueue().size(), 1u);
    pad.value[6] = 1.0f;
    tick();
    EXPECT_EQ(getPrintTextQueue().size(), 1u);
    pad.value[7] = 1.0f;
    tick();
    EXPECT_EQ(getPrintTextQueue().size(), 0u);
    EXPECT_EQ(ran(), "pressed");
    pad.value[6] = pad.value[7] = 0.0f;
}

TEST_F(PrintTextTest, RecordsAreCutKeptOnceAndRemovedByIdentity)
{
    const std::string longText(2000, 'x');
    PrintTextRecord record(longText.c_str(), 0, 0, 1);
    EXPECT_EQ(std::string(record.text), longText.substr(0, 1023));
    PrintTextRecord empty(nullptr, 0, 0, 1);
    EXPECT_STREQ(empty.text, "");

    PrintTextQueue& queue = getPrintTextQueue();
    queue.add(&record);
    queue.add(&record);
    EXPECT_EQ(queue.size(), 1u);
    queue.remove(&empty); // absent: nothing
    EXPECT_EQ(queue.size(), 1u);
    queue.remove(&record);
    EXPECT_EQ(queue.size(), 0u);
}

TEST_F(PrintTextTest, ClearingTheFrameSchedulerTakesTheTextAwayWithoutOnDone)
{
    createTimedText("left", 0, 0, 1, 10.0f, "never");
    Scheduler::instance()->clear();
    EXPECT_EQ(getPrintTextQueue().size(), 0u);
    EXPECT_EQ(ran(), "");
}

// A level's end takes every timed text away, the oldest first or not: none is left drawn, none
// is left queued on the frame scheduler and no onDone runs. A text that finished by itself is off
// the list already.
TEST_F(PrintTextTest, DestroyingEveryTimedTextTakesThemAwayWithoutOnDone)
{
    createTimedText("done", 0, 0, 1, 0.0f, "");
    tick();
    TimedText* first = createTimedText("first", 0, 0, 1, 120.0f, "never");
    TimedText* second = createTimedText("second", 0, 0, 1, -1.0f, "");
    EXPECT_EQ(liveTimedTexts(), (std::vector<TimedText*>{first, second}));
    EXPECT_EQ(getPrintTextQueue().size(), 2u);

    destroyAllTimedTexts();
    EXPECT_TRUE(liveTimedTexts().empty());
    EXPECT_EQ(getPrintTextQueue().size(), 0u);
    EXPECT_EQ(Scheduler::instance()->queuedCount(), 0);
    EXPECT_EQ(ran(), "");
}

// A text still showing when the process ends goes with the frame scheduler at exit, which is
// destroyed after the static lists made once the scheduler was there.
TEST_F(PrintTextTest, ATextLeftAtExitGoesWithTheFrameScheduler)
{
    EXPECT_EXIT(
        {
            createTimedText("left at exit", 0, 0, 1, 120.0f, "");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
