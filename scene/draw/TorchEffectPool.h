// A fixed set of 20 torch objects that play "fx/fx_torch" along a path: each spawn places torches
// at even spacing from the last torch started towards a new point, each with an initial motion,
// taking free objects in round-robin order. The combat code owns one pool, sets its spacing and
// advances its timer.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"
#include "scene/draw/TorchEffect.h"

#include <vector>

namespace zym {
class Cell;
}

class TorchEffectPool {
public:
    static constexpr u32 kObjectCount = 20;
    static constexpr const char* kEffectName = "fx/fx_torch";

    TorchEffectPool(); // spacing 0, period 0.02 s, timer 0; twenty stopped objects
    ~TorchEffectPool();
    TorchEffectPool(const TorchEffectPool&) = delete;
    TorchEffectPool& operator=(const TorchEffectPool&) = delete;

    // True, resetting the timer, once the timer has reached the period.
    bool periodElapsed();
    // The first object not in use from the one after the last started up to the end of the
    // array (from the start when none was started or the last one was started last); the search
    // does not wrap around.
    TorchEffect* findFree() const;
    // Torches from the last started one towards the target, one per spacing step (the target
    // alone when the spacing is 0, no torch was started yet or the target is within one step);
    // false when the pool ran out of free objects on the way.
    bool spawnAlong(const Vec3& target, const Vec3& origin, const Vec3& direction, const Vec3& facing,
                    zym::Cell* cell);
    // The points spawnAlong places torches at, at most kObjectCount of them.
    std::vector<Vec3> pathPoints(const Vec3& target) const;

    TorchEffect* lastStarted = nullptr; // the only use of the start order; not owned separately
    f32 spacing = 0.0f;                 // below 0 counts as 0
    f32 period = 0.02f;                 // seconds
    f32 timer = 0.0f;
    std::vector<TorchEffect*> objects; // owned, kObjectCount of them
};
