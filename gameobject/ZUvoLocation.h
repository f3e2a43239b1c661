// Where a placed game object is: its position, its orientation and the world cell it is in. The
// object owns its location.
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
    virtual zym::Cell* getCell() const { return cell; }
    virtual void setCell(zym::Cell* value) { cell = value; }

    Vec3 position;
    zym::Cell* cell; // not owned; null for none
    Quat orientation;
};
