// The movie layer: one open movie file, read frame by frame at the movie's own pace into a
// caller's 32-bit buffer. FFmpeg underneath (any container and codec it reads, whatever the file's
// extension); none of its types show here.
//
// Rules callers keep:
// - open answers a Result; on failure the object stays closed and nothing else changes.
// - Frames are numbered from 0. The current frame is the one the next decodeFrame shows; nextFrame
//   steps past it. A movie has ended when currentFrame() is not below frameCount().
// - The clock starts at open: frame n is due once n / framesPerSecond() seconds have passed (to
//   the clock's microsecond: a frame less than one away counts as due). A caller that falls
//   behind gets each late frame as soon as it asks; none are skipped. Frame n is on show until
//   frame n + 1 is due, the last one until the movie's length has passed.
// - The frame count is the container's when it gives one (frames past it are not shown).
//   Otherwise it is estimated from the duration at the frame rate and corrected as the stream is
//   read: the current frame is read ahead, so the count grows while the stream holds more and
//   drops to the frames it holds as soon as the last one is stepped past. A container's count
//   that the stream falls short of drops the same way.
// - Pixels are B, G, R, A in memory (one little-endian 0xAARRGGBB word); alpha is 255 unless the
//   movie carries its own.
// - Sound: with an output given at open, the audio track plays on a voice of it from the open
//   on, at its own pace; feedAudio keeps that voice supplied and must be called at least every
//   half second (nextFrame calls it too). Without an output, or when the track cannot be played,
//   the movie is silent and plays all the same.
// - Main thread only.
#pragma once

#include <cstdint>

namespace sound {
class System;
}

namespace movie {

enum Result : int {
    RESULT_OK = 0,
    RESULT_NOT_FOUND,     // no such file, or it cannot be read
    RESULT_NOT_A_MOVIE,   // no video stream a decoder reads, or no first frame
    RESULT_INVALID_PARAM, // a closed movie, a null buffer or a size out of range
    RESULT_DECODE,        // the frame could not be converted
    RESULT_ENCODE,        // writing: no such container or encoder, or it refused the frames
    RESULT_MEMORY,
};

// Microseconds of a steady clock. The system's counter by default; tests give their own.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t microseconds() const = 0;
};
const Clock& systemClock();

struct MovieFileData;

class MovieFile {
public:
    MovieFile() = default;
    ~MovieFile(); // closes
    MovieFile(const MovieFile&) = delete;
    MovieFile& operator=(const MovieFile&) = delete;

    // The path may use '\' separators and any case (resolved as the file system does). The
    // audio track is 0 for the movie's own, n for the file's n-th audio stream. The clock (null:
    // the system's) and the sound output (null: silent) must outlive the open movie. An open movie
    // is closed first.
    Result open(const char* path, std::uint32_t audioTrack, const Clock* clock = nullptr,
                sound::System* soundOutput = nullptr);
    void close();
    bool isOpen() const { return data != nullptr; }

    // 0 when closed.
    std::uint32_t width() const;
    std::uint32_t height() const;
    std::uint32_t frameCount() const;
    std::uint32_t currentFrame() const;
    double framesPerSecond() const;
    std::uint32_t audioTrack() const;
    bool hasAudio() const; // a track is decoded for a sound output

    // True when the current frame's time has come (false when closed or ended).
    bool nextFrameDue() const;
    // True once the movie has ended and its last frame has had its time: frameCount() frames'
    // worth of seconds have passed since the open (false when closed).
    bool lastFrameOver() const;
    // The current frame scaled to width x height pixels, pitch bytes apart (at least width x 4).
    Result decodeFrame(void* pixels, std::int32_t pitch, std::uint32_t width, std::uint32_t height);
    // Steps to the next frame and reads it from the stream; nothing once the movie has ended.
    void nextFrame();
    void feedAudio();
    // The sound output was released while the movie was open: the movie goes on silent without
    // touching what went with the output.
    void forgetSoundOutput();

private:
    MovieFileData* data = nullptr;
};

} // namespace movie
