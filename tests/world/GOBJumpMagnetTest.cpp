/*
 * Exercises the jump magnets end to end: one is built from placement properties, picked when a
 * character jumps, aged by frame steps, and then used to bend the player's stick. Which magnet is
 * current, and the steering weight, are shared static state, so the fixture clears the current
 * magnet around each test and puts back the combat hooks and the difficulty query it replaced. A
 * magnet has to exist before selectForJump looks for one, and steer changes a stick only while
 * both a current magnet and a player are set.
 */
#include "world/GOBJumpMagnet.h"

#include "WorldObjectRouteFixture.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHost.h"
#include "combat/CombatWorld.h"
#include "gameobject/GameObjectManager.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using effecttest::kStep;
using routetest::Properties;

constexpr f32 kDegrees = 3.14159265358979f / 180.0f;

// Quaternions take the half angle: 90 degrees gives {0, 0, 0.707, 0.707}, which turns +y onto -x.
// Positive angles therefore turn a character facing +y to its left.
Quat aboutZ(f32 degrees)
{
    return {0.0f, 0.0f, std::sin(degrees * kDegrees * 0.5f), std::cos(degrees * kDegrees * 0.5f)};
}

// A character standing at a place, facing along its rotation's Y axis.
class Standing final : public objecttest::PlainGameObject {
public:
    Standing(const Vec3& at, const Quat& turn) : at(at), turn(turn) {}
    void getPosition(Vec3& out) const override { out = at; }
    Quat getOrientation() const override { return turn; }
    Vec3 at;
    // Left mutable so that a test can turn a character between two jumps without making a new one.
    Quat turn;
};

// At file scope because the query installed in SetUp is a lambda without captures. It reads the
// value on each call, so a test can change the difficulty midway without installing anything
// again.
u32 testDifficulty = 0;

class JumpMagnetTest : public routetest::RouteObjectTest {
protected:
    void SetUp() override
    {
        // A copy, because the hooks are later overwritten in place by installCombatHooks; without
        // restoring it, the magnet's hooks would stay installed for later tests.
        savedHooks = combatWorld::hooks();
        savedDifficulty = combatHost::difficultyQuery();
        combatHost::setDifficulty([] { return testDifficulty; });
        testDifficulty = 0;
        GOBJumpMagnet::clearCurrent();
    }
    void TearDown() override
    {
        GOBJumpMagnet::clearCurrent();
        combatGlobals().player.reset();
        combatHost::setDifficulty(savedDifficulty);
        combatWorld::hooks() = savedHooks;
        GameObjectManager::instance().destroyAll();
    }

    // The size becomes the box's half extents, so the default box reaches 1 to either side of its
    // centre. Empty properties leave the look-ahead values at their defaults.
    GOBJumpMagnet* magnet(const Vec3& at, const Properties& properties = {}, const Vec3& size = {1, 1, 1},
                          const Quat& turn = kQuatIdentity)
    {
        return made<GOBJumpMagnet>(GOBJumpMagnet::create, GOBJumpMagnet::kTypeId, properties, at, turn, size);
    }
    static Standing* standing(const Vec3& at, const Quat& turn = kQuatIdentity)
    {
        auto* character = new Standing(at, turn);
        // The manager takes the character over, so the returned pointer must not be used after
        // destroyAll.
        GameObjectManager::instance().adopt(character);
        return character;
    }
    // The player at the origin with a current magnet straight ahead along +y.
    GOBJumpMagnet* aheadOfThePlayer(const Properties& properties = {})
    {
        Standing* player = standing({0, 0, 0});
        combatGlobals().player.set(player);
        // Must come before the selection below, which only considers magnets that already exist;
        // creating one does not make it current.
        GOBJumpMagnet* target = magnet({0, 5, 0}, properties);
        GOBJumpMagnet::selectForJump(player);
        return target;
    }

    combatWorld::Hooks savedHooks;
    combatHost::DifficultyFn savedDifficulty = nullptr;
};

TEST_F(JumpMagnetTest, TakesItsBoxFromThePlacementAndJoinsGroup28)
{
    GOBJumpMagnet* box =
        magnet({0, 10, 0}, {{"lookAhead_Distance", "4"}, {"angleScaler", "0.5"}}, {1, 3, 2}, aboutZ(90.0f));
    // The quarter turn does not swap x and y: the extents stay in the box's own axes.
    EXPECT_NEAR(box->halfExtents.x, 1.0f, 1e-5f);
    EXPECT_NEAR(box->halfExtents.y, 3.0f, 1e-5f);
    EXPECT_NEAR(box->halfExtents.z, 2.0f, 1e-5f);
    EXPECT_EQ(box->scale, 1.0f) << "placed with unit scale";
    EXPECT_EQ(box->lookAheadDistance, 4.0f);
    EXPECT_EQ(box->lookAheadRadius, 2.5f);
    // The factor is the inverse of the scaler, 1 / 0.5 = 2, and is capped at 100: a scaler of
    // 0.001 would otherwise give 1000.
    EXPECT_EQ(box->angleFactor, 2.0f);
    EXPECT_FLOAT_EQ(magnet({0, 0, 0}, {{"angleScaler", "0.001"}})->angleFactor, 100.0f);
    EXPECT_EQ(GOBJumpMagnet::of(box), box);
    GameObjectManager::ObjectList members;
    ASSERT_TRUE(GameObjectManager::instance().copyGroup(GOBJumpMagnet::kGroup, members));
    // The box above and the magnet made inside the angleScaler check.
    EXPECT_EQ(members.size(), 2u);

    fw::GameObjectInitData bare;
    bare.typeId = GOBJumpMagnet::kTypeId;
    fw::GameObjectBase* unplaced = GOBJumpMagnet::create(&bare);
    GameObjectManager::instance().adopt(unplaced);
    members.clear();
    GameObjectManager::instance().copyGroup(GOBJumpMagnet::kGroup, members);
    EXPECT_EQ(members.size(), 2u) << "a record without a definition sets nothing up";
}

struct SelectCase {
    const char* what;
    Vec3 magnetAt;
    Vec3 size;
    f32 turn; // degrees about Z
    Quat facing;
    bool selected;
};

TEST_F(JumpMagnetTest, ALookAheadSphereMeetingTheBoxMakesItCurrent)
{
    // By default the sphere has radius 2.5 around a point 5 ahead, so it reaches y = 7.5. A unit
    // box at 8.4 begins at 7.4 and meets it; one at 8.6 begins at 7.6 and does not. The long box
    // at 10 begins at 7, but turned across it begins at 9.
    const SelectCase cases[] = {
        {"the look-ahead point at the centre", {0, 5, 0}, {1, 1, 1}, 0.0f, kQuatIdentity, true},
        {"just within reach", {0, 8.4f, 0}, {1, 1, 1}, 0.0f, kQuatIdentity, true},
        {"just out of reach", {0, 8.6f, 0}, {1, 1, 1}, 0.0f, kQuatIdentity, false},
        {"long along its Y axis", {0, 10, 0}, {1, 3, 1}, 0.0f, kQuatIdentity, true},
        {"long along its Y axis, turned across", {0, 10, 0}, {1, 3, 1}, 90.0f, kQuatIdentity, false},
        {"behind the character", {0, -5, 0}, {1, 1, 1}, 0.0f, kQuatIdentity, false},
        {"ahead of a character facing -x", {-5, 0, 0}, {1, 1, 1}, 0.0f, aboutZ(90.0f), true},
    };
    for (const SelectCase& c : cases) {
        Standing* jumper = standing({0, 0, 0}, c.facing);
        GOBJumpMagnet* box = magnet(c.magnetAt, {}, c.size, aboutZ(c.turn));
        GOBJumpMagnet::selectForJump(jumper);
        EXPECT_EQ(GOBJumpMagnet::current(), c.selected ? box : nullptr) << c.what;
        EXPECT_EQ(GOBJumpMagnet::hasCurrent(), c.selected) << c.what;
        // Leaves the next case with only its own magnet; a leftover one could be selected first.
        GameObjectManager::instance().destroyAll();
        EXPECT_FALSE(GOBJumpMagnet::hasCurrent()) << c.what << ": a deleted magnet is not current";
    }
}

TEST_F(JumpMagnetTest, TheFirstMagnetOfTheGroupWinsAndAnotherJumpSelectsAfresh)
{
    Standing* jumper = standing({0, 0, 0});
    GOBJumpMagnet* first = magnet({0, 5, 0});
    magnet({0, 5.5f, 0});
    GOBJumpMagnet::selectForJump(jumper);
    EXPECT_EQ(GOBJumpMagnet::current(), first);
    GOBJumpMagnet::selectForJump(nullptr);
    EXPECT_FALSE(GOBJumpMagnet::hasCurrent()) << "no character, no magnet";
    GOBJumpMagnet::selectForJump(jumper);
    // The look-ahead point moves to y = -5, away from both boxes.
    jumper->turn = aboutZ(180.0f);
    GOBJumpMagnet::selectForJump(jumper);
    EXPECT_FALSE(GOBJumpMagnet::hasCurrent()) << "a jump away clears the last one";
}

TEST_F(JumpMagnetTest, StaysCurrentForAtMostThreeAndAHalfSeconds)
{
    GOBJumpMagnet* target = aheadOfThePlayer();
    ASSERT_EQ(GOBJumpMagnet::current(), target);
    // A step is 1/30 s, so the limit of 3.5 s falls at step 105. Checking at 102 and 108 keeps
    // accumulated rounding from deciding the result.
    for (int i = 0; i < 102; ++i) // 3.4 s
        step();
    EXPECT_EQ(GOBJumpMagnet::current(), target);
    EXPECT_NEAR(target->currentTime, 3.4f, 1e-3f);
    for (int i = 0; i < 6; ++i) // 3.6 s
        step();
    EXPECT_FALSE(GOBJumpMagnet::hasCurrent());
    // The magnet's own time is read only after a further step, once it is no longer current.
    step();
    EXPECT_EQ(target->currentTime, 0.0f);
}

struct ConeCase {
    const char* what;
    u32 difficulty;
    f32 offDegrees; // the stick's angle from the way to the magnet
    bool bent;
};

TEST_F(JumpMagnetTest, BendsTheStickOnlyWithinTheDifficultysCone)
{
    const ConeCase cases[] = {
        {"easy, 59 degrees", 0, 59.0f, true},         {"easy, 61 degrees", 0, 61.0f, false},
        {"difficulty 1, 59 degrees", 1, 59.0f, true}, {"normal, 52 degrees", 2, 52.0f, true},
        {"normal, 54 degrees", 2, 54.0f, false},      {"hard, 36 degrees", 3, 36.0f, true},
        {"hardest, 36 degrees", 4, 36.0f, true},      {"hardest, 38 degrees", 4, 38.0f, false},
    };
    for (const ConeCase& c : cases) {
        // Selecting afresh also starts the weight from 0. Bent cases follow one another here, and
        // each expects 0.4 rather than a sum.
        aheadOfThePlayer();
        testDifficulty = c.difficulty;
        // The way to the magnet is +y; the stick turned from it by the angle, length 0.8.
        const f32 off = c.offDegrees * kDegrees;
        const Vec3 stick = {-std::sin(off) * 0.8f, std::cos(off) * 0.8f, 0.0f};
        Vec3 move = stick;
        GOBJumpMagnet::steer(move, 0.1f);
        EXPECT_NEAR(vec3Length(move), 0.8f, 1e-5f) << c.what << ": the length is kept";
        if (c.bent) {
            // The weight grows by 4 per second: 0.1 s gives 0.4.
            EXPECT_NEAR(GOBJumpMagnet::steeringWeight(), 0.4f, 1e-6f) << c.what;
            // The blend goes towards the unit direction, not one of the stick's length, and is
            // then scaled back to 0.8. At 59 degrees the stick (-0.686, 0.412) blends to (-0.411,
            // 0.647), of length 0.767, and ends as (-0.429, 0.675).
            const Vec3 blend = stick + (Vec3{0, 1, 0} - stick) * 0.4f;
            const Vec3 expected = blend * (0.8f / vec3Length(blend));
            EXPECT_NEAR(move.x, expected.x, 1e-5f) << c.what;
            EXPECT_NEAR(move.y, expected.y, 1e-5f) << c.what;
        } else {
            // Compared exactly: outside the cone the stick is not even rescaled.
            EXPECT_EQ(move.x, stick.x) << c.what;
            EXPECT_EQ(move.y, stick.y) << c.what;
            EXPECT_EQ(GOBJumpMagnet::steeringWeight(), 0.0f) << c.what;
        }
        GameObjectManager::instance().destroyAll();
    }
}

TEST_F(JumpMagnetTest, LeavesShortSticksAndAFactorOf100AloneAndTheWeightRisesToOne)
{
    aheadOfThePlayer();
    // This stick already points at the magnet, so bending would not show in its direction; the
    // weight staying at 0 does show that it was ignored.
    Vec3 shortStick = {0.0f, 0.2f, 0.0f};
    GOBJumpMagnet::steer(shortStick, 0.1f);
    EXPECT_EQ(shortStick.y, 0.2f);
    EXPECT_EQ(GOBJumpMagnet::steeringWeight(), 0.0f);
    // Four calls would add up to 1.6, so the exact 1 below also checks the cap.
    for (int i = 0; i < 4; ++i) {
        Vec3 move = {-0.5f, 0.5f, 0.0f};
        GOBJumpMagnet::steer(move, 0.1f);
    }
    EXPECT_EQ(GOBJumpMagnet::steeringWeight(), 1.0f);
    Vec3 full = {-0.5f, 0.5f, 0.0f};
    GOBJumpMagnet::steer(full, 0.1f);
    EXPECT_NEAR(full.x, 0.0f, 1e-6f) << "at full weight the stick points at the magnet";
    // The original length, sqrt(0.5 * 0.5 + 0.5 * 0.5), now lies wholly along y.
    EXPECT_NEAR(full.y, std::sqrt(0.5f), 1e-6f);
    GameObjectManager::instance().destroyAll();

    aheadOfThePlayer({{"angleScaler", "0"}});
    Vec3 straight = {0.0f, 1.0f, 0.0f};
    // Well inside the cone of 59 degrees and more that an ordinary magnet has at this difficulty,
    // so only the factor can keep the stick from bending.
    const f32 off = 10.0f * kDegrees;
    Vec3 near = {-std::sin(off), std::cos(off), 0.0f};
    GOBJumpMagnet::steer(straight, 0.1f);
    GOBJumpMagnet::steer(near, 0.1f);
    EXPECT_EQ(near.x, -std::sin(off)) << "the pull never applies";
    EXPECT_EQ(GOBJumpMagnet::steeringWeight(), 0.0f);
    GameObjectManager::instance().destroyAll();

    Vec3 none = {-0.5f, 0.5f, 0.0f};
    GOBJumpMagnet::steer(none, 0.1f);
    EXPECT_EQ(none.x, -0.5f) << "no magnet";
    aheadOfThePlayer();
    // The magnet stays selected; steer finds the character through this global and not through an
    // argument.
    combatGlobals().player.reset();
    GOBJumpMagnet::steer(none, 0.1f);
    EXPECT_EQ(none.x, -0.5f) << "no player";
}

TEST_F(JumpMagnetTest, TheCombatCodeReachesTheMagnetsThroughItsHooks)
{
    GOBJumpMagnet::installCombatHooks();
    Standing* player = standing({0, 0, 0});
    combatGlobals().player.set(player);
    GOBJumpMagnet* target = magnet({0, 5, 0});
    EXPECT_FALSE(combatWorld::jumpMagnetHasCurrent());
    combatWorld::jumpMagnetSelectForJump(player);
    EXPECT_TRUE(combatWorld::jumpMagnetHasCurrent());
    EXPECT_EQ(GOBJumpMagnet::current(), target);
    Vec3 move = {-0.5f, 0.5f, 0.0f};
    // A quarter of a second brings the weight to 1 in a single call, so the sideways part vanishes
    // at once.
    combatWorld::jumpMagnetSteer(move, 0.25f);
    EXPECT_NEAR(move.x, 0.0f, 1e-6f);
    combatWorld::jumpMagnetClearCurrent();
    EXPECT_FALSE(combatWorld::jumpMagnetHasCurrent());
}

} // namespace
