/*
 * Keeps one looping sound as a byte ring that is refilled while a channel plays it round and
 * round. createMusicGroup() fetches the system and the group, setupStream() makes the ring, play()
 * puts it on a channel, and the write calls and getPlayPosition() then work on it by byte offset.
 * All of them share one file-level record, so a new ring resets the write place and the volume for
 * every caller. forgetSystem() undoes it all.
 */
#include "audio/StreamingLowLevel.h"

#include "audio/SoundSystem.h"
#include "core/Log.h"

#include <cmath>
#include <cstring>

namespace streaming_lowlevel {

namespace {

constexpr u32 kRingMode = sound::MODE_OPENUSER | sound::MODE_LOOP_NORMAL | sound::MODE_3D |
                          sound::MODE_SOFTWARE | sound::MODE_3D_HEADRELATIVE;
static_assert(kRingMode == 0x40452);
constexpr f32 kRingMinDistance = 1.0f;
constexpr f32 kRingMaxDistance = 10000.0f;
constexpr f32 kRingSpread = 180.0f;

struct Output {
    sound::System* system = nullptr;
    sound::ChannelGroup* musicGroup = nullptr;
    sound::Sound* sound = nullptr;
    sound::Channel channel;
    s32 ringLength = 0;
    s32 bytesPerFrame = 0;
    s32 writeAt = 0;
    f32 volume = 0.0f;
};

Output output;

s32 lockAndFill(s32 offset, const void* data, s32 length)
{
    // A length above the ring would overwrite its own start, so it is refused with -1, as an empty
    // one is.
    if (!output.sound || output.ringLength <= 0 || length <= 0 || length > output.ringLength)
        return -1;
    // The remainder keeps the sign: in a ring of 352800 bytes, offset -4 stays -4 here and becomes
    // 352796 below.
    offset %= output.ringLength;
    if (offset < 0)
        offset += output.ringLength;
    // The write place follows the caller's offset even if the lock then fails; it advances by the
    // length only after a good unlock.
    if (offset != output.writeAt)
        output.writeAt = offset;
    void* first = nullptr;
    void* second = nullptr;
    u32 firstLength = 0, secondLength = 0;
    // A range past the end comes back in two parts: 2000 bytes at 352000 of 352800 give 800 at the
    // end and 1200 at the start, and writeAt ends at 1200.
    if (output.sound->lock(u32(offset), u32(length), &first, &second, &firstLength, &secondLength) !=
        sound::RESULT_OK)
        return -1;
    if (data) {
        std::memcpy(first, data, firstLength);
        if (second)
            std::memcpy(second, static_cast<const u8*>(data) + firstLength, secondLength);
    } else {
        std::memset(first, 0, firstLength);
        if (second)
            std::memset(second, 0, secondLength);
    }
    if (output.sound->unlock(first, second, firstLength, secondLength) != sound::RESULT_OK)
        return -1;
    const s32 written = s32(firstLength + secondLength);
    output.writeAt = (output.writeAt + written) % output.ringLength;
    return written;
}

} // namespace

void createMusicGroup()
{
    if (!SoundSystem::system())
        SoundSystem::init();
    output.system = SoundSystem::system();
    // Cleared first, so the group stays null when no system could be started.
    output.musicGroup = nullptr;
    if (output.system)
        output.system->createChannelGroup("music", &output.musicGroup);
}

bool setupStream(s32 formatCode, s32 channels, s32 sampleRate)
{
    s32 bits;
    sound::SampleFormat format;
    if (formatCode == kMusicFormatPcm8) {
        bits = 8;
        format = sound::FORMAT_PCM8;
    } else if (formatCode == kMusicFormatPcm16) {
        bits = 16;
        format = sound::FORMAT_PCM16;
    } else {
        fatalError("Bogus format to streaming_lowlevel::setupStream()");
    }
    // Worked in 64 bits so that a large rate reaches the range test below instead of wrapping.
    // 16-bit stereo at 44100 gives 4 bytes a frame and a ring of 352800 bytes.
    const s64 bytesPerFrame = s64(bits) * s64(channels) / 8;
    const s64 ringLength = 2 * bytesPerFrame * s64(sampleRate);
    if (!output.system || bytesPerFrame <= 0 || ringLength <= 0 || ringLength > 0x7FFFFFFF)
        return false; // a ring of no bytes, or one past 31 bits, cannot be addressed
    sound::SoundInfo info{};
    info.length = u32(ringLength);
    info.channels = channels;
    info.defaultFrequency = sampleRate;
    info.format = format;
    sound::Sound* created = nullptr;
    if (output.system->createRingSound(kRingMode, info, &created) != sound::RESULT_OK)
        return false;
    // The record changes only once the sound exists, so a failed call leaves the former one as it
    // was.
    output.sound = created;
    output.channel = sound::Channel{};
    output.ringLength = s32(ringLength);
    output.bytesPerFrame = s32(bytesPerFrame);
    output.writeAt = 0;
    // The stream stays silent until setVolumeDb() is called after this point.
    output.volume = 0.0f;
    return true;
}

void releaseStream()
{
    if (output.sound)
        output.sound->release();
    output.sound = nullptr;
    output.channel = sound::Channel{};
    output.ringLength = 0;
    output.writeAt = 0;
}

void play()
{
    if (!output.system || !output.sound)
        return;
    sound::Channel channel;
    // Started paused, so that nothing is heard before the group, place and volume are set.
    if (output.system->playSound(output.sound, true, &channel) != sound::RESULT_OK)
        return;
    output.channel = channel;
    // The ring is head-relative, so the origin is the listener's own place.
    const sound::Vector origin{0.0f, 0.0f, 0.0f};
    channel.setChannelGroup(output.musicGroup);
    channel.set3DAttributes(&origin, nullptr);
    channel.set3DMinMaxDistance(kRingMinDistance, kRingMaxDistance);
    channel.setVolume(output.volume);
    channel.set3DSpread(kRingSpread);
    channel.setPaused(false);
}

void stopChannel()
{
    if (!output.channel)
        return;
    output.channel.stop();
    output.channel = sound::Channel{};
}

int getState()
{
    if (!output.sound)
        return 0;
    if (!output.channel)
        return 1;
    bool playing = false;
    if (output.channel.isPlaying(&playing) != sound::RESULT_OK)
        return 0;
    return playing ? 2 : 1;
}

bool getPlayPosition(s32* safePosition, s32* playPosition)
{
    u32 position = 0;
    if (!output.channel || output.ringLength <= 0 ||
        output.channel.getPosition(&position) != sound::RESULT_OK) {
        *safePosition = output.ringLength / 32;
        *playPosition = 0;
        return false;
    }
    const s32 frameMask = output.bytesPerFrame - 1;
    // Adds the 1/32 margin and rounds up to a whole frame. With 4-byte frames and a ring of
    // 352800, position 1000 gives 12025, rounded to 12028; position 350000 gives 361028, which
    // wraps to 8228.
    s32 safe = (s32(position) + output.ringLength / 32 + frameMask) & ~frameMask;
    if (safe >= output.ringLength)
        safe -= output.ringLength;
    *playPosition = s32(position);
    *safePosition = safe;
    return true;
}

s32 write(s32 offset, const void* data, s32 length)
{
    return lockAndFill(offset, data, length);
}

s32 writeSilence(s32 offset, s32 length)
{
    // Tested here because lockAndFill() would answer -1 for such a length.
    if (length <= 0)
        return 0;
    return lockAndFill(offset, nullptr, length);
}

void setVolumeDb(f32 a, f32 b)
{
    // 0 dB and -20 dB give (1.0 + 0.1) / 2 = 0.55. The result is kept without a channel too, for
    // play() to apply.
    output.volume = (std::pow(10.0f, a / 20.0f) + std::pow(10.0f, b / 20.0f)) / 2.0f;
    if (output.channel)
        output.channel.setVolume(output.volume);
}

s32 bytesToFrames(s32 bytes, s32 formatCode, s32 channels)
{
    if (formatCode != kMusicFormatPcm8 && formatCode != kMusicFormatPcm16)
        fatalError("Unsupported format on the winpc.");
    const s32 divisor = (formatCode == kMusicFormatPcm16 ? 2 : 1) * channels;
    return divisor > 0 ? bytes / divisor : 0;
}

s32 getBufferSize()
{
    return output.ringLength;
}

s32 writePosition()
{
    return output.writeAt;
}

f32 volume()
{
    return output.volume;
}

void forgetSystem()
{
    // The channel plays the ring, so it is stopped before the ring is released.
    stopChannel();
    releaseStream();
    output.musicGroup = nullptr;
    output.system = nullptr;
}

} // namespace streaming_lowlevel
