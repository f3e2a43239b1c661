/*
 * Loads one channel of a captured mix as values from -1 to just below 1 and measures how strong a
 * frequency is in a stretch of it.
 */
#include "tests/support/SoundMix.h"

#include "tests/support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <cstring>

std::vector<f32> readMix(const std::string& path)
{
    const std::string bytes = readWholeFile(path);
    std::vector<f32> left;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0)
        return left;
    // A frame is four bytes with the left sample first, so each step passes over the right one; an
    // incomplete last frame is dropped.
    for (std::size_t at = 44; at + 4 <= bytes.size(); at += 4) {
        s16 sample;
        std::memcpy(&sample, bytes.data() + at, 2);
        left.push_back(f32(sample) / 32768.0f);
    }
    return left;
}

f64 amplitudeAt(const std::vector<f32>& mix, std::size_t from, std::size_t window, f64 frequency)
{
    constexpr f64 kPi = 3.14159265358979323846;
    const f64 coefficient = 2.0 * std::cos(2.0 * kPi * frequency / kCapturedMixRate);
    f64 previous = 0.0, beforeThat = 0.0;
    for (std::size_t i = from; i < from + window && i < mix.size(); ++i) {
        const f64 s = mix[i] + coefficient * previous - beforeThat;
        beforeThat = previous;
        previous = s;
    }
    // Rounding can bring the power slightly below zero, hence the max before the root.
    const f64 power = previous * previous + beforeThat * beforeThat - coefficient * previous * beforeThat;
    // A sine of peak 0.5 over 4800 samples has a magnitude near 1200, and 2 * 1200 / 4800 gives
    // 0.5 again. The window must not be 0, and samples past the mix's end count as silence.
    return 2.0 * std::sqrt(std::max(0.0, power)) / f64(window);
}
