// Positional rumble sources: shaking effects placed in the world (an explosion, a stomping boss, a
// scripted quake), each with four intensity levels in two pairs. One registry combines the active
// sources once per frame, each attenuated by its distance from the listener, into four levels;
// the strongest contribution per level wins.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

#include <set>

// Embedded in its owner. A source is in the registry while any level is above 0, as of its last
// updateRegistration.
struct RumbleSource {
    RumbleSource() = default;
    ~RumbleSource(); // leaves the registry, so it never holds a dangling source
    RumbleSource(const RumbleSource&) = delete;
    RumbleSource& operator=(const RumbleSource&) = delete;

    void setFirstPair(f32 a, f32 b);  // levels 0 and 1, then updateRegistration
    void setSecondPair(f32 a, f32 b); // levels 2 and 3, then updateRegistration
    // Inner radius max(0, inner), outer radius max(inner radius, outer): a placed source is always
    // positional.
    void setPlacement(const Vec3& where, f32 inner, f32 outer);
    void makeGlobal(); // not positional: counts in full wherever the listener is
    // Enters or leaves the registry as the levels say; owners call it after changing levels directly.
    void updateRegistration();
    void unregister();

    f32 level[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Vec3 position = {0.0f, 0.0f, 0.0f};
    f32 innerRadius = -1.0f; // full strength up to here; negative: not positional
    f32 outerRadius = -1.0f; // no effect from here on
    bool registered = false;
};

class RumbleSources {
public:
    RumbleSources() = default;
    ~RumbleSources(); // marks its sources unregistered: a source that outlives it leaves nothing
    RumbleSources(const RumbleSources&) = delete;
    RumbleSources& operator=(const RumbleSources&) = delete;

    // The process-wide registry, made on first use and destroyed at exit.
    static RumbleSources& instance();

    void setEnabled(bool first, bool second);
    // combined := the strongest attenuated level of every registered source, per level; all 0
    // when both switches are off.
    void update(const Vec3& listener);
    // The combined levels of the pair into each non-null pointer; 0 for both while its switch is off.
    void getFirstPair(f32* a, f32* b) const;
    void getSecondPair(f32* a, f32* b) const;

    void insert(RumbleSource* source) { sources.insert(source); }
    void remove(RumbleSource* source) { sources.erase(source); }
    bool contains(const RumbleSource* source) const;

    std::set<RumbleSource*> sources; // not owned; ordered by address, which the result ignores
    f32 combined[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool firstPairEnabled = true;
    bool secondPairEnabled = true;
};
