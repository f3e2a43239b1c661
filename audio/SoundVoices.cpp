/*
 * Turns the wishes recorded on pooled voices into calls on sound instances. Setters, play, stop,
 * pause and release mostly store values and set state bits; the frame task then runs
 * SoundVoices::update, where each active voice acquires, configures, starts or gives back its
 * instance. The voices share one module state: the active and free lists, the starts recorded in
 * the current update and the flag that holds back new sounds. The task and the release observer
 * work only while voices are active: start sets them going with the first voice, and they lapse
 * once an update leaves the list empty.
 */
#include "audio/SoundVoices.h"

#include "audio/AudioClock.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundInstance.h"
#include "audio/SoundSystem.h"
#include "core/Memory.h"
#include "core/ReleaseHandle.h"
#include "core/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace {

constexpr f32 kSilentDecibels = -100.0f;
constexpr f32 kShortestFade = 0.01f; // seconds; shorter fades jump

class VoiceReleaseObserver final : public ReleaseObserver {
public:
    bool mayFinishRelease(ReleaseHandle& handle) override;
};

class VoiceUpdateTask final : public Task {
public:
    VoiceUpdateTask() : Task(Scheduler::instance(), kSoundVoicesTaskGroup), created(audioClockNow()) {}

    void run() override;
    // Queued from idle: the first update measures from now, not from the last run before the
    // idle time, so that pending delays and fades do not jump.
    void wake()
    {
        previousElapsed = audioSecondsSince(&created);
        scheduleNow();
    }

    u64 created;
    f64 previousElapsed = 0.0;
};

struct VoiceModule {
    AudioList<SoundVoice> activeList;
    AudioList<SoundVoice> freeList;
    SoundVoice* voices[kSoundVoiceCount] = {};
    VoiceReleaseObserver observer;
    AudioBusLink globalLink;
    VoiceUpdateTask* task = nullptr;
    const SoundDefinition* startRecord[kMaxStartsPerUpdate] = {};
    int startCount = 0;
    bool poolCreated = false;
    bool ignoreNewSounds = false;
};

VoiceModule& module()
{
    static VoiceModule voices;
    return voices;
}

VoiceUpdateTask& updateTask()
{
    VoiceModule& voices = module();
    if (!voices.task)
        voices.task = new VoiceUpdateTask;
    return *voices.task;
}

// Stops each playing voice whose definition lies in the handle's data and answers false if it
// stopped one. Since stop makes isPlaying false at once, a voice delays the release only on that
// call.
bool VoiceReleaseObserver::mayFinishRelease(ReleaseHandle& handle)
{
    bool none = true;
    for (SoundVoice* voice = module().activeList.first(); voice;
         voice = module().activeList.after(voice->link)) {
        if (handle.contains(voice->definition) && voice->isPlaying()) {
            voice->envelope[3] = 0; // no release tail: the data are going
            voice->stop();
            none = false;
        }
    }
    return none;
}

// Queues itself again only while voices remain; after that it stays idle until start wakes it for
// the next first voice.
void VoiceUpdateTask::run()
{
    SoundVoices::update();
    if (!module().activeList.empty())
        scheduleAt(scheduler->currentTick + 1);
}

int countRecorded(const SoundDefinition* definition)
{
    const VoiceModule& voices = module();
    return int(std::count(voices.startRecord, voices.startRecord + voices.startCount, definition));
}

f32 distanceSquared(const Vec3& a, const Vec3& b)
{
    return vec3LengthSq(a - b);
}

} // namespace

// SoundVoice

SoundVoice::SoundVoice() = default;

SoundVoice::~SoundVoice()
{
    link.unlink();
}

// Puts a recycled voice back to its defaults. The channel pointer is simply cleared, so the voice
// must already have given its instance back, as update and destroyAll do before the voice reaches
// the free list.
void SoundVoice::reset(const SoundDefinition* newDefinition, AudioBus* newBus, u32 flags)
{
    definition = newDefinition;
    bus = newBus;
    state = 0;
    if (flags & kVoiceFlag3D)
        state |= VOICE_3D;
    if (flags & kVoiceFlagLooping)
        state |= VOICE_LOOPING;
    if (flags & kVoiceFlagMuteInsideMin)
        state |= VOICE_MUTE_INSIDE_MIN;
    startDelay = -1.0f;
    std::fill(envelope, envelope + 4, 0u);
    volume = pitch = pan = 0.0f;
    position = velocity = Vec3{0.0f, 0.0f, 0.0f};
    minDistance = 15.0f;
    maxDistance = 100.0f;
    fadeInTime = 0.25f;
    fadeOutTime = 1.0f;
    fadeLevel = 1.0f;
    channel = nullptr;
    serial += 1;
}

void SoundVoice::setEnvelope(u32 attack, u32 decay, u32 sustain, u32 releaseValue)
{
    envelope[0] = attack;
    envelope[1] = decay;
    envelope[2] = sustain;
    envelope[3] = releaseValue;
    state |= VOICE_ENVELOPE_CHANGED;
}

void SoundVoice::getEnvelope(u32* out) const
{
    std::copy(envelope, envelope + 4, out);
}

void SoundVoice::setVolume(f32 decibels)
{
    volume = std::clamp(decibels, kSilentDecibels, 0.0f);
    state |= VOICE_VOLUME_CHANGED;
}

void SoundVoice::setPitch(f32 octaves)
{
    pitch = octaves;
    state |= VOICE_PITCH_CHANGED;
}

void SoundVoice::setPan(f32 value)
{
    pan = std::clamp(value, -1.0f, 1.0f);
    state |= VOICE_PAN_CHANGED;
}

void SoundVoice::setMinDistance(f32 value)
{
    minDistance = value > 0.0f ? value : 0.0f;
    state |= VOICE_MIN_DISTANCE_CHANGED;
}

void SoundVoice::setMaxDistance(f32 value)
{
    maxDistance = value > 0.0f ? value : 0.0f;
    state |= VOICE_MAX_DISTANCE_CHANGED;
}

void SoundVoice::setPosition(const Vec3& value)
{
    position = value;
    state |= VOICE_POSITION_CHANGED;
}

void SoundVoice::setVelocity(const Vec3& value)
{
    velocity = value;
    state |= VOICE_VELOCITY_CHANGED;
}

void SoundVoice::play(f32 delay)
{
    // A negative delay would never count down and would keep the voice waiting for good.
    startDelay = delay > 0.0f ? delay : 0.0f;
    // Dropping a stop that was not yet carried out lets the voice sound on; a voice already
    // playing is not restarted.
    state &= ~(VOICE_START_REQUESTED | VOICE_STOP_REQUESTED);
}

void SoundVoice::playNow()
{
    state |= VOICE_START_REQUESTED;
    state &= ~VOICE_STOP_REQUESTED;
    startDelay = -1.0f;
}

// Takes effect at the next update at the earliest; the instance sounds until then, though
// isPlaying already answers false.
void SoundVoice::stop()
{
    state |= VOICE_STOP_REQUESTED;
    state &= ~VOICE_START_REQUESTED;
    startDelay = -1.0f;
}

// Tells whether the voice wants to sound, not whether it is heard: a pending delay and a loop out
// of range without an instance both count. Comparing exactly with -1 works because a pending delay
// stays at 0 or above between updates.
bool SoundVoice::isPlaying() const
{
    if (state & VOICE_STOP_REQUESTED)
        return false;
    return startDelay != -1.0f || (state & (VOICE_START_REQUESTED | VOICE_PLAYING)) != 0;
}

void SoundVoice::pause()
{
    state |= VOICE_PAUSED;
}

void SoundVoice::resume()
{
    state &= ~VOICE_PAUSED;
}

void SoundVoice::release()
{
    state |= VOICE_RELEASE;
}

void SoundVoice::releaseInstance()
{
    if (channel)
        releaseChannel();
}

// Compares squared distances to save the square root. With the defaults of 15 and 100, a voice at
// 50 is audible (2500 < 10000), one at exactly 100 is not, and one at 10 is silent if the mute
// flag is set (100 < 225).
bool SoundVoice::isAudible() const
{
    if (!is3D())
        return true;
    const f32 d2 = distanceSquared(position, *SoundSystem::listenerPosition());
    if (isMutedInsideMinDistance() && d2 < minDistance * minDistance)
        return false;
    return d2 < maxDistance * maxDistance;
}

// Moves fadeLevel by dt over the fade time. With a dt of 0.05 and the default times, a fade in
// gains 0.2 per update and takes about 5 updates; a fade out loses 0.05 and takes about 20. A
// finished fade returns early, so the volume is not sent again needlessly.
void SoundVoice::updateDistanceFade(f32 dt)
{
    if (isAudible()) {
        if (fadeLevel >= 1.0f)
            return;
        fadeLevel = fadeInTime <= kShortestFade ? 1.0f : std::min(1.0f, fadeLevel + dt / fadeInTime);
    } else {
        if (fadeLevel <= 0.0f)
            return;
        fadeLevel = fadeOutTime <= kShortestFade ? 0.0f : std::max(0.0f, fadeLevel - dt / fadeOutTime);
    }
    state |= VOICE_VOLUME_CHANGED;
}

// Adds the fade in decibels: a level of 0.5 takes off about 6 dB. The floor of 0.0001 limits the
// cut to 80 dB, since the logarithm of 0 is minus infinity.
f32 SoundVoice::volumeWithFade() const
{
    if (fadeLevel >= 1.0f)
        return volume;
    return volume + 20.0f * std::log10(std::max(fadeLevel, 0.0001f));
}

bool SoundVoice::acquireChannel()
{
    channel = SoundInstance::acquire(bus, definition, isLooping(), is3D());
    if (channel)
        channel->owner = this;
    return channel != nullptr;
}

void SoundVoice::releaseChannel()
{
    channel->release();
    channel->owner = nullptr;
    channel = nullptr;
}

// Sets everything on the instance and starts it; a start that does not sound gives it back.
void SoundVoice::configureChannel(bool)
{
    channel->setEnvelope(envelope[0], envelope[1], envelope[2], envelope[3]);
    channel->setVolume(volumeWithFade());
    channel->setPitch(pitch);
    if (is3D()) {
        channel->setMinDistance(minDistance);
        channel->setMaxDistance(maxDistance);
        channel->setPosition(position);
    } else {
        channel->setPan(pan);
    }
    if (channel->isPaused())
        channel->resume();
    channel->start();
    // A failed start ends the voice, loops included: without the playing bit the next update does
    // not try again.
    if (!channel->isPlaying()) {
        releaseChannel();
        state &= ~VOICE_PLAYING;
    }
    state &= ~kVoiceChangedBits;
}

void SoundVoice::sendChanges()
{
    if (state & VOICE_ENVELOPE_CHANGED)
        channel->setEnvelope(envelope[0], envelope[1], envelope[2], envelope[3]);
    if (state & VOICE_PAN_CHANGED)
        channel->setPan(pan);
    if (state & VOICE_MIN_DISTANCE_CHANGED)
        channel->setMinDistance(minDistance);
    if (state & VOICE_MAX_DISTANCE_CHANGED)
        channel->setMaxDistance(maxDistance);
    if (state & VOICE_POSITION_CHANGED)
        channel->setPosition(position);
    if (state & VOICE_VOLUME_CHANGED)
        channel->setVolume(volumeWithFade());
    if (state & VOICE_PITCH_CHANGED)
        channel->setPitch(pitch);
}

// Gives up the instance of a voice that cannot be heard. A one-shot ends here; a loop keeps its
// playing bit and so can take a new instance in a later update.
void SoundVoice::dropChannel()
{
    if (channel) {
        channel->stop();
        if (channel->isPaused())
            channel->resume();
        releaseChannel();
    }
    if (!isLooping())
        state &= ~VOICE_PLAYING;
    state &= ~kVoiceChangedBits;
}

// Handles the stop request, delay, start request and pause in that order, then either sounds or
// winds down. A stop first only clears the playing bit; the instance itself is stopped near the
// end, where voices that are not playing arrive.
void SoundVoice::update(f32 dt)
{
    VoiceModule& voices = module();
    if (state & VOICE_STOP_REQUESTED)
        state &= ~(VOICE_STOP_REQUESTED | VOICE_PLAYING);
    // The delay stands still during a pause. A delay of 0.5 with a dt of 0.2 leaves 0.3, then 0.1,
    // and starts the sound in the third update.
    if (startDelay >= 0.0f && !isPaused()) {
        startDelay -= dt;
        if (startDelay <= 0.0f) {
            state |= VOICE_START_REQUESTED;
            startDelay = -1.0f;
        }
    }
    // While new sounds are ignored the request bit stays set, so a voice that has not been
    // released can start later.
    if ((state & VOICE_START_REQUESTED) && !voices.ignoreNewSounds) {
        if (state & VOICE_PLAYING) {
            state &= ~VOICE_START_REQUESTED;
        } else {
            // An audible sound starts at full level without a fade in. An inaudible loop starts at
            // 0 and fades in later; an inaudible one-shot ends further down without sounding.
            fadeLevel = isAudible() ? 1.0f : 0.0f;
            // Loops and inaudible starts are not refused by this test, but they are recorded and
            // so count against later one-shots of the definition.
            if (fadeLevel >= 1.0f && !isLooping() && countRecorded(definition) >= 2) {
                state &= ~VOICE_START_REQUESTED; // a third start of one sound in one update
            } else if (voices.startCount < kMaxStartsPerUpdate) {
                // When the record is full this branch is skipped and the request stays set, so an
                // unreleased voice tries again next update.
                voices.startRecord[voices.startCount++] = definition;
                state &= ~VOICE_START_REQUESTED;
                state |= VOICE_PLAYING;
            }
        }
    }
    // A paused voice goes no further: its fade stands still, its changed bits wait and it cannot
    // return to the pool until resume.
    if (isPaused()) {
        if (channel && !channel->isPaused())
            channel->pause();
        return;
    }
    if (state & VOICE_PLAYING) {
        // A voice out of range keeps its instance until the fade out has reached 0; a volume of
        // -100 gives it up at once.
        if (volume <= kSilentDecibels || (fadeLevel <= 0.0f && !isAudible())) {
            dropChannel();
            return;
        }
        // The instance ended by itself. That finishes a one-shot, while a loop is set up and
        // started again on the same instance.
        if (channel && !channel->isPlaying()) {
            if (!isLooping()) {
                releaseChannel();
                state &= ~VOICE_PLAYING;
                return;
            }
            configureChannel(false);
            return;
        }
        if (channel) {
            // The fade comes first because it may mark the volume as changed, which sendChanges
            // then sends in the same update.
            if (is3D())
                updateDistanceFade(dt);
            sendChanges();
            if (channel->isPaused())
                channel->resume();
            state &= ~kVoiceChangedBits;
            return;
        }
        // A voice that gets no instance ends here, even a loop; it does not wait for one.
        if (!acquireChannel()) {
            state &= ~VOICE_PLAYING;
            return;
        }
        configureChannel(true);
        return;
    }
    if (channel) {
        if (channel->isPaused())
            channel->resume();
        channel->stop();
        releaseChannel();
    }
    state &= ~kVoiceChangedBits;
    // Reached only with the playing bit clear and no pause. Clearing the definition makes inUse
    // false, so old handles no longer find the voice.
    if (state & VOICE_RELEASE) {
        definition = nullptr;
        SoundVoices::returnToPool(this);
    }
}

// SoundVoices

void SoundVoices::createPool()
{
    VoiceModule& voices = module();
    if (voices.poolCreated)
        return;
    for (int i = 0; i < kSoundVoiceCount; ++i) {
        // Built by placement new in raw memory, so destroyAll must call the destructor itself and
        // then memFree.
        SoundVoice* voice = new (memAllocZeroed(u32(sizeof(SoundVoice)))) SoundVoice;
        voice->index = i;
        voices.voices[i] = voice;
        voices.freeList.append(voice->link);
    }
    voices.poolCreated = true;
}

void SoundVoices::destroyAll()
{
    VoiceModule& voices = module();
    // Appending to the free list takes the link out of the active list, which is what ends this
    // loop.
    while (SoundVoice* voice = voices.activeList.first()) {
        if (voice->channel) {
            voice->channel->forceStop();
            voice->releaseChannel();
        }
        voice->definition = nullptr;
        voices.freeList.append(voice->link);
    }
    for (SoundVoice*& voice : voices.voices) {
        if (!voice)
            continue;
        voice->~SoundVoice();
        memFree(voice);
        voice = nullptr;
    }
    voices.observer.unlinkObserver();
    delete voices.task;
    voices.task = nullptr;
    voices.startCount = 0;
    voices.ignoreNewSounds = false;
    voices.poolCreated = false;
}

bool SoundVoices::poolCreated()
{
    return module().poolCreated;
}

SoundVoice* SoundVoices::start(AudioBus* bus, const SoundDefinition* definition, u32 flags)
{
    VoiceModule& voices = module();
    if (!SoundSystem::system() || !definition || voices.ignoreNewSounds)
        return nullptr;
    createPool();
    if (!bus)
        bus = AudioBus::get(int(flags & kVoiceFlagBusMask));
    if ((flags & kVoiceFlag3D) && !definition->allows3D())
        return nullptr;
    if (voices.freeList.empty())
        return nullptr;
    // Must be tested before the append below: only the step from empty to non-empty wakes the task
    // and adds the observer, which update removes again.
    if (voices.activeList.empty()) {
        updateTask().wake();
        addGlobalReleaseObserver(&voices.observer);
    }
    SoundVoice* voice = voices.freeList.first();
    voice->reset(definition, bus, flags);
    voices.activeList.append(voice->link);
    return voice;
}

SoundVoice* SoundVoices::startAt(AudioBus* bus, const SoundDefinition* definition, u32 flags,
                                 const Vec3& position, f32 delay)
{
    SoundVoice* voice = start(bus, definition, flags);
    if (!voice)
        return nullptr;
    if (voice->is3D())
        voice->setPosition(position);
    voice->play(delay);
    return voice;
}

// Releasing at once is possible because release only sets a bit. Setters still work before the
// next update, but the pointer should not be kept: the voice may be handed out again.
SoundVoice* SoundVoices::playOneShot(AudioBus* bus, const SoundDefinition* definition, u32 flags,
                                     const Vec3& position)
{
    SoundVoice* voice = startAt(bus, definition, flags, position, 0.0f);
    if (voice)
        voice->release();
    return voice;
}

// Only sets bits, so the list does not change during the walk. Voices that are not playing are
// skipped and thus not released either.
void SoundVoices::stopAll(bool release)
{
    for (SoundVoice* voice = firstActive(); voice; voice = nextActive(voice)) {
        if (!voice->isPlaying())
            continue;
        voice->stop();
        if (release)
            voice->release();
    }
}

bool SoundVoices::isAnySoundPlaying()
{
    for (SoundVoice* voice = firstActive(); voice; voice = nextActive(voice))
        if (voice->isPlaying())
            return true;
    return false;
}

// Counts active voices whether or not they play, since they still point at their definition. With
// start 1000 and size 100, 1099 is in use and 1100 is not; testing the lower bound first keeps the
// unsigned subtraction from wrapping.
bool SoundVoices::isDataInUse(const void* start, u32 size)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    for (SoundVoice* voice = firstActive(); voice; voice = nextActive(voice)) {
        const auto at = reinterpret_cast<std::uintptr_t>(voice->definition);
        if (at >= begin && at - begin < size)
            return true;
    }
    return false;
}

void SoundVoices::pauseBus(const AudioBus* bus)
{
    for (SoundVoice* voice = firstActive(); voice; voice = nextActive(voice))
        if (!bus || voice->bus == bus)
            voice->pause();
}

void SoundVoices::resumeBus(const AudioBus* bus)
{
    for (SoundVoice* voice = firstActive(); voice; voice = nextActive(voice))
        if (!bus || voice->bus == bus)
            voice->resume();
}

void SoundVoices::setIgnoreNewSounds(bool flag)
{
    module().ignoreNewSounds = flag;
}

bool SoundVoices::ignoringNewSounds()
{
    return module().ignoreNewSounds;
}

void SoundVoices::update()
{
    VoiceModule& voices = module();
    VoiceUpdateTask& task = updateTask();
    const f64 elapsed = audioSecondsSince(&task.created);
    const f32 dt = f32(elapsed - task.previousElapsed);
    task.previousElapsed = elapsed;
    voices.startCount = 0;
    for (SoundVoice* voice = voices.activeList.first(); voice;) {
        // Read before the update, which may move the voice to the free list and so change its
        // neighbours.
        SoundVoice* next = voices.activeList.after(voice->link);
        voice->update(dt);
        voice = next;
    }
    if (voices.activeList.empty())
        voices.observer.unlinkObserver();
}

void SoundVoices::returnToPool(SoundVoice* voice)
{
    module().freeList.append(voice->link);
}

SoundVoice* SoundVoices::firstActive()
{
    return module().activeList.first();
}

SoundVoice* SoundVoices::nextActive(const SoundVoice* voice)
{
    return module().activeList.after(voice->link);
}

int SoundVoices::activeCount()
{
    return module().activeList.count();
}

int SoundVoices::freeCount()
{
    return module().freeList.count();
}

bool SoundVoices::isUpdateQueued()
{
    return module().task && module().task->isQueued();
}

AudioBusLink& SoundVoices::globalLink()
{
    return module().globalLink;
}

void* SoundVoices::handleOf(const SoundVoice* voice)
{
    if (!voice)
        return nullptr;
    // The low byte holds index + 1, at most 192, so voice 0 does not depend on its serial for a
    // non-null handle. Index 4 with serial 3 gives 5 | 0x300 = 0x305.
    const std::uintptr_t value = std::uintptr_t(voice->index + 1) | std::uintptr_t(voice->serial) << 8;
    return reinterpret_cast<void*>(value);
}

// Undoes the packing: 0x305 gives index 4 and serial 3. Null gives index -1 and is refused, as are
// indices past the pool and voices of a destroyed pool.
SoundVoice* SoundVoices::fromHandle(const void* handle)
{
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    const int index = int(value & 0xFF) - 1;
    VoiceModule& voices = module();
    if (index < 0 || index >= kSoundVoiceCount || !voices.voices[index])
        return nullptr;
    SoundVoice* voice = voices.voices[index];
    if (!voice->inUse() || voice->serial != u32(value >> 8))
        return nullptr;
    return voice;
}
