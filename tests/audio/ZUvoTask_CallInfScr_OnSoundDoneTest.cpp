/*
 * Checks that a task made with new waits until a voice falls silent, then releases it once and
 * runs the named script through Lua. The tests switch the fake voice's active flag, a Lua stub
 * gathers script names in the global ran, and tick() drives the fixture's scheduler by hand.
 * Clearing the scheduler ends the wait early: the voice is still released but the script does not
 * run.
 */
#include "audio/ZUvoTask_CallInfScr_OnSoundDone.h"

#include "core/Scheduler.h"
#include "script/ScriptHost.h"
#include "script/ScriptTask.h"
#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

struct Voice : BusyWaitObject {
    bool isActive() override { return active; }
    void stop() override {}
    void releaseWhenDone() override { releases += 1; }
    bool active = false;
    int releases = 0;
};

class SoundDoneTask : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        answerScriptSchedulers(scheduler, true);
        // The stub appends rather than assigns, so a script run twice would show as
        // afterSoundafterSound.
        ASSERT_EQ(run("ran = '' function game_level_scriptManager_runScript(name) ran = ran .. name end"),
                  "");
    }
    void TearDown() override
    {
        // Clearing first ends waiting tasks while the script host and Lua state still stand.
        scheduler.clear();
        scriptHost() = ScriptHost{};
        ScriptFixture::TearDown();
    }
    void tick(int count)
    {
        for (int i = 0; i < count; ++i)
            scheduler.run(scheduler.currentTick + 1, 1.0f);
    }

    Scheduler scheduler;
    Voice voice;
};

TEST_F(SoundDoneTask, RunsTheScriptOnceTheVoiceHasEnded)
{
    voice.active = true;
    new ZUvoTask_CallInfScr_OnSoundDone(&voice, "afterSound");
    tick(4);
    EXPECT_EQ(global("ran"), "");
    EXPECT_EQ(voice.releases, 0);
    voice.active = false;
    tick(3);
    EXPECT_EQ(global("ran"), "afterSound");
    EXPECT_EQ(voice.releases, 1);
    EXPECT_EQ(scriptTaskCount(), 0);
}

TEST_F(SoundDoneTask, AnEmptyNameStillReleasesTheVoice)
{
    new ZUvoTask_CallInfScr_OnSoundDone(&voice, nullptr);
    tick(3);
    EXPECT_EQ(voice.releases, 1);
    EXPECT_EQ(global("ran"), "");
}

TEST_F(SoundDoneTask, ClearedSchedulerDropsTheScriptButReleasesTheVoice)
{
    voice.active = true;
    new ZUvoTask_CallInfScr_OnSoundDone(&voice, "never");
    scheduler.clear();
    tick(3);
    EXPECT_EQ(global("ran"), "");
    EXPECT_EQ(voice.releases, 1);
}

} // namespace
