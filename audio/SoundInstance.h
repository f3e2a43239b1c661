// Sound instances: the 64 pooled playing sounds of the mixer, one per output channel in use. An
// instance is made from a sound definition into a user sound of the output layer, started on a
// channel, and kept in step by the sound-system task: its setters only record, and each tick the
// task pushes volume, pan, frequency, position and the roll-off curve and notices when the
// channel has ended. Voices (SoundVoices.h) own instances while they sound.
#pragma once

#include "audio/AudioList.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "platform/sound/SoundOutput.h"

class ReleaseHandle;
class SoundVoice;
struct AudioBus;
struct SoundDefinition;

constexpr int kSoundInstanceCount = 64;
constexpr int kRolloffPoints = 101;

class SoundInstance {
public:
    // Takes the first free instance and makes its user sound from the definition; null without a
    // sound system or a free instance. A failed sound creation still answers the instance, which
    // then never plays.
    static SoundInstance* acquire(AudioBus* bus, const SoundDefinition* definition, bool looping, bool is3D);
    // The per-tick update of every active instance, in the order they were taken.
    static void updateAll();
    static int activeCount();
    static SoundInstance* firstActive();
    SoundInstance* nextActive() const;
    // Release protocol: force-stops every playing instance whose sample lies in the handle's area;
    // with release also releases it. True when none did.
    static bool stopInstancesIn(const ReleaseHandle& handle, bool release);
    // Returns every instance to the free list (their user sounds released); the sound system's
    // shutdown and tests.
    static void resetPool();

    void setEnvelope(u32 attack, u32 decay, u32 sustain, u32 release); // does nothing
    // Not already playing: marks it playing and, unless paused, starts it on a channel (paused,
    // then volume, frequency and position, distances, unpaused) and counts it on its buses.
    void start();
    void stop();
    void forceStop();
    bool isPlaying() const { return playing != 0; }
    void pause();
    void resume();
    bool isPaused() const { return paused != 0; }
    void setVolumePair(f32 a, f32 b); // dB
    void setVolume(f32 decibels) { volumeOffset = decibels; }
    void setPan(f32 value) { pan = value; }
    void setPitch(f32 octaves) { pitchOffset = octaves; }
    const Vec3& setPosition(const Vec3& value);
    void setMinDistance(f32 value);
    void setMaxDistance(f32 value);
    // A loop that is still running is stopped first; the update returns the instance to the pool
    // once it has ended.
    void release();

    void applyVolume();
    void applyPosition();
    void applyFrequency();
    void applyRolloff();
    void update();

    // Gain of roll-off point trunc(p * 0.01), p in 0 .. 10099; the curve is rebuilt first when a
    // distance changed.
    f32 gainAtPoint(f32 p);
    void rebuildRolloff();

    AudioLink<SoundInstance> link{this};
    const SoundDefinition* sample = nullptr; // in resource data; not owned
    AudioBus* bus = nullptr;                 // not owned
    sound::Sound* sound = nullptr;           // the user sound; null when there is none
    sound::Channel channel;                  // none when not sounding
    SoundVoice* owner = nullptr;             // the voice holding the instance, told when it is taken away
    u8 is3D = 0;
    u8 looped = 0;
    u8 playing = 0;
    u8 stopped = 0;
    u8 paused = 0;
    u8 counted = 0; // the instance is counted on its buses' playing counts
    f32 volumeOffset = 0.0f;
    f32 pairLevelA = 0.0f;
    f32 pairLevelB = 0.0f;
    f32 pan = 0.0f;
    f32 pitchOffset = 0.0f;
    u8 positionDirty = 0;
    Vec3 position = {0.0f, 0.0f, 0.0f};
    sound::Vector rolloff[kRolloffPoints] = {};
    u8 distanceDirty = 0;
    f32 minDistance = 1.0f;
    f32 maxDistance = 100.0f;
    u8 releaseWhenDone = 0;

private:
    void countOnBuses(bool on);
    void resetForUse();
};

// 10^(min(decibels, 0) / 20): a linear gain of at most 1.
f32 decibelsToGain(f32 decibels);
// The gain of roll-off point trunc(p * 0.01) as the curve stands; p outside 0 .. 10099 reads the
// nearest end of the curve.
f32 rolloffGainAtPoint(const SoundInstance& instance, f32 p);
// Stores the number of active instances into out and returns it.
int activeSoundCount(int* out);
constexpr int soundInstanceCapacity()
{
    return kSoundInstanceCount;
}
