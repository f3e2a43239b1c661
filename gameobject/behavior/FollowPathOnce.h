// Behaviour 15: walks its object's character through the points of a named AI path once, one
// behaviour 12 child after another.
#pragma once

#include "core/Types.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class FollowPathOnce final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 15;

    FollowPathOnce(fw::GameObjectBase* owner, BehaviorCommand& command);

    const char* getName() const override { return "FollowPathOnce"; }
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(FollowPathOnce* instance, std::destroying_delete_t)
    {
        pool.destroy(instance);
    }
    static PooledBehaviorFactory<FollowPathOnce> pool;
    int poolSlot = -1;
};
