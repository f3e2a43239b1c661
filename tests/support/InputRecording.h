// Input recordings for "-playback": files of slot-0 frames (input/InputManager.h's
// InputRecordFrame), one per tick of the frame loop, written in code.
#pragma once

#include "core/Types.h"

#include <string>

// The bytes of a recording of `frames` ticks, with slot 0 connected and its left stick held at
// (x, y) throughout: x right positive, y forward positive.
std::string stickRecording(int frames, f32 x, f32 y);
// The same with one of the pad's 17 buttons held throughout as well (-1: none).
std::string padRecording(int frames, f32 x, f32 y, int button);
