/*
 * Exercises a world object that carries animated bodies: its placement, queued sounds, ragdoll,
 * level of detail, collision shapes, attachments and effects. The fixture supplies a clock and a
 * species, and make() builds a thing that refers to both. Most tests give the thing no body, which
 * pins down the fallback answers; the ragdoll tests add one and step physics as well. Time passes
 * only through tick(), while updateLod() is called directly and eases by the rate of the shared
 * Scheduler::instance().
 */
#include "body/AnimatedThing.h"

#include "body/CharacterKind.h"
#include "core/Scheduler.h"
#include "tests/body/RagdollFixtures.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class AnimatedThingTest : public testing::Test {
protected:
    AnimatedThingTest()
    {
        clock.secondsPerTick = 1.0f / 60.0f;
        clock.tickRate = 60.0f;
    }

    // The thing is given pointers to the fixture's species and clock, so it must not outlive the
    // fixture. Tests also change species fields after this call and expect the thing to follow.
    std::unique_ptr<AnimatedThing> make(const Vec3& position = {0, 0, 0}, const Quat& q = kQuatIdentity)
    {
        AnimatedThingInit init;
        init.species = &species;
        init.position = position;
        init.orientation = q;
        init.scheduler = &clock;
        return std::make_unique<AnimatedThing>(init);
    }

    void tick() { clock.run(clock.currentTick + 1, 1.0f); }

    Scheduler clock;
    ZUvoSpecies species;
};

void expectNear(const Vec3& a, const Vec3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(AnimatedThingTest, WorldMatrixScalesTheRotationAndDropsTheOriginSlightly)
{
    auto thing = make();
    thing->setScale(2.0f);
    thing->setOrigin({1, 2, 3}, kQuatIdentity);
    Matrix44 world;
    thing->getWorldMatrix(world);
    expectNear(world.row(0), {2, 0, 0});
    expectNear(world.row(1), {0, 2, 0});
    expectNear(world.row(2), {0, 0, 2});
    // The translation row is the origin with z lowered by 0.05, so 3 becomes 2.95. The scale of 2
    // affects only the three rotation rows.
    expectNear(world.row(3), {1, 2, 2.95f});
    EXPECT_EQ(world(3, 3), 1.0f);
}

TEST_F(AnimatedThingTest, OriginSitsAlongTheLocalZAxisAndSetOriginGivesThePositionBack)
{
    // The offset is anchorZ times the scale, 0.5 * 2 = 1 unit along local Z. With that axis along
    // world -y, position (4, 5, 6) gives origin (4, 4, 6), and setOrigin must take the same unit
    // off again.
    species.anchorZ = 0.5f;
    // A quarter turn about x: local Z points along world -y.
    const f32 h = std::sqrt(0.5f);
    const Quat turned = {h, 0, 0, h};
    auto thing = make({4, 5, 6}, turned);
    thing->setScale(2.0f);
    thing->setOrientation(turned);
    Vec3 z;
    quatAxisZ(z, turned);
    expectNear(thing->origin, Vec3{4, 5, 6} + Vec3{z.x, z.y, z.z});
    const Vec3 origin = thing->origin;
    thing->setOrigin(origin, turned);
    expectNear(thing->position, {4, 5, 6});

    Vec3 local, back;
    // The round trip shows that the two conversions undo each other under both scale and rotation.
    thing->worldToLocal(local, {7, -1, 2});
    thing->localToWorld(back, local);
    expectNear(back, {7, -1, 2});
}

TEST_F(AnimatedThingTest, ANinthQueuedSoundIsDropped)
{
    auto thing = make();
    const auto* sound = reinterpret_cast<const SoundDefinition*>(&species); // only stored
    // The queue has eight slots. Offsets run from 1 to 9, so the call with i = 8 finds no room and
    // must not overwrite an earlier entry.
    for (int i = 0; i < 9; ++i)
        thing->queueAnimSound(sound, 1.0f + f32(i), 5.0f, 30.0f, 12.0f, -3.0f, 0);
    for (const QueuedAnimSound& queued : thing->queuedSounds) {
        EXPECT_EQ(queued.sound, sound);
        EXPECT_LT(queued.offset, 9.0f) << "the ninth has offset 9";
    }
    // A pitch of 12 semitones is stored as 12 / 12 = 1 octave.
    EXPECT_FLOAT_EQ(thing->queuedSounds[0].pitch, 1.0f) << "semitones become octaves";
    thing->queueAnimSound(nullptr, 0.0f, 0, 0, 0, 0, 0);
}

TEST_F(AnimatedThingTest, QueuedSoundsWaitForTheirAnimationTime)
{
    auto thing = make();
    const auto* sound = reinterpret_cast<const SoundDefinition*>(&species);
    // Without a main body the queue runs at speed 1: half a second is 30 ticks.
    thing->queueAnimSound(sound, 0.0f, 5, 30, 0, 0, 0);
    thing->queueAnimSound(sound, 0.5f, 5, 30, 0, 0, 0);
    tick();
    EXPECT_EQ(thing->queuedSounds[0].sound, nullptr) << "offset 0 goes on the first run";
    // One tick has passed and 28 more make 29, or 0.483 s, so the sound due at 0.5 s must still be
    // queued. The two ticks that follow reach 31, which leaves one tick of slack for rounding
    // around the thirtieth.
    for (int i = 1; i < 29; ++i)
        tick();
    EXPECT_EQ(thing->queuedSounds[1].sound, sound);
    tick();
    tick();
    EXPECT_EQ(thing->queuedSounds[1].sound, nullptr);
}

TEST_F(AnimatedThingTest, WithoutBodiesEveryChannelIsDoneAndThereIsNoPhysicsObject)
{
    auto thing = make();
    // The loop starts at -1 because that is accepted as a channel argument too, and must also
    // report done.
    for (int channel = -1; channel < kAnimChannels; ++channel)
        EXPECT_TRUE(thing->isAnimDone(channel)) << channel;
    EXPECT_EQ(thing->getPhysicsObject(), nullptr);
    EXPECT_EQ(thing->getAnimTable(), nullptr);
    EXPECT_EQ(thing->findPoint("m_head"), 0u);
}

TEST_F(AnimatedThingTest, ChangingTheAnimationDropsTheQueuedSoundsAndScript)
{
    auto thing = make();
    const auto* sound = reinterpret_cast<const SoundDefinition*>(&species);
    const auto* clip = reinterpret_cast<const Animation*>(&clock); // only compared
    thing->playAnim(clip, 0, 1);
    thing->queueAnimSound(sound, 1.0f, 5, 30, 0, 0, 0);
    thing->playAnim(clip, 0, 1);
    EXPECT_EQ(thing->queuedSounds[0].sound, sound) << "the same clip keeps them";
    thing->playAnim(nullptr, 0, 2);
    EXPECT_EQ(thing->queuedSounds[0].sound, sound) << "channel 2 held none already";
    // Channel 0 held nothing, so this counts as a change although channel 1 already plays the same
    // clip. The sound queue belongs to the whole thing, so a change on one channel empties it.
    thing->playAnim(clip, 0, 0);
    EXPECT_EQ(thing->queuedSounds[0].sound, nullptr);
}

// The primary body's ragdoll reads and moves the thing, whether the body came before the first
// run or after it.
class AnimatedThingRagdoll : public AnimatedThingTest, public testing::WithParamInterface<bool> {};

TEST_P(AnimatedThingRagdoll, TheRagdollPlacesItsBodiesFromTheThingAndCarriesItWhenActive)
{
    const bool bodyAfterFirstRun = GetParam();
    // Declared before the thing, the physics level and the body block are destroyed after it, so
    // the ragdoll never outlasts what it uses.
    PhysicsLevel level(PhysicsLevel::floorDesc());
    const bodytest::Block block(resbuild::writeBody(ragdolltest::chain({"hips", "spine"}, 1.0f)));
    auto thing = make({5, 0, 0});
    // In the true case the thing has already run once without a body, so the ragdoll must also be
    // set up on a later run.
    if (bodyAfterFirstRun)
        tick();
    thing->create(0, &const_cast<bodytest::Block&>(block).body(), -1, nullptr);
    tick();
    Ragdoll* ragdoll = thing->getPhysicsObject();
    ASSERT_NE(ragdoll, nullptr);
    ragdoll->activate(nullptr);
    const phys::Vec3 placed = ragdoll->bodyOfBone(0)->position();
    // The x of 5 comes from the thing's position and the z of 1 from the height of the root bone
    // in the chain.
    expectNear({placed.x, placed.y, placed.z}, {5, 0, 1}); // placed from the thing
    for (int t = 0; t < 10; ++t) {
        tick();
        // Physics steps last, after the thing's own run. The match below therefore needs the
        // origin to reflect the root body's latest place, not the one it had when the clock last
        // ran.
        level.tick();
    }
    Vec3 origin;
    Quat q;
    thing->getOriginAndOrientation(origin, q);
    const phys::Vec3 fallen = ragdoll->bodyOfBone(0)->position();
    expectNear(origin, {fallen.x, fallen.y, fallen.z}); // carried by the root body
    EXPECT_LT(origin.z, 0.95f);
}

INSTANTIATE_TEST_SUITE_P(BodyMade, AnimatedThingRagdoll, testing::Values(false, true));

// A threshold counts only when the distance is greater than it: 20 gives level 1, while 20.5 gives
// 2.
struct LodCase {
    f32 distance;
    f32 level;
};

class AnimatedThingLod : public AnimatedThingTest, public testing::WithParamInterface<LodCase> {};

TEST_P(AnimatedThingLod, CountsTheThresholdsTheDistanceExceeds)
{
    auto thing = make();
    thing->updateLod(GetParam().distance);
    EXPECT_EQ(thing->lodTarget, GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, AnimatedThingLod,
                         testing::Values(LodCase{5, 0}, LodCase{10, 0}, LodCase{20, 1}, LodCase{20.5f, 2},
                                         LodCase{45, 4}));

TEST_F(AnimatedThingTest, LodEasesTwoLevelsASecondAndNeverLagsMoreThanOne)
{
    auto thing = make();
    Scheduler* frame = Scheduler::instance();
    const f32 savedRate = frame->tickRate;
    frame->tickRate = 30.0f;
    // A distance of 35 has target 3. The level starts at 0 but may lag by at most one, so the
    // first call jumps to 2; each later call adds 2 / 30, about 0.0667.
    EXPECT_FLOAT_EQ(thing->updateLod(35.0f), 2.0f);
    EXPECT_NEAR(thing->updateLod(35.0f), 2.0667f, 1e-4f);
    int more = 0;
    f32 level = 0.0f;
    // From 2.0667, exact arithmetic would need 14 steps to reach 3. Float rounding leaves the
    // fourteenth sum just short, so a fifteenth is needed. The limit of 100 stops a level that
    // never arrives.
    do {
        level = thing->updateLod(35.0f);
        ++more;
    } while (level < 3.0f && more < 100);
    EXPECT_EQ(more, 15) << "then 15 more calls reach 3";
    EXPECT_EQ(thing->updateLod(5.0f), 1.0f) << "down at once to one level above the target";
    frame->tickRate = savedRate;
}

TEST_F(AnimatedThingTest, BoundsFollowTheSpeciesEllipsoidAndBoundRadius)
{
    species.baseCollisionRadius = 0.5f;
    species.collisionAspectRatio = 2.0f;
    species.boundRadius = 1.5f;
    auto thing = make({1, 2, 3});
    // The collision box reaches 0.5 sideways and 0.5 * 2 = 1 up and down from (1, 2, 3). The outer
    // bounds use boundRadius, 1.5 on each axis.
    expectNear(thing->box.min, {0.5f, 1.5f, 2.0f});
    expectNear(thing->box.max, {1.5f, 2.5f, 4.0f});
    expectNear(thing->bounds.min, {-0.5f, 0.5f, 1.5f});
    expectNear(thing->bounds.max, {2.5f, 3.5f, 4.5f});
    thing->radiusEnabled = false;
    EXPECT_EQ(thing->getRadius(), 0.0f);
}

TEST_F(AnimatedThingTest, CollideBoxTestsSpheresUpAndDownTheAxisOnlyForTallSpecies)
{
    species.baseCollisionRadius = 0.5f;
    auto thing = make({0, 0, 0});
    Matrix44 transforms[2];
    mat44Identity(transforms[0]);
    mat44Identity(transforms[1]);
    // A box above the centre sphere, reached by the upper sphere of an aspect-2 character.
    const Aabb above = {{-0.1f, -0.1f, 0.8f}, {0.1f, 0.1f, 1.0f}};
    Vec3 point, normal;
    // With aspect 1 the shape ends at z = 0.5, below the box's underside at 0.8. Aspect 2 adds a
    // sphere reaching up to 1.0, which touches the box; the contact is the box's nearest point and
    // the normal points from the sphere to the box.
    EXPECT_FALSE(thing->collideBox(above, transforms, point, normal));
    species.collisionAspectRatio = 2.0f;
    ASSERT_TRUE(thing->collideBox(above, transforms, point, normal));
    expectNear(point, {0, 0, 0.8f});
    expectNear(normal, {0, 0, 1});
    species.useSkeletonCollision = true;
    EXPECT_FALSE(thing->collideBox(above, transforms, point, normal)) << "no skeleton without a main body";
}

TEST_F(AnimatedThingTest, RaysMissWithoutARadiusAndHitTheSquashedEllipsoid)
{
    species.baseCollisionRadius = 0.5f;
    species.collisionAspectRatio = 2.0f;
    auto thing = make({0, 0, 0});
    zym::RayHit hit{};
    // Straight down onto the top of an ellipsoid 1.0 high.
    ASSERT_TRUE(thing->rayTest({nullptr, {0, 0, 3}, {0, 0, -3}}, hit));
    expectNear(hit.point, {0, 0, 1.0f});
    expectNear(hit.normal, {0, 0, 1});
    // At x = 0.6 the ray passes outside the horizontal radius of 0.5; the aspect ratio stretches
    // only the height.
    EXPECT_FALSE(thing->rayTest({nullptr, {0.6f, 0, 3}, {0.6f, 0, -3}}, hit));
    thing->radiusEnabled = false;
    EXPECT_FALSE(thing->rayTest({nullptr, {0, 0, 3}, {0, 0, -3}}, hit));
}

TEST_F(AnimatedThingTest, NearMeansTenUnitsOrLess)
{
    auto thing = make();
    EXPECT_TRUE(thing->isNearDistance(10.0f));
    EXPECT_FALSE(thing->isNearDistance(10.0001f));
}

TEST_F(AnimatedThingTest, AttachmentsAreRemovedFirstMatchFirstKeepingTheOrder)
{
    auto thing = make();
    // These addresses are only stored and compared, and must never be dereferenced, not even when
    // the thing is destroyed with two entries left.
    auto* a = reinterpret_cast<zym::Renderable*>(0x10);
    auto* b = reinterpret_cast<zym::Renderable*>(0x20);
    thing->addAttachment(a);
    thing->addAttachment(b);
    thing->addAttachment(a);
    // The list is a, b, a; removing one a takes the first and leaves b, a.
    thing->removeAttachment(a);
    EXPECT_EQ(thing->attachments, (std::vector<zym::Renderable*>{b, a}));
}

} // namespace

namespace {

TEST_F(AnimatedThingTest, EffectIdsCountFromOneAndUnknownIdsDoNothing)
{
    installNodeTypes();
    resbuild::NodeGraphDescription description;
    description.nodes = {graphNode("locator", "spark")};
    GraphResource graph(description);
    ASSERT_TRUE(graph.error.empty()) << graph.error;
    scenetest::SceneContextScope scene; // owns the instances the effects start
    auto thing = make();
    void* effect = graph.resource();
    EXPECT_EQ(thing->attachEffect(effect), 1);
    EXPECT_EQ(thing->attachEffect(effect), 2);
    ASSERT_FALSE(thing->effects.at(1)->isNull());
    // The cast to the GraphOwner base makes both sides the same pointer type, including any offset
    // of that base within the thing.
    EXPECT_EQ(thing->effects.at(1)->getInstance()->owner(), static_cast<GraphOwner*>(thing.get()));
    thing->stopEffect(7);
    thing->detachEffect(7, true);
    EXPECT_EQ(thing->effects.size(), 2u);
    // With false the effect is detached but its map entry stays; true erases the entry. stopEffect
    // erases it as well, which leaves the map empty, yet the next id is 3 because the counter does
    // not go back.
    thing->detachEffect(1, false);
    EXPECT_EQ(thing->effects.count(1), 1u) << "kept until forgotten";
    thing->detachEffect(1, true);
    thing->stopEffect(2);
    EXPECT_TRUE(thing->effects.empty());
    thing->stopEffect(2);
    EXPECT_EQ(thing->attachEffect(effect), 3) << "ids are never reused";
}

} // namespace
