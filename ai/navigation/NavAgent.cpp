// The navigation agent of every game object: its path search over the game's mesh and the
// waypoints it hands its walker.
#include "ai/navigation/NavMesh.h"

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

bool NavAgent::computePath(const NavTriangle*, const Vec3&)
{
    pathInvalid = false;
    return false;
}

bool NavAgent::nextWaypoint(NavWaypoint&)
{
    return false;
}
