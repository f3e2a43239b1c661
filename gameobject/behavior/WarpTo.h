// Behaviour 10: places its object at a position, orientation and cell through its placement
// interface on its first update.
#pragma once

#include "core/Types.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class WarpTo final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 10;

    WarpTo(fw::GameObjectBase* owner, BehaviorCommand& command);

    const char* getName() const override { return "WarpTo"; }
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(WarpTo* instance, std::destroying_delete_t) { pool.destroy(instance); }
    static PooledBehaviorFactory<WarpTo> pool;
    int poolSlot = -1;
};
