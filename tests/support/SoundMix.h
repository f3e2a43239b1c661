// Reading the mix a "-soundcapture" run writes: its left channel, and the amplitude of one
// frequency over a window of it.
#pragma once

#include "core/Types.h"

#include <cstddef>
#include <string>
#include <vector>

constexpr int kCapturedMixRate = 48000;

// The left channel of a 16-bit stereo WAV, as the program writes its mix; empty for anything
// else.
std::vector<f32> readMix(const std::string& path);

// The amplitude of one frequency in window samples from `from` (the Goertzel filter), about the
// peak of a sine there.
f64 amplitudeAt(const std::vector<f32>& mix, std::size_t from, std::size_t window, f64 frequency);
