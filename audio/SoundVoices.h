// Sound voices: every sound effect, dialogue line and ambient loop the game plays is a SoundVoice,
// a pooled virtual voice that records what is wanted (definition, bus, volume, pitch, pan,
// position, looping) and holds one of the 64 sound instances only while it is audible. The pool of
// 192 voices is recycled first in, first out; one update per frame (group 17 of the process-wide
// scheduler, on real time) turns the voices' requests into instance calls, batched through the
// changed bits.
//
// Caller protocol: SoundVoices::start (or startAt) -> optional setters -> play(delay) or playNow
// -> optionally stop -> release. A voice returns to the pool only after release; a caller that
// keeps one asks isPlaying to learn whether it has finished.
#pragma once

#include "audio/AudioBus.h"
#include "audio/AudioList.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "script/ScriptTask.h"

class SoundInstance;
struct SoundDefinition;

constexpr int kSoundVoiceCount = 192;
constexpr int kSoundVoicesTaskGroup = 17;
constexpr int kMaxStartsPerUpdate = 20;

// State bits of a voice.
enum SoundVoiceState : u32 {
    VOICE_ENVELOPE_CHANGED = 0x1,
    VOICE_VOLUME_CHANGED = 0x2,
    VOICE_PITCH_CHANGED = 0x4,
    VOICE_PAN_CHANGED = 0x10,
    VOICE_MIN_DISTANCE_CHANGED = 0x20,
    VOICE_MAX_DISTANCE_CHANGED = 0x40,
    VOICE_POSITION_CHANGED = 0x80,
    VOICE_VELOCITY_CHANGED = 0x100,
    VOICE_START_REQUESTED = 0x1000,
    VOICE_STOP_REQUESTED = 0x2000,
    VOICE_3D = 0x8000,
    VOICE_PLAYING = 0x10000,
    VOICE_LOOPING = 0x20000,
    VOICE_RELEASE = 0x40000,
    VOICE_MUTE_INSIDE_MIN = 0x80000,
    VOICE_PAUSED = 0x100000,
};
constexpr u32 kVoiceChangedBits = 0x1f7;

// Start flags: bits 0..3 the child bus used when no bus is given (AudioBusIndex).
constexpr u32 kVoiceFlagBusMask = 0xF;
constexpr u32 kVoiceFlagLooping = 0x10;
constexpr u32 kVoiceFlag3D = 0x20;
constexpr u32 kVoiceFlagMuteInsideMin = 0x40;

class SoundVoice final : public BusyWaitObject {
public:
    SoundVoice();
    virtual ~SoundVoice(); // unlinks the voice

    void setEnvelope(u32 attack, u32 decay, u32 sustain, u32 release);
    void getEnvelope(u32* out) const; // four values
    void setVolume(f32 decibels);     // clamped to -100..0
    f32 getVolume() const { return volume; }
    void setPitch(f32 octaves);
    void setPan(f32 value);         // clamped to -1..1
    void setMinDistance(f32 value); // at or below 0 stores 0
    void setMaxDistance(f32 value); // at or below 0 stores 0
    void setFadeInTime(f32 seconds) { fadeInTime = seconds; }
    void setFadeOutTime(f32 seconds) { fadeOutTime = seconds; }
    void setPosition(const Vec3& value);
    void setVelocity(const Vec3& value); // stored only
    void play(f32 delay);                // starts after the delay (0: at the next update)
    void playNow();
    void stop() override;
    bool isPlaying() const;
    void pause();
    void resume();
    bool isPaused() const { return (state & VOICE_PAUSED) != 0; }
    bool isLooping() const { return (state & VOICE_LOOPING) != 0; }
    bool is3D() const { return (state & VOICE_3D) != 0; }
    bool isMutedInsideMinDistance() const { return (state & VOICE_MUTE_INSIDE_MIN) != 0; }
    void release();
    // Lets the instance go (release on it) and forgets it; the update does the same itself.
    void releaseInstance();

    // The names of the script layer's waits.
    bool isActive() override { return isPlaying(); }
    void releaseWhenDone() override { release(); }

    bool isAudible() const;
    void updateDistanceFade(f32 dt);
    f32 volumeWithFade() const;
    void update(f32 dt);
    bool inUse() const { return definition != nullptr; }

    AudioLink<SoundVoice> link{this};
    const SoundDefinition* definition = nullptr; // null while the voice is free
    AudioBus* bus = nullptr;                     // not owned
    u32 state = 0;
    f32 startDelay = -1.0f; // seconds; -1: no delayed start pending
    u32 envelope[4] = {};
    f32 volume = 0.0f;
    f32 pitch = 0.0f;
    f32 pan = 0.0f;
    Vec3 position = {0.0f, 0.0f, 0.0f};
    Vec3 velocity = {0.0f, 0.0f, 0.0f};
    f32 minDistance = 15.0f;
    f32 maxDistance = 100.0f;
    f32 fadeInTime = 0.25f;
    f32 fadeOutTime = 1.0f;
    f32 fadeLevel = 1.0f;
    SoundInstance* channel = nullptr; // the instance it sounds on; null while it holds none
    s32 index = 0;                    // in the pool
    u32 serial = 0;                   // advanced each time the voice is handed out

private:
    void reset(const SoundDefinition* newDefinition, AudioBus* newBus, u32 flags);
    bool acquireChannel();
    void configureChannel(bool fresh);
    void sendChanges();
    void dropChannel();
    void releaseChannel();

    friend class SoundVoices;
};

class SoundVoices {
public:
    // Allocates the 192 voices, zero-filled, onto the free list; start makes the pool when needed.
    static void createPool();
    // Releases and frees every voice (process exit and tests); the pool can be made again.
    static void destroyAll();
    static bool poolCreated();

    // An idle voice for the definition, or null: no sound system, no definition, new sounds
    // ignored, a 3D start of a definition that is neither mono nor of format code 7, or every
    // voice in use. Without a bus the child bus flags & 15 is used.
    static SoundVoice* start(AudioBus* bus, const SoundDefinition* definition, u32 flags);
    // start; a 3D voice is placed; then play(delay).
    static SoundVoice* startAt(AudioBus* bus, const SoundDefinition* definition, u32 flags,
                               const Vec3& position, f32 delay);
    // startAt with delay 0, then release.
    static SoundVoice* playOneShot(AudioBus* bus, const SoundDefinition* definition, u32 flags,
                                   const Vec3& position);

    static void stopAll(bool release);
    static bool isAnySoundPlaying();
    static bool isDataInUse(const void* start, u32 size);
    static void pauseBus(const AudioBus* bus); // null: every active voice
    static void resumeBus(const AudioBus* bus);
    static void pauseAll() { pauseBus(nullptr); }
    static void resumeAll() { resumeBus(nullptr); }
    static void setIgnoreNewSounds(bool flag);
    static bool ignoringNewSounds();

    // One update of every active voice: real seconds since the previous one.
    static void update();
    // Moves the voice's link to the tail of the free list.
    static void returnToPool(SoundVoice* voice);
    static void recycle(SoundVoice* voice) { returnToPool(voice); }

    static SoundVoice* firstActive();
    static SoundVoice* nextActive(const SoundVoice* voice);
    static int activeCount();
    static int freeCount();
    static bool isUpdateQueued();

    // The game-wide volume and pitch offsets of every bus (options menu, "setVolume").
    static AudioBusLink& globalLink();

    // Script handles: an opaque value naming one hand-out of one voice. A handle of a voice that
    // has gone back to the pool, or has been handed out again since, answers null.
    static void* handleOf(const SoundVoice* voice);
    static SoundVoice* fromHandle(const void* handle);
};
