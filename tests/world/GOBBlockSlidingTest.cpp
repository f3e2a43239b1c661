/*
 * Drives a block that slides along named marker routes when it is struck, and checks its speed,
 * tilt, route order, hit filters and group membership. A test lays out markers and routes, then
 * builds the block, which has its route names resolved by the time it is returned. A delivered hit
 * sets it moving at once or is refused, and fixed steps then carry it from node to node. When a
 * route ends the block stops, and the next hit starts the next route. Script names are recorded by
 * the fixture, so a test can see when the done script ran.
 */
#include "world/GOBBlockSliding.h"

#include "WorldObjectRouteFixture.h"
#include "combat/AttackerObject.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatTarget.h"
#include "gameobject/GameObjectManager.h"
#include "script/ScriptState.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using effecttest::kStep;
using routetest::Properties;

constexpr f32 kPi = 3.14159265358979f;
constexpr f32 kDegrees = kPi / 180.0f;

// Built from the half angle, so the result has unit length: 90 degrees gives z = w = 0.7071.
Quat aboutZ(f32 degrees)
{
    return {0.0f, 0.0f, std::sin(degrees * kDegrees * 0.5f), std::cos(degrees * kDegrees * 0.5f)};
}

// The rotation's angle, 0 to pi.
f32 angleOf(const Quat& q)
{
    // Dividing by the length lets a slightly unnormalised quaternion through.
    const f32 length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // q and -q are the same rotation, so the sign of w is dropped; without that a small turn could
    // read as nearly a full one. The cap at 1 keeps a rounded-up ratio from making acos return
    // NaN. For w = 0.9659 the result is 2 * 15 = 30 degrees, in radians.
    return 2.0f * std::acos(std::min(std::fabs(q.w) / length, 1.0f));
}

// An attacker's owner facing along its rotation's Y axis.
class Facing final : public objecttest::PlainGameObject {
public:
    explicit Facing(const Quat& turn) : turn(turn) {}
    Quat getOrientation() const override { return turn; }
    Quat turn;
};

// Owns the script state that the blocks' done scripts run in, and the helpers that place a block,
// strike it and step the world.
class SlidingBlockTest : public routetest::RouteObjectTest {
protected:
    void SetUp() override
    {
        createScriptState();
        // Attaching needs the state created on the line above.
        scripts.attach(g_luaState);
    }
    void TearDown() override
    {
        // The reverse of SetUp: objects go while the script state is still open, then the recorder
        // lets go of it, and closing comes last.
        GameObjectManager::instance().destroyAll();
        scripts.detach();
        closeScriptState();
    }

    // Routes named in the properties must be registered before this call. The default place, x =
    // 1, is what the expected positions in the tests are counted from.
    GOBBlockSliding* block(Properties properties, const Vec3& at = {1, 0, 0},
                           const Quat& turn = kQuatIdentity)
    {
        return made<GOBBlockSliding>(GOBBlockSliding::create, GOBBlockSliding::kTypeId, properties, at, turn);
    }
    // A hit of the attack (null: without attack data) from the attacker (null: none).
    static void hit(GOBBlockSliding& target, const CombatAttackData* attack = nullptr,
                    AttackerObject* attacker = nullptr)
    {
        HitRecord record;
        // Each delivery takes a new id, so repeated hits on one block are separate hits and not
        // the same one reported again.
        record.hitId = nextHitId();
        record.attack = attack;
        record.attacker = attacker;
        target.getCombatTarget()->deliverHit(record);
    }
    // Fixed steps for about that many seconds.
    void run(f32 seconds)
    {
        // Rounded, not truncated: with a step of 1/60, a quotient of 14.9999 for 0.25 s still
        // gives 15 steps.
        for (int i = 0; i < int(std::lround(seconds / kStep)); ++i)
            step();
    }
    static Vec3 at(const GOBBlockSliding& object)
    {
        Vec3 out;
        object.getPosition(out);
        return out;
    }

    LevelScriptsRan scripts;
};

// A long level route along +x from the block at x = 1.
struct SpeedCase {
    const char* what;
    const char* rateExp;
    f32 afterOneSecond;
};

TEST_F(SlidingBlockTest, EasesItsSpeedTowardTheEndSpeedByTheRateLeftEachSecond)
{
    // The gap to the end speed shrinks by the rate each second: from 4 toward 1 the gap is 3, so
    // 0.05 leaves 1 + 3 * 0.05 = 1.15 and a rate of 1 leaves 1 + 3 = 4. A negative rate leaves no
    // gap, hence 1.
    const SpeedCase cases[] = {
        {"95% of the gap gone in a second", "0.05", 1.15f},
        {"a rate of 1 keeps the start speed", "1", 4.0f},
        {"a negative rate counts as 0: the end speed at once", "-0.5", 1.0f},
    };
    marker(1, {1, 0, 0});
    // Far enough that even the case holding speed 4 is still under way after its one second.
    marker(2, {60, 0, 0});
    route("long", {1, 2});
    for (const SpeedCase& c : cases) {
        PhysicsScope physics(*this);
        GOBBlockSliding* object = block({{"speedStart", "4"},
                                         {"speedEnd", "1"},
                                         {"rateExp", c.rateExp},
                                         {"path", "long"},
                                         {"effectName", "fx/fx_crates"}});
        ASSERT_EQ(object->paths.size(), 1u) << c.what;
        ASSERT_NE(object->getEffectRigidBody(0), nullptr) << c.what;
        // The body is fixed while the block waits and becomes keyframed with the hit, before any
        // step has run.
        EXPECT_EQ(object->getEffectRigidBody(0)->motionType(), phys::MOTION_FIXED) << c.what;
        run(1.0f);
        EXPECT_EQ(at(*object).x, 1.0f) << c.what << ": nothing moves it before a hit";
        hit(*object);
        ASSERT_TRUE(object->moving) << c.what;
        EXPECT_EQ(object->getEffectRigidBody(0)->motionType(), phys::MOTION_KEYFRAMED) << c.what;
        run(1.0f);
        EXPECT_NEAR(object->speed, c.afterOneSecond, 0.002f) << c.what;
        EXPECT_TRUE(std::isfinite(at(*object).x)) << c.what;
        // The slowest case moves at 1 for a second, less the first step spent on the node it
        // stands on, so it ends a little short of x = 2.
        EXPECT_GT(at(*object).x, 1.9f) << c.what;
        EXPECT_EQ(at(*object).y, 0.0f) << c.what;
    }
}

// The block stands on the route's first node, so its first step has no direction; then it
// slides toward the second node, level or climbing.
struct TiltCase {
    const char* what;
    f32 climb; // degrees
    Quat placed;
};

TEST_F(SlidingBlockTest, TiltsAboutTheHorizontalAxisAcrossItsTravelWithinTheTurnTime)
{
    const TiltCase cases[] = {
        {"level", 0.0f, kQuatIdentity},
        {"level, turned", 0.0f, aboutZ(40.0f)},
        {"climbing 30 degrees", 30.0f, kQuatIdentity},
        {"climbing 30 degrees, turned", 30.0f, aboutZ(40.0f)},
    };
    for (const TiltCase& c : cases) {
        PhysicsScope physics(*this);
        const Vec3 start = {1, 0, 0};
        // A unit vector in the xz plane: 30 degrees gives (0.866, 0, 0.5). The second node lies
        // ten units along it, too far to be reached at speed 2 in the half second run below.
        const Vec3 slope = {std::cos(c.climb * kDegrees), 0.0f, std::sin(c.climb * kDegrees)};
        marker(11, start);
        marker(12, start + slope * 10.0f);
        route("slope", {11, 12});
        GOBBlockSliding* object =
            block({{"speedStart", "2"}, {"speedEnd", "2"}, {"path", "slope"}}, start, c.placed);
        hit(*object);
        // This step only uses up the first node. Start and node coincide, so a direction taken
        // from their difference would have zero length and could turn position and rotation into
        // NaN.
        step();
        EXPECT_EQ(object->nodeIndex, 1u) << c.what << ": the first node is reached where it stands";
        EXPECT_EQ(at(*object).x, start.x) << c.what << ": no step without a direction";
        EXPECT_TRUE(quatIsFinite(object->getOrientation())) << c.what;

        run(0.25f);
        Quat partial;
        // Measured from the placed rotation, so the turned cases expect the same tilt as the
        // unturned ones.
        quatDifference(partial, c.placed, object->getOrientation());
        const f32 midway = angleOf(partial);
        run(0.25f);
        Quat tilt;
        quatDifference(tilt, c.placed, object->getOrientation());
        EXPECT_NEAR(angleOf(tilt), c.climb * kDegrees, 1e-3f) << c.what;
        if (c.climb > 0.0f) {
            EXPECT_GT(midway, 0.0f) << c.what << ": the tilt grows over the turn time";
            // The margin of 0.01 rad shows that the turn is still unfinished after a quarter
            // second; the next quarter must complete it.
            EXPECT_LT(midway, c.climb * kDegrees - 0.01f) << c.what;
        }
        // The tilt turns the level travel onto the slope: no turn about the vertical axis.
        Vec3 turned;
        // Angle alone would not tell a tilt from a change of heading. Turning +x by the tilt must
        // land on the slope, with y staying at 0.
        quatRotateVector(turned, tilt, {1, 0, 0});
        EXPECT_NEAR(turned.x, slope.x, 1e-3f) << c.what;
        EXPECT_NEAR(turned.y, 0.0f, 1e-3f) << c.what;
        EXPECT_NEAR(turned.z, slope.z, 1e-3f) << c.what;
        const Vec3 now = at(*object);
        // Rise over run from the start, which is at height 0: 0.577 for 30 degrees. It also needs
        // the block to have moved, since 0 / 0 would fail the comparison.
        EXPECT_NEAR(now.z / (now.x - start.x), std::tan(c.climb * kDegrees), 1e-3f) << c.what;
        // The block goes before the markers because it keeps a reference to its target node.
        // Clearing both lists lets the next case reuse ids 11 and 12 and the route name.
        GameObjectManager::instance().destroyAll();
        markers.clear();
        groups.clear();
    }
}

TEST_F(SlidingBlockTest, SlidesEachRouteOnAHitAndRunsItsDoneScriptOnceAfterTheLast)
{
    marker(1, {1, 0, 0});
    marker(2, {2, 0, 0});
    marker(3, {2, 1, 0});
    route("First", {1, 2});
    route("second", {3});
    // The list mixes separators, stray blanks and letter case on purpose; "First" and "second"
    // must still be found, in the order written.
    GOBBlockSliding* object = block({{"speedStart", "3"},
                                     {"speedEnd", "3"},
                                     {"path", "first ;\tSECOND, unknown"},
                                     {"scriptOnDone", "blockDone"}});
    ASSERT_EQ(object->paths.size(), 2u) << "names without case, the unknown one skipped";
    EXPECT_EQ(GOBBlockSliding::of(object), object);
    EXPECT_FALSE(object->getCombatTarget()->isCharacter());

    hit(*object);
    // At speed 3 this covers at most 0.6 of the 1 unit to the second node, so the next hit arrives
    // in mid-slide.
    run(0.2f);
    ASSERT_TRUE(object->moving);
    const u32 node = object->nodeIndex;
    const f32 speed = object->speed;
    hit(*object);
    EXPECT_TRUE(object->moving) << "a hit while moving is ignored";
    EXPECT_EQ(object->nodeIndex, node);
    EXPECT_EQ(object->speed, speed);

    run(1.0f);
    EXPECT_FALSE(object->moving) << "the first route is done";
    EXPECT_EQ(object->pathIndex, 1u);
    // A node counts as reached from some distance, so the resting place is checked only to within
    // 0.4.
    EXPECT_NEAR(at(*object).x, 2.0f, 0.4f);
    EXPECT_EQ(object->targetNode.target(), markers[2].get()) << "the next route is prepared";
    // One route is still left, so the done script must not have run yet.
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{});

    hit(*object);
    run(1.0f);
    EXPECT_FALSE(object->moving);
    EXPECT_NEAR(at(*object).y, 1.0f, 0.4f);
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{"blockDone"});
    hit(*object);
    EXPECT_FALSE(object->moving) << "with no route left hits no longer start it";
    run(0.5f);
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{"blockDone"});
}

TEST_F(SlidingBlockTest, ARouteEndsAtANodeNoMarkerHas)
{
    marker(1, {2, 0, 0});
    marker(3, {2, 5, 0});
    // Marker 3 exists, so only the missing 99 can keep the block from going there.
    route("gap", {1, 99, 3});
    route("void", {98});
    GOBBlockSliding* object = block({{"speedStart", "3"}, {"speedEnd", "3"}, {"path", "void;gap"}});
    ASSERT_EQ(object->paths.size(), 2u);

    hit(*object);
    step();
    EXPECT_FALSE(object->moving) << "a route whose first node is missing ends at once";
    EXPECT_EQ(object->pathIndex, 1u);
    EXPECT_EQ(at(*object).x, 1.0f);
    EXPECT_TRUE(quatIsFinite(object->getOrientation()));

    hit(*object);
    // At speed 3 two seconds allow about 6 units, while marker 1 is only 1 away. Had the block
    // skipped the gap and gone on, y would show it.
    run(2.0f);
    EXPECT_FALSE(object->moving);
    // An index equal to the number of routes means that none is left.
    EXPECT_EQ(object->pathIndex, 2u);
    EXPECT_NEAR(at(*object).x, 2.0f, 0.4f);
    EXPECT_NEAR(at(*object).y, 0.0f, 0.4f) << "the node after the missing one is never visited";
}

TEST_F(SlidingBlockTest, SplitsItsPathNamesAtSeparatorsOnly)
{
    using Names = std::vector<std::string>;
    // Blanks beside a separator are dropped and empty pieces yield no name.
    EXPECT_EQ(GOBBlockSliding::splitPathNames("a; b,\tc ;;"), (Names{"a", "b", "c"}));
    EXPECT_EQ(GOBBlockSliding::splitPathNames(" a b"), (Names{" a b"})) << "one name as it stands";
    EXPECT_EQ(GOBBlockSliding::splitPathNames(""), Names{});
    EXPECT_EQ(GOBBlockSliding::splitPathNames(" ; ,\t"), Names{});
    const std::string longName(200, 'n');
    // A name keeps at most 127 characters. The other 73 are discarded up to the next separator and
    // do not become a second name, as the following check shows.
    EXPECT_EQ(GOBBlockSliding::splitPathNames(longName.c_str()), Names{std::string(127, 'n')});
    EXPECT_EQ(GOBBlockSliding::splitPathNames((longName + ",x").c_str()),
              (Names{std::string(127, 'n'), "x"}));

    // Route "a" is registered, so the padding alone makes the lookup fail.
    route("a", {});
    GOBBlockSliding* padded = block({{"path", " a"}, {"scriptOnDone", "never"}});
    EXPECT_TRUE(padded->paths.empty()) << "a padded single name names no route";
    hit(*padded);
    run(0.2f);
    EXPECT_FALSE(padded->moving) << "a block without a route is inert";
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{});
}

// One attack against one hitParam word. The flags are bit numbers in the attack's hittype, and
// withAttack false delivers the hit with a null attack.
struct FilterCase {
    const char* what;
    const char* hitParam;
    bool withAttack;
    std::vector<int> flags;
    bool starts;
};

TEST_F(SlidingBlockTest, StartsOnlyForTheAttacksItsHitParamAccepts)
{
    // "all" and unknown words take even a hit without attack data, while "normal" and "mana"
    // refuse it. "normal" is refused by any of bits 10, 11 and 36; "strong" accepts bit 11 and
    // "mana" bit 36.
    const FilterCase cases[] = {
        {"all, no attack data", "all", false, {}, true},
        {"unknown word: all", "Strong", false, {}, true},
        {"normal, no attack data", "normal", false, {}, false},
        {"normal, plain attack", "normal", true, {}, true},
        {"normal, flag 10", "normal", true, {10}, false},
        {"normal, flag 11", "normal", true, {11}, false},
        {"normal, flag 36", "normal", true, {36}, false},
        {"strong, flag 11", "strong", true, {11}, true},
        {"strong, plain attack", "strong", true, {}, false},
        {"mana, flag 36", "mana", true, {36}, true},
        {"mana, flag 11", "mana", true, {11}, false},
        {"mana, no attack data", "mana", false, {}, false},
    };
    marker(1, {5, 0, 0});
    route("r", {1});
    for (const FilterCase& c : cases) {
        GOBBlockSliding* object = block({{"path", "r"}, {"hitParam", c.hitParam}});
        CombatAttackData attack;
        // The 64-bit one is needed because bit 36 lies beyond a 32-bit int, where the shift would
        // be undefined.
        for (int flag : c.flags)
            attack.hittype |= u64(1) << flag;
        hit(*object, c.withAttack ? &attack : nullptr);
        // No step runs in between: the filter decides while the hit is being delivered.
        EXPECT_EQ(object->moving, c.starts) << c.what;
        GameObjectManager::instance().destroyAll();
    }
}

// The attacker's facing is given relative to the travel, and the angle at which the block starts
// refusing lies between 30 and 50 degrees.
struct DirectionCase {
    const char* what;
    bool attacker;
    f32 offDegrees; // the attacker's facing from the travel direction
    bool starts;
};

TEST_F(SlidingBlockTest, ADirectionalBlockStartsOnlyForAttackersFacingItsTravel)
{
    const DirectionCase cases[] = {
        {"straight along", true, 0.0f, true},
        {"30 degrees off", true, 30.0f, true},
        {"30 degrees off the other way", true, -30.0f, true},
        {"50 degrees off", true, 50.0f, false},
        {"facing back", true, 180.0f, false},
        {"no attacker", false, 0.0f, false},
    };
    marker(1, {5, 0, 0});
    route("r", {1});
    for (const DirectionCase& c : cases) {
        GOBBlockSliding* object = block({{"path", "r"}, {"hitDir", "directional"}});
        // Travel is +x, which is the Y axis turned by -90 degrees about Z.
        auto* owner = new Facing(aboutZ(-90.0f + c.offDegrees));
        // The manager takes over the owner, so destroyAll at the end of the case removes it
        // together with the block.
        GameObjectManager::instance().adopt(owner);
        AttackerObject attacker;
        attacker.owner.set(owner);
        // Without an attacker there is no facing to compare, and the directional block stays
        // still.
        hit(*object, nullptr, c.attacker ? &attacker : nullptr);
        EXPECT_EQ(object->moving, c.starts) << c.what;
        GameObjectManager::instance().destroyAll();
    }
    // Facing exactly along the travel, whichever way it goes: a cosine that rounds past 1 still
    // passes.
    for (int degrees = 0; degrees < 360; degrees += 5) {
        const f32 a = f32(degrees) * kDegrees;
        markers.clear();
        groups.clear();
        // Four units from the block's default place in the direction under test: 90 degrees puts
        // the marker at (1, 4, 0).
        marker(2, Vec3{1, 0, 0} + Vec3{std::cos(a), std::sin(a), 0.0f} * 4.0f);
        route("around", {2});
        GOBBlockSliding* object = block({{"path", "around"}, {"hitDir", "directional"}});
        // Minus 90 because an unturned owner faces +y: for travel at 90 degrees the rotation is
        // the identity.
        auto* owner = new Facing(aboutZ(f32(degrees) - 90.0f));
        GameObjectManager::instance().adopt(owner);
        AttackerObject attacker;
        attacker.owner.set(owner);
        hit(*object, nullptr, &attacker);
        EXPECT_TRUE(object->moving) << degrees << " degrees";
        GameObjectManager::instance().destroyAll();
    }
}

TEST_F(SlidingBlockTest, JoinsTheStruckObjectsGroupAndAnswersForNoEffectOnlyWithoutOne)
{
    GOBBlockSliding* plain = block({});
    GameObjectManager::ObjectList members;
    ASSERT_TRUE(GameObjectManager::instance().copyGroup(GOBBlockSliding::kTargetGroup, members));
    EXPECT_EQ(members, GameObjectManager::ObjectList{plain});
    // With no effect the block's own instance is null, so asking about null matches it. Once it
    // has an effect, as below, null must no longer match.
    EXPECT_TRUE(plain->getCombatTarget()->isHeldBy(nullptr));
    EXPECT_TRUE(plain->ownsEffectInstance(nullptr));
    EXPECT_EQ(plain->getCombatTarget()->getOwner(), plain);
    EXPECT_EQ(plain->getCombatTarget()->team, GOBBlockSliding::kTargetTeam);

    GOBBlockSliding* lit = block({{"effectName", "fx/fx_spark"}});
    ASSERT_NE(lit->effectInstance(), nullptr);
    EXPECT_FALSE(lit->getCombatTarget()->isHeldBy(nullptr));
    EXPECT_TRUE(lit->ownsEffectInstance(lit->effectInstance()));
    EXPECT_FALSE(lit->ownsEffectInstance(nullptr));

    GameObjectManager::instance().destroyAll();
    // Emptied first, so that the check speaks for the group and not for the entries copied
    // earlier.
    members.clear();
    GameObjectManager::instance().copyGroup(GOBBlockSliding::kTargetGroup, members);
    EXPECT_TRUE(members.empty());
}

} // namespace
