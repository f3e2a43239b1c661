#include "ai/navigation/NavMeshDraw.h"

#include "ai/navigation/NavMesh.h"

std::vector<u16> navTrianglesAround(const NavMesh&, const Vec3&, f32)
{
    return {};
}

void drawNavMeshAround(const NavMesh&, const Vec3&, f32, f32) {}

void queueNavPathLine(const Vec3&, const Vec3&) {}

void drawQueuedNavPathLines(f32) {}
