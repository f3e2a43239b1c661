/*
 * Moves scalar, vector and quaternion values toward a target over a set duration. A start captures
 * the present value as from; each update then adds dt to the record's timing, shapes the progress
 * through easeCurve and blends the two ends, until the duration is reached and the target itself
 * is stored. All state sits in the caller's record.
 */
#include "core/Tween.h"

#include <cmath>

namespace {

void startTiming(TweenTiming& timing, f32 duration, s32 curve)
{
    timing = {0.0f, 1.0f, 1.0f, 0.0f, duration, curve};
    if (duration == 0.0f)
        timing.progress = 1.0f;
}

// Advances the clock. False once the duration is reached; otherwise eased gets the curve's value.
bool advance(TweenTiming& timing, f32 dt, f32& eased)
{
    timing.elapsed += dt;
    // The negated test also ends the tween when a time is not-a-number. On this path eased stays
    // unset, so callers must use the end value.
    if (!(timing.elapsed < timing.duration)) {
        timing.progress = timing.progressEnd;
        return false;
    }
    // From progress 0 with a span of 1, a dt of 0.5 in a duration of 2 gives 0.25, which EASE_IN
    // turns into 0.0625.
    timing.progress += dt / timing.duration * timing.progressSpan;
    eased = easeCurve(timing.curve, timing.progress);
    return true;
}

// The scalar and vector shapes blend from and to along the eased parameter.
template <typename Record> void updateLinear(Record& tween, f32 dt)
{
    f32 e;
    tween.value = advance(tween.timing, dt, e) ? tween.from + (tween.to - tween.from) * e : tween.to;
}

// The one start of all three record shapes.
template <typename Record, typename Value> void start(Record& tween, const Value& to, f32 duration, s32 curve)
{
    // Restarting in mid-flight continues from the value reached so far, without a jump.
    tween.from = tween.value;
    tween.to = to;
    startTiming(tween.timing, duration, curve);
    if (duration == 0.0f)
        tween.value = to;
}

} // namespace

f32 easeCurve(s32 curve, f32 t)
{
    switch (curve) {
    case EASE_LINEAR:
        return t;
    case EASE_IN:
        return t * t;
    case EASE_OUT:
        return 1.0f - (1.0f - t) * (1.0f - t);
    case EASE_IN_OUT:
        return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    // An unknown curve holds the value at from until the duration ends, then it jumps to the
    // target.
    default:
        return 0.0f;
    }
}

void Tween::startFloat(FloatTween& tween, f32 to, f32 duration, s32 curve)
{
    start(tween, to, duration, curve);
}

void Tween::startVec(VecTween& tween, const Vec3& to, f32 duration, s32 curve)
{
    start(tween, to, duration, curve);
}

void Tween::startQuat(QuatTween& tween, const Quat& to, f32 duration, s32 curve)
{
    start(tween, to, duration, curve);
}

void Tween::updateFloat(FloatTween& tween, f32 dt)
{
    updateLinear(tween, dt);
}

void Tween::updateVec(VecTween& tween, f32 dt)
{
    updateLinear(tween, dt);
}

void Tween::update(QuatTween& tween, f32 dt)
{
    f32 e;
    if (advance(tween.timing, dt, e))
        quatSlerp(tween.value, tween.from, tween.to, e);
    else
        tween.value = tween.to;
}

void Tween::initFloat(FloatTween& tween)
{
    tween = {};
}

void Tween::setFloat(FloatTween& tween, f32 v)
{
    tween = {v, {}, v, v};
}

void Tween::init(VecTween& tween)
{
    tween = {};
}

void Tween::reset(QuatTween& tween)
{
    // An all-zero quaternion is no rotation, so this shape resets to the identity instead of {}.
    tween = {kQuatIdentity, {}, kQuatIdentity, kQuatIdentity};
}

void LinearTween::start(LinearTween& tween, f32 target, f32 duration)
{
    tween.target = target;
    tween.elapsed = 0.0f;
    // Taken before a zero duration overwrites value, so delta keeps the full distance.
    tween.delta = target - tween.value;
    tween.duration = duration;
    if (duration == 0.0f)
        tween.value = target;
}

void LinearTween::clear(LinearTween& tween)
{
    tween = {};
}

// Moves the value toward target at rate and returns the area under its path over dt.
f32 approachAndIntegrate(f32* value, f32 target, f32 dt, f32 rate)
{
    const f32 old = *value;
    if (old == target)
        return dt * target;
    const f32 step = rate * dt;
    const f32 distance = std::fabs(target - old);
    if (step < distance) {
        const f32 now = old < target ? old + step : old - step;
        *value = now;
        return (old + now) * dt * 0.5f;
    }
    // The value arrives after t and rests at target for the remainder. From 8 to 10 at rate 4 with
    // dt 1, t is 0.5 and the result 4.5 + 5 = 9.5.
    const f32 t = distance / rate;
    *value = target;
    return (old + target) * t * 0.5f + (dt - t) * target;
}
