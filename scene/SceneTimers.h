// The scene's process-wide timer list: timers that count on the frame's time rather than on a
// scheduler. The application updates the list once a frame with the frame's dt; a timer may leave
// the list, or another join it, from inside its own update.
#pragma once

#include "core/Types.h"

#include <vector>

class SceneTimer {
public:
    SceneTimer() = default;
    virtual ~SceneTimer(); // leaves the list
    SceneTimer(const SceneTimer&) = delete;
    SceneTimer& operator=(const SceneTimer&) = delete;

    virtual void update(f32 dt) = 0;
};

namespace SceneTimers {

// A timer already in the list is not added again.
void add(SceneTimer* timer);
void remove(SceneTimer* timer);
bool contains(const SceneTimer* timer);
// Every timer in the order it joined. One that joins during the pass waits for the next; one that
// leaves before its turn is skipped.
void update(f32 dt);

} // namespace SceneTimers
