// The castle builder and the tower rebuild with the castle props themselves, on the physics level:
// the bricks each piece lays, their pin under the piece's group id, the target towers of a whole
// castle, the removal of one side's bricks and the rebuilt tower's cleared site.
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/Props.h"
#include "multiplayer/net/NetEvent.h"
#include "multiplayer/smash/MultiSmashGame.h"
#include "tests/multiplayer/smash/SmashFixture.h"
#include "tests/support/PropSets.h"
#include "tests/world/EffectPhysicsFixture.h"
#include "ui/hud/MultiHud.h"
#include "world/smash/GOBMultiSmash.h"
#include "world/smash/GOBMultiWeapon.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace {

using effectphysicstest::EffectPhysicsTest;

constexpr s32 kTypes[] = {GOBMultiSmash_Brick::kTypeId, GOBMultiSmash_Target::kTypeId,
                          GOBMultiSmash_Tower::kTypeId};

// Every brick name of the plain castle and the doors are one box "fx/fx_brick"; the tower is one
// box "fx/fx_tower" with its "fx/fx_tower_target" look.
class CastleBricks : public EffectPhysicsTest {
protected:
    CastleBricks()
    {
        smashtest::clearMatch();
        resbuild::ResourceFileWriter writer;
        resbuild::PhysicsPackfile box;
        box.addBody("box", box.addBox(0.5f, 0.5f, 0.5f), phys::MOTION_DYNAMIC, 0, 0, 0.5f);
        box.addSystemOfAll("box");
        for (const char* effect : {"fx/fx_brick", "fx/fx_tower", "fx/fx_tower_target"})
            add(writer, effect, {graphNode("transform", "root")}, box);
        writeResourceFile("castle-bricks.res", writer);
        group = createResourceGroup(1 << 20, 8);
        group->load("castle-bricks.res", false, true);
        for (const char* name : {"multi_smash_brick_0", "multi_smash_brick_long_0", "multi_smash_doors"})
            sets.push_back(makePropSet(name, "", {{"effectName", "fx/fx_brick"}}, true));
        sets.push_back(makePropSet("multi_smash_tower_worst_0", "", {{"effectName", "fx/fx_tower"}}, true));
        for (s32 type : kTypes)
            GameObjectFactory::registerType(
                type, type == GOBMultiSmash_Tower::kTypeId    ? GOBMultiSmash_Tower::create
                      : type == GOBMultiSmash_Target::kTypeId ? GOBMultiSmash_Target::create
                                                              : GOBMultiSmash_Brick::create);
    }
    ~CastleBricks() override
    {
        GameObjectManager::instance().destroyAll();
        deleteAllInstances(scene.instances);
        ZUvoGameObjectGenProps::clearNamedSets();
        for (s32 type : kTypes)
            GameObjectFactory::registry().erase(type);
        smashtest::clearMatch();
        group->unloadAll();
        destroyResourceGroup(group);
    }

    // The castle bricks (towers apart) and the towers of the side, in the object manager's order.
    static std::vector<GOBMultiSmash_Brick*> bricks(s32 side, bool towers)
    {
        std::vector<GOBMultiSmash_Brick*> found;
        GameObjectManager::ObjectList members;
        GameObjectManager::instance().copyGroup(GOBSmashable::kGroupSmashables, members);
        for (fw::GameObjectBase* member : members) {
            GOBMultiSmash_Brick* brick = GOBMultiSmash_Brick::of(member);
            if (brick && brick->side == side && !brick->pendingDelete &&
                (brick->asMultiTower() != nullptr) == towers)
                found.push_back(brick);
        }
        return found;
    }

    smash::SmashRecord& record = smash::smashRecord();
    MultiSmashGame& game = MultiSmashGame::instance();
    ResourceGroup* group = nullptr;
    std::vector<std::unique_ptr<ZUvoGameObjectGenProps>> sets;
};

struct PieceBricks {
    u32 kind;
    int bricks;      // towers apart
    int withExtents; // the wall bricks, which carry the standard brick's half extents
    int towers;
};

void PrintTo(const PieceBricks& c, std::ostream* out)
{
    *out << "kind " << c.kind;
}

// The walls: a footing and 3 rows of 4 (odd rows 3 and two closers); 4 rows of 5; 4 rows of 2;
// the buttress of six; the gatehouse's doors, pillars and lintel without extents, its two short
// walls of ten and its two towers.
const PieceBricks kPieceBricks[] = {
    {0, 14, 14, 0}, {1, 22, 22, 0}, {2, 10, 10, 0}, {3, 6, 6, 0}, {4, 0, 0, 1}, {5, 24, 20, 2},
};

class PieceKinds : public CastleBricks, public testing::WithParamInterface<PieceBricks> {};

TEST_P(PieceKinds, LayTheirBricksPinnedUnderThePiecesGroupId)
{
    const PieceBricks& c = GetParam();
    game.buildPiece(0, c.kind, {0.0f, 0.0f, 0.0f}, kQuatIdentity, 1, kQuatIdentity);
    const u32 groupId = record.pieces[1][0].groupId;
    ASSERT_TRUE(record.pieces[1][0].used);
    const std::vector<GOBMultiSmash_Brick*> laid = bricks(1, false);
    EXPECT_EQ(static_cast<int>(laid.size()), c.bricks);
    int withExtents = 0;
    for (GOBMultiSmash_Brick* brick : laid) {
        EXPECT_EQ(brick->pinKey, static_cast<s32>(groupId));
        EXPECT_TRUE(brick->pinned);
        EXPECT_NE(brick->castleFlags & GOBSmashable::kCastleStopFollow, 0);
        if (brick->extraExtents.x == 1.673f && brick->extraExtents.y == 0.688f &&
            brick->extraExtents.z == 0.823f)
            ++withExtents;
    }
    EXPECT_EQ(withExtents, c.withExtents);
    EXPECT_EQ(static_cast<int>(bricks(1, true).size()), c.towers);
    EXPECT_TRUE(bricks(0, false).empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, PieceKinds, testing::ValuesIn(kPieceBricks));

// A whole plain castle in the castle game: 12 towers, of which targetTowers become targets, in
// the world and in the piece table alike; the HUD counts them for both sides.
TEST_F(CastleBricks, PlainCastleMakesItsTargetTowers)
{
    record.gameType = 0;
    record.targetTowers = 5;
    record.randomIndex = 3;
    game.buildCastle(0, 0);
    const std::vector<GOBMultiSmash_Brick*> towers = bricks(0, true);
    ASSERT_EQ(towers.size(), 12u);
    int targets = 0;
    for (GOBMultiSmash_Brick* brick : towers)
        targets += brick->asMultiTower()->isTarget ? 1 : 0;
    EXPECT_EQ(targets, 5);
    EXPECT_EQ(game.countStandingTargets(true), 5u);
    EXPECT_EQ(MultiHud::instance().standingTargets[0], 5u);
    EXPECT_EQ(MultiHud::instance().standingTargets[1], 5u);
    for (const smash::PieceSlot& slot : record.pieces[0])
        if (slot.isTarget)
            EXPECT_EQ(slot.kind, smash::kPieceTower);
}

// The next round's removal takes only the side's bricks and towers; a castle built again in the
// same frame counts only its own towers, not the old ones still waiting for deletion.
TEST_F(CastleBricks, RemovingASidesBricksLeavesTheOthers)
{
    record.gameType = 0;
    game.buildPiece(0, 8, {0.0f, 0.0f, 0.0f}, kQuatIdentity, 0, kQuatIdentity);
    game.buildPiece(0, 8, {0.0f, 40.0f, 0.0f}, kQuatIdentity, 1, kQuatIdentity);
    ASSERT_EQ(bricks(1, false).size(), 22u);
    game.removeSideBricks(1);
    EXPECT_TRUE(bricks(1, false).empty());
    EXPECT_TRUE(bricks(1, true).empty());
    EXPECT_EQ(bricks(0, false).size(), 22u);
    EXPECT_EQ(bricks(0, true).size(), 2u);

    game.buildCastle(1, 0);
    EXPECT_EQ(MultiHud::instance().standingTargets[1], 5u);
    EXPECT_EQ(bricks(1, true).size(), 12u);
}

// The rebuy's tower rises from 15 below its slot as a target under the slot's group id; the brick
// lying over the site goes, the one beside it stays.
TEST_F(CastleBricks, RebuiltTowerClearsItsSiteAndRises)
{
    smashtest::startPlay(0);
    const Vec3 site = {10.0f, 0.0f, 0.0f};
    smash::PieceSlot& slot = record.pieces[1][4];
    slot.used = true;
    slot.kind = static_cast<u8>(smash::kPieceTower);
    slot.groupId = 901;
    slot.position = site;
    slot.orientation = kQuatIdentity;
    slot.isTarget = true;
    slot.health = 0.0f;
    GOBMultiSmash_Brick* over =
        GOBMultiSmash_Brick::spawn("multi_smash_brick_0", {10.5f, 0.0f, 6.0f}, kQuatIdentity, {1, 1, 1}, 1);
    GOBMultiSmash_Brick* beside =
        GOBMultiSmash_Brick::spawn("multi_smash_brick_0", {13.0f, 0.0f, 6.0f}, kQuatIdentity, {1, 1, 1}, 1);
    ASSERT_NE(over, nullptr);
    ASSERT_NE(beside, nullptr);

    NetEvent_PowerupEvent rebuild;
    rebuild.side = 1;
    rebuild.kind = 3;
    handlePowerupEvent(rebuild);

    EXPECT_TRUE(over->isDead());
    EXPECT_FALSE(beside->isDead());
    const std::vector<GOBMultiSmash_Brick*> towers = bricks(1, true);
    ASSERT_EQ(towers.size(), 1u);
    GOBMultiSmash_Tower* tower = towers[0]->asMultiTower();
    EXPECT_EQ(tower->pinKey, 901);
    EXPECT_TRUE(tower->isTarget);
    EXPECT_EQ(tower->riseRemaining, 1.0f);
    EXPECT_EQ(tower->spawnPosition.z, -15.0f);
    EXPECT_EQ(record.score[1], 0u) << "nothing refunded";

    // A second rebuy finds the slot's tower standing: the price comes back.
    handlePowerupEvent(rebuild);
    EXPECT_EQ(record.score[1], 1000u);
    EXPECT_EQ(bricks(1, true).size(), 1u);
}

struct AmmunitionCase {
    u32 kind;
    s32 level;
};

void PrintTo(const AmmunitionCase& c, std::ostream* out)
{
    *out << "power-up " << c.kind;
}

// Gold, cow and fire: every weapon of the side loads ammunition of levels 1, 2 and 3; the other
// side's weapon keeps its own.
const AmmunitionCase kAmmunitionCases[] = {{4, 1}, {5, 2}, {6, 3}};

class AmmunitionPowerups : public CastleBricks, public testing::WithParamInterface<AmmunitionCase> {
protected:
    AmmunitionPowerups()
    {
        GameObjectFactory::registerType(GOBMultiWeapon::kTypeId, GOBMultiWeapon::create);
        sets.push_back(makePropSet("plain_weapon", "", {}, true));
        savedSpawner = GOBMultiWeapon::ammoSpawner;
        GOBMultiWeapon::ammoSpawner = [](const Quat&, s32, const Vec3&, const char*,
                                         const Vec3&) -> GOBSmashable* { return nullptr; };
    }
    ~AmmunitionPowerups() override
    {
        GOBMultiWeapon::ammoSpawner = savedSpawner;
        GameObjectFactory::registry().erase(GOBMultiWeapon::kTypeId);
    }
    GOBMultiWeapon::AmmoSpawner savedSpawner = nullptr;
};

TEST_P(AmmunitionPowerups, LoadEveryWeaponOfTheSide)
{
    GOBMultiWeapon* catapult = GOBMultiWeapon::spawnMultiWeapon("plain_weapon", {2, 0, 1}, kQuatIdentity, 1);
    GOBMultiWeapon* crossbow = GOBMultiWeapon::spawnMultiWeapon("plain_weapon", {-2, 0, 1}, kQuatIdentity, 1);
    GOBMultiWeapon* other = GOBMultiWeapon::spawnMultiWeapon("plain_weapon", {0, 50, 1}, kQuatIdentity, 0);
    ASSERT_TRUE(catapult && crossbow && other);
    NetEvent_PowerupEvent event;
    event.side = 1;
    event.kind = GetParam().kind;
    handlePowerupEvent(event);
    EXPECT_EQ(catapult->ammoKind, GetParam().level);
    EXPECT_EQ(crossbow->ammoKind, GetParam().level);
    EXPECT_EQ(other->ammoKind, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AmmunitionPowerups, testing::ValuesIn(kAmmunitionCases));

} // namespace
