// The road of a run: "initial" -> "intro" -> "memcard load auto" -> "loading" -> "game play" or the
// front end, with a stubbed level that runs as soon as it is requested.
#include "StatesFixture.h"

#include "app/GameApplication.h"
#include "app/states/InitialState.h"
#include "app/states/IntroState.h"
#include "app/states/MemCardStates.h"
#include "app/states/State_GamePlay.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatGlobals.h"
#include "core/StepClock.h"
#include "core/Timer.h"
#include "input/InputManager.h"
#include "render/Frame.h"
#include "tests/app/PlayerFixture.h"
#include "tests/app/save/SaveFixture.h"

namespace {

u64 g_fakeNow = 0;
u64 fakeClock()
{
    return g_fakeNow;
}

class EmptyState : public zuvo::ZUvoGameState {};

class StateRoadTest : public StatesFixture, protected SaveEnvironment {
protected:
    void SetUp() override
    {
        StatesFixture::SetUp();
        setUpSave();
        species = std::make_unique<apptest::PlayerSpecies>(); // the level's default player
        g_fakeNow = 1000;
        InitialState::clock = fakeClock;
        g_legalShownFirstTime = true;
        combatGlobals().combatDataLoaded = 0;
        combatButtonState().loaded = 0;
        // The game's registration order: "initial" is the bottom.
        flow.registerState("initial", initial = new InitialState);
        flow.registerState("intro", intro = new IntroState);
        flow.registerState("loading", new LoadingState);
        flow.registerState("menustate", new EmptyState);
        flow.registerState("game play", new State_GamePlay);
        flow.registerState("memcard load auto", new State_MemCard_Load_Auto);
        flow.registerState("memcard save auto", new State_MemCard_Save_Auto);
    }
    void TearDown() override
    {
        InitialState::clock = stepClockNow;
        stepClock().setFixedSteps(false);
        species.reset();
        tearDownSave();
        StatesFixture::TearDown();
    }

    void advanceSeconds(f64 seconds) { g_fakeNow += u64(seconds * performanceFrequencyF64()); }

    // One frame as the game runs it: the game flow, then the level flow, then the 2D pass.
    void frame()
    {
        flow.update(kFrameTime);
        LevelFlow& levelFlow = LevelFlow::instance();
        if (levelFlow.active && !app.isSimulationPaused())
            levelFlow.update(kFrameTime);
        flow.render2D();
        const char* top = flow.topName();
        const std::string name = top ? top : "";
        if (road.empty() || road.back() != name)
            road.push_back(name);
    }

    void runFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }

    static constexpr f32 kFrameTime = 1.0f / 60.0f;
    InitialState* initial = nullptr;
    IntroState* intro = nullptr;
    std::unique_ptr<apptest::PlayerSpecies> species;
    std::vector<std::string> road;
};

TEST_F(StateRoadTest, CommandLineLevelGoesIntoGamePlay)
{
    app.setLevelName("levels/docks");
    gameValues().levelNamedAtStart = true;
    runFrames(10);
    EXPECT_STREQ(flow.topName(), "initial") << "the legal screen holds for five seconds";
    EXPECT_EQ(combatGlobals().combatDataLoaded, 1);
    combatGlobals().combatDataLoaded = 0;
    advanceSeconds(5.1);
    runFrames(30);
    const std::vector<std::string> expected = {"initial", "intro",   "memcard load auto",
                                               "intro",   "loading", "game play"};
    EXPECT_EQ(road, expected);
    EXPECT_EQ(combatGlobals().combatDataLoaded, 0) << "the start-up's second half runs once";
    EXPECT_STREQ(nextLevelPath(), "levels/docks");
    EXPECT_STREQ(app.getLevelName(), "levels/docks");
    EXPECT_EQ(LevelFlow::instance().phase, LEVEL_PHASE_STORY_RUNNING);
    EXPECT_NE(Combat::findPlayerCombat(), nullptr);
    EXPECT_TRUE(Hud::instance().active);
    EXPECT_FALSE(app.isInputBlocked());
    EXPECT_EQ(app.loadRequests, 1);
    EXPECT_EQ(app.moviesPlayed, 4) << "logo movies 1 to 4";
}

TEST_F(StateRoadTest, NoLevelGoesToTheFrontEnd)
{
    app.fastStart = true;
    runFrames(30);
    const std::vector<std::string> expected = {"initial", "intro",   "memcard load auto",
                                               "intro",   "loading", "menustate"};
    EXPECT_EQ(road, expected);
    EXPECT_STREQ(nextLevelPath(), "levels/menu");
    EXPECT_STREQ(nextStateName(), "menustate");
    EXPECT_EQ(LevelFlow::instance().active, 0);
}

TEST_F(StateRoadTest, MultiplayerLevelStartsTheCastleSmashLaunch)
{
    app.fastStart = true;
    app.setLevelName("levels/multiplayer/arena");
    gameValues().levelNamedAtStart = true;
    runFrames(8);
    EXPECT_EQ(LevelFlow::instance().smashMode, 1);
    EXPECT_STREQ(nextStateName(), "game play");
}

TEST_F(StateRoadTest, FastStartStillRunsTheStartUpFirst)
{
    app.fastStart = true;
    combatGlobals().torchEffects.spacing = 0.0f;
    frame();
    EXPECT_EQ(combatGlobals().combatDataLoaded, 1);
    EXPECT_EQ(combatButtonState().loaded, 1);
    EXPECT_EQ(combatGlobals().torchEffects.spacing, 0.25f) << "the combat data is loaded";
    frame();
    EXPECT_STREQ(flow.topName(), "intro");
}

TEST_F(StateRoadTest, LegalSecondsCountFromItsFirstDisplay)
{
    InitialState state;
    g_fakeNow += u64(10 * performanceFrequencyF64()); // long after construction
    state.renderPass3(false);                         // no legal texture: the start stays
    EXPECT_NE(state.startTime, g_fakeNow);
    ASSERT_GE(sprites().size(), 1u);
    EXPECT_EQ(sprites()[0].halfX, 0.6f);
}

// A headless run: the legal screen reads the step clock on fixed steps, so its five seconds are
// five seconds of frames at the frame rate, and it leaves on the frame after, however long the
// frames took.
class LegalScreenSteps : public StateRoadTest, public testing::WithParamInterface<f32> {};

TEST_P(LegalScreenSteps, HoldsFiveSecondsOfFixedSteps)
{
    const f32 rate = GetParam();
    stepClock().setFixedSteps(true);
    InitialState::clock = stepClockNow;
    app.setLevelName("levels/docks");
    gameValues().levelNamedAtStart = true;
    initial->startTime = stepClockNow(); // the legal text shows: the fixture has no texture for it
    const int frames = int(kLegalScreenSeconds * f64(rate));
    for (int i = 0; i < frames; ++i) {
        stepClock().advance(1, rate);
        frame();
    }
    EXPECT_FALSE(flow.hasPendingTransitions()) << frames << " frames are five seconds, not more";
    stepClock().advance(1, rate);
    frame();
    EXPECT_TRUE(flow.hasPendingTransitions()) << "the next frame asks for the intro";
    frame();
    ASSERT_GE(road.size(), 2u);
    EXPECT_EQ(road[1], "intro");
}

INSTANTIATE_TEST_SUITE_P(FrameRates, LegalScreenSteps, testing::Values(60.0f, 50.0f));

// The intro's movies, driven one update at a time.
class IntroTest : public StateRoadTest {
protected:
    void SetUp() override
    {
        StateRoadTest::SetUp();
        input = InputManager::instance();
        intro->onEnter("initial");
    }
    void press(int player, int slot)
    {
        PadState& pad = input->pad(player);
        pad.value[slot] = 1.0f;
        pad.latch[slot] = 0;
    }
    void release(int player, int slot)
    {
        PadState& pad = input->pad(player);
        pad.value[slot] = 0.0f;
        pad.latch[slot] = 0;
    }
    // One intro update while a movie plays.
    void updatePlaying()
    {
        app.moviePlaying = true;
        intro->update(kFrameTime, false);
    }

    InputManager* input = nullptr;
};

TEST_F(IntroTest, APressSkipsOneMovie)
{
    updatePlaying(); // starts movie 1
    EXPECT_EQ(app.lastMovie, "movies/logos/brindle_logo");
    EXPECT_FALSE(app.lastMovieCaptioned);
    EXPECT_EQ(app.lastMovieVolume, 1.0f);
    EXPECT_TRUE(app.lastMovieStretched);
    EXPECT_EQ(app.lastMovieTrack, 0);
    press(1, PAD_X);
    const u32 framesBefore = gfx::g_frame.frameNumber;
    updatePlaying(); // skipped
    EXPECT_EQ(intro->movieIndex, 2u);
    EXPECT_EQ(gfx::g_frame.frameNumber, framesBefore + 2) << "both buffers cleared to black";
    EXPECT_FALSE(gfx::g_frame.inFrame);
    updatePlaying(); // the next one starts
    EXPECT_EQ(app.lastMovie, "movies/logos/quoreng");
    updatePlaying(); // the button is still held: no new press
    EXPECT_EQ(intro->movieIndex, 2u);
    EXPECT_EQ(intro->phase, INTRO_MOVIE_PLAYING);
    release(1, PAD_X);
    EXPECT_EQ(app.moviesClosed, 1);
}

TEST_F(IntroTest, SkipAllWithActionTenHeld)
{
    // Player 0's mapping has action 10 on the select button, which is held.
    auto* slot = new GameInputSlot;
    slot->mapping = std::make_unique<InputMapping>();
    ControlMapping* mapping = slot->mapping->createMapping();
    mapping->setButton(kSkipAllAction, PAD_SELECT);
    slot->mapping->mappings["test"].reset(mapping);
    slot->mapping->selectMapping("test");
    slot->mapping->attachPad(nullptr);
    app.updaters[0] = slot;
    updatePlaying();
    press(0, PAD_SELECT);
    press(0, PAD_START);
    updatePlaying();
    EXPECT_EQ(intro->movieIndex, kLogoMovieEnd);
    release(0, PAD_START);
    release(0, PAD_SELECT);
    intro->update(kFrameTime, false);
    EXPECT_TRUE(intro->profileLoadRequested);
    EXPECT_TRUE(flow.hasPendingTransitions());
}

TEST_F(IntroTest, AMovieThatEndsMovesOn)
{
    updatePlaying();
    app.moviePlaying = false;
    intro->update(kFrameTime, false); // ended: the next one starts at once
    EXPECT_EQ(intro->movieIndex, 2u);
    EXPECT_EQ(app.lastMovie, "movies/logos/quoreng");
}

} // namespace
