#include "multiplayer/smash/SmashRound.h"

#include "combat/CombatHost.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "multiplayer/CameramanBehavior63.h"
#include "multiplayer/smash/MultiSmashGame.h"
#include "render/Frame.h"
#include "scene/CameraStack.h"
#include "tests/multiplayer/smash/SmashFixture.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/GameObjects.h"
#include "ui/hud/MultiHud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using smashtest::SmashTest;

::testing::AssertionResult near(const Vec3& actual, const Vec3& expected, f32 tolerance = 1e-3f)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

// q and -q are the same rotation.
::testing::AssertionResult sameRotation(const Quat& a, const Quat& b)
{
    const f32 dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    if (std::fabs(dot - 1.0f) <= 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") is not (" << b.x << ", " << b.y
           << ", " << b.z << ", " << b.w << ")";
}

// The kinds of the side's used slots, in slot order, as digits (10 and above as letters).
std::string registeredKinds(int side)
{
    std::string kinds;
    for (const smash::PieceSlot& slot : smash::smashRecord().pieces[side])
        if (slot.used)
            kinds.push_back(static_cast<char>(slot.kind < 10 ? '0' + slot.kind : 'a' + slot.kind - 10));
    return kinds;
}

struct CastleCase {
    u32 castleType;
    int pieces;
    int towers;
    const char* kinds; // registered in this order
};

// The plain castle's two corners, run and buttressed run (both buttresses count); the prison
// castle's four wide sections round a gatehouse; the fire castle's narrow sections, two
// gatehouses and a lone tower.
void PrintTo(const CastleCase& c, std::ostream* out)
{
    *out << "castle type " << c.castleType;
}

const CastleCase kCastleCases[] = {
    {0, 22, 12, "0044400444004440044433"},
    {1, 15, 10, "144144544144144"},
    {2, 17, 11, "22444224445445444"},
};

class CastleTypes : public SmashTest, public testing::WithParamInterface<CastleCase> {};

TEST_P(CastleTypes, RegisterTheirPiecesAndTowers)
{
    const CastleCase& c = GetParam();
    record.gameType = 1;
    game.buildCastle(1, c.castleType);
    int towers = 0;
    std::set<u32> groupIds;
    for (const smash::PieceSlot& slot : record.pieces[1]) {
        if (!slot.used)
            continue;
        towers += slot.kind == smash::kPieceTower ? 1 : 0;
        EXPECT_NE(slot.groupId, 0u);
        groupIds.insert(slot.groupId);
        EXPECT_EQ(slot.health, 1.0f);
        EXPECT_FALSE(slot.isTarget);
    }
    EXPECT_EQ(smashtest::usedSlots(false), c.pieces);
    EXPECT_EQ(towers, c.towers);
    EXPECT_EQ(static_cast<int>(groupIds.size()), c.pieces) << "each piece has a group id of its own";
    EXPECT_EQ(registeredKinds(1), c.kinds);
    EXPECT_EQ(smashtest::usedSlots(true), 0) << "the other side's table stays empty";
}

INSTANTIATE_TEST_SUITE_P(Types, CastleTypes, testing::ValuesIn(kCastleCases));

using CastleBuilder = SmashTest;

TEST_F(CastleBuilder, UnknownCastleTypeBuildsNothing)
{
    record.gameType = 1;
    game.buildCastle(0, 3);
    EXPECT_EQ(smashtest::usedSlots(true), 0);
}

// A second castle on the same side finds its 24 slots full after two pieces: the rest are dropped.
TEST_F(CastleBuilder, RegistrationsPastTheSlotsAreDropped)
{
    record.gameType = 1;
    game.buildCastle(0, 0);
    game.buildCastle(0, 0);
    EXPECT_EQ(smashtest::usedSlots(true), smash::kPieceSlots);
    EXPECT_EQ(registeredKinds(0), std::string("0044400444004440044433") + "00");
}

struct SpacingCase {
    u32 castleType;
    f32 towerReach; // from the wall's centre
};

// The spacing g is 3.2 in the prison castle and 1.5 elsewhere: a wide section's towers stand at
// g + 8.365 on either side of its wall.
void PrintTo(const SpacingCase& c, std::ostream* out)
{
    *out << "castle type " << c.castleType;
}

const SpacingCase kSpacingCases[] = {{0, 9.865f}, {1, 11.565f}, {2, 9.865f}};

class PieceSpacing : public SmashTest, public testing::WithParamInterface<SpacingCase> {};

TEST_P(PieceSpacing, WideSectionTowersStandAtTheCastlesSpacing)
{
    record.gameType = 1;
    const Vec3 at = {10.0f, -4.0f, 2.0f};
    const f32 s = std::sqrt(0.5f);
    const Quat facing = {0.0f, 0.0f, s, s}; // X runs along +Y
    game.buildPiece(GetParam().castleType, 8, at, facing, 0, facing);
    ASSERT_EQ(registeredKinds(0), "144");
    const smash::PieceSlot* slots = record.pieces[0];
    const f32 d = GetParam().towerReach;
    EXPECT_TRUE(near(slots[0].position, at));
    EXPECT_TRUE(near(slots[1].position, {10.0f, -4.0f + d, 2.0f}));
    EXPECT_TRUE(near(slots[2].position, {10.0f, -4.0f - d, 2.0f}));
}

INSTANTIATE_TEST_SUITE_P(Types, PieceSpacing, testing::ValuesIn(kSpacingCases));

// With no anchor markers the plain castle stands on the origin, facing along the world's axes.
// Its corners are mirror images: the one at -35 X runs its walls towards +X and -Y, the one at
// +35 X towards -Y and -X; every tower faces the anchor's way.
TEST_F(CastleBuilder, PlainCastleCornersAreMirrorImages)
{
    record.gameType = 1;
    game.buildCastle(0, 0);
    const smash::PieceSlot* slots = record.pieces[0];
    const f32 wall = 1.5f + 6.692f;
    const f32 tower = 3.0f + 13.384f;
    const f32 s = std::sqrt(0.5f);
    const Quat clockwise = {0.0f, 0.0f, -s, s};
    // First corner: its walls, then its towers at the corner and at both ends.
    EXPECT_TRUE(near(slots[0].position, {-35.0f + wall, 3.0f, 0.0f}));
    EXPECT_TRUE(near(slots[1].position, {-35.0f, 3.0f - wall, 0.0f}));
    EXPECT_TRUE(sameRotation(slots[1].orientation, clockwise));
    EXPECT_TRUE(near(slots[2].position, {-35.0f, 3.0f, 0.0f}));
    EXPECT_TRUE(near(slots[3].position, {-35.0f + tower, 3.0f, 0.0f}));
    EXPECT_TRUE(near(slots[4].position, {-35.0f, 3.0f - tower, 0.0f}));
    // Second corner, turned a quarter clockwise.
    EXPECT_TRUE(near(slots[5].position, {35.0f, 3.0f - wall, 0.0f}));
    EXPECT_TRUE(sameRotation(slots[5].orientation, clockwise));
    EXPECT_TRUE(near(slots[6].position, {35.0f - wall, 3.0f, 0.0f}));
    EXPECT_TRUE(near(slots[9].position, {35.0f - tower, 3.0f, 0.0f}));
    for (int towerSlot : {2, 3, 4, 7, 8, 9})
        EXPECT_TRUE(sameRotation(slots[towerSlot].orientation, kQuatIdentity)) << "slot " << towerSlot;
    // The run: its second wall turned back; then the buttressed run, whose two buttresses share a
    // place at 2 g + 16.730 along it.
    EXPECT_TRUE(near(slots[11].position, {-wall, -15.0f, 0.0f}));
    EXPECT_TRUE(sameRotation(slots[11].orientation, {0.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(near(slots[20].position, {19.73f, 0.0f, 0.0f}));
    EXPECT_TRUE(near(slots[21].position, slots[20].position));
    EXPECT_NE(slots[20].groupId, slots[21].groupId);
}

// A tower registers the piece orientation it is oriented from, not the wall's base orientation.
TEST_F(CastleBuilder, TowerRegistersThePieceOrientation)
{
    const Quat base = {0.0f, 0.0f, 1.0f, 0.0f};
    const Quat piece = {0.0f, 0.0f, std::sin(0.3f), std::cos(0.3f)};
    game.buildPiece(0, 4, {1.0f, 2.0f, 3.0f}, base, 1, piece);
    game.buildPiece(0, 5, {1.0f, 2.0f, 3.0f}, base, 1, piece);
    ASSERT_EQ(registeredKinds(1), "4544");
    EXPECT_TRUE(sameRotation(record.pieces[1][0].orientation, piece));
    EXPECT_TRUE(sameRotation(record.pieces[1][1].orientation, base));
    EXPECT_TRUE(sameRotation(record.pieces[1][2].orientation, piece));
}

// Target towers are picked only in the castle and one-player games: the timed game leaves the
// HUD's counts alone; a castle without towers makes none and counts 0.
TEST_F(CastleBuilder, TargetCountsFollowTheGameType)
{
    MultiHud& hud = MultiHud::instance();
    hud.standingTargets[0] = hud.standingTargets[1] = 7;
    record.gameType = 1;
    game.buildCastle(0, 1);
    EXPECT_EQ(hud.standingTargets[0], 7u);
    record.gameType = 0;
    game.buildCastle(1, 1);
    EXPECT_EQ(hud.standingTargets[0], 0u) << "no tower objects to make targets";
    EXPECT_EQ(hud.standingTargets[1], 0u);
}

using TargetPicks = SmashTest;

// Five towers, five targets, from the start of the shared table: the third and the sixth to
// tenth numbers find too few towers left and are tried again.
TEST_F(TargetPicks, FiveOfFiveFromTheTablesStart)
{
    record.randomIndex = 0;
    EXPECT_EQ(smashRound::pickTargetTowers(5, 5), (std::vector<u32>{1, 3, 2, 4, 0}));
    EXPECT_EQ(record.randomIndex, 11u);
}

TEST_F(TargetPicks, TheSameIndexGivesTheSameTargets)
{
    record.randomIndex = 17;
    const std::vector<u32> first = smashRound::pickTargetTowers(11, 5);
    record.randomIndex = 17;
    EXPECT_EQ(smashRound::pickTargetTowers(11, 5), first);
    EXPECT_EQ(first.size(), 5u);
}

TEST_F(TargetPicks, MoreWantedThanTowersMakesEveryTowerATarget)
{
    record.randomIndex = 5;
    std::vector<u32> picks = smashRound::pickTargetTowers(10, 12);
    std::sort(picks.begin(), picks.end());
    EXPECT_EQ(picks, (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(smashRound::pickTargetTowers(0, 5).empty());
}

// With 100 towers the last one needs a number below 0.01, which the table lacks: the picks stop
// after a whole turn of the table without a target instead of trying for ever.
TEST_F(TargetPicks, PicksStopWhenTheTableCanFindNoneLeft)
{
    record.randomIndex = 0;
    const std::vector<u32> picks = smashRound::pickTargetTowers(100, 100);
    EXPECT_LT(picks.size(), 100u);
    EXPECT_GT(picks.size(), 90u);
    EXPECT_EQ(std::set<u32>(picks.begin(), picks.end()).size(), picks.size());
}

using RoundSetUp = SmashTest;

// Without the base markers the round stops after clearing its flags: no weapon, castle or camera.
TEST_F(RoundSetUp, MissingBaseMarkersStopTheSetUp)
{
    record.extraFlag = true;
    record.roundWins[0] = 1;
    record.roundWins[1] = 2;
    game.setupRound();
    EXPECT_FALSE(record.extraFlag);
    EXPECT_EQ(record.roundWins[0] + record.roundWins[1], 0u);
    EXPECT_FALSE(record.shotInFlight);
    EXPECT_EQ(smashtest::usedSlots(true) + smashtest::usedSlots(false), 0);
    for (fw::GameObjectBase* weapon : record.weapons)
        EXPECT_EQ(weapon, nullptr);
}

// The level's "player_0" and "player_1" marker sets (base, anchor A, anchor B), camera-men on the
// scene's camera stack, and a stand-in for the castle camera (behaviour 63) that notes where it
// was started.
class MarkedRound : public SmashTest {
protected:
    MarkedRound()
    {
        scene.cameraStack = &stack;
        MarkerManager::instance().activate();
        savedCamera = BehaviorFactory::registry().find(CameramanBehavior63::kBehaviorId);
        BehaviorFactory::registry().registerCreate(CameramanBehavior63::kBehaviorId, startCastleCamera);
        savedRows = smashRound::appRows();
        savedCameraman = combatHost::characterRows().cameraman;
        startedOn().clear();
    }
    ~MarkedRound() override
    {
        BehaviorFactory::registry().registerCreate(CameramanBehavior63::kBehaviorId, savedCamera);
        smashRound::appRows() = savedRows;
        combatHost::characterRows().cameraman = savedCameraman;
        cameramen.clear();
        groups.clear();
        markers.clear();
        MarkerManager::instance().reset();
        GameObjectManager::instance().flushDeletes();
        scene.cameraStack = nullptr;
    }

    static std::vector<fw::GameObjectBase*>& startedOn()
    {
        static std::vector<fw::GameObjectBase*> objects;
        return objects;
    }
    static BehaviorBase* startCastleCamera(fw::GameObjectBase* object, BehaviorCommand& command)
    {
        startedOn().push_back(object);
        return new objecttest::Counting(command);
    }

    // One marker set: a marker per place, each with its X and Y axes.
    void markerSet(const char* name, std::initializer_list<std::pair<Vec3, Vec3>> places)
    {
        std::vector<s32> ids;
        for (const auto& [at, x] : places) {
            const s32 id = nextId++;
            const Vec3 y = {-x.y, x.x, 0.0f};
            markers.emplace_back(std::make_unique<Marker>())
                ->init(false, "player", id, at, x, y, {0, 0, 1}, nullptr);
            ids.push_back(id);
        }
        auto& group = groups.emplace_back(std::make_unique<MarkerGroup>());
        group->name = name;
        group->ids = std::move(ids);
        MarkerManager::instance().registerGroup(group.get());
    }

    Cameraman* cameraman() { return cameramen.emplace_back(std::make_unique<Cameraman>()).get(); }

    scenetest::SceneContextScope scene;
    CameraStack stack;
    std::vector<std::unique_ptr<Marker>> markers;
    std::vector<std::unique_ptr<MarkerGroup>> groups;
    std::vector<std::unique_ptr<Cameraman>> cameramen;
    s32 nextId = 500;
    BehaviorCreateFunction savedCamera = nullptr;
    smashRound::AppRows savedRows;
    Cameraman* (*savedCameraman)() = nullptr;
};

// Each piece stands on its own anchor, along that anchor's axes: the prison castle's first wide
// section at A - 12 Y - 25 X on a turned anchor A, its fourth at B - 17 X.
TEST_F(MarkedRound, PiecesStandOnTheirAnchors)
{
    markerSet("player_1", {{{0, 0, 0}, {1, 0, 0}}, {{100, 0, 0}, {0, 1, 0}}, {{0, 50, 0}, {1, 0, 0}}});
    record.gameType = 1;
    game.buildCastle(1, 1);
    ASSERT_EQ(registeredKinds(1), "144144544144144");
    EXPECT_TRUE(near(record.pieces[1][0].position, {112.0f, -25.0f, 0.0f}));
    EXPECT_TRUE(near(record.pieces[1][6].position, {98.0f, 0.0f, 0.0f})) << "the gatehouse at A + 2 Y";
    EXPECT_TRUE(near(record.pieces[1][9].position, {-17.0f, 50.0f, 0.0f}));
    EXPECT_TRUE(sameRotation(record.pieces[1][9].orientation, kQuatIdentity));
}

// The split screen: each half of the screen gets its camera-man, each starts the castle camera
// and the record keeps both; both castles stand, each with its own castle type.
TEST_F(MarkedRound, TwoPlayerRoundSplitsTheScreenBetweenTwoCameras)
{
    markerSet("player_0", {{{0, 0, 0}, {1, 0, 0}}});
    markerSet("player_1", {{{0, 200, 0}, {-1, 0, 0}}});
    static Cameraman* views[2];
    static f32 rectangles[2][4];
    views[0] = cameraman();
    views[1] = cameraman();
    smashRound::appRows().setViewportCamera = [](s32 viewport,
                                                 const f32 rectangle[4]) -> fw::GameObjectBase* {
        std::copy(rectangle, rectangle + 4, rectangles[viewport]);
        return views[viewport];
    };
    record.gameType = 0;
    record.castleType[0] = 0;
    record.castleType[1] = 1;
    game.setupRound();

    EXPECT_EQ(record.cameras[0].target(), views[0]);
    EXPECT_EQ(record.cameras[1].target(), views[1]);
    EXPECT_EQ(startedOn(), (std::vector<fw::GameObjectBase*>{views[0], views[1]}));
    EXPECT_TRUE(views[0]->contains(CameramanBehavior63::kBehaviorId));
    const f32 half = 0.5f * gfx::getScreenSize()[0];
    EXPECT_EQ(rectangles[0][0], 0.0f);
    EXPECT_EQ(rectangles[0][2], half);
    EXPECT_EQ(rectangles[1][0], half);
    EXPECT_EQ(rectangles[1][3], gfx::getScreenSize()[1]);
    EXPECT_EQ(smashtest::usedSlots(true), 22);
    EXPECT_EQ(smashtest::usedSlots(false), 15);
    EXPECT_TRUE(record.shotInFlight);
    EXPECT_EQ(record.unusedWord, -1);
}

// The one-player game builds only side 1's castle, with side 0's castle type, and starts the
// castle camera on the application's camera-man alone.
TEST_F(MarkedRound, OnePlayerRoundBuildsOneCastleWithOneCamera)
{
    markerSet("player_0", {{{0, 0, 0}, {1, 0, 0}}});
    markerSet("player_1", {{{0, 200, 0}, {-1, 0, 0}}});
    static Cameraman* application;
    application = cameraman();
    combatHost::characterRows().cameraman = [] { return application; };
    smashRound::appRows().setViewportCamera = [](s32, const f32*) -> fw::GameObjectBase* {
        ADD_FAILURE() << "no split screen in the one-player game";
        return nullptr;
    };
    record.gameType = 2;
    record.castleType[0] = 2;
    record.castleType[1] = 0;
    game.setupRound();

    EXPECT_EQ(record.cameras[0].target(), application);
    EXPECT_EQ(record.cameras[1].target(), nullptr);
    EXPECT_EQ(startedOn().size(), 1u);
    EXPECT_EQ(smashtest::usedSlots(true), 0);
    EXPECT_EQ(smashtest::usedSlots(false), 17);
}

// With the castle camera itself behind id 63, each camera-man's camera is set to its side.
TEST_F(MarkedRound, EachCastleCameraServesItsSide)
{
    markerSet("player_0", {{{0, 0, 0}, {1, 0, 0}}});
    markerSet("player_1", {{{0, 200, 0}, {-1, 0, 0}}});
    BehaviorFactory::registry().registerCreate(CameramanBehavior63::kBehaviorId, savedCamera);
    static Cameraman* views[2];
    views[0] = cameraman();
    views[1] = cameraman();
    smashRound::appRows().setViewportCamera = [](s32 viewport, const f32*) -> fw::GameObjectBase* {
        return views[viewport];
    };
    record.gameType = 1;
    game.setupRound();
    CameramanBehavior63* cameras[2] = {game.getCameraBehavior(0), game.getCameraBehavior(1)};
    ASSERT_NE(cameras[0], nullptr);
    ASSERT_NE(cameras[1], nullptr);
    EXPECT_EQ(cameras[0]->side, 0);
    EXPECT_EQ(cameras[1]->side, 1);
    EXPECT_EQ(cameras[1]->playerIndex, 1);
}

} // namespace
