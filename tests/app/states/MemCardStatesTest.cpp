/*
 * Runs the memory card states on top of a plain "game play" state and checks what they save, load,
 * draw and block. A pushed state does its card work in the update that enters it and, except for
 * the delete state, queues its own pop, which the next update carries out. Tests therefore look at
 * the screen and the input block between those two updates. The profile, the input block count,
 * the pads and the script state are shared with the code under test, so several tests set them
 * first or put them back afterwards.
 */
#include "StatesFixture.h"

#include "app/GameApplication.h"
#include "app/states/MemCardStates.h"
#include "audio/AudioBus.h"
#include "audio/SoundVoices.h"
#include "input/InputManager.h"
#include "scene/MessagePrompt.h"
#include "tests/app/save/SaveFixture.h"
#include "ui/ErrorMessageTask.h"

namespace {

class Underneath : public zuvo::ZUvoGameState {};

// A script state for one test's scope.
struct ScopedScript {
    // Tying the global script state to a scope closes it even when a failed ASSERT leaves the test
    // early.
    ScopedScript() { createScriptState(); }
    ~ScopedScript() { closeScriptState(); }
    std::string run(const char* code) { return runScript(g_luaState, code); }
    std::string global(const char* name) { return scriptGlobal(g_luaState, name); }
};

bool fileExists(const std::string& path)
{
    // A file that exists but can't be opened for reading also counts as missing.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

class MemCardStatesTest : public StatesFixture, protected SaveEnvironment {
protected:
    void SetUp() override
    {
        StatesFixture::SetUp();
        setUpSave();
        // Registered first, so the update at the end of SetUp enters it and it becomes the state
        // that the card states cover and return to.
        flow.registerState("game play", new Underneath);
        flow.registerState("memcard load auto", new State_MemCard_Load_Auto);
        flow.registerState("memcard save auto", new State_MemCard_Save_Auto);
        flow.registerState("memcard readstats", new State_MemCard_ReadStats);
        flow.registerState("memcard delete", new State_MemCard_Delete);
        flow.registerState("memcard setup", new State_MemCard_Setup);
        flow.update(0.0f);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so the save environment goes while the fixture's
        // app and flow are still there.
        tearDownSave();
        StatesFixture::TearDown();
    }

    // Pushes the state and runs the game-flow update that enters and updates it.
    void push(const char* name)
    {
        flow.pushState(name, 0.0f, false);
        flow.update(0.0f);
        // A failed ASSERT here ends only this helper; the calling test carries on. The check holds
        // for states that leave at once too, as their pop waits for the next update.
        ASSERT_STREQ(flow.topName(), name);
    }

    // The frame's drawing: the 2D pass of every state, then the top state's overlay.
    void drawFrame()
    {
        drawn2D().clear();
        flow.render2D();
        flow.currentState()->renderOverlay(false);
    }

    std::vector<std::string> drawnTexts() const
    {
        std::vector<std::string> out;
        for (const Drawn2D& call : drawn2D())
            if (call.kind == Drawn2D::TEXT)
                out.push_back(call.text);
        return out;
    }
    bool drewLoadingScreen() const
    {
        // Without textures the loading screen is its black bar at y 0.844.
        for (const Drawn2D& call : drawn2D())
            if (call.kind == Drawn2D::SPRITE && call.y == 0.844f)
                return true;
        return false;
    }
};

TEST_F(MemCardStatesTest, SaveOverGamePlayHidesTheLevelForOneFrameAndSaves)
{
    profile().dinars = 77;
    manager->requestSave(true, false);
    push("memcard save auto");
    EXPECT_TRUE(app.isInputBlocked());
    // The write happens inside push, before anything is drawn, so the notice appears when the file
    // is already complete.
    EXPECT_EQ(readWholeFile(saveFile()).size(), 2048u) << "written on entry";
    ASSERT_NE(MessagePrompt::existing(), nullptr) << "the save makes the game's prompt";
    EXPECT_EQ(MessagePrompt::existing(), MessagePrompt::instance());
    EXPECT_FALSE(MessagePrompt::existing()->isQueued()) << "made, not shown";
    drawFrame();
    EXPECT_TRUE(drewLoadingScreen());
    // No script table is set up here, so the text comes from the fallback, which puts MISSING: in
    // front of it.
    EXPECT_EQ(drawnTexts(), std::vector<std::string>{"MISSING: Saving..."});
    flow.update(0.0f); // the queued pop
    EXPECT_STREQ(flow.topName(), "game play");
    EXPECT_FALSE(app.isInputBlocked());
}

TEST_F(MemCardStatesTest, InTheFrontEndTheMenuStaysVisible)
{
    gameValues().inFrontEnd = true;
    push("memcard save auto");
    drawFrame();
    EXPECT_FALSE(drewLoadingScreen());
    // The notice itself is still drawn; only the loading screen behind it is left out.
    EXPECT_EQ(drawnTexts().size(), 1u);
}

TEST_F(MemCardStatesTest, DemoModeTouchesNoFileAndShowsNothing)
{
    gameValues().demoMode = true;
    // A save is requested on purpose: without one, a missing file would prove nothing about demo
    // mode.
    manager->requestSave(true, true);
    push("memcard save auto");
    EXPECT_FALSE(fileExists(saveFile()));
    drawFrame();
    EXPECT_TRUE(drawn2D().empty());
    flow.update(0.0f);
    EXPECT_FALSE(app.isInputBlocked());
}

TEST_F(MemCardStatesTest, FirstLoadOfAProfileCallsTheGameLoadedHook)
{
    ScopedScript script;
    ASSERT_EQ(script.run("loaded = 0 function menuMain_Callback_GameLoaded() loaded = loaded + 1 end"), "");
    // A save on disk from an earlier run.
    manager->requestSave(true, false);
    manager->process(MEMCARD_SAVE);
    // Marks the profile as never loaded after the save is written. The state then finds no profile
    // on entry, which is the condition for calling the hook.
    profile().version = kProfileNeverLoaded;
    // The game application applies the loaded profile's volumes as the state ends.
    auto* game = new GameApplication;
    // The states under test have to work on the fixture's app, whose input block count and flow
    // the tests read, and not on the new game application.
    g_app = &app;
    const u32 musicVolume = profile().volumeMusic;
    AudioBusLink& buses = SoundVoices::globalLink();
    // A marker value: if the volumes were not applied, the bus would still hold -1 and the checks
    // below would fail.
    buses.child(BUS_MUSIC).setVolume(-1.0f);

    push("memcard load auto");
    EXPECT_NE(profile().version, kProfileNeverLoaded);
    flow.update(0.0f);
    EXPECT_EQ(script.global("loaded"), "1");
    EXPECT_FLOAT_EQ(buses.child(BUS_MUSIC).volume, busVolumeFor(profile().volumeMusic, 1.0f));
    EXPECT_NE(buses.child(BUS_MUSIC).volume, -1.0f);
    // The game application deletes a published game flow and game instance: neither is its here.
    g_gameFlow = nullptr;
    fw::World* instance = fw::gameInstance();
    fw::setGameInstance(nullptr);
    delete game;
    fw::setGameInstance(instance);
    g_gameFlow = &flow;
    g_app = &app;
    // The profile and the buses outlive this test, so the music volume goes back to its earlier
    // value and the marker is cleared from the bus.
    profile().volumeMusic = musicVolume;
    buses.child(BUS_MUSIC).setVolume(0.0f);

    push("memcard load auto"); // a profile existed on entry
    flow.update(0.0f);
    // The count stays at 1 because the profile's version was already set when the second load
    // began.
    EXPECT_EQ(script.global("loaded"), "1");
}

TEST_F(MemCardStatesTest, PressesDuringALoadAreLatched)
{
    app.blockInput(); // a block the caller holds is released too
    push("memcard load auto");
    // One block is the caller's and one is the state's own. Leaving the state brings the count to
    // 0, not back to 1.
    EXPECT_EQ(app.inputBlockCount, 2);
    PadState& pad = InputManager::instance()->pad(1);
    pad.value[3] = 1.0f; // held through the load
    // Cleared after the push, so only the release of the blocks can set it.
    pad.latch[3] = 0;
    flow.update(0.0f);
    EXPECT_FALSE(app.isInputBlocked());
    EXPECT_EQ(pad.latch[3], 1) << "releasing the blocks latches the pads";
    // The input manager is shared, so a button left held would carry over into later tests.
    pad.clear();
}

TEST_F(MemCardStatesTest, ReleaseAllStopsAtZeroEvenWhenTheCountIsBelow)
{
    app.inputBlockCount = -3; // unbalanced unblocks elsewhere
    releaseAllInputBlocks();
    // A negative count is left alone and not raised to 0; only blocks that are really held are
    // released.
    EXPECT_EQ(app.inputBlockCount, -3);
    app.inputBlockCount = 2;
    releaseAllInputBlocks();
    EXPECT_EQ(app.inputBlockCount, 0);
}

TEST_F(MemCardStatesTest, SetupAndReadStatsLeaveAfterOneFrameDeleteStays)
{
    for (const char* name : {"memcard setup", "memcard readstats"}) {
        push(name);
        drawFrame();
        EXPECT_TRUE(drewLoadingScreen()) << name;
        flow.update(0.0f);
        EXPECT_STREQ(flow.topName(), "game play") << name;
    }
    push("memcard delete");
    // Two updates would already show a queued pop; five make sure that the delete state waits for
    // something else.
    for (int i = 0; i < 5; ++i)
        flow.update(0.0f);
    EXPECT_STREQ(flow.topName(), "memcard delete");
    drawFrame();
    const auto drawn = sprites();
    ASSERT_FALSE(drawn.empty());
    // The last sprite drawn lies on top of the others, and its fourth colour component is 0.75.
    EXPECT_FLOAT_EQ(drawn.back().colour[3], 0.75f);
}

TEST_F(MemCardStatesTest, DeleteAsksTheManagerAgainOnlyWhileNoErrorMessageIsUp)
{
    push("memcard delete");
    MemcardManager& manager = MemcardManager::instance();
    ErrorMessageTask& errors = ErrorMessageTask::instance();
    EXPECT_EQ(errors.busy, 0) << "clear after creation";
    errors.busy = 1;
    // The flag serves as a probe: it stays 1 through an update that does not ask the manager and
    // drops to 0 in one that does.
    manager.statusFlags[0] = 1; // every ask of the manager clears it
    flow.update(0.0f);
    EXPECT_EQ(manager.statusFlags[0], 1) << "held while a message is up";
    errors.busy = 0;
    flow.update(0.0f);
    EXPECT_EQ(manager.statusFlags[0], 0);
    EXPECT_STREQ(flow.topName(), "memcard delete");
}

TEST_F(MemCardStatesTest, NoticeTextComesFromTheScriptTable)
{
    ScopedScript script;
    // The notice is looked up at dialogueLines.sec_pc.msg_loading.text. The percent signs would be
    // changed or misread if the text were used as a format string.
    ASSERT_EQ(script.run("dialogueLines = {sec_pc = {msg_loading = {text = '100% loading %s'}}}"), "");
    push("memcard load auto");
    drawFrame();
    EXPECT_EQ(drawnTexts(), std::vector<std::string>{"100% loading %s"}) << "drawn as text, not as a format";
}

} // namespace
