/*
 * Checks the two thin trigger slabs built just inside the opposite faces of a box-shaped plane,
 * first their geometry and then their reports. A placement matrix goes into createSideVolumes,
 * which makes one phantom per side in the physics world; side 0 lies toward the positive x axis
 * and side 1 opposite. update then polls the phantoms and tells the user object which side was
 * entered or left. The physics level has to exist before the slabs are created.
 */
#include "world/TriggerPlaneSideVolumes.h"

#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/Placements.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SlabCase {
    const char* what;
    Matrix44 plane;
    Vec3 front; // centre of side 0
    Vec3 back;  // centre of side 1
    Vec3 scale; // row lengths of both slabs
};

// A slab's centre lies half the x row's length less 0.1 from the plane's centre, along the
// normalised row. For the slanted case the row (3, 4, 0) is 5 long, so the offset is 2.5 - 0.1 =
// 2.4 along (0.6, 0.8), which gives (1.44, 1.92) from the centre (1, 1).
const SlabCase kSlabCases[] = {
    {"UnitThicknessSitsPointFourFromTheCentre",
     placement({1, 0, 0}, {0, 3, 0}, {0, 0, 2}, {0, 0, 0}),
     {0.4f, 0, 0},
     {-0.4f, 0, 0},
     {0.1f, 3, 2}},
    {"TurnedPlaneFollowsItsXAxis",
     placement({0, 2, 0}, {-4, 0, 0}, {0, 0, 2}, {5, 5, 1}),
     {5, 5.9f, 1},
     {5, 4.1f, 1},
     {0.1f, 4, 2}},
    {"SlantedAxisIsNormalised",
     placement({3, 4, 0}, {-0.8f, 0.6f, 0}, {0, 0, 1}, {1, 1, 1}),
     {2.44f, 2.92f, 1},
     {-0.44f, -0.92f, 1},
     {0.1f, 1, 1}},
};

class TriggerPlaneSlabs : public testing::TestWithParam<SlabCase> {};

TEST_P(TriggerPlaneSlabs, LieInsideEachFace)
{
    const SlabCase& c = GetParam();
    // Declared before the sides, so the world outlives the phantoms they hold.
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TriggerPlaneSideVolumes sides;
    sides.createSideVolumes(c.plane, nullptr);
    const Vec3 centres[2] = {c.front, c.back};
    for (int side = 0; side < 2; ++side) {
        ASSERT_NE(sides.volumes[side], nullptr) << side;
        const PhantomVolume& volume = *sides.volumes[side];
        ASSERT_NE(volume.phantom, nullptr) << side;
        EXPECT_EQ(volume.kind, TRIGGER_SHAPE_BOX);
        const phys::Transform t = volume.phantom->transform();
        EXPECT_NEAR(t.translation.x, centres[side].x, 1e-5f) << side;
        EXPECT_NEAR(t.translation.y, centres[side].y, 1e-5f) << side;
        EXPECT_NEAR(t.translation.z, centres[side].z, 1e-5f) << side;
        EXPECT_NEAR(volume.phantom->shape().halfExtents().x, 0.05f, 1e-5f) << "0.1 thick";
        // The slab keeps the plane's full extent along y: its half extent is half the row's
        // length.
        EXPECT_NEAR(volume.phantom->shape().halfExtents().y, c.scale.y / 2, 1e-5f);
        EXPECT_NEAR(sides.sideScale[side].x, c.scale.x, 1e-6f);
        EXPECT_NEAR(sides.sideScale[side].y, c.scale.y, 1e-6f);
        EXPECT_NEAR(sides.sideScale[side].z, c.scale.z, 1e-6f);
        EXPECT_EQ(sides.sideOf(volume), side);
    }
    // One phantom for each side and no others in the world.
    EXPECT_EQ(level.world->kitWorld()->phantoms().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Placements, TriggerPlaneSlabs, testing::ValuesIn(kSlabCases),
                         [](const testing::TestParamInfo<SlabCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and they must be unique, so each case's text has to keep to
                             // that.
                             return std::string(info.param.what);
                         });

TEST(TriggerPlaneSideVolumes, FlatXAxisGetsNoVolumes)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TriggerPlaneSideVolumes sides;
    sides.createSideVolumes(placement({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}), nullptr);
    ASSERT_NE(sides.volumes[0], nullptr);
    // Built again from a placement without thickness: the old slabs go and none replace them.
    sides.createSideVolumes(placement({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}), nullptr);
    EXPECT_EQ(sides.volumes[0], nullptr);
    EXPECT_EQ(sides.volumes[1], nullptr);
    EXPECT_EQ(level.world->kitWorld()->phantoms().size(), 0u);
    sides.update(kTestStep); // nothing to poll
    Matrix44 untouched;
    mat44Identity(untouched);
    // A refused matrix leaves its output alone: the placement lies at x = 7, yet the identity's 0
    // is still there below.
    EXPECT_FALSE(TriggerPlaneSideVolumes::sideMatrix(
        untouched, placement({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {7, 0, 0}), 0));
    EXPECT_EQ(untouched.row(3).x, 0.0f);
}

// Notes the side of every report, once per run of reports from one side.
struct SideLog : PhantomVolumeUser {
    void volumeOccupied(PhantomVolume& volume, PhysicsCharacter*) override
    {
        // An occupied volume reports on each poll, so repeats from the same side are folded into
        // one entry; a return to an earlier side would add a new one.
        const int side = sides->sideOf(volume);
        if (order.empty() || order.back() != side)
            order.push_back(side);
    }
    void volumeEmptied(PhantomVolume& volume) override { emptied.push_back(sides->sideOf(volume)); }
    // Not owned; it must be set before the first poll, since both reports read it.
    const TriggerPlaneSideVolumes* sides = nullptr;
    std::vector<int> order;
    std::vector<int> emptied;
};

TEST(TriggerPlaneSideVolumes, UpdatePollsBothSidesAsAPlayerWalksThrough)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker walker({0, 0, 0.75f});
    TriggerPlaneSideVolumes sides;
    SideLog log;
    log.sides = &sides;
    // A gate at x = 5, 2 thick along +X: its back slab near x = 4.1, its front slab near x = 5.9.
    sides.createSideVolumes(placement({2, 0, 0}, {0, 4, 0}, {0, 0, 4}, {5, 0, 2}), &log);
    for (int tick = 0; tick < 150; ++tick) {
        // Each round moves the walker, steps the physics and only then polls, so the poll sees
        // where that step left the walker.
        walker.frame.moveBy2D(4 * kTestStep, 0, kQuatIdentity);
        level.tick();
        sides.update(kTestStep);
    }
    EXPECT_EQ(log.order, (std::vector<int>{1, 0})) << "walking along +X: the back face first";
    // The front slab must empty too, so the walk has to be long enough to carry the walker clear
    // of it.
    EXPECT_EQ(log.emptied, (std::vector<int>{1, 0}));
}

} // namespace
