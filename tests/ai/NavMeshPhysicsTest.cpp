// The navigation mesh as the physics frames ask it: the triangle under a point, the disc against
// the border, the straight walk without clearance, and containment.
#include "ai/navigation/NavMeshPhysics.h"
#include "tests/ai/NavMeshFixture.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace navtest;

class NavMeshPhysicsTest : public ::testing::Test {
protected:
    // A strip of three unit squares along x (y from 0 to 1); the middle square's triangles have
    // area type 2.
    void SetUp() override
    {
        block = stripBlock(3, {{2, 2}, {3, 2}});
        ASSERT_TRUE(mesh.build(block.data(), block.size()));
    }

    const NavTriangle* at(u16 index) const { return mesh.triangleAt(index); }

    std::vector<u8> block;
    NavMesh mesh;
    NavMeshPhysics face{mesh};
};

TEST_F(NavMeshPhysicsTest, FindsAndContainsThroughTheMesh)
{
    EXPECT_EQ(face.findNearestTriangle({1.75f, 0.75f, 0.0f}, 0x5), at(3));
    EXPECT_EQ(face.findNearestTriangle({1.75f, 0.75f, 0.0f}, 0x1), at(4)) << "the mask passes through";
    EXPECT_TRUE(face.contains(at(3), {1.75f, 0.75f, 0.0f}));
    EXPECT_FALSE(face.contains(at(2), {1.75f, 0.75f, 0.0f}));
    EXPECT_FALSE(face.contains(nullptr, {1.75f, 0.75f, 0.0f}));

    NavMesh empty;
    NavMeshPhysics none(empty);
    EXPECT_EQ(none.findNearestTriangle({0.5f, 0.5f, 0.0f}, ~0u), nullptr);
}

TEST_F(NavMeshPhysicsTest, TheDiscMeetsTheBorderWithinItsRadius)
{
    struct Case {
        const char* name;
        Vec3 centre;
        f32 radius;
        u32 mask;
        bool touches;
    };
    // The strip's long sides lie 0.5 from its middle line; type 2 behind x = 1 is a wall to mask 1.
    const Case cases[] = {
        {"well inside", {0.5f, 0.5f, 0.0f}, 0.2f, 0x5, false},
        {"short of the sides by 0.05", {1.5f, 0.5f, 0.0f}, 0.45f, 0x5, false},
        {"over the sides", {1.5f, 0.5f, 0.0f}, 0.55f, 0x5, true},
        {"the wall of the other type", {0.75f, 0.5f, 0.0f}, 0.3f, 0x1, true},
        {"the same place, both types walkable", {0.75f, 0.5f, 0.0f}, 0.3f, 0x5, false},
    };
    for (const Case& c : cases) {
        const NavTriangle* under = face.findNearestTriangle(c.centre, c.mask);
        EXPECT_EQ(face.discTouchesBoundary(under, c.centre, c.radius, c.mask), c.touches) << c.name;
    }
    EXPECT_FALSE(face.discTouchesBoundary(nullptr, {0.5f, 0.5f, 0.0f}, 5.0f, 0x5));
}

TEST_F(NavMeshPhysicsTest, TheWalkKeepsNoClearanceFromBorderCorners)
{
    // Every edge it crosses ends in border corners 0.5 from the crossing.
    EXPECT_EQ(face.walkSegment(at(0), {0.25f, 0.5f, 0.0f}, {2.75f, 0.5f, 0.0f}, 0x5), at(5));
    EXPECT_EQ(face.walkSegment(at(0), {0.25f, 0.5f, 0.0f}, {2.75f, 0.5f, 0.0f}, 0x1), nullptr)
        << "the middle square is not walkable to mask 1";
    EXPECT_EQ(face.walkSegment(at(0), {0.25f, 0.5f, 0.0f}, {0.25f, 3.0f, 0.0f}, 0x5), nullptr)
        << "off the mesh";
}

} // namespace
