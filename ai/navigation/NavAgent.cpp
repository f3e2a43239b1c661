// The navigation agent of every game object: its path search over the game's mesh and the
// waypoints it hands its walker.
#include "ai/navigation/NavMesh.h"

namespace {

// The destination's own triangle must be plain ground (area type 0), whatever the agent may walk.
constexpr u32 kDestinationMask = 1;

} // namespace

NavAgent::NavAgent() : path(std::make_unique<NavPath>()) {}

NavAgent::~NavAgent() = default;

bool NavAgent::queryPath(s32, s32, const Vec3&, u32&) const
{
    return false;
}

f32 NavAgent::pathMeasure(s32, const Vec3&) const
{
    return 0.0f;
}

bool NavAgent::computePath(const NavTriangle* destination, const Vec3& point)
{
    pathInvalid = false;
    const NavTriangle* standing = currentTriangle();
    // Without a triangle to end on the search could only flood the mesh and fail.
    if (!path || !standing)
        return false;
    NavMesh& mesh = NavMesh::instance();
    const u32 mask = areaMask();
    if (!destination)
        destination = mesh.findNearestTriangle(point, mask);
    Vec3 position;
    getPosition(position);
    // The search runs from the destination back to the agent, so that the route reads back from
    // the agent's triangle in walking order.
    return mesh.findPath(*path, standing, destination, point, mask, kDestinationMask, position);
}

bool NavAgent::nextWaypoint(NavWaypoint& out)
{
    const NavTriangle* triangle = currentTriangle();
    if (!path || !triangle || pathInvalid || path->cursor < 0 || path->cursor >= path->count())
        return false;
    const NavMesh& mesh = NavMesh::instance();
    Vec3 position;
    getPosition(position);
    path->advance(mesh, triangle, position, radius(), areaMask());
    out.kind = NavWaypoint::kMeshWaypoint;
    out.name = "";
    out.point = path->portalPoint(mesh, path->cursor);
    out.first = 0;
    out.second = 0;
    return true;
}
