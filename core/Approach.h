// Stateless helpers for things that move or fade over time: stepping toward a target without
// passing it, launch velocities that land on a target, and a trapezoid fade. The caller holds the
// moving value. Z is up and gravity is signed, negative for a downward pull. Degenerate inputs are
// absorbed by floors, never by failures.
#pragma once

#include "core/Vector.h"

// value moves toward target by step and stops on it.
void approach(f32& value, f32 target, f32 step);
void approach3(Vec3& value, const Vec3& target, f32 step);
// value moves by k times the remaining distance, clamped at the target (k above 1 lands on it).
void approachFraction(f32& value, f32 target, f32 k);
void approachFraction3(Vec3& value, const Vec3& target, f32 k);

// The launch velocity that reaches target after time seconds (floored at 0.0001).
void ballisticVelocityForTime(Vec3& out, const Vec3& start, const Vec3& target, f32 time, f32 gravity);
// The launch velocity with vertical speed verticalSpeed whose horizontal part lands on target;
// gravity weaker than -0.001 (or upward) is taken as -0.001.
void ballisticVelocityForSpeed(Vec3& out, const Vec3& start, const Vec3& target, f32 verticalSpeed,
                               f32 gravity);

// 0 before t0, rising to 1 at t1, 1 until t2, falling to 0 at t3, 0 after; equal times step.
f32 fadeEnvelope(f32 t, f32 t0, f32 t1, f32 t2, f32 t3);
