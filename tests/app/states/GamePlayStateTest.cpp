/*
 * Checks what the in-play state does in its updates and render passes: zoom steps, close-ups,
 * camera framing, the HUD, the style meter and the overlay. The fixture holds the state as a
 * member and calls onEnter, update and onExit on it directly, not through the state stack. Results
 * land in shared data such as cameraData(), g_zoomTarget, g_closeUpTimer and the HUD, so setup and
 * teardown put part of it back to known values. The zoom is a chase: a button press or a close-up
 * decides where it should go, and later updates move state.zoom there at a limited rate.
 */
#include "StatesFixture.h"

#include "app/level/LevelStats.h"
#include "app/states/State_GamePlay.h"
#include "camera/CameraData.h"
#include "camera/adapter/CameramanCamera.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatTarget.h"
#include "combat/StyleMeter.h"
#include "gameobject/Cameraman.h"
#include "scene/CameraStack.h"
#include "tests/app/PlayerFixture.h"

namespace {

constexpr f32 kFrame = 1.0f / 60.0f;

class GamePlayStateTest : public StatesFixture {
protected:
    void SetUp() override
    {
        StatesFixture::SetUp();
        g_closeUpTimer = 0.0f;
        cameraData() = CameraData::defaults();
        // The camera puts itself on this stack as it is made, so the stack has to be known to the
        // game instance first.
        fw::gameInstance()->cameraStack = &cameras;
        camera = std::make_unique<Cameraman>(); // the top of the stack
        species = std::make_unique<apptest::PlayerSpecies>();
        ASSERT_NE(apptest::PlayerSpecies::makePlayer("brolk_troll", {0.0f, 0.0f, 0.0f}), nullptr);
        state.onEnter("loading");
        // A fresh hit shows the style badge for its full time, so a tick shows as a shorter one.
        StyleMeter::instance().reset();
        styleAttack.style = 5.0f;
        HitRecord hit;
        hit.attack = &styleAttack;
        StyleMeter::instance().addHit(hit);
    }
    void TearDown() override
    {
        StyleMeter::instance().reset();
        state.onExit("loading");
        species.reset();
        // The camera goes while the game instance still knows its stack; the pointer is then
        // dropped because the stack is a member and dies with the fixture.
        camera.reset();
        if (fw::gameInstance())
            fw::gameInstance()->cameraStack = nullptr;
        cameraData() = CameraData::defaults();
        StatesFixture::TearDown();
    }
    static f32 styleBadgeTime() { return StyleMeter::instance().getDisplayTime(); }
    static f32 styleTime() { return StyleMeter::instance().getConfig().styleTime; }
    f32 fieldOfView() const { return camera->getCamera()->getFieldOfView(); }

    CombatAttackData styleAttack;
    std::unique_ptr<apptest::PlayerSpecies> species;

    // One update with the button down. It only picks the next target; state.zoom starts to move in
    // the update after it.
    void pressZoom()
    {
        pressPadButton(kZoomButtonSlot);
        state.update(kFrame, false);
        releasePadButtons();
    }
    // Runs about seconds x 60 updates: 0.5 gives about 30. Rounding in the summed time can shift
    // the count by one, so callers leave slack.
    void settle(f32 seconds)
    {
        for (f32 t = 0.0f; t < seconds; t += kFrame)
            state.update(kFrame, false);
    }

    State_GamePlay state;
    CameraStack cameras;
    std::unique_ptr<Cameraman> camera;
};

TEST_F(GamePlayStateTest, ZoomButtonStepsThroughThreeLevels)
{
    pressZoom();
    EXPECT_EQ(g_zoomTarget, kZoomNear);
    EXPECT_EQ(g_zoomTargetAge, 0.0f);
    EXPECT_EQ(state.zoom, kZoomNormal) << "the new level is approached from the next update";
    int frames = 0;
    // Each update moves 1.25 / 60 = 0.0208, so 0.25 takes 12; the limit of 100 ends the loop if
    // the zoom does not arrive.
    while (state.zoom != kZoomNear && frames < 100) {
        state.update(kFrame, false);
        ++frames;
        if (frames == 3) {
            // Taken as a press, this would move the target on to kZoomNearest and fail the check
            // after the loop.
            pressPadButton(kZoomButtonSlot); // while moving: ignored
        }
    }
    EXPECT_NEAR(frames, 12, 1) << "0.25 at 1.25 per second: 0.2 s";
    EXPECT_EQ(g_zoomTarget, kZoomNear);
    EXPECT_FLOAT_EQ(fieldOfView(), 53.75f);
    pressZoom();
    EXPECT_EQ(g_zoomTarget, kZoomNearest);
    settle(0.5f);
    EXPECT_EQ(state.zoom, kZoomNearest);
    EXPECT_FLOAT_EQ(fieldOfView(), 47.5f);
    EXPECT_FLOAT_EQ(cameraData().framingScale, 0.55f);
    // 0.45 is 1 - 0.55, what the framing scale has lost, and 0.25 is the drop of brolk_troll:
    // 0.1125.
    EXPECT_FLOAT_EQ(cameraData().focusDrop, 0.45f * 0.25f);
    pressZoom();
    EXPECT_EQ(g_zoomTarget, kZoomNormal);
}

TEST_F(GamePlayStateTest, EnteringPlayResetsOnlyTheFramingOfTheCameraTuning)
{
    CameraData& data = cameraData();
    data.lookAheadOfTargDst = 3.0f;
    data.framingScale = 0.25f;
    data.lookOffsetRate = 4.0f;
    data.focusDrop = 0.5f;
    data.framingOverride = 1;
    data.pitchMin = -0.5f; // a script's tuning
    // SetUp has already entered play, so it is left and entered again to run the reset over the
    // values above.
    state.onExit("loading");
    state.onEnter("loading");
    EXPECT_EQ(data.lookAheadOfTargDst, 0.0f);
    EXPECT_EQ(data.framingScale, 1.0f);
    EXPECT_EQ(data.lookOffsetRate, 1.0f);
    EXPECT_EQ(data.focusDrop, 0.0f);
    EXPECT_EQ(data.framingOverride, 0);
    EXPECT_EQ(data.pitchMin, -0.5f);
}

TEST_F(GamePlayStateTest, PlayerControlOffReturnsTheZoomAndIgnoresTheButton)
{
    pressZoom();
    settle(0.5f);
    ASSERT_EQ(state.zoom, kZoomNear);
    gameValues().playerControl = false;
    pressPadButton(kZoomButtonSlot);
    settle(0.5f);
    EXPECT_EQ(state.zoom, kZoomNormal);
    // The chosen level is remembered though the zoom has gone back. Had the press counted, the
    // target would be kZoomNearest.
    EXPECT_EQ(g_zoomTarget, kZoomNear);
}

TEST_F(GamePlayStateTest, ManaMoveClosesUpThenHurriesBack)
{
    // The timer alone starts the close-up. The first two waits add up to 0.25 s, just past the 0.2
    // s before the zoom moves.
    g_closeUpTimer = kMoveCloseUpTime;
    settle(0.15f);
    EXPECT_EQ(state.zoom, kZoomNormal) << "0.2 s at the normal zoom";
    settle(0.1f);
    EXPECT_LT(state.zoom, kZoomNormal);
    EXPECT_EQ(cameraData().framingOverride, 1);
    EXPECT_FLOAT_EQ(cameraData().lookOffsetRate, 6.0f);
    settle(1.0f);
    EXPECT_EQ(g_closeUpTimer, 0.0f);
    EXPECT_EQ(cameraData().framingOverride, 0);
    // The close-up is over but the zoom is still on its way back. A full step is 10 / 60 = 0.167,
    // so at least that much must be left or the step would stop short at the normal zoom.
    const f32 returning = state.zoom;
    state.update(kFrame, false);
    EXPECT_NEAR(state.zoom - returning, 10.0f * kFrame, 1e-4f) << "8 x 1.25 per second";
    settle(1.0f);
    EXPECT_EQ(state.zoom, kZoomNormal);
    EXPECT_FALSE(state.closeUpActive);
    EXPECT_EQ(cameraData().lookOffsetRate, 1.0f);
    // The close-up moved the zoom without changing the level chosen with the button.
    EXPECT_EQ(g_zoomTarget, kZoomNormal);
}

TEST_F(GamePlayStateTest, NoZoomControlWithoutCameraOrInCastleSmash)
{
    camera.reset();
    pressZoom();
    EXPECT_EQ(g_zoomTarget, kZoomNormal);
    EXPECT_GT(Hud::instance().meterTimer, 100000.0f) << "the HUD still runs";
    EXPECT_FLOAT_EQ(styleBadgeTime(), styleTime() - kFrame) << "the style meter still ticks";
    camera = std::make_unique<Cameraman>();
    const f32 lens = fieldOfView();
    LevelFlow::instance().smashMode = 1;
    pressZoom();
    EXPECT_EQ(g_zoomTarget, kZoomNormal);
    EXPECT_EQ(fieldOfView(), lens);
}

TEST_F(GamePlayStateTest, PausedStopsTheStyleMeterCoveredStopsEverything)
{
    app.pauseSimulation();
    const f32 meterTimer = Hud::instance().meterTimer;
    state.update(kFrame, false);
    EXPECT_FLOAT_EQ(styleBadgeTime(), styleTime()) << "no style meter tick while paused";
    EXPECT_FLOAT_EQ(Hud::instance().meterTimer, meterTimer + kFrame) << "the HUD runs";
    app.resumeSimulation();
    // The second argument says the state is covered. The timer keeps the one frame from the paused
    // update: nothing is added here.
    state.update(kFrame, true);
    state.renderPass3(true);
    state.renderPass1(true);
    EXPECT_FLOAT_EQ(Hud::instance().meterTimer, meterTimer + kFrame) << "a covered HUD stands still";
    EXPECT_TRUE(Hud::instance().active) << "covered is not exited";
}

TEST_F(GamePlayStateTest, CastleSmashLevelUsesItsOwnHud)
{
    state.onExit("loading");
    EXPECT_FALSE(Hud::instance().active);
    // The mode is read on entry, so it is set between leaving and entering again.
    LevelFlow::instance().smashMode = 1;
    state.onEnter("loading");
    EXPECT_TRUE(MultiHud::instance().loaded);
    EXPECT_FALSE(Hud::instance().active);
    state.onExit("loading");
    EXPECT_FALSE(MultiHud::instance().loaded);
}

// The objects of group 7 draw themselves once per view, in the group's order; a covered view
// draws none.
TEST_F(GamePlayStateTest, EachViewAsksTheDrawnObjectsToDrawThemselves)
{
    // A local class cannot use the function's automatic variables, so the objects reach order
    // through a static pointer.
    static std::vector<int>* drawn = nullptr;
    std::vector<int> order;
    drawn = &order;
    struct Drawn final : GameObject {
        explicit Drawn(int tag) : tag(tag) {}
        const char* getTypeName() const override { return "Drawn"; }
        void drawInView() override { drawn->push_back(tag); }
        int tag;
    };
    GameObjectManager& manager = GameObjectManager::instance();
    auto* second = new Drawn(2);
    auto* first = new Drawn(1);
    auto* hidden = new Drawn(3);
    for (GameObject* object : {static_cast<GameObject*>(second), static_cast<GameObject*>(first),
                               static_cast<GameObject*>(hidden)})
        manager.adopt(object);
    // hidden is adopted but joins no group, so tag 3 must not show up. second joins before first,
    // which makes the order 2, 1.
    manager.addToGroup(7, second);
    manager.addToGroup(7, first);
    state.renderPass1(false);
    state.renderPass1(true);
    state.renderPass1(false);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 2, 1}));
    manager.destroyAll();
    drawn = nullptr;
}

TEST_F(GamePlayStateTest, OverlayIsDrawnWhileTheLevelFlowIsActive)
{
    LevelFlow::instance().active = 1;
    LevelFlow::instance().overlayAlpha = 0.5f;
    state.renderPass3(false);
    ASSERT_EQ(sprites().size(), 1u);
    EXPECT_EQ(LevelFlow::instance().overlayAlpha, 0.0f);
}

TEST_F(GamePlayStateTest, TheZoomDropFollowsThePlayersSpecies)
{
    struct Case {
        const char* species;
        f32 drop;
    };
    for (const Case& c : {Case{"brolk_troll", 0.25f}, Case{"lirra_troll", 0.5f}}) {
        GameObjectManager::instance().destroyAll();
        ASSERT_NE(apptest::PlayerSpecies::makePlayer(c.species, {0.0f, 0.0f, 0.0f}), nullptr) << c.species;
        g_zoomTarget = kZoomNormal; // the drop is worked out as the zoom moves
        settle(1.0f);
        // Without the trip from normal the second case would begin at kZoomNearest, with no move
        // to work out its drop of 0.45 x 0.5 = 0.225.
        g_zoomTarget = kZoomNearest;
        settle(1.0f);
        ASSERT_EQ(state.zoom, kZoomNearest) << c.species;
        EXPECT_FLOAT_EQ(cameraData().focusDrop, 0.45f * c.drop) << c.species;
    }
}

TEST_F(GamePlayStateTest, ThePlayersHoldFlagKeepsACloseUpUntilItDrops)
{
    Combat* player = Combat::findPlayerCombat();
    ASSERT_NE(player, nullptr);
    player->setFlag(23, true);
    // No timer runs here: the flag alone holds the zoom, for as long as it is set.
    settle(1.0f);
    EXPECT_EQ(state.zoom, kZoomHeldCloseUp);
    EXPECT_TRUE(state.closeUpActive);
    EXPECT_EQ(cameraData().framingOverride, 1);
    player->setFlag(23, false);
    settle(1.0f);
    EXPECT_EQ(state.zoom, kZoomNormal);
    EXPECT_FALSE(state.closeUpActive);
    EXPECT_EQ(cameraData().framingOverride, 0);
}

TEST_F(GamePlayStateTest, NoPlayerNoCloseUp)
{
    GameObjectManager::instance().destroyAll();
    ASSERT_EQ(Combat::findPlayerCombat(), nullptr);
    g_closeUpTimer = kMoveCloseUpTime;
    settle(0.5f);
    EXPECT_EQ(state.zoom, kZoomNormal);
    EXPECT_EQ(g_closeUpTimer, kMoveCloseUpTime) << "only the player's close-up counts down";
    EXPECT_EQ(cameraData().framingOverride, 0);
}

TEST_F(GamePlayStateTest, TheLevelsStyleGradeIsTheBestStyleTheMeterReached)
{
    LevelStats& stats = LevelStats::instance();
    stats.styleGrade = 0;
    CombatAttackData flourish;
    flourish.style = 30.0f;
    HitRecord hit;
    hit.attack = &flourish;
    StyleMeter::instance().addHit(hit); // 5 + 30 points: rank 3 from this tick, the best from the next
    state.update(kFrame, false);
    EXPECT_EQ(stats.styleGrade, 0u);
    state.update(kFrame, false);
    EXPECT_EQ(StyleMeter::levelBestStyle(), 3);
    EXPECT_EQ(stats.styleGrade, 3u);
    StyleMeter::instance().reset(); // the next level starts
    state.update(kFrame, false);
    EXPECT_EQ(stats.styleGrade, 3u) << "kept until the meter raises the next level's best";
    app.pauseSimulation();
    StyleMeter::instance().addHit(hit);
    state.update(kFrame, false);
    EXPECT_EQ(stats.styleGrade, 3u) << "no meter tick while paused";
    app.resumeSimulation();
    state.update(kFrame, false);
    EXPECT_EQ(stats.styleGrade, 3u);
    stats.styleGrade = 0;
}

} // namespace
