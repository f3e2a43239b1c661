// Behaviour 17: plays one animation on the character's body, optionally moving the character by
// the animation's anchor marker.
#pragma once

#include "core/Types.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class PlayAnim final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 17;

    PlayAnim(fw::GameObjectBase* owner, BehaviorCommand& command);

    const char* getName() const override { return "PlayAnim"; }
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(PlayAnim* instance, std::destroying_delete_t) { pool.destroy(instance); }
    static PooledBehaviorFactory<PlayAnim> pool;
    int poolSlot = -1;
};
