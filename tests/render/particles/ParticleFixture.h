// A hand-built particle system for the component tests: a fixed array of records, the emit and
// update passes in the order the runtime runs them, and a clock moved by hand.
#pragma once

#include "render/particles/ParticleComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

class TestParticleSystem : public ParticleSystemBase {
public:
    explicit TestParticleSystem(s32 capacity = 64) : records(std::size_t(capacity))
    {
        block.begin = block.end = records.data();
        block.capacityEnd = records.data() + capacity;
        block.max = capacity;
    }

    ParticleRange allocate(ParticleBlock& into, s32 n) override
    {
        ++allocations;
        const s32 room = s32(into.capacityEnd - into.end);
        const s32 given = std::clamp(n, 0, room);
        ParticleRange range = {into.end, into.end + given};
        for (ParticleRecord* p = range.first; p != range.last; ++p)
            *p = ParticleRecord{{}, 0, {}, 0, 0.0f, 1.0f, 0.0f, 0};
        into.end = range.last;
        return range;
    }

    // Components in the order given (tests list them sorted).
    void add(ParticleComponent& component) { components.push_back(&component); }

    void emitPass()
    {
        for (ParticleComponent* c : components)
            if (c->enabled)
                c->emit(block, *this);
        lastEmitTime = time;
    }

    // An emit pass `seconds` after the clock's present; answers the records it made.
    s32 emitAfter(f32 seconds)
    {
        const s32 before = count();
        time += seconds;
        emitPass();
        return count() - before;
    }

    void updatePass()
    {
        for (ParticleComponent* c : components)
            if (c->enabled)
                c->kill(block, *this);
        for (ParticleComponent* c : components)
            if (c->enabled)
                c->affect(block, *this);
        lastUpdateTime = time;
    }

    // A record placed by hand at the system's last update.
    ParticleRecord& push(const Vec3& position, const Vec3& velocity = {0, 0, 0}, f32 age = 0.0f)
    {
        ParticleRecord& p = *allocate(block, 1).first;
        p.position = position;
        p.velocity = velocity;
        p.age = age;
        return p;
    }

    s32 count() const { return block.used(); }
    ParticleRecord& operator[](s32 i) { return block.begin[i]; }

    std::vector<ParticleRecord> records;
    ParticleBlock block;
    std::vector<ParticleComponent*> components;
    s32 allocations = 0;
};

// Where a particle is drawn at the system's time: the stored state extrapolated.
inline Vec3 drawnAt(const ParticleRecord& p, const ParticleSystemBase& system)
{
    return p.position + p.velocity * (system.time - system.lastUpdateTime);
}

inline testing::AssertionResult vecNear(const Vec3& actual, const Vec3& expected, f32 tolerance = 1e-5f)
{
    const Vec3 d = actual - expected;
    if (d.x * d.x + d.y * d.y + d.z * d.z <= tolerance * tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not near (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}
