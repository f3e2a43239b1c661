#include "StatesFixture.h"

#include "app/level/LevelStats.h"
#include "app/states/State_GamePlay.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatTarget.h"
#include "combat/StyleMeter.h"
#include "tests/app/PlayerFixture.h"

namespace {

constexpr f32 kFrame = 1.0f / 60.0f;

class GamePlayStateTest : public StatesFixture {
protected:
    void SetUp() override
    {
        StatesFixture::SetUp();
        g_closeUpTimer = 0.0f;
        cameraStub::setHasCurrentCamera(true);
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
        StatesFixture::TearDown();
    }
    static f32 styleBadgeTime() { return StyleMeter::instance().getDisplayTime(); }
    static f32 styleTime() { return StyleMeter::instance().getConfig().styleTime; }

    CombatAttackData styleAttack;
    std::unique_ptr<apptest::PlayerSpecies> species;

    void pressZoom()
    {
        pressPadButton(kZoomButtonSlot);
        state.update(kFrame, false);
        releasePadButtons();
    }
    void settle(f32 seconds)
    {
        for (f32 t = 0.0f; t < seconds; t += kFrame)
            state.update(kFrame, false);
    }

    State_GamePlay state;
};

TEST_F(GamePlayStateTest, ZoomButtonStepsThroughThreeLevels)
{
    pressZoom();
    EXPECT_EQ(g_zoomTarget, kZoomNear);
    EXPECT_EQ(g_zoomTargetAge, 0.0f);
    EXPECT_EQ(state.zoom, kZoomNormal) << "the new level is approached from the next update";
    int frames = 0;
    while (state.zoom != kZoomNear && frames < 100) {
        state.update(kFrame, false);
        ++frames;
        if (frames == 3) {
            pressPadButton(kZoomButtonSlot); // while moving: ignored
        }
    }
    EXPECT_NEAR(frames, 12, 1) << "0.25 at 1.25 per second: 0.2 s";
    EXPECT_EQ(g_zoomTarget, kZoomNear);
    EXPECT_FLOAT_EQ(cameraStub::fieldOfView(), 53.75f);
    pressZoom();
    EXPECT_EQ(g_zoomTarget, kZoomNearest);
    settle(0.5f);
    EXPECT_EQ(state.zoom, kZoomNearest);
    EXPECT_FLOAT_EQ(cameraStub::fieldOfView(), 47.5f);
    EXPECT_FLOAT_EQ(g_gamePlayCamera.cameraLookAheadScale, 0.55f);
    EXPECT_FLOAT_EQ(g_gamePlayCamera.cameraHeightDrop, 0.45f * 0.25f);
    pressZoom();
    EXPECT_EQ(g_zoomTarget, kZoomNormal);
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
    EXPECT_EQ(g_zoomTarget, kZoomNear);
}

TEST_F(GamePlayStateTest, ManaMoveClosesUpThenHurriesBack)
{
    g_closeUpTimer = kMoveCloseUpTime;
    settle(0.15f);
    EXPECT_EQ(state.zoom, kZoomNormal) << "0.2 s at the normal zoom";
    settle(0.1f);
    EXPECT_LT(state.zoom, kZoomNormal);
    EXPECT_TRUE(g_gamePlayCamera.cameraCloseUp);
    EXPECT_FLOAT_EQ(g_gamePlayCamera.cameraFollowSpeedScale, 6.0f);
    settle(1.0f);
    EXPECT_EQ(g_closeUpTimer, 0.0f);
    EXPECT_FALSE(g_gamePlayCamera.cameraCloseUp);
    const f32 returning = state.zoom;
    state.update(kFrame, false);
    EXPECT_NEAR(state.zoom - returning, 10.0f * kFrame, 1e-4f) << "8 x 1.25 per second";
    settle(1.0f);
    EXPECT_EQ(state.zoom, kZoomNormal);
    EXPECT_FALSE(state.closeUpActive);
    EXPECT_EQ(g_gamePlayCamera.cameraFollowSpeedScale, 1.0f);
    EXPECT_EQ(g_zoomTarget, kZoomNormal);
}

TEST_F(GamePlayStateTest, NoZoomControlWithoutCameraOrInCastleSmash)
{
    cameraStub::setHasCurrentCamera(false);
    pressZoom();
    EXPECT_EQ(g_zoomTarget, kZoomNormal);
    EXPECT_EQ(callCount("hud.update"), 1) << "the HUD still runs";
    EXPECT_FLOAT_EQ(styleBadgeTime(), styleTime() - kFrame) << "the style meter still ticks";
    cameraStub::setHasCurrentCamera(true);
    LevelFlow::instance().smashMode = 1;
    pressZoom();
    EXPECT_EQ(g_zoomTarget, kZoomNormal);
    EXPECT_EQ(cameraStub::fieldOfView(), 60.0f);
}

TEST_F(GamePlayStateTest, PausedStopsTheStyleMeterCoveredStopsEverything)
{
    app.pauseSimulation();
    state.update(kFrame, false);
    EXPECT_FLOAT_EQ(styleBadgeTime(), styleTime()) << "no style meter tick while paused";
    EXPECT_EQ(callCount("hud.update"), 1);
    app.resumeSimulation();
    standin::clearCalls();
    state.update(kFrame, true);
    state.renderPass3(true);
    state.renderPass1(true);
    EXPECT_TRUE(standin::calls().empty());
    EXPECT_TRUE(hudStubs::hudActive()) << "covered is not exited";
}

TEST_F(GamePlayStateTest, CastleSmashLevelUsesItsOwnHud)
{
    state.onExit("loading");
    EXPECT_FALSE(hudStubs::hudActive());
    LevelFlow::instance().smashMode = 1;
    state.onEnter("loading");
    EXPECT_TRUE(hudStubs::multiplayerHudActive());
    EXPECT_FALSE(hudStubs::hudActive());
    state.renderPass1(false);
    EXPECT_EQ(callCount("multiplayerHud.drawView"), 1);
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
        g_zoomTarget = kZoomNearest;
        settle(1.0f);
        ASSERT_EQ(state.zoom, kZoomNearest) << c.species;
        EXPECT_FLOAT_EQ(g_gamePlayCamera.cameraHeightDrop, 0.45f * c.drop) << c.species;
    }
}

TEST_F(GamePlayStateTest, ThePlayersHoldFlagKeepsACloseUpUntilItDrops)
{
    Combat* player = Combat::findPlayerCombat();
    ASSERT_NE(player, nullptr);
    player->setFlag(23, true);
    settle(1.0f);
    EXPECT_EQ(state.zoom, kZoomHeldCloseUp);
    EXPECT_TRUE(state.closeUpActive);
    EXPECT_TRUE(g_gamePlayCamera.cameraCloseUp);
    player->setFlag(23, false);
    settle(1.0f);
    EXPECT_EQ(state.zoom, kZoomNormal);
    EXPECT_FALSE(state.closeUpActive);
    EXPECT_FALSE(g_gamePlayCamera.cameraCloseUp);
}

TEST_F(GamePlayStateTest, NoPlayerNoCloseUp)
{
    GameObjectManager::instance().destroyAll();
    ASSERT_EQ(Combat::findPlayerCombat(), nullptr);
    g_closeUpTimer = kMoveCloseUpTime;
    settle(0.5f);
    EXPECT_EQ(state.zoom, kZoomNormal);
    EXPECT_EQ(g_closeUpTimer, kMoveCloseUpTime) << "only the player's close-up counts down";
    EXPECT_FALSE(g_gamePlayCamera.cameraCloseUp);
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
