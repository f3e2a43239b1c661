// Behaviour 11: turns its object's character towards a point through the character control and ends
// once the control reports the turn done.
#pragma once

#include "core/Types.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class TurnToPoint final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 11;

    TurnToPoint(fw::GameObjectBase* owner, BehaviorCommand& command);

    const char* getName() const override { return "TurnToPoint"; }
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(TurnToPoint* instance, std::destroying_delete_t) { pool.destroy(instance); }
    static PooledBehaviorFactory<TurnToPoint> pool;
    int poolSlot = -1;
};
