// Behaviour 11: turns its object's character towards a point through the character control and ends
// once the control reports the turn done. The turn itself, its rate and its clamp to the species'
// "turnSpeed" are the control's work.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class LuaRef;
class ZUvoCritterControl;

class TurnToPoint final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 11;

    // The command holds the point and an optional turn rate (degrees per second), or one script
    // table. An object without a character control (interface 2), or a point, locator or object id
    // that names nothing, ends it at once.
    TurnToPoint(fw::GameObjectBase* owner, BehaviorCommand& command);

    const char* getName() const override { return "TurnToPoint"; }
    void update(f32 elapsed) override;
    // "targetObjectID" (that object's position) or else "targetVector" (the origin without one),
    // and "speed" (the turn rate; 0 or less keeps the control's). False when the id names no object.
    bool readParams(const LuaRef& table);

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(TurnToPoint* instance, std::destroying_delete_t) { pool.destroy(instance); }
    static PooledBehaviorFactory<TurnToPoint> pool;
    int poolSlot = -1;

    Vec3 target{};

private:
    ZUvoCritterControl* control() const; // the owner's interface 2; null without one
};
