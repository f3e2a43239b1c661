// The pooled object of the torch effect pool: an effect emitter with the motion its spawner gives
// each torch and its index in the pool. Its placed flag says it is in use.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"
#include "scene/EffectEmitter.h"

#include <cstddef>

class TorchEffect : public EffectEmitter {
public:
    TorchEffect() = default; // the emitter's defaults, then age and both vectors zero
    ~TorchEffect() override = default;

    // Pooled objects come zero-filled from the process heap and go back to it.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    f32 age = 0.0f; // reset by the spawner at each launch
    Vec3 velocity = {0.0f, 0.0f, 0.0f};
    Vec3 acceleration = {0.0f, 0.0f, 0.0f};
    u32 poolIndex = 0; // 0..19, set by the pool
};
