// The castle-smash round set-up's face toward the application above it (the split-screen views),
// and the castle builder's steps that answer without world objects: the group ids, the pick of
// the target towers and the tower rebuild's site test.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <vector>

namespace fw {
class GameObjectBase;
}

namespace smashRound {

// What the round set-up asks of the application; the game's start-up installs the rows. Unset,
// the round gets no split screen.
struct AppRows {
    // Sets the viewport's rectangle (pixels: x, y, width, height) and switches the split screen on;
    // answers the viewport's camera-man: 0 the application's, 1 a second one made on first use.
    // Null when there is none.
    fw::GameObjectBase* (*setViewportCamera)(s32 viewport, const f32 rectangle[4]) = nullptr;
};
AppRows& appRows();

// The id counter the castle pieces share: counts up and answers the new value (never 0, which
// marks a free pending activation).
u32 nextGroupId();

// The towers made targets, as places (0-based) in the side's tower list, in the order made: each
// pick reads the next shared random number u, skips the integer part of u x towerCount of the
// towers not yet chosen and takes the next; a pick that finds too few left takes none and the
// next number is tried. At most min(towerCount, wanted) places; fewer only when 32 picks in a row
// find none (the shared table then repeats itself, so none ever would).
std::vector<u32> pickTargetTowers(u32 towerCount, u32 wanted);

// The tower rebuild's site test: the segment from `from` straight up by `height` meets the box of
// the half extents about centre, turned by rotation (a unit quaternion).
bool segmentMeetsBox(const Vec3& from, f32 height, const Vec3& centre, const Quat& rotation,
                     const Vec3& halfExtents);

} // namespace smashRound
