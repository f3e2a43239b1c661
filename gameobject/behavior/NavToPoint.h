// Behaviour 14: takes its object's character to a point over the level's navigation mesh. It plans
// a path once, through the object's navigation agent, then each update asks the agent for the next
// waypoint and walks to it (behaviour 12, beside itself), until the character is within
// reach of the point or the path gives out. With the point in sight the path has run out; the
// navigation then ends with its last walk, the one to the point itself.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class navToPoint final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 14;
    // Squared distance below which the character has arrived (equal does not count).
    static constexpr f32 kReachSq = 0.5f;

    // The command holds the point and an optional speed, or one script table. Already within reach,
    // a point that names no place or no path to it ends the behaviour.
    navToPoint(fw::GameObjectBase* owner, BehaviorCommand& command);

    const char* getName() const override { return "navToPoint"; }
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(navToPoint* instance, std::destroying_delete_t) { pool.destroy(instance); }
    static PooledBehaviorFactory<navToPoint> pool;
    int poolSlot = -1;

    Vec3 target{};
    f32 speed = 1.0f;

    // The walk started last and the waypoint it heads for. An update keeps it while the waypoint
    // stays and replaces it when the waypoint moves, so that walks never pile up.
    WeakObjectRef<BehaviorBase> walk;
    Vec3 walkPoint{};
    bool onLastLeg = false; // the last walk heads for the target itself

private:
    bool withinReach(const fw::GameObjectBase& owner) const;
};
