/*
 * Reserves the path buffer up front, so filling it to 80 indices never reallocates.
 */
#include "gameobject/NavAgentStub.h"

namespace {

constexpr int kPathReserve = 80;

} // namespace

NavAgent::NavAgent()
{
    path.reserve(kPathReserve);
}

// Finds no path and leaves the output untouched.
bool NavAgent::queryPath(s32, s32, const Vec3&, u32&) const
{
    return false;
}

f32 NavAgent::pathMeasure(s32, const Vec3&) const
{
    return 0.0f;
}
