// The navigation agent on small made-up meshes built into the game's mesh: planning a path from
// where it stands, keeping the old path when planning fails, and handing out waypoints.
#include "ai/navigation/NavMesh.h"
#include "tests/ai/NavMeshFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

using namespace navtest;

// An agent standing where the test puts it; its triangle is the game mesh's containing one.
class TestAgent : public NavAgent {
public:
    void getPosition(Vec3& out) const override { out = position; }
    const NavTriangle* currentTriangle() const override { return triangle; }
    u32 areaMask() const override { return mask; }
    f32 radius() const override { return clearance; }

    void standAt(const Vec3& at)
    {
        position = at;
        triangle = NavMesh::instance().findContainingTriangle(at, mask);
    }

    Vec3 position{};
    const NavTriangle* triangle = nullptr;
    u32 mask = 1;
    f32 clearance = 0.1f;
};

// An object with no character: every answer but its position is the base's.
class BareAgent : public NavAgent {
public:
    void getPosition(Vec3& out) const override { out = {0.5f, 0.2f, 0.0f}; }
};

class NavAgentTest : public ::testing::Test {
protected:
    void TearDown() override { NavMesh::instance().clear(); }

    void build(std::vector<u8> bytes)
    {
        block = std::move(bytes);
        ASSERT_TRUE(NavMesh::instance().build(block.data(), block.size()));
    }

    // A route the agent held before, which a failed plan must leave alone.
    static void holdOldRoute(NavAgent& agent)
    {
        agent.path->triangles = {4, 2};
        agent.path->cursor = 1;
        agent.path->target = {9.0f, 9.0f, 9.0f};
    }

    static void expectOldRoute(const NavAgent& agent)
    {
        EXPECT_EQ(agent.path->triangles, (std::vector<u16>{4, 2}));
        EXPECT_EQ(agent.path->cursor, 1);
        EXPECT_EQ(agent.path->target.x, 9.0f);
    }

    std::vector<u8> block;
};

TEST_F(NavAgentTest, APlanRunsFromTheAgentsTriangleToTheOneNearestTheTarget)
{
    build(stripBlock(3));
    TestAgent agent;
    agent.standAt({0.2f, 0.2f, 0.0f});
    ASSERT_EQ(NavMesh::instance().indexOf(agent.triangle), 0);
    agent.pathInvalid = true;
    holdOldRoute(agent);

    // Beyond the strip's end and above it: the nearest triangle is the last one.
    const Vec3 target{3.5f, 0.8f, 1.0f};
    ASSERT_TRUE(agent.computePath(nullptr, target));
    EXPECT_FALSE(agent.pathInvalid);
    EXPECT_EQ(agent.path->triangles, (std::vector<u16>{0, 1, 2, 3, 4, 5})) << "the agent's triangle first";
    EXPECT_EQ(agent.path->cursor, 0);
    EXPECT_EQ(agent.path->target.x, 3.5f);
    EXPECT_EQ(agent.path->target.z, 1.0f);

    // A destination triangle given outright is taken as it is.
    ASSERT_TRUE(agent.computePath(NavMesh::instance().triangleAt(2), target));
    EXPECT_EQ(agent.path->triangles, (std::vector<u16>{0, 1, 2}));
}

TEST_F(NavAgentTest, AFailedPlanKeepsTheOldRoute)
{
    struct Case {
        const char* name;
        std::map<int, u8> areaTypes;
        u32 mask;
        bool standing;
    };
    const Case cases[] = {
        // The destination's triangle must be plain ground, whatever the agent may walk on.
        {"destination of type 1", {{4, 1}, {5, 1}}, 0x3, true},
        {"destination cut off", {{2, 2}, {3, 2}}, 0x1, true},
        {"agent on no triangle", {}, 0x1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(stripBlock(3, c.areaTypes));
        TestAgent agent;
        agent.mask = c.mask;
        if (c.standing)
            agent.standAt({0.2f, 0.2f, 0.0f});
        agent.pathInvalid = true;
        holdOldRoute(agent);
        EXPECT_FALSE(agent.computePath(nullptr, {2.8f, 0.8f, 0.0f}));
        EXPECT_FALSE(agent.pathInvalid) << "cleared whatever the outcome";
        expectOldRoute(agent);
    }
}

TEST_F(NavAgentTest, AnObjectWithoutACharacterNeitherPlansNorHasWaypoints)
{
    build(stripBlock(3));
    BareAgent agent;
    EXPECT_EQ(agent.currentTriangle(), nullptr);
    EXPECT_EQ(agent.areaMask(), 1u);
    EXPECT_EQ(agent.radius(), 1.0f);
    holdOldRoute(agent);
    const u16 searches = NavMesh::instance().searchCounter();
    EXPECT_FALSE(agent.computePath(nullptr, {2.5f, 0.5f, 0.0f}));
    EXPECT_EQ(NavMesh::instance().searchCounter(), searches) << "nothing to search towards";
    expectOldRoute(agent);
    NavWaypoint waypoint;
    EXPECT_FALSE(agent.nextWaypoint(waypoint));
}

TEST_F(NavAgentTest, NoWaypointPastTheRouteOrOnAnInvalidPath)
{
    build(stripBlock(3));
    TestAgent agent;
    agent.standAt({0.2f, 0.2f, 0.0f});
    ASSERT_TRUE(agent.computePath(nullptr, {2.8f, 0.8f, 0.0f}));
    NavWaypoint waypoint;
    waypoint.point = {7.0f, 7.0f, 7.0f};

    agent.path->cursor = static_cast<s16>(agent.path->count());
    EXPECT_FALSE(agent.nextWaypoint(waypoint)) << "the walker has passed the last entry";
    agent.path->cursor = -1;
    EXPECT_FALSE(agent.nextWaypoint(waypoint)) << "a negative cursor counts as past the end";
    agent.path->cursor = 0;
    agent.pathInvalid = true;
    EXPECT_FALSE(agent.nextWaypoint(waypoint));
    agent.pathInvalid = false;
    agent.triangle = nullptr;
    EXPECT_FALSE(agent.nextWaypoint(waypoint)) << "standing on no triangle";
    EXPECT_EQ(waypoint.point.x, 7.0f) << "nothing written";
}

TEST_F(NavAgentTest, AWaypointInSightOfTheTargetIsTheTargetItself)
{
    build(stripBlock(3));
    TestAgent agent;
    agent.standAt({0.2f, 0.5f, 0.0f});
    const Vec3 target{2.8f, 0.5f, 0.0f};
    ASSERT_TRUE(agent.computePath(nullptr, target));
    NavWaypoint waypoint;
    waypoint.kind = 0;
    waypoint.name = "old";
    ASSERT_TRUE(agent.nextWaypoint(waypoint));
    EXPECT_EQ(waypoint.kind, NavWaypoint::kMeshWaypoint);
    EXPECT_STREQ(waypoint.name, "");
    EXPECT_EQ(agent.path->cursor, agent.path->count()) << "the straight strip hides nothing";
    EXPECT_EQ(waypoint.point.x, target.x);
    EXPECT_EQ(waypoint.point.y, target.y);
}

TEST_F(NavAgentTest, AroundAWallTheWaypointIsTheLastPortalInSight)
{
    // Three squares by two; the middle of the bottom row is a wall (type 2, outside the mask). From
    // the bottom left square the way to the bottom right one goes over the top row.
    build(gridBlock(3, 2, {{1, 0}}));
    TestAgent agent;
    agent.standAt({0.3f, 0.2f, 0.0f});
    const Vec3 target{2.7f, 0.2f, 0.0f};
    ASSERT_TRUE(agent.computePath(nullptr, target));
    const std::vector<u16>& route = agent.path->triangles;
    ASSERT_GE(route.size(), 3u);
    EXPECT_EQ(route.front(), NavMesh::instance().indexOf(agent.triangle));
    for (u16 index : route)
        EXPECT_EQ(NavMesh::instance().triangleAt(index)->areaType, 0) << index;

    NavWaypoint waypoint;
    ASSERT_TRUE(agent.nextWaypoint(waypoint));
    const s16 cursor = agent.path->cursor;
    EXPECT_GT(cursor, 0);
    EXPECT_LT(cursor, agent.path->count()) << "the target is behind the wall";
    const Vec3 portal = agent.path->portalPoint(NavMesh::instance(), cursor);
    EXPECT_EQ(waypoint.point.x, portal.x);
    EXPECT_EQ(waypoint.point.y, portal.y);
    EXPECT_GT(waypoint.point.y, 0.9f) << "up on the top row's edge, round the wall";
}

} // namespace
