// Behaviour 15: walks its object's character through the points of a named AI path once, one
// behaviour 12 child after another: each child walks to one point at speed 1, and this behaviour
// waits for it before starting the next.
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class AIPath;

class FollowPathOnce final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 15;

    // The command holds the path's name. A name that names no registered path ends it at once.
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

    // Not owned. The registry is asked again before each point: a path that has left it since
    // (its level node gone) ends the walk rather than being read.
    AIPath* path = nullptr;
    s32 nextIndex = 0;
    FixedString<128> pathName;
};
