// The next-level state: the level is ended and saved, the end-of-level screen is loaded and opened,
// the coin count runs or is skipped, the script says it is done, and the next level is handed on.
#include "StatesFixture.h"

#include "app/level/LevelStats.h"
#include "app/states/MemCardStates.h"
#include "app/states/MenuState.h"
#include "app/states/State_NextLevel.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundSystem.h"
#include "audio/SoundVoices.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "input/InputManager.h"
#include "tests/app/save/SaveFixture.h"
#include "tests/support/ResourceFiles.h"
#include "tools/resbuild/SoundResourceWriter.h"
#include "tools/resbuild/SurfaceWriter.h"
#include "ui/mouse/Mouse.h"

#include <cmath>

namespace {

// Remembers the levels it is asked for.
class NextLevelApplication : public StubLevelApplication {
public:
    // A null name is kept as an empty string, so a request without a name still adds an entry and
    // fails a test that expects an empty list.
    void requestLevel(const char* name) override { requested.push_back(name ? name : ""); }
    std::vector<std::string> requested;
};

class Covering : public zuvo::ZUvoGameState {};

// Shorter than the count's starting delay: the skip test updates by one such step and then expects
// some delay to be left.
constexpr f32 kStep = 0.1f;

// Existence is tested by opening for reading, so a file that cannot be opened counts as missing.
bool fileExists(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file)
        std::fclose(file);
    return file != nullptr;
}

class NextLevelTest : public StatesFixture, protected SaveEnvironment {
protected:
    // The base fixture goes first: it points g_app at its own application and sets a default next
    // level path, and both are replaced here. The script state must exist before the next-level
    // functions are registered in it.
    void SetUp() override
    {
        StatesFixture::SetUp();
        setUpSave();
        g_app = &levelApp;
        createScriptState();
        registerNextLevelScripts(g_luaState);
        flow.registerState("game play", new Covering);
        flow.registerState(kNextLevelStateName, state = new State_NextLevel);
        flow.registerState("memcard save auto", new State_MemCard_Save_Auto);
        flow.registerState("dialogstate", new Covering);
        flow.update(0.0f); // "game play" is the bottom
        group = createResourceGroup(1 << 20, 8);
        // The state loads its end-of-level file into the group under this key, which lets the
        // tests follow the load and unload through the group pointer.
        levelApp.addResourceGroup(kLevelGroupKey, group);
        // The statistics outlive a test, so they start afresh here; with no dinars the shown total
        // is 0 unless a test sets some.
        LevelStats::instance() = LevelStats();
        g_showEndOfLevelMenus = false;
        setNextLevelPath("levels/docks");
    }
    // The states go before the group and the script state. The base fixture comes last because it
    // clears g_app.
    void TearDown() override
    {
        flow.clear(); // the state's destructor still finds the group
        destroyResourceGroup(group);
        closeScriptState();
        g_showEndOfLevelMenus = false;
        tearDownSave();
        StatesFixture::TearDown();
    }

    // A change of state waits for the next update, which also gives the new state its first
    // update. The name is checked at the bottom of the stack and not at the top, since that first
    // update may already have pushed the autosave state above it.
    void enter()
    {
        flow.changeState(kNextLevelStateName, 0.0f, false);
        flow.update(0.0f);
        ASSERT_STREQ(flow.nameAt(0), kNextLevelStateName);
    }
    // Gives back the script's error text; an empty string means the code ran.
    std::string run(const char* code) { return runScript(g_luaState, code); }
    double number(const char* expression) { return scriptNumber(g_luaState, expression); }

    // The end-of-level file: backdrop, coin icon and both sounds.
    void writeEndGameFile()
    {
        resbuild::ResourceFileWriter writer;
        resbuild::SurfaceDescription texel;
        texel.frames = {{resbuild::argbTexels({0xFFFFFFFF})}};
        const ResourceTag surf = makeResourceTag("surf");
        writer.add("menus/end_game/backdrop_menu_endoflevel_0.tif", surf, resbuild::writeSurface(texel));
        writer.add("menus/end_game/icon_coin_1.tif", surf, resbuild::writeSurface(texel));
        // Both sounds share one tone, so a test can tell them apart by resource name but not by
        // content.
        const auto tone = resbuild::sineTone(0.05f, 440.0f, 0.5f, 8000);
        writer.add("menus/end_game/sounds/sfx_coin_count", kSoundDefinitionTag,
                   resbuild::writeSoundDefinition(tone));
        writer.add("menus/end_game/sounds/sfx_final_coin", kSoundDefinitionTag,
                   resbuild::writeSoundDefinition(tone));
        writeResourceFile("menu_end_game.res", writer);
    }
    // Updates until the end-of-level screen opens; the loads complete between them.
    void openEndScreen()
    {
        // Loads are finished between updates, so the state finds them complete at its next look.
        // The limit of 50 updates turns a screen that does not open into a failed assertion
        // instead of an endless loop.
        for (int i = 0; i < 50 && !state->endScreenActive; ++i) {
            flow.update(kStep);
            while (ResourceManager::isBusy(group))
                tickInstance();
        }
        ASSERT_TRUE(state->endScreenActive);
    }
    // Copies the script's table of done flags into a vector; Lua counts from 1, hence the loop
    // bounds.
    std::vector<double> updatesSeen()
    {
        std::vector<double> seen;
        const double count = number("#updates");
        for (int i = 1; i <= int(count); ++i)
            seen.push_back(number(("updates[" + std::to_string(i) + "]").c_str()));
        return seen;
    }

    NextLevelApplication levelApp;
    // Owned by the flow once registered, so it must not be used after flow.clear().
    State_NextLevel* state = nullptr;
    ResourceGroup* group = nullptr;
};

TEST(CoinPilesTest, IconsPerShownValue)
{
    struct Case {
        f32 shown;
        f32 coinCount;
        s32 icons;
    };
    // The cases fit 0.06 icons per shown coin, cut to a whole number: 100 gives 6 and 1500 gives
    // 90. A shown 16 makes 0.96, which is raised to one icon at count 16 but stays 0 at count 0.
    // At 0.5 even a running count shows none.
    const Case cases[] = {
        {100.0f, 0.0f, 6}, {1500.0f, 0.0f, 90}, {16.0f, 16.0f, 1}, // 0.96 icons: one while running
        {16.0f, 0.0f, 0},  {0.5f, 0.5f, 0},     {1.0f, 1.0f, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(coinIconCount(c.shown, c.coinCount), c.icons) << c.shown << " at count " << c.coinCount;
}

TEST(CoinPilesTest, PilesFillByThreshold)
{
    // Six icons: the first pile holds five, the pile from threshold 5 the sixth.
    const s32 six[kCoinPileCount] = {5, 0, 0, 0, 0, 0, 1, 0, 0};
    s32 full = 0;
    // Piles fill by threshold, not by index: with six icons the seventh pile gets one while the
    // second to sixth stay empty. Ninety icons are more than all piles hold, so each stops at its
    // capacity and ten are left out of the total of 80.
    for (int k = 0; k < kCoinPileCount; ++k) {
        EXPECT_EQ(coinPileIcons(kCoinPiles[k], 6), six[k]) << "pile " << k + 1;
        EXPECT_EQ(coinPileIcons(kCoinPiles[k], 90), kCoinPiles[k].capacity) << "pile " << k + 1;
        full += coinPileIcons(kCoinPiles[k], 90);
    }
    EXPECT_EQ(full, 80);
}

TEST_F(NextLevelTest, PilesStackUpwardsWithAWobble)
{
    // The address of a plain int serves as the texture, because the test just compares the
    // pointer.
    int icon = 0;
    drawCoinPiles(&icon, 2);
    const auto drawn = sprites();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(static_cast<const void*>(drawn[0].texture), &icon);
    EXPECT_EQ(drawn[0].flags, 0u);
    EXPECT_NEAR(drawn[0].x, 0.10f, 1e-6f); // sin 0
    // The sideways shift is a sine scaled by 0.007: the second icon's angle of 8.1 gives about
    // 0.0068, so x is near 0.1068.
    EXPECT_NEAR(drawn[1].x, 0.10f + std::sin(8.1f) * 0.007f, 1e-6f);
    EXPECT_NEAR(drawn[1].y, 0.84f, 1e-6f);
    EXPECT_NEAR(drawn[1].halfX, 0.0528f, 1e-6f);
    EXPECT_NEAR(drawn[1].halfY, 0.023994f * 0.88f, 1e-6f);
}

TEST_F(NextLevelTest, WithoutTheScreenTheFirstUpdateMovesOn)
{
    levelApp.levelState = fw::LEVEL_RUNNING;
    LevelFlow::instance().active = 1;
    // The stub counts calls to dismissOwner, so the check for 1.0 below catches both a missing and
    // a repeated dismissal.
    ASSERT_EQ(run("dismissed = 0 g_dismissInfo = {dismissOwner = function(v) dismissed = dismissed + 1 end}"),
              "");
    enter(); // the change, then the state's first update
    EXPECT_EQ(levelApp.levelEnds, 1);
    EXPECT_EQ(LevelFlow::instance().active, 0);
    EXPECT_EQ(flow.depth(), 1) << "a profile never loaded is not saved";
    EXPECT_EQ(levelApp.requested, std::vector<std::string>{"levels/docks"});
    EXPECT_EQ(number("dismissed"), 1.0);
}

TEST_F(NextLevelTest, AnAutosaveCoversTheStateUntilItPops)
{
    // A version of 1 makes the profile count as loaded, which is what lets the autosave happen.
    profile().version = 1;
    enter(); // the save state is pushed, entered (it saves) and updated in the same update
    EXPECT_STREQ(flow.topName(), "memcard save auto");
    EXPECT_TRUE(fileExists(saveFile()));
    EXPECT_TRUE(levelApp.requested.empty()) << "covered, the state waits";
    // A single update is enough: once the save state has popped, the uncovered state runs within
    // the same call and asks for its level.
    flow.update(kStep); // the save state pops itself first
    EXPECT_EQ(levelApp.requested, std::vector<std::string>{"levels/docks"});
}

TEST_F(NextLevelTest, ADemoProfileIsNotSavedAndAnEmptyPathAsksForNoLevel)
{
    profile().version = 1;
    // With version 1 alone the profile would be saved, as in the test above, so the missing file
    // here is due to the demo mode.
    profile().demoMode = 1;
    setNextLevelPath("");
    enter();
    EXPECT_EQ(flow.depth(), 1);
    EXPECT_FALSE(fileExists(saveFile()));
    EXPECT_TRUE(levelApp.requested.empty()) << "the menu is asked for instead";
}

TEST_F(NextLevelTest, EndScreenCountsUpAndHandsOnTheNextLevel)
{
    writeEndGameFile();
    ASSERT_EQ(run(R"(opened = 0 updates = {}
        function gotoMenu_EndOfLevel_1() opened = opened + 1 end
        function menuEndOfLevel_Update(done) updates[#updates + 1] = done end)"),
              "");
    LevelStats::instance().dinars = 10; // ten dinars pay a shown total of 100
    g_showEndOfLevelMenus = true;
    levelApp.levelState = fw::LEVEL_RUNNING;
    enter();
    EXPECT_EQ(levelApp.levelEnds, 1);
    openEndScreen();
    EXPECT_STREQ(levelApp.getLevelName(), "levels/menu");
    EXPECT_EQ(levelApp.loadRequests, 1);
    EXPECT_EQ(number("opened"), 1.0);
    EXPECT_NE(state->coinIcon, nullptr);
    EXPECT_NE(state->countSound, nullptr);
    // Before a count has been started the script already reads it as done; starting one turns the
    // answer to 0.
    EXPECT_EQ(number("stateNextLevel_Anim_Coins_GetDone()"), 1.0);

    ASSERT_EQ(run("stateNextLevel_Anim_Coins()"), "");
    EXPECT_EQ(state->coinsMax, 100u);
    EXPECT_EQ(number("stateNextLevel_Anim_Coins_GetDone()"), 0.0);
    flow.update(0.6f); // the delay
    EXPECT_EQ(number("stateNextLevel_Anim_Coins_GetMax()"), 0.0) << "the count starts at 0.001";
    // The count runs at 200 a second: 0.001 + 0.25 * 200 is 50.001, shown as 50. The next equal
    // step passes 100 and is held at the total, which ends the count.
    flow.update(0.25f);
    EXPECT_EQ(number("stateNextLevel_Anim_Coins_GetMax()"), 50.0);
    flow.update(0.25f);
    EXPECT_EQ(number("stateNextLevel_Anim_Coins_GetDone()"), 1.0);
    EXPECT_EQ(number("stateNextLevel_Anim_Coins_GetMax()"), 100.0);
    // The update spent in the delay is reported too, so the three updates since the start give 0,
    // 0 and 1. Updates before the start reported nothing.
    const std::vector<double> expected = {0, 0, 1};
    EXPECT_EQ(updatesSeen(), expected) << "one call per counting update, 1 when it finishes";

    // The log is emptied so that it holds this one render; a shown 100 gives six coin sprites.
    drawn2D().clear();
    flow.render2D();
    EXPECT_EQ(sprites().size(), 6u);
    EXPECT_EQ(drawn2D().back().kind, Drawn2D::FLUSH);
    EXPECT_TRUE(Mouse::instance().isActive()); // the backdrops at rest show the pointer
    Mouse::instance().resetState();
    // Without the front end's end-of-level art the end-of-game backdrop takes its entries.
    EXPECT_NE(backdropTexture(6), nullptr);
    EXPECT_EQ(backdropTexture(3), backdropTexture(6));

    ASSERT_EQ(run("stateNextLevel_MenuDone()"), "");
    EXPECT_TRUE(levelApp.requested.empty());
    // MenuDone does no more than mark the state as ready to proceed. The next update hands on the
    // level and drops the end-of-level file from the group.
    flow.update(kStep);
    EXPECT_EQ(levelApp.requested, std::vector<std::string>{"levels/docks"});
    EXPECT_EQ(group->findRecord("menu_end_game.res"), nullptr);
}

TEST_F(NextLevelTest, ScriptFunctionsWaitWhileAnotherStateIsOnTop)
{
    g_showEndOfLevelMenus = true;
    enter();
    state->coinsMax = 7;
    flow.pushState("dialogstate", 0.0f, false);
    flow.update(0.0f);
    EXPECT_EQ(number("stateNextLevel_Anim_Coins_GetMax()"), 0.0);
    EXPECT_EQ(number("stateNextLevel_Anim_Coins_GetDone()"), 0.0);
    // Both calls must run without a script error and yet change nothing: a started count would
    // stand at 0.001, not 0.
    ASSERT_EQ(run("stateNextLevel_Anim_Coins() stateNextLevel_MenuDone()"), "");
    EXPECT_EQ(state->coinCount, 0.0f);
    EXPECT_FALSE(state->proceed);
}

// The count driven directly: the shown total is 0, so the count runs to 1.
class CoinCountTest : public NextLevelTest {
protected:
    void SetUp() override
    {
        NextLevelTest::SetUp();
        // The screen is marked open by hand and the state is not entered through the flow, so no
        // end-of-level file is loaded.
        state->endScreenActive = true;
        state->startCoinCount();
    }
};

TEST_F(CoinCountTest, AZeroTotalStillCountsToOneAfterTheDelay)
{
    EXPECT_EQ(state->coinsMax, 1u);
    EXPECT_FLOAT_EQ(state->coinCount, 0.001f);
    state->update(0.5f, false);
    EXPECT_FLOAT_EQ(state->coinCount, 0.001f) << "still in the delay";
    // What is left of this step after the delay is not counted; at 200 a second it would otherwise
    // carry the count past 1 at once.
    state->update(0.2f, false); // the delay reaches 0
    // 0.001 + 0.004 * 200 is 0.801. The next step would reach 1.601 and is held at the total of 1.
    state->update(0.004f, false);
    EXPECT_NEAR(state->coinCount, 0.801f, 1e-4f);
    state->update(0.004f, false);
    EXPECT_TRUE(state->coinCountDone());
    EXPECT_EQ(state->shownCoins(), 1u);
}

TEST_F(CoinCountTest, ASkipPressDuringTheDelayFinishesAtOnce)
{
    PadState& pad = InputManager::instance()->pad(0);
    pad.value[kCoinCountSkipSlot] = 1.0f;
    // A value with a clear latch reads as a fresh press. The pad is shared, so it is cleared
    // before the checks.
    pad.latch[kCoinCountSkipSlot] = 0;
    state->update(kStep, false);
    pad.clear();
    EXPECT_TRUE(state->coinCountDone());
    // Delay still left over shows that the press ended the count, not the passing of time.
    EXPECT_GT(state->countDelay, 0.0f);
}

TEST_F(CoinCountTest, MissingIconLeavesThePilesUndrawn)
{
    state->renderPass3(false);
    EXPECT_TRUE(sprites().empty());
    ASSERT_FALSE(drawn2D().empty());
    EXPECT_EQ(drawn2D().back().kind, Drawn2D::FLUSH);
}

// The same screen with the sound system on its loopback device.
class NextLevelSoundTest : public NextLevelTest {
protected:
    // The device kind has to be chosen before init opens the device, and the voice pool is made
    // once the system exists.
    void SetUp() override
    {
        NextLevelTest::SetUp();
        SoundSystem::setDeviceKind(sound::DEVICE_LOOPBACK);
        SoundSystem::init();
        ASSERT_NE(SoundSystem::system(), nullptr) << "the loopback device did not open";
        SoundVoices::createPool();
    }
    void TearDown() override
    {
        SoundVoices::destroyAll();
        SoundSystem::shutdown();
        NextLevelTest::TearDown();
    }
    // The voices of the sound that are playing or about to.
    int voicesOf(const char* name)
    {
        // Voices are matched by definition pointer, which separates the two sounds although their
        // tone is the same.
        const void* wanted = ResourceManager::find(name, kSoundDefinitionTag);
        int count = 0;
        for (SoundVoice* v = SoundVoices::firstActive(); v; v = SoundVoices::nextActive(v))
            count += v->definition == wanted && v->isPlaying() ? 1 : 0;
        return count;
    }
};

TEST_F(NextLevelSoundTest, TheCountSoundsUntilItEndsThenTheFinalCoin)
{
    writeEndGameFile();
    g_showEndOfLevelMenus = true;
    enter();
    openEndScreen();
    ASSERT_EQ(run("stateNextLevel_Anim_Coins() stateNextLevel_Anim_Coins()"), ""); // started twice
    ASSERT_NE(state->countVoice, nullptr);
    EXPECT_EQ(voicesOf("menus/end_game/sounds/sfx_coin_count"), 1) << "a second start stops the first";
    flow.update(0.7f);
    // At 200 a second this step adds 20, well past the total of 1, so the count ends here: its
    // voice stops and the final coin sounds once.
    flow.update(0.1f); // the total of 0 counts to 1
    EXPECT_EQ(state->countVoice, nullptr);
    EXPECT_EQ(voicesOf("menus/end_game/sounds/sfx_coin_count"), 0);
    EXPECT_EQ(voicesOf("menus/end_game/sounds/sfx_final_coin"), 1);
}

TEST_F(NextLevelTest, LeavingUnloadsTheEndOfLevelFilesEvenWhileLoading)
{
    writeEndGameFile();
    group->load("menu_front.res", false, true); // missing: its record stays
    ASSERT_NE(group->findRecord("menu_front.res"), nullptr);
    g_showEndOfLevelMenus = true;
    enter(); // its first update starts the load
    ASSERT_NE(group->findRecord("menu_end_game.res"), nullptr);
    // Guards the point of the test: the state must be left while its load is still under way.
    ASSERT_TRUE(ResourceManager::isBusy(group));
    flow.changeState("game play", 0.0f, false);
    flow.update(0.0f);
    EXPECT_EQ(group->findRecord("menu_end_game.res"), nullptr);
    EXPECT_EQ(group->findRecord("menu_front.res"), nullptr);
    // Loads still in flight are finished before TearDown destroys the group.
    while (ResourceManager::isBusy())
        tickInstance();
}

} // namespace
