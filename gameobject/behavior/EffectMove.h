// Behaviour 62: moves, turns, scales, shakes or resets an effect object or a breakable prop over
// time, as an effect animation message asks, through the mover face its owner answers. A looping
// motion plays back and forth with a pause at each end; a motion played once runs the message's
// "onDone" when it is over.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class EffectMover;

// The eased progress of a motion at linear progress p (0 to 1). easeInOut 0 is linear; above it
// the ends of the motion ease in and out over a zone of easeInOut * 0.075 + 0.1 at each end (at
// most 0.4), with a straight stretch between. An easeInOut below -4/3 would give a zone below 0:
// the motion is then linear.
f32 easeEffectProgress(f32 p, f32 easeInOut);

class BEHEffect_Move final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 62;
    static constexpr f32 kMinimumPause = 0.00001f; // seconds between the passes of a loop

    // The command's one value is a pointer to the EffectAnimationMessage, copied whole. Without
    // it, with a kind, space or rotation axis out of range, on an owner that is no effect object
    // or breakable prop, or for a reset of an object without a defining node, it ends at once
    // (the last after running the message's "onDone": there is nothing to wait for).
    BEHEffect_Move(fw::GameObjectBase* owner, BehaviorCommand& command);

    // Effect objects' answer to message 25: the object's running effect mover stops (its on-done
    // watchers first) and a new one starts from the message.
    static void startFromMessage(GameObject& owner, const EffectAnimationMessage& message);

    const char* getName() const override { return "BEHEffect_Move"; }
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(BEHEffect_Move* instance, std::destroying_delete_t)
    {
        pool.destroy(instance);
    }
    static PooledBehaviorFactory<BEHEffect_Move> pool;
    int poolSlot = -1;

    EffectAnimationMessage message; // kind 5, space 2 until a message is copied
    bool reversed = false;          // flips at each loop, so that loops play back and forth
    f32 scaleFrom = 1.0f;
    f32 scaleTo = 1.0f;
    Vec3 pivot{}; // world point a rotation turns about
    Vec3 axisVector{1.0f, 0.0f, 0.0f};
    f32 remaining = 0.0f; // seconds of the current pass
    f32 pauseLeft = 0.0f; // seconds of the current loop pause; 0 when not pausing
    Vec3 startPosition{};
    Quat startRotation = kQuatIdentity;

private:
    bool prepare(fw::GameObjectBase& owner, EffectMover& mover);
    // Places the owner at eased progress p of the current pass; false when a reset's node has gone.
    bool apply(fw::GameObjectBase& owner, EffectMover& mover, f32 p);
    void takeStart(const fw::GameObjectBase& owner);
    void endPass(fw::GameObjectBase& owner, EffectMover& mover);
    void runOnDone();
};
