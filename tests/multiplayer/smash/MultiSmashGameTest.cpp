#include "multiplayer/smash/MultiSmashGame.h"

#include "gameobject/GameObjTempl.h"
#include "multiplayer/net/NetEvent.h"
#include "multiplayer/smash/SmashAppHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using smash::SmashRecord;

struct RaisedEvent {
    u32 code, word1, word2, word3, word4;
};

struct Rumble {
    s32 player;
    f32 left, right, hold, fade;
};

std::vector<RaisedEvent> g_raised;
std::vector<Rumble> g_rumbles;

void recordEvent(const NetEvent_GameEvent& event)
{
    g_raised.push_back({event.code, event.word1, event.word2, event.word3, event.word4});
}

void recordRumble(s32 player, f32 left, f32 right, f32 hold, f32 fade)
{
    g_rumbles.push_back({player, left, right, hold, fade});
}

f32 floatOf(u32 bits)
{
    f32 value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A fresh record, the raised events and rumbles recorded.
class MultiSmashGameTest : public ::testing::Test {
protected:
    MultiSmashGameTest()
    {
        freshRecord();
        g_raised.clear();
        g_rumbles.clear();
        setGameEventTap(recordEvent);
        smashAppHost::rows() = smashAppHost::Rows{};
        smashAppHost::rows().startRumble = recordRumble;
    }
    ~MultiSmashGameTest() override
    {
        setGameEventTap(nullptr);
        smashAppHost::rows() = smashAppHost::Rows{};
        freshRecord();
        MultiSmashGame::retryCount = 0;
    }

    static void freshRecord()
    {
        // The record holds references that cannot be copied: made again in place.
        SmashRecord& r = smash::smashRecord();
        r.~SmashRecord();
        new (&r) SmashRecord();
    }

    // Active in a play state of the game type.
    static SmashRecord& playing(u32 gameType)
    {
        SmashRecord& r = smash::smashRecord();
        r.gameType = gameType;
        r.active = true;
        r.state = smash::MS_PLAY;
        return r;
    }

    MultiSmashGame& game = MultiSmashGame::instance();
};

// ---- tables ----

TEST_F(MultiSmashGameTest, PieceNamesFollowTheCastleTypeAndKindAndAreEmptyOutsideTheTable)
{
    struct Case {
        u32 gameType, side0Castle, castleType, kind;
        const char* name;
    };
    const Case cases[] = {
        {0, 0, 0, 0, "multi_smash_brick_0"},
        {0, 0, 1, 0, "multi_smash_brick_prison_0"},
        {0, 0, 2, 3, "multi_smash_brick_long_fire_1"},
        {0, 0, 1, 1, "multi_smash_brick_long_0"},
        {0, 0, 0, 4, "multi_smash_tower_worst_0"},
        {0, 0, 2, 4, "multi_smash_tower_fire_0"},
        {0, 0, 0, 5, ""},
        {0, 0, 3, 0, ""},
        // The one-player game builds every castle of side 0's type.
        {2, 1, 2, 4, "multi_smash_tower_prison_0"},
        {2, 1, 3, 0, "multi_smash_brick_prison_0"},
    };
    for (const Case& c : cases) {
        SmashRecord& r = smash::smashRecord();
        r.gameType = c.gameType;
        r.castleType[0] = c.side0Castle;
        EXPECT_STREQ(getPieceObjectName(c.castleType, c.kind), c.name)
            << "game type " << c.gameType << ", castle type " << c.castleType << ", kind " << c.kind;
    }
}

TEST_F(MultiSmashGameTest, AnIndexPastTheCharactersPlaysAsTheFirst)
{
    EXPECT_STREQ(getActorObjectName(3), "multi_actor_cyclops");
    EXPECT_FLOAT_EQ(getActorHeightOffset(3), 0.7f);
    EXPECT_STREQ(game.getNarrationPath(4, "multiplayer_1"), "loc/eng/multiplayer03/dwr_multiplayer_1");
    EXPECT_STREQ(getActorObjectName(7), "multi_actor_brolk_knight");
    EXPECT_FLOAT_EQ(getActorHeightOffset(7), 0.6f);
    EXPECT_STREQ(game.getNarrationPath(7, "multiplayer_3"), "loc/eng/multiplayer03/brl_multiplayer_3");
    // No script state: the display name's text is empty, its key formatted into the buffer.
    EXPECT_STREQ(getCharacterDisplayName(7), "");
    EXPECT_STREQ(smash::smashRecord().narrationPath, "dialogueLines.sec_menus.multichar_0");
}

TEST_F(MultiSmashGameTest, ANarrationPathIsCutToItsBufferAndTerminated)
{
    const std::string line(80, 'x');
    const char* path = game.getNarrationPath(1, line.c_str());
    ASSERT_EQ(std::strlen(path), std::size_t(smash::kNarrationPathCapacity - 1));
    EXPECT_EQ(std::string(path), ("loc/eng/multiplayer03/brb_" + line).substr(0, 47));
    EXPECT_STREQ(game.getNarrationPath(1, nullptr), "loc/eng/multiplayer03/brb_");
}

TEST_F(MultiSmashGameTest, TheSharedRandomNumbersWrapAfterTheLastEntry)
{
    SmashRecord& r = smash::smashRecord();
    r.randomIndex = 31;
    EXPECT_FLOAT_EQ(game.nextSharedRandom(), 0.284502f);
    EXPECT_FLOAT_EQ(game.nextSharedRandom(), 0.224485f);
    EXPECT_EQ(r.randomIndex, 1u);
    // A seed past the table (a launch event from a peer) starts again at the first entry.
    r.randomIndex = 900;
    EXPECT_FLOAT_EQ(game.nextSharedRandom(), 0.224485f);
}

TEST_F(MultiSmashGameTest, TheWindFollowsItsThreeWaves)
{
    const f32 pi = 3.14159265f;
    for (const f32 a : {0.0f, 0.7f, 2.0f, 5.5f}) {
        const Vec3 wind = computeWind(a);
        const double x = 1.5 * std::sin(a) + std::sin(2 * a + 0.8 * pi) + 0.8 * std::sin(4 * a + 1.4 * pi);
        const double y = 0.05 * std::sin(a + 1.2 * pi) + 0.03 * std::sin(2 * a + 0.4 * pi) +
                         0.02 * std::sin(4 * a + 0.6 * pi);
        EXPECT_NEAR(wind.x, x, 1e-5) << a;
        EXPECT_NEAR(wind.y, y, 1e-6) << a;
        EXPECT_EQ(wind.z, 0.0f);
    }
    EXPECT_NEAR(computeWind(0.0f).x, -0.173060, 1e-5);
}

// ---- scores ----

TEST_F(MultiSmashGameTest, AddingPointsCapsAtAThousandOnlyInTheDestructionGame)
{
    SmashRecord& r = playing(0);
    r.score[0] = 900;
    game.addScore(0, 300);
    EXPECT_EQ(r.score[0], 1000u);
    // Compared unsigned: a count of points that reads as negative also ends at the cap.
    game.addScore(1, 0xFFFFFFF0u);
    EXPECT_EQ(r.score[1], 1000u);

    r.gameType = 1;
    r.score[0] = 900;
    game.addScore(0, 300);
    EXPECT_EQ(r.score[0], 1200u);

    // Outside a play state, or for no side, nothing changes.
    r.state = smash::MS_ROUND_OVER;
    game.addScore(0, 50);
    r.state = smash::MS_TURN_RELEASE;
    game.addScore(2, 50);
    game.addScore(-1, 50);
    EXPECT_EQ(r.score[0], 1200u);
    r.active = false;
    r.state = smash::MS_PLAY;
    game.addScore(0, 50);
    EXPECT_EQ(r.score[0], 1200u);
}

TEST_F(MultiSmashGameTest, TakingPointsAwayStopsAtZero)
{
    SmashRecord& r = smash::smashRecord();
    r.score[0] = 400;
    game.subtractScore(0, 1000);
    EXPECT_EQ(r.score[0], 0u);
    r.score[1] = 1000;
    game.subtractScore(1, 1000);
    EXPECT_EQ(r.score[1], 0u);
    r.score[1] = 1500;
    game.subtractScore(1, 1000);
    EXPECT_EQ(r.score[1], 500u);
}

TEST_F(MultiSmashGameTest, PostedPointsAreTripledWhileTheSidesTripleTimeRuns)
{
    SmashRecord& r = smash::smashRecord();
    game.postGameEvent(1, 500);
    game.startTripleTime(1);
    EXPECT_FLOAT_EQ(r.tripleTime[1], 15.0f);
    game.postGameEvent(1, 500);
    game.postGameEvent(0, 500);
    game.postGameEvent(3, 500);
    ASSERT_EQ(g_raised.size(), 3u);
    EXPECT_EQ(g_raised[0].code, 7u);
    EXPECT_EQ(g_raised[0].word1, 1u);
    EXPECT_EQ(g_raised[0].word2, 500u);
    EXPECT_EQ(g_raised[1].word2, 1500u);
    EXPECT_EQ(g_raised[2].word1, 0u);
    EXPECT_EQ(g_raised[2].word2, 500u);
}

TEST_F(MultiSmashGameTest, ClearingTheHudEffectsEndsTripleTimeToo)
{
    SmashRecord& r = smash::smashRecord();
    r.pirateEffect = 1.0f;
    r.oilEffect[1] = 0.5f;
    r.hitFlash[0] = 1.0f;
    r.tripleTime[0] = 3.0f;
    game.clearHudEffects();
    EXPECT_EQ(r.pirateEffect, 0.0f);
    EXPECT_EQ(r.oilEffect[1], 0.0f);
    EXPECT_EQ(r.hitFlash[0], 0.0f);
    EXPECT_EQ(r.tripleTime[0], 0.0f);
}

TEST_F(MultiSmashGameTest, TheMatchGoesToTheSideWithMoreThanHalfTheRounds)
{
    struct Case {
        u32 rounds, wins0, wins1;
        s32 winner;
    };
    const Case cases[] = {
        {3, 1, 0, -1}, {3, 1, 1, -1}, {3, 2, 1, 0}, {3, 0, 2, 1}, {1, 0, 1, 1}, {4, 2, 0, -1}, {4, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SmashRecord& r = smash::smashRecord();
        r.rounds = c.rounds;
        r.roundWins[0] = c.wins0;
        r.roundWins[1] = c.wins1;
        EXPECT_EQ(game.getMatchWinner(), c.winner) << c.rounds << " rounds, " << c.wins0 << "-" << c.wins1;
    }
}

// ---- pieces ----

TEST_F(MultiSmashGameTest, PiecesTakeTheFirstFreeSlotAndTheTwentyFifthIsDropped)
{
    for (u32 i = 0; i < 25; ++i)
        game.addPiece(false, i % 6, 100 + i, Vec3{f32(i), 0.0f, 0.0f}, Quat{0.0f, 0.0f, 0.0f, 1.0f});
    const smash::PieceSlot* last = game.pieceSlot(false, 23);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->used);
    EXPECT_EQ(last->groupId, 123u);
    EXPECT_EQ(last->kind, 23 % 6);
    EXPECT_EQ(last->health, 1.0f);
    EXPECT_FALSE(last->isTarget);
    EXPECT_EQ(game.pieceSlot(false, 24), nullptr);
    EXPECT_FALSE(game.pieceSlot(true, 0)->used) << "side 1's pieces only";

    // A freed slot is taken again first.
    smash::smashRecord().pieces[1][5].used = false;
    game.addPiece(false, 4, 777, Vec3{}, Quat{0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(game.pieceSlot(false, 5)->groupId, 777u);
}

TEST_F(MultiSmashGameTest, StandingTargetsAreUsedTargetTowersWithHealthLeft)
{
    const Quat identity{0.0f, 0.0f, 0.0f, 1.0f};
    for (u32 g = 1; g <= 5; ++g)
        game.addPiece(true, g == 5 ? 0 : smash::kPieceTower, g, Vec3{}, identity);
    game.setPieceTarget(true, 1, true);
    game.setPieceTarget(true, 2, true);
    game.setPieceTarget(true, 3, true);
    game.setPieceTarget(true, 5, true); // a wall marked as target is no tower
    game.setPieceTarget(true, 9, true); // no such piece
    smash::smashRecord().pieces[0][2].health = 0.0f;
    EXPECT_EQ(game.countStandingTargets(true), 2u);
    EXPECT_EQ(game.countStandingTargets(false), 0u);
    game.setPieceTarget(true, 1, false);
    EXPECT_EQ(game.countStandingTargets(true), 1u);
}

TEST_F(MultiSmashGameTest, LostIntactnessEarnsTheOtherSideItsKindsPoints)
{
    struct Case {
        u32 kind;
        bool target;
        f32 to;
        u32 points; // 0: no event
    };
    const Case cases[] = {
        {smash::kPieceTower, false, 0.75f, 150},
        {smash::kPieceTower, true, 0.0f, 0},
        {0, false, 0.5f, 200},
        {1, false, 0.0f, 400},
        {2, false, 0.5f, 150},
        {5, false, 0.5f, 100},
        {3, false, 0.0f, 0},
        {8, false, 0.0f, 0},
    };
    for (const Case& c : cases) {
        freshRecord();
        g_raised.clear();
        game.addPiece(true, c.kind, 42, Vec3{}, Quat{0.0f, 0.0f, 0.0f, 1.0f});
        game.setPieceTarget(true, 42, c.target);
        game.setPieceHealth(true, 42, c.to);
        EXPECT_EQ(game.pieceSlot(true, 0)->health, c.to);
        if (c.points == 0) {
            EXPECT_TRUE(g_raised.empty()) << "kind " << c.kind;
            continue;
        }
        ASSERT_EQ(g_raised.size(), 1u) << "kind " << c.kind;
        EXPECT_EQ(g_raised[0].code, 7u);
        EXPECT_EQ(g_raised[0].word1, 1u) << "side 0's castle earns side 1 the points";
        EXPECT_EQ(g_raised[0].word2, c.points) << "kind " << c.kind;
    }
}

TEST_F(MultiSmashGameTest, ATowerDropEarnsTriplePointsAndRumblesItsOwnersPadWhilePlaying)
{
    SmashRecord& r = playing(0);
    r.tripleTime[0] = 2.0f;
    game.addPiece(false, smash::kPieceTower, 7, Vec3{}, Quat{0.0f, 0.0f, 0.0f, 1.0f});
    game.setPieceHealth(false, 7, 0.75f);
    ASSERT_EQ(g_raised.size(), 1u);
    EXPECT_EQ(g_raised[0].word1, 0u);
    EXPECT_EQ(g_raised[0].word2, 450u);
    ASSERT_EQ(g_rumbles.size(), 1u);
    EXPECT_EQ(g_rumbles[0].player, 1) << "side 1's castle shakes side 1's pad";
    EXPECT_EQ(g_rumbles[0].left, 0.0f);
    EXPECT_EQ(g_rumbles[0].right, 1.0f);
    EXPECT_FLOAT_EQ(g_rumbles[0].hold, 0.25f);
    EXPECT_FLOAT_EQ(g_rumbles[0].fade, 0.025f);

    // A small change gives points but no rumble; a fall to 0 always rumbles.
    game.setPieceHealth(false, 7, 0.72f);
    EXPECT_EQ(g_raised.size(), 2u);
    EXPECT_EQ(g_rumbles.size(), 1u);
    game.setPieceHealth(false, 7, 0.70f);
    game.setPieceHealth(false, 7, 0.0f);
    EXPECT_EQ(g_rumbles.size(), 2u);
    // A rise earns nothing and does not rumble; outside play nothing rumbles.
    g_raised.clear();
    game.setPieceHealth(false, 7, 1.0f);
    EXPECT_TRUE(g_raised.empty());
    r.state = smash::MS_ROUND_OVER;
    game.setPieceHealth(false, 7, 0.0f);
    EXPECT_EQ(g_rumbles.size(), 2u);
}

TEST_F(MultiSmashGameTest, AHealthFromOutsideIsKeptWithinZeroAndOne)
{
    game.addPiece(true, 0, 3, Vec3{}, Quat{0.0f, 0.0f, 0.0f, 1.0f});
    game.setPieceHealth(true, 3, std::nanf(""));
    EXPECT_EQ(game.pieceSlot(true, 0)->health, 1.0f);
    EXPECT_TRUE(g_raised.empty());
    game.setPieceHealth(true, 3, INFINITY);
    EXPECT_EQ(game.pieceSlot(true, 0)->health, 1.0f);
    game.setPieceHealth(true, 3, -4.0f);
    EXPECT_EQ(game.pieceSlot(true, 0)->health, 0.0f);
    ASSERT_EQ(g_raised.size(), 1u);
    EXPECT_EQ(g_raised[0].word2, 400u) << "a drop of at most the whole piece";
    game.setPieceHealth(true, 3, 9.0f);
    EXPECT_EQ(game.pieceSlot(true, 0)->health, 1.0f);
}

TEST_F(MultiSmashGameTest, ThePieceEventsCarryTheirWords)
{
    game.raisePieceAdded(1, 4, 33, Vec3{1.0f, 2.0f, 3.0f}, Quat{0.0f, 0.0f, 0.0f, 1.0f});
    game.raisePieceHealth(0, 33, 0.25f);
    game.raisePieceTarget(1, 33, true);
    ASSERT_EQ(g_raised.size(), 3u);
    EXPECT_EQ(g_raised[0].code, 0u);
    EXPECT_EQ(g_raised[0].word1, 1u);
    EXPECT_EQ(g_raised[0].word2, 4u);
    EXPECT_EQ(g_raised[0].word3, 33u);
    EXPECT_EQ(g_raised[1].code, 1u);
    EXPECT_EQ(g_raised[1].word2, 33u);
    EXPECT_EQ(floatOf(g_raised[1].word4), 0.25f);
    EXPECT_EQ(g_raised[2].code, 2u);
    EXPECT_EQ(g_raised[2].word3, 1u);
}

TEST_F(MultiSmashGameTest, ActivationsAndPinKeysRestartTheirTimerOrTakeTheFirstFreeEntry)
{
    SmashRecord& r = smash::smashRecord();
    game.scheduleActivation(5);
    r.pendingActivations[0].delay = 1.0f;
    game.scheduleActivation(6);
    game.scheduleActivation(5);
    EXPECT_EQ(r.pendingActivations[0].groupId, 5u);
    EXPECT_EQ(r.pendingActivations[0].delay, 4.0f);
    EXPECT_EQ(r.pendingActivations[1].groupId, 6u);
    for (u32 g = 10; g < 40; ++g)
        game.scheduleActivation(g);
    EXPECT_EQ(r.pendingActivations[23].groupId, 31u) << "the rest find no free entry";

    game.notePinKey(9);
    r.pinKeys[0].timer = 0.5f;
    game.notePinKey(-3);
    game.notePinKey(9);
    EXPECT_EQ(r.pinKeys[0].key, 9);
    EXPECT_EQ(r.pinKeys[0].timer, 4.0f);
    EXPECT_EQ(r.pinKeys[1].key, -3);
    for (s32 k = 100; k < 130; ++k)
        game.notePinKey(k);
    EXPECT_EQ(r.pinKeys[23].key, 121);
}

TEST_F(MultiSmashGameTest, ASideTrailsByTwoTargetTowersOrAThousandPoints)
{
    SmashRecord& r = smash::smashRecord();
    const Quat identity{0.0f, 0.0f, 0.0f, 1.0f};
    for (u32 g = 1; g <= 3; ++g) {
        game.addPiece(false, smash::kPieceTower, g, Vec3{}, identity);
        game.setPieceTarget(false, g, true);
    }
    game.addPiece(true, smash::kPieceTower, 9, Vec3{}, identity);
    game.setPieceTarget(true, 9, true);
    r.gameType = 0;
    EXPECT_TRUE(game.isSideTrailing(0)) << "side 0's castle has 1 standing target, side 1's 3";
    EXPECT_FALSE(game.isSideTrailing(1));
    r.pieces[1][0].health = 0.0f;
    EXPECT_FALSE(game.isSideTrailing(0)) << "one behind is not trailing";

    r.gameType = 1;
    r.score[0] = 200;
    r.score[1] = 1201;
    EXPECT_TRUE(game.isSideTrailing(0));
    r.score[1] = 1200;
    EXPECT_FALSE(game.isSideTrailing(0));
    r.gameType = 2;
    r.score[1] = 5000;
    EXPECT_FALSE(game.isSideTrailing(0));
    EXPECT_FALSE(game.isSideTrailing(4));
}

// ---- markers ----

class FindPlayerTest : public MultiSmashGameTest {
protected:
    FindPlayerTest() { MarkerManager::instance().activate(); }
    ~FindPlayerTest() override
    {
        groups.clear();
        markers.clear();
        MarkerManager::instance().reset();
    }
    void marker(s32 id, const Vec3& at, const Vec3& x, const Vec3& y)
    {
        auto& made = markers.emplace_back(std::make_unique<Marker>());
        made->init(false, "player", id, at, x, y, {0, 0, 1}, nullptr);
    }
    void set(const char* name, std::vector<s32> ids)
    {
        auto& made = groups.emplace_back(std::make_unique<MarkerGroup>());
        made->name = name;
        made->ids = std::move(ids);
        MarkerManager::instance().registerGroup(made.get());
    }
    std::vector<std::unique_ptr<Marker>> markers;
    std::vector<std::unique_ptr<MarkerGroup>> groups;
};

TEST_F(FindPlayerTest, TheIndexedMarkerOfTheSidesSetGivesItsPlaceAndOrientation)
{
    marker(11, {1, 2, 3}, {1, 0, 0}, {0, 1, 0});
    marker(12, {4, 5, 6}, {0, 1, 0}, {-1, 0, 0}); // a quarter turn about the vertical
    set("player_1", {11, 12, 99});

    Vec3 position{};
    Quat orientation{};
    ASSERT_TRUE(smash::findPlayerByIndex(1, 1, position, &orientation));
    EXPECT_EQ(position.x, 4.0f);
    EXPECT_EQ(position.z, 6.0f);
    EXPECT_NEAR(std::fabs(orientation.z), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(std::fabs(orientation.w), std::sqrt(0.5f), 1e-5f);
    ASSERT_TRUE(smash::findPlayerByIndex(1, 0, position));
    EXPECT_EQ(position.y, 2.0f);

    position = Vec3{7, 7, 7};
    EXPECT_FALSE(smash::findPlayerByIndex(1, 2, position)) << "the marker of the id is missing";
    EXPECT_FALSE(smash::findPlayerByIndex(1, 3, position)) << "past the set's count";
    EXPECT_FALSE(smash::findPlayerByIndex(1, -1, position));
    EXPECT_FALSE(smash::findPlayerByIndex(0, 0, position)) << "no set player_0";
    EXPECT_EQ(position.x, 7.0f) << "a miss leaves the position";
}

} // namespace
