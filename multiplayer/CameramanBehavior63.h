// The castle-smash camera (behaviour 63), one per side on a camera-man: fly-in, orbit, hand-over
// and the play views, built from the side's weapon, its "player_%d" markers and its character.
// Only the castle-smash mode makes it (through the behaviour factory) and drives it with setSide
// and setMode.
#pragma once

#include "core/Types.h"

class CameramanBehavior63 {
public:
    static constexpr s32 kBehaviorId = 63;
    void setSide(s32 side);
    void setMode(s32 mode);
    s32 mode = 1;
    s32 side = 0;
    s32 playerIndex = 0;
    f32 targetBlendTime = 0.0f;
};
