// Behaviour 54: walks its object through the markers of a marker group, forward or backward,
// running each marker's "onArrive" level-script function on arrival.
#pragma once

#include "core/Types.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class BEHFollow_Marker_Group final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 54;

    BEHFollow_Marker_Group(fw::GameObjectBase* owner, BehaviorCommand& command);

    const char* getName() const override { return "BEHFollow_Marker_Group"; }
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(BEHFollow_Marker_Group* instance, std::destroying_delete_t)
    {
        pool.destroy(instance);
    }
    static PooledBehaviorFactory<BEHFollow_Marker_Group> pool;
    int poolSlot = -1;
};
