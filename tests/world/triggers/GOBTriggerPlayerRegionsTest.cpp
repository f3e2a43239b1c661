/*
 * Checks the two regions that move the player, retry and teleport: what happens on entry, how the
 * countdown runs out, where the player lands and which colours cover the screen meanwhile. A test
 * builds a region around the player, adds a walker for the phantom to sense, and steps the world.
 * Entering starts fadeOut; when it reaches zero the move is made, if there is a destination, and
 * the colour clears. The results are read from the recorded colours, the retry count, the script
 * log and the player's position.
 */
#include "world/triggers/GOBTriggerPlayerRegions.h"

#include "TriggerFixture.h"
#include "combat/CombatHost.h"
#include "gameobject/GameObjTempl.h"
#include "scene/Fader.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/script/commands/CommandFighters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using commandfighters::CommandFighters;
using triggertest::Properties;
using triggertest::TriggerTest;

using Names = std::vector<std::string>;

// Every colour the regions held on the screen, in order.
class HeldFades : public Fader {
public:
    // The colour is copied out of the caller's array on each hold, so a test can look back over
    // the whole fade after it has ended.
    struct Held {
        f32 rgb[3];
        f32 opacity;
    };
    // The timed fades do nothing here. The regions are expected to work out the opacity themselves
    // and hold it step by step, so a region that used these calls would leave the record empty.
    void fadeIn(f32, const f32*, bool, bool) override {}
    void fadeOut(f32, const f32*, bool, bool) override {}
    void getColour(f32 out[4]) const override { out[0] = out[1] = out[2] = out[3] = 0.0f; }
    f32 getVolume() const override { return 0.0f; }
    bool isDone() const override { return true; }
    void hold(const f32 colour[4]) override
    {
        held.push_back({{colour[0], colour[1], colour[2]}, colour[3]});
    }
    std::vector<Held> held;
};

// The retry callback is a lambda without captures and cannot reach the fixture, hence the global,
// which the constructor sets back to zero.
int g_retries = 0;

// The player at (5, 0, 0) in a region box 4 across around him, with a walker the region's
// phantom senses beside him (the box test reads the player's own position); the marker "spot.7"
// stands at (-10, 0, 0).
class RegionTest : public TriggerTest {
protected:
    // The species are declared before the player is made from one of them, and the marker manager
    // is active before the spot is set up, so that regions created later can look it up.
    RegionTest()
    {
        scene.screenFader = &fades;
        fighters.declare(g_luaState);
        player = CommandFighters::player("walker", {5, 0, 0});
        MarkerManager::instance().activate();
        spot.init(false, "marker", 7, {-10, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr);
        g_retries = 0;
        combatHost::setPlayerRetryCount([] { ++g_retries; });
    }
    // The objects go first, while the fader, the fighters and the marker they may use still exist.
    // The retry callback is global and is cleared so that it does not outlast the test.
    ~RegionTest() override
    {
        GameObjectManager::instance().destroyAll();
        fighters.forget();
        combatHost::setPlayerRetryCount(nullptr);
        MarkerManager::instance().reset();
    }
    // Half extents of 2 around (5, 0, 1) make a box from 3 to 7 in x, -2 to 2 in y and -1 to 3 in
    // z. The destination at x = -10 is well outside, so a moved player does not enter again.
    template <typename T> T* region(const Properties& extra)
    {
        Properties properties = {{"triggerThingShape", "Box"}};
        properties.insert(properties.end(), extra.begin(), extra.end());
        return make<T>(properties, placement({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {5, 0, 1}));
    }
    Vec3 playerAt() const { return player->position(); }

    scenetest::SceneContextScope scene;
    HeldFades fades;
    CommandFighters fighters;
    Combat* player = nullptr;
    Marker spot;
};

TEST_F(RegionTest, ARetryFadesToBlackPutsThePlayerBackAndClearsFromItsColour)
{
    ASSERT_NE(player, nullptr);
    GOBTriggerPlayerRetry* retry = region<GOBTriggerPlayerRetry>({{"fadeTime", "2"},
                                                                  {"fadeColor", "White"},
                                                                  {"teleportLoc", "level.spot.7"},
                                                                  {"onTriggered", "caught"}});
    // The destination is found from "level.spot.7" just as other tests find it from "spot.7", so a
    // part in front of the marker's name does no harm.
    EXPECT_TRUE(retry->hasRetryLocation);
    // Lowered so that full hit points afterwards prove the retry restored them.
    player->hitPoints = 10;
    walker({5, 1.2f, 0.75f});
    step();
    EXPECT_EQ(retry->fadeOut, 2.0f) << "fired on entry";
    int steps = 0;
    while (retry->fadeOut != 0.0f && steps < 200) {
        step();
        ++steps;
    }
    EXPECT_NEAR(steps, 120, 1) << "two seconds of fade out";
    EXPECT_EQ(player->hitPoints, player->maxHitPoints);
    EXPECT_EQ(g_retries, 1);
    // Black, darkening from clear, then white clearing over the fade time.
    ASSERT_GE(fades.held.size(), 120u);
    EXPECT_EQ(fades.held.front().rgb[0], 0.0f);
    EXPECT_NEAR(fades.held.front().opacity, 0.0f, 1e-6f);
    // The last black held before the move. With about 120 steps of darkening, the one before the
    // end stands near 119/120 = 0.99. It is black although fadeColor is White: that colour is used
    // for the clearing alone.
    const HeldFades::Held darkest = fades.held[steps - 1];
    EXPECT_EQ(darkest.rgb[0], 0.0f);
    EXPECT_GT(darkest.opacity, 0.98f);
    const size_t before = fades.held.size();
    // 60 of the 120 clearing steps, hence the opacity of 0.5 below.
    step(60);
    ASSERT_GT(fades.held.size(), before);
    EXPECT_EQ(fades.held.back().rgb[0], 1.0f);
    EXPECT_NEAR(fades.held.back().opacity, 0.5f, 0.02f) << "half clear after a second";
    EXPECT_NEAR(playerAt().x, -10.0f, 0.01f);
    EXPECT_EQ(scripts.ran(), Names{"caught"});
}

TEST_F(RegionTest, ARetryDoesNotFireAgainWithinHalfASecond)
{
    // No retry location: he stays in the region, restored each time, and nothing is counted.
    GOBTriggerPlayerRetry* retry =
        region<GOBTriggerPlayerRetry>({{"fadeTime", "0"}, {"onTriggered", "caught"}});
    EXPECT_FALSE(retry->hasRetryLocation);
    // A fade time of 0 is raised to the minimum.
    EXPECT_EQ(retry->fadeTime, GOBTriggerPlayerRetry::kMinFadeTime);
    walker({5, 1.2f, 0.75f});
    std::vector<int> retried;
    for (int i = 0; i < 130; ++i) {
        // Hit points are knocked down before each step, so finding them full after it marks that
        // very step as a retry.
        player->hitPoints = 1;
        step();
        if (player->hitPoints == player->maxHitPoints)
            retried.push_back(i);
    }
    // Half a second is 30 steps: each retry comes no sooner after the one before.
    ASSERT_EQ(retried.size(), 5u);
    for (size_t i = 1; i < retried.size(); ++i)
        EXPECT_GE(retried[i] - retried[i - 1], 30) << i;
    // Without a destination the player is healed where he stands, but the retry is not counted and
    // its script does not run.
    EXPECT_EQ(g_retries, 0);
    EXPECT_NEAR(playerAt().x, 5.0f, 0.01f);
    EXPECT_EQ(scripts.ran(), Names{});
}

TEST_F(RegionTest, ABlueTeleportMovesThePlayerInTheNextUpdateAndClearsOverASecond)
{
    GOBTriggerPlayerTeleport* teleport = region<GOBTriggerPlayerTeleport>(
        {{"fadeType", "blue"}, {"teleportLoc", "spot.7"}, {"onTriggered", "moved"}});
    walker({5, 1.2f, 0.75f});
    // The entry step just starts the fade; the move waits for the next one, by which time the
    // countdown has run out.
    step(); // entry
    EXPECT_GT(teleport->fadeOut, 0.0f);
    step(); // the move
    EXPECT_EQ(teleport->fadeOut, 0.0f);
    ASSERT_FALSE(fades.held.empty());
    EXPECT_EQ(fades.held.back().rgb[2], 1.0f);
    // 30 steps are half of the one-second clearing, so the blue should be half gone.
    step(30);
    EXPECT_NEAR(fades.held.back().opacity, 0.5f, 0.02f);
    EXPECT_NEAR(playerAt().x, -10.0f, 0.01f);
    EXPECT_EQ(scripts.ran(), Names{"moved"}) << "moved once: the warp lands in his own update";
}

TEST_F(RegionTest, ATeleportWithoutAFadeMovesHimASecondAfterHeEntered)
{
    GOBTriggerPlayerTeleport* teleport =
        region<GOBTriggerPlayerTeleport>({{"teleportLoc", "spot.7"}, {"onTriggered", "moved"}});
    walker({5, 1.2f, 0.75f});
    step();
    EXPECT_EQ(teleport->fadeOut, 1.0f);
    // With the entry step this makes 56 of the 60 steps, so he must still be in place; the ten
    // that follow pass the mark.
    step(55); // standing inside does not restart the countdown
    EXPECT_NEAR(playerAt().x, 5.0f, 0.01f);
    step(10);
    EXPECT_NEAR(playerAt().x, -10.0f, 0.01f);
    EXPECT_TRUE(fades.held.empty()) << "no colour, no fade";
    EXPECT_EQ(scripts.ran(), Names{"moved"});
}

TEST_F(RegionTest, AnUnknownDestinationMovesNobody)
{
    // Just marker 7 exists, so "spot.8" finds nothing. The region then neither moves the player
    // nor runs its script.
    GOBTriggerPlayerTeleport* teleport = region<GOBTriggerPlayerTeleport>(
        {{"fadeType", "green"}, {"teleportLoc", "spot.8"}, {"onTriggered", "moved"}});
    walker({5, 1.2f, 0.75f});
    step(3);
    EXPECT_NEAR(playerAt().x, 5.0f, 0.01f);
    EXPECT_EQ(scripts.ran(), Names{});
    (void)teleport;
}

TEST_F(RegionTest, TheDeathCleanUpDropsAPendingMove)
{
    GOBTriggerPlayerRetry* retry =
        region<GOBTriggerPlayerRetry>({{"fadeTime", "2"}, {"teleportLoc", "spot.7"}});
    // With no fade type the teleport waits a full second and the retry waits two, so after one
    // step both moves are still pending and there is something to drop.
    GOBTriggerPlayerTeleport* teleport = region<GOBTriggerPlayerTeleport>({{"teleportLoc", "spot.7"}});
    walker({5, 1.2f, 0.75f});
    step();
    ASSERT_NE(retry->fadeOut, 0.0f);
    ASSERT_NE(teleport->fadeOut, 0.0f);
    GameObjectManager::ObjectList members;
    for (s32 group : {GOBTriggerPlayerRetry::kGroup, GOBTriggerPlayerTeleport::kGroup}) {
        ASSERT_TRUE(GameObjectManager::instance().copyGroup(group, members));
        for (fw::GameObjectBase* object : members)
            clearPendingPlayerMove(object);
        members.clear();
    }
    clearPendingPlayerMove(player->gameObject()); // nothing for other objects
    EXPECT_EQ(retry->fadeOut, 0.0f);
    EXPECT_EQ(teleport->fadeOut, 0.0f);
}

TEST_F(RegionTest, ANewLocationGivesTheRetryADestination)
{
    GOBTriggerPlayerRetry* retry = region<GOBTriggerPlayerRetry>({{"fadeTime", "0"}});
    // The retry was built without a destination. Once it is given one, it moves the player and
    // counts the retry, where a region without a location does neither.
    retry->setNewLocation({-3, 2, 0}, kQuatIdentity);
    walker({5, 1.2f, 0.75f});
    // Four steps are enough because the fade time of 0 has been raised to a short minimum.
    step(4);
    EXPECT_EQ(g_retries, 1);
    EXPECT_NEAR(playerAt().x, -3.0f, 0.01f);
    EXPECT_STREQ(retry->getTypeName(), "GOBTriggerPlayerRetry");
    EXPECT_STREQ(retry->getClassRecord().name, "ZUvoGOBTriggerThing");
}

} // namespace
