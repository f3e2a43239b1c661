// The pooled class of the name "LookAt": the behaviour host makes nothing for id 18 (the head's
// look-at is the character's own head controller).
#pragma once

#include "core/Types.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class LookAt final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 18;

    LookAt(fw::GameObjectBase* owner, BehaviorCommand& command);

    const char* getName() const override { return "LookAt"; }
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(LookAt* instance, std::destroying_delete_t) { pool.destroy(instance); }
    static PooledBehaviorFactory<LookAt> pool;
    int poolSlot = -1;
};
