// Input recordings for "-playback": files of slot-0 frames (input/InputManager.h's
// InputRecordFrame), one per tick of the frame loop, written in code.
#pragma once

#include "core/Types.h"

#include <string>
#include <vector>

// The bytes of a recording of `frames` ticks, with slot 0 connected and its left stick held at
// (x, y) throughout: x right positive, y forward positive.
std::string stickRecording(int frames, f32 x, f32 y);

// The same with the stick held at (x, y) over the first `heldFrames` ticks and released, at rest,
// over the rest.
std::string stickReleasedRecording(int frames, int heldFrames, f32 x, f32 y);

// A pad button held from frame `at` (counted from 0) for `frames` frames.
struct ButtonPress {
    int at = 0;
    int slot = 0; // the pad's button slot (input/PadState.h)
    int frames = 1;
};

// The same, with the buttons of the presses down over their frames (and each frame's previous
// values those of the frame before, as a pad reports them).
std::string buttonRecording(int frames, const std::vector<ButtonPress>& presses, f32 x = 0.0f, f32 y = 0.0f);

// The left stick held at (x, y) from frame `at` (counted from 0) for `frames` frames.
struct StickHold {
    int at = 0;
    int frames = 1;
    f32 x = 0.0f;
    f32 y = 0.0f;
};

// The same with the stick at rest except over its holds (a later hold over the same frame wins):
// a whole session's input on one timeline.
std::string timelineRecording(int frames, const std::vector<ButtonPress>& presses,
                              const std::vector<StickHold>& holds);

// The same with one of the pad's 17 buttons held throughout as well (-1: none).
std::string padRecording(int frames, f32 x, f32 y, int button);
