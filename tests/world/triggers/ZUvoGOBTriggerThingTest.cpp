/*
 * Checks when a volume trigger fires and resets, and which phantom it builds from its placement
 * and properties. The reset tests move walkers in and out of a box at x = 5 by setting velocities
 * and stepping, then compare the `triggered` flag and the scripts run, where "entered" marks a
 * firing and "armed" a reset. The shape tests make a trigger and inspect its phantom without
 * stepping. The last fixture replaces the walkers by real fighting characters, whose bodies are
 * traced to their owners through query hooks that it installs and removes again.
 */
#include "world/triggers/ZUvoGOBTriggerThing.h"

#include "TriggerFixture.h"
#include "body/AnimatedThing.h"
#include "tests/script/commands/CommandFighters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using triggertest::boxAtFive;
using triggertest::Properties;
using triggertest::TriggerTest;

using Names = std::vector<std::string>;

class VolumeTriggerTest : public TriggerTest {
protected:
    // Adds both script names to every trigger, so scripts.ran() gives the full sequence of firings
    // and resets. A test that wants no scripts, or another shape, calls make() itself.
    ZUvoGOBTriggerThing* volume(const Properties& extra, const Matrix44& place = boxAtFive())
    {
        Properties properties = {
            {"triggerThingShape", "Box"}, {"onTriggered", "entered"}, {"onReset", "armed"}};
        properties.insert(properties.end(), extra.begin(), extra.end());
        return make<ZUvoGOBTriggerThing>(properties, place);
    }
};

// At 4 units a second and 60 steps a second, 75 steps bring the walker from x = 0 to x = 5, inside
// the box, and the 120 steps back take him to x = -3, well outside. The flag stays set after he
// has left, and "armed" is never run.
TEST_F(VolumeTriggerTest, ModeNoneFiresOnceForTheObjectsLife)
{
    ZUvoGOBTriggerThing* trigger = volume({{"resetMode", "none"}});
    walker({0, 0, 0.75f});
    setVelocity(0, {4, 0, 0});
    step(75); // in at about x = 3.5, out past 6.5
    EXPECT_TRUE(trigger->triggered);
    setVelocity(0, {-4, 0, 0});
    step(120); // back through it
    EXPECT_TRUE(trigger->triggered);
    EXPECT_EQ(scripts.ran(), Names{"entered"});
}

// The walker never moves, so the repeated firing comes from the timer alone. With a period of
// about 31 steps, firings near steps 0, 31, 62, 93 and 124 fit into the 130; the reset after the
// fifth would come only near step 154, so the list ends with "entered".
TEST_F(VolumeTriggerTest, TimedFiresAgainEveryTimeToResetWhileAPlayerStaysInside)
{
    ZUvoGOBTriggerThing* trigger = volume({{"resetMode", "TIMED"}, {"timeToReset", "0.5"}});
    walker({5, 0, 0.75f});
    std::vector<int> fired; // the steps in which it fired
    bool was = false;
    for (int i = 0; i < 130; ++i) {
        step();
        // Counts only the change from clear to set. This works because a reset and the next firing
        // fall into different steps, so the flag is seen clear in between.
        if (trigger->triggered && !was)
            fired.push_back(i);
        was = trigger->triggered;
    }
    ASSERT_EQ(fired.size(), 5u);
    // Reset after 0.5 s (30 steps), fired again in the step after.
    for (size_t i = 1; i < fired.size(); ++i)
        EXPECT_NEAR(fired[i] - fired[i - 1], 31, 1) << i;
    EXPECT_EQ(scripts.ran(), (Names{"entered", "armed", "entered", "armed", "entered", "armed", "entered",
                                    "armed", "entered"}));
}

// Without `timeToReset` the timed mode acts like a single firing: two seconds with a player inside
// bring neither a reset nor a second "entered".
TEST_F(VolumeTriggerTest, TimedWithoutATimeNeverResets)
{
    ZUvoGOBTriggerThing* trigger = volume({{"resetMode", "timed"}});
    walker({5, 0, 0.75f});
    step(120);
    EXPECT_TRUE(trigger->triggered);
    EXPECT_EQ(scripts.ran(), Names{"entered"});
}

// Walkers are numbered in the order they are made, which is the index setVelocity() takes. The box
// ends at y = -1 and 1, and 40 steps at 4 units a second cover about 2.67 units: the first goes
// from -0.5 to -3.17 and keeps walking away, the second from 0.5 to 3.17 and later back to 0.5.
TEST_F(VolumeTriggerTest, CollisionModeStaysFiredUntilTheLastPlayerHasLeft)
{
    ZUvoGOBTriggerThing* trigger = volume({{"resetMode", "Collision"}});
    walker({5, -0.5f, 0.75f});
    walker({5, 0.5f, 0.75f});
    step(5);
    EXPECT_TRUE(trigger->triggered);
    setVelocity(0, {0, -4, 0}); // the first walks out
    step(40);
    EXPECT_TRUE(trigger->triggered) << "the second is still inside";
    setVelocity(1, {0, 4, 0}); // and then the second
    step(40);
    EXPECT_FALSE(trigger->triggered);
    setVelocity(1, {0, -4, 0}); // the second comes back
    step(40);
    EXPECT_TRUE(trigger->triggered);
    EXPECT_EQ(scripts.ran(), (Names{"entered", "armed", "entered"}));
}

TEST_F(VolumeTriggerTest, WithoutScriptNamesTheStateStillChanges)
{
    // Made without volume(), which would add the script names. The flag has to follow the player
    // even when there is no script to start.
    ZUvoGOBTriggerThing* trigger =
        make<ZUvoGOBTriggerThing>({{"triggerThingShape", "box"}, {"resetMode", "collision"}}, boxAtFive());
    walker({5, 0, 0.75f});
    step(3);
    EXPECT_TRUE(trigger->triggered);
    // One second at 4 units a second takes him from x = 5 to x = 9, past the box's edge at 6.
    setVelocity(0, {4, 0, 0});
    step(60);
    EXPECT_FALSE(trigger->triggered);
    EXPECT_EQ(scripts.ran(), Names{});
}

TEST_F(VolumeTriggerTest, OnlyPlayersSetItOff)
{
    ZUvoGOBTriggerThing* trigger = volume({});
    // Cleared before the first step, so the trigger never meets this walker as a player.
    walker({5, 0, 0.75f}).body.character.player = false; // an enemy or another character
    step(30);
    EXPECT_FALSE(trigger->triggered);
}

// An empty or unknown shape name still gives a trigger with its `phantom` member set, but that
// holds no physics phantom, so the walker standing at the box's place is never sensed.
TEST_F(VolumeTriggerTest, AnUnknownShapeIsInert)
{
    for (const char* shape : {"", "Cone"}) {
        ZUvoGOBTriggerThing* trigger = make<ZUvoGOBTriggerThing>(
            {{"triggerThingShape", shape}, {"onTriggered", "entered"}}, boxAtFive());
        EXPECT_EQ(trigger->phantom->phantom, nullptr) << shape;
    }
    walker({5, 0, 0.75f});
    step(10);
    EXPECT_EQ(scripts.ran(), Names{});
}

// The phantom's shape and placement from the placement and the overrides.
struct ShapeCase {
    const char* what;
    Properties properties;
    Matrix44 place;
    phys::ShapeKind shape;
    Vec3 size;   // box: half extents; capsule: radius, half length; sphere: radius
    Vec3 centre; // the phantom's position
    // The trigger's own sizes after the overrides, kept as full sizes even where the shape uses
    // halves: a box with dims 6, 3, 4 has half extents 3, 1.5, 2.
    Vec3 dims;
};

class VolumeShape : public VolumeTriggerTest, public testing::WithParamInterface<ShapeCase> {};

// Only the parts of `size` that the shape has are compared: all three for a box, x for a sphere, x
// and y for a capsule. The zeros that fill the rest of a case are never checked.
TEST_P(VolumeShape, FollowsThePlacementAndTheOverrides)
{
    const ShapeCase& c = GetParam();
    ZUvoGOBTriggerThing* trigger = make<ZUvoGOBTriggerThing>(c.properties, c.place);
    const phys::Phantom* phantom = trigger->phantom->phantom;
    ASSERT_NE(phantom, nullptr);
    ASSERT_EQ(phantom->shape().kind(), c.shape);
    if (c.shape == phys::SHAPE_BOX) {
        EXPECT_NEAR(phantom->shape().halfExtents().x, c.size.x, 1e-5f);
        EXPECT_NEAR(phantom->shape().halfExtents().y, c.size.y, 1e-5f);
        EXPECT_NEAR(phantom->shape().halfExtents().z, c.size.z, 1e-5f);
    } else {
        EXPECT_NEAR(phantom->shape().radius(), c.size.x, 1e-5f);
    }
    // The capsule lies along Z around its centre, so an end point's distance from the centre is
    // the half length. The sign is dropped because either end may be the first vertex.
    if (c.shape == phys::SHAPE_CAPSULE)
        EXPECT_NEAR(std::fabs(phantom->shape().vertexA().z), c.size.y, 1e-5f);
    const phys::Transform t = phantom->transform();
    EXPECT_NEAR(t.translation.x, c.centre.x, 1e-5f);
    EXPECT_NEAR(t.translation.y, c.centre.y, 1e-5f);
    EXPECT_NEAR(t.translation.z, c.centre.z, 1e-5f);
    EXPECT_NEAR(trigger->dims.x, c.dims.x, 1e-5f);
    EXPECT_NEAR(trigger->dims.y, c.dims.y, 1e-5f);
    EXPECT_NEAR(trigger->dims.z, c.dims.z, 1e-5f);
}

// The rows keep length 1, so the tilt changes no size. It does tell the two Z axes apart: an
// offset of 2 along the box's own Z row would land at (0, -1.2, 1.6), along the world's at (0, 0,
// 2).
const Matrix44 kTilted = placement({1, 0, 0}, {0, 0.8f, 0.6f}, {0, -0.6f, 0.8f}, {0, 0, 0}); // about X

// An override replaces only its own axis; the others keep the lengths of the matrix rows. The
// capsule and the sphere take a whole size as their radius, not half of it: X size 2 gives radius
// 2, and Z size 3 gives a sphere of radius 3.
INSTANTIATE_TEST_SUITE_P(Cases, VolumeShape,
                         testing::Values(ShapeCase{"OnlyTheXOverride",
                                                   {{"triggerThingShape", "Box"}, {"dimOverride_X", "6"}},
                                                   placement({2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {1, 2, 3}),
                                                   phys::SHAPE_BOX,
                                                   {3, 1.5f, 2},
                                                   {1, 2, 3},
                                                   {6, 3, 4}},
                                         // The capsule: its radius the whole X size, its length the Z size.
                                         ShapeCase{"CylinderIsTheCapsule",
                                                   {{"triggerThingShape", "Cylinder"}},
                                                   placement({2, 0, 0}, {0, 2, 0}, {0, 0, 4}, {0, 0, 0}),
                                                   phys::SHAPE_CAPSULE,
                                                   {2, 2, 0},
                                                   {0, 0, 0},
                                                   {2, 2, 4}},
                                         ShapeCase{"SphereRadiusIsTheZSize",
                                                   {{"triggerThingShape", "sphere"}},
                                                   placement({1, 0, 0}, {0, 1, 0}, {0, 0, 3}, {0, 0, 0}),
                                                   phys::SHAPE_SPHERE,
                                                   {3, 0, 0},
                                                   {0, 0, 0},
                                                   {1, 1, 3}},
                                         ShapeCase{"OffsetRaisesAlongWorldZEvenTilted",
                                                   {{"triggerThingShape", "Box"}, {"offsetOverride_Z", "2"}},
                                                   kTilted,
                                                   phys::SHAPE_BOX,
                                                   {0.5f, 0.5f, 0.5f},
                                                   {0, 0, 2},
                                                   {1, 1, 1}}),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                             return std::string(info.param.what);
                         });

TEST_F(VolumeTriggerTest, NamesItsClassAndRecords)
{
    ZUvoGOBTriggerThing* trigger = volume({});
    EXPECT_STREQ(trigger->getTypeName(), "ZUvoGOBTriggerThing");
    EXPECT_STREQ(trigger->getClassRecord().baseName, "ZUvoGOBTriggerBase");
    EXPECT_STREQ(ZUvoGOBTriggerBase::classRecord().baseName, "ZUvoGameObject");
}

} // namespace

namespace {

// The fighting characters' own bodies, owned as the game's start-up arranges: the player's sets a
// volume off, another character's does not.
class FighterVolumeTest : public VolumeTriggerTest {
protected:
    // The script state that declare() is given was opened by the TriggerScene base. The hooks are
    // installed before a test makes any character, so each body can be traced to its owner from
    // the first step on.
    FighterVolumeTest()
    {
        fighters.declare(g_luaState);
        // A body without an owner, or with one that is not a ZUvo object, gives null. The
        // isZUvoObject() test has to come before the static_cast, which checks nothing itself.
        thingOwnerQueries().owner = [](const zym::Thing* thing) -> const GameObject* {
            fw::GameObjectBase* owner = nullptr;
            if (!GameObjectManager::instance().findOwnerOfThing(thing, owner) || !owner->isZUvoObject())
                return nullptr;
            return static_cast<zuvo::ZUvoGameObject*>(owner)->asGameObject();
        };
        thingOwnerQueries().isPlayer = [](const zym::Thing* thing) {
            return GameObjectManager::instance().isPlayerThing(thing);
        };
    }
    // The objects go first, while the fighters' data and the owner hooks are still in place. The
    // hooks are shared by the whole program, so they are set back to their defaults to keep them
    // out of later tests.
    ~FighterVolumeTest() override
    {
        GameObjectManager::instance().destroyAll();
        fighters.forget();
        thingOwnerQueries() = ThingOwnerQueries{};
    }
    commandfighters::CommandFighters fighters;
};

// Each character stands inside a volume of its own, 10 units apart, so the two flags cannot be
// mixed up. Three steps with both in place have to set off the player's volume and leave the other
// alone.
TEST_F(FighterVolumeTest, ThePlayersBodySetsItOffAndNoOtherCharactersDoes)
{
    ZUvoGOBTriggerThing* enemyVolume = volume({}, placement({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {-5, 0, 1}));
    ZUvoGOBTriggerThing* playerVolume = volume({});
    ASSERT_NE(commandfighters::CommandFighters::character("maiden", {-5, 0, 0}), nullptr);
    Combat* player = commandfighters::CommandFighters::player("walker", {5, 0, 0});
    ASSERT_NE(player, nullptr);
    step(3);
    EXPECT_TRUE(playerVolume->triggered);
    EXPECT_FALSE(enemyVolume->triggered);
}

} // namespace
