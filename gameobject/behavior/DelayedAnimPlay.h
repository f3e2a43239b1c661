// Behaviour 56: plays an animation on its object after a delay.
#pragma once

#include "core/Types.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class BEHDelayed_AnimPlay final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 56;

    BEHDelayed_AnimPlay(fw::GameObjectBase* owner, BehaviorCommand& command);

    const char* getName() const override { return "BEHDelayed_AnimPlay"; }
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(BEHDelayed_AnimPlay* instance, std::destroying_delete_t)
    {
        pool.destroy(instance);
    }
    static PooledBehaviorFactory<BEHDelayed_AnimPlay> pool;
    int poolSlot = -1;
};
