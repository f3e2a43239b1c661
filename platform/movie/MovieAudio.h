// The sound of an open movie: one audio stream decoded and resampled to 16-bit stereo PCM at the
// loopback rate, written into a one-second ring sound of the sound output ahead of its play
// cursor, with silence behind the last valid data so that a ring that runs dry plays nothing old.
// Used by MovieFile only; without an output, or when the track cannot be played, it stays silent.
#pragma once

#include "platform/sound/SoundOutput.h"

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace movie {

class MovieAudio {
public:
    MovieAudio() = default;
    ~MovieAudio(); // stops and releases the ring
    MovieAudio(const MovieAudio&) = delete;
    MovieAudio& operator=(const MovieAudio&) = delete;

    // Track 0: the stream FFmpeg takes as the movie's own; n: the n-th audio stream of the file.
    // False (and silent) when there is no such track, no decoder or no ring.
    bool open(AVFormatContext& format, int videoStream, std::uint32_t track, sound::System& output);
    bool active() const { return ring != nullptr; }
    int stream() const { return streamIndex; }

    // Decodes a packet of the stream into the waiting PCM.
    void decode(const AVPacket& packet);
    // Writes waiting PCM ahead of the cursor and starts the ring's channel on its first call.
    void feed();
    // The output has gone, and the ring and channel with it: silent from here on.
    void forgetOutput();

    static constexpr int kRate = sound::kLoopbackRate;
    static constexpr int kChannels = 2;
    static constexpr std::uint32_t kFrameBytes = kChannels * 2;
    static constexpr std::uint32_t kRingBytes = std::uint32_t(kRate) * kFrameBytes;
    // Held by the output ahead of its cursor: never written.
    static constexpr std::uint32_t kSafeBytes = kRingBytes / 32;
    // Decoded PCM waiting beyond this is dropped: a stream far ahead of its pictures.
    static constexpr std::size_t kMaxWaitingSamples = std::size_t(kRate) * kChannels * 4;

private:
    // Writes length bytes (silence when data is null) at the ring offset, wrapping.
    void writeRing(std::uint32_t offset, const void* data, std::uint32_t length);

    AVCodecContext* decoder = nullptr;
    AVFrame* frame = nullptr;
    SwrContext* resampler = nullptr;
    int streamIndex = -1;

    sound::System* output = nullptr; // not owned
    sound::Sound* ring = nullptr;    // of the output, released here
    sound::Channel channel;
    std::vector<std::int16_t> waiting; // interleaved stereo, oldest first
    std::uint32_t writeAt = 0;         // ring offset of the next valid byte
    std::uint32_t ahead = 0;           // valid bytes between the cursor and writeAt
    std::uint32_t lastCursor = 0;
};

} // namespace movie
