/*
 * Keeps the set of sources that have a level above 0 and mixes them into four combined levels. A
 * source's setters enter it or take it out; update reads the levels through the stored pointers,
 * and the pair getters hand out what the last update left. Both destructors undo the registration
 * from their own side, so source and registry may die in either order.
 */
#include "input/RumbleSource.h"

#include <algorithm>

namespace {

// 1 inside the inner radius, falling linearly to 0 at the outer one; -1 beyond (skipped).
f32 attenuation(const RumbleSource& source, const Vec3& listener)
{
    if (source.innerRadius < 0.0f)
        return 1.0f;
    const f32 distance = vec3Length(listener - source.position);
    if (distance <= source.innerRadius)
        return 1.0f;
    // Both differences are negative, so the result is positive: with radii 2 and 10, a distance of
    // 4 gives -6 / -8 = 0.75. With equal radii this line is not reached, so the divisor is not 0.
    if (distance < source.outerRadius)
        return (distance - source.outerRadius) / (source.innerRadius - source.outerRadius);
    return -1.0f;
}

void writePair(const f32* levels, bool enabled, f32* a, f32* b)
{
    if (a)
        *a = enabled ? levels[0] : 0.0f;
    if (b)
        *b = enabled ? levels[1] : 0.0f;
}

} // namespace

RumbleSource::~RumbleSource()
{
    unregister();
}

void RumbleSource::setFirstPair(f32 a, f32 b)
{
    level[0] = a;
    level[1] = b;
    updateRegistration();
}

void RumbleSource::setSecondPair(f32 a, f32 b)
{
    level[2] = a;
    level[3] = b;
    updateRegistration();
}

void RumbleSource::setPlacement(const Vec3& where, f32 inner, f32 outer)
{
    position = where;
    innerRadius = std::max(0.0f, inner);
    // Uses the inner radius just clamped, so the outer one cannot be smaller: (5, 3) is stored as
    // 5 and 5.
    outerRadius = std::max(innerRadius, outer);
}

void RumbleSource::makeGlobal()
{
    innerRadius = -1.0f;
}

void RumbleSource::updateRegistration()
{
    const bool active = std::any_of(std::begin(level), std::end(level), [](f32 l) { return l > 0.0f; });
    if (active == registered)
        return;
    if (active)
        RumbleSources::instance().insert(this);
    else
        RumbleSources::instance().remove(this);
    registered = active;
}

void RumbleSource::unregister()
{
    if (!registered)
        return;
    RumbleSources::instance().remove(this);
    registered = false;
}

RumbleSources::~RumbleSources()
{
    // With the flag cleared, a source destroyed later returns early from unregister and does not
    // touch the dead registry.
    for (RumbleSource* source : sources)
        source->registered = false;
}

RumbleSources& RumbleSources::instance()
{
    static RumbleSources registry;
    return registry;
}

void RumbleSources::setEnabled(bool first, bool second)
{
    firstPairEnabled = first;
    secondPairEnabled = second;
}

void RumbleSources::update(const Vec3& listener)
{
    std::fill(std::begin(combined), std::end(combined), 0.0f);
    if (!firstPairEnabled && !secondPairEnabled)
        return;
    for (const RumbleSource* source : sources) {
        const f32 factor = attenuation(*source, listener);
        if (factor < 0.0f)
            continue;
        // All four levels are mixed even while one pair is off; writePair supplies that pair's 0.
        for (int i = 0; i < 4; ++i)
            combined[i] = std::max(combined[i], factor * source->level[i]);
    }
}

void RumbleSources::getFirstPair(f32* a, f32* b) const
{
    writePair(&combined[0], firstPairEnabled, a, b);
}

void RumbleSources::getSecondPair(f32* a, f32* b) const
{
    writePair(&combined[2], secondPairEnabled, a, b);
}

bool RumbleSources::contains(const RumbleSource* source) const
{
    return sources.count(const_cast<RumbleSource*>(source)) != 0;
}
