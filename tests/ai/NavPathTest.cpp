// Following a path of triangles on small made-up meshes: shared edges, portal points and the
// line-of-sight advance of the cursor, with stale elements a rebuild left behind.
#include "ai/navigation/NavMesh.h"
#include "tests/ai/NavMeshFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

using namespace navtest;

constexpr u32 kGround = 1;
constexpr u32 kGroundAndWall = 1 | 1 << 2;

class NavPathTest : public ::testing::Test {
protected:
    bool build(std::vector<u8> bytes)
    {
        block = std::move(bytes);
        return mesh.build(block.data(), block.size());
    }
    const NavTriangle* at(u16 index) const { return mesh.triangleAt(index); }
    NavPath pathOf(std::vector<u16> triangles, const Vec3& target)
    {
        NavPath path;
        path.triangles = std::move(triangles);
        path.target = target;
        return path;
    }

    std::vector<u8> block;
    NavMesh mesh;
};

void expectPoint(const Vec3& actual, f32 x, f32 y)
{
    EXPECT_NEAR(actual.x, x, 1e-5f);
    EXPECT_NEAR(actual.y, y, 1e-5f);
}

TEST_F(NavPathTest, EachElementSharesAnEdgeWithTheOneBefore)
{
    // Strip triangles: 2i below a square's diagonal, 2i + 1 above it. Going right each triangle
    // meets the one before across slot 0; going left across slots 1 and 2 in turn.
    ASSERT_TRUE(build(stripBlock(2)));
    const NavPath right = pathOf({0, 1, 2, 3}, {});
    const NavPath left = pathOf({3, 2, 1, 0}, {});
    const NavPath broken = pathOf({0, 2, 999}, {});
    struct Case {
        const char* name;
        const NavPath* path;
        s32 i;
        int slot;
    };
    const Case cases[] = {
        {"element 0", &right, 0, 3},     {"going right", &right, 1, 0},
        {"going right", &right, 3, 0},   {"going left", &left, 1, 1},
        {"going left", &left, 2, 2},     {"going left", &left, 3, 1},
        {"past the end", &right, 4, 3},  {"before the start", &right, -1, 3},
        {"not adjacent", &broken, 1, 3}, {"no triangle of the mesh", &broken, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.path->sharedEdge(mesh, c.i), c.slot) << "element " << c.i;
    }
}

TEST_F(NavPathTest, PortalPointsAreTheCrossingPointsOfTheSharedEdges)
{
    // One square, the upper triangle a wall: entering it the walker aims a tenth of the way from
    // the diagonal's midpoint towards the ground triangle's centroid (1/3, 1/3).
    ASSERT_TRUE(build(stripBlock(1, {{1, 2}})));
    const f32 pulled = 0.5f + (1.0f / 3.0f - 0.5f) * 0.1f;
    const NavPath path = pathOf({0, 1}, {0.9f, 0.8f, 0});
    expectPoint(path.portalPoint(mesh, 0), 1.0f / 3.0f, 1.0f / 3.0f); // the mover's own centroid
    expectPoint(path.portalPoint(mesh, 1), pulled, pulled);
    expectPoint(path.portalPoint(mesh, 2), 0.9f, 0.8f); // past the end: the target

    const NavPath stale = pathOf({0, 40}, {0.9f, 0.8f, 0});
    expectPoint(stale.portalPoint(mesh, 1), 0.9f, 0.8f);
    expectPoint(pathOf({}, {0.9f, 0.8f, 0}).portalPoint(mesh, 0), 0.9f, 0.8f);
}

TEST_F(NavPathTest, AOneElementPathIsDoneWhenTheTargetIsInSight)
{
    ASSERT_TRUE(build(stripBlock(1)));
    NavPath path = pathOf({1}, {0.8f, 0.7f, 0});
    path.advance(mesh, at(1), {0.6f, 0.6f, 0}, 0, kGround);
    EXPECT_EQ(path.cursor, 1);
    expectPoint(path.portalPoint(mesh, path.cursor), 0.8f, 0.7f);

    NavPath offTheMesh = pathOf({1}, {3, 0.7f, 0});
    offTheMesh.advance(mesh, at(1), {0.6f, 0.6f, 0}, 0, kGround);
    EXPECT_EQ(offTheMesh.cursor, 0);
}

TEST_F(NavPathTest, TheCursorPassesOneOtherTypeAndStopsAtTheGroundBehindIt)
{
    // A strip of four squares, all in sight along y = 0.5; the path runs from triangle 0 to 7.
    struct Case {
        const char* name;
        std::map<int, u8> types;
        s16 cursor;
    };
    const Case cases[] = {
        {"all ground: the target is reached", {}, 8},
        {"one wall triangle: the ground after it", {{3, 2}}, 4},
        {"two wall triangles: past both to ground", {{3, 2}, {4, 2}}, 5},
        {"a wall triangle second to last: the end after it", {{6, 2}}, 7},
        {"the last one a wall: the target in sight still ends the path", {{7, 2}}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(build(stripBlock(4, c.types)));
        NavPath path = pathOf({0, 1, 2, 3, 4, 5, 6, 7}, {3.8f, 0.5f, 0});
        path.advance(mesh, at(0), {0.2f, 0.5f, 0}, 0, kGroundAndWall);
        EXPECT_EQ(path.cursor, c.cursor);
    }
}

TEST_F(NavPathTest, ABlockedWalkKeepsTheCursorUntilABetterPositionShowsMore)
{
    // 2 x 2 squares, the lower right one a wall. The path goes up the left column and right
    // through the upper right square: triangles 0, 1, 4, 5, 6, 7.
    ASSERT_TRUE(build(gridBlock(2, 2, {{1, 0}})));
    NavPath path = pathOf({0, 1, 4, 5, 6, 7}, {1.7f, 1.6f, 0});
    // From low in the left column the right square's diagonal lies behind the wall.
    path.advance(mesh, at(0), {0.5f, 0.2f, 0}, 0, kGround);
    EXPECT_EQ(path.cursor, 4);
    path.advance(mesh, at(0), {0.5f, 0.2f, 0}, 0, kGround);
    EXPECT_EQ(path.cursor, 4) << "the same position sees no more";
    path.advance(mesh, at(4), {0.5f, 1.2f, 0}, 0, kGround);
    EXPECT_EQ(path.cursor, 6) << "higher up, the rest and the target";

    // No triangle under the mover: nothing is in sight.
    NavPath lost = pathOf({0, 1, 4, 5, 6, 7}, {1.7f, 1.6f, 0});
    lost.advance(mesh, nullptr, {0.5f, 0.2f, 0}, 0, kGround);
    EXPECT_EQ(lost.cursor, 0);
}

TEST_F(NavPathTest, AStalePathStopsBeforeItsFirstLostTriangle)
{
    // A path of six triangles kept across a rebuild to a single square.
    ASSERT_TRUE(build(stripBlock(3)));
    NavPath path = pathOf({0, 1, 2, 3, 4, 5}, {2.5f, 0.5f, 0});
    ASSERT_TRUE(build(stripBlock(1)));
    path.advance(mesh, at(0), {0.2f, 0.5f, 0}, 0, kGround);
    EXPECT_EQ(path.cursor, 1);
    expectPoint(path.portalPoint(mesh, 2), 2.5f, 0.5f);

    NavPath none = pathOf({0, NavMesh::kNone}, {0.5f, 0.5f, 0});
    none.advance(mesh, at(0), {0.2f, 0.5f, 0}, 0, kGround);
    EXPECT_EQ(none.cursor, 0);
}

} // namespace
