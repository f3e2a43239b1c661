// samplemovie <path>: writes the sample's puppet show, four seconds of colour fields at 25
// pictures a second over a soft 330 Hz tone. Each second the fields change: a deep blue sky over
// a dark green stage, then the stage's curtain closing in from both sides in dark red. No field
// is near white, so the subtitles over it stand out.
#include "platform/movie/MovieWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;
constexpr std::uint32_t kPerSecond = 25;
constexpr std::uint32_t kSeconds = 4;
constexpr std::uint32_t kAudioRate = 48000;
constexpr double kToneHz = 330.0;
constexpr double kTonePeak = 0.2 * 32767.0;

// B, G, R, A words as the writer reads them.
constexpr std::uint32_t pixel(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return 0xFF000000u | r << 16 | g << 8 | b;
}

std::uint32_t colourAt(std::uint32_t picture, std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t second = picture / kPerSecond;
    // Rows count from the top: the sky over the upper two thirds, the stage below.
    const bool stage = y >= kHeight * 2 / 3;
    const std::uint32_t curtain = second * kWidth / 8; // how far each curtain has come in
    if (x < curtain || x >= kWidth - curtain)
        return pixel(110, 20, 30);
    return stage ? pixel(30, 80, 40) : pixel(30, 50, 120 + 20 * second);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: samplemovie <output path>\n");
        return 2;
    }
    const std::uint32_t pictures = kSeconds * kPerSecond;
    std::vector<std::uint32_t> pixels;
    pixels.reserve(std::size_t(pictures) * kWidth * kHeight);
    for (std::uint32_t p = 0; p < pictures; ++p)
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x)
                pixels.push_back(colourAt(p, x, y));

    const std::uint32_t frames = kSeconds * kAudioRate;
    std::vector<std::int16_t> samples;
    samples.reserve(std::size_t(frames) * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / kAudioRate;
        const auto value = std::int16_t(std::lround(kTonePeak * std::sin(2.0 * M_PI * kToneHz * t)));
        samples.push_back(value);
        samples.push_back(value);
    }

    movie::MovieWriteSettings settings;
    settings.container = "nut";
    settings.codec = "rawvideo";
    settings.width = kWidth;
    settings.height = kHeight;
    settings.framesPerSecond = kPerSecond;
    settings.audioSamples = samples.data();
    settings.audioFrames = frames;
    settings.audioChannels = 2;
    settings.audioRate = kAudioRate;
    const movie::Result result = movie::writeMovie(argv[1], settings, pixels.data(), pictures);
    if (result != movie::RESULT_OK) {
        std::fprintf(stderr, "samplemovie: writing %s failed (%d)\n", argv[1], int(result));
        return 1;
    }
    return 0;
}
