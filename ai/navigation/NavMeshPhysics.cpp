/*
 * Answers the physics side's mesh queries by forwarding each to a NavMesh, adding null checks and
 * fixed arguments where the two interfaces differ.
 */
#include "ai/navigation/NavMeshPhysics.h"

#include "ai/navigation/NavMesh.h"

const NavMeshPhysics& NavMeshPhysics::game()
{
    static const NavMeshPhysics face(NavMesh::instance());
    return face;
}

const NavTriangle* NavMeshPhysics::findNearestTriangle(const Vec3& position, u32 areaMask) const
{
    return mesh.findNearestTriangle(position, areaMask);
}

bool NavMeshPhysics::discTouchesBoundary(const NavTriangle* triangle, const Vec3& centre, f32 radius,
                                         u32 areaMask) const
{
    if (!triangle)
        return false;
    NavBorderHit hit;
    // The flood compares strictly against a squared radius; 1 (inside an edge) and 2 (at an edge
    // end) both count as touching.
    return mesh.findBorderPointNear(*triangle, centre, radius * radius, areaMask, &hit) != 0;
}

const NavTriangle* NavMeshPhysics::walkSegment(const NavTriangle* from, const Vec3& start, const Vec3& end,
                                               u32 areaMask) const
{
    // No corner distance is below 0, so border corners never stop this walk.
    return mesh.walkSegment(from, start, end, 0.0f, areaMask);
}

bool NavMeshPhysics::contains(const NavTriangle* triangle, const Vec3& position) const
{
    return triangle && mesh.containsPoint(*triangle, position);
}
