/*
 * Checks ragdolls against a real physics world: how bodies are paired with bones, which bodies are
 * simulated once the ragdoll is switched on, what they collide with, which velocities they get and
 * how they move their owner. A typical test builds a PhysicsLevel first, then a RagdollBody that
 * joins its world, switches the ragdoll to active or keyframed, ticks the level and compares
 * bodies with bones. The level has to exist before the body instance, since the ragdoll is made on
 * the current world. Script tables that choose bodies or share velocities come from small Lua
 * snippets run by the test.
 */
#include "body/Ragdoll.h"

#include "core/DebugOption.h"
#include "core/Quat.h"
#include "physics/PhysicsSettings.h"
#include "script/LuaRef.h"
#include "tests/body/RagdollFixtures.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/physics/ScriptTables.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace ragdolltest;

namespace {

Vec3 positionOf(const phys::RigidBody& body)
{
    const phys::Vec3 p = body.position();
    return {p.x, p.y, p.z};
}

Vec3 velocityOf(const phys::RigidBody& body)
{
    const phys::Vec3 v = body.linearVelocity();
    return {v.x, v.y, v.z};
}

void expectNear(const Vec3& actual, const Vec3& expected, f32 tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Compares pointers against the world's entity list, which is how the tests tell a ragdoll that is
// switched on from one that merely exists.
bool inKitWorld(const PhysicsLevel& level, const phys::RigidBody* body)
{
    const std::vector<phys::RigidBody*>& all = level.world->kitWorld()->entities();
    return std::find(all.begin(), all.end(), body) != all.end();
}

// The owner's side of the root-transform callbacks: a world transform that the ragdoll reads and
// moves.
struct TestOwner {
    // The context is the TestOwner that bind passed as this, so the owner must stay at the same
    // address for as long as the ragdoll may call back.
    static void get(Matrix44& out, void* context) { out = static_cast<TestOwner*>(context)->at; }
    static void set(const Matrix44& m, void* context)
    {
        auto* owner = static_cast<TestOwner*>(context);
        owner->at = m;
        // Counting the calls lets a test tell no report from a report that left the transform as
        // it was.
        ++owner->told;
    }
    void bind(Ragdoll& ragdoll) { ragdoll.setRootTransformCallbacks(get, set, this); }

    Matrix44 at = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    int told = 0;
};

// ---- Matching bodies to bones.

struct MatchCase {
    const char* name;
    std::vector<resbuild::BodyBoneDesc> bones;
    std::vector<std::string> bodies;
    // Indices follow the order of the bodies list, which is also the order in which rig adds them
    // to the packfile.
    std::vector<int> bodyOfBone; // index in the system per bone; -1: none
};

const MatchCase kMatchCases[] = {
    {"a bone name in two body names takes the first",
     {bodytest::bone("arm", -1, 0, 0, 1)},
     {"forearm_body", "arm_body"},
     {0}},
    {"bones without a body are passed over",
     {bodytest::bone("hips", -1, 0, 0, 1), bodytest::bone("spine", 0, 0, 0, 0.3f),
      bodytest::bone("hand", 1, 0.2f, 0, 0)},
     {"hips_body", "hand_body"},
     {0, -1, 1}},
    // Two bones on one body make more slots than there are bodies.
    {"two bones can share a body",
     {bodytest::bone("arm", -1, 0, 0, 1), bodytest::bone("arm_l", 0, 0.2f, 0, 0)},
     {"arm_l_body"},
     {0, 0}},
    {"bodies naming no bone are left out",
     {bodytest::bone("hips", -1, 0, 0, 1)},
     {"tail_body", "hips_body"},
     {1}},
    {"an unnamed bone finds no body",
     {bodytest::bone("", -1, 0, 0, 1), bodytest::bone("hips", 0, 0, 0, 0.3f)},
     {"hips_body"},
     {-1, 0}},
};

class RagdollMatching : public testing::TestWithParam<MatchCase> {};

// The match is by substring, and the order of the bodies decides between several candidates: "arm"
// is inside "forearm_body", so that body wins over "arm_body" when it comes first. A body can be
// found by more than one bone, and a bone with an empty name must not match although an empty
// string is part of every name.
TEST_P(RagdollMatching, FindsEachBoneTheFirstBodyWhoseNameHoldsItsName)
{
    const MatchCase& c = GetParam();
    PhysicsLevel level(PhysicsLevel::floorDesc());
    RagdollBody live(rig(c.bones, c.bodies));
    ASSERT_NE(live.instance.ragdoll, nullptr) << c.name;
    Ragdoll& ragdoll = live.ragdoll();
    const std::vector<phys::RigidBody*>& system =
        level.world->findSystem(PhysicsOwnerKey(&live.instance))->system->rigidBodies();
    // Counts bones that have a body, not distinct bodies. With "arm" and "arm_l" both on
    // "arm_l_body" it reaches 2 while bodyCount is 1; with an unused "tail_body" it is 1 while
    // bodyCount is 2.
    int matched = 0;
    for (std::size_t j = 0; j < c.bones.size(); ++j) {
        const int index = c.bodyOfBone[j];
        EXPECT_EQ(ragdoll.bodyOfBone(int(j)), index < 0 ? nullptr : system[std::size_t(index)])
            << c.name << ", bone " << j;
        matched += index >= 0;
    }
    EXPECT_EQ(ragdoll.slotCount(), matched) << c.name;
    EXPECT_EQ(ragdoll.bodyCount, int(c.bodies.size())) << c.name;
    // Every array is walked by slot and by bone: a few active ticks read them all.
    ragdoll.activate(nullptr);
    level.tick(3);
    for (std::size_t j = 0; j < c.bones.size(); ++j)
        EXPECT_TRUE(std::isfinite(live.bonePosition(int(j)).z)) << c.name << ", bone " << j;
}

INSTANTIATE_TEST_SUITE_P(Names, RagdollMatching, testing::ValuesIn(kMatchCases), caseNameOf<MatchCase>);

// There are two ways to have no ragdoll: no resource bytes at all, and a packfile that holds a
// body but groups it into no system. Both must leave the instance without a ragdoll and the world
// without a system under that instance's key.
TEST(Ragdoll, ABodyWithoutARagdollSystemGetsNone)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    resbuild::BodyDescription none = chain({"hips"});
    none.ragdoll.clear();
    resbuild::BodyDescription empty = chain({"hips"});
    resbuild::PhysicsPackfile noSystem;
    // The name would match the bone, so only the absent system can be the reason that no ragdoll
    // is made.
    noSystem.addBody("hips_body", noSystem.addBox(0.1f, 0.1f, 0.1f), phys::MOTION_DYNAMIC, 0, 0, 0);
    empty.ragdoll = resbuild::writePhysicsResource(noSystem).bytes();
    for (const resbuild::BodyDescription* description : {&none, &empty}) {
        RagdollBody live(*description);
        EXPECT_EQ(live.instance.ragdoll, nullptr);
        EXPECT_EQ(level.world->findSystem(PhysicsOwnerKey(&live.instance)), nullptr);
    }
}

TEST(Ragdoll, EachRagdollHasASystemGroupOfItsOwnOnTheRagdollLayer)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    RagdollBody first(chain({"hips", "spine"}));
    RagdollBody second(chain({"hips"}));
    const phys::RigidBody& a0 = *first.body(0);
    const phys::RigidBody& a1 = *first.body(1);
    const phys::RigidBody& b0 = *second.body(0);
    for (const phys::RigidBody* body : {&a0, &a1, &b0}) {
        // The low 16 bits of the filter hold the layer and the high 16 bits the system group,
        // which must not be zero here.
        EXPECT_EQ(body->collisionFilterInfo() & 0xFFFF, u32(kLayerRagdoll));
        EXPECT_NE(body->collisionFilterInfo() >> 16, 0u);
        EXPECT_EQ(body->maxLinearVelocity(), kRagdollMaxLinearVelocity);
        EXPECT_EQ(body->getProperty(PROPERTY_RAGDOLL_PENETRATION), 0u);
    }
    EXPECT_EQ(Ragdoll::ofBody(a1), &first.ragdoll());
    EXPECT_EQ(Ragdoll::ownerOfBody(b0), &second.instance);
    EXPECT_EQ(a0.collisionFilterInfo(), a1.collisionFilterInfo());
    // The layer is the same for all three bodies, so a difference can only come from the group
    // half.
    EXPECT_NE(a0.collisionFilterInfo(), b0.collisionFilterInfo());
    const phys::World& world = *level.world->kitWorld();
    EXPECT_FALSE(world.collides(a0, a1)); // one ragdoll's bodies
    EXPECT_FALSE(world.collides(a0, b0)); // two ragdolls
    EXPECT_TRUE(world.collides(a0, *level.system->rigidBodies()[0]));
    // Creating the ragdoll registers its system with the level but does not add its bodies to the
    // simulated world; activation does that.
    EXPECT_FALSE(inKitWorld(level, &a0)); // until it is switched on
    EXPECT_EQ(first.instance.ragdoll, &first.ragdoll());
}

// ---- Activation.

struct SelectionCase {
    const char* name;
    const char* script; // defines t, or globals
    bool passTable;     // t, else the globals
    // One flag per slot, in the order hips, spine, head: 1 for simulated, 0 for a body that stays
    // with the animation.
    std::vector<int> simulated;
};

// The tables are keyed by body name, not bone name. The two rows with both lists differ only in
// nesting: animatedBones beside ragdollBones has no effect, so hips_body stays simulated, while
// animatedBones inside ragdollBones takes hips_body out again and leaves nothing simulated.
const SelectionCase kSelectionCases[] = {
    {"no table and no lists simulates all", "", false, {1, 1, 1}},
    {"ragdollBones simulates what it lists true",
     "t = { ragdollBones = { spine_body = true } }",
     true,
     {0, 1, 0}},
    {"an entry that is false is not listed",
     "t = { ragdollBones = { spine_body = false } }",
     true,
     {0, 0, 0}},
    {"animatedBones simulates all it does not list",
     "t = { animatedBones = { spine_body = true } }",
     true,
     {1, 0, 1}},
    {"a table with neither simulates all", "t = { other = 1 }", true, {1, 1, 1}},
    {"animatedBones beside ragdollBones is not read",
     "t = { ragdollBones = { hips_body = true }, animatedBones = { hips_body = true } }",
     true,
     {1, 0, 0}},
    {"animatedBones is looked up inside ragdollBones",
     "t = { ragdollBones = { hips_body = true, animatedBones = { hips_body = true } } }",
     true,
     {0, 0, 0}},
    {"the globals stand in for a missing table", "ragdollBones = { head_body = true }", false, {0, 0, 1}},
};

class RagdollSelection : public testing::TestWithParam<SelectionCase> {};

TEST_P(RagdollSelection, ChoosesTheSimulatedBodies)
{
    const SelectionCase& c = GetParam();
    PhysicsLevel level(PhysicsLevel::floorDesc());
    ScriptTables tables(c.script);
    RagdollBody live(chain({"hips", "spine", "head"}));
    const LuaRef table = LuaRef::fromGlobalPath("t");
    // Passing null makes the ragdoll look for the lists among the globals. In the first row the
    // script defines nothing there, so every body is simulated.
    live.ragdoll().activate(c.passTable ? &table : nullptr);
    EXPECT_EQ(live.ragdoll().currentState(), RAGDOLL_ACTIVE);
    for (int m = 0; m < 3; ++m)
        EXPECT_EQ(live.ragdoll().isSimulated(m), c.simulated[std::size_t(m)] != 0)
            << c.name << ", slot " << m;
    // This holds in the rows where hips is not simulated too: an active ragdoll puts its animated
    // bodies into the world as well.
    EXPECT_TRUE(inKitWorld(level, live.body(0))) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Tables, RagdollSelection, testing::ValuesIn(kSelectionCases),
                         caseNameOf<SelectionCase>);

TEST(Ragdoll, OnlyTheListedBodyFallsWhileTheOthersFollowTheAnimation)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    ScriptTables tables("t = { ragdollBones = { spine_body = true } }");
    RagdollBody live(chain({"hips", "spine", "head"}, 2.0f));
    level.tick(2);
    const LuaRef table = LuaRef::fromGlobalPath("t");
    live.ragdoll().activate(&table);
    // 30 ticks of 0.02 move the animated bones 0.6 along x, the value checked at the end.
    const Vec3 step = {0.02f, 0, 0};
    for (int t = 0; t < 30; ++t) {
        for (int bone = 0; bone < 3; ++bone)
            live.moveBone(bone, step);
        level.tick();
    }
    // The spine starts at 2.0 + 0.3 = 2.3 and has to drop by more than one unit, far more than any
    // tolerance, to count as falling.
    EXPECT_LT(positionOf(*live.body(1)).z, 2.3f - 1.0f);                     // half a second of falling
    EXPECT_NEAR(live.bonePosition(1).z, positionOf(*live.body(1)).z, 1e-4f); // the body drives its bone
    for (int bone : {0, 2}) {
        // No owner is bound in this test, so bone positions in the model and body positions in the
        // world can be compared directly.
        expectNear(positionOf(*live.body(bone)), live.bonePosition(bone), 1e-4f, "animated body");
        EXPECT_NEAR(live.bonePosition(bone).x, 0.6f, 1e-4f);
    }
}

// The second activate passes a table that lists only hips_body. Had it been read, the spine would
// no longer be simulated. Likewise setKeyframed on an active ragdoll may only store its scale: the
// state stays active and the bodies stay dynamic.
TEST(Ragdoll, ASecondSwitchWhileOnChangesNothingButTheScale)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    ScriptTables tables("t = { ragdollBones = { hips_body = true } }");
    RagdollBody live(chain({"hips", "spine"}));
    Ragdoll& ragdoll = live.ragdoll();
    ragdoll.activate(nullptr);
    // The flag stays up from activate until the next tick clears it, so the check after the second
    // activate shows that the call did not start the ragdoll anew.
    EXPECT_EQ(ragdoll.justActivated, 1);
    level.tick();
    EXPECT_EQ(ragdoll.justActivated, 0);
    const LuaRef table = LuaRef::fromGlobalPath("t");
    ragdoll.activate(&table);
    EXPECT_EQ(ragdoll.justActivated, 0);
    EXPECT_TRUE(ragdoll.isSimulated(1));
    ragdoll.setKeyframed(2.0f);
    EXPECT_EQ(ragdoll.scale, 2.0f);
    EXPECT_EQ(ragdoll.currentState(), RAGDOLL_ACTIVE);
    EXPECT_EQ(live.body(1)->motionType(), phys::MOTION_DYNAMIC);
}

// A ragdoll that starts inside the floor: its body there passes out through it when the ragdoll
// has more bodies, and is pushed out when it is the only one.
struct OverlapCase {
    const char* name;
    std::vector<std::string> bones;
    bool passesThrough;
};

const OverlapCase kOverlapCases[] = {
    {"two bodies", {"hips", "spine"}, true},
    {"one body", {"hips"}, false},
};

class RagdollOverlap : public testing::TestWithParam<OverlapCase> {};

TEST_P(RagdollOverlap, ABodyInsideGeometryAtActivationPassesOutOfItUnlessItIsAlone)
{
    const OverlapCase& c = GetParam();
    PhysicsLevel level(PhysicsLevel::floorDesc()); // its top at z = 0
    // With base 0 the hips box reaches from -0.1 to 0.1 and so straddles the floor's top, while
    // the spine box, centred at 0.5, starts clear of it. The chain is not joined, so the two
    // bodies move independently.
    RagdollBody live(chain(c.bones, 0.0f, 0.5f));
    level.tick(2);
    live.ragdoll().activate(nullptr);
    level.tick();
    phys::RigidBody& inside = *live.body(0);
    if (c.passesThrough) {
        // The property marks a body that is passing through what it overlapped at activation. It
        // is read after a single tick, while the body is still inside the floor.
        EXPECT_GT(inside.getProperty(PROPERTY_RAGDOLL_PENETRATION), 0u) << c.name;
    }
    // Together with the tick above this makes 60, one second of simulation.
    level.tick(59);
    if (c.passesThrough) {
        EXPECT_LT(positionOf(inside).z, -1.0f) << c.name; // out through the floor's bottom
        EXPECT_NEAR(positionOf(*live.body(1)).z, kBodyHalfSize, 0.05f) << c.name; // landed on it
    } else {
        // A lone body has to come to rest above the floor, with its centre over the surface and no
        // penetration mark left.
        EXPECT_GT(positionOf(inside).z, 0.0f) << c.name;
        EXPECT_EQ(inside.getProperty(PROPERTY_RAGDOLL_PENETRATION), 0u) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, RagdollOverlap, testing::ValuesIn(kOverlapCases), caseNameOf<OverlapCase>);

// A one-body ragdoll dropped onto a crate lying on the floor: it passes through loose bodies of
// object systems (layers 3 and 4) and lands on everything else.
struct CrateCase {
    const char* name;
    u32 filter;
    u32 motion;
    bool landsOnCrate;
};

// The layer alone does not decide. On the object system layer the ragdoll passes through dynamic
// and fixed bodies but lands on a keyframed one, and a dynamic body with filter 0 is solid to it.
const CrateCase kCrateCases[] = {
    {"a plain dynamic body", 0, phys::MOTION_DYNAMIC, true},
    {"an object system's body", kLayerObjectSystem, phys::MOTION_DYNAMIC, false},
    {"a constrained object system's body", kLayerConstrainedObject, phys::MOTION_DYNAMIC, false},
    {"an object system's fixed body", kLayerObjectSystem, phys::MOTION_FIXED, false},
    {"an object system's keyframed body", kLayerObjectSystem, phys::MOTION_KEYFRAMED, true},
};

class RagdollCrate : public testing::TestWithParam<CrateCase> {};

TEST_P(RagdollCrate, PassesThroughLooseObjectBodiesOnly)
{
    const CrateCase& c = GetParam();
    resbuild::PhysicsPackfile recipe = PhysicsLevel::floorDesc();
    // The existing system is dropped so that the one added below can hold the floor and the crate
    // together.
    recipe.systems.clear();
    // The box takes half sizes, so with its centre at 0.25 the crate reaches from the floor at 0
    // up to 0.5.
    const u32 crate = recipe.addBody("crate", recipe.addBox(1, 1, 0.25f), c.motion, 0, 0, 0.25f, 50);
    recipe.bodies[crate].collisionFilterInfo = c.filter;
    recipe.addSystemOfAll("level");
    PhysicsLevel level(recipe);
    RagdollBody live(chain({"hips"}, 1.5f));
    level.tick(2);
    live.ragdoll().activate(nullptr);
    level.tick(90);
    const f32 z = positionOf(*live.body(0)).z;
    if (c.landsOnCrate) {
        // Resting on the crate puts the centre at 0.5 + 0.1 = 0.6. A body that went through rests
        // on the floor near 0.1, so the bound of 0.3 below separates the two outcomes.
        EXPECT_NEAR(z, 0.5f + kBodyHalfSize, 0.05f) << c.name;
    } else {
        EXPECT_LT(z, 0.3f) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Layers, RagdollCrate, testing::ValuesIn(kCrateCases), caseNameOf<CrateCase>);

// ---- Keyframed.

TEST(Ragdoll, KeyframedBodiesFollowTheBonesAndPushADynamicBox)
{
    resbuild::PhysicsPackfile recipe = PhysicsLevel::floorDesc();
    recipe.systems.clear();
    // The crate's near face is at 0.6 - 0.2 = 0.4, and the hips body starts with its front at 0.1,
    // so they are apart at first and meet as the bone moves.
    recipe.addBody("crate", recipe.addBox(0.2f, 0.2f, 0.2f), phys::MOTION_DYNAMIC, 0.6f, 0, 0.2f, 1);
    recipe.addSystemOfAll("level");
    PhysicsLevel level(recipe);
    // The floor comes first in the system, the added crate second.
    const phys::RigidBody& crate = *level.system->rigidBodies()[1];
    // At height 0.2 the body spans 0.1 to 0.3, clear of the floor and within the crate's height of
    // 0 to 0.4.
    RagdollBody live(chain({"hips"}, 0.2f));
    live.ragdoll().setKeyframed(1.0f);
    EXPECT_EQ(live.ragdoll().currentState(), RAGDOLL_KEYFRAMED);
    EXPECT_EQ(live.body(0)->motionType(), phys::MOTION_KEYFRAMED);
    EXPECT_TRUE(inKitWorld(level, live.body(0)));
    for (int t = 0; t < 60; ++t) {
        // 2/60 per tick at 60 ticks a second is 2 units a second. The body must carry this as a
        // real velocity, not just be placed anew each tick, and ends 2 units along x.
        live.moveBone(0, {2.0f / 60.0f, 0, 0});
        level.tick();
    }
    expectNear(positionOf(*live.body(0)), live.bonePosition(0), 1e-4f, "keyframed body");
    EXPECT_NEAR(velocityOf(*live.body(0)).x, 2.0f, 1e-3f);
    EXPECT_GT(positionOf(crate).x, 1.5f); // pushed ahead of the body
}

// ---- Velocities.

struct ProfileCase {
    const char* name;
    int bodies;
    const char* profile; // defines p; null: no table
    Vec3 velocity;
    std::vector<Vec3> expected; // per body; one entry: every body
};

// The velocity is a total that the bodies share by weight. In the third row b0_body has 300 and
// the unlisted b1_body counts as 100, so 8 splits into 8 * 300 / 400 = 6 and 8 * 100 / 400 = 2. In
// the last row the total 8 is first cut to 4, then halved. With a default of 0 the weights add up
// to nothing, and the result must be zero velocity rather than a division by zero.
const ProfileCase kProfileCases[] = {
    {"no table shares by the body count", 10, nullptr, {0, 0, 10}, {{0, 0, 1}}},
    {"a default of 0 stops every body", 3, "p = { default = 0 }", {0, 0, 10}, {{0, 0, 0}}},
    {"weights by body name", 2, "p = { b0_body = 300 }", {0, 0, 8}, {{0, 0, 6}, {0, 0, 2}}},
    {"maxvelocity caps the total first", 2, "p = { maxvelocity = 4 }", {0, 8, 0}, {{0, 2, 0}}},
};

class RagdollProfile : public testing::TestWithParam<ProfileCase> {};

TEST_P(RagdollProfile, SharesTheVelocityAmongTheBodies)
{
    const ProfileCase& c = GetParam();
    PhysicsLevel level(PhysicsLevel::floorDesc());
    ScriptTables tables(c.profile ? c.profile : "");
    std::vector<std::string> names;
    for (int i = 0; i < c.bodies; ++i)
        names.push_back("b" + std::to_string(i));
    RagdollBody live(chain(names));
    const LuaRef profile = LuaRef::fromGlobalPath("p");
    // The ragdoll was never activated and no tick follows, so the velocities read back are exactly
    // what the profile set.
    live.ragdoll().applyVelocityProfile(c.velocity, c.profile ? &profile : nullptr);
    for (int i = 0; i < c.bodies; ++i)
        expectNear(velocityOf(*live.body(i)), c.expected[c.expected.size() == 1 ? 0 : std::size_t(i)], 1e-5f,
                   c.name);
}

INSTANTIATE_TEST_SUITE_P(Profiles, RagdollProfile, testing::ValuesIn(kProfileCases), caseNameOf<ProfileCase>);

// The speed is what the body should have right after activation when its bone was moving at 25
// units a second: 10 with the clamp on, the full 25 with it off.
struct ClampCase {
    s32 option;
    f32 speed;
};

class RagdollClamp : public testing::TestWithParam<ClampCase> {};

TEST_P(RagdollClamp, TheClampOptionCapsTheSpeedAnActivatedBodyCarries)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    DebugOption& clamp = *ragdollClampOption();
    // The option is shared beyond this test, so its value is kept and put back straight after the
    // activation that reads it.
    const s32 was = clamp.value;
    clamp.value = GetParam().option;
    RagdollBody live(chain({"hips"}, 3.0f));
    level.tick(2);
    for (int t = 0; t < 5; ++t) {
        // Five ticks of steady motion at 25/60 each give the animation a speed of 25 units a
        // second for activation to pick up.
        live.moveBone(0, {25.0f / 60.0f, 0, 0});
        level.tick();
    }
    live.ragdoll().activate(nullptr);
    clamp.value = was;
    // The length and the x component must both equal the expected speed, which leaves nothing
    // along y or z: the clamp shortens the velocity without turning it.
    EXPECT_NEAR(phys::length(live.body(0)->linearVelocity()), GetParam().speed, 1e-3f);
    EXPECT_NEAR(velocityOf(*live.body(0)).x, GetParam().speed, 1e-3f); // along the animation
}

INSTANTIATE_TEST_SUITE_P(Option, RagdollClamp, testing::Values(ClampCase{1, 10.0f}, ClampCase{0, 25.0f}));

TEST(Ragdoll, AnEarlyActivationPlacesBodiesWithoutVelocity)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    level.tick(2); // the simulation has a step
    // The false leaves the instance without its bind pose, and no tick follows before activation,
    // so there is no earlier bone motion from which to take a velocity.
    RagdollBody live(chain({"hips", "spine"}), false);
    live.ragdoll().activate(nullptr);
    for (int bone = 0; bone < 2; ++bone) {
        // The tolerance is 0: the velocity must be exactly zero, not merely small.
        expectNear(velocityOf(*live.body(bone)), {0, 0, 0}, 0.0f, "linear");
        const phys::Vec3 spin = live.body(bone)->angularVelocity();
        expectNear({spin.x, spin.y, spin.z}, {0, 0, 0}, 0.0f, "angular");
    }
}

// ---- The owner's root.

TEST(Ragdoll, ASimulatedRootBodyCarriesTheOwnerAndTheOtherBonesHangFromIt)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    RagdollBody live(chain({"hips", "spine"}, 2.0f));
    TestOwner owner;
    owner.at.setRow(3, {4, 0, 0});
    owner.bind(live.ragdoll());
    level.tick(2);
    // Until activation the body stays where the packfile put it, at the origin, even though the
    // bone is at height 2 and the owner at x = 4.
    expectNear(positionOf(*live.body(0)), {0, 0, 0}, 1e-6f, "still off");
    live.ragdoll().activate(nullptr);
    // The owner's (4, 0, 0) plus the hips bone's (0, 0, 2) gives (4, 0, 2).
    expectNear(positionOf(*live.body(0)), {4, 0, 2}, 1e-5f, "placed in the owner's frame");
    level.tick(20);
    // The owner is told once per tick and not by activate itself, or the count would be 21.
    EXPECT_EQ(owner.told, 20);
    expectNear(owner.at.row(3), positionOf(*live.body(0)), 1e-5f, "owner on the root body");
    EXPECT_LT(owner.at.row(3).z, 1.9f);
    expectNear(live.bonePosition(0), {0, 0, 0}, 1e-6f, "root bone at the owner");
    // With no rotation the offset between the bodies in the world equals the offset in the owner's
    // frame, so a plain difference is enough.
    const Vec3 apart = positionOf(*live.body(1)) - positionOf(*live.body(0));
    expectNear(live.bonePosition(1), apart, 1e-4f, "spine relative to the root"); // no rotation yet
}

struct ReportCase {
    const char* name;
    bool activeFirst;
    bool report;
    bool told;
};

const ReportCase kReportCases[] = {
    {"active, reporting", true, true, true},
    {"active, silent", true, false, false},
    {"keyframed, reporting", false, true, false},
};

class RagdollDeactivation : public testing::TestWithParam<ReportCase> {};

// Only the spine is simulated, so the hips body follows its bone and the root does not carry the
// owner during the ticks. That keeps the count at 0 until deactivate, and any call counted here is
// its report.
TEST_P(RagdollDeactivation, LeavesTheWorldAndReportsTheFirstBodyOnlyFromActive)
{
    const ReportCase& c = GetParam();
    PhysicsLevel level(PhysicsLevel::floorDesc());
    ScriptTables tables("t = { ragdollBones = { spine_body = true } }"); // the owner stays put
    RagdollBody live(chain({"hips", "spine"}, 2.0f));
    TestOwner owner;
    owner.bind(live.ragdoll());
    level.tick(2);
    const LuaRef table = LuaRef::fromGlobalPath("t");
    if (c.activeFirst)
        live.ragdoll().activate(&table);
    else
        live.ragdoll().setKeyframed(1.0f);
    for (int t = 0; t < 10; ++t) {
        // Moves the hips 0.5 along x over the ten ticks, so the reported place differs from the
        // bind pose as well as from the owner's starting transform.
        live.moveBone(0, {0.05f, 0, 0});
        level.tick();
    }
    // Read before deactivate, since the call takes the body out of the world.
    const Vec3 first = positionOf(*live.body(0));
    live.ragdoll().deactivate(c.report);
    EXPECT_EQ(live.ragdoll().currentState(), RAGDOLL_OFF) << c.name;
    EXPECT_FALSE(inKitWorld(level, live.body(0))) << c.name;
    EXPECT_FALSE(live.ragdoll().isSimulated(1)) << c.name;
    EXPECT_EQ(owner.told, c.told ? 1 : 0) << c.name;
    if (c.told) {
        expectNear(owner.at.row(3), first, 1e-6f, c.name);
    }
    // The ragdoll is already off, so a second call must not report again even when asked to.
    live.ragdoll().deactivate(c.report);
    EXPECT_EQ(owner.told, c.told ? 1 : 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(States, RagdollDeactivation, testing::ValuesIn(kReportCases),
                         caseNameOf<ReportCase>);

TEST(Ragdoll, BonesWithoutBodiesKeepTheirBindOffsets)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    // The root has no body: it follows the owner's root by its bind pose; the hand hangs from
    // the hips as in the bind pose.
    RagdollBody live(rig({bodytest::bone("origin", -1, 0, 0, 0.5f), bodytest::bone("hips", 0, 0, 0, 1.5f),
                          bodytest::bone("hand", 1, 0.2f, 0, 0)},
                         {"hips_body"}));
    level.tick(2);
    live.ragdoll().activate(nullptr);
    level.tick(30);
    expectNear(live.bonePosition(0), {0, 0, 0.5f}, 1e-5f, "origin");
    const Matrix44& hips = live.instance.poses[1].model;
    // The hips bind at 0.5 + 1.5 = 2.0 in the model, so being under 1.5 means they fell at least
    // half a unit while the origin bone stayed put.
    EXPECT_LT(hips.row(3).z, 1.5f);
    Vec3 hand;
    // The bind offset goes through the whole hips matrix, so the check still holds if the hips
    // have turned.
    transformPoint3(hand, hips, {0.2f, 0, 0});
    expectNear(live.bonePosition(2), hand, 1e-5f, "hand");
}

// ---- Lifetime.

TEST(Ragdoll, ReleasingTheOwnerTakesTheRagdollOutOfTheWorld)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    auto live = std::make_unique<RagdollBody>(chain({"hips", "spine"}));
    live->ragdoll().activate(nullptr);
    level.tick();
    phys::RigidBody* body = live->body(0);
    // The extra reference keeps the body alive past the release of its ragdoll, so that its state
    // can still be examined.
    body->addReference();
    // Taken while the instance still exists; after the reset only the key is used for the lookup.
    const PhysicsOwnerKey key = PhysicsOwnerKey(&live->instance);
    live.reset();
    EXPECT_FALSE(inKitWorld(level, body));
    EXPECT_FALSE(body->hasProperty(PROPERTY_RAGDOLL));
    EXPECT_EQ(level.world->findSystem(key), nullptr);
    // The world goes on ticking without the ragdoll, so nothing registered for it may still be
    // called.
    level.tick(); // the task went with it
    body->removeReference();
}

// Turns round the usual order of destruction: the level goes first, the body instance after it.
// Once detached, the ragdoll must accept each call without touching the lost world, and a request
// to become keyframed leaves it off. The release at the end of the test runs in this state too.
TEST(Ragdoll, ARagdollOutlivingItsWorldLeavesItAlone)
{
    auto level = std::make_unique<PhysicsLevel>(PhysicsLevel::floorDesc());
    RagdollBody live(chain({"hips", "spine"}));
    live.ragdoll().activate(nullptr);
    level->tick(3);
    level.reset();
    EXPECT_TRUE(live.ragdoll().isDetached());
    live.ragdoll().deactivate(true);
    live.ragdoll().setKeyframed(1.0f);
    live.ragdoll().applyVelocityProfile({0, 0, 1}, nullptr);
    EXPECT_EQ(live.ragdoll().currentState(), RAGDOLL_OFF);
}

} // namespace
