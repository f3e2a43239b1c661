// Where a placed game object is: its position, its orientation and the world cell it is in. The
// object owns its location. Beside it, crtRandomRange: the uniform random float of the combat, boss
// and world-object code, drawn from the run-time library's generator (not the game's random
// numbers).
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

namespace fw {
class RTTI;
}
namespace zym {
class Cell;
}

class ZUvoLocation {
public:
    ZUvoLocation(const Vec3& position, const Quat& orientation, zym::Cell* cell);
    ZUvoLocation(const ZUvoLocation&) = delete;
    ZUvoLocation& operator=(const ZUvoLocation&) = delete;
    virtual ~ZUvoLocation() = default;

    virtual const fw::RTTI& getClassRecord() const { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ZUvoLocation"

    virtual void getPosition(Vec3& out) const { out = position; }
    virtual void setPosition(const Vec3& value) { position = value; }
    virtual void getOrientation(Quat& out) const { out = orientation; }
    virtual void setOrientation(const Quat& value) { orientation = value; }
    // The cell is kept as given: moving the position does not recompute it (callers set both).
    virtual zym::Cell* getCell() const { return cell; }
    virtual void setCell(zym::Cell* value) { cell = value; }

    Vec3 position;
    zym::Cell* cell; // not owned; null for none
    Quat orientation;
};

// lo + r * (hi - lo) / 32767 with r the next value (0 to 32767) of the run-time library's
// generator (os::crtRand), the one every other rand() draw of the game shares. The result lies in
// [lo, hi]; with hi below lo it counts down from lo.
f32 crtRandomRange(f32 lo, f32 hi);
// Restarts that generator from a seed (os::crtSrand); it starts from 1.
void crtSeedRandom(u32 seed);
