// What the movie reader and writer share of FFmpeg: its log kept to errors, and one picture
// scaled and converted between pixel formats.
#pragma once

#include "platform/movie/MovieFile.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

struct SwsContext;

namespace movie {

// One picture: planes and their strides in bytes, as libswscale takes them.
struct Picture {
    std::uint8_t* const* planes;
    const int* strides;
    int width;
    int height;
    AVPixelFormat format;
};

// FFmpeg's own messages: errors only, so that probing a file that is no movie stays quiet.
void quietLibraryLog();
// Scales and converts source into target through the cached scaler (made or replaced as needed).
Result convertPicture(SwsContext** scaler, const Picture& source, const Picture& target);

} // namespace movie
