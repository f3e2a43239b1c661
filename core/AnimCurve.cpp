#include "core/AnimCurve.h"

#include "core/Memory.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr s32 kNoKeys = 1;

f32 posmod(f32 x, f32 m)
{
    const f32 r = std::fmod(x, m);
    return r < 0.0f ? r + m : r;
}

f32 finiteOrZero(f32 v)
{
    return std::isfinite(v) ? v : 0.0f;
}

// The Hermite segment from k0 to k1 at t, shifted by offset.
f32 evaluateSegment(const AnimCurveKey& k0, const AnimCurveKey& k1, f32 t, f32 offset)
{
    const f32 dt = k1.time - k0.time;
    if (k0.outTangent > FLT_MAX || !(dt > 0.0f))
        return k0.value + offset;
    const f32 u = (t - k0.time) / dt;
    const f32 m0 = dt * k0.outTangent;
    const f32 m1 = finiteOrZero(dt * k1.inTangent);
    const f32 dp = k0.value - k1.value;
    const f32 c3 = 2.0f * dp + m0 + m1;
    const f32 c2 = -3.0f * dp - 2.0f * m0 - m1;
    return k0.value + u * (m0 + u * (c2 + u * c3)) + offset;
}

bool inSegment(const AnimCurveKey* keys, s64 s, f32 t)
{
    return keys[s].time <= t && t < keys[s + 1].time;
}

s64 searchSegment(const AnimCurveKey* keys, s64 count, f32 t)
{
    s64 lo = 0;
    s64 hi = count - 2;
    while (lo < hi) {
        const s64 mid = (lo + hi + 1) / 2;
        if (t < keys[mid].time)
            hi = mid - 1;
        else
            lo = mid;
    }
    return lo;
}

// The segment holding t: the cursor's, the one after it, else by search. startFromNone lets a
// cursor of -1 try segment 0 before searching. count is at least 2.
s64 findSegment(const AnimCurveKey* keys, s64 count, f32 t, int& cursor, bool startFromNone)
{
    const s64 c = cursor;
    if (c >= 0 && c + 1 < count && inSegment(keys, c, t))
        return c;
    s64 segment;
    if (c >= (startFromNone ? -1 : 0) && c + 2 < count && inSegment(keys, c + 1, t))
        segment = c + 1;
    else
        segment = searchSegment(keys, count, t);
    cursor = int(segment);
    return segment;
}

// Where a repeating mode puts t: the time inside the key range, or a value to answer at once.
struct Repeat {
    bool answered;
    f32 value;  // when answered
    f32 t;      // otherwise, inside the key range
    f32 offset; // added to the segment's value
};

Repeat repeatInto(u8 mode, f32 t, const AnimCurveKey& first, const AnimCurveKey& last)
{
    const f32 t0 = first.time;
    const f32 period = last.time - t0;
    if (!(period > 0.0f))
        return {true, t <= t0 ? first.value : last.value, t, 0.0f};
    if (mode == CI_OSCILLATE) {
        const f32 r = posmod(t - t0, 2.0f * period);
        if (r == period)
            return {true, last.value, t, 0.0f};
        return {false, 0.0f, r > period ? t0 + 2.0f * period - r : t0 + r, 0.0f};
    }
    const f32 wrapped = t0 + posmod(t - t0, period);
    const f32 offset =
        mode == CI_CYCLE_WITH_OFFSET ? (last.value - first.value) * (t - wrapped) / period : 0.0f;
    return {false, 0.0f, wrapped, offset};
}

// What an infinity mode makes of a time beyond `end`, the first or the last key; the linear mode
// follows slope.
Repeat beyond(u8 mode, f32 t, const AnimCurveKey& end, f32 slope, const AnimCurveKey& first,
              const AnimCurveKey& last)
{
    switch (mode) {
    case CI_CONSTANT:
        return {true, end.value, t, 0.0f};
    case CI_LINEAR:
        return {true, end.value + (t - end.time) * slope, t, 0.0f};
    case CI_CYCLE:
    case CI_CYCLE_WITH_OFFSET:
    case CI_OSCILLATE:
        return repeatInto(mode, t, first, last);
    default:
        return {true, 0.0f, t, 0.0f};
    }
}

// The keys of a curve with at least two, or null with the answer of any other curve.
const AnimCurveKey* keysOrAnswer(const AnimCurve& curve, f32& answer)
{
    if (curve.isConstant) {
        answer = curve.value;
        return nullptr;
    }
    const AnimCurveKey* keys = curve.keyArray();
    if (!keys || curve.keyCount < 2) {
        answer = keys && curve.keyCount == 1 ? keys[0].value : 0.0f;
        return nullptr;
    }
    return keys;
}

// The same, where t exactly on the last key answers that key's value.
const AnimCurveKey* keysOrAnswerAt(const AnimCurve& curve, f32 t, f32& answer)
{
    const AnimCurveKey* keys = keysOrAnswer(curve, answer);
    if (keys && t == keys[curve.keyCount - 1].time) {
        answer = keys[curve.keyCount - 1].value;
        return nullptr;
    }
    return keys;
}

} // namespace

const AnimCurveKey* AnimCurve::keyArray() const
{
    if (isConstant || keys == kNoKeys)
        return nullptr;
    return reinterpret_cast<const AnimCurveKey*>(reinterpret_cast<const u8*>(&keys) + keys);
}

bool AnimCurve::fitsIn(const void* begin, const void* end) const
{
    const auto lo = reinterpret_cast<std::uintptr_t>(begin);
    const auto hi = reinterpret_cast<std::uintptr_t>(end);
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    if (self < lo || self > hi || hi - self < sizeof(AnimCurve))
        return false;
    if (isConstant || keys == kNoKeys)
        return true;
    const std::uintptr_t field = self + offsetof(AnimCurve, keys);
    // Unsigned wrap-around stands in for a negative offset; the range tests below catch both ways.
    const std::uintptr_t start = field + std::uintptr_t(std::intptr_t(keys));
    const u64 bytes = u64(keyCount) * sizeof(AnimCurveKey);
    return start >= lo && start <= hi && hi - start >= bytes && start % alignof(AnimCurveKey) == 0;
}

f32 AnimCurve::evaluate(f32 t, int& cursor) const
{
    f32 answer;
    const AnimCurveKey* k = keysOrAnswer(*this, answer);
    if (!k)
        return answer;
    const AnimCurveKey& first = k[0];
    const AnimCurveKey& last = k[keyCount - 1];
    Repeat r = {false, 0.0f, t, 0.0f};
    if (t <= first.time)
        r = beyond(preInfinity, t, first, finiteOrZero(first.inTangent), first, last);
    // A time brought into the range by the pre-infinity mode can still land on the last key.
    if (!r.answered && r.t >= last.time)
        r = beyond(postInfinity, r.t, last, finiteOrZero(last.outTangent), first, last);
    if (r.answered)
        return r.value;
    const s64 s = findSegment(k, keyCount, r.t, cursor, true);
    return evaluateSegment(k[s], k[s + 1], r.t, r.offset);
}

f32 AnimCurve::evaluateSimple(f32 t) const
{
    f32 answer;
    const AnimCurveKey* k = keysOrAnswerAt(*this, t, answer);
    if (!k)
        return answer;
    const s64 s = searchSegment(k, keyCount, t);
    return evaluateSegment(k[s], k[s + 1], t, 0.0f);
}

f32 AnimCurve::evaluateCached(f32 t, int& cursor) const
{
    // keysOrAnswerAt also answers a constant curve, which has no key array behind its value.
    f32 answer;
    const AnimCurveKey* k = keysOrAnswerAt(*this, t, answer);
    if (!k)
        return answer;
    const s64 s = findSegment(k, keyCount, t, cursor, false);
    return evaluateSegment(k[s], k[s + 1], t, 0.0f);
}

AnimCurve* AnimCurve::clone(const AnimCurve& curve)
{
    const AnimCurveKey* source = curve.keyArray();
    if (curve.isConstant || !source || curve.keyCount == 0) {
        auto* copy = static_cast<AnimCurve*>(memAllocZeroed(sizeof(AnimCurve)));
        std::memcpy(copy, &curve, sizeof(AnimCurve));
        if (!curve.isConstant)
            copy->keys = kNoKeys;
        return copy;
    }
    // The keys go in the record's own block, right behind it: two separate blocks of a 64-bit
    // heap can lie further apart than a 32-bit offset reaches.
    const u64 bytes = sizeof(AnimCurve) + u64(curve.keyCount) * sizeof(AnimCurveKey);
    if (bytes > 0xFFFFFFFFu)
        return nullptr;
    auto* copy = static_cast<AnimCurve*>(memAllocZeroedNoCheck(u32(bytes)));
    if (!copy)
        return nullptr;
    std::memcpy(copy, &curve, sizeof(AnimCurve));
    std::memcpy(copy + 1, source, size_t(bytes) - sizeof(AnimCurve));
    copy->keys = s32(sizeof(AnimCurve) - offsetof(AnimCurve, keys));
    return copy;
}

void AnimCurve::freeKeys(AnimCurve* clone)
{
    // The keys share the record's block and go with it; the clone is left without keys.
    if (!clone || clone->isConstant)
        return;
    clone->keys = kNoKeys;
    clone->keyCount = 0;
}
