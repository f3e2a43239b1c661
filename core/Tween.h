// Tweens: a scalar, a vector or an orientation moving from where it is to a target over a
// duration in seconds, shaped by an easing curve. A tween is a plain record owned by its user,
// started with a target and advanced by the user once per update; there is no central list.
#pragma once

#include "core/Quat.h"

// Easing curve numbers; any other number eases nothing (0 until the end, then the target).
enum EaseCurve : s32 {
    EASE_LINEAR = 0,
    EASE_IN = 1,
    EASE_OUT = 2,
    EASE_IN_OUT = 3,
};

// t is not clamped.
f32 easeCurve(s32 curve, f32 t);

// Shared by every curved tween, in this order.
struct TweenTiming {
    f32 progress;     // 0..1, the easing curve's input
    f32 progressEnd;  // 1 once started
    f32 progressSpan; // 1 once started
    f32 elapsed;      // seconds since start
    f32 duration;     // seconds
    s32 curve;        // EaseCurve
};

struct FloatTween {
    f32 value;
    TweenTiming timing;
    f32 from;
    f32 to;
};

struct VecTween {
    Vec3 value;
    TweenTiming timing;
    Vec3 from;
    Vec3 to;
};

struct QuatTween {
    Quat value;
    TweenTiming timing;
    Quat from;
    Quat to;
};

// Straight-line motion to a target, without a curve.
struct LinearTween {
    f32 value;
    f32 target;
    f32 delta; // target - value at start
    f32 elapsed;
    f32 duration;

    // A duration of exactly 0 puts the value on the target at once.
    static void start(LinearTween& tween, f32 target, f32 duration);
    static void clear(LinearTween& tween);
};

struct Tween {
    // From the current value to `to`; a duration of exactly 0 jumps there at once. Starting again
    // mid-way continues from the current value.
    static void startFloat(FloatTween& tween, f32 to, f32 duration, s32 curve);
    static void startVec(VecTween& tween, const Vec3& to, f32 duration, s32 curve);
    static void startQuat(QuatTween& tween, const Quat& to, f32 duration, s32 curve);

    // Advance by dt seconds; at or past the duration the value is exactly `to`.
    static void updateFloat(FloatTween& tween, f32 dt);
    static void updateVec(VecTween& tween, f32 dt);
    static void update(QuatTween& tween, f32 dt); // spherical interpolation

    static void initFloat(FloatTween& tween); // everything zero
    // value, from and to = v, and the whole timing block 0 until the next start.
    static void setFloat(FloatTween& tween, f32 v);
    static void init(VecTween& tween); // everything zero
    // Timing zeroed; value, from and to the identity.
    static void reset(QuatTween& tween);
};

// Moves *value toward target by rate × dt without passing it, and returns the integral of the
// value over the dt seconds (the distance covered when the value is a speed).
f32 approachAndIntegrate(f32* value, f32 target, f32 dt, f32 rate);
