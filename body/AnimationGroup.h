// Animation groups of the standard animation ids: a body switching between two animations of one
// group keeps the playback phase. Only the fixed ids 0..97 have groups; "walk" (2) and "run" (3)
// share group 1, every other id has none.
#pragma once

constexpr int kGroupedAnimationIds = 98;

// False when a or b is 0, outside the fixed ids, or a has no group; otherwise whether b's group is
// a's.
bool sameAnimationGroup(int a, int b);
