// Behaviour 13: slides its object's character straight to a point through the character's
// colliding move, asking for no walking animation, until it has crossed the point's plane.
#pragma once

#include "core/Types.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class MoveToPointWithoutWalking final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 13;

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
};
