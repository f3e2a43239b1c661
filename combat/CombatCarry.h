// The arithmetic of grabbing, carrying and throwing, apart from the control that uses it: the
// reach of a catch, the rate of a spin, the attack level a spin gives a grab, yaw-only facings,
// and the aim and launch of a thrown prop (the best target in front of the carrier, or a point
// straight ahead, reached on a flat, fast arc). The control gathers what it needs and moves the
// objects; nothing here touches the world.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <vector>

// The horizontal part of v at unit length; zero when v has no horizontal part.
Vec3 horizontalUnit(const Vec3& v);
// The orientation turned about Z only to face the horizontal direction; false, out untouched,
// for a direction without horizontal part.
bool yawFacing(const Vec3& direction, Quat& out);

// A catch reaches a candidate when the squared horizontal distance is at most
// (reach + feather + distance)^2 and |height difference| + heightOffset at most reach + feather;
// both boundaries count as inside.
bool catchWithinReach(const Vec3& catcher, const Vec3& candidate, f32 heightOffset, f32 reach, f32 feather,
                      f32 distance);
// The body's rate for a spin at fraction (0..1) of full, before the base animation speed: 1 to 3
// while a character is carried, 0.25 to 1 without one.
f32 spinPlayRate(f32 fraction, bool carrying);
// The attack level a grab takes after a spin: 1 without spin to 5 at full spin.
s32 spinGrabLevel(f32 fraction);

struct PropThrowCandidate {
    Vec3 position = {0.0f, 0.0f, 0.0f};
    bool character = false; // a fighter, not a world throw target
};

struct PropThrowAim {
    Vec3 point = {0.0f, 0.0f, 0.0f};
    bool character = false;
};

// The candidate with the best score within 16 of from inside the forward cone (cosine 0.25 within
// 6, 0.8 beyond; a later candidate wins a tie); without one, 7.5 ahead along forward and 0.2 up.
// A candidate at from has no direction and is never chosen.
PropThrowAim choosePropThrowAim(const Vec3& from, const Vec3& forward,
                                const std::vector<PropThrowCandidate>& candidates);
// The prop's launch velocity from the carrier's position toward the aim: a length in [10, 11]
// when the unscaled arc is at least 1 long, else the arc scaled by that factor; a character
// closer than 4 (horizontally) is thrown at with a vertical speed of -0.5 before the scaling.
Vec3 propThrowVelocity(const Vec3& from, const PropThrowAim& aim);
// The impulse factor from the length of the carried hit's knockback, in [25, 26].
f32 propImpulseScale(f32 knockbackLength);
// The mass (kg) of the prop's first body, capped at 50, over 30; 1 without a body.
f32 propMassFactor(const f32* firstBodyMass);
