#include "gameobject/ZUvoLocation.h"

#include "core/RTTI.h"

ZUvoLocation::ZUvoLocation(const Vec3& where, const Quat& facing, zym::Cell* in)
    : position(where), cell(in), orientation(facing)
{}

const fw::RTTI& ZUvoLocation::classRecord()
{
    static const fw::RTTI record("ZUvoLocation", nullptr);
    return record;
}

namespace {

u32 crtRandomState = 1;

s32 crtRandomNext()
{
    crtRandomState = crtRandomState * 214013u + 2531011u;
    return s32((crtRandomState >> 16) & 0x7fffu);
}

} // namespace

f32 crtRandomRange(f32 lo, f32 hi)
{
    return lo + f32(crtRandomNext()) * (hi - lo) / 32767.0f;
}

void crtSeedRandom(u32 seed)
{
    crtRandomState = seed;
}
