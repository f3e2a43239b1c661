/*
 * Checks the rules of the castle smash mode, from piece names, points and tower counts to the
 * timed state machine and the lines spoken by the side actors. Tests drive the MultiSmashGame
 * singleton directly and read the effects back from the one shared SmashRecord, from a tap on
 * raised game events and from function rows that stand in for the application. Since all of this
 * is global, the base fixture rebuilds it before a test and undoes it afterwards. Derived fixtures
 * add markers, pads with recorded application calls, a script state and listening actors, each on
 * top of the set-up below it. State tests usually write the state and clock straight into the
 * record, then call update with chosen steps that land just before and just after a limit.
 */
#include "multiplayer/smash/MultiSmashGame.h"

#include "core/Log.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObject.h"
#include "gameobject/ObjectMessage.h"
#include "input/MenuInput.h"
#include "input/PadState.h"
#include "multiplayer/net/NetEvent.h"
#include "multiplayer/smash/SmashAppHost.h"
#include "script/ScriptState.h"
#include "tests/support/Scripts.h"
#include "ui/hud/MultiHud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using smash::SmashRecord;

// Game events reduced to their code and four raw words. What a word means depends on the code, and
// a float travels as its bit pattern, to be read back through floatOf.
struct RaisedEvent {
    u32 code, word1, word2, word3, word4;
};

struct Rumble {
    s32 player;
    f32 left, right, hold, fade;
};

// Both lists are global because the recorders are handed over as plain functions, which have no
// fixture to write to. Order in the lists is the order of raising, and several tests rely on it.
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
    // Copies the bits instead of converting the number: the word 0x3E800000 becomes 0.25, where a
    // cast would give 1048576000.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A fresh record, the raised events and rumbles recorded.
class MultiSmashGameTest : public ::testing::Test {
protected:
    // The rows are put back to their defaults before the game is reset, and the rumble recorder
    // goes in last, because assigning fresh Rows would wipe it out again.
    MultiSmashGameTest()
    {
        freshRecord();
        g_raised.clear();
        g_rumbles.clear();
        setGameEventTap(recordEvent);
        smashAppHost::rows() = smashAppHost::Rows{};
        MultiSmashGame::instance().reset();
        smashAppHost::rows().startRumble = recordRumble;
    }
    // Puts the globals back so that no recorder or record content reaches the next test. The retry
    // count needs its own line: it is a static of the game class, so rebuilding the record does
    // not clear it.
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
        // Destroying and constructing in the same storage keeps the address, so smashRecord()
        // hands out the new object from here on. The two lines belong together: a return between
        // them would leave a dead record behind.
        r.~SmashRecord();
        new (&r) SmashRecord();
    }

    // Active in a play state of the game type.
    static SmashRecord& playing(u32 gameType)
    {
        // The fields are written directly, so no entry action of setState runs, and whatever else
        // the record holds, such as scores or the time limit, stays as it was.
        SmashRecord& r = smash::smashRecord();
        r.gameType = gameType;
        r.active = true;
        r.state = smash::MS_PLAY;
        return r;
    }

    // The same singleton serves all tests, which is why the constructor resets it.
    MultiSmashGame& game = MultiSmashGame::instance();
};

// ---- tables ----

TEST_F(MultiSmashGameTest, PieceNamesFollowTheCastleTypeAndKindAndAreEmptyOutsideTheTable)
{
    // The side 0 castle type matters in the rows of game type 2 alone; in the others the castle
    // type passed in decides.
    struct Case {
        u32 gameType, side0Castle, castleType, kind;
        const char* name;
    };
    // Castle types 0 to 2 have names and kinds 0 to 4 do, so kind 5 and type 3 give an empty
    // string, not null. In the last two rows side 0's type 1 replaces the type asked for: even
    // type 3, empty two rows earlier, then yields the prison brick.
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
        // Set for each case, since the record is not rebuilt inside the loop and the previous
        // row's castle would otherwise remain.
        r.castleType[0] = c.side0Castle;
        EXPECT_STREQ(getPieceObjectName(c.castleType, c.kind), c.name)
            << "game type " << c.gameType << ", castle type " << c.castleType << ", kind " << c.kind;
    }
}

// Character 7 is outside the table and gets entry 0 for its object name, height offset and
// narration prefix alike, so the three lookups agree on who is playing.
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
    // The key ends in 0 although 7 was asked for: the index is brought back to the first character
    // before the key is formatted into the record's buffer.
    EXPECT_STREQ(smash::smashRecord().narrationPath, "dialogueLines.sec_menus.multichar_0");
}

TEST_F(MultiSmashGameTest, ANarrationPathIsCutToItsBufferAndTerminated)
{
    // The prefix takes 26 characters, so with 80 more the full path would need 106. Of those 47
    // fit beside the terminator, which leaves room for 21 of the x's.
    const std::string line(80, 'x');
    const char* path = game.getNarrationPath(1, line.c_str());
    ASSERT_EQ(std::strlen(path), std::size_t(smash::kNarrationPathCapacity - 1));
    EXPECT_EQ(std::string(path), ("loc/eng/multiplayer03/brb_" + line).substr(0, 47));
    // A null line counts as an empty one: the prefix alone comes back.
    EXPECT_STREQ(game.getNarrationPath(1, nullptr), "loc/eng/multiplayer03/brb_");
}

TEST_F(MultiSmashGameTest, TheSharedRandomNumbersWrapAfterTheLastEntry)
{
    SmashRecord& r = smash::smashRecord();
    // Index 31 is the last entry. The first call reads it and wraps the index to 0, the second
    // reads entry 0, and the index ends at 1.
    r.randomIndex = 31;
    EXPECT_FLOAT_EQ(game.nextSharedRandom(), 0.284502f);
    EXPECT_FLOAT_EQ(game.nextSharedRandom(), 0.224485f);
    EXPECT_EQ(r.randomIndex, 1u);
    // A seed past the table (a launch event from a peer) starts again at the first entry.
    r.randomIndex = 900;
    // The same value as the wrapped read above, so an index of 900 leads to entry 0 and not to a
    // read beyond the table.
    EXPECT_FLOAT_EQ(game.nextSharedRandom(), 0.224485f);
}

// The expected values are worked out here from the wave formula, independently of computeWind:
// three sines at one, two and four times the angle for each of x and y, while z stays 0.
TEST_F(MultiSmashGameTest, TheWindFollowsItsThreeWaves)
{
    const f32 pi = 3.14159265f;
    // The angles cover the start, both halves of the circle and a point near its end, so a wrong
    // multiple or phase in one wave shows up somewhere.
    for (const f32 a : {0.0f, 0.7f, 2.0f, 5.5f}) {
        const Vec3 wind = computeWind(a);
        const double x = 1.5 * std::sin(a) + std::sin(2 * a + 0.8 * pi) + 0.8 * std::sin(4 * a + 1.4 * pi);
        const double y = 0.05 * std::sin(a + 1.2 * pi) + 0.03 * std::sin(2 * a + 0.4 * pi) +
                         0.02 * std::sin(4 * a + 0.6 * pi);
        EXPECT_NEAR(wind.x, x, 1e-5) << a;
        EXPECT_NEAR(wind.y, y, 1e-6) << a;
        EXPECT_EQ(wind.z, 0.0f);
    }
    // A fixed number beside the formula: at angle 0 the first wave vanishes and sin(0.8 pi) + 0.8
    // sin(1.4 pi) is 0.587785 - 0.760845, or -0.173060. It would catch the same slip made in both
    // formulas.
    EXPECT_NEAR(computeWind(0.0f).x, -0.173060, 1e-5);
}

// ---- scores ----

TEST_F(MultiSmashGameTest, AddingPointsCapsAtAThousandOnlyInTheDestructionGame)
{
    SmashRecord& r = playing(0);
    r.score[0] = 900;
    // 900 + 300 would be 1200, so game type 0 stops at 1000. Game type 1 below makes the same sum
    // and keeps 1200.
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
    // The calls below separate the conditions: first a state outside play, then a play state with
    // side numbers 2 and -1, then a play state while the record is inactive. The score must stay
    // 1200 through them all.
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

// Scores are unsigned, so 400 - 1000 without the stop would wrap to a huge number. Unlike adding,
// taking away is tested without playing(): it does not ask for a running round.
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

// Posting does not touch the score; it raises event 7 with the side in word 1 and the points in
// word 2. The tripling is already in the posted number, so whoever applies the event must not
// triple again.
TEST_F(MultiSmashGameTest, PostedPointsAreTripledWhileTheSidesTripleTimeRuns)
{
    SmashRecord& r = smash::smashRecord();
    game.postGameEvent(1, 500);
    game.startTripleTime(1);
    EXPECT_FLOAT_EQ(r.tripleTime[1], 15.0f);
    game.postGameEvent(1, 500);
    game.postGameEvent(0, 500);
    game.postGameEvent(3, 500);
    // Four posts give three events: 500 before triple time, 1500 during it, and 500 for side 0,
    // whose own time is not running. The post for side 3 is dropped.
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

// A majority must be strict: 2 of 4 rounds decides nothing and 3 of 4 does, while 2 of 3 is
// enough. The answer -1 means that neither side has won yet.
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
    // The first argument picks the castle: true is side 0's table, false side 1's. Group ids run
    // from 100 and kinds repeat from 0 to 5, so a slot's content tells which call filled it.
    for (u32 i = 0; i < 25; ++i)
        game.addPiece(false, i % 6, 100 + i, Vec3{f32(i), 0.0f, 0.0f}, Quat{0.0f, 0.0f, 0.0f, 1.0f});
    // Slot 23 is the last one. It holds the twenty-fourth piece, group 123 of kind 5; the piece
    // with i = 24 finds the table full and leaves no trace.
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
    // With the other 23 slots still taken, slot 5 is the one place this piece can go.
    game.addPiece(false, 4, 777, Vec3{}, Quat{0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(game.pieceSlot(false, 5)->groupId, 777u);
}

TEST_F(MultiSmashGameTest, StandingTargetsAreUsedTargetTowersWithHealthLeft)
{
    const Quat identity{0.0f, 0.0f, 0.0f, 1.0f};
    // Groups 1 to 4 are towers and group 5 is a wall of kind 0, filling slots 0 to 4 in that
    // order.
    for (u32 g = 1; g <= 5; ++g)
        game.addPiece(true, g == 5 ? 0 : smash::kPieceTower, g, Vec3{}, identity);
    game.setPieceTarget(true, 1, true);
    game.setPieceTarget(true, 2, true);
    game.setPieceTarget(true, 3, true);
    game.setPieceTarget(true, 5, true); // a wall marked as target is no tower
    game.setPieceTarget(true, 9, true); // no such piece
    // Slot 2 holds group 3. Of the marked pieces 1, 2, 3 and 5, one is now down and one is no
    // tower, which leaves 2; group 4 is a tower but was not marked.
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
    // Points grow with the health lost. A quarter of a tower gives 150, so a whole one is worth
    // 600; half of kind 0 gives 200, half of kind 2 gives 150 and half of kind 5 gives 100. Target
    // towers and the kinds 3 and 8 earn nothing, even when they fall completely.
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
        // Rebuilding the record empties the piece table, so the new piece lands in slot 0, where
        // the check below looks for it.
        freshRecord();
        g_raised.clear();
        game.addPiece(true, c.kind, 42, Vec3{}, Quat{0.0f, 0.0f, 0.0f, 1.0f});
        // Must come before the health change, because the flag decides whether that change earns
        // points.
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
    // Side 0 holds the triple time because it is the side that earns from damage to side 1's
    // castle. The quarter lost below is worth 150 points, so 450 are posted.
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
    // Another small drop, from 0.72 to 0.70, without a rumble. The second rumble counted below
    // comes from the fall to 0 that follows.
    game.setPieceHealth(false, 7, 0.70f);
    game.setPieceHealth(false, 7, 0.0f);
    EXPECT_EQ(g_rumbles.size(), 2u);
    // A rise earns nothing and does not rumble; outside play nothing rumbles.
    g_raised.clear();
    game.setPieceHealth(false, 7, 1.0f);
    EXPECT_TRUE(g_raised.empty());
    r.state = smash::MS_ROUND_OVER;
    // A fall from 1 to 0 would rumble in play, so it is the finished round alone that keeps the
    // count at 2.
    game.setPieceHealth(false, 7, 0.0f);
    EXPECT_EQ(g_rumbles.size(), 2u);
}

TEST_F(MultiSmashGameTest, AHealthFromOutsideIsKeptWithinZeroAndOne)
{
    game.addPiece(true, 0, 3, Vec3{}, Quat{0.0f, 0.0f, 0.0f, 1.0f});
    // Not a number is taken as full health. Left as it is, it would fail every later comparison
    // and spoil the points worked out from it.
    game.setPieceHealth(true, 3, std::nanf(""));
    EXPECT_EQ(game.pieceSlot(true, 0)->health, 1.0f);
    EXPECT_TRUE(g_raised.empty());
    game.setPieceHealth(true, 3, INFINITY);
    EXPECT_EQ(game.pieceSlot(true, 0)->health, 1.0f);
    // The value is brought to 0 before the loss is measured, so the drop is 1 and earns 400.
    // Measured against -4 it would be a drop of 5, worth 2000.
    game.setPieceHealth(true, 3, -4.0f);
    EXPECT_EQ(game.pieceSlot(true, 0)->health, 0.0f);
    ASSERT_EQ(g_raised.size(), 1u);
    EXPECT_EQ(g_raised[0].word2, 400u) << "a drop of at most the whole piece";
    game.setPieceHealth(true, 3, 9.0f);
    EXPECT_EQ(game.pieceSlot(true, 0)->health, 1.0f);
}

// The words are laid out differently for each code: event 0 has the group in word 3 after the side
// and kind, event 1 has it in word 2 with the health bits in word 4, and event 2 has the target
// flag in word 3.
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
    // Lowered by hand to show that scheduling group 5 again sets its delay back to 4 s in place,
    // instead of taking a second entry.
    r.pendingActivations[0].delay = 1.0f;
    game.scheduleActivation(6);
    game.scheduleActivation(5);
    EXPECT_EQ(r.pendingActivations[0].groupId, 5u);
    EXPECT_EQ(r.pendingActivations[0].delay, 4.0f);
    EXPECT_EQ(r.pendingActivations[1].groupId, 6u);
    // Groups 5 and 6 hold entries 0 and 1, so 10 to 31 fill the entries 2 to 23 and the groups 32
    // to 39 are dropped without a report.
    for (u32 g = 10; g < 40; ++g)
        game.scheduleActivation(g);
    EXPECT_EQ(r.pendingActivations[23].groupId, 31u) << "the rest find no free entry";

    game.notePinKey(9);
    r.pinKeys[0].timer = 0.5f;
    // A negative key is kept like any other, so the sign of a key must not be used to tell a free
    // entry.
    game.notePinKey(-3);
    game.notePinKey(9);
    EXPECT_EQ(r.pinKeys[0].key, 9);
    EXPECT_EQ(r.pinKeys[0].timer, 4.0f);
    EXPECT_EQ(r.pinKeys[1].key, -3);
    // As with the activations, two entries are taken already, so the keys 100 to 121 fill the rest
    // and 122 to 129 are dropped.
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
    // Takes side 1 from three standing targets to two. Against side 0's one the gap shrinks from 2
    // to 1, which is below the limit.
    r.pieces[1][0].health = 0.0f;
    EXPECT_FALSE(game.isSideTrailing(0)) << "one behind is not trailing";

    r.gameType = 1;
    r.score[0] = 200;
    // The gap must be larger than 1000: 1201 - 200 is 1001 and counts as trailing, while 1200 -
    // 200 is exactly 1000 and does not.
    r.score[1] = 1201;
    EXPECT_TRUE(game.isSideTrailing(0));
    r.score[1] = 1200;
    EXPECT_FALSE(game.isSideTrailing(0));
    // In game type 2 a gap of 4800 points still does not count, and a side number outside the
    // match gets false as well.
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
        // The manager holds raw pointers to the groups, so it is reset in the same destructor,
        // before a later test can look anything up.
        groups.clear();
        markers.clear();
        MarkerManager::instance().reset();
    }
    // Position and axes come from the caller, with the third axis fixed to z, so x and y should
    // lie in the horizontal plane. No registration call is needed beyond init for the marker to be
    // found by its id.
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
        // The manager gets a plain pointer and the vector stays the owner. Holding each group by
        // unique_ptr keeps its address when the vector grows.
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
    // A quarter turn has a half angle of 45 degrees, so z and w both have the size of sqrt(0.5),
    // about 0.7071. Absolute values are compared because a quaternion and its negative describe
    // the same rotation.
    EXPECT_NEAR(std::fabs(orientation.z), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(std::fabs(orientation.w), std::sqrt(0.5f), 1e-5f);
    // The orientation may be left out when only the place is wanted.
    ASSERT_TRUE(smash::findPlayerByIndex(1, 0, position));
    EXPECT_EQ(position.y, 2.0f);

    // Values that no marker has, so that a failed lookup writing to its output would show.
    position = Vec3{7, 7, 7};
    EXPECT_FALSE(smash::findPlayerByIndex(1, 2, position)) << "the marker of the id is missing";
    EXPECT_FALSE(smash::findPlayerByIndex(1, 3, position)) << "past the set's count";
    EXPECT_FALSE(smash::findPlayerByIndex(1, -1, position));
    EXPECT_FALSE(smash::findPlayerByIndex(0, 0, position)) << "no set player_0";
    EXPECT_EQ(position.x, 7.0f) << "a miss leaves the position";
}

// ---- the state machine ----

// Two pads the test holds buttons on, the application's calls recorded.
PadState g_pads[2];
// Each application call becomes one line of text, so a single comparison checks which calls were
// made, with what arguments and in what order.
std::vector<std::string> g_appCalls;

PadState* injectedPad(s32 player)
{
    return player >= 0 && player < 2 ? &g_pads[player] : nullptr;
}

// The player's menu reading of the injected pad, as the input manager makes it.
MenuInput* injectedMenu(s32 player)
{
    // Static because the caller gets a pointer into it. Each call begins a new menu tick and adds
    // the pad as it is at that moment, so a button changed through hold() is seen at the next
    // read.
    static MenuInput menus[2];
    if (player < 0 || player >= 2)
        return nullptr;
    beginMenuTick(menus[player]);
    addPadToMenu(menus[player], g_pads[player]);
    return &menus[player];
}

void hold(int player, int button, bool down)
{
    // Only the analogue value changes, to fully pressed or released. The latch, which marks a
    // press as consumed, is left for the game to handle.
    g_pads[player].value[button] = down ? 1.0f : 0.0f;
}

class MultiSmashStateTest : public MultiSmashGameTest {
protected:
    MultiSmashStateTest()
    {
        // The pads outlive a test, so a button held at the end of the previous one would still be
        // down here.
        for (PadState& pad : g_pads)
            pad.clear();
        g_appCalls.clear();
        // Adds to the rows that the base constructor has already reset, so its rumble recorder
        // stays in place.
        smashAppHost::Rows& rows = smashAppHost::rows();
        rows.playerPad = injectedPad;
        rows.playerMenu = injectedMenu;
        rows.setNextLevelPath = [](const char* path) { g_appCalls.push_back(std::string("path ") + path); };
        rows.setNextLevelVersion = [](const char* v) { g_appCalls.push_back(std::string("version ") + v); };
        rows.setNextStateName = [](const char* name) { g_appCalls.push_back(std::string("state ") + name); };
        rows.loadNextLevel = [] { g_appCalls.push_back("load"); };
        rows.changeState = [](const char* name, f32 delay, bool clear) {
            g_appCalls.push_back(std::string("change ") + name + (delay == 0.0f ? " now" : " later") +
                                 (clear ? " cleared" : ""));
        };
        rows.teardownLevel = [] { g_appCalls.push_back("teardown"); };
        rows.gotoNextLevel = [](bool skip) {
            g_appCalls.push_back(skip ? "next level, menus skipped" : "next level");
        };
        rows.endSplitScreen = [] { g_appCalls.push_back("one view"); };
        // Starts both counts away from 0, so that a test can tell when ending a round clears the
        // loser's count and leaves the winner's.
        MultiHud::instance().standingTargets[0] = 3;
        MultiHud::instance().standingTargets[1] = 3;
    }

    // Active in the state with its clock at the time; no entry action runs.
    SmashRecord& in(u32 state, f32 stateTime = 0.0f)
    {
        // Game type, rounds, scores, winner and time limit are not touched. A test may therefore
        // set them before or after this call, and may return to a state in a loop while they carry
        // on.
        SmashRecord& r = smash::smashRecord();
        r.active = true;
        r.state = state;
        r.stateTime = stateTime;
        r.stateCounter = 0;
        r.powerupTimer = 1000.0f; // no balloons
        return r;
    }

    std::vector<u32> raisedCodes() const
    {
        std::vector<u32> codes;
        for (const RaisedEvent& e : g_raised)
            codes.push_back(e.code);
        return codes;
    }
};

TEST_F(MultiSmashStateTest, RoundsGoToTheMatchOnceASideHasMoreThanHalf)
{
    SmashRecord& r = in(smash::MS_PLAY);
    r.rounds = 3;
    // With three rounds a side needs two wins, so this first one ends in the state for a finished
    // round and not in the one for the match.
    game.endRound(0);
    EXPECT_EQ(r.state, u32(smash::MS_ROUND_OVER)) << "1-0";
    EXPECT_EQ(r.lastRoundWinner, 0);
    EXPECT_EQ(MultiHud::instance().standingTargets[1], 0u) << "the loser's towers are all down";
    EXPECT_EQ(MultiHud::instance().standingTargets[0], 3u);

    game.endRound(1);
    EXPECT_EQ(r.state, u32(smash::MS_ROUND_OVER)) << "outside play a round cannot end";
    // The shot state counts as play too, so this win is recorded, unlike the call just before it.
    r.state = smash::MS_SHOT;
    game.endRound(1);
    EXPECT_EQ(r.state, u32(smash::MS_ROUND_OVER)) << "1-1";
    EXPECT_EQ(r.lastRoundWinner, 1);
    r.state = smash::MS_TURN_PRESS;
    game.endRound(2);
    game.endRound(-1);
    EXPECT_EQ(r.state, u32(smash::MS_TURN_PRESS)) << "no such side";
    game.endRound(0);
    EXPECT_EQ(r.state, u32(smash::MS_MATCH_OVER)) << "2-1";
    EXPECT_EQ(r.roundWins[0], 2u);
    EXPECT_EQ(r.roundWins[1], 1u);
    EXPECT_EQ(game.getMatchWinner(), 0);

    // Clears the wins by hand so that the single-round match is judged on its own.
    r.roundWins[0] = r.roundWins[1] = 0;
    r.rounds = 1;
    r.state = smash::MS_PLAY;
    game.endRound(1);
    EXPECT_EQ(r.state, u32(smash::MS_MATCH_OVER)) << "one round: the first win decides";
}

// The four play states share one clock, so a shot or a change of turn does not give the round more
// time. Going to the countdown restarts both the clock and the counter.
TEST_F(MultiSmashStateTest, TheClockRunsOnAcrossThePlayStatesOnly)
{
    SmashRecord& r = in(smash::MS_PLAY, 12.0f);
    r.stateCounter = 4;
    for (const u32 state : {smash::MS_SHOT, smash::MS_TURN_PRESS, smash::MS_TURN_RELEASE, smash::MS_PLAY}) {
        game.setState(state);
        EXPECT_EQ(r.stateTime, 12.0f) << state;
    }
    game.setState(smash::MS_COUNTDOWN);
    EXPECT_EQ(r.stateTime, 0.0f);
    EXPECT_EQ(r.stateCounter, 0u);
    r.stateTime = 5.0f;
    r.active = false;
    game.setState(smash::MS_PLAY);
    EXPECT_EQ(r.stateTime, 0.0f) << "an inactive mode always restarts the clock";
}

// Turns bring the game back to MS_PLAY many times within one round. Clearing the flags at each
// return would repeat the warnings, so only the way in from the countdown clears them.
TEST_F(MultiSmashStateTest, TheRoundsWarningsAreClearedOnlyWhenPlayFollowsTheCountdown)
{
    SmashRecord& r = in(smash::MS_TURN_RELEASE, 20.0f);
    r.tenSecondsWarned = r.tieWarned = true;
    r.tripleTime[0] = 5.0f;
    game.setState(smash::MS_PLAY);
    EXPECT_TRUE(r.tenSecondsWarned);
    EXPECT_TRUE(r.tieWarned);
    EXPECT_EQ(r.tripleTime[0], 0.0f) << "play always starts without triple points";
    r.state = smash::MS_COUNTDOWN;
    game.setState(smash::MS_PLAY);
    EXPECT_FALSE(r.tenSecondsWarned);
    EXPECT_FALSE(r.tieWarned);
}

TEST_F(MultiSmashStateTest, EachStateChangeWritesOneLogLine)
{
    // Static so that the hook, a lambda without captures, can reach it. It is cleared first
    // because it keeps its content if the test is run again.
    static std::vector<std::string> lines;
    lines.clear();
    setLogHook([](const char* text) { lines.emplace_back(text); });
    // Writes the state without setState, so this step logs nothing and exactly two lines are
    // expected.
    in(smash::MS_PLAY);
    game.setState(smash::MS_SHOT);
    game.setState(smash::MS_TURN_PRESS);
    // Taken out before the assertions, because a failing ASSERT returns at once and would leave
    // the hook in place for the tests that follow.
    setLogHook(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "castle smash state 10\n");
    EXPECT_EQ(lines[1], "castle smash state 11\n");
}

TEST_F(MultiSmashStateTest, TheIntroWaitsForItsLineThenTheOverviewForItsFlight)
{
    SmashRecord& r = in(smash::MS_INTRO);
    // Stops at 2 s, before the moment for the line. The update that crosses 2.25 s stays in the
    // intro, and only the next one looks at whether the speaker has finished.
    game.update(2.0f);
    game.update(0.25f); // crosses 2.25 s: the line is spoken (no actor here)
    EXPECT_EQ(r.state, u32(smash::MS_INTRO));
    EXPECT_EQ(r.introActor, nullptr);
    game.update(0.01f);
    EXPECT_EQ(r.state, u32(smash::MS_OVERVIEW)) << "no actor to wait for";
    EXPECT_EQ(r.stateTime, 0.0f);

    // 56 steps of 0.1 s come to about 5.6 s, still within the flight; the extra 0.005 s carries
    // the clock past its end.
    for (int i = 0; i < 56; ++i)
        game.update(0.1f);
    EXPECT_EQ(r.state, u32(smash::MS_OVERVIEW)) << r.stateTime;
    game.update(0.005f);
    EXPECT_EQ(r.state, u32(smash::MS_ROUND_INTRO));
}

TEST_F(MultiSmashStateTest, TheRoundIntroLastsLongerInAMatchOfRoundsThenTheCountdownThreeSeconds)
{
    struct Case {
        u32 rounds;
        f32 wait;
    };
    // The limits are passed, not just reached: at exactly 2.5 s or 1 s the intro still stands, and
    // a further 0.01 s ends it.
    for (const Case c : {Case{3, 2.5f}, Case{1, 1.0f}}) {
        SmashRecord& r = in(smash::MS_ROUND_INTRO);
        r.rounds = c.rounds;
        game.update(c.wait);
        EXPECT_EQ(r.state, u32(smash::MS_ROUND_INTRO)) << c.rounds;
        game.update(0.01f);
        EXPECT_EQ(r.state, u32(smash::MS_COUNTDOWN)) << c.rounds;
        // setState alone leaves the counter at 0, but after the update that enters the countdown
        // it already stands at 1.
        EXPECT_EQ(r.stateCounter, 1u);
    }
    // Goes on from the countdown that the last case reached, with its clock at 0.
    SmashRecord& r = smash::smashRecord();
    game.update(2.0f);
    game.update(1.0f);
    EXPECT_EQ(r.state, u32(smash::MS_COUNTDOWN)) << "exactly 3 s is not past";
    game.update(0.01f);
    EXPECT_EQ(r.state, u32(smash::MS_PLAY));
    EXPECT_EQ(r.stateTime, 0.0f) << "play's clock starts at 0";
}

TEST_F(MultiSmashStateTest, ATurnIsPressedThenReleasedByTheSamePlayer)
{
    // The clock starts at 0.4 s, so the first update reaches 0.45 and ignores the held buttons,
    // and the second reaches 0.55 and takes them.
    SmashRecord& r = in(smash::MS_TURN_PRESS, 0.4f);
    hold(0, PAD_X, true);
    hold(1, PAD_X, true);
    game.update(0.05f);
    EXPECT_TRUE(g_raised.empty()) << "the play clock is not yet past 0.5 s";
    game.update(0.1f);
    EXPECT_EQ(raisedCodes(), (std::vector<u32>{15, 15})) << "both players pressed in the same frame";
    EXPECT_EQ(g_raised[1].word1, 1u);
    EXPECT_EQ(r.turnPlayer, 1) << "the second one takes the turn";
    EXPECT_EQ(g_pads[1].latch[PAD_X], 1) << "the press is consumed";

    // Event 15's effect, then the release: only the turn player's counts.
    game.enterTurnRelease();
    // Leaves only what the releases raise. Player 0 letting go gives nothing, because the turn
    // belongs to player 1; player 1 letting go raises event 16.
    g_raised.clear();
    hold(0, PAD_X, false);
    game.update(0.1f);
    EXPECT_TRUE(g_raised.empty());
    hold(1, PAD_X, false);
    game.update(0.1f);
    EXPECT_EQ(raisedCodes(), (std::vector<u32>{16}));

    // Event 16's effect, applied as it was raised: the views swap and play goes on; a second swap
    // keeps the clock.
    EXPECT_EQ(r.viewsSwapped, 1u);
    EXPECT_EQ(r.state, u32(smash::MS_PLAY));
    // Swapping toggles the views, so the second call brings them back to 0, and it must not
    // restart the round's clock.
    const f32 clock = r.stateTime;
    game.swapWeapons();
    EXPECT_EQ(r.viewsSwapped, 0u);
    EXPECT_EQ(r.stateTime, clock);
}

TEST_F(MultiSmashStateTest, AShotEndsOnlyFromPlay)
{
    SmashRecord& r = in(smash::MS_SHOT, 7.0f);
    r.turnPlayer = 1;
    r.shotInFlight = true;
    game.endShot();
    EXPECT_EQ(r.state, u32(smash::MS_TURN_PRESS));
    EXPECT_EQ(r.turnPlayer, -1);
    EXPECT_FALSE(r.shotInFlight);
    EXPECT_EQ(r.stateTime, 7.0f);
    // As if player 0 had taken the turn already. The state is now MS_TURN_PRESS, so a repeated
    // report must be ignored, or it would take the turn away from that player.
    r.turnPlayer = 0;
    game.endShot();
    EXPECT_EQ(r.turnPlayer, 0) << "a second end-of-shot report changes nothing";
}

TEST_F(MultiSmashStateTest, AFinishedRoundOrMatchMovesOnWithTheCrossAfterHalfASecond)
{
    SmashRecord& r = in(smash::MS_ROUND_OVER, 0.3f);
    hold(1, PAD_X, true);
    // The clock goes from 0.3 to 0.4 s, still too early, then to 0.6 s, where the held button
    // raises event 12. At the match's end the same button raises 13.
    game.update(0.1f);
    EXPECT_TRUE(g_raised.empty());
    game.update(0.2f);
    ASSERT_FALSE(g_raised.empty());
    EXPECT_EQ(g_raised[0].code, 12u);

    g_raised.clear();
    in(smash::MS_MATCH_OVER, 1.0f);
    game.update(0.1f);
    ASSERT_FALSE(g_raised.empty());
    EXPECT_EQ(g_raised[0].code, 13u);

    // The one-player game reads the first pad only.
    g_raised.clear();
    // Player 1 still holds the button from above, so the empty list below shows that the second
    // pad is not read.
    r.gameType = kGameTypeOnePlayer;
    in(smash::MS_ROUND_OVER, 1.0f);
    game.update(0.1f);
    EXPECT_TRUE(g_raised.empty());
}

TEST_F(MultiSmashStateTest, FailedOnePlayerAttemptsEarnMoreTimeAndThenALeaveButton)
{
    SmashRecord& r = playing(kGameTypeOnePlayer);
    r.timeLimit = 100;
    // Side 1 won the round, which makes this match's end a failed attempt for the player.
    r.lastRoundWinner = 1;
    hold(0, PAD_X, true);
    // The limit in seconds after each failure: it rises to 115 at the second and to 150 at the
    // fourth, and keeps its value at the others.
    const u32 limits[] = {100, 115, 115, 150, 150};
    for (u32 attempt = 1; attempt <= 5; ++attempt) {
        // Puts the game back at the match's end for each pass, while the retry count and the time
        // limit carry over in their own places.
        in(smash::MS_MATCH_OVER, 0.6f);
        game.update(0.01f);
        EXPECT_EQ(MultiSmashGame::retryCount, attempt);
        EXPECT_EQ(r.timeLimit, limits[attempt - 1]) << "after failure " << attempt;
        EXPECT_EQ(r.state, u32(smash::MS_ROUND_INTRO)) << "the round is played again";
    }
    EXPECT_TRUE(g_appCalls.empty());

    // The retry button is released first, so that only the leave button can act. With five
    // failures counted, it now takes the player to the next level.
    hold(0, PAD_X, false);
    hold(0, kLeaveButton, true);
    in(smash::MS_MATCH_OVER, 0.3f);
    game.update(0.1f);
    EXPECT_TRUE(g_appCalls.empty()) << "not before half a second";
    game.update(0.2f);
    EXPECT_EQ(g_appCalls, (std::vector<std::string>{"next level, menus skipped"}));
    EXPECT_EQ(MultiSmashGame::retryCount, 0u);
    game.update(0.1f);
    EXPECT_EQ(g_appCalls.size(), 1u) << "the level is left once";
}

TEST_F(MultiSmashStateTest, TheLeaveButtonNeedsFiveFailures)
{
    SmashRecord& r = playing(kGameTypeOnePlayer);
    r.lastRoundWinner = 1;
    // One failure short of the five needed, with the clock well past half a second, so the count
    // is the only thing that can refuse the button.
    MultiSmashGame::retryCount = 4;
    hold(0, kLeaveButton, true);
    in(smash::MS_MATCH_OVER, 1.0f);
    game.update(0.1f);
    EXPECT_TRUE(g_appCalls.empty());
    EXPECT_EQ(r.state, u32(smash::MS_MATCH_OVER));
}

TEST_F(MultiSmashStateTest, AWonOnePlayerLevelGoesOnToTheNextLevel)
{
    SmashRecord& r = playing(kGameTypeOnePlayer);
    // With side 0 as the winner the same button that retries a lost match moves on instead, and
    // the count of failures goes back to 0.
    r.lastRoundWinner = 0;
    MultiSmashGame::retryCount = 3;
    hold(0, PAD_X, true);
    in(smash::MS_MATCH_OVER, 1.0f);
    game.update(0.1f);
    EXPECT_EQ(g_appCalls, (std::vector<std::string>{"next level, menus skipped"}));
    EXPECT_EQ(MultiSmashGame::retryCount, 0u);
}

TEST_F(MultiSmashStateTest, TheTimedGameEndsAtTheLimitUnlessTied)
{
    SmashRecord& r = playing(1);
    r.rounds = 3;
    r.timeLimit = 60;
    // The step of 0.1 s takes the clock to 60.05, just past the limit of 60.
    in(smash::MS_PLAY, 59.95f);
    // Set in advance, so that the ten seconds warning plays no part in this test.
    r.tenSecondsWarned = true;
    r.score[0] = r.score[1] = 300;
    game.update(0.1f);
    EXPECT_EQ(r.state, u32(smash::MS_PLAY)) << "a tie plays on";
    EXPECT_TRUE(r.tieWarned);
    game.update(5.0f);
    EXPECT_EQ(r.state, u32(smash::MS_PLAY));
    // One point is enough to break the tie. The limit has long passed, so the next update ends the
    // round, and with three rounds to play the first win does not end the match.
    r.score[1] = 301;
    game.update(0.01f);
    EXPECT_EQ(r.state, u32(smash::MS_ROUND_OVER));
    EXPECT_EQ(r.lastRoundWinner, 1);
}

TEST_F(MultiSmashStateTest, TheTenSecondsWarningComesOncePerRound)
{
    SmashRecord& r = playing(1);
    r.timeLimit = 60;
    in(smash::MS_PLAY, 49.0f);
    // At 49.5 s there are 10.5 s left and no warning; the next step reaches 50.1 s, with 9.9 s
    // left, and sets the flag.
    game.update(0.5f);
    EXPECT_FALSE(r.tenSecondsWarned);
    game.update(0.6f);
    EXPECT_TRUE(r.tenSecondsWarned);
}

TEST_F(MultiSmashStateTest, AThousandPointsBuyBackADestroyedTargetTower)
{
    SmashRecord& r = playing(0);
    in(smash::MS_PLAY, 1.0f);
    game.addPiece(true, smash::kPieceTower, 4, Vec3{}, Quat{0.0f, 0.0f, 0.0f, 1.0f});
    game.addPiece(false, smash::kPieceTower, 5, Vec3{}, Quat{0.0f, 0.0f, 0.0f, 1.0f});
    game.setPieceTarget(true, 4, true);
    game.setPieceTarget(false, 5, true);
    // First the other side's tower is down while side 0 has the points. Nothing is bought, because
    // a side can rebuild in its own castle only.
    r.pieces[1][0].health = 0.0f;
    r.score[0] = 1000;
    game.update(0.01f);
    EXPECT_TRUE(g_raised.empty()) << "side 0 has no destroyed target tower";
    r.pieces[0][0].health = 0.0f;
    game.update(0.01f);
    // Event 8 is applied at once: its tower rebuild counts a standing target again (9).
    ASSERT_EQ(raisedCodes(), (std::vector<u32>{8, 9}));
    EXPECT_EQ(g_raised[0].word1, 0u);
    // The price is taken off in the same update that raises the event, so the next update cannot
    // buy a second tower with the same points.
    EXPECT_EQ(r.score[0], 0u);
}

TEST_F(MultiSmashStateTest, PlayMovesTheWindAndRunsDownTriplePoints)
{
    SmashRecord& r = in(smash::MS_PLAY);
    r.windAngle = 1.0f;
    // Shorter than the step of 0.1 s, so the timer would go below 0 if it were not stopped there.
    // The balloon timer below runs out in the same step and is drawn again.
    r.tripleTime[1] = 0.05f;
    r.powerupTimer = 0.05f;
    game.update(0.1f);
    EXPECT_GE(r.powerupTimer, 18.0f) << "the next balloons come after 18 to 22 s";
    EXPECT_LT(r.powerupTimer, 22.0f);
    // A step of 0.1 s adds 0.0015 to the angle, which is 0.015 per second. The wind is then taken
    // from the angle after the step.
    EXPECT_FLOAT_EQ(r.windAngle, 1.0015f);
    EXPECT_EQ(r.wind.x, computeWind(r.windAngle).x);
    EXPECT_EQ(r.tripleTime[1], 0.0f);
}

TEST_F(MultiSmashStateTest, ASettledActivationIsFreedWhenItsTimeIsUp)
{
    in(smash::MS_PLAY);
    game.scheduleActivation(12);
    game.notePinKey(13);
    // Both timers start at 4 s, so after 3.9 s the entries still stand, and at 4.1 s they are
    // gone. A group id of 0 marks a free activation entry.
    game.update(3.9f);
    SmashRecord& r = smash::smashRecord();
    EXPECT_EQ(r.pendingActivations[0].groupId, 12u);
    EXPECT_GT(r.pinKeys[0].timer, 0.0f);
    game.update(0.2f);
    EXPECT_EQ(r.pendingActivations[0].groupId, 0u);
    EXPECT_EQ(r.pinKeys[0].timer, 0.0f);
}

TEST_F(MultiSmashStateTest, LeavingTheMatchGoesBackToTheLobbyOnlyFromTheMatchsEnd)
{
    SmashRecord& r = in(smash::MS_ROUND_OVER);
    game.leaveMatch();
    EXPECT_TRUE(g_appCalls.empty());
    r.state = smash::MS_MATCH_OVER;
    r.score[0] = 700;
    game.leaveMatch();
    // The order counts: the level is taken down and the split view ended first, and the next state
    // and path are set before the change to loading, which makes use of them.
    EXPECT_EQ(g_appCalls, (std::vector<std::string>{"teardown", "one view", "state netmatch",
                                                    "path levels/menu", "change loading now"}));
    EXPECT_FALSE(r.active);
    EXPECT_EQ(r.state, u32(smash::MS_NONE));
    EXPECT_EQ(r.score[0], 0u);
}

TEST_F(MultiSmashStateTest, TheSamplerVisitsThreeSlotsOfEachTableEveryFifthOfASecond)
{
    const Quat identity{0.0f, 0.0f, 0.0f, 1.0f};
    // Slots 0 to 5 of both tables are filled, with the groups 10 to 15 for side 0 and 20 to 25 for
    // side 1. A group id below 20 thus tells the side.
    for (u32 i = 0; i < 6; ++i) {
        game.addPiece(true, 0, 10 + i, Vec3{}, identity);
        game.addPiece(false, 0, 20 + i, Vec3{}, identity);
    }
    // No bricks stand for any piece here, so each visited piece reports 0, unless it reads 0
    // already. The groups whose health was reported, each piece whole again before the visit.
    SmashRecord& r = smash::smashRecord();
    const auto visited = [&](f32 dt) {
        // Makes every piece whole so that its drop to 0 is reported again, except side 1's slot 4,
        // which already reads 0. Group 24 is therefore missing from all the expected lists.
        for (int side = 0; side < smash::kSides; ++side)
            for (int i = 0; i < 6; ++i)
                r.pieces[side][i].health = side == 1 && i == 4 ? 0.0f : 1.0f;
        g_raised.clear();
        game.samplePieces(dt);
        std::vector<u32> groups;
        for (const RaisedEvent& e : g_raised) {
            // A drop in health may also post points, so events other than the health report are
            // passed over.
            if (e.code != 1)
                continue;
            EXPECT_EQ(floatOf(e.word4), 0.0f);
            EXPECT_EQ(e.word1, e.word2 < 20 ? 0u : 1u) << "the side of the table";
            groups.push_back(e.word2);
        }
        return groups;
    };
    EXPECT_TRUE(visited(0.1f).empty());
    // The two calls add up to 0.2 s. Side 0 reads slots 0 to 2 and moves the shared cursor to 3,
    // so side 1 reads 3 to 5 in the same visit and reports 23 and 25.
    EXPECT_EQ(visited(0.1f), (std::vector<u32>{10, 11, 12, 23, 25})) << "side 1 from the advanced cursor";
    // Side 0 now starts at slot 3 and moves the cursor to 6. That slot is free, so the cursor
    // returns to 0 and side 1 reads slots 0 to 2.
    EXPECT_EQ(visited(0.2f), (std::vector<u32>{13, 14, 15, 20, 21, 22})) << "slot 6 is free: back to 0";
    EXPECT_EQ(visited(0.2f), (std::vector<u32>{10, 11, 12, 23, 25}));

    r.gameType = kGameTypeOnePlayer;
    EXPECT_EQ(visited(0.2f), (std::vector<u32>{13, 14, 15}))
        << "the one-player game samples side 0's castle only";
}

// ---- launch and music through the script state ----

class MultiSmashScriptTest : public MultiSmashStateTest {
protected:
    void SetUp() override
    {
        // Done in SetUp and not in a constructor because ASSERT returns from the function, which a
        // constructor does not allow. The Lua functions defined here note each theme asked for and
        // count the closed menus; an empty string from runScript means the script ran without an
        // error.
        createScriptState();
        ASSERT_EQ(runScript(g_luaState,
                            "themes = {} function playMusicTheme(name) themes[#themes + 1] = name end "
                            "menus = 0 function gotoMenu_None() menus = menus + 1 end"),
                  "");
    }
    void TearDown() override { closeScriptState(); }
    std::string themes() { return scriptValue(g_luaState, "table.concat(themes, ' ')"); }
};

TEST_F(MultiSmashScriptTest, TheEndMusicIsTheWinThemeOnlyWhenSideZeroWonTheLastRound)
{
    SmashRecord& r = smash::smashRecord();
    // The value -1, no winner, gets the losing theme just like a win of side 1.
    for (const s32 winner : {0, 1, -1}) {
        r.lastRoundWinner = winner;
        game.playMusic(1);
    }
    // A number that stands for no music plays nothing, so four calls leave three names.
    game.playMusic(7);
    EXPECT_EQ(themes(), "mp_win mp_lose mp_lose");
}

TEST_F(MultiSmashScriptTest, TheRoundMusicOfTheOnePlayerGameFollowsTheArena)
{
    SmashRecord& r = smash::smashRecord();
    r.gameType = kGameTypeOnePlayer;
    r.mapChoice = 0;
    game.playMusic(0);
    r.mapChoice = 2;
    game.playMusic(0);
    r.gameType = 0;
    game.playMusic(0);
    const std::string played = themes();
    // Each of the first two names takes 15 characters and a space, 32 in all. For the two-player
    // game only the stem of the third name is compared, so the test does not depend on which arena
    // theme is picked.
    EXPECT_EQ(played.substr(0, 32), "castle_attack_1 castle_attack_2 ");
    EXPECT_EQ(played.substr(32, 14), "castle_attack_");
}

TEST_F(MultiSmashScriptTest, LeavingARoundsEndStartsTheRoundMusic)
{
    in(smash::MS_MATCH_OVER);
    // The one-player game has a fixed theme for its arena, which makes the expected name certain.
    // The music is started by setState itself as it leaves the match's end.
    smash::smashRecord().gameType = kGameTypeOnePlayer;
    game.setState(smash::MS_COUNTDOWN);
    EXPECT_EQ(themes(), "castle_attack_1");
}

TEST_F(MultiSmashScriptTest, TheLaunchPicksTheArenasLevelAndKeepsTheSeed)
{
    struct Case {
        u32 mapChoice;
        const char* path;
    };
    // The numbers in the level names do not follow the choice: 0, 1 and 2 lead to 02, 03 and 01. A
    // choice outside the table, here 9, gets the same level as 1.
    const Case cases[] = {{0, "levels/multiplayer/multiplayer02"},
                          {1, "levels/multiplayer/multiplayer03"},
                          {2, "levels/multiplayer/multiplayer01"},
                          {9, "levels/multiplayer/multiplayer03"}};
    for (const Case& c : cases) {
        g_appCalls.clear();
        smash::smashRecord().mapChoice = c.mapChoice;
        NetEvent_LaunchGame launch;
        // The seed becomes the index into the shared random numbers, so peers launched with the
        // same seed start drawing at the same entry.
        launch.seed = 17;
        launchMultiplayerLevel(launch);
        EXPECT_EQ(g_appCalls, (std::vector<std::string>{std::string("path ") + c.path, "version default",
                                                        "state game play", "load"}))
            << c.mapChoice;
        EXPECT_EQ(smash::smashRecord().randomIndex, 17u);
    }
    // One closing of the menus for each of the four launches.
    EXPECT_EQ(scriptNumber(g_luaState, "menus"), 4.0);
}

// ---- the side actors' lines ----

// A side actor that keeps the lines it is given.
class Speaker final : public GameObject {
public:
    const char* getTypeName() const override { return "Speaker"; }
    // Keeps the line's sound path, or the number of any other message, as its own string, so the
    // text outlives the message. Returning true reports the message as handled.
    bool handleMessage(const ObjectMessage& message) override
    {
        if (message.id == kMessagePlayDialog)
            lines.emplace_back(static_cast<const PlayDialogMessage&>(message).soundRes);
        else
            lines.emplace_back("message " + std::to_string(message.id));
        return true;
    }
    std::vector<std::string> lines;
};

class SideActorTest : public MultiSmashStateTest {
protected:
    SideActorTest()
    {
        SmashRecord& r = smash::smashRecord();
        // Character 2 gives side 0 the prefix lir in the expected paths. Side 1 gets a different
        // character, so a line taken from the wrong side would show.
        r.character[0] = 2;
        r.character[1] = 3;
        r.sideActor[0].set(&actors[0]);
        r.sideActor[1].set(&actors[1]);
    }
    Speaker actors[2];
};

TEST_F(SideActorTest, TheOnePlayerIntroLineIsSideZerosCharacters)
{
    SmashRecord& r = in(smash::MS_INTRO);
    r.gameType = kGameTypeOnePlayer;
    // Passes 2.25 s in one step, which is enough to speak the line. The actor is remembered as the
    // one to wait for, and since it runs no dialogue the next update moves on.
    game.update(2.3f);
    EXPECT_EQ(actors[0].lines, (std::vector<std::string>{"loc/eng/multiplayer03/lir_multiplayer_1"}));
    EXPECT_TRUE(actors[1].lines.empty());
    EXPECT_EQ(r.introActor, &actors[0]);
    EXPECT_EQ(r.state, u32(smash::MS_INTRO)) << "the line's frame";
    game.update(0.1f);
    EXPECT_EQ(r.state, u32(smash::MS_OVERVIEW)) << "the speaker runs no dialogue";
}

TEST_F(SideActorTest, ATargetTowerDownMakesItsOwnSideSpeak)
{
    smash::smashRecord().gameType = kGameTypeOnePlayer; // side 0's actor always reacts
    // The second argument selects the line: 1 gives number 4 and 0 gives number 3. The call for
    // side 1 leaves its actor silent here, and side 2 does not exist.
    game.onTargetTowerDown(0, 1);
    game.onTargetTowerDown(0, 0);
    game.onTargetTowerDown(1, 1);
    game.onTargetTowerDown(2, 1);
    EXPECT_EQ(actors[0].lines, (std::vector<std::string>{"loc/eng/multiplayer03/lir_multiplayer_4",
                                                         "loc/eng/multiplayer03/lir_multiplayer_3"}));
    EXPECT_TRUE(actors[1].lines.empty());
}

TEST_F(SideActorTest, TheIntroClearsSideZerosLookTarget)
{
    // Written directly, so the change to the intro through setState is the one step that can send
    // a message.
    in(smash::MS_NONE);
    game.setState(smash::MS_INTRO);
    EXPECT_EQ(actors[0].lines, (std::vector<std::string>{"message 19"}));
    EXPECT_TRUE(actors[1].lines.empty());
}

} // namespace
