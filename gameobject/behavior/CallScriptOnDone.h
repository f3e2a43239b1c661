// Behaviour 55: watches another behaviour and runs a level-script function once it has ended. A
// watcher removed before then (a newer move replacing the watched one) runs nothing.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Types.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <string>

#include <cstddef>
#include <new>

class BEHCallCndScr_OnDone_Beh final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 55;

    BEHCallCndScr_OnDone_Beh(fw::GameObjectBase* owner, BehaviorCommand& command);

    const char* getName() const override { return "BEHCallCndScr_OnDone_Beh"; }
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(BEHCallCndScr_OnDone_Beh* instance, std::destroying_delete_t)
    {
        pool.destroy(instance);
    }
    static PooledBehaviorFactory<BEHCallCndScr_OnDone_Beh> pool;
    int poolSlot = -1;

    WeakObjectRef<BehaviorBase> watched; // cleared when the watched behaviour is destroyed
    std::string callback;
};
