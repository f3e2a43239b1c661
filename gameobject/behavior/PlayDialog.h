// Behaviour 16: plays one spoken line and opens and closes the character's jaw with the line's
// loudness.
#pragma once

#include "core/Types.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class PlayDialog final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 16;

    PlayDialog(fw::GameObjectBase* owner, BehaviorCommand& command);

    const char* getName() const override { return "PlayDialog"; }
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(PlayDialog* instance, std::destroying_delete_t) { pool.destroy(instance); }
    static PooledBehaviorFactory<PlayDialog> pool;
    int poolSlot = -1;
};
