/*
 * Drives the castle-smash handlers with single network events and checks what each leaves in the
 * shared record or the HUD. Most of it is tables: a case arranges the record, one event goes in,
 * and a predicate judges the result. Both handler suites and the tower tests stand on SmashTest,
 * which resets the record and HUD around each test, so a case states just what differs from a
 * fresh match. The last table needs no record at all and checks the geometry of the tower site by
 * itself.
 */
#include "multiplayer/net/NetEvent.h"
#include "multiplayer/smash/MultiSmashGame.h"
#include "multiplayer/smash/SmashRound.h"
#include "tests/multiplayer/smash/SmashFixture.h"
#include "ui/hud/MultiHud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>

namespace {

using smashtest::SmashTest;

// The event carries its arguments as u32 words, so a float travels as its bit pattern and not as a
// converted number: 0.25f becomes 0x3E800000, while a cast would give 0. Copying the bytes keeps
// infinity and NaN intact and stays within the aliasing rules.
u32 wordOf(f32 value)
{
    u32 word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// The side travels in word1. The other words mean different things per code: the group id is word3
// when a piece is registered (code 0) but word2 when its health changes (code 1), and health and
// wind angle arrive in word4. The vector and quaternion keep the event's defaults unless a case
// fills them in.
NetEvent_GameEvent gameEvent(u32 code, u32 side = 0, u32 word2 = 0, u32 word3 = 0, u32 word4 = 0)
{
    NetEvent_GameEvent event;
    event.code = code;
    event.word1 = side;
    event.word2 = word2;
    event.word3 = word3;
    event.word4 = word4;
    return event;
}

// Writes the slot directly, without going through the registering event, so a case can start from
// any health or target flag. Position and orientation stay as the reset left them.
void putPiece(smash::SmashRecord& record, int side, int slot, u32 kind, u32 groupId, f32 health, bool target)
{
    smash::PieceSlot& piece = record.pieces[side][slot];
    piece.used = true;
    piece.kind = static_cast<u8>(kind);
    piece.groupId = groupId;
    piece.health = health;
    piece.isTarget = target;
}

// One game event on a prepared record and what it must leave.
struct GameEventCase {
    // Also becomes the GoogleTest parameter name, so it must be unique within the table and hold
    // no spaces or punctuation.
    const char* name;
    // A function and not a stored event, so a case can fill in the vector or quaternion before
    // handing it over.
    NetEvent_GameEvent (*event)();
    // Runs before the event is handled. The cases use lambdas without captures, as a plain
    // function pointer allows nothing else; they reach the HUD through its singleton.
    void (*arrange)(smash::SmashRecord& record);
    // Gives one verdict for several conditions, so a failure names the case but not the condition
    // that broke.
    bool (*holds)(const smash::SmashRecord& record);
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the bytes of the struct.
void PrintTo(const GameEventCase& c, std::ostream* out)
{
    *out << c.name;
}

// For cases that start from the reset record as it is, in MS_NONE and not active.
void nothing(smash::SmashRecord&) {}

// Codes 0 to 16 each have at least one case, and 17 stands for a code past the end. Cases for
// sides 2 and 0xFFFFFFFF check that a side from the event is not used as an index when it is out
// of range.
const GameEventCase kGameEventCases[] = {
    {"PieceIsRegisteredInTheSidesTable",
     [] {
         // 0x104 has a bit set above the low byte; the slot must end up with kind 4, which is
         // 0x104 & 0xFF.
         NetEvent_GameEvent e = gameEvent(0, 1, 0x104, 77);
         e.vector[0] = 1.0f;
         e.vector[1] = 2.0f;
         e.vector[2] = 3.0f;
         return e;
     },
     nothing,
     [](const smash::SmashRecord& r) {
         // The reset emptied both tables, so the new piece lands in slot 0 of side 1 and the same
         // slot of side 0 must stay unused.
         const smash::PieceSlot& p = r.pieces[1][0];
         return p.used && p.kind == 4 && p.groupId == 77 && p.position.y == 2.0f && p.health == 1.0f &&
                !p.isTarget && !r.pieces[0][0].used;
     }},
    {"PieceAtAPlaceThatIsNotFiniteIsRefused",
     [] {
         NetEvent_GameEvent e = gameEvent(0, 0, 0, 77);
         // One bad component is enough to refuse the whole piece; the other two keep their
         // defaults.
         e.vector[1] = std::numeric_limits<f32>::infinity();
         return e;
     },
     nothing, [](const smash::SmashRecord& r) { return !r.pieces[0][0].used; }},
    {"PieceWithAnOrientationThatIsNotFiniteIsRefused",
     [] {
         NetEvent_GameEvent e = gameEvent(0, 1, 4, 77);
         e.quaternion[3] = std::numeric_limits<f32>::quiet_NaN();
         return e;
     },
     nothing, [](const smash::SmashRecord& r) { return !r.pieces[1][0].used; }},
    {"HealthDropPaysTheOtherSide", [] { return gameEvent(1, 0, 5, 0, wordOf(0.25f)); },
     [](smash::SmashRecord& r) {
         smashtest::startPlay(1);
         putPiece(r, 0, 0, 0, 5, 1.0f, false);
     },
     [](const smash::SmashRecord& r) {
         // A loss of 0.75 pays 300 here and the full loss in the clamping case below pays 400, so
         // both fit 400 points per unit of health. The points go to the side that does not own the
         // piece.
         return r.pieces[0][0].health == 0.25f && r.score[1] == 300 && r.score[0] == 0;
     }},
    {"HealthThatIsNotFiniteIsIgnored",
     [] { return gameEvent(1, 0, 5, 0, wordOf(std::numeric_limits<f32>::quiet_NaN())); },
     [](smash::SmashRecord& r) {
         // NaN compares false with everything, so a range check made of comparisons can let it
         // through; the old health and the score must both survive.
         smashtest::startPlay(1);
         putPiece(r, 0, 0, 0, 5, 1.0f, false);
     },
     [](const smash::SmashRecord& r) { return r.pieces[0][0].health == 1.0f && r.score[1] == 0; }},
    {"HealthBelowRangeIsClampedToNone", [] { return gameEvent(1, 1, 5, 0, wordOf(-1.0e30f)); },
     [](smash::SmashRecord& r) {
         smashtest::startPlay(1);
         // Clamping has to come before the payout: the loss counts as 1.0 - 0.0 and pays 400,
         // where the raw value would give an enormous score.
         putPiece(r, 1, 0, 1, 5, 1.0f, false);
     },
     [](const smash::SmashRecord& r) { return r.pieces[1][0].health == 0.0f && r.score[0] == 400; }},
    {"TargetFlagIsSet", [] { return gameEvent(2, 0, 9, 1); },
     [](smash::SmashRecord& r) { putPiece(r, 0, 3, 4, 9, 1.0f, false); },
     [](const smash::SmashRecord& r) { return r.pieces[0][3].isTarget; }},
    {"LastTargetDownEndsTheRoundForTheOtherSide", [] { return gameEvent(3, 1, 0); },
     [](smash::SmashRecord&) { smashtest::startPlay(0); },
     [](const smash::SmashRecord& r) {
         // word1 names the side that lost the tower and word2 how many targets it has left. With 0
         // left the other side takes the round, here side 0.
         return r.lastRoundWinner == 0 && r.roundWins[0] == 1 && r.state == smash::MS_ROUND_OVER;
     }},
    {"TargetDownWithTargetsLeftKeepsPlaying", [] { return gameEvent(3, 1, 2); },
     [](smash::SmashRecord&) { smashtest::startPlay(0); },
     [](const smash::SmashRecord& r) { return r.lastRoundWinner == -1 && r.state == smash::MS_PLAY; }},
    {"TargetDownOutsidePlayChangesNothing", [] { return gameEvent(3, 1, 0); },
     [](smash::SmashRecord& r) {
         smashtest::startPlay(0);
         // Set after startPlay, which would otherwise put the state back to MS_PLAY. The later
         // cases that need another state keep the same order.
         r.state = smash::MS_COUNTDOWN;
     },
     [](const smash::SmashRecord& r) { return r.lastRoundWinner == -1 && r.state == smash::MS_COUNTDOWN; }},
    {"SideWinsTheRound", [] { return gameEvent(4, 1); }, [](smash::SmashRecord&) { smashtest::startPlay(0); },
     [](const smash::SmashRecord& r) { return r.lastRoundWinner == 1 && r.roundWins[1] == 1; }},
    {"CountdownBegins", [] { return gameEvent(5); }, nothing,
     [](const smash::SmashRecord& r) { return r.state == smash::MS_COUNTDOWN; }},
    {"WindAngleIsSet", [] { return gameEvent(6, 0, 0, 0, wordOf(1.25f)); }, nothing,
     [](const smash::SmashRecord& r) { return r.windAngle == 1.25f; }},
    {"WindAngleThatIsNotFiniteIsIgnored",
     [] { return gameEvent(6, 0, 0, 0, wordOf(std::numeric_limits<f32>::infinity())); },
     [](smash::SmashRecord& r) { r.windAngle = 0.5f; },
     [](const smash::SmashRecord& r) { return r.windAngle == 0.5f; }},
    {"PointsAddUpToTheCastleGameCap", [] { return gameEvent(7, 0, 500); },
     [](smash::SmashRecord& r) {
         smashtest::startPlay(0);
         // 900 + 500 would be 1400; in game type 0 the score stops at 1000.
         r.score[0] = 900;
     },
     [](const smash::SmashRecord& r) { return r.score[0] == 1000 && r.score[1] == 0; }},
    {"PointsOutsidePlayAreNotAdded", [] { return gameEvent(7, 1, 500); }, nothing,
     [](const smash::SmashRecord& r) { return r.score[1] == 0; }},
    {"RebuyWithoutADestroyedTowerIsRefunded", [] { return gameEvent(8, 1); },
     [](smash::SmashRecord& r) {
         smashtest::startPlay(0);
         // No slot is in use, so there is nothing to rebuild and the full price must still be
         // there afterwards.
         r.score[1] = 1000;
     },
     [](const smash::SmashRecord& r) { return r.score[1] == 1000; }},
    {"TowerRebuiltCountsAStandingTarget", [] { return gameEvent(9, 1); },
     [](smash::SmashRecord&) { MultiHud::instance().standingTargets[1] = 2; },
     [](const smash::SmashRecord&) {
         return MultiHud::instance().standingTargets[1] == 3 && MultiHud::instance().standingTargets[0] == 0;
     }},
    {"HitMarkerFillsABlastMarker",
     [] {
         NetEvent_GameEvent e = gameEvent(10, 1);
         e.vector[0] = 4.0f;
         e.vector[1] = 5.0f;
         e.vector[2] = 6.0f;
         return e;
     },
     nothing,
     [](const smash::SmashRecord& r) {
         // The reset cleared the markers, so the first one is taken. The match state must not
         // move, since this event only concerns the HUD.
         const MinimapMarker& m = MultiHud::instance().markers[0];
         return m.kind == 2 && m.side == 1 && m.position.z == 6.0f && r.state == smash::MS_NONE;
     }},
    {"ExtraFlagIsSet", [] { return gameEvent(11); }, nothing,
     [](const smash::SmashRecord& r) { return r.extraFlag; }},
    {"NextRoundClearsScoresAndRebuildsTheCastlesFromSlot0", [] { return gameEvent(12); },
     [](smash::SmashRecord& r) {
         r.active = true;
         r.state = smash::MS_ROUND_OVER;
         r.gameType = 1;
         r.score[0] = 300;
         // A leftover piece in slot 0 shows that the rebuild starts over and does not append: its
         // kind 0 and health 0.5 must be replaced by kind 1 at 1.0, with 15 slots in use on side 1
         // and not 16.
         putPiece(r, 1, 0, 0, 4, 0.5f, false);
     },
     [](const smash::SmashRecord& r) {
         return r.state == smash::MS_ROUND_INTRO && r.score[0] == 0 && smashtest::usedSlots(false) == 15 &&
                r.pieces[1][0].kind == 1 && r.pieces[1][0].health == 1.0f;
     }},
    {"LeavingIsRefusedBeforeTheMatchIsOver", [] { return gameEvent(13); },
     [](smash::SmashRecord&) { smashtest::startPlay(0); },
     [](const smash::SmashRecord& r) { return r.active && r.state == smash::MS_PLAY; }},
    {"LeavingAfterTheMatchEndsTheMode", [] { return gameEvent(13); },
     [](smash::SmashRecord& r) {
         r.active = true;
         r.state = smash::MS_MATCH_OVER;
     },
     [](const smash::SmashRecord& r) { return !r.active && r.state == smash::MS_NONE; }},
    {"ShotOverWaitsForTheTurnPress", [] { return gameEvent(14); },
     [](smash::SmashRecord& r) {
         smashtest::startPlay(0);
         r.state = smash::MS_SHOT;
         r.shotInFlight = true;
         // Must be back at -1 once the shot is over, so that no player holds the turn while the
         // press is awaited.
         r.turnPlayer = 1;
     },
     [](const smash::SmashRecord& r) {
         return r.state == smash::MS_TURN_PRESS && !r.shotInFlight && r.turnPlayer == -1;
     }},
    {"SecondShotOverReportChangesNothing", [] { return gameEvent(14); },
     [](smash::SmashRecord& r) {
         smashtest::startPlay(0);
         r.state = smash::MS_TURN_PRESS;
         // A repeated report must leave this 1 alone; handling it again would reset it to -1, as
         // the first report does.
         r.turnPlayer = 1;
     },
     [](const smash::SmashRecord& r) { return r.state == smash::MS_TURN_PRESS && r.turnPlayer == 1; }},
    {"TurnPressWaitsForTheRelease", [] { return gameEvent(15); },
     [](smash::SmashRecord& r) {
         smashtest::startPlay(0);
         r.state = smash::MS_TURN_PRESS;
     },
     [](const smash::SmashRecord& r) { return r.state == smash::MS_TURN_RELEASE; }},
    {"TurnReleaseSwapsTheViewsAndPlays", [] { return gameEvent(16); },
     [](smash::SmashRecord& r) {
         smashtest::startPlay(0);
         r.state = smash::MS_TURN_RELEASE;
     },
     [](const smash::SmashRecord& r) { return r.state == smash::MS_PLAY && r.viewsSwapped == 1; }},
    {"CodePastTheTableDoesNothing", [] { return gameEvent(17, 0, 0x104, 5); },
     [](smash::SmashRecord&) { smashtest::startPlay(0); },
     [](const smash::SmashRecord& r) { return !r.pieces[0][0].used && r.state == smash::MS_PLAY; }},
    {"PieceForAThirdSideIsIgnored", [] { return gameEvent(0, 2, 4, 5); }, nothing,
     [](const smash::SmashRecord& r) { return !r.pieces[0][0].used && !r.pieces[1][0].used; }},
    {"PointsForAThirdSideAreIgnored", [] { return gameEvent(7, 0xFFFFFFFFu, 500); },
     [](smash::SmashRecord&) { smashtest::startPlay(1); },
     [](const smash::SmashRecord& r) { return r.score[0] == 0 && r.score[1] == 0; }},
    {"WinForAThirdSideIsIgnored", [] { return gameEvent(4, 2); },
     [](smash::SmashRecord&) { smashtest::startPlay(0); },
     [](const smash::SmashRecord& r) { return r.lastRoundWinner == -1 && r.state == smash::MS_PLAY; }},
};

// SmashTest is a plain testing::Test, so the parameter comes in through WithParamInterface and not
// TestWithParam.
class GameEventCodes : public SmashTest, public testing::WithParamInterface<GameEventCase> {};

TEST_P(GameEventCodes, ApplyTheirEffect)
{
    // The constructor has already reset the record, so arranging comes on top of a fresh match and
    // must be done before the event is handled.
    GetParam().arrange(record);
    handleGameEvent(GetParam().event());
    EXPECT_TRUE(GetParam().holds(record));
}

INSTANTIATE_TEST_SUITE_P(Codes, GameEventCodes, testing::ValuesIn(kGameEventCases),
                         [](const testing::TestParamInfo<GameEventCase>& info) { return info.param.name; });

// One power-up and what it must leave.
struct PowerupCase {
    const char* name;
    u32 side;
    // Anything sent with 1 here must have no effect; the flagged case repeats the triple-points
    // case with only this changed.
    u32 flag;
    // Kinds 1, 2, 3, 7, 8 and 9 are checked for an effect, 0 and 10 for having none.
    u32 kind;
    void (*arrange)(smash::SmashRecord& record);
    bool (*holds)(const smash::SmashRecord& record);
};

void PrintTo(const PowerupCase& c, std::ostream* out)
{
    *out << c.name;
}

// Cases about points start play first, with game type 1 where the score must be free to pass 1000
// and type 0 where the cap is the point.
const PowerupCase kPowerupCases[] = {
    {"PirateLaughMarksSide0", 0, 0, 1, nothing,
     [](const smash::SmashRecord& r) { return r.pirateEffect == 1.0f; }},
    {"PirateLaughForSide1ChangesNoEffect", 1, 0, 1, nothing,
     [](const smash::SmashRecord& r) { return r.pirateEffect == 0.0f; }},
    {"OilOfSide0BlotsSide1sHalf", 0, 0, 2, nothing,
     [](const smash::SmashRecord& r) { return r.oilEffect[1] == 1.0f && r.oilEffect[0] == 0.0f; }},
    {"OilOfSide1BlotsSide0sHalf", 1, 0, 2, nothing,
     [](const smash::SmashRecord& r) { return r.oilEffect[0] == 1.0f && r.oilEffect[1] == 0.0f; }},
    {"TowerWithoutADestroyedOneRefundsThePrice", 1, 0, 3,
     [](smash::SmashRecord&) { smashtest::startPlay(1); },
     [](const smash::SmashRecord& r) { return r.score[1] == 1000 && r.score[0] == 0; }},
    {"Points500", 0, 0, 7, [](smash::SmashRecord&) { smashtest::startPlay(1); },
     [](const smash::SmashRecord& r) { return r.score[0] == 500; }},
    {"Points500TripledWhileTripleTimeRuns", 1, 0, 7,
     [](smash::SmashRecord& r) {
         smashtest::startPlay(1);
         // Any time left triples the points: 500 becomes 1500. The next case has the same time in
         // game type 0, where the result is cut to 1000, so the cap applies after the tripling.
         r.tripleTime[1] = 3.0f;
     },
     [](const smash::SmashRecord& r) { return r.score[1] == 1500; }},
    {"TripledPointsStillStopAtTheCastleGameCap", 1, 0, 7,
     [](smash::SmashRecord& r) {
         smashtest::startPlay(0);
         r.tripleTime[1] = 3.0f;
     },
     [](const smash::SmashRecord& r) { return r.score[1] == 1000; }},
    {"Points1000", 1, 0, 8, [](smash::SmashRecord&) { smashtest::startPlay(1); },
     [](const smash::SmashRecord& r) { return r.score[1] == 1000; }},
    {"TriplePointsStart", 1, 0, 9, nothing,
     [](const smash::SmashRecord& r) { return r.tripleTime[1] == 15.0f && r.tripleTime[0] == 0.0f; }},
    {"FlaggedPowerupDoesNothing", 1, 1, 9, nothing,
     [](const smash::SmashRecord& r) { return r.tripleTime[1] == 0.0f; }},
    {"KindZeroDoesNothing", 0, 0, 0, [](smash::SmashRecord&) { smashtest::startPlay(1); },
     [](const smash::SmashRecord& r) { return r.score[0] == 0 && r.pirateEffect == 0.0f; }},
    {"KindPastTheTableDoesNothing", 0, 0, 10, [](smash::SmashRecord&) { smashtest::startPlay(1); },
     [](const smash::SmashRecord& r) { return r.score[0] == 0 && r.tripleTime[0] == 0.0f; }},
    {"ThirdSideIsIgnored", 2, 0, 2, nothing,
     [](const smash::SmashRecord& r) { return r.oilEffect[0] == 0.0f && r.oilEffect[1] == 0.0f; }},
};

class PowerupKinds : public SmashTest, public testing::WithParamInterface<PowerupCase> {};

TEST_P(PowerupKinds, ApplyTheirEffect)
{
    GetParam().arrange(record);
    NetEvent_PowerupEvent event;
    event.side = GetParam().side;
    // Zero in all cases but one; the handler looks at it besides the kind.
    event.flag = GetParam().flag;
    event.kind = GetParam().kind;
    handlePowerupEvent(event);
    EXPECT_TRUE(GetParam().holds(record));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PowerupKinds, testing::ValuesIn(kPowerupCases),
                         [](const testing::TestParamInfo<PowerupCase>& info) { return info.param.name; });

using TowerRebuild = SmashTest;

// The 1000 points buy a destroyed target tower back: the score drops to 0 and the side counts one
// more standing target; a slot that is destroyed but no target, or a target still standing, is
// not what the points buy.
TEST_F(TowerRebuild, RebuyWithADestroyedTargetTowerSpendsThePoints)
{
    smashtest::startPlay(0);
    record.score[0] = 1000;
    MultiHud::instance().standingTargets[0] = 2;
    putPiece(record, 0, 0, 4, 11, 0.0f, false);
    // This target still stands at 0.5 and comes before the destroyed one, so a search that gave up
    // at the first target would refund the points and leave the score at 1000.
    putPiece(record, 0, 1, 4, 12, 0.5f, true);
    putPiece(record, 0, 2, 4, 13, 0.0f, true);
    handleGameEvent(gameEvent(8, 0));
    EXPECT_EQ(record.score[0], 0u);
    // The count goes from 2 to 3 at once, although the slot itself still reads as destroyed.
    EXPECT_EQ(MultiHud::instance().standingTargets[0], 3u);
    EXPECT_EQ(MultiHud::instance().standingTargets[1], 0u);
    // The slot keeps its health until the sampler sees the new tower.
    EXPECT_EQ(record.pieces[0][2].health, 0.0f);
}

TEST_F(TowerRebuild, SideWithOnlyDamagedTargetsIsRefunded)
{
    smashtest::startPlay(1);
    // A health of 0.1 is damaged but not destroyed, so it gives the rebuild nothing to work on.
    putPiece(record, 1, 0, 4, 21, 0.1f, true);
    NetEvent_PowerupEvent event;
    event.side = 1;
    event.kind = 3;
    handlePowerupEvent(event);
    // Nothing was taken from the score beforehand, so the refund shows as a gain from 0 to 1000.
    EXPECT_EQ(record.score[1], 1000u);
    EXPECT_EQ(MultiHud::instance().standingTargets[1], 0u);
}

// The site clearing's box test against boxes turned about the vertical and tipped over: the
// segment runs from the slot's place 25 units up.
struct SiteCase {
    const char* name;
    Vec3 centre;
    // Components are in the order x, y, z, w.
    Quat rotation;
    // Measured along the box's own axes, before the rotation is applied.
    Vec3 halfExtents;
    bool meets;
};

void PrintTo(const SiteCase& c, std::ostream* out)
{
    *out << c.name;
}

// About 0.7071, the sine and cosine of 45 degrees. Used for one axis and for w it makes a turn of
// 90 degrees, as a quaternion holds half the angle. It is computed at startup and must stay above
// the table that reads it.
const f32 kHalfTurn = std::sqrt(0.5f);
// The segment covers z 0 to 25 at x = y = 0. Beside it, 3.0 - 2.9 leaves a gap of 0.1. The long
// box spans y 2.5 to 3.5 unturned but -0.5 to 6.5 once turned about z. Above the top, 27 - 1.5 =
// 25.5 misses and 27 - 2.5 = 24.5 meets; below the foot, -2 + 1.5 = -0.5 misses. The tipped box
// swings its z extent of 2.5 onto y, reaching from -0.5 to 4.5.
const SiteCase kSiteCases[] = {
    {"BoxOnTheSegment", {0.0f, 0.0f, 10.0f}, kQuatIdentity, {1.0f, 1.0f, 1.0f}, true},
    {"BoxBesideTheSegment", {3.0f, 0.0f, 10.0f}, kQuatIdentity, {2.9f, 1.0f, 1.0f}, false},
    {"LongBoxTurnedOntoTheSegment",
     {0.0f, 3.0f, 10.0f},
     {0.0f, 0.0f, kHalfTurn, kHalfTurn},
     {3.5f, 0.5f, 0.5f},
     true},
    {"LongBoxTurnedAwayFromTheSegment", {0.0f, 3.0f, 10.0f}, kQuatIdentity, {3.5f, 0.5f, 0.5f}, false},
    {"BoxAboveTheTop", {0.0f, 0.0f, 27.0f}, kQuatIdentity, {1.0f, 1.0f, 1.5f}, false},
    {"BoxReachingDownToTheTop", {0.0f, 0.0f, 27.0f}, kQuatIdentity, {1.0f, 1.0f, 2.5f}, true},
    {"BoxBelowTheFoot", {0.0f, 0.0f, -2.0f}, kQuatIdentity, {1.0f, 1.0f, 1.5f}, false},
    {"TippedBoxLyingAcross",
     {0.0f, 2.0f, 5.0f},
     {kHalfTurn, 0.0f, 0.0f, kHalfTurn},
     {0.5f, 0.5f, 2.5f},
     true},
};

// The box test takes all it needs as arguments, so this suite does without the SmashTest reset.
class TowerSite : public testing::TestWithParam<SiteCase> {};

TEST_P(TowerSite, BoxMeetsTheRiseSegment)
{
    const SiteCase& c = GetParam();
    EXPECT_EQ(smashRound::segmentMeetsBox({0.0f, 0.0f, 0.0f}, 25.0f, c.centre, c.rotation, c.halfExtents),
              c.meets);
}

INSTANTIATE_TEST_SUITE_P(Boxes, TowerSite, testing::ValuesIn(kSiteCases),
                         [](const testing::TestParamInfo<SiteCase>& info) { return info.param.name; });

} // namespace
