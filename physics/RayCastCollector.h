// The collector of the physics world's ray casts: told of every collidable whose broad-phase box
// the ray crosses, it admits rigid bodies and phantoms by the kind mask and the ignore list, tests
// the ray against each admitted shape and keeps the closest hit.
#pragma once

#include "physics/PhysicsWorld.h"

class RayCastCollector : public phys::BroadPhaseCastCollector {
public:
    RayCastCollector(u32 mask, const Vec3& from, const Vec3& to, phys::RayCastOutput* output,
                     const std::vector<const GameObject*>* ignore);

    // Returns the fraction of the ray still worth searching.
    f32 addBroadPhaseHandle(const phys::Collidable& collidable, int castIndex) override;

    // Whether the mask and the ignore list let the ray hit the collidable.
    bool admits(const phys::Collidable& collidable) const;

private:
    bool ignored(const GameObject* object) const;

    // The two ends sit at 8-byte offsets, where they are copied in the halves the callers
    // wrote them.
    phys::Vec3 from;
    u32 mask;
    phys::Vec3 to;
    phys::RayCastOutput* output;                  // not owned: the caster's
    const std::vector<const GameObject*>* ignore; // may be null
};
