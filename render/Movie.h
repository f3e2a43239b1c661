// Full-screen movie playback: one movie at a time, decoded into the device's 32-bit movie buffer,
// which the movie presents itself from the application's pre-update. Frames come from a decoder;
// until a video decoder lands, MovieDecoderStub stands in: it opens the file and reports no
// frames, so every movie that exists ends at its first update.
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

// Stand-in for the video decoder: what the player asks of one open movie file.
class MovieDecoderStub {
public:
    bool open(const char* path, u32 audioTrack); // false when the file cannot be found
    void close();
    bool nextFrameDue() const { return false; } // no frame is ever decoded
    // Decodes the current frame into 32-bit pixels (pitch in pixels) and steps to the next.
    void copyFrame(void* pixels, s32 pitch, u32 width, u32 height);

    u32 width = 0;
    u32 height = 0;
    u32 frameCount = 0;
    u32 currentFrame = 0;
    bool isOpen = false;
};

class Movie {
public:
    // name: a path without extension, '/' or '\' separators; the caption name may be null or
    // empty. True when the movie is open and the device's movie buffer exists.
    static bool open(const MovieSettings& settings, const char* name, const char* captionName);
    // Shows the next frame when it is due, and closes the movie after its last frame or when the
    // window has been asked to close.
    static void update();
    static void close();
    static bool isPlaying(); // open, and frames left
    static f32 width();      // the open movie's size; 1 when none is open
    static f32 height();
    static f32 clock(); // seconds shown: 1/30 per frame, whatever the movie's own rate

    // "%s.bik" with every '/' turned into '\'.
    static FixedString<260> fileName(const char* name);
};
