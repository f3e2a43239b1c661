// Behaviour 10: places its object at a position, orientation and cell through its placement
// interface (interface 0) on its first update. A character is placed with its feet clear of the
// ground: the position is raised by its species' collision half-height. A camera-man's camera takes
// the same three values.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class LuaRef;

namespace zym {
class Cell;
}

class WarpTo final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 10;

    // The command holds the position (a vector), the orientation (a four-float vector or four
    // numbers) and optionally the cell (an address value, or a game object whose cell is taken),
    // or one script table. An object without a placement interface, or a command without both a
    // position and an orientation, ends it without warping.
    WarpTo(fw::GameObjectBase* owner, BehaviorCommand& command);

    const char* getName() const override { return "WarpTo"; }
    void update(f32 elapsed) override;
    // "targetVector" and "targetOrient", both tables; false, reading neither, when one is not.
    bool readParams(const LuaRef& table);

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(WarpTo* instance, std::destroying_delete_t) { pool.destroy(instance); }
    static PooledBehaviorFactory<WarpTo> pool;
    int poolSlot = -1;

    Vec3 position{};
    Quat orientation = kQuatIdentity;
    zym::Cell* cell = nullptr; // not owned; null: the object stays in its cell

private:
    bool readPositional(BehaviorCommand& command);
};
