/*
 * Checks trigger volumes built from a placement matrix: the shape and size taken from its axes,
 * the phantom put into the physics world, and the reports made to the volume's user. The moving
 * tests repeat one cycle: give the character a displacement, tick the level so that its step
 * updates the overlaps, then poll the volume, which calls the user back. The final test checks the
 * same sizes through point tests, with no physics world at all.
 */
#include "physics/PhantomVolume.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/Placements.h"

#include <gtest/gtest.h>

namespace {

// Notes what a volume reports. Occupied may be reported on poll after poll, so the walking tests
// ask whether its count grew and who came last, while emptied is expected once per departure.
struct Trigger : PhantomVolumeUser {
    void volumeOccupied(PhantomVolume&, PhysicsCharacter* character) override
    {
        ++occupiedCalls;
        last = character;
    }
    void volumeEmptied(PhantomVolume&) override { ++emptiedCalls; }
    int occupiedCalls = 0;
    int emptiedCalls = 0;
    PhysicsCharacter* last = nullptr;
};

struct SizeCase {
    // 1 is a box, 2 a capsule and 3 a sphere.
    s32 kind;
    Matrix44 matrix;
    phys::ShapeKind shape;
    Vec3 halfExtents; // box
    f32 radius;       // capsule and sphere
    f32 halfSegment;  // capsule
};

class PhantomVolumeShape : public testing::TestWithParam<SizeCase> {};

TEST_P(PhantomVolumeShape, TakesItsSizeFromTheAxes)
{
    const SizeCase& c = GetParam();
    PhysicsLevel level(PhysicsLevel::floorDesc());
    PhantomVolume volume;
    ASSERT_TRUE(volume.build({c.kind, &c.matrix, nullptr}));
    const phys::Shape& shape = volume.phantom->shape();
    ASSERT_EQ(shape.kind(), c.shape);
    if (c.shape == phys::SHAPE_BOX) {
        EXPECT_NEAR(shape.halfExtents().x, c.halfExtents.x, 1e-5f);
        EXPECT_NEAR(shape.halfExtents().y, c.halfExtents.y, 1e-5f);
        EXPECT_NEAR(shape.halfExtents().z, c.halfExtents.z, 1e-5f);
    } else {
        EXPECT_NEAR(shape.radius(), c.radius, 1e-5f);
    }
    if (c.shape == phys::SHAPE_CAPSULE) {
        EXPECT_NEAR(shape.vertexA().z, c.halfSegment, 1e-5f);
    }
    const phys::Transform t = volume.phantom->transform();
    // The scaled case has axes 2, 4 and 6 long; their lengths must not leak into the rotation.
    EXPECT_NEAR(t.rotation.w, 1.0f, 1e-5f); // the axes are unrotated
    EXPECT_EQ(t.translation.x, c.matrix.row(3).x);
    // The phantom carries its volume's address, so a volume must not be moved in memory while its
    // phantom lives.
    EXPECT_EQ(volume.phantom->getProperty(PROPERTY_PHANTOM_VOLUME), u64(std::uintptr_t(&volume)));
    EXPECT_EQ(volume.phantom->world(), level.world->kitWorld());
}

const Matrix44 kUnit = placement({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
// Axis lengths are a box's full edges: 2, 4 and 6 give half extents 1, 2 and 3, here about a
// centre at x = 3.
const Matrix44 kScaled = placement({2, 0, 0}, {0, 4, 0}, {0, 0, 6}, {3, 0, 0});

// The same unit axes mean different sizes by kind: a box gets half extents of 0.5, but a sphere or
// capsule gets a radius of 1.
INSTANTIATE_TEST_SUITE_P(Cases, PhantomVolumeShape,
                         testing::Values(SizeCase{1, kUnit, phys::SHAPE_BOX, {0.5f, 0.5f, 0.5f}, 0, 0},
                                         SizeCase{3, kUnit, phys::SHAPE_SPHERE, {}, 1.0f, 0},
                                         SizeCase{2, kUnit, phys::SHAPE_CAPSULE, {}, 1.0f, 0.5f},
                                         SizeCase{1, kScaled, phys::SHAPE_BOX, {1, 2, 3}, 0, 0}));

TEST(PhantomVolume, UnknownKindOrFlatAxisBuildsNothing)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    PhantomVolume volume;
    EXPECT_FALSE(volume.build({4, &kUnit, nullptr}));
    EXPECT_EQ(volume.phantom, nullptr);
    // The Y axis has no length, so it gives neither a size nor a direction.
    const Matrix44 flat = placement({1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0});
    EXPECT_FALSE(volume.build({1, &flat, nullptr}));
    volume.poll(kTestStep); // nothing to poll
}

TEST(PhantomVolume, RebuildingTakesTheOldPhantomOutOfTheWorld)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    PhantomVolume volume;
    volume.build({1, &kUnit, nullptr});
    volume.build({3, &kScaled, nullptr});
    // The floor level has no phantoms of its own, so a count of 1 means the first build's phantom
    // is gone.
    EXPECT_EQ(level.world->kitWorld()->phantoms().size(), 1u);
    EXPECT_EQ(volume.phantom->shape().kind(), phys::SHAPE_SPHERE);
}

// A box volume at x = 5 and a player who walks into it and out again.
struct VolumeScene {
    VolumeScene() : level(PhysicsLevel::floorDesc()), walker({0, 0, 0.75f})
    {
        // An edge of 2 centred on x = 5 makes the volume span x = 4 to 6.
        box = placement({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {5, 0, 1});
        volume.build({TRIGGER_SHAPE_BOX, &box, &trigger});
    }
    void walk(f32 speed, int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            walker.frame.moveBy2D(speed * kTestStep, 0, kQuatIdentity);
            level.tick();
            volume.poll(kTestStep);
        }
    }
    // The order of these members matters. The level is made before the walker, which needs its
    // world, and the volume is destroyed first, while the world, the matrix and the trigger it was
    // given still exist.
    PhysicsLevel level;
    TestWalker walker;
    Matrix44 box;
    Trigger trigger;
    PhantomVolume volume;
};

TEST(PhantomVolume, ReportsAPlayerEnteringAndLeavingOnce)
{
    VolumeScene scene;
    // If 75 ticks reach about x = 5, these 30 reach about 2, short of the near face at 4.
    scene.walk(4, 30);
    EXPECT_EQ(scene.trigger.occupiedCalls, 0);
    scene.walk(4, 45); // into the volume: x reaches about 5
    EXPECT_GT(scene.trigger.occupiedCalls, 0);
    EXPECT_EQ(scene.trigger.last, &scene.walker.character);
    EXPECT_TRUE(scene.volume.occupied);
    scene.walk(4, 60); // and out past x = 6.5
    EXPECT_EQ(scene.trigger.emptiedCalls, 1);
    EXPECT_FALSE(scene.volume.occupied);
    // Standing outside for ten more polls must not report the volume emptied again.
    scene.walk(0, 10);
    EXPECT_EQ(scene.trigger.emptiedCalls, 1);
}

TEST(PhantomVolume, EnemiesAndBodiesNeverOccupyIt)
{
    VolumeScene scene;
    // The same walk as a player's, ending in the middle of the volume; only this flag differs.
    scene.walker.character.player = false;
    scene.walk(4, 75);
    EXPECT_EQ(scene.trigger.occupiedCalls, 0);

    resbuild::PhysicsPackfile crate;
    // The crate starts at x = 5, inside the volume, so it needs no push to overlap it.
    crate.addBody("crate", crate.addBox(0.5f, 0.5f, 0.5f), phys::MOTION_DYNAMIC, 5, 0, 1, 1);
    crate.addSystemOfAll("crate");
    std::vector<unsigned char> bytes = resbuild::writePhysicsResource(crate).bytes();
    auto* record = reinterpret_cast<PhysicsPackfileResource*>(bytes.data());
    PhysicsSystemEntry* entry = scene.level.world->addSystem(scene.level.world->getPhysicsSystem(record), 3,
                                                             record, nullptr, false, false, false);
    scene.level.world->addToWorld(*entry);
    scene.level.tick(10);
    scene.volume.poll(kTestStep);
    EXPECT_EQ(scene.trigger.occupiedCalls, 0);
}

// Two players on two lanes through a wide box at x 3 to 7: the first is 1.5 m ahead.
TEST(PhantomVolume, KeepsReportingTheCharacterThatCameInFirst)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker first({0, -1, 0.75f});
    // Same speed but 1.5 m behind, so this one both enters and leaves later. The lanes at y = -1
    // and 1 keep the two apart, and the box, 4 wide, covers both.
    TestWalker second({-1.5f, 1, 0.75f});
    const Matrix44 box = placement({4, 0, 0}, {0, 4, 0}, {0, 0, 2}, {5, 0, 1});
    Trigger trigger;
    PhantomVolume volume;
    volume.build({TRIGGER_SHAPE_BOX, &box, &trigger});
    std::vector<PhysicsCharacter*> reported; // one entry per change of the reported character
    // At about 5 m per 75 ticks the first ends near x = 12 and the second near 10.5, both well
    // past the far face at 7.
    for (int i = 0; i < 180; ++i) {
        first.frame.moveBy2D(4 * kTestStep, 0, kQuatIdentity);
        second.frame.moveBy2D(4 * kTestStep, 0, kQuatIdentity);
        level.tick();
        const int before = trigger.occupiedCalls;
        volume.poll(kTestStep);
        // The count must have grown, because last keeps its old value after a poll that reports
        // nothing.
        if (trigger.occupiedCalls > before && (reported.empty() || reported.back() != trigger.last))
            reported.push_back(trigger.last);
    }
    // Both stand inside for a while, and the first stays the one reported until it leaves.
    const std::vector<PhysicsCharacter*> expected = {&first.character, &second.character};
    EXPECT_EQ(reported, expected);
    // Passing from the first character to the second is not an emptying; that comes when the
    // second has left too.
    EXPECT_EQ(trigger.emptiedCalls, 1);
}

// The poll reads the overlaps the world's step left: a player put inside between two steps is
// seen at the next step, not by a poll before it.
TEST(PhantomVolume, APollLeavesTheOverlapsToTheWorldsStep)
{
    VolumeScene scene;
    scene.walk(0, 2);
    scene.walker.frame.teleport({5, 0, 0.75f}, kQuatIdentity);
    // Polled directly, since walk would tick the level first.
    scene.volume.poll(kTestStep);
    EXPECT_EQ(scene.trigger.occupiedCalls, 0);
    scene.walk(0, 1);
    EXPECT_EQ(scene.trigger.occupiedCalls, 1);
    EXPECT_EQ(scene.trigger.last, &scene.walker.character);
}

TEST(TriggerShape, PointTestsFollowTheSameSizes)
{
    TriggerShape shape;
    shape.build({TRIGGER_SHAPE_BOX, &kScaled, nullptr});
    // About the centre at x = 3 the box runs from 2 to 4, so 3.9 is inside and 4.1 outside.
    EXPECT_TRUE(shape.containsPoint({3.9f, 1.9f, 2.9f}));
    EXPECT_FALSE(shape.containsPoint({4.1f, 0, 0}));
    shape.build({TRIGGER_SHAPE_SPHERE, &kUnit, nullptr});
    EXPECT_TRUE(shape.containsPoint({0, 0.99f, 0}));
    shape.build({TRIGGER_SHAPE_CAPSULE, &kUnit, nullptr});
    // The half segment of 0.5 plus the radius of 1 puts the capsule's tip at z = 1.5, between the
    // two points tested.
    EXPECT_TRUE(shape.containsPoint({0, 0, 1.45f}));
    EXPECT_FALSE(shape.containsPoint({0, 0, 1.55f}));
    EXPECT_EQ(shape.getPosition().x, 0.0f);
    EXPECT_FALSE(shape.hasPhysics());
}

} // namespace
