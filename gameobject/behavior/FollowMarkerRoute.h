// Behaviour 54: walks its object through the markers of a marker group, forward or backward, one
// walk of behaviour 12 per marker, running each marker's "onArrive" level-script function once the
// object has reached it and the next walk begins. The last marker's function never runs: the
// route's end is what the watcher started beside this behaviour reports.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Types.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <string>

#include <cstddef>
#include <new>

class BEHFollow_Marker_Group final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 54;

    // Values: the route (a group name, or text whose number after its last "." is the marker to
    // start at), forward (optional), speed (optional).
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

    bool forward = true;
    WeakObjectRef<MarkerGroup> group; // cleared when the group goes away
    s32 index = 0;                    // the next marker's place in the group's list
    f32 speed = 1.0f;
    std::string pendingArrive; // the function of the marker being walked to; empty: none
    WeakObjectRef<BehaviorBase> walk;
};
