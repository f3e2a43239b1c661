// Behaviour 12: walks its object's character straight towards a point until the character has
// crossed the vertical plane through the point, square to the way it set off; then it stops the
// character, keeping its heading, and counts the crossing on the object's path. A point straight
// above or below the start gives no plane to cross: the walk then never ends by itself.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class ZUvoCritterControl;

class MoveToPoint final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 12;

    // The command holds the point and an optional speed, or one script table. An object without a
    // character control (interface 2) or a character, or a point that names no place, ends it.
    MoveToPoint(fw::GameObjectBase* owner, BehaviorCommand& command);

    const char* getName() const override { return "MoveToPoint"; }
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(MoveToPoint* instance, std::destroying_delete_t) { pool.destroy(instance); }
    static PooledBehaviorFactory<MoveToPoint> pool;
    int poolSlot = -1;

    Vec3 target{};
    f32 speed = 1.0f;      // fraction of the run speed
    Vec3 startDirection{}; // target minus the start position, level (z = 0), not normalised

private:
    ZUvoCritterControl* control() const; // the owner's interface 2; null without one
};
