// Behaviour 56: sends its object a play-animation message once a delay has run out, so that a
// scripted line's gesture starts partway into the line.
#pragma once

#include "core/Types.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class BEHDelayed_AnimPlay final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 56;

    // The command holds the delay (a number, seconds) and the address of the message (a pointer
    // value), which is copied at once. Without either, or when the address is not that of a
    // play-animation message, it ends at once and sends nothing.
    BEHDelayed_AnimPlay(fw::GameObjectBase* owner, BehaviorCommand& command);

    const char* getName() const override { return "BEHDelayed_AnimPlay"; }
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(BEHDelayed_AnimPlay* instance, std::destroying_delete_t)
    {
        pool.destroy(instance);
    }
    static PooledBehaviorFactory<BEHDelayed_AnimPlay> pool;
    int poolSlot = -1;

    f32 delay = 0.0f; // seconds left
    PlayAnimMessage message;
};
