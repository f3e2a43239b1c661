/*
 * Drives a physics world through its public calls and checks what a caller can see: positions,
 * velocities, reference counts and the calls that listeners get. Tests that need a world build a
 * Scene, put bodies in it, advance it in steps of fixed length and read the bodies back. Body
 * pointers handed out by the Scene are borrowed from the world, so a test that still needs a body
 * after it leaves takes a reference of its own first. Listeners are registered by address, so they
 * either are declared before the Scene and outlive the world, or are taken off again before the
 * test ends. Shapes, bodies, phantoms, actions and filters start with one reference that belongs
 * to whoever created them.
 */
#include "platform/physics/World.h"

#include "platform/physics/Action.h"

#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace phys;

namespace {

// The step that run() counts in, so a time given in seconds becomes a whole number of these: 0.1 s
// is 6 steps and 1 s is 60.
constexpr float kStep = 1.0f / 60.0f;

struct Scene {
    explicit Scene(const WorldInfo& info = WorldInfo{})
    {
        world.adopt(World::create(info));
        GroupFilter* filter = new GroupFilter;
        world->setCollisionFilter(filter);
        // The world has its own hold on the filter by now, so the creation reference goes; tests
        // reach the filter again through collisionFilter().
        filter->removeReference();
    }

    // Uses up the caller's reference to the shape, which must not be null. A test that wants to
    // keep the shape adds a reference before the call. The pointer returned is borrowed, because
    // the creation reference is dropped once the world has the body.
    RigidBody* addBody(Shape* shape, Vec3 position, std::int32_t motion, std::uint32_t filterInfo = 0)
    {
        RigidBodyInfo info;
        info.shape = shape;
        info.position = position;
        info.motionType = motion;
        info.collisionFilterInfo = filterInfo;
        // Without bounce, a dropped body settles at once, which the checks of resting heights and
        // speeds rely on.
        info.restitution = 0.0f;
        RigidBody* body = RigidBody::create(info);
        shape->removeReference();
        world->addEntity(body);
        body->removeReference();
        return body;
    }
    // A half height of 0.5 centred at -0.5 puts the top face at z = 0, so a ball of radius 0.5
    // rests with its centre at z = 0.5. The underside is at z = -1.
    RigidBody* addGround(std::uint32_t filterInfo = 0)
    {
        return addBody(Shape::createBox({20, 20, 0.5f}), {0, 0, -0.5f}, MOTION_FIXED, filterInfo);
    }
    void run(float seconds)
    {
        // Rounds to the nearest whole step. The quotient of two floats may come out just under the
        // number meant, for example 29.99 for half a second, and plain truncation would then lose
        // a step.
        for (int i = 0, n = int(seconds / kStep + 0.5f); i < n; ++i)
            world->step(kStep);
    }

    Ref<World> world;
};

TEST(PhysicsWorld, BodyFallsUnderGravityAndRestsOnBox)
{
    Scene scene;
    scene.addGround();
    RigidBody* ball = scene.addBody(Shape::createSphere(0.5f), {0, 0, 5}, MOTION_DYNAMIC);

    // These 30 steps end well before the ball lands. The exact height is 5 - 1.225 = 3.775; half a
    // step's travel at the final speed of 4.9 is about 0.04, which is the scale of error that the
    // tolerance of 0.05 allows for.
    scene.run(0.5f);
    // Free fall: 5 - g t^2 / 2, to within the integrator's first-order error.
    EXPECT_NEAR(ball->position().z, 5.0f - 0.5f * 9.8f * 0.25f, 0.05f);
    EXPECT_LT(ball->linearVelocity().z, -4.5f);

    // The fall from 5 to 0.5 takes just under a second, so by 3.5 s in all the ball has had more
    // than two seconds to settle on the ground.
    scene.run(3.0f);
    EXPECT_NEAR(ball->position().z, 0.5f, 0.03f);
    EXPECT_NEAR(ball->linearVelocity().z, 0.0f, 0.05f);
}

TEST(PhysicsWorld, DisabledLayersPassThroughEachOther)
{
    Scene scene;
    scene.addGround(GroupFilter::calcFilterInfo(2));
    // The ground is already in the world when the pair is switched off, but the ball is not, so
    // the two have never touched under the old rule.
    scene.world->collisionFilter()->disableCollisionsBetween(2, 5);
    RigidBody* ball =
        scene.addBody(Shape::createSphere(0.5f), {0, 0, 2}, MOTION_DYNAMIC, GroupFilter::calcFilterInfo(5));
    // Unhindered, the ball would drop about 11 units in this time. With the pair enabled it would
    // stop at 0.5, so a height under -1, the underside of the ground, shows it went through.
    scene.run(1.5f);
    EXPECT_LT(ball->position().z, -1.0f);
}

TEST(PhysicsWorld, ZeroOrNegativeStepAdvancesNothing)
{
    Scene scene;
    RigidBody* ball = scene.addBody(Shape::createSphere(0.5f), {0, 0, 5}, MOTION_DYNAMIC);
    // Neither call may move the body or count as a step, which is why the height is compared
    // exactly and not within a tolerance.
    scene.world->step(0.0f);
    scene.world->step(-1.0f);
    EXPECT_EQ(ball->position().z, 5.0f);
    EXPECT_EQ(scene.world->stepCount(), 0u);
}

struct FilterCase {
    std::uint32_t a;
    std::uint32_t b;
    // Expected for both orders of a and b, since the test asks the filter twice with the words
    // swapped.
    bool collides;
};

// Layer table {1 x 1 off}; groups are bits 16 up, sub-system ids bits 5-9, "do not collide with"
// bits 10-14.
const FilterCase kFilterCases[] = {
    {GroupFilter::calcFilterInfo(1), GroupFilter::calcFilterInfo(2), true},
    {GroupFilter::calcFilterInfo(1), GroupFilter::calcFilterInfo(1), false},
    {GroupFilter::calcFilterInfo(1, 3), GroupFilter::calcFilterInfo(1, 4),
     false}, // groups differ: layers decide
    {GroupFilter::calcFilterInfo(1, 3), GroupFilter::calcFilterInfo(1, 3), false}, // same group: ids decide
    {GroupFilter::calcFilterInfo(1, 3, 1, 2), GroupFilter::calcFilterInfo(1, 3, 2, 0),
     false}, // a won't meet id 2
    {GroupFilter::calcFilterInfo(1, 3, 2, 0), GroupFilter::calcFilterInfo(1, 3, 1, 2), false}, // either side
    {GroupFilter::calcFilterInfo(1, 3, 1, 3), GroupFilter::calcFilterInfo(1, 3, 2, 4), true},
    {GroupFilter::calcFilterInfo(2, 0, 1, 1), GroupFilter::calcFilterInfo(2, 0, 1, 1),
     true}, // group 0: layers only
};

class PhysicsGroupFilter : public testing::TestWithParam<FilterCase> {};

// Layer 1 is shut against itself, so rows that share group 3 and still collide show that the
// sub-system ids replace the layer table there: ids 1 and 2 that refuse 3 and 4 meet. In the last
// row both sides refuse id 1 and carry it, yet they collide, because group 0 leaves the choice to
// the layers.
TEST_P(PhysicsGroupFilter, DecidesByGroupThenLayer)
{
    GroupFilter* filter = new GroupFilter;
    filter->disableCollisionsBetween(1, 1);
    EXPECT_EQ(filter->isCollisionEnabled(GetParam().a, GetParam().b), GetParam().collides);
    EXPECT_EQ(filter->isCollisionEnabled(GetParam().b, GetParam().a), GetParam().collides);
    filter->removeReference();
}

INSTANTIATE_TEST_SUITE_P(Words, PhysicsGroupFilter, testing::ValuesIn(kFilterCases));

TEST(PhysicsGroupFilter, SystemGroupsCountFromOneAndLayersCanBeEnabledAgain)
{
    GroupFilter* filter = new GroupFilter;
    // Numbering starts at one because a group of 0 in a filter word means that the layers alone
    // decide.
    EXPECT_EQ(filter->getNewSystemGroup(), 1);
    EXPECT_EQ(filter->getNewSystemGroup(), 2);
    filter->disableCollisionsBetween(4, 7);
    // The plain numbers 7 and 4 are filter words with a layer and nothing above it. The order is
    // swapped between setting and asking, in both halves, to show that the table is symmetric.
    EXPECT_FALSE(filter->isCollisionEnabled(7, 4));
    filter->enableCollisionsBetween(7, 4);
    EXPECT_TRUE(filter->isCollisionEnabled(4, 7));
    filter->removeReference();
}

// Keeps the nearest exact hit among the broad-phase candidates, whatever their order.
struct ClosestCollector : BroadPhaseCastCollector {
    ClosestCollector(Vec3 from, Vec3 to) : from(from), to(to) {}
    // The same output is handed to the exact cast for each candidate, so a later hit has to beat
    // the one already there. The fraction returned tells the broad phase how far along the ray the
    // nearest hit lies so far.
    float addBroadPhaseHandle(const Collidable& collidable, int) override
    {
        // Counted before the exact cast, so this is the number of candidates offered, whether or
        // not the ray really hits them.
        ++handles;
        castRayAgainst(collidable, from, to, output);
        return output.hitFraction;
    }
    Vec3 from, to;
    RayCastOutput output;
    int handles = 0;
};

TEST(PhysicsWorld, BroadPhaseRayFindsTheNearerOfTwoSurfaces)
{
    Scene scene;
    // The farther box goes in first, so a collector that simply kept the first candidate in order
    // of insertion would give the wrong answer for the forward ray.
    RigidBody* far = scene.addBody(Shape::createBox({0.5f, 2, 2}), {6, 0, 0}, MOTION_FIXED);
    RigidBody* near = scene.addBody(Shape::createBox({0.5f, 2, 2}), {3, 0, 0}, MOTION_FIXED);
    ClosestCollector ray({0, 0, 0}, {10, 0, 0});
    scene.world->castRayBroadPhase(ray.from, ray.to, ray);
    EXPECT_EQ(ray.handles, 2);
    EXPECT_EQ(ray.output.rootCollidable, near);
    // The near box spans x from 2.5 to 3.5, and its front face lies 2.5 along a ray of 10, which
    // gives 0.25. The normal points back towards the start of the ray.
    EXPECT_NEAR(ray.output.hitFraction, 0.25f, 1e-3f);
    EXPECT_NEAR(ray.output.normal.x, -1.0f, 1e-3f);

    ClosestCollector back({10, 0, 0}, {0, 0, 0});
    scene.world->castRayBroadPhase(back.from, back.to, back);
    EXPECT_EQ(back.output.rootCollidable, far);
    // Coming from x = 10, the first face met is that of the far box at 6.5, which is 3.5 along the
    // ray.
    EXPECT_NEAR(back.output.hitFraction, 0.35f, 1e-3f);
}

TEST(PhysicsWorld, RayOfZeroLengthOffersNoCandidates)
{
    Scene scene;
    scene.addBody(Shape::createBox({1, 1, 1}), {0, 0, 0}, MOTION_FIXED);
    // The point lies inside the box, so an empty result comes from the ray having no length and
    // not from there being nothing near it.
    ClosestCollector ray({0, 0, 0}, {0, 0, 0});
    scene.world->castRayBroadPhase(ray.from, ray.to, ray);
    EXPECT_EQ(ray.handles, 0);
}

TEST(PhysicsWorld, PenetrationsOfAShapeFollowTheFilter)
{
    Scene scene;
    RigidBody* box =
        scene.addBody(Shape::createBox({1, 1, 1}), {0, 0, 0}, MOTION_FIXED, GroupFilter::calcFilterInfo(3));
    scene.addBody(Shape::createBox({1, 1, 1}), {10, 0, 0}, MOTION_FIXED);

    Shape* sphere = Shape::createSphere(0.5f);
    // The phantom serves as a query shape here and is never added to the world. With radius 0.5 at
    // x = 1.3 it reaches back to 0.8, which is 0.2 inside the first box's face at 1; the box at 10
    // is far out of reach.
    Phantom* query = Phantom::create(sphere, {{}, {1.3f, 0, 0}}, 0);
    sphere->removeReference();
    AllBodyPairCollector pairs;
    scene.world->getPenetrations(*query, pairs);
    // Stops the test when there is no pair, since the next lines read pair 0.
    ASSERT_EQ(pairs.count(), 1);
    EXPECT_EQ(pairs.pair(0).a, query);
    EXPECT_EQ(pairs.pair(0).b, box);

    // The phantom was made with filter word 0 and so is in layer 0, while the box is in layer 3.
    // Nothing has moved, so the pair can vanish only through the filter.
    scene.world->collisionFilter()->disableCollisionsBetween(0, 3);
    AllBodyPairCollector filtered;
    scene.world->getPenetrations(*query, filtered);
    EXPECT_EQ(filtered.count(), 0);

    query->setPosition({1.6f, 0, 0}); // 0.1 clear of the box face
    // Enabled again so that the empty result below is due to the gap alone.
    scene.world->collisionFilter()->enableCollisionsBetween(0, 3);
    AllBodyPairCollector clear;
    scene.world->getPenetrations(*query, clear);
    EXPECT_EQ(clear.count(), 0);
    query->removeReference();
}

// Compares with rejectName at the moment it is asked, so a test can change the rule later and use
// the count to see whether the question was put again.
struct NameFilter : PhantomOverlapListener {
    OverlapAnswer collidableAdded(const Phantom&, const Collidable& other) override
    {
        ++asked;
        return other.name() == rejectName ? OVERLAP_REJECT : OVERLAP_ACCEPT;
    }
    std::string rejectName;
    int asked = 0;
};

TEST(PhysicsPhantom, ListenerDecidesOnceUntilThePhantomIsAddedAgain)
{
    NameFilter filter; // outlives the world, which tells it of the phantom's last overlaps
    filter.rejectName = "refused";
    Scene scene;
    scene.addBody(Shape::createBox({1, 1, 1}), {0, 0, 0}, MOTION_FIXED)->setName("kept");
    scene.addBody(Shape::createBox({1, 1, 1}), {0, 1.5f, 0}, MOTION_FIXED)->setName("refused");
    Shape* sphere = Shape::createSphere(1.0f);
    // The sphere covers y from -0.5 to 1.5. The box named "kept" covers -1 to 1 and the other 0.5
    // to 2.5, so both overlap it and the listener's answer alone separates them.
    Phantom* phantom = Phantom::create(sphere, {{}, {0, 0.5f, 0}}, 0);
    sphere->removeReference();
    // Registered before the phantom is added, because the overlaps are found and the listener
    // asked during addPhantom itself; no step runs before the checks below.
    phantom->addOverlapListener(&filter);
    scene.world->addPhantom(phantom);

    ASSERT_EQ(phantom->overlappingCollidables().size(), 1u);
    EXPECT_EQ(phantom->overlappingCollidables()[0]->name(), "kept");
    // A refused overlap is missing from the list but was still asked about, hence two questions
    // for one entry.
    EXPECT_EQ(filter.asked, 2);

    // A changed rule is not seen by overlaps that continue...
    filter.rejectName = "kept";
    scene.run(0.1f);
    EXPECT_EQ(phantom->overlappingCollidables()[0]->name(), "kept");
    EXPECT_EQ(filter.asked, 2);

    // ...until the phantom leaves the world and comes back.
    phantom->addReference();
    scene.world->removePhantom(phantom);
    EXPECT_TRUE(phantom->overlappingCollidables().empty());
    scene.world->addPhantom(phantom);
    ASSERT_EQ(phantom->overlappingCollidables().size(), 1u);
    // Both overlaps were asked about afresh under the new rule, so the two boxes have changed
    // places.
    EXPECT_EQ(phantom->overlappingCollidables()[0]->name(), "refused");
    // Gives up both of the test's references, the one from create and the one added before the
    // removal, and leaves the phantom to the world.
    phantom->removeReference();
    phantom->removeReference();
}

TEST(PhysicsPhantom, ForgetsABodyThatLeavesTheWorld)
{
    Scene scene;
    RigidBody* box = scene.addBody(Shape::createBox({1, 1, 1}), {0, 0, 0}, MOTION_FIXED);
    Shape* sphere = Shape::createSphere(1.0f);
    Phantom* phantom = Phantom::create(sphere, {{}, {0, 0, 0}}, 0);
    sphere->removeReference();
    scene.world->addPhantom(phantom);
    ASSERT_EQ(phantom->overlappingCollidables().size(), 1u);
    // The test holds no reference to the box, so it must not use the pointer after this line. The
    // phantom has to drop its entry in the same call, as no step follows to tidy up.
    scene.world->removeEntity(box);
    EXPECT_TRUE(phantom->overlappingCollidables().empty());
    FirstBodyPairCollector first;
    phantom->getPenetrations(first);
    EXPECT_FALSE(first.found());
    phantom->removeReference();
}

struct CountingListener : CollisionListener, EntityListener {
    void contactPointConfirmed(const ContactPointEvent& event) override
    {
        ++confirmed;
        // Which of the two bodies is A is not fixed, so the normal is turned to be seen from the
        // higher body. For a crate on the ground this gives +1 whether the crate comes as A or as
        // B.
        lastNormalZ = event.bodyA->position().z > event.bodyB->position().z ? event.point.separatingNormal.z
                                                                            : -event.point.separatingNormal.z;
    }
    void contactPointRemoved(RigidBody&, RigidBody&) override { ++removed; }
    void contactProcess(RigidBody&, RigidBody&) override { ++processed; }
    void entityRemoved(RigidBody&) override { ++leftWorld; }
    int confirmed = 0, removed = 0, processed = 0, leftWorld = 0;
    float lastNormalZ = 0;
};

TEST(PhysicsContacts, ListenerHearsContactsWhileTouchingAndOnceWhenApart)
{
    CountingListener listener;
    Scene scene;
    scene.addGround();
    // The crate starts 0.01 above the ground, which is within the contact tolerance, so it counts
    // as in contact for practically the whole second.
    RigidBody* crate = scene.addBody(Shape::createBox({0.5f, 0.5f, 0.5f}), {0, 0, 0.51f}, MOTION_DYNAMIC);
    crate->addCollisionListener(&listener);
    crate->addEntityListener(&listener);
    // A delay of 2 skips two steps between calls, so one step in three reports: 60 / 3 = 20.
    crate->setProcessContactCallbackDelay(2);

    scene.run(1.0f);
    EXPECT_GT(listener.confirmed, 0);
    EXPECT_NEAR(listener.lastNormalZ, 1.0f, 1e-3f); // the ground pushes the crate up
    // Every third step of the 60 in contact.
    EXPECT_NEAR(listener.processed, 20, 1);
    EXPECT_EQ(listener.removed, 0);

    // Lifts the crate far enough that the 0.1 s that follows, a fall of some 0.05, cannot bring it
    // back. The pair is then reported as parted once, however many points it had.
    crate->setTransform({{}, {0, 0, 10}});
    scene.run(0.1f);
    EXPECT_EQ(listener.removed, 1);

    scene.world->removeEntity(crate);
    EXPECT_EQ(listener.leftWorld, 1);
}

// Rejects every new point it is told of while `rejecting`, and counts what it hears.
struct RejectingListener : CollisionListener {
    // This event is not const, unlike the one for confirmed points, because writing to its status
    // is how the listener answers.
    void contactPointAdded(ContactPointEvent& event) override
    {
        ++added;
        if (rejecting)
            event.status = CONTACT_POINT_REJECT;
    }
    void contactPointConfirmed(const ContactPointEvent&) override { ++confirmed; }
    void contactPointRemoved(RigidBody&, RigidBody&) override {}
    void contactProcess(RigidBody&, RigidBody&) override { ++processed; }
    bool rejecting = true;
    int added = 0, confirmed = 0, processed = 0;
};

TEST(PhysicsContacts, ARejectedPointIsNeitherConfirmedNorSolvedAndIsOfferedAgainNextStep)
{
    RejectingListener listener;
    Scene scene;
    scene.addGround();
    // The crate's underside starts 0.05 below the ground's surface, so there are points to offer
    // from the first step on.
    RigidBody* crate = scene.addBody(Shape::createBox({0.5f, 0.5f, 0.5f}), {0, 0, 0.45f}, MOTION_DYNAMIC);
    crate->addCollisionListener(&listener);
    scene.run(2.0f / 60.0f);
    EXPECT_GE(listener.added, 2); // one step's points come again in the next
    EXPECT_EQ(listener.confirmed, 0);
    EXPECT_EQ(listener.processed, 0); // nothing touches once the points are gone
    scene.run(1.0f);
    EXPECT_LT(crate->position().z, -1.0f); // through the ground

    listener.rejecting = false;
    crate->setTransform({{}, {0, 0, 0.45f}});
    // The crate has been falling for about a second. Clearing its speed makes the second half
    // begin as the first did, with the listener's answer as the only difference.
    crate->setLinearVelocity({0, 0, 0});
    scene.run(1.0f);
    EXPECT_GT(listener.confirmed, 0);
    EXPECT_NEAR(crate->position().z, 0.5f, 0.02f); // pushed out and resting
}

TEST(PhysicsRigidBody, FixedBodyKeepsItsDynamicMotionToReturnTo)
{
    Scene scene;
    RigidBody* authoredFixed = scene.addBody(Shape::createSphere(0.5f), {5, 0, 2}, MOTION_FIXED);
    RigidBody* ball = scene.addBody(Shape::createSphere(0.5f), {0, 0, 2}, MOTION_THIN_BOX_INERTIA);
    // A body created as fixed never had a dynamic motion, so there is none to go back to.
    EXPECT_EQ(authoredFixed->storedDynamicMotion(), MOTION_INVALID);

    // Making a moving body fixed remembers the motion it had, and the same value is passed back
    // further down to set it free.
    ball->setMotionType(MOTION_FIXED);
    EXPECT_EQ(ball->storedDynamicMotion(), MOTION_THIN_BOX_INERTIA);
    EXPECT_EQ(ball->inverseMass(), 0.0f);
    scene.run(0.5f);
    EXPECT_EQ(ball->position().z, 2.0f);

    ball->setMotionType(ball->storedDynamicMotion());
    scene.run(0.5f);
    // There is no ground in this scene, so half a second of free fall takes the ball from 2 to
    // about 0.78.
    EXPECT_LT(ball->position().z, 1.0f);
}

TEST(PhysicsRigidBody, KeyframedBodyMovesByItsVelocityAndIgnoresGravity)
{
    Scene scene;
    RigidBody* platform = scene.addBody(Shape::createBox({1, 1, 0.1f}), {0, 0, 1}, MOTION_KEYFRAMED);
    platform->setLinearVelocity({2, 0, 0});
    scene.run(1.0f);
    EXPECT_NEAR(platform->position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(platform->position().z, 1.0f, 1e-5f);

    // Sets the velocities that carry the body to the target within 1/60 s, the last argument being
    // the inverse of that time. Nothing moves until the step below, which must have the same
    // length for the body to arrive. The rotation is a quarter turn about z.
    applyHardKeyframe(*platform, {2, 1, 1}, {0, 0, 0.7071068f, 0.7071068f}, 60.0f);
    scene.world->step(kStep);
    EXPECT_NEAR(platform->position().y, 1.0f, 1e-3f);
    EXPECT_NEAR(platform->rotation().z, 0.7071068f, 1e-3f);
}

// A body put somewhere is found there by a broad-phase query at once, whether it is awake (the
// step after refreshes its box anyway) or asleep (nothing else will), and whether or not a step
// passed between its moves. The query slab lies beyond the body's first box and the margin the
// broad phase keeps around it, and inside its last one.
struct PlacementCase {
    const char* name;
    std::int32_t motion;
    bool asleep;
    bool stepBetween;
};

const PlacementCase kPlacementCases[] = {
    {"a keyframed body moved tick by tick", MOTION_KEYFRAMED, false, true},
    {"a keyframed body moved three times at once", MOTION_KEYFRAMED, false, false},
    {"a sleeping body moved tick by tick", MOTION_DYNAMIC, true, true},
    {"a sleeping body moved three times at once", MOTION_DYNAMIC, true, false},
};

class PhysicsPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(PhysicsPlacement, ABodyIsFoundWhereItWasPutBeforeTheNextStep)
{
    const PlacementCase& c = GetParam();
    Scene scene;
    scene.addGround();
    RigidBody* body = scene.addBody(Shape::createBox({0.5f, 0.5f, 0.5f}), {0, 0, 0.5f}, c.motion);
    // Three seconds let the dynamic body come to rest and fall asleep, while 0.1 s is too short
    // for that. The next line makes sure that the state is the one the case is about.
    scene.run(c.asleep ? 3.0f : 0.1f);
    ASSERT_EQ(body->isActive(), !c.asleep) << c.name;
    // Read after the run, since the body may have settled a little from where it was put.
    const Vec3 start = body->position();
    for (int i = 1; i <= 3; ++i) {
        body->setTransform({{0, 0, 0, 1}, {start.x + 0.04f * float(i), start.y, start.z}});
        // No step follows the last move, so the first query sees the result of setTransform alone.
        if (c.stepBetween && i < 3)
            scene.world->step(kStep);
    }
    // The last box reaches 0.5 beyond the centre, plus the 0.1 contact tolerance.
    const float farFace = start.x + 0.12f + 0.5f;
    std::vector<Collidable*> found;
    // Counted from the start, the slab lies at 0.70 to 0.71. The first box with its tolerance
    // ended at 0.60 and the last one ends at 0.72, so the body is found only if its box followed
    // the moves.
    scene.world->queryAabb({{farFace + 0.08f, -0.1f, 0.4f}, {farFace + 0.09f, 0.1f, 0.6f}}, found);
    EXPECT_NE(std::find(found.begin(), found.end(), body), found.end()) << c.name;
    scene.world->step(kStep);
    scene.world->queryAabb({{farFace + 0.08f, -0.1f, 0.4f}, {farFace + 0.09f, 0.1f, 0.6f}}, found);
    EXPECT_NE(std::find(found.begin(), found.end(), body), found.end()) << c.name << ", after a step";
    // At 0.87 from the start this slab is past the last box, so a box that had merely grown too
    // large would show up here. The vector still held the body from the query before, so the check
    // also needs queryAabb to replace its contents.
    scene.world->queryAabb({{farFace + 0.25f, -0.1f, 0.4f}, {farFace + 0.26f, 0.1f, 0.6f}}, found);
    EXPECT_EQ(std::find(found.begin(), found.end(), body), found.end()) << c.name << ", beyond it";
}

INSTANTIATE_TEST_SUITE_P(Moves, PhysicsPlacement, testing::ValuesIn(kPlacementCases),
                         caseNameOf<PlacementCase>);

TEST(PhysicsRigidBody, CloneSharesTheShapeAndCopiesStateAndProperties)
{
    RigidBodyInfo info;
    info.shape = Shape::createSphere(0.25f);
    info.position = {1, 2, 3};
    info.mass = 7.0f;
    info.motionType = MOTION_KEYFRAMED;
    RigidBody* body = RigidBody::create(info);
    body->setName("wheel");
    body->addProperty(5, 3);
    RigidBody* twin = body->clone();
    // Compares addresses: the clone uses the very same shape and not an equal copy.
    EXPECT_EQ(&twin->shape(), &body->shape());
    EXPECT_EQ(twin->name(), "wheel");
    EXPECT_EQ(twin->getProperty(5), 3u);
    EXPECT_EQ(twin->mass(), 7.0f);
    EXPECT_EQ(twin->motionType(), MOTION_KEYFRAMED);
    EXPECT_EQ(twin->position().z, 3.0f);
    // One reference each for the test, the body and its clone.
    EXPECT_EQ(info.shape->referenceCount(), 3);
    twin->removeReference();
    body->removeReference();
    info.shape->removeReference();
}

TEST(PhysicsRigidBody, OffsetCentreOfMassKeepsThePlacement)
{
    RigidBodyInfo info;
    info.shape = Shape::createBox({1, 1, 1});
    info.position = {4, 0, 0};
    info.rotation = {0, 0, 0.7071068f, 0.7071068f};
    info.centerOfMass = {1, 0, 0};
    RigidBody* body = RigidBody::create(info);
    info.shape->removeReference();
    EXPECT_NEAR(body->position().x, 4.0f, 1e-5f);
    // The rotation is a quarter turn about z, so the local offset (1, 0, 0) becomes (0, 1, 0) in
    // the world, while position() still gives the placement and not the centre of mass.
    EXPECT_NEAR(body->centerOfMassWorld().y, 1.0f, 1e-5f); // the offset turned by 90 degrees
    body->setCenterOfMassLocal({});
    EXPECT_NEAR(body->centerOfMassWorld().y, 0.0f, 1e-5f);
    EXPECT_NEAR(body->position().x, 4.0f, 1e-5f);
    body->removeReference();
}

// A small fast ball at a thin wall: only a continuous world with continuous quality stops it.
float ballAfterWall(std::int32_t simulation, std::int32_t quality)
{
    WorldInfo info;
    info.simulationType = simulation;
    // With no gravity the ball flies along x alone, and its final x tells whether the wall held.
    info.gravity = {0, 0, 0};
    Scene scene(info);
    scene.addBody(Shape::createBox({0.05f, 5, 5}), {5, 0, 0}, MOTION_FIXED);
    RigidBodyInfo ball;
    ball.shape = Shape::createSphere(0.1f);
    // This is 2.5 units a step, against a wall 0.1 thick and a ball 0.2 across.
    ball.linearVelocity = {150, 0, 0};
    ball.qualityType = quality;
    ball.restitution = 0.0f;
    // Built by hand because addBody takes neither a velocity nor a quality. The creation reference
    // is kept until the position has been read.
    RigidBody* body = RigidBody::create(ball);
    ball.shape->removeReference();
    scene.world->addEntity(body);
    scene.run(0.2f);
    const float x = body->position().x;
    body->removeReference();
    return x;
}

TEST(PhysicsRigidBody, ContinuousQualityStopsFastBodiesInContinuousWorlds)
{
    // The limit is the wall's centre. One call has both settings continuous, and each of the
    // others takes one of them away, so neither is enough alone.
    EXPECT_LT(ballAfterWall(SIMULATION_TYPE_CONTINUOUS, QUALITY_CONTINUOUS), 5.0f);
    EXPECT_GT(ballAfterWall(SIMULATION_TYPE_DISCRETE, QUALITY_CONTINUOUS), 5.0f);
    EXPECT_GT(ballAfterWall(SIMULATION_TYPE_CONTINUOUS, QUALITY_DEFAULT), 5.0f);
}

TEST(PhysicsShape, RefusesSizesAtOrBelowZero)
{
    EXPECT_EQ(Shape::createSphere(0.0f), nullptr);
    EXPECT_EQ(Shape::createSphere(-1.0f), nullptr);
    EXPECT_EQ(Shape::createBox({1, 0, 1}), nullptr);
    EXPECT_EQ(Shape::createCapsule({0, 0, 1}, {0, 0, -1}, 0.0f), nullptr);
    // NaN fails every ordered comparison, so a guard written as size <= 0 would let it through.
    EXPECT_EQ(Shape::createSphere(NAN), nullptr);
}

TEST(PhysicsShape, CapsuleBoxCoversItsSegmentAndRadius)
{
    Shape* upright = Shape::createCapsule({0, 0, 0.25f}, {0, 0, -0.25f}, 0.45f);
    const Aabb box = upright->aabb({{}, {1, 2, 3}}, 0.0f);
    // Half the segment, 0.25, plus the radius of 0.45 makes 0.7 below the centre at z = 3.
    // Sideways only the radius counts.
    EXPECT_NEAR(box.min.z, 3 - 0.7f, 1e-4f);
    EXPECT_NEAR(box.max.x, 1 + 0.45f, 1e-4f);
    upright->removeReference();

    Shape* slanted = Shape::createCapsule({-1, 0, 0}, {1, 1, 0}, 0.5f);
    const Aabb slantedBox = slanted->aabb({}, 0.0f);
    // It covers the rounded ends, with no more than a small margin beyond them.
    EXPECT_LE(slantedBox.min.x, -1.5f);
    EXPECT_GE(slantedBox.min.x, -1.6f);
    EXPECT_GE(slantedBox.max.y, 1.5f);
    EXPECT_LE(slantedBox.max.y, 1.6f);
    slanted->removeReference();
}

} // namespace

TEST(PhysicsShape, ScaledCopiesOfSpheresAndBoxesOnly)
{
    Shape* ball = Shape::createSphere(0.5f);
    Shape* bigBall = ball->createScaled(3.0f);
    ASSERT_NE(bigBall, nullptr);
    EXPECT_EQ(bigBall->kind(), SHAPE_SPHERE);
    EXPECT_FLOAT_EQ(bigBall->radius(), 1.5f);
    EXPECT_FLOAT_EQ(ball->radius(), 0.5f) << "the original is untouched";

    Shape* box = Shape::createBox({1, 2, 0.1f}, 0.05f);
    // Half extents of (1, 2, 0.1) become (0.25, 0.5, 0.025). The copy is a new shape with its own
    // reference, which the loop at the end releases.
    Shape* thinBox = box->createScaled(0.25f);
    ASSERT_NE(thinBox, nullptr);
    EXPECT_FLOAT_EQ(thinBox->halfExtents().x, 0.25f);
    EXPECT_FLOAT_EQ(thinBox->halfExtents().z, 0.025f);
    // The rounding stays inside the smaller box, whose outer size is the scaled one.
    EXPECT_LE(thinBox->radius(), 0.9f * 0.025f);
    EXPECT_NEAR(thinBox->aabb({}, 0.0f).max.y, 0.5f, 1e-5f);

    Shape* capsule = Shape::createCapsule({0, 0, 1}, {0, 0, -1}, 0.5f);
    EXPECT_EQ(capsule->createScaled(2.0f), nullptr);
    // Infinity is above zero, so it takes more than a test of the sign to refuse it.
    for (float bad : {0.0f, -1.0f, NAN, INFINITY})
        EXPECT_EQ(ball->createScaled(bad), nullptr) << bad;

    for (Shape* shape : {ball, bigBall, box, thinBox, capsule})
        shape->removeReference();
}

struct ShapeSetCounter : EntityListener {
    void entityShapeSet(RigidBody&) override { ++told; }
    int told = 0;
};

// A ball resting on the ground grows in place: it rests higher, weighs the same, and a clone
// sharing its old shape keeps that one.
TEST(PhysicsRigidBody, SetShapeResizesTheBodyInTheWorld)
{
    Scene scene;
    scene.addGround();
    Shape* small = Shape::createSphere(0.5f);
    // addBody uses up one reference, and this one keeps the shape in the test's hands for the
    // checks on the clone and the count.
    small->addReference();
    RigidBody* ball = scene.addBody(small, {0, 0, 0.5f}, MOTION_DYNAMIC);
    // Set by hand so that the check after setShape would notice a mass worked out again from the
    // larger ball.
    ball->setMass(3.0f);
    RigidBody* twin = ball->clone();
    ShapeSetCounter listener;
    ball->addEntityListener(&listener);
    scene.run(0.5f);

    Shape* large = Shape::createSphere(1.0f);
    ball->setShape(large);
    large->removeReference();
    EXPECT_EQ(&ball->shape(), large);
    EXPECT_EQ(&twin->shape(), small);
    // The two left are the test's and the clone's.
    EXPECT_EQ(small->referenceCount(), 2) << "the ball let its old shape go";
    EXPECT_EQ(listener.told, 1);
    EXPECT_EQ(ball->mass(), 3.0f);
    // At the moment of the change the larger ball reaches 0.5 into the ground, and the contacts
    // have to push it out to its new resting height of 1.
    scene.run(2.0f);
    EXPECT_NEAR(ball->position().z, 1.0f, 0.03f);

    // A null shape is ignored, and the body keeps the one it has.
    ball->setShape(nullptr);
    EXPECT_EQ(&ball->shape(), large);
    // The listener was declared after the scene and so is destroyed before the world. It has to be
    // taken off the ball while both still exist.
    ball->removeEntityListener(&listener);
    twin->removeReference();
    small->removeReference();
}

// An action that removes itself from its world at its first step.
struct OneShotAction : Action {
    explicit OneShotAction(RigidBody* body) : Action(body) {}
    void applyAction(float) override
    {
        // Counted before the removal, because removeAction gives up the world's reference and the
        // object then lives only if someone else holds one.
        ++runs;
        world()->removeAction(this);
    }
    int runs = 0;
};

// An upward force of a quarter of the ball's weight, applied for each step's time, makes it fall
// at three quarters of gravity; a second ball without the action falls at the full rate.
TEST(PhysicsAction, AnAccelerationActionSlowsAFallForAsLongAsItsBodyStaysInTheWorld)
{
    Scene scene;
    RigidBody* slowed = scene.addBody(Shape::createSphere(0.25f), {0, 0, 10}, MOTION_DYNAMIC);
    RigidBody* free = scene.addBody(Shape::createSphere(0.25f), {5, 0, 10}, MOTION_DYNAMIC);
    // A mass other than 1 tells an acceleration from a force: 2.45 taken as a force on a mass of 4
    // would slow the fall by only about 0.61.
    slowed->setMass(4.0f);
    AccelerationAction* action = AccelerationAction::create(slowed, {0, 0, 0.25f * 9.8f});
    ASSERT_NE(action, nullptr);
    scene.world->addAction(action);
    scene.world->addAction(action); // once only
    EXPECT_EQ(action->world(), scene.world.get());
    // The test's reference and one from the world; the second addAction must not have added
    // another.
    EXPECT_EQ(action->referenceCount(), 2);
    action->removeReference();

    scene.run(1.0f);
    EXPECT_NEAR(slowed->linearVelocity().z, -0.75f * 9.8f, 0.05f);
    EXPECT_NEAR(free->linearVelocity().z, -9.8f, 0.05f);

    // The body leaving the world takes its action with it; the action held the body alive.
    slowed->addReference();
    scene.world->removeEntity(slowed);
    EXPECT_TRUE(scene.world->actions().empty());
    slowed->removeReference();
    EXPECT_EQ(AccelerationAction::create(nullptr, {0, 0, 1}), nullptr);
}

TEST(PhysicsAction, AnActionMayRemoveItselfWhileTheStepRunsIt)
{
    Scene scene;
    RigidBody* ball = scene.addBody(Shape::createSphere(0.25f), {0, 0, 10}, MOTION_DYNAMIC);
    OneShotAction* action = new OneShotAction(ball);
    action->addReference(); // the test's look after the world let it go
    scene.world->addAction(action);
    action->removeReference();
    scene.run(0.1f);
    // Six steps ran, but the action took itself out during the first.
    EXPECT_EQ(action->runs, 1);
    EXPECT_EQ(action->world(), nullptr);
    EXPECT_EQ(action->referenceCount(), 1);
    action->removeReference();
}

// A world that goes drops its actions and, with them, their bodies' references.
TEST(PhysicsAction, TheWorldReleasesItsActionsWhenItGoes)
{
    // Declared outside the block so that the pointers can still be checked once the Scene and its
    // world are gone.
    RigidBody* ball = nullptr;
    AccelerationAction* action = nullptr;
    {
        Scene scene;
        ball = scene.addBody(Shape::createSphere(0.25f), {0, 0, 10}, MOTION_DYNAMIC);
        ball->addReference();
        action = AccelerationAction::create(ball, {0, 0, 1});
        scene.world->addAction(action);
    }
    EXPECT_EQ(action->world(), nullptr);
    EXPECT_EQ(action->referenceCount(), 1);
    EXPECT_EQ(ball->referenceCount(), 2); // the test's and the action's
    // The last reference to the action goes, and with it the action's reference to the ball.
    action->removeReference();
    EXPECT_EQ(ball->referenceCount(), 1);
    ball->removeReference();
}
