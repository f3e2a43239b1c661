// Single-triangle queries of the navigation mesh and the walks built on them: segment crossings,
// exit edges, border corners and the border flood, crossing points, clamping, wall slides, the
// straight walk and the sliding move.
#include "ai/navigation/NavMesh.h"

int NavMesh::segmentCrossing(const Vec3&, const Vec3&, const Vec3&, const Vec3&, Vec3*)
{
    return kCrossParallel;
}

int NavMesh::findExitEdge(const NavTriangle&, const Vec3&, const Vec3&, int&, const NavTriangle*, bool,
                          Vec3*) const
{
    return kExitLost;
}

bool NavMesh::isBorderVertex(const NavTriangle&, int, u32) const
{
    return true;
}

int NavMesh::findBorderPointNear(const NavTriangle&, const Vec3&, f32, u32, NavBorderHit*)
{
    return 0;
}

int NavMesh::closestEdgePointInRadius(const Vec3&, const Vec3&, Vec3&) const
{
    return 0;
}

Vec3 NavMesh::edgeMidpoint(const NavTriangle& triangle, int) const
{
    return triangle.centroid;
}

Vec3 NavMesh::crossingPoint(const NavTriangle& triangle, int) const
{
    return triangle.centroid;
}

void NavMesh::clampPointInside(const NavTriangle&, Vec3&) const {}

void NavMesh::slideAlongEdge(const NavTriangle&, int, const Vec3&, Vec3&) const {}

int NavMesh::neighbourSlotOf(const NavTriangle&, u16) const
{
    return 2;
}

int NavMesh::vertexSlotOf(const NavTriangle&, u16) const
{
    return 2;
}

const NavTriangle* NavMesh::walkSegment(const NavTriangle*, const Vec3&, const Vec3&, f32, u32) const
{
    return nullptr;
}

const NavTriangle* NavMesh::slideTo(const NavTriangle*, Vec3, Vec3&, u32) const
{
    return nullptr;
}
