// Behaviour 62: moves, turns or scales an effect object or a breakable prop over time, as the
// effect animation message asks, through the mover face its owner answers.
#pragma once

#include "core/Types.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class BEHEffect_Move final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 62;

    BEHEffect_Move(fw::GameObjectBase* owner, BehaviorCommand& command);

    const char* getName() const override { return "BEHEffect_Move"; }
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(BEHEffect_Move* instance, std::destroying_delete_t)
    {
        pool.destroy(instance);
    }
    static PooledBehaviorFactory<BEHEffect_Move> pool;
    int poolSlot = -1;
};
