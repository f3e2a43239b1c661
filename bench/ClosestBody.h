// The floor of the benchmarks that cast rays: the closest hit among the rigid bodies the broad
// phase names, cast straight through the physics layer.
#pragma once

#include "core/Vector.h"
#include "platform/physics/Collectors.h"
#include "platform/physics/Collidable.h"

class ClosestBody : public phys::BroadPhaseCastCollector {
public:
    ClosestBody(const Vec3& from, const Vec3& to) : from{from.x, from.y, from.z}, to{to.x, to.y, to.z} {}
    f32 addBroadPhaseHandle(const phys::Collidable& collidable, int) override
    {
        if (collidable.type() == phys::COLLIDABLE_RIGID_BODY)
            phys::castRayAgainst(collidable, from, to, output);
        return output.hitFraction;
    }
    phys::Vec3 from, to;
    phys::RayCastOutput output;
};
