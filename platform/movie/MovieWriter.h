// Writes a short movie from 32-bit pictures through FFmpeg's muxers and encoders: test fixtures
// and tools make the movies the reader plays.
#pragma once

#include "platform/movie/MovieFile.h"

namespace movie {

struct MovieWriteSettings {
    const char* container = "matroska"; // a libavformat muxer name ("avi", "matroska", "nut")
    const char* codec = "ffv1";         // a libavcodec encoder name ("ffv1", "mpeg4", "rawvideo")
    std::uint32_t width = 0;            // even sizes suit every encoder
    std::uint32_t height = 0;
    std::uint32_t framesPerSecond = 25;
    // An optional sound track of interleaved 16-bit samples, stored as "pcm_s16le".
    const std::int16_t* audioSamples = nullptr;
    std::uint32_t audioFrames = 0; // samples per channel; 0: no track
    std::uint32_t audioChannels = 2;
    std::uint32_t audioRate = 48000;
};

// Writes frameCount pictures of width x height B, G, R, A pixels, packed one after another, to
// the path (whatever its extension); an existing file is replaced.
Result writeMovie(const char* path, const MovieWriteSettings& settings, const void* frames,
                  std::uint32_t frameCount);

} // namespace movie
