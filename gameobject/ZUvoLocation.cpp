/*
 * Implements a location's construction and type record, and draws random floats from the run-time
 * library's shared generator.
 */
#include "gameobject/ZUvoLocation.h"

#include "core/RTTI.h"
#include "platform/os/Os.h"

ZUvoLocation::ZUvoLocation(const Vec3& where, const Quat& facing, zym::Cell* in)
    : position(where), cell(in), orientation(facing)
{}

const fw::RTTI& ZUvoLocation::classRecord()
{
    static const fw::RTTI record("ZUvoLocation", nullptr);
    return record;
}

f32 crtRandomRange(f32 lo, f32 hi)
{
    // With lo 2 and hi 4, a draw of 0 gives 2 and a draw of kCrtRandMax gives 4.
    return lo + f32(os::crtRand()) * (hi - lo) / f32(os::kCrtRandMax);
}

void crtSeedRandom(u32 seed)
{
    os::crtSrand(seed);
}
