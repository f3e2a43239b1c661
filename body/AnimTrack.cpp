/*
 * Evaluates compressed animation tracks and checks them before use. The elements behind a track's
 * header are the key times, then the constant values, then rows holding one value per animated
 * component. sample() finds the segment around a time, blends four rows of it and scales the
 * result; checkAnimTrack establishes the bounds, mask and key order that this relies on.
 */
#include "body/AnimTrack.h"

#include "core/ResourceArea.h"

#include <bit>

// The size of one stored unit per component: 16000 in component 0 means 0.5, 512 in component 4
// means 2.
const f32 kPoseComponentSteps[kPoseComponents] = {
    1.0f / 32000.0f, 1.0f / 32000.0f, 1.0f / 32000.0f, 1.0f / 32000.0f, 1.0f / 256.0f,  1.0f / 256.0f,
    1.0f / 256.0f,   1.0f / 1024.0f,  1.0f / 1024.0f,  1.0f / 1024.0f,  1.0f / 1024.0f, 1.0f / 1024.0f,
};

const s8 kMarkerDefaultComponents[kPoseComponents] = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0};

namespace {

// The elements after the track header, read as unsigned (times) or signed (values).
struct TrackElements {
    const u8* base;
    bool wide;

    u32 time(u32 i) const
    {
        return wide ? reinterpret_cast<const u32*>(base)[i] : reinterpret_cast<const u16*>(base)[i];
    }
    f32 value(u32 i) const
    {
        return wide ? f32(reinterpret_cast<const s32*>(base)[i]) : f32(reinterpret_cast<const s16*>(base)[i]);
    }
};

TrackElements elementsOf(const AnimTrack& track)
{
    return {reinterpret_cast<const u8*>(&track) + sizeof(AnimTrack), track.wide()};
}

} // namespace

u32 AnimTrack::elementCount() const
{
    const u32 keys = keyCount;
    // Each key ends a segment of four rows whose last row is also the next one's first, hence 3 *
    // keys + 1 rows. Two keys, one constant and two animated components take 2 + 1 + 2 * 7 = 17
    // elements.
    return keys + u32(constantCount()) + u32(animatedCount()) * (3 * keys + 1);
}

u32 AnimTrack::keyTime(int k) const
{
    return elementsOf(*this).time(u32(k));
}

// Binary search for the first key not before the time, or the last key when the time is past them
// all. With keys 0, 10 and 20, time 12 gives 2. Needs rising times.
int AnimTrack::findKey(f32 time) const
{
    const TrackElements elements = elementsOf(*this);
    int lo = 0;
    int hi = int(keyCount) - 1;
    if (hi <= 0)
        return 0;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const f32 at = f32(elements.time(u32(mid)));
        if (at == time)
            return mid;
        if (at > time)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void AnimTrack::sample(f32 time, f32 scale, u16& keyCache, f32* out) const
{
    const TrackElements elements = elementsOf(*this);
    const int keys = keyCount;
    const int constants = constantCount();
    const int animated = animatedCount();
    if (keys == 0) {
        for (int i = 0; i < constants; ++i)
            out[i] = elements.value(u32(i)) * scale;
        return;
    }
    // Segment k runs from key k - 1 to key k; the first one starts at time 0.
    auto at = [&](int k) { return k < 0 ? 0.0f : f32(elements.time(u32(k))); };
    // The cache is only a hint: an index out of range restarts at 0, and the tests below try the
    // cached segment, the next and the first before searching.
    int k = keyCache >= keys ? 0 : keyCache;
    f32 t0 = at(k - 1);
    f32 t1 = at(k);
    if (t0 <= time && time <= t1) {
    } else if (time >= t1 && k < keys - 1 && at(k + 1) >= time) {
        ++k;
        t0 = t1;
        t1 = at(k);
    } else if (time <= at(0)) {
        k = 0;
        t0 = 0.0f;
        t1 = at(0);
    } else {
        k = findKey(time);
        t0 = at(k - 1);
        t1 = at(k);
    }
    keyCache = u16(k);

    // A segment of no length holds its end value.
    const f32 u = t1 > t0 ? (time - t0) / (t1 - t0) : 1.0f;
    // Cubic weights through four rows spaced evenly at u = 0, 1/3, 2/3 and 1. At u = 1/3, a is 1
    // and b is 0, so only the second row counts.
    const f32 a = 2.0f - 3.0f * u;
    const f32 b = 3.0f * u - 1.0f;
    const f32 w[4] = {-0.5f * a * b * (1.0f - u), 4.5f * u * (1.0f - u) * a, 4.5f * u * (1.0f - u) * b,
                      -0.5f * a * b * u};

    // Continuing the 17-element example, segment 1 starts at 2 + 1 + 6 = 9 and its four rows end
    // at element 16, the last.
    const u32 segment = u32(keys + constants + 3 * animated * k);
    const int mask = animatedMask();
    int rank = 0;
    int constant = 0;
    for (int i = 0; i < constants + animated; ++i) {
        // Set bits take the next animated column, clear bits the next constant. With mask 101 in
        // binary, outputs 0 and 2 are animated and output 1 is constant.
        if (mask & (1 << i)) {
            f32 sum = 0.0f;
            for (int j = 0; j < 4; ++j)
                sum += w[j] * elements.value(segment + u32(rank + j * animated));
            out[i] = sum * scale;
            ++rank;
        } else {
            out[i] = elements.value(u32(keys + constant)) * scale;
            ++constant;
        }
    }
}

const char* checkAnimTrack(const AnimTrack* track, const u8* begin, const u8* end)
{
    // The order matters: the header must lie inside the clip before its fields are read, and the
    // whole track before its key times are.
    const ResourceArea area{begin, u32(end - begin)};
    if (!area.holdsArray(track, 1, sizeof(AnimTrack), 4))
        return "a track lies outside the clip";
    if (!area.holdsName(track->name))
        return "a track's name lies outside the clip or is not terminated";
    const int outputs = track->outputCount();
    // A track starts at a component, whose step scales it, even when it covers none.
    const int first = track->firstComponent();
    if (outputs > kTrackMaxComponents || first >= kPoseComponents || first + outputs > kPoseComponents)
        return "a track covers more than four components or runs past component 12";
    // The mask and the count must agree, or sample() would step past a row or the constants.
    const int mask = track->animatedMask();
    if ((mask >> outputs) != 0 || std::popcount(unsigned(mask)) != track->animatedCount())
        return "a track's animated mask does not match its animated components";
    if (!area.holds(track, track->byteSize()))
        return "a track's keys lie outside the clip";
    for (int k = 1; k < track->keyCount; ++k)
        if (track->keyTime(k) <= track->keyTime(k - 1))
            return "a track's key times do not rise";
    return nullptr;
}
