// The navigation mesh's triangle queries and walks on small made-up meshes: segment crossings,
// exit edges, border corners, the border flood, crossing points, clamping and sliding, the straight
// walk and the sliding move.
#include "ai/navigation/NavMesh.h"
#include "tests/ai/NavMeshFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using namespace navtest;

constexpr u32 kGround = 1;                 // area type 0
constexpr u32 kGroundAndWall = 1 | 1 << 2; // area types 0 and 2

// The triangle (0, 0), (0, 2), (2, 0); its edge 1 is the long side x + y = 2. The second face,
// (2, 0), (0, 2), (2, 2), lies across that edge.
const std::vector<Vec3> kPairVertices = {{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {2, 2, 0}};

class NavMeshQueriesTest : public ::testing::Test {
protected:
    bool build(std::vector<u8> bytes)
    {
        block = std::move(bytes);
        return mesh.build(block.data(), block.size());
    }
    const NavTriangle& at(u16 index) const { return *mesh.triangleAt(index); }
    u16 indexOf(const NavTriangle* triangle) const { return mesh.indexOf(triangle); }
    void expectNoFloodMarks() const
    {
        for (u32 i = 0; i < mesh.triangleCount(); ++i)
            ASSERT_EQ(at(static_cast<u16>(i)).floodFlags & 3, 0) << "triangle " << i;
    }

    std::vector<u8> block;
    NavMesh mesh;
};

void expectPoint(const Vec3& actual, f32 x, f32 y, f32 tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

TEST(NavMeshSegmentCrossing, ClassifiesByWhereTheLinesMeetWithBothRangesInclusive)
{
    struct Case {
        const char* name;
        Vec3 p, q, e, f;
        int expected;
        bool written;
        f32 x, y;
    };
    const Case cases[] = {
        {"crossing inside both", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, kCrossBoth, true, 1, 1},
        {"segment ends on the edge", {0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {1, 2, 0}, kCrossBoth, true, 1, 1},
        {"edge starts on the segment", {0, 0, 0}, {2, 2, 0}, {1, 1, 0}, {3, 0, 0}, kCrossBoth, true, 1, 1},
        {"edge ends where the segment starts",
         {1, 1, 0},
         {2, 2, 0},
         {0, 2, 0},
         {1, 1, 0},
         kCrossBoth,
         true,
         1,
         1},
        {"short of the edge", {0, 0, 0}, {0.5f, 0.5f, 0}, {0, 2, 0}, {2, 0, 0}, kCrossEdgeOnly, true, 1, 1},
        {"behind the start", {2, 2, 0}, {3, 3, 0}, {0, 2, 0}, {2, 0, 0}, kCrossEdgeOnly, true, 1, 1},
        {"past the edge's end",
         {0, 0, 0},
         {2, 2, 0},
         {0, 2, 0},
         {0.5f, 1.5f, 0},
         kCrossSegmentOnly,
         true,
         1,
         1},
        {"outside both", {0, 0, 0}, {0.5f, 0.5f, 0}, {0, 2, 0}, {0.5f, 1.5f, 0}, kCrossNeither, true, 1, 1},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, kCrossParallel, false, 0, 0},
        {"collinear", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, kCrossCollinear, false, 0, 0},
        {"height ignored", {0, 0, 5}, {2, 2, -3}, {0, 2, 9}, {2, 0, 1}, kCrossBoth, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 out{FLT_MAX, FLT_MAX, 0};
        EXPECT_EQ(NavMesh::segmentCrossing(c.p, c.q, c.e, c.f, &out), c.expected);
        if (c.written)
            expectPoint(out, c.x, c.y);
        else
            EXPECT_EQ(out.x, FLT_MAX) << "no point for lines that never meet";
        EXPECT_EQ(NavMesh::segmentCrossing(c.p, c.q, c.e, c.f), c.expected) << "without an out point";
    }
}

TEST_F(NavMeshQueriesTest, TheExitEdgeOfAMove)
{
    ASSERT_TRUE(build(writeBlock(kPairVertices, {{0, 1, 2}, {2, 1, 3}})));
    const NavTriangle* across = mesh.triangleAt(1);
    struct Case {
        const char* name;
        Vec3 from, to;
        bool strict;
        bool excludeAcross;
        int expected;
        int edge; // -1: not checked
        bool written;
        f32 x, y;
    };
    // The unnormalised side value of the long edge is 2 (2 - x - y): 0.01 is 0.005 in x + y.
    const Case cases[] = {
        {"ends inside", {0.5f, 0.5f, 0}, {0.6f, 0.6f, 0}, false, false, kExitInside, -1, false, 0, 0},
        {"crosses the long edge", {0.5f, 0.5f, 0}, {2, 2, 0}, false, false, kExitCrossed, 1, true, 1, 1},
        {"ends on the edge line", {0.5f, 0.5f, 0}, {1, 1, 0}, false, false, kExitInside, -1, false, 0, 0},
        {"ends on the edge line, strict",
         {0.5f, 0.5f, 0},
         {1, 1, 0},
         true,
         false,
         kExitCrossed,
         1,
         true,
         1,
         1},
        {"0.008 outside counts as on it",
         {0.5f, 0.5f, 0},
         {1.002f, 1.002f, 0},
         false,
         false,
         kExitInside,
         -1,
         false,
         0,
         0},
        {"0.012 outside leaves",
         {0.5f, 0.5f, 0},
         {1.003f, 1.003f, 0},
         false,
         false,
         kExitCrossed,
         1,
         true,
         1,
         1},
        {"the edge towards the excluded neighbour holds the end",
         {0.5f, 0.5f, 0},
         {2, 2, 0},
         false,
         true,
         kExitInside,
         -1,
         false,
         0,
         0},
        {"starting outside the edge it ends outside: lost",
         {3, 3, 0},
         {3, 0.5f, 0},
         false,
         false,
         kExitLost,
         -1,
         false,
         0,
         0},
        // From the neighbour past the corner (2, 0): the bottom line is crossed beyond the edge.
        {"beside a corner the fallback exit",
         {2.05f, 0.05f, 0},
         {2.5f, -0.5f, 0},
         false,
         true,
         kExitCrossed,
         2,
         true,
         2.0909091f,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int edge = -1;
        Vec3 out{FLT_MAX, FLT_MAX, 0};
        EXPECT_EQ(
            mesh.findExitEdge(at(0), c.from, c.to, edge, c.excludeAcross ? across : nullptr, c.strict, &out),
            c.expected);
        if (c.edge >= 0)
            EXPECT_EQ(edge, c.edge);
        if (c.written)
            expectPoint(out, c.x, c.y);
        else if (c.expected == kExitInside)
            EXPECT_EQ(out.x, FLT_MAX) << "nothing crossed, nothing written";
    }
}

TEST_F(NavMeshQueriesTest, AreaType4HasNoInsideOnlyEdgeLines)
{
    // Entering from the neighbour and stopping inside: ground holds the end, while for type 4 the
    // move's line meets edge 0 at (0, 0), beyond the end, and that counts as leaving.
    const Vec3 from{1.5f, 1.5f, 0};
    const Vec3 to{0.5f, 0.5f, 0};
    int edge = -1;
    ASSERT_TRUE(build(writeBlock(kPairVertices, {{0, 1, 2, 0}, {2, 1, 3}})));
    EXPECT_EQ(mesh.findExitEdge(at(0), from, to, edge, mesh.triangleAt(1), false), kExitInside);

    ASSERT_TRUE(build(writeBlock(kPairVertices, {{0, 1, 2, 4}, {2, 1, 3}})));
    Vec3 out{};
    EXPECT_EQ(mesh.findExitEdge(at(0), from, to, edge, mesh.triangleAt(1), false, &out), kExitCrossed);
    EXPECT_EQ(edge, 0);
    expectPoint(out, 0, 0);
    EXPECT_EQ(mesh.findExitEdge(at(0), {0.2f, 0.3f, 0}, {0.3f, 0.3f, 0}, edge, nullptr, true), kExitCrossed)
        << "never inside, strict or not";
    EXPECT_EQ(mesh.findExitEdge(at(0), {5, 5, 0}, {6, 5, 0}, edge, nullptr, false, &out), kExitLost)
        << "a line that meets no edge";
}

TEST_F(NavMeshQueriesTest, ACornerIsABorderUnlessItsWholeFanPassesTheMask)
{
    // 3 x 3 squares with a wall square in the middle of the bottom row; vertex (1, 1) is slot 0 of
    // triangle 8 (square (1, 1)) and slot 2 of triangle 1 (square (0, 0)).
    ASSERT_TRUE(build(gridBlock(3, 3, {{1, 0}})));
    // Vertex (2, 2), inner and away from the wall: slot 0 of triangle 16, slot 2 of triangle 9.
    struct Case {
        const char* name;
        u16 triangle;
        int slot;
        u32 mask;
        bool border;
    };
    const Case cases[] = {
        {"inner corner away from the wall", 16, 0, kGround, false},
        {"the same corner from another triangle", 9, 2, kGround, false},
        {"corner of the wall square", 8, 0, kGround, true},
        {"the same corner from the other side", 1, 2, kGround, true},
        {"the wall passes the mask", 8, 0, kGroundAndWall, false},
        {"outer corner of the grid", 0, 0, kGroundAndWall, true},
        {"outer edge of the grid", 6, 0, kGroundAndWall, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mesh.isBorderVertex(at(c.triangle), c.slot, c.mask), c.border);
    }
}

TEST_F(NavMeshQueriesTest, AFanThatNeverClosesEndsAsABorder)
{
    // Triangle 0 leads to 1, and 1 and 2 then lead only to each other: the walk round vertex 0 never
    // comes back to triangle 0.
    ASSERT_TRUE(build(stripBlock(2)));
    patchNeighbour(block, 0, 0, 1);
    for (int slot = 0; slot < 3; ++slot) {
        patchNeighbour(block, 1, slot, 2);
        patchNeighbour(block, 2, slot, 1);
    }
    EXPECT_TRUE(mesh.isBorderVertex(at(0), 0, kGround));
}

TEST_F(NavMeshQueriesTest, TheBorderFloodAnswersTheFirstEdgeThatComesWithinTheRadius)
{
    // 3 x 3 squares; the query point lies in the middle square's lower half (triangle 8), half a
    // unit from its left and right sides and 1.45 from the grid's outer edges. The flood tries
    // triangle 8's left side first, then crosses its diagonal into triangle 9, whose right side
    // (slot 2) faces the middle right square.
    const Vec3 point{1.5f, 1.45f, 0};
    const f32 radiusSq = 0.6f * 0.6f;
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> walls;
        f32 x;
        u16 triangle;
        int edge;
    };
    const Case cases[] = {
        {"a wall on the right, reached through the diagonal", {{2, 1}}, 2.0f, 9, 2},
        {"walls on both sides: the left one is met first", {{2, 1}, {0, 1}}, 1.0f, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(build(gridBlock(3, 3, c.walls)));
        NavBorderHit hit;
        EXPECT_EQ(mesh.findBorderPointNear(at(8), point, radiusSq, kGround, &hit), 1);
        expectPoint(hit.point, c.x, 1.45f);
        EXPECT_EQ(indexOf(hit.triangle), c.triangle);
        EXPECT_EQ(hit.edge, c.edge);
        expectNoFloodMarks();
        EXPECT_EQ(mesh.findBorderPointNear(at(8), point, radiusSq, kGround, nullptr), 1)
            << "no result record";
        expectNoFloodMarks();

        // With the walls passable the nearest border is the grid's outer edge, out of reach.
        NavBorderHit untouched;
        untouched.edge = 7;
        EXPECT_EQ(mesh.findBorderPointNear(at(8), point, radiusSq, kGroundAndWall, &untouched), 0);
        EXPECT_EQ(untouched.edge, 7);
        EXPECT_EQ(untouched.triangle, nullptr);
        expectNoFloodMarks();
    }
}

TEST_F(NavMeshQueriesTest, TheBorderFloodKeepsTheLastEndPointWhenNoEdgeComesNear)
{
    // Beside the grid's outer corner (0, 0): only that end point of the two border edges is within
    // the radius. Triangle 0 meets the left edge (slot 0) before the bottom one (slot 2).
    ASSERT_TRUE(build(gridBlock(2, 2, {})));
    NavBorderHit hit;
    EXPECT_EQ(mesh.findBorderPointNear(at(0), {-0.1f, -0.1f, 0}, 0.2f * 0.2f, kGround, &hit), 2);
    expectPoint(hit.point, 0, 0);
    EXPECT_EQ(indexOf(hit.triangle), 0);
    EXPECT_EQ(hit.edge, 2);
    expectNoFloodMarks();
}

TEST_F(NavMeshQueriesTest, TheBorderFloodCrossesAThirtyThousandTriangleTubeWithoutRecursion)
{
    ASSERT_TRUE(build(tubeBlock(5000)));
    ASSERT_EQ(mesh.triangleCount(), 30002u);
    NavBorderHit hit;
    hit.edge = 7;
    EXPECT_EQ(mesh.findBorderPointNear(at(0), {2500, 0.5f, 0.5f}, 1e12f, kGround, &hit), 0)
        << "no border at all";
    EXPECT_EQ(hit.edge, 7);
    expectNoFloodMarks();

    // The far cap a wall: the only border is at the other end of the tube.
    std::vector<u8> walled = tubeBlock(5000);
    walled[faceStart(3 * 5001) + NavMesh::kFaceBytes * 30001 + 12] = 2;
    ASSERT_TRUE(build(std::move(walled)));
    EXPECT_EQ(mesh.findBorderPointNear(at(0), {2500, 0.5f, 0.5f}, 1e12f, kGround, &hit), 1);
    ASSERT_NE(hit.triangle, nullptr);
    EXPECT_EQ(hit.triangle->neighbourIndex(hit.edge), 30001);
    expectNoFloodMarks();
}

TEST_F(NavMeshQueriesTest, CrossingPointsLeanTowardsOrdinaryGround)
{
    // One square: triangle 0 below the diagonal, triangle 1 above it; the diagonal's midpoint is
    // (0.5, 0.5). Triangle 0's centroid is (1/3, 1/3), triangle 1's (2/3, 2/3).
    const f32 towards0 = 0.5f + (1.0f / 3.0f - 0.5f) * 0.1f;
    const f32 towards1 = 0.5f + (2.0f / 3.0f - 0.5f) * 0.1f;
    struct Case {
        const char* name;
        u8 type0, type1;
        u16 triangle;
        int edge;
        f32 x, y;
    };
    const Case cases[] = {
        {"two of type 0: the midpoint", 0, 0, 0, 1, 0.5f, 0.5f},
        {"two of type 2: the midpoint", 2, 2, 1, 0, 0.5f, 0.5f},
        {"type 0 to type 2: towards its own centroid", 0, 2, 0, 1, towards0, towards0},
        {"type 2 to type 0: towards the neighbour's", 2, 0, 0, 1, towards1, towards1},
        {"type 2 seen from the type-0 side", 0, 2, 1, 0, towards0, towards0},
        {"a type-0 border edge: towards its own centroid", 0, 0, 0, 2, towards0, (1.0f / 3.0f) * 0.1f},
        {"edge 3: the centroid", 0, 0, 1, 3, 2.0f / 3.0f, 2.0f / 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(build(stripBlock(1, {{0, c.type0}, {1, c.type1}})));
        expectPoint(mesh.crossingPoint(at(c.triangle), c.edge), c.x, c.y, 1e-5f);
    }
    expectPoint(mesh.edgeMidpoint(at(0), 2), 0.5f, 0.0f);
    expectPoint(mesh.edgeMidpoint(at(0), 3), 1.0f / 3.0f, 1.0f / 3.0f);
}

TEST_F(NavMeshQueriesTest, ClampingPullsAPointInsideAndLeavesAnInsidePointAlone)
{
    ASSERT_TRUE(build(writeBlock(kPairVertices, {{0, 1, 2}})));
    const f32 c = 2.0f / 3.0f; // the centroid's x and y
    struct Case {
        const char* name;
        Vec3 point;
        f32 x, y;
    };
    const Case cases[] = {
        {"inside: unchanged", {0.3f, 0.4f, 7}, 0.3f, 0.4f},
        {"beyond the long edge: 0.95 of the way to its crossing",
         {3, 3, 7},
         c + 0.95f * (1 - c),
         c + 0.95f * (1 - c)},
        {"on the edge line counts as outside", {1, 1, 7}, c + 0.95f * (1 - c), c + 0.95f * (1 - c)},
        {"beyond a corner: the first edge crossed", {3, -1, 7}, c + 0.95f * (1.6f - c), c - 0.95f * c},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Vec3 point = k.point;
        mesh.clampPointInside(at(0), point);
        expectPoint(point, k.x, k.y);
        EXPECT_EQ(point.z, 7.0f) << "height untouched";
    }
}

TEST_F(NavMeshQueriesTest, SlidingKeepsTheMotionAlongTheEdgeAndEndsJustInside)
{
    ASSERT_TRUE(build(writeBlock(kPairVertices, {{0, 1, 2}})));
    const f32 c = 2.0f / 3.0f;
    const f32 push = 0.05f / std::sqrt(2.0f);
    // From the long edge's midpoint straight into it: nothing left but the push inwards.
    Vec3 to{2, 2, 0};
    mesh.slideAlongEdge(at(0), 1, {1, 1, 0}, to);
    expectPoint(to, c + 0.95f * (1 - c) - push, c + 0.95f * (1 - c) - push);
    // A glancing move keeps its part along the edge: (1, 1) + (0.5, -0.5), then clamped and pushed.
    to = {2, 1, 0};
    mesh.slideAlongEdge(at(0), 1, {1, 1, 0}, to);
    expectPoint(to, c + 0.95f * (1.5f - c) - push, c + 0.95f * (0.5f - c) - push);
    EXPECT_TRUE(mesh.containsPoint(at(0), to));
}

TEST_F(NavMeshQueriesTest, SlotLookupsFallBackToSlot2)
{
    ASSERT_TRUE(build(stripBlock(2)));
    // Triangle 1: corners 2, 1, 3; neighbours 0, none, 2.
    const NavTriangle& t = at(1);
    EXPECT_EQ(mesh.neighbourSlotOf(t, 0), 0);
    EXPECT_EQ(mesh.neighbourSlotOf(t, 2), 2);
    EXPECT_EQ(mesh.neighbourSlotOf(t, NavMesh::kNone), 1);
    EXPECT_EQ(mesh.neighbourSlotOf(t, 9), 2) << "no slot matches";
    EXPECT_EQ(mesh.vertexSlotOf(t, 1), 1);
    EXPECT_EQ(mesh.vertexSlotOf(t, 3), 2);
    EXPECT_EQ(mesh.vertexSlotOf(t, 9), 2) << "no slot matches";
}

TEST_F(NavMeshQueriesTest, AStraightWalkEndsInTheTriangleOfItsEndOrFails)
{
    // 5 x 5 squares, the square (2, 2) a wall; the walks start where they are numbered.
    ASSERT_TRUE(build(gridBlock(5, 5, {{2, 2}})));
    struct Case {
        const char* name;
        u16 start;
        Vec3 from, to;
        f32 clearance;
        u32 mask;
        int expected; // -1: none
    };
    const Case cases[] = {
        {"corner to corner past the wall",
         0,
         {0.2f, 0.3f, 0},
         {4.7f, 1.6f, 0},
         0,
         kGround,
         2 * (1 * 5 + 4) + 1},
        {"over inner corners, clearance no matter",
         0,
         {0.2f, 0.3f, 0},
         {1.8f, 1.9f, 0},
         0.5f,
         kGround,
         2 * (1 * 5 + 1) + 1},
        {"into the wall", 2 * (2 * 5 + 0), {0.5f, 2.3f, 0}, {4.5f, 2.3f, 0}, 0, kGround, -1},
        {"through the wall when it passes the mask",
         2 * (2 * 5 + 0),
         {0.2f, 2.3f, 0},
         {4.5f, 2.3f, 0},
         0,
         kGroundAndWall,
         2 * (2 * 5 + 4)},
        {"off the mesh", 0, {0.2f, 0.3f, 0}, {-1, 0.3f, 0}, 0, kGround, -1},
        // Up x = 1.7 from square (1, 1) into square (1, 2): the top edge is crossed 0.3 from the
        // wall's corner (2, 2), the next diagonal 0.42 from it.
        {"clearance kept from a wall corner",
         2 * (1 * 5 + 1),
         {1.7f, 1.2f, 0},
         {1.7f, 2.5f, 0},
         0.25f,
         kGround,
         2 * (2 * 5 + 1) + 1},
        {"too near a wall corner", 2 * (1 * 5 + 1), {1.7f, 1.2f, 0}, {1.7f, 2.5f, 0}, 0.35f, kGround, -1},
        {"the corner is no border when the wall passes",
         2 * (1 * 5 + 1),
         {1.7f, 1.2f, 0},
         {1.7f, 2.5f, 0},
         0.35f,
         kGroundAndWall,
         2 * (2 * 5 + 1) + 1},
        {"too near the grid's outer corner", 0, {0.3f, 0.3f, 0}, {0.3f, 0.9f, 0}, 0.5f, kGround, -1},
        {"ends on the diagonal: inside the first", 0, {0.2f, 0.2f, 0}, {0.5f, 0.5f, 0}, 0, kGround, 0},
        {"ends on the square's top edge: inside", 0, {0.2f, 0.2f, 0}, {0.5f, 1.0f, 0}, 0, kGround, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NavTriangle* end = mesh.walkSegment(&at(c.start), c.from, c.to, c.clearance, c.mask);
        if (c.expected < 0)
            EXPECT_EQ(end, nullptr);
        else
            EXPECT_EQ(indexOf(end), c.expected);
    }
    EXPECT_EQ(mesh.walkSegment(nullptr, {0.2f, 0.3f, 0}, {0.5f, 0.3f, 0}, 0, kGround), nullptr);
}

TEST_F(NavMeshQueriesTest, AWalkRoundALoopOfLinksStopsAfterAsManyStepsAsTriangles)
{
    // Along the strip the walk goes 0, 1, 2, 3; triangle 3's right side is made to lead back to 0,
    // so the walk would go round 0, 1, 2, 3 for ever.
    ASSERT_TRUE(build(stripBlock(4)));
    patchNeighbour(block, 3, 2, 0);
    EXPECT_EQ(mesh.walkSegment(&at(0), {0.2f, 0.5f, 0}, {3.7f, 0.5f, 0}, 0, kGround), nullptr);
}

TEST_F(NavMeshQueriesTest, SlidingToATargetEntersTheTriangleItEndsIn)
{
    ASSERT_TRUE(build(gridBlock(4, 4, {})));
    Vec3 target{3.5f, 3.3f, 0};
    EXPECT_EQ(indexOf(mesh.slideTo(&at(0), {0.5f, 0.3f, 0}, target, kGround)), 2 * (3 * 4 + 3));
    expectPoint(target, 3.5f, 3.3f);

    // Into the grid's right edge: the target slides along it and stays in the triangle there.
    target = {6, 0.5f, 0};
    const NavTriangle* end = mesh.slideTo(&at(6), {3.2f, 0.5f, 0}, target, kGround);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(indexOf(end), 7);
    EXPECT_LT(target.x, 4.0f);
    EXPECT_TRUE(mesh.containsPoint(*end, target));

    target = {1, 1, 0};
    EXPECT_EQ(mesh.slideTo(nullptr, {0.5f, 0.3f, 0}, target, kGround), nullptr);
    EXPECT_EQ(mesh.slideTo(&at(0), {1, 1, 0}, target, kGround), &at(0)) << "already there";
}

TEST_F(NavMeshQueriesTest, SlidingGivesUpAfterAHundredSteps)
{
    // Along y = 0.5 the move enters one triangle a step: 99 steps reach triangle 98, not 99.
    ASSERT_TRUE(build(stripBlock(50)));
    Vec3 target{49.2f, 0.5f, 0};
    EXPECT_EQ(indexOf(mesh.slideTo(&at(0), {0.2f, 0.5f, 0}, target, kGround)), 98);
    target = {49.8f, 0.5f, 0};
    EXPECT_EQ(mesh.slideTo(&at(0), {0.2f, 0.5f, 0}, target, kGround), nullptr);
}

TEST_F(NavMeshQueriesTest, SlidingGivesUpAtASecondWallWithoutANewTriangle)
{
    // A sliver 0.03 high with walls all round: the slide off its base pushes the target 0.05 in,
    // past the slanted side, the move from there meets that side, and the second slide ends the
    // move with the start triangle (sliding on would bounce between the walls until the steps run
    // out).
    ASSERT_TRUE(build(writeBlock({{0, 0, 0}, {4, 0.03f, 0}, {10, 0, 0}}, {{0, 1, 2}})));
    Vec3 target{5, -1, 0};
    EXPECT_EQ(mesh.slideTo(&at(0), {5, 0.01f, 0}, target, kGround), &at(0));
    EXPECT_GT(target.y, -1.0f);
}

} // namespace
