// Following a path of triangles: the shared edges of its elements, their crossing points and the
// line-of-sight advance of the cursor.
#include "ai/navigation/NavMesh.h"

int NavPath::sharedEdge(const NavMesh&, s32) const
{
    return 3;
}

Vec3 NavPath::portalPoint(const NavMesh&, s32) const
{
    return target;
}

void NavPath::advance(const NavMesh&, const NavTriangle*, const Vec3&, f32, u32) {}
