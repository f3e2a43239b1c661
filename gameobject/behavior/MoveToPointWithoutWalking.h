// Behaviour 13: slides its object's character straight to a point through the character's
// colliding move, asking for no walking animation, until it has crossed the vertical plane through
// the point, square to the way it set off (for a point straight above or below, the level plane
// through it; started on the point, it ends at once). Each update moves it by speed x elapsed time along the
// way, height included, so the last step may pass the point by up to one step.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class MoveToPointWithoutWalking final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 13;

    // The command holds the point (a vector, a node value, or the name of a node of the level) and
    // an optional speed in units per second (negative: 0; missing: 1). An object without a
    // character, or a node name or value that gives no place, ends it at once; a command without a
    // point slides it to the origin.
    MoveToPointWithoutWalking(fw::GameObjectBase* owner, BehaviorCommand& command);

    const char* getName() const override { return "MoveToPointWithoutWalking"; }
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(MoveToPointWithoutWalking* instance, std::destroying_delete_t)
    {
        pool.destroy(instance);
    }
    static PooledBehaviorFactory<MoveToPointWithoutWalking> pool;
    int poolSlot = -1;

    Vec3 target{};
    Vec3 direction{}; // unit, from the start towards the point; zero when it started on the point
    f32 speed = 1.0f;
    Vec3 startOffset{}; // the point minus the start position

private:
    // False, with the warning formatted, when a name or node gives no place; a missing point
    // formats its warning too and leaves the origin.
    bool readTarget(BehaviorCommand& command);
};
