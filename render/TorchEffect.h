// The pooled object of the torch effect pool: a placed effect object with the motion its spawner
// gives each torch and its index in the pool.
//
// PlacementNodeBaseStub and EffectHandleStub stand in for the placement-node base of placed effect
// objects and the effect handle, until effects are built; they keep the fields and defaults the
// torch object relies on, and the effects work replaces them.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"

#include <cstddef>

struct EffectHandleStub {
    EffectHandleStub() = default;
    ~EffectHandleStub() { release(); }
    EffectHandleStub(const EffectHandleStub&) = delete;
    EffectHandleStub& operator=(const EffectHandleStub&) = delete;

    void release() { instance = nullptr; }
    bool empty() const { return instance == nullptr; }

    void* instance = nullptr; // the running effect; not owned
};

class PlacementNodeBaseStub {
public:
    PlacementNodeBaseStub() = default; // empty handle, flag 0, scale 1.0, no cell, not placed
    virtual ~PlacementNodeBaseStub() = default;
    // Ends the running effect and releases the handle; clears the flag and placed.
    virtual void reset();

    EffectHandleStub effect;
    u8 flag = 0;
    Vec3 position = {0.0f, 0.0f, 0.0f};
    Quat orientation = {0.0f, 0.0f, 0.0f, 0.0f};
    f32 scale = 1.0f;
    u16 cellId = 0xffff;
    u8 placed = 0;
};

class TorchEffect : public PlacementNodeBaseStub {
public:
    TorchEffect() = default; // the base's defaults, then age and both vectors zero
    ~TorchEffect() override = default;

    // Pooled objects come zero-filled from the process heap and go back to it.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    f32 age = 0.0f; // reset by the spawner at each launch
    Vec3 velocity = {0.0f, 0.0f, 0.0f};
    Vec3 acceleration = {0.0f, 0.0f, 0.0f};
    u32 poolIndex = 0; // 0..19, set by the pool
};
