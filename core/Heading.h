// Headings, pitches and orientation frames in the game's Z-up world, where +Y is the forward
// direction of an unrotated object and X = cross(Y, Z) points right. The forward axis of an
// orientation q is quatAxisY(q) and its up axis quatAxisZ(q).
//
// Heading: radians about +Z, from +Y toward -X, in [-pi, pi]; a level unit vector of heading h is
// (-sin h, cos h, 0). Pitch: elevation above the XY plane, positive up. Roll: about forward.
// Nothing is checked: zero directions give NaN.
#pragma once

#include "core/Quat.h"

f32 vec3Heading(const Vec3& v); // z ignored; (0, -1, 0) gives -pi because its x is -0
f32 vec3Pitch(const Vec3& v);
f32 quatHeading(const Quat& q); // of the forward axis
f32 quatPitch(const Quat& q);   // of the forward axis
// atan2(-Z.x, Z.z) of the up axis Z: how far the up axis leans over toward -X.
f32 quatHeadingOfZ(const Quat& q);

// Roll about Y first, then pitch about X, then heading about Z; the forward axis ends up
// (-sin h cos p, cos h cos p, sin p).
void quatFromHeadingPitchRoll(Quat& out, f32 heading, f32 pitch, f32 roll);
// An orientation whose forward axis points along direction.
void quatFromDirection(Quat& out, const Vec3& direction, f32 roll);
// q followed by the shortest world-space turn that takes q's up axis onto up.
void quatAlignUp(Quat& out, const Quat& q, const Vec3& up);
// Forward exact; up made perpendicular to forward (an up parallel to forward leaves the up axis
// where quatFromDirection put it).
void quatFromForwardUp(Quat& out, const Vec3& forward, const Vec3& up);
