/*
 * Plays sounds through OpenAL: callers hold small Channel handles, which are resolved to slots in
 * a fixed pool on the System, each slot owning one OpenAL source. Static sounds are uploaded whole
 * into one buffer, while ring sounds are fed in small chunks from memory the caller keeps
 * rewriting, so update() has to run often enough to keep their queues filled. Distance
 * attenuation, group volume and the listener's position are combined here into one gain per
 * source, and OpenAL does the panning. Ended channels are noticed lazily, when a handle or slot is
 * next looked up. A loopback device renders into memory instead of to a sound card, either on
 * request or by a clock that update() reads, and that timed mix can also be written to a WAV file.
 */
#include "platform/sound/SoundOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace sound {

namespace {

constexpr int kMaxChannelLimit = 255; // the slot index lives in the low byte of a handle
constexpr int kRingBuffers = 4;
constexpr int kRingChunkDivisor = 128; // four chunks of 1/128 stay within 1/32 of the ring
// OpenAL accepts only pitches above zero, so a frequency of 0 plays at this crawl instead of
// raising an error.
constexpr float kMinPitch = 0.001f;
constexpr float kMaxPitch = 64.0f;

// The sample memory comes from calloc, so it has to go back through free and not delete[].
struct FreeDeleter {
    void operator()(std::uint8_t* block) const { std::free(block); }
};
using Bytes = std::unique_ptr<std::uint8_t[], FreeDeleter>;

// True for sounds placed in the world, false for 2D and head-relative ones. convertFrames uses it
// to decide whether stereo has to become mono.
bool isWorldPositioned(std::uint32_t mode)
{
    return (mode & MODE_3D) != 0 && (mode & MODE_3D_HEADRELATIVE) == 0;
}

// An empty path means that no mix file is written; init reads it once, when it opens a timed
// loopback device.
std::string& timedMixPath()
{
    static std::string path;
    return path;
}

// Writes the lowest byte first whatever the machine's own order: the value 0x1234 in 2 bytes
// becomes 0x34, 0x12.
void putLittle(std::uint8_t* at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = std::uint8_t(value >> (8 * i));
}

// The 44-byte header of a 16-bit stereo PCM WAV of dataBytes at the loopback rate.
void writeMixHeader(std::FILE* file, std::uint32_t dataBytes)
{
    std::uint8_t header[44] = {'R', 'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                               ' ', 16,  0,   0,   0,  1, 0,   0,   0,   0,   0,   0,   0,   0,   0,
                               0,   0,   0,   0,   16, 0, 'd', 'a', 't', 'a', 0,   0,   0,   0};
    const std::uint32_t frameBytes = kLoopbackChannels * 2;
    // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
    // data: 1000 data bytes give 1036.
    putLittle(header + 4, 36 + dataBytes, 4);
    putLittle(header + 22, kLoopbackChannels, 2);
    putLittle(header + 24, kLoopbackRate, 4);
    putLittle(header + 28, kLoopbackRate * frameBytes, 4);
    putLittle(header + 32, frameBytes, 2);
    putLittle(header + 40, dataBytes, 4);
    // The header is written twice, with a size of 0 when the file is opened and with the final
    // size at shutdown. Ending at the file's end lets the samples be appended after the first
    // call.
    std::fseek(file, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, file);
    std::fseek(file, 0, SEEK_END);
}

double wallSeconds()
{
    timespec now{};
    // The monotonic clock does not jump when the system time is set, so the timed mix sees steady
    // steps.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Holds the clock the timed device runs on; it is returned by reference so that setTimedMixClock
// can replace it.
TimedMixClock& timedMixClock()
{
    static TimedMixClock clock = wallSeconds;
    return clock;
}

} // namespace

// One sound and its sample memory. It lives on the heap, owned by Impl::sounds, and contains the
// handle given to the caller, whose data pointer leads back here; moving the object would break
// both.
struct SoundData {
    Sound handle;
    System::Impl* owner = nullptr;
    std::uint32_t mode = 0;
    SoundInfo info{};
    int bytesPerFrame = 1;
    bool ring = false;
    Bytes bytes;
    ALuint buffer = 0;       // static sounds: the uploaded data
    // Starts true so that the first play uploads. It is cleared only by a successful upload, so a
    // failed one is tried again later.
    bool needsUpload = true; // written since the last upload
};

struct ChannelGroupData {
    ChannelGroup handle;
    System::Impl* owner = nullptr;
    std::string name;
    float volume = 1.0f;
};

// One voice of the pool. The source and ring buffers are made in init and kept until shutdown,
// while the other fields belong to the current channel and are reset by playSound.
struct ChannelSlot {
    ALuint source = 0;
    // Counts the uses of this slot and forms the upper 24 bits of a handle, so that handles to an
    // earlier channel in the same slot stop matching.
    std::uint32_t generation = 1;
    bool used = false;
    SoundData* sound = nullptr;
    ChannelGroupData* group = nullptr;
    // What the caller asked for, kept apart from the source's own state: a ring that ran dry is
    // stopped in OpenAL without being paused.
    bool paused = false;
    bool started = false; // OpenAL has been told to play it at least once
    float volume = 1.0f;
    float pan = 0.0f;
    float frequency = 0.0f;
    Vector position{0.0f, 0.0f, 0.0f};
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    float spread = 0.0f;
    std::vector<Vector> rolloff;
    float audibleGain = 1.0f;
    // Ring channels: the buffers in queue order from ringHead, the ring offset of the oldest one
    // (base) and of the next byte to queue (feed).
    ALuint ringBuffers[kRingBuffers] = {};
    // Bytes of ring memory that each queued buffer stands for, needed to move base forward when
    // the buffer is taken back.
    std::uint32_t ringSizes[kRingBuffers] = {};
    int ringHead = 0;
    int ringQueued = 0;
    std::uint32_t base = 0;
    std::uint32_t feed = 0;
};

// All state behind System. Slots are sized once in init, so pointers to them stay good; sounds and
// groups are held by unique_ptr so that their handles keep their addresses while the lists grow.
struct System::Impl {
    System* self = nullptr;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    DeviceKind kind = DEVICE_DEFAULT;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    std::uint32_t flags = 0;
    float dopplerScale = 1.0f;
    float distanceFactor = 1.0f;
    float rolloffScale = 1.0f;
    // Kept in the caller's coordinates, as slot positions are, so that distances are measured
    // before any axis is flipped.
    Vector listenerPosition{0.0f, 0.0f, 0.0f};
    std::vector<ChannelSlot> slots;
    std::vector<std::unique_ptr<SoundData>> sounds;
    std::vector<std::unique_ptr<ChannelGroupData>> groups;
    std::vector<std::uint8_t> convert; // scratch for uploads
    std::vector<float> discard;        // scratch for timed rendering
    double lastRender = 0.0;
    double framesDue = 0.0;       // the part of a frame the timed device owes from the last update
    std::FILE* mixFile = nullptr; // the timed mix written out, when asked for
    std::uint32_t mixBytes = 0;

    void writeMix(const float* samples, size_t count);

    // OpenAL is right-handed, so left-handed input has its z negated: {1, 2, 3} becomes {1, 2,
    // -3}. Distances do not change as long as both ends are in the same system.
    Vector toWorld(const Vector& v) const
    {
        return (flags & INIT_3D_RIGHTHANDED) ? v : Vector{v.x, v.y, -v.z};
    }

    ChannelSlot* live(std::uint32_t id);
    void freeSlot(ChannelSlot& slot);
    float attenuation(const ChannelSlot& slot) const;
    void apply(ChannelSlot& slot);
    bool upload(SoundData& sound);
    std::uint32_t convertFrames(const SoundData& sound, std::uint32_t offset, std::uint32_t length,
                                int* alFormat);
    void serviceRing(ChannelSlot& slot);
    void releaseSound(SoundData* sound);
};

namespace {

int alFormatFor(int channels, int format)
{
    if (format == FORMAT_PCM8)
        return channels == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
    return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

float distanceBetween(const Vector& a, const Vector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Reads a rolloff curve whose points hold distance in x and gain in y. It needs at least one point
// and rising x. Between points it interpolates: with (0, 1) and (10, 0.5), a distance of 5 gives
// 0.75. Outside the curve the nearest end point's gain holds.
float curveGain(const std::vector<Vector>& points, float d)
{
    if (d <= points.front().x)
        return points.front().y;
    for (size_t i = 1; i < points.size(); ++i) {
        const Vector& a = points[i - 1];
        const Vector& b = points[i];
        if (d <= b.x) {
            const float span = b.x - a.x;
            return span > 0.0f ? a.y + (b.y - a.y) * (d - a.x) / span : b.y;
        }
    }
    return points.back().y;
}

// Accepts mono or stereo, 8 or 16 bits, with room for at least one frame. The ring code relies on
// this, as it divides by the length and the frame size.
Result validInfo(const SoundInfo& info)
{
    if (info.channels < 1 || info.channels > 2 || info.defaultFrequency <= 0)
        return RESULT_FORMAT;
    if (info.format != FORMAT_PCM8 && info.format != FORMAT_PCM16)
        return RESULT_FORMAT;
    const std::uint32_t frame = std::uint32_t(info.channels * (info.format == FORMAT_PCM16 ? 2 : 1));
    return info.length >= frame ? RESULT_OK : RESULT_INVALID_PARAM;
}

// The sound library and the ALSA library under it print their own errors on the terminal when a
// device cannot be opened (no sound card, no sound server); the game says it once in its own words.
// OpenAL's logging goes quiet unless the user asked for a level; ALSA's error handler is replaced in
// the one copy of the library the process loads, before OpenAL opens it.
void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietSoundLibraries()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The last argument of 0 keeps a level the user has already set.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // Without this library there is no handler to replace, and the return just below leaves
    // everything else to OpenAL.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa)
        return;
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetErrorHandler = int (*)(ErrorHandler);
    auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler)
        setHandler(dropAlsaError);
    // Kept loaded: OpenAL's own dlopen finds this copy and its handler.
}

} // namespace

// Resolves a handle to its slot, or null if it is stale. The low byte is the slot number from 1
// and the rest the generation: id 515 is 0x203, slot 3 in generation 2. As a side effect it frees
// a static channel that has played to its end, so a call can change the slot it looks at.
ChannelSlot* System::Impl::live(std::uint32_t id)
{
    const std::uint32_t index = id & 0xFF;
    if (index == 0 || index > slots.size())
        return nullptr;
    ChannelSlot& slot = slots[index - 1];
    if (!slot.used || slot.generation != (id >> 8))
        return nullptr;
    // A ring channel is not judged by its source state, because a stopped source there just means
    // the queue ran dry and serviceRing will restart it. A static channel created paused has not
    // been started yet and so cannot have ended.
    if (slot.started && !slot.sound->ring) {
        ALint state = AL_STOPPED;
        alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) {
            freeSlot(slot);
            return nullptr;
        }
    }
    return &slot;
}

// Stops a channel and returns its slot to the pool. The source must let go of its buffer here,
// since OpenAL refuses to delete or refill a buffer that is still attached.
void System::Impl::freeSlot(ChannelSlot& slot)
{
    alSourceStop(slot.source);
    alSourcei(slot.source, AL_BUFFER, 0); // also drops a ring's queue
    slot.used = false;
    slot.sound = nullptr;
    slot.group = nullptr;
    slot.started = false;
    slot.ringQueued = 0;
    // Outdates the handles given out for this use. The count keeps to the 24 bits a handle has
    // room for and wraps from 0xFFFFFF to 1, skipping 0.
    slot.generation = (slot.generation + 1) & 0xFFFFFF;
    if (slot.generation == 0)
        slot.generation = 1;
}

// Gain from distance alone, between 0 and 1. A custom curve comes first, then the linear rolloff,
// then the inverse one; a custom mode without points falls through to the other two.
float System::Impl::attenuation(const ChannelSlot& slot) const
{
    const std::uint32_t mode = slot.sound->mode;
    if ((mode & MODE_3D) == 0)
        return 1.0f;
    // A head-relative position is already an offset from the listener, so its distance is measured
    // from the origin.
    const float d = (mode & MODE_3D_HEADRELATIVE) ? distanceBetween(slot.position, Vector{0, 0, 0})
                                                  : distanceBetween(slot.position, listenerPosition);
    const float minimum = slot.minDistance;
    const float maximum = slot.maxDistance;
    if ((mode & MODE_3D_CUSTOMROLLOFF) && !slot.rolloff.empty())
        return std::clamp(curveGain(slot.rolloff, d), 0.0f, 1.0f);
    if (mode & MODE_3D_LINEARROLLOFF) {
        if (d <= minimum)
            return 1.0f;
        if (d >= maximum || maximum <= minimum)
            return 0.0f;
        // With a minimum of 10 and a maximum of 110, a distance of 60 gives 1 - 50 / 100 = 0.5.
        return 1.0f - (d - minimum) / (maximum - minimum);
    }
    // The inverse rolloff stops falling at the maximum distance but does not go silent there.
    const float clamped = std::min(d, maximum);
    if (clamped <= minimum)
        return 1.0f;
    // With a minimum of 1 and a scale of 1, a distance of 4 gives 1 / (1 + 3) = 0.25. If minimum
    // and scale are both 0 the denominator is 0, and the gain becomes 0 without a division.
    const float denominator = minimum + rolloffScale * (clamped - minimum);
    return denominator > 0.0f ? std::clamp(minimum / denominator, 0.0f, 1.0f) : 0.0f;
}

// Pushes a slot's settings to its source. It has to run again after a change to the slot, its
// group's volume or the listener, because the gain is a product computed here: volume 0.5, group
// 0.8 and attenuation 0.25 give 0.1.
void System::Impl::apply(ChannelSlot& slot)
{
    const SoundData& sound = *slot.sound;
    const float groupVolume = slot.group ? slot.group->volume : 1.0f;
    slot.audibleGain = std::max(0.0f, slot.volume * groupVolume * attenuation(slot));
    alSourcef(slot.source, AL_GAIN, slot.audibleGain);
    // Pitch is relative to the sound's own rate: 22050 on a 44100 sound gives 0.5, an octave down.
    const float pitch = std::clamp(slot.frequency / float(sound.info.defaultFrequency), kMinPitch, kMaxPitch);
    alSourcef(slot.source, AL_PITCH, pitch);
    if (sound.mode & MODE_3D) {
        const bool relative = (sound.mode & MODE_3D_HEADRELATIVE) != 0;
        const Vector p = toWorld(slot.position);
        alSourcei(slot.source, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
        alSource3f(slot.source, AL_POSITION, p.x, p.y, p.z);
    } else {
        // A 2D channel sits on the unit circle in front of the listener: pan -1 is hard left.
        const float pan = std::clamp(slot.pan, -1.0f, 1.0f);
        alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_TRUE);
        // The point stays at distance 1 for each pan: 0 gives (0, 0, -1), straight ahead, and 0.6
        // gives (0.6, 0, -0.8).
        alSource3f(slot.source, AL_POSITION, pan, 0.0f, -std::sqrt(1.0f - pan * pan));
    }
}

// Converts length bytes from offset into the shared convert buffer, wrapping at the sound's end,
// and returns the bytes produced. The result must be handed to OpenAL before the next call
// overwrites it.
std::uint32_t System::Impl::convertFrames(const SoundData& sound, std::uint32_t offset, std::uint32_t length,
                                          int* alFormat)
{
    const std::uint32_t total = sound.info.length;
    const int inChannels = sound.info.channels;
    // OpenAL positions mono buffers only, so a stereo sound placed in the world is averaged to one
    // channel. This halves the bytes returned but keeps the number of frames.
    const bool mixDown = inChannels == 2 && isWorldPositioned(sound.mode);
    const int outChannels = mixDown ? 1 : inChannels;
    const int sampleBytes = sound.info.format == FORMAT_PCM16 ? 2 : 1;
    const std::uint32_t frames = length / std::uint32_t(sound.bytesPerFrame);
    convert.resize(size_t(frames) * size_t(outChannels * sampleBytes));
    *alFormat = alFormatFor(outChannels, sound.info.format);
    const std::uint8_t* in = sound.bytes.get();
    std::uint8_t* out = convert.data();
    auto sampleAt = [&](std::uint32_t position) -> int {
        // Wrapping each read lets a ring chunk run over the end of the memory and go on from its
        // start.
        position %= total;
        if (sampleBytes == 1)
            return int(std::int8_t(in[position]));
        // Samples are stored low byte first; the second byte wraps separately in case the sample
        // straddles the end.
        return int(std::int16_t(std::uint16_t(in[position] | in[(position + 1) % total] << 8)));
    };
    for (std::uint32_t f = 0; f < frames; ++f) {
        const std::uint32_t at = offset + f * std::uint32_t(sound.bytesPerFrame);
        int values[2] = {sampleAt(at), inChannels == 2 ? sampleAt(at + std::uint32_t(sampleBytes)) : 0};
        // The sum is made in int, so two loud 16-bit samples cannot overflow: 30000 and 20000 give
        // 25000.
        if (mixDown)
            values[0] = (values[0] + values[1]) / 2;
        for (int c = 0; c < outChannels; ++c) {
            if (sampleBytes == 1) {
                *out++ = std::uint8_t(values[c] + 128); // OpenAL's 8-bit data is unsigned
            } else {
                const std::uint16_t v = std::uint16_t(std::int16_t(values[c]));
                *out++ = std::uint8_t(v & 0xFF);
                *out++ = std::uint8_t(v >> 8);
            }
        }
    }
    return std::uint32_t(convert.size());
}

// Brings a static sound's OpenAL buffer up to date with its memory. On failure needsUpload stays
// set.
bool System::Impl::upload(SoundData& sound)
{
    if (!sound.needsUpload)
        return true;
    for (const ChannelSlot& slot : slots)
        if (slot.used && slot.sound == &sound)
            return false; // OpenAL refuses to replace a buffer a source holds
    int format = 0;
    const std::uint32_t bytes = convertFrames(sound, 0, sound.info.length, &format);
    if (!sound.buffer)
        alGenBuffers(1, &sound.buffer);
    // Clears any older error, so that the check below speaks for this upload alone.
    alGetError();
    alBufferData(sound.buffer, format, convert.data(), ALsizei(bytes), sound.info.defaultFrequency);
    if (alGetError() != AL_NO_ERROR)
        return false;
    sound.needsUpload = false;
    return true;
}

// Keeps a ring channel's queue full: takes back the played buffers, refills them from feed onwards
// and starts the source if it should be sounding. Taking back comes first, because OpenAL does not
// allow new data in a buffer that is still queued.
void System::Impl::serviceRing(ChannelSlot& slot)
{
    SoundData& sound = *slot.sound;
    ALint processed = 0;
    alGetSourcei(slot.source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && slot.ringQueued > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(slot.source, 1, &buffer);
        // The oldest queued buffer has left, so the queue now begins one chunk further along the
        // ring.
        slot.base = (slot.base + slot.ringSizes[slot.ringHead]) % sound.info.length;
        slot.ringHead = (slot.ringHead + 1) % kRingBuffers;
        slot.ringQueued -= 1;
    }
    const std::uint32_t frame = std::uint32_t(sound.bytesPerFrame);
    // Rounded down to whole frames: 176400 bytes of 4-byte frames give 1378, then 1376. A ring
    // shorter than 128 frames would round to 0, so one frame is the least. Small chunks keep the
    // copied data close behind what the caller writes.
    const std::uint32_t chunk = std::max(frame, sound.info.length / kRingChunkDivisor / frame * frame);
    while (slot.ringQueued < kRingBuffers) {
        // The first free place after the queued ones, going round: head 3 with 2 queued gives
        // index 1.
        const int index = (slot.ringHead + slot.ringQueued) % kRingBuffers;
        int format = 0;
        const std::uint32_t bytes = convertFrames(sound, slot.feed, chunk, &format);
        alBufferData(slot.ringBuffers[index], format, convert.data(), ALsizei(bytes),
                     sound.info.defaultFrequency);
        alSourceQueueBuffers(slot.source, 1, &slot.ringBuffers[index]);
        slot.ringSizes[index] = chunk;
        slot.feed = (slot.feed + chunk) % sound.info.length;
        slot.ringQueued += 1;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
    // The state is checked first because playing a source that already plays would start it again
    // from the beginning.
    if (!slot.paused && state != AL_PLAYING) {
        alSourcePlay(slot.source); // first start, or after running dry
        slot.started = true;
    }
}

// Stops the channels using the sound before deleting its buffer, which OpenAL would otherwise
// refuse. Erasing the entry destroys the sound along with its handle.
void System::Impl::releaseSound(SoundData* sound)
{
    for (ChannelSlot& slot : slots)
        if (slot.used && slot.sound == sound)
            freeSlot(slot);
    if (sound->buffer)
        alDeleteBuffers(1, &sound->buffer);
    for (auto it = sounds.begin(); it != sounds.end(); ++it)
        if (it->get() == sound) {
            sounds.erase(it);
            break;
        }
}

// System

System::System() : impl(new Impl)
{
    impl->self = this;
}

// Tears down in order of dependence: channels let go of their buffers, then sources and buffers
// are deleted while the context is still current, then the context goes, then the device.
System::~System()
{
    if (impl->context) {
        for (ChannelSlot& slot : impl->slots) {
            if (slot.used)
                impl->freeSlot(slot);
            alDeleteSources(1, &slot.source);
            alDeleteBuffers(kRingBuffers, slot.ringBuffers);
        }
        for (auto& sound : impl->sounds)
            if (sound->buffer)
                alDeleteBuffers(1, &sound->buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(impl->context);
    }
    if (impl->device)
        alcCloseDevice(impl->device);
    if (impl->mixFile) {
        // Now that the length is known, the sizes written as 0 at the start are filled in.
        writeMixHeader(impl->mixFile, impl->mixBytes);
        std::fclose(impl->mixFile);
    }
    delete impl;
}

// Null brings back the wall clock. Init takes its starting time from this clock, so it belongs
// before init; otherwise the first step compares times from two clocks.
void setTimedMixClock(TimedMixClock clock)
{
    timedMixClock() = clock ? clock : wallSeconds;
}

void setTimedMixFile(const char* path)
{
    timedMixPath() = path ? path : "";
}

// Appends rendered samples as 16-bit values. The count is of single samples, not frames, and each
// is clamped first so that a loud mix clips instead of wrapping round.
void System::Impl::writeMix(const float* samples, size_t count)
{
    // A WAV holds at most 4 GB; the file stops growing well before.
    if (!mixFile || mixBytes > 0x7FFFFFFFu - count * 2)
        return;
    std::vector<std::int16_t> pcm(count);
    for (size_t i = 0; i < count; ++i)
        pcm[i] = std::int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    // Written little-endian, the byte order of the machines we run on.
    mixBytes += std::uint32_t(std::fwrite(pcm.data(), 2, count, mixFile) * 2);
}

Result System::create(System** out)
{
    *out = new (std::nothrow) System;
    return *out ? RESULT_OK : RESULT_MEMORY;
}

// Opens the device, makes its context current and creates the whole pool of sources up front, so
// that playing a sound creates no OpenAL source or ring buffer. A second call on a working system
// is rejected.
Result System::init(int maxChannels, std::uint32_t flags, DeviceKind kind)
{
    if (impl->context)
        return RESULT_INVALID_PARAM;
    if (maxChannels < 1 || maxChannels > kMaxChannelLimit)
        return RESULT_INVALID_PARAM;
    impl->flags = flags;
    impl->kind = kind;
    if (kind == DEVICE_DEFAULT) {
        quietSoundLibraries();
        impl->device = alcOpenDevice(nullptr);
    } else if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        impl->render =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (openLoopback && impl->render)
            impl->device = openLoopback(nullptr);
    }
    if (!impl->device)
        return RESULT_OUTPUT_INIT;
    const ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                         ALC_STEREO_SOFT,
                                         ALC_FORMAT_TYPE_SOFT,
                                         ALC_FLOAT_SOFT,
                                         ALC_FREQUENCY,
                                         kLoopbackRate,
                                         ALC_HRTF_SOFT,
                                         ALC_FALSE,
                                         0};
    impl->context = alcCreateContext(impl->device, kind == DEVICE_DEFAULT ? nullptr : loopbackAttributes);
    if (!impl->context || !alcMakeContextCurrent(impl->context)) {
        if (impl->context)
            alcDestroyContext(impl->context);
        impl->context = nullptr;
        alcCloseDevice(impl->device);
        impl->device = nullptr;
        return RESULT_OUTPUT_INIT;
    }
    alDistanceModel(AL_NONE); // attenuation is ours; OpenAL only pans
    alGetError();
    impl->slots.resize(size_t(maxChannels));
    for (ChannelSlot& slot : impl->slots) {
        alGenSources(1, &slot.source);
        alGenBuffers(kRingBuffers, slot.ringBuffers);
    }
    if (alGetError() != AL_NO_ERROR) {
        impl->slots.clear();
        return RESULT_OUTPUT_INIT;
    }
    // Time counts from here, so the first update does not render the time before the system
    // existed.
    impl->lastRender = timedMixClock()();
    impl->framesDue = 0.0;
    if (kind == DEVICE_LOOPBACK_TIMED && !timedMixPath().empty()) {
        impl->mixFile = std::fopen(timedMixPath().c_str(), "wb");
        if (impl->mixFile)
            writeMixHeader(impl->mixFile, 0);
    }
    return RESULT_OK;
}

Result System::release()
{
    delete this;
    return RESULT_OK;
}

// The rolloff scale reaches a channel the next time its gain is applied, at the latest in the next
// update.
Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    if (distanceFactor <= 0.0f || rolloffScale < 0.0f)
        return RESULT_INVALID_PARAM;
    impl->dopplerScale = dopplerScale;
    impl->distanceFactor = distanceFactor;
    impl->rolloffScale = rolloffScale;
    if (impl->context)
        alDopplerFactor(std::max(0.0f, dopplerScale));
    return RESULT_OK;
}

namespace {

// Shared by static and ring sounds. The memory starts zeroed, so a ring played before its first
// write is silent. The sound's handle lives inside the object handed to impl->sounds, so the
// caller does not own it.
Result makeSound(System::Impl* impl, std::uint32_t mode, const SoundInfo& info, bool ring, Sound** out)
{
    *out = nullptr;
    if (!impl->context)
        return RESULT_NOT_INITIALISED;
    const Result valid = validInfo(info);
    if (valid != RESULT_OK)
        return valid;
    auto sound = std::make_unique<SoundData>();
    sound->bytes.reset(static_cast<std::uint8_t*>(std::calloc(info.length, 1)));
    if (!sound->bytes)
        return RESULT_MEMORY;
    sound->owner = impl;
    sound->mode = mode;
    sound->info = info;
    sound->ring = ring;
    sound->bytesPerFrame = info.channels * (info.format == FORMAT_PCM16 ? 2 : 1);
    sound->handle.data = sound.get();
    *out = &sound->handle;
    impl->sounds.push_back(std::move(sound));
    return RESULT_OK;
}

} // namespace

Result System::createSound(std::uint32_t mode, const SoundInfo& info, Sound** out)
{
    return makeSound(impl, mode, info, false, out);
}

Result System::createRingSound(std::uint32_t mode, const SoundInfo& info, Sound** out)
{
    // A ring is marked as looping for getMode; the source itself does not loop, as the wrap
    // happens when chunks are queued.
    return makeSound(impl, mode | MODE_LOOP_NORMAL, info, true, out);
}

// Takes the first free slot, resets it and starts the sound unless paused. No playing channel is
// displaced: a full pool gives RESULT_NO_CHANNEL.
Result System::playSound(Sound* sound, bool paused, Channel* out)
{
    *out = Channel{};
    if (!impl->context)
        return RESULT_NOT_INITIALISED;
    if (!sound || !sound->data)
        return RESULT_INVALID_PARAM;
    SoundData& data = *sound->data;
    ChannelSlot* free = nullptr;
    for (size_t i = 0; i < impl->slots.size() && !free; ++i) {
        ChannelSlot& slot = impl->slots[i];
        if (slot.used)
            impl->live((std::uint32_t(i) + 1) | slot.generation << 8); // frees it when it has ended
        if (!slot.used)
            free = &slot;
    }
    if (!free)
        return RESULT_NO_CHANNEL;
    // Done before the slot is marked used, because upload refuses while a used slot holds the
    // sound.
    if (!data.ring && !impl->upload(data))
        return RESULT_FORMAT;
    ChannelSlot& slot = *free;
    slot.used = true;
    slot.sound = &data;
    slot.group = nullptr;
    slot.paused = paused;
    slot.started = false;
    slot.volume = 1.0f;
    slot.pan = 0.0f;
    slot.frequency = float(data.info.defaultFrequency);
    slot.position = Vector{0.0f, 0.0f, 0.0f};
    slot.minDistance = 1.0f;
    slot.maxDistance = 10000.0f;
    slot.spread = 0.0f;
    slot.rolloff.clear();
    slot.ringHead = 0;
    slot.ringQueued = 0;
    slot.base = 0;
    slot.feed = 0;
    alSourceRewind(slot.source);
    if (data.ring) {
        // Queueing needs a source without a fixed buffer, and a looping source would not report
        // its buffers as processed.
        alSourcei(slot.source, AL_BUFFER, 0);
        alSourcei(slot.source, AL_LOOPING, AL_FALSE);
    } else {
        alSourcei(slot.source, AL_BUFFER, ALint(data.buffer));
        alSourcei(slot.source, AL_LOOPING, (data.mode & MODE_LOOP_NORMAL) ? AL_TRUE : AL_FALSE);
    }
    // Gain, pitch and place are set before the source starts, so that no sound is heard with the
    // previous channel's settings.
    impl->apply(slot);
    if (data.ring) {
        // Called for a paused channel too: the queue is filled at once, but the source is not
        // started.
        impl->serviceRing(slot);
    } else if (!paused) {
        alSourcePlay(slot.source);
        slot.started = true;
    }
    const std::uint32_t index = std::uint32_t(free - impl->slots.data()) + 1;
    *out = Channel{this, index | slot.generation << 8};
    return RESULT_OK;
}

Result System::createChannelGroup(const char* name, ChannelGroup** out)
{
    auto group = std::make_unique<ChannelGroupData>();
    group->owner = impl;
    group->name = name ? name : "";
    group->handle.data = group.get();
    *out = &group->handle;
    impl->groups.push_back(std::move(group));
    return RESULT_OK;
}

// Null arguments leave that part as it was, and the direction changes only when forward and up are
// both given. Channel gains follow the new position at the next update.
Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector*,
                                       const Vector* forward, const Vector* up)
{
    if (!impl->context)
        return RESULT_NOT_INITIALISED;
    if (listener != 0)
        return RESULT_INVALID_PARAM;
    if (position) {
        impl->listenerPosition = *position;
        const Vector p = impl->toWorld(*position);
        alListener3f(AL_POSITION, p.x, p.y, p.z);
    }
    if (forward && up) {
        const Vector f = impl->toWorld(*forward);
        const Vector u = impl->toWorld(*up);
        const ALfloat orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }
    return RESULT_OK;
}

// The regular tick: frees ended channels, feeds rings, re-applies gains and advances the timed
// device. Rings are fed before rendering, so that the mix has data to play.
Result System::update()
{
    if (!impl->context)
        return RESULT_NOT_INITIALISED;
    for (size_t i = 0; i < impl->slots.size(); ++i) {
        ChannelSlot* slot = impl->live((std::uint32_t(i) + 1) | impl->slots[i].generation << 8);
        if (!slot)
            continue;
        if (slot->sound->ring)
            impl->serviceRing(*slot);
        impl->apply(*slot); // the listener may have moved
    }
    if (impl->kind == DEVICE_LOOPBACK_TIMED) {
        const double now = timedMixClock()();
        // The part of a frame left over carries, so that steps of 1/60 s render 800 frames each.
        impl->framesDue += std::min(0.25, std::max(0.0, now - impl->lastRender)) * kLoopbackRate;
        // If rounding leaves 799.9999 frames due, 799 are rendered now and the 0.9999 is added to
        // the next step.
        const int frames = int(impl->framesDue);
        impl->framesDue -= frames;
        impl->lastRender = now;
        if (frames > 0) {
            impl->discard.resize(size_t(frames) * kLoopbackChannels);
            impl->render(impl->device, impl->discard.data(), frames);
            impl->writeMix(impl->discard.data(), impl->discard.size());
        }
    }
    return RESULT_OK;
}

// Renders on the caller's demand; out needs room for frames times kLoopbackChannels floats.
Result System::renderSamples(float* out, int frames)
{
    if (!impl->context)
        return RESULT_NOT_INITIALISED;
    if (!impl->render || frames < 0)
        return RESULT_INVALID_PARAM;
    impl->render(impl->device, out, frames);
    return RESULT_OK;
}

// Looking up each slot also frees the ended ones. Paused channels count as playing.
int System::channelsPlaying() const
{
    int count = 0;
    for (size_t i = 0; i < impl->slots.size(); ++i)
        if (impl->live((std::uint32_t(i) + 1) | impl->slots[i].generation << 8))
            count += 1;
    return count;
}

int System::maxChannels() const
{
    return int(impl->slots.size());
}

// Sound

Result Sound::lock(std::uint32_t offset, std::uint32_t length, void** first, void** second,
                   std::uint32_t* firstLength, std::uint32_t* secondLength)
{
    *first = *second = nullptr;
    *firstLength = *secondLength = 0;
    const std::uint32_t total = data->info.length;
    if (offset >= total || length == 0 || length > total)
        return RESULT_INVALID_PARAM;
    *first = data->bytes.get() + offset;
    *firstLength = std::min(length, total - offset);
    if (*firstLength < length) {
        *second = data->bytes.get();
        *secondLength = length - *firstLength;
    }
    return RESULT_OK;
}

Result Sound::unlock(void*, void*, std::uint32_t, std::uint32_t)
{
    if (data->ring)
        return RESULT_OK; // its channel reads the memory as it queues
    data->needsUpload = true;
    // The result is not needed: if a channel still holds the buffer, needsUpload stays set and
    // playSound tries again.
    data->owner->upload(*data);
    return RESULT_OK;
}

Result Sound::getMode(std::uint32_t* mode) const
{
    *mode = data->mode;
    return RESULT_OK;
}

Result Sound::setMode(std::uint32_t mode)
{
    data->mode = mode;
    return RESULT_OK;
}

Result Sound::release()
{
    // This destroys the sound and the handle inside it, so no member may be touched afterwards.
    data->owner->releaseSound(data);
    return RESULT_OK;
}

// Channel group

Result ChannelGroup::setVolume(float volume)
{
    data->volume = std::max(0.0f, volume);
    for (ChannelSlot& slot : data->owner->slots)
        if (slot.used && slot.group == data)
            data->owner->apply(slot);
    return RESULT_OK;
}

Result ChannelGroup::getVolume(float* volume) const
{
    *volume = data->volume;
    return RESULT_OK;
}

const char* ChannelGroup::name() const
{
    return data->name.c_str();
}

// Channel

namespace {

ChannelSlot* liveSlot(const Channel& channel)
{
    return channel.system ? channel.system->impl->live(channel.id) : nullptr;
}

} // namespace

bool Channel::valid() const
{
    return liveSlot(*this) != nullptr;
}

Result Channel::stop()
{
    ChannelSlot* slot = liveSlot(*this);
    if (!slot)
        return RESULT_INVALID_HANDLE;
    system->impl->freeSlot(*slot);
    return RESULT_OK;
}

Result Channel::setPaused(bool paused)
{
    ChannelSlot* slot = liveSlot(*this);
    if (!slot)
        return RESULT_INVALID_HANDLE;
    // Needed for more than speed: playing a static source that already plays would start it again
    // from the beginning.
    if (slot->paused == paused)
        return RESULT_OK;
    slot->paused = paused;
    if (paused) {
        alSourcePause(slot->source);
    } else if (slot->sound->ring) {
        // Refills the queue before resuming; paused is already false here, so serviceRing starts
        // the source.
        system->impl->serviceRing(*slot);
    } else {
        alSourcePlay(slot->source); // resumes, or starts a channel created paused
        slot->started = true;
    }
    return RESULT_OK;
}

Result Channel::getPaused(bool* paused) const
{
    ChannelSlot* slot = liveSlot(*this);
    *paused = slot && slot->paused;
    return slot ? RESULT_OK : RESULT_INVALID_HANDLE;
}

// A live handle counts as playing, even when paused.
Result Channel::isPlaying(bool* playing) const
{
    ChannelSlot* slot = liveSlot(*this);
    *playing = slot != nullptr;
    return slot ? RESULT_OK : RESULT_INVALID_HANDLE;
}

namespace {

// Runs a change on a live channel and re-applies its gain, pitch and place.
template <typename Change> Result changeChannel(const Channel& channel, Change change)
{
    ChannelSlot* slot = liveSlot(channel);
    if (!slot)
        return RESULT_INVALID_HANDLE;
    change(*slot);
    channel.system->impl->apply(*slot);
    return RESULT_OK;
}

} // namespace

Result Channel::setVolume(float volume)
{
    return changeChannel(*this,
                         [volume](ChannelSlot& slot) { slot.volume = std::clamp(volume, 0.0f, 1.0f); });
}

Result Channel::setPan(float pan)
{
    return changeChannel(*this, [pan](ChannelSlot& slot) { slot.pan = std::clamp(pan, -1.0f, 1.0f); });
}

Result Channel::setFrequency(float frequency)
{
    return changeChannel(*this,
                         [frequency](ChannelSlot& slot) { slot.frequency = std::max(0.0f, frequency); });
}

Result Channel::set3DAttributes(const Vector* position, const Vector*)
{
    return changeChannel(*this, [position](ChannelSlot& slot) {
        if (position)
            slot.position = *position;
    });
}

Result Channel::set3DMinMaxDistance(float minimum, float maximum)
{
    // Equal distances are allowed; under linear rolloff they give full gain up to that distance
    // and silence beyond it.
    if (minimum < 0.0f || maximum < minimum)
        return RESULT_INVALID_PARAM;
    return changeChannel(*this, [minimum, maximum](ChannelSlot& slot) {
        slot.minDistance = minimum;
        slot.maxDistance = maximum;
    });
}

// The points are copied, so the caller may free them. They should be in order of distance, and
// they take effect only if the sound's mode asks for a custom rolloff; a count of 0 clears the
// curve.
Result Channel::set3DCustomRolloff(const Vector* points, int count)
{
    if (count < 0 || (count > 0 && !points))
        return RESULT_INVALID_PARAM;
    return changeChannel(*this,
                         [points, count](ChannelSlot& slot) { slot.rolloff.assign(points, points + count); });
}

Result Channel::set3DSpread(float degrees)
{
    return changeChannel(*this, [degrees](ChannelSlot& slot) { slot.spread = degrees; });
}

// Null takes the channel out of its group, and its gain then counts as if the group volume were 1.
Result Channel::setChannelGroup(ChannelGroup* group)
{
    return changeChannel(*this, [group](ChannelSlot& slot) { slot.group = group ? group->data : nullptr; });
}

// Reports the play position in bytes of the sound's own memory. OpenAL counts frames, which match
// the sound's frames even when stereo was mixed down to mono.
Result Channel::getPosition(std::uint32_t* bytes) const
{
    *bytes = 0;
    ChannelSlot* slot = liveSlot(*this);
    if (!slot)
        return RESULT_INVALID_HANDLE;
    const SoundData& sound = *slot->sound;
    // Brings base up to date first, because OpenAL counts a ring's offset from the start of its
    // present queue. With base 900, 200 bytes played and a length of 1000, the result is 100.
    if (sound.ring)
        system->impl->serviceRing(*slot);
    ALint frames = 0;
    alGetSourcei(slot->source, AL_SAMPLE_OFFSET, &frames);
    const std::uint64_t offset = std::uint64_t(std::max(0, frames)) * std::uint64_t(sound.bytesPerFrame);
    *bytes = sound.ring ? std::uint32_t((slot->base + offset) % sound.info.length)
                        : std::uint32_t(std::min<std::uint64_t>(offset, sound.info.length));
    return RESULT_OK;
}

// The gain last applied, with volume, group and distance in it; it can lag behind a listener move
// until the next update.
Result Channel::getAudibleGain(float* gain) const
{
    ChannelSlot* slot = liveSlot(*this);
    *gain = slot ? slot->audibleGain : 0.0f;
    return slot ? RESULT_OK : RESULT_INVALID_HANDLE;
}

} // namespace sound
