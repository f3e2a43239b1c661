// Full-screen movie playback: one movie at a time, decoded by the movie layer at the movie's own
// pace into the device's 32-bit movie buffer, which the movie presents itself as each pass's frame
// of the application's frame loop. Its sound plays on the sound system's output when there is one.
#pragma once

#include "core/String.h"
#include "core/Types.h"

// The application's movie record; only the audio track is read here.
struct MovieSettings {
    f32 x = 0.0f; // screen position of the picture's corner
    f32 y = 0.0f;
    f32 scaleX = 1.0f;
    f32 scaleY = 1.0f;
    void* allocator = nullptr; // the default resource pool, copied; not read
    u8 visible = 1;
    u32 audioTrack = 0; // 0: the movie's own track
};

namespace movie {
class Clock;
}

class Movie {
public:
    // name: a path without extension, '/' or '\' separators; the caption name may be null or
    // empty. True when the movie is open and the device's movie buffer exists.
    static bool open(const MovieSettings& settings, const char* name, const char* captionName);
    // The frame loop's frame while the movie plays, once a pass: shows the current frame (the
    // next one once it is due) and closes the movie when the window has been asked to close.
    // Once the last frame has been on show for its time the movie closes and nothing is shown.
    // True when a frame was shown.
    static bool update();
    static void close();
    static bool isPlaying(); // open, and its last frame's time not over
    static f32 width();      // the open movie's size; 1 when none is open
    static f32 height();
    static f32 clock(); // seconds shown: 1/30 per frame, whatever the movie's own rate
    // The clock that paces the movies opened after it (null: the step clock); it must outlive them.
    static void setPaceClock(const movie::Clock* clock);

    // "%s.bik" with every '/' turned into '\'.
    static FixedString<260> fileName(const char* name);
};
