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
