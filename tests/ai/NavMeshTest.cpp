// The navigation mesh on small made-up meshes: reading and refusing blocks, the triangle under or
// nearest a point, and the best-first path search with its costs, masks and stamps.
#include "ai/navigation/NavMesh.h"
#include "tests/ai/NavMeshFixture.h"

#include "core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>

namespace {

using namespace navtest;

// Each test writes a small block of bytes, builds a mesh from it through the fixture and then
// queries that mesh, so no game data is needed. The block passes through build() first; triangles
// are then fetched by index and handed to the point queries or to findPath, whose results are
// checked as indices, costs and stamps. The fixture also routes the log into this string, which
// lets the refusal test read the reason for a failed build. State that a search leaves in the
// triangles, such as costSoFar and entrySlot, is read straight after the search that wrote it.
std::string logged;
// The hook is a plain function with no context argument, so the text goes to a string at namespace
// scope. It appends, so a later message does not hide an earlier one.
void keepLog(const char* text)
{
    logged += text;
}

class NavMeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The string outlives each fixture object, so text from the test before would otherwise
        // still be in it.
        logged.clear();
        setLogHook(keepLog);
    }
    // The hook is global to the process; left in place it would go on collecting text for tests
    // outside this fixture.
    void TearDown() override { setLogHook(nullptr); }

    bool build(std::vector<u8> bytes)
    {
        // The bytes move into the fixture before the build, so the pointer handed to the mesh
        // stays valid after this function returns.
        block = std::move(bytes);
        return mesh.build(block.data(), block.size());
    }

    // Declared before the mesh and therefore destroyed after it: the bytes outlast the mesh built
    // from them.
    std::vector<u8> block;
    NavMesh mesh;
};

TEST_F(NavMeshTest, BuildingFillsEachTriangleFromItsFace)
{
    // a, b, c with edge midpoints m0 = (0, 2), m1 = (1, 2), m2 = (1, 0).
    ASSERT_TRUE(build(writeBlock({{0, 0, 0}, {0, 4, 0}, {2, 0, 0}}, {{0, 1, 2, 5}})));
    ASSERT_EQ(mesh.triangleCount(), 1u);
    const NavTriangle* t = mesh.triangleAt(0);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->centroid.x, 2.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(t->centroid.y, 4.0f / 3.0f, 1e-6f);
    // Slot i holds the distance between the midpoints of the two other edges, so slot 0 is |(1, 2)
    // - (1, 0)| = 2.
    EXPECT_NEAR(t->portalDistance[0], 2.0f, 1e-6f);            // |m1 - m2|
    EXPECT_NEAR(t->portalDistance[1], std::sqrt(5.0f), 1e-6f); // |m0 - m2|
    EXPECT_NEAR(t->portalDistance[2], 1.0f, 1e-6f);            // |m0 - m1|
    // With these vertices (a - c) x (b - c) = (-2, 0, 0) x (-2, 4, 0) = (0, 0, -8), which
    // normalises to z = -1. Swapping two vertices would flip the sign.
    EXPECT_NEAR(t->normal.z, -1.0f, 1e-6f) << "(a - c) x (b - c), unit length";
    EXPECT_EQ(t->areaType, 5);
    EXPECT_EQ(t->searchStamp, 0);
    // Both kNone and the first index past the end give null, so a neighbour slot without a
    // triangle can be looked up directly.
    EXPECT_EQ(mesh.triangleAt(NavMesh::kNone), nullptr);
    EXPECT_EQ(mesh.triangleAt(1), nullptr);
    EXPECT_EQ(mesh.indexOf(t), 0);
}

TEST_F(NavMeshTest, TheContainingTriangleIsTheNearestByCentroidHeightThenTheLowerIndex)
{
    // Two triangles meeting along the diagonal (0, 1)-(1, 0) in x and y, one at height 0 and one at
    // height 2, with their own vertices. The point lies on the diagonal.
    struct Case {
        const char* name;
        f32 z;
        bool upperFirst; // the height-2 triangle takes index 0
        u8 lowerType;
        u32 mask;
        int expected; // 0: the height-0 triangle, 2: the height-2 one, -1: none
    };
    // At height 1.5 the centroids are 1.5 and 0.5 away, so the upper triangle wins; at 1.0 both
    // are 1 away and the index decides, which is why the tie runs in both face orders. In the type
    // 4 and masked cases the point lies exactly at the lower triangle's height, yet the upper one
    // answers, so filtering comes before nearness.
    const Case cases[] = {
        {"nearer the upper", 1.5f, false, 0, 1, 2},
        {"nearer the lower", 0.4f, false, 0, 1, 0},
        {"tie: lower index (lower first)", 1.0f, false, 0, 1, 0},
        {"tie: lower index (upper first)", 1.0f, true, 0, 1, 2},
        {"area type 4 never answers", 0.0f, false, 4, 0xFFFFFFFF, 2},
        {"a type outside the mask is skipped", 0.0f, false, 2, 1, 2},
        {"nothing passes the mask", 0.0f, false, 0, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vec3> vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 2}, {0, 1, 2}, {1, 1, 2}};
        TestFace lower{0, 1, 2, c.lowerType};
        TestFace upper{3, 4, 5, 0};
        ASSERT_TRUE(build(c.upperFirst ? writeBlock(vertices, {upper, lower})
                                       : writeBlock(vertices, {lower, upper})));
        const NavTriangle* found = mesh.findContainingTriangle({0.5f, 0.5f, c.z}, c.mask);
        if (c.expected < 0) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        // All three vertices of a triangle share one height, so the centroid's z tells which
        // triangle was found, whatever its index.
        EXPECT_FLOAT_EQ(found->centroid.z, static_cast<f32>(c.expected));
    }
}

TEST_F(NavMeshTest, ThePointsOfAnEdgeWithinTheMarginCountAsInside)
{
    ASSERT_TRUE(build(stripBlock(1)));
    const NavTriangle& lowerLeft = *mesh.triangleAt(0);
    EXPECT_TRUE(mesh.containsPoint(lowerLeft, {0.5f, 0.5f, 0}));
    // The diagonal is x + y = 1, so this point lies 0.01 / sqrt(2), about 0.007, beyond it, and
    // the next one about 0.028. With the two points below the bottom edge, the test holds the
    // margin between roughly 0.007 and 0.02.
    EXPECT_TRUE(mesh.containsPoint(lowerLeft, {0.505f, 0.505f, 0}));
    EXPECT_FALSE(mesh.containsPoint(lowerLeft, {0.52f, 0.52f, 0}));
    EXPECT_TRUE(mesh.containsPoint(lowerLeft, {0.5f, -0.005f, 0}));
    EXPECT_FALSE(mesh.containsPoint(lowerLeft, {0.5f, -0.02f, 0}));
}

TEST_F(NavMeshTest, OffTheMeshTheNearestCentroidAnswersButNeverAreaType4)
{
    ASSERT_TRUE(build(stripBlock(2)));
    const Vec3 beyondTheEnd{5.0f, 0.5f, 0.0f};
    // Triangle 3 has its centroid at (5/3, 2/3) and triangle 2 at (4/3, 1/3), so 3 is the nearer
    // from x = 5. Making 3 area type 4 below hands the answer to 2.
    EXPECT_EQ(mesh.indexOf(mesh.findNearestTriangle(beyondTheEnd, 1)), 3);
    EXPECT_EQ(mesh.indexOf(mesh.findNearestTriangle({0.2f, 0.2f, 0.0f}, 1)), 0) << "the containing one first";

    ASSERT_TRUE(build(stripBlock(2, {{3, 4}})));
    EXPECT_EQ(mesh.indexOf(mesh.findNearestTriangle(beyondTheEnd, 0xFFFFFFFF)), 2);
    // 0x10 is bit 4 alone: the mask admits type 4, but the type is excluded regardless of the
    // mask, and the other triangles fail the mask.
    EXPECT_EQ(mesh.findNearestTriangle(beyondTheEnd, 0x10), nullptr) << "only type 4 passes";
}

TEST_F(NavMeshTest, AnEmptyMeshAnswersNoneEverywhere)
{
    // A block with no vertices and no faces is valid, unlike a refused one, though both leave a
    // mesh of zero triangles.
    ASSERT_TRUE(build(writeBlock({}, {})));
    EXPECT_EQ(mesh.triangleCount(), 0u);
    EXPECT_EQ(mesh.findContainingTriangle({0, 0, 0}, 0xFFFFFFFF), nullptr);
    EXPECT_EQ(mesh.findNearestTriangle({0, 0, 0}, 0xFFFFFFFF), nullptr);
    NavPath path;
    EXPECT_FALSE(mesh.findPath(path, nullptr, nullptr, {}, 1, 1, {}));
}

TEST_F(NavMeshTest, APathListsTheDestinationFirstAndTheSourceLast)
{
    ASSERT_TRUE(build(stripBlock(2)));
    NavPath path;
    // A leftover cursor from an earlier walk; a successful search must set it back to 0.
    path.cursor = 3;
    // The strip ends at x = 2, so this target lies off the mesh. It is stored as given, and only
    // the triangles passed in decide the route.
    const Vec3 target{3.5f, 0.5f, 0.0f};
    // The triangle to walk from comes first and the target's triangle second. The search starts at
    // the second and ends at the first, so the list already reads in walking order.
    ASSERT_TRUE(mesh.findPath(path, mesh.triangleAt(0), mesh.triangleAt(3), target, 1, 1, {0.2f, 0.2f, 0}));
    EXPECT_EQ(path.triangles, (std::vector<u16>{0, 1, 2, 3}));
    EXPECT_EQ(path.cursor, 0);
    EXPECT_FLOAT_EQ(path.target.x, 3.5f);

    ASSERT_TRUE(mesh.findPath(path, mesh.triangleAt(2), mesh.triangleAt(2), target, 1, 1, {}));
    EXPECT_EQ(path.triangles, (std::vector<u16>{2})) << "source and destination the same: one element";
}

TEST_F(NavMeshTest, AFailedSearchLeavesTheEarlierPathAsItWas)
{
    // One square and, apart from it, an island triangle of area type 0 and one of type 2.
    std::vector<Vec3> vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {5, 0, 0},
                                  {5, 1, 0}, {6, 0, 0}, {8, 0, 0}, {8, 1, 0}, {9, 0, 0}};
    ASSERT_TRUE(build(writeBlock(vertices, {{0, 1, 2}, {2, 1, 3}, {4, 5, 6}, {7, 8, 9, 2}})));
    NavPath path;
    const Vec3 target{0.8f, 0.8f, 0};
    ASSERT_TRUE(mesh.findPath(path, mesh.triangleAt(0), mesh.triangleAt(1), target, 1, 1, {}));
    path.cursor = 1; // the walker has moved on

    EXPECT_FALSE(mesh.findPath(path, mesh.triangleAt(0), mesh.triangleAt(2), {5.2f, 0.2f, 0}, 1, 1, {}))
        << "the island cannot be reached";
    // Taken after the island search, which did run, so that the next call can be shown not to
    // advance the counter.
    const u16 stamp = mesh.searchCounter();
    // Triangle 3 has type 2, which passes the area mask 0xFF but not the separate source mask 1.
    EXPECT_FALSE(mesh.findPath(path, mesh.triangleAt(0), mesh.triangleAt(3), {8.2f, 0.2f, 0}, 0xFF, 1, {}))
        << "a source outside the source mask";
    EXPECT_EQ(mesh.searchCounter(), stamp) << "refused before the search began";
    EXPECT_FALSE(mesh.findPath(path, mesh.triangleAt(0), nullptr, {}, 1, 1, {}));

    EXPECT_EQ(path.triangles, (std::vector<u16>{0, 1}));
    EXPECT_EQ(path.cursor, 1);
    // The failed calls passed other targets, so 0.8 shows that the target too is written only on
    // success.
    EXPECT_FLOAT_EQ(path.target.x, 0.8f);
}

TEST_F(NavMeshTest, CrossingATriangleCostsTheDistanceBetweenItsEntryAndExitMidpoints)
{
    // The middle triangle a, b, c has the midpoints m0 = (0, 2), m1 = (1, 2), m2 = (1, 0); one
    // triangle hangs off each of its edges. Leaving the source costs nothing, so the destination's
    // cost is the middle one's crossing alone.
    std::vector<Vec3> vertices = {{0, 0, 0}, {0, 4, 0}, {2, 0, 0}, {-1, 2, 0}, {2, 4, 0}, {1, -1, 0}};
    // The order of the faces fixes the slots: faces 1, 2 and 3 lie across edges 0, 1 and 2 of face
    // 0.
    ASSERT_TRUE(build(writeBlock(vertices, {{0, 1, 2}, {0, 3, 1}, {1, 4, 2}, {2, 5, 0}})));
    struct Case {
        const char* name;
        u16 source;
        f32 cost;
    };
    const Case cases[] = {
        {"in through edge 0, out through edge 2: |m0 - m2|", 1, std::sqrt(5.0f)},
        {"in through edge 1, out through edge 2: |m1 - m2|", 2, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavPath path;
        ASSERT_TRUE(mesh.findPath(path, mesh.triangleAt(3), mesh.triangleAt(c.source), {}, 1, 1, {1, -1, 0}));
        EXPECT_EQ(path.triangles, (std::vector<u16>{3, 0, c.source}));
        // entrySlot is the edge through which the search came into the triangle, numbered on that
        // triangle's own side.
        EXPECT_EQ(mesh.triangleAt(0)->entrySlot, c.source == 1 ? 0 : 1);
        EXPECT_NEAR(mesh.triangleAt(3)->costSoFar, c.cost, 1e-5f);
        EXPECT_FLOAT_EQ(mesh.triangleAt(0)->costSoFar, 0.0f);
    }
}

TEST_F(NavMeshTest, ThePathGoesRoundAWallTriangleByNeighbouringTriangle)
{
    // Three squares deep; the middle column's lower two squares are wall, so from the left of the
    // bottom row to its right the way leads over the top row.
    const int columns = 3;
    ASSERT_TRUE(build(gridBlock(columns, 3, {{1, 0}, {1, 1}})));
    // Squares are numbered row by row with two triangles each: the even index is the half below
    // the diagonal, the odd one the half above. Column 2 of row 0 gives 4, and its upper half is
    // 5.
    const auto square = [](int column, int row) { return static_cast<u16>(2 * (row * columns + column)); };
    NavTriangle* walker = mesh.findContainingTriangle({0.2f, 0.2f, 0}, 1);
    NavTriangle* goal = mesh.findNearestTriangle({2.9f, 0.6f, 0}, 1);
    ASSERT_EQ(mesh.indexOf(walker), square(0, 0));
    ASSERT_EQ(mesh.indexOf(goal), square(2, 0) + 1);
    NavPath path;
    ASSERT_TRUE(mesh.findPath(path, walker, goal, {2.9f, 0.6f, 0}, 1, 1, walker->centroid));
    ASSERT_GE(path.triangles.size(), 2u);
    EXPECT_EQ(path.triangles.front(), square(0, 0));
    EXPECT_EQ(path.triangles.back(), mesh.indexOf(goal));
    bool overTheTop = false;
    for (std::size_t i = 0; i < path.triangles.size(); ++i) {
        const NavTriangle& t = *mesh.triangleAt(path.triangles[i]);
        EXPECT_EQ(t.areaType, 0) << "element " << i;
        // The top row covers y from 2 to 3, so a centroid above 2 can only belong to it.
        overTheTop = overTheTop || t.centroid.y > 2.0f;
        if (i + 1 < path.triangles.size()) {
            const u16 next = path.triangles[i + 1];
            EXPECT_TRUE(t.neighbourIndex(0) == next || t.neighbourIndex(1) == next ||
                        t.neighbourIndex(2) == next)
                << "elements " << i << " and " << i + 1 << " are neighbours";
        }
    }
    EXPECT_TRUE(overTheTop);

    // Walking the wall's type too, the search takes the bottom row straight across.
    const std::size_t roundTheWall = path.triangles.size();
    // 0x5 has bits 0 and 2, which admits area type 2 beside the ground. The bottom row is three
    // squares of two triangles, hence the six elements.
    ASSERT_TRUE(mesh.findPath(path, walker, goal, {2.9f, 0.6f, 0}, 0x5, 1, walker->centroid));
    EXPECT_EQ(path.triangles.size(), 6u);
    EXPECT_LT(path.triangles.size(), roundTheWall);
}

TEST_F(NavMeshTest, AreaMasksTestTheTypesBitModulo32)
{
    // A strip of four triangles whose second has the case's area type; the search runs from the last
    // to the first, so it must cross the second.
    struct Case {
        u8 type;
        u32 mask;
        bool passes;
    };
    // Type 33 tests bit 33 mod 32 = 1: 0x3 has that bit, while 0x1 and 0xFFFFFFFD lack it.
    const Case cases[] = {
        {7, 0x81, true},  {7, 0x7F, false},        {33, 0x3, true},
        {33, 0x1, false}, {33, 0xFFFFFFFD, false}, {0, 0x1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " mask " << std::hex << c.mask);
        EXPECT_EQ(NavMesh::passesMask(c.type, c.mask), c.passes);
        ASSERT_TRUE(build(stripBlock(2, {{1, c.type}})));
        NavPath path;
        // Bit 0 keeps the other three triangles, all of type 0, open to the search whatever the
        // case's mask, so the second triangle alone decides the result.
        EXPECT_EQ(mesh.findPath(path, mesh.triangleAt(0), mesh.triangleAt(3), {}, c.mask | 1u, 1, {}),
                  c.passes);
        EXPECT_EQ(mesh.findContainingTriangle(mesh.triangleAt(1)->centroid, c.mask) == mesh.triangleAt(1),
                  c.passes);
    }
}

TEST_F(NavMeshTest, TheSearchStampWrapsWithoutTakingBuiltTrianglesForReached)
{
    ASSERT_TRUE(build(stripBlock(1)));
    NavPath path;
    // Each of these touches only the first triangle; the second keeps its built stamp 0.
    for (int i = 0; i < 65535; ++i)
        ASSERT_TRUE(mesh.findPath(path, mesh.triangleAt(0), mesh.triangleAt(0), {}, 1, 1, {}));
    // One step per search brings the 16-bit counter to its largest value, so the next search is
    // the one that wraps.
    ASSERT_EQ(mesh.searchCounter(), 65535);
    // If the counter wrapped to 0 and stayed there, triangle 1 with its stamp of 0 would look
    // already reached and the search from triangle 0 would never enter it.
    EXPECT_TRUE(mesh.findPath(path, mesh.triangleAt(1), mesh.triangleAt(0), {}, 1, 1, {}));
    EXPECT_EQ(path.triangles, (std::vector<u16>{1, 0}));
    EXPECT_NE(mesh.searchCounter(), 0);
}

TEST_F(NavMeshTest, BadBlocksAreRefusedWithTheirReasonAndLeaveTheMeshEmpty)
{
    // The good block: one square, 4 vertices and 2 faces, face 0's slot 1 and face 1's slot 0 the
    // shared edge.
    const std::size_t faces = faceStart(4);
    // A face takes 16 bytes: three 16-bit vertex indices at offsets 0, 2 and 4, then the three
    // neighbour indices at 6, 8 and 10.
    const auto face = [faces](int i) { return faces + 16 * i; };
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    struct Case {
        const char* reason;
        std::function<void(std::vector<u8>&)> spoil;
    };
    // Each case spoils one thing in a good block, so the reason logged must come from that check.
    // The 12-byte block is shorter than the header, whose last field read here starts at offset
    // 12. The values near the top of 32 bits catch a bounds check that wraps: 0xFFFFFFF8 plus 32
    // bytes for two faces comes to 24.
    const Case cases[] = {
        {"header", [](std::vector<u8>& b) { b.resize(12); }},
        {"vertex array", [](std::vector<u8>& b) { putU32(b, 4, 1000); }},
        {"vertex array", [](std::vector<u8>& b) { putU32(b, 4, 0xFFFFFFFF); }},
        {"face array", [](std::vector<u8>& b) { putU32(b, 12, 1000); }},
        {"face array", [](std::vector<u8>& b) { putU32(b, 12, 0xFFFFFFF8); }},
        {"face array", [](std::vector<u8>& b) { putU32(b, 8, 3); }},
        {"32767", [](std::vector<u8>& b) { putU32(b, 8, 32768); }},
        {"vertex index", [&](std::vector<u8>& b) { putU16(b, face(1) + 4, 4); }},
        {"not finite", [nan](std::vector<u8>& b) { putF32(b, kVertexStart, nan); }},
        {"not finite", [inf](std::vector<u8>& b) { putF32(b, kVertexStart + 12 * 3 + 8, inf); }},
        {"neighbour index", [&](std::vector<u8>& b) { putU16(b, face(0) + 6, 2); }},
        {"own neighbour", [&](std::vector<u8>& b) { putU16(b, face(0) + 6, 0); }},
        {"name it back", [&](std::vector<u8>& b) { putU16(b, face(1) + 6, NavMesh::kNone); }},
        {"name it back",
         [&](std::vector<u8>& b) {
             // The two faces still name each other here, so comparing indices alone would accept
             // the block; the link must also return across the same edge.
             putU16(b, face(0) + 8, NavMesh::kNone);
             putU16(b, face(0) + 6, 1); // named across its edge a-b, not the shared one
         }},
    };
    ASSERT_TRUE(build(stripBlock(1)));
    ASSERT_EQ(mesh.neighbour(*mesh.triangleAt(0), 1), mesh.triangleAt(1)) << "the layout the cases spoil";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // A good mesh is built first in every round, so a count of 0 afterwards shows that the
        // refused build emptied it.
        ASSERT_TRUE(build(stripBlock(1)));
        std::vector<u8> bad = stripBlock(1);
        c.spoil(bad);
        // Cleared just before the bad build, so the text searched below comes from this case
        // alone.
        logged.clear();
        EXPECT_FALSE(build(bad));
        EXPECT_NE(logged.find("navigation mesh: block refused"), std::string::npos) << logged;
        EXPECT_NE(logged.find(c.reason), std::string::npos) << logged;
        EXPECT_EQ(mesh.triangleCount(), 0u);
        EXPECT_EQ(mesh.findNearestTriangle({0.5f, 0.5f, 0}, 0xFFFFFFFF), nullptr);
    }
}

} // namespace
