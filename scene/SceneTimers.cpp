/*
 * Keeps unowned timer pointers in one list and updates them in joining order; a destroyed timer
 * nulls its slot rather than erasing it, so the indices of a running pass stay valid.
 */
#include "scene/SceneTimers.h"

#include <algorithm>

namespace {

std::vector<SceneTimer*>& timers()
{
    static std::vector<SceneTimer*> list;
    return list;
}

} // namespace

SceneTimer::~SceneTimer()
{
    SceneTimers::remove(this);
}

namespace SceneTimers {

void add(SceneTimer* timer)
{
    if (timer && !contains(timer))
        timers().push_back(timer);
}

void remove(SceneTimer* timer)
{
    std::vector<SceneTimer*>& list = timers();
    // A removal during a pass leaves a hole the pass skips; update compacts the list afterwards.
    std::replace(list.begin(), list.end(), timer, static_cast<SceneTimer*>(nullptr));
}

bool contains(const SceneTimer* timer)
{
    const std::vector<SceneTimer*>& list = timers();
    return timer && std::find(list.begin(), list.end(), timer) != list.end();
}

void update(f32 dt)
{
    std::vector<SceneTimer*>& list = timers();
    // The count is fixed first and each slot is read by index, because a timer joining from inside
    // an update may reallocate the vector.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i)
        if (SceneTimer* timer = list[i])
            timer->update(dt);
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

} // namespace SceneTimers
