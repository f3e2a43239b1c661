// Behaviour 10: places its object at a position, orientation and cell through its placement
// interface (interface 0) on its first update. A character is placed with its feet clear of the
// ground: the position is raised by its species' collision half-height. A camera-man's camera takes
// the same three values. Game objects make the variant that tells the following camera first.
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

// What both warps share: the command's reading and the placing.
class WarpToBase : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 10;

    // The command holds the position (a vector), the orientation (a four-float vector or four
    // numbers) and optionally the cell (an address value, or a game object whose cell is taken),
    // or one script table. An object without a placement interface, or a command without both a
    // position and an orientation, ends it without warping.
    WarpToBase(fw::GameObjectBase* owner, BehaviorCommand& command);

    void update(f32 elapsed) override;
    // "targetVector" and "targetOrient", both tables; false, reading neither, when one is not.
    bool readParams(const LuaRef& table);

    Vec3 position{};
    Quat orientation = kQuatIdentity;
    zym::Cell* cell = nullptr; // not owned; null: the object stays in its cell

private:
    bool readPositional(BehaviorCommand& command);
};

// The warp every object but the game's own placed objects makes.
class WarpTo final : public WarpToBase {
public:
    using WarpToBase::WarpToBase;

    const char* getName() const override { return "WarpTo"; }

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(WarpTo* instance, std::destroying_delete_t) { pool.destroy(instance); }
    static PooledBehaviorFactory<WarpTo> pool;
    int poolSlot = -1;
};

// The warp of the game's placed objects: when the current camera follows the object, the camera
// hears first (message 13) which cell the object is warping into.
class ZUvoWarpTo final : public WarpToBase {
public:
    using WarpToBase::WarpToBase;

    const char* getName() const override { return "ZUvoWarpTo"; }
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(ZUvoWarpTo* instance, std::destroying_delete_t) { pool.destroy(instance); }
    static PooledBehaviorFactory<ZUvoWarpTo> pool;
    int poolSlot = -1;
};
