// The sound output layer: a mixer system with a fixed number of channels, user-created PCM sounds
// filled by lock and unlock, channels that play a sound (started paused when asked) with volume,
// frequency, pan, 3D attributes, distance ranges and a custom roll-off curve, channel groups, one
// 3D listener, and ring sounds: looping PCM buffers written in place while a channel plays them,
// whose play cursor is asked in bytes. OpenAL Soft underneath; the game never sees its types.
//
// Rules callers keep:
// - Every call answers a Result; failures change nothing and are silent. A channel handle goes
//   stale when its channel stops or ends: calls on a stale handle answer RESULT_INVALID_HANDLE and
//   do nothing, and isPlaying answers false through its out value.
// - 8-bit sample data is signed (0 is silence), 16-bit data signed little-endian.
// - Distance attenuation is computed here, not by OpenAL: 1 inside the minimum distance; the
//   default (inverse) model min / (min + rolloffScale * (d - min)) up to the maximum distance and
//   constant beyond it; the linear model 1 at the minimum to 0 at the maximum; the custom model
//   interpolates the channel's curve linearly (the first point's gain before it, the last's after
//   it) and is used only by sounds created with MODE_3D_CUSTOMROLLOFF and a curve set. Panning of
//   3D channels comes from the direction to the listener; 2D mono channels are panned by setPan.
// - A 3D stereo sound is mixed down to mono when it is unlocked, so that it can be placed.
// - Main thread only; nothing here is locked.
#pragma once

#include <cstdint>

namespace sound {

enum Result : int {
    RESULT_OK = 0,
    RESULT_INVALID_HANDLE,
    RESULT_INVALID_PARAM,
    RESULT_NOT_INITIALISED,
    RESULT_OUTPUT_INIT, // no device could be opened
    RESULT_NO_CHANNEL,  // every channel is in use
    RESULT_FORMAT,      // a sample format, channel count or rate the layer cannot play
    RESULT_MEMORY,
};

// Mode bits of a sound.
constexpr std::uint32_t MODE_LOOP_OFF = 0x1;
constexpr std::uint32_t MODE_LOOP_NORMAL = 0x2;
constexpr std::uint32_t MODE_2D = 0x8;
constexpr std::uint32_t MODE_3D = 0x10;
constexpr std::uint32_t MODE_SOFTWARE = 0x40;
constexpr std::uint32_t MODE_OPENUSER = 0x400;
constexpr std::uint32_t MODE_3D_HEADRELATIVE = 0x40000;
constexpr std::uint32_t MODE_3D_WORLDRELATIVE = 0x80000;
constexpr std::uint32_t MODE_3D_LINEARROLLOFF = 0x200000;
constexpr std::uint32_t MODE_3D_CUSTOMROLLOFF = 0x4000000;

// Init flags: without RIGHTHANDED the world is taken as left-handed (+Z forward) and every vector's
// z is negated on the way in.
constexpr std::uint32_t INIT_3D_RIGHTHANDED = 2;

enum SampleFormat : int {
    FORMAT_PCM8 = 1,
    FORMAT_PCM16 = 2,
};

// How init opens its output.
enum DeviceKind : int {
    DEVICE_DEFAULT = 0,        // the system's default device; no device: RESULT_OUTPUT_INIT
    DEVICE_LOOPBACK = 1,       // rendered only by renderSamples (tests, benchmarks)
    DEVICE_LOOPBACK_TIMED = 2, // rendered by update for the timed mix clock's time since the last one
};

// The loopback output: interleaved stereo float frames at this rate.
constexpr int kLoopbackRate = 48000;
constexpr int kLoopbackChannels = 2;

// The clock the timed loopback device renders by, in seconds of a steady clock; null restores the
// system's monotonic clock. The caller may make time move in fixed steps with it.
using TimedMixClock = double (*)();
void setTimedMixClock(TimedMixClock clock);

// A system initialised on the timed loopback device after this call also writes what it renders
// to the file: a 16-bit stereo WAV at the loopback rate, complete once the system is released.
// Null or empty: no file.
void setTimedMixFile(const char* path);

struct Vector {
    float x, y, z;
};

struct SoundInfo {
    std::uint32_t length; // bytes of sample data
    int channels;         // 1 or 2
    int defaultFrequency; // Hz
    int format;           // SampleFormat
};

class System;
struct SoundData;
struct ChannelGroupData;

// A user sound; created and released through its system.
class Sound {
public:
    // Up to two pieces: the second when the range wraps past the end of the sound.
    Result lock(std::uint32_t offset, std::uint32_t length, void** first, void** second,
                std::uint32_t* firstLength, std::uint32_t* secondLength);
    // Commits what was written; a static sound is uploaded here (not while a channel plays it: the
    // upload then waits for the next start).
    Result unlock(void* first, void* second, std::uint32_t firstLength, std::uint32_t secondLength);
    Result getMode(std::uint32_t* mode) const;
    Result setMode(std::uint32_t mode); // the loop bits only take effect at the next start
    Result release();                   // stops its channels; the object is gone afterwards

    SoundData* data = nullptr;
};

class ChannelGroup {
public:
    Result setVolume(float volume); // linear gain, applied with each channel's own
    Result getVolume(float* volume) const;
    const char* name() const;

    ChannelGroupData* data = nullptr;
};

// A handle on one playing channel; a default one is no channel.
class Channel {
public:
    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused) const;
    Result isPlaying(bool* playing) const; // paused counts as playing
    Result setVolume(float volume);        // linear 0..1
    Result setPan(float pan);              // -1 left .. 1 right; 2D mono channels
    Result setFrequency(float frequency);  // Hz
    Result set3DAttributes(const Vector* position, const Vector* velocity); // velocity is ignored
    Result set3DMinMaxDistance(float minimum, float maximum);
    Result set3DCustomRolloff(const Vector* points, int count); // (distance, gain, 0); copied
    Result set3DSpread(float degrees);                          // kept only
    Result setChannelGroup(ChannelGroup* group);
    Result getPosition(std::uint32_t* bytes) const; // play cursor in bytes of the sound's data
    // The gain that reaches OpenAL: volume, group volume and distance attenuation together.
    Result getAudibleGain(float* gain) const;

    bool valid() const;
    explicit operator bool() const { return id != 0; }
    bool operator==(const Channel& other) const { return system == other.system && id == other.id; }

    System* system = nullptr;
    std::uint32_t id = 0; // slot + 1 in the low byte, the slot's generation above; 0: none
};

class System {
public:
    static Result create(System** out);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    Result init(int maxChannels, std::uint32_t flags, DeviceKind kind);
    Result release(); // closes the device and deletes the system

    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result createSound(std::uint32_t mode, const SoundInfo& info, Sound** out);
    // A ring sound: looping, played through a queue from its memory, so that it can be written
    // while it plays. Its channel's cursor is never more than length / 32 behind what OpenAL holds.
    Result createRingSound(std::uint32_t mode, const SoundInfo& info, Sound** out);
    // Picks a free channel; a channel started paused plays from the start when unpaused.
    Result playSound(Sound* sound, bool paused, Channel* out);
    Result createChannelGroup(const char* name, ChannelGroup** out);
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                   const Vector* forward, const Vector* up);
    // Frees ended channels, feeds ring channels and applies listener changes.
    Result update();
    // Loopback devices only: mixes frames of interleaved stereo floats into out.
    Result renderSamples(float* out, int frames);

    int channelsPlaying() const;
    int maxChannels() const;

    struct Impl;
    Impl* impl = nullptr;

private:
    System();
};

} // namespace sound
