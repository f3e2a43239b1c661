// Following a path of triangles: the shared edges of its elements, their crossing points and the
// line-of-sight advance of the cursor.
#include "ai/navigation/NavMesh.h"

#include <algorithm>

// An element whose index is no triangle of the mesh (a path kept across a rebuild) counts as no
// triangle: it has no shared edge, its portal is the target and the cursor stops before it.

int NavPath::sharedEdge(const NavMesh& mesh, s32 i) const
{
    if (i <= 0 || i >= count())
        return 3;
    const NavTriangle* triangle = mesh.triangleAt(triangles[i]);
    if (!triangle)
        return 3;
    const u16 previous = triangles[i - 1];
    for (int k = 0; k < 3; ++k)
        if (triangle->neighbourIndex(k) == previous)
            return k;
    return 3;
}

Vec3 NavPath::portalPoint(const NavMesh& mesh, s32 i) const
{
    if (i < 0 || i >= count())
        return target;
    const NavTriangle* triangle = mesh.triangleAt(triangles[i]);
    if (!triangle)
        return target;
    return mesh.crossingPoint(*triangle, sharedEdge(mesh, i));
}

void NavPath::advance(const NavMesh& mesh, const NavTriangle* moverTriangle, const Vec3& position,
                      f32 clearance, u32 mask)
{
    s32 i = std::max<s32>(cursor, 0);
    bool passedSpecial = false;
    while (i < count() - 1) {
        const NavTriangle* next = mesh.triangleAt(triangles[i + 1]);
        if (!next)
            return;
        // The middle of the edge by which the path enters the next triangle.
        const Vec3 sightPoint = mesh.edgeMidpoint(*next, sharedEdge(mesh, i + 1));
        if (!mesh.walkSegment(moverTriangle, position, sightPoint, clearance, mask))
            return;
        ++i;
        if (next->areaType == 0) {
            cursor = static_cast<s16>(i);
            if (passedSpecial)
                return;
        } else if (!passedSpecial) {
            passedSpecial = true;
            cursor = static_cast<s16>(i);
        }
    }
    if (i == count() - 1 && mesh.walkSegment(moverTriangle, position, target, clearance, mask))
        cursor = static_cast<s16>(count());
}
