/*
 * Copies a definition's samples into a sound of the output layer and steers the channel that plays
 * it. An instance goes from the free list through acquire and start to the active list, where
 * update pushes its settings to the channel each tick. Stopping is done in two steps: the stop
 * calls set a flag, and only update clears the playing flag, which it does once the channel is
 * silent. After release the same update hands the instance back, so updateAll has to keep running
 * for instances to be reused.
 */
#include "audio/SoundInstance.h"

#include "audio/AudioBus.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundSystem.h"
#include "audio/SoundVoices.h"
#include "core/DebugOption.h"
#include "core/ReleaseHandle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// 20 log10(sqrt(0.5)): each side level of a fresh instance.
constexpr f32 kHalfPowerDecibels = -3.0103f;
// Values of "sound/3d falloff style".
constexpr s32 kFalloffLinear = 0;
constexpr s32 kFalloffCustom = 1;

// An instance sits in one of the two lists through its single link. The code relies on append
// taking a link out of the list it was in: nothing here unlinks explicitly, and resetPool would
// otherwise never end.
struct InstancePool {
    InstancePool()
    {
        for (SoundInstance& instance : instances)
            freeList.append(instance.link);
    }

    SoundInstance instances[kSoundInstanceCount];
    AudioList<SoundInstance> freeList;
    AudioList<SoundInstance> activeList;
    int active = 0;
};

InstancePool& pool()
{
    static InstancePool instances;
    return instances;
}

// The option is looked up once, but its value is read on each call, so a changed style reaches
// sounds created afterwards.
s32 falloffStyle()
{
    static DebugOption* option = findDebugOption("sound/3d falloff style");
    return option ? option->value : kFalloffLinear;
}

// A style other than the two known values adds no roll-off flag and leaves the choice to the
// output layer.
u32 soundMode(bool is3D, bool looping)
{
    u32 mode = (is3D ? sound::MODE_3D : sound::MODE_2D) | sound::MODE_3D_WORLDRELATIVE | sound::MODE_OPENUSER;
    const s32 style = falloffStyle();
    if (style == kFalloffLinear)
        mode |= sound::MODE_3D_LINEARROLLOFF;
    else if (style == kFalloffCustom)
        mode |= sound::MODE_3D_CUSTOMROLLOFF;
    if (looping)
        mode |= sound::MODE_LOOP_NORMAL;
    return mode;
}

sound::Sound* createUserSound(const SoundDefinition& definition, bool is3D, bool looping)
{
    sound::System* system = SoundSystem::system();
    sound::SoundInfo info{};
    info.length = definition.dataLength;
    info.channels = definition.channelCount;
    // The definition's rate is unsigned while the field is signed, so a stored -1, read as
    // 4294967295, is capped at 2147483647 instead of turning negative again.
    info.defaultFrequency = s32(std::min<u32>(definition.frequency(), 0x7FFFFFFF));
    info.format = definition.isSixteenBit() ? sound::FORMAT_PCM16 : sound::FORMAT_PCM8;
    sound::Sound* created = nullptr;
    if (system->createSound(soundMode(is3D, looping), info, &created) != sound::RESULT_OK)
        return nullptr;
    void* first = nullptr;
    void* second = nullptr;
    u32 firstLength = 0, secondLength = 0;
    // The lock may hand out the range in two pieces; the second then continues in the source where
    // the first ended.
    if (created->lock(0, info.length, &first, &second, &firstLength, &secondLength) == sound::RESULT_OK) {
        std::memcpy(first, definition.samples(), firstLength);
        if (second)
            std::memcpy(second, definition.samples() + firstLength, secondLength);
        created->unlock(first, second, firstLength, secondLength);
    }
    return created;
}

sound::Vector toVector(const Vec3& v)
{
    return sound::Vector{v.x, v.y, v.z};
}

} // namespace

// The caller sets the owner afterwards, since resetForUse clears it. The instance stays active,
// even if it never plays, until release is called and an update follows.
SoundInstance* SoundInstance::acquire(AudioBus* bus, const SoundDefinition* definition, bool looping,
                                      bool is3D)
{
    InstancePool& instances = pool();
    if (!SoundSystem::system() || !definition || instances.freeList.empty())
        return nullptr;
    SoundInstance* instance = instances.freeList.first();
    instance->resetForUse();
    instance->bus = bus;
    instance->sample = definition;
    instance->looped = looping ? 1 : 0;
    instance->is3D = is3D ? 1 : 0;
    instance->sound = createUserSound(*definition, is3D, looping);
    instances.activeList.append(instance->link);
    instances.active += 1;
    return instance;
}

// Leaves the bus, sample, sound and the 3D and loop flags to acquire. Both dirty flags start set
// because the roll-off array still holds the previous user's curve and the new channel has no
// position yet.
void SoundInstance::resetForUse()
{
    channel = sound::Channel{};
    owner = nullptr;
    playing = stopped = paused = counted = 0;
    releaseWhenDone = 0;
    volumeOffset = 0.0f;
    pitchOffset = 0.0f;
    pan = 0.0f;
    pairLevelA = pairLevelB = kHalfPowerDecibels;
    minDistance = 1.0f;
    maxDistance = 100.0f;
    position = Vec3{0.0f, 0.0f, 0.0f};
    positionDirty = 1;
    distanceDirty = 1;
}

void SoundInstance::updateAll()
{
    InstancePool& instances = pool();
    for (SoundInstance* instance = instances.activeList.first(); instance;) {
        // The successor is read first because update may move this instance to the free list, and
        // the walk would then continue there.
        SoundInstance* next = instances.activeList.after(instance->link);
        instance->update();
        instance = next;
    }
}

int SoundInstance::activeCount()
{
    return pool().active;
}

SoundInstance* SoundInstance::firstActive()
{
    return pool().activeList.first();
}

SoundInstance* SoundInstance::nextActive() const
{
    return pool().activeList.after(link);
}

// A stopped instance still counts as playing until the next update, so a repeated call keeps
// answering false until that update has run.
bool SoundInstance::stopInstancesIn(const ReleaseHandle& handle, bool release)
{
    bool none = true;
    for (SoundInstance* instance = firstActive(); instance;) {
        SoundInstance* next = instance->nextActive();
        if (instance->isPlaying() && handle.contains(instance->sample)) {
            instance->forceStop();
            if (release) {
                instance->release();
                if (instance->owner)
                    instance->owner->channel = nullptr; // the voice must not reach it again
                instance->owner = nullptr;
            }
            none = false;
        }
        instance = next;
    }
    return none;
}

// The order matters: the channel stops before its sound is released, and the bus count and the
// owner are settled before resetForUse wipes the fields they depend on.
void SoundInstance::resetPool()
{
    InstancePool& instances = pool();
    while (SoundInstance* instance = instances.activeList.first()) {
        if (instance->channel)
            instance->channel.stop();
        if (instance->sound)
            instance->sound->release();
        instance->sound = nullptr;
        instance->countOnBuses(false);
        if (instance->owner)
            instance->owner->channel = nullptr;
        instance->resetForUse();
        instances.freeList.append(instance->link);
    }
    instances.active = 0;
}

void SoundInstance::setEnvelope(u32, u32, u32, u32) {}

// The counted flag pairs each +1 with one -1, so callers may repeat a call without skewing the
// bus.
void SoundInstance::countOnBuses(bool on)
{
    if (bool(counted) == on || !bus)
        return;
    bus->addPlaying(on ? 1 : -1);
    counted = on ? 1 : 0;
}

void SoundInstance::start()
{
    if (playing || !sound)
        return;
    playing = 1;
    u32 mode = 0;
    sound->getMode(&mode);
    if (paused)
        return;
    sound->setMode(looped ? mode | sound::MODE_LOOP_NORMAL : mode);
    // The channel is opened paused so that nothing is heard at default volume, pitch or position
    // before the values below are applied.
    if (SoundSystem::system()->playSound(sound, true, &channel) != sound::RESULT_OK)
        return; // marked playing without a channel: the next update finds it ended
    applyVolume();
    applyFrequency();
    applyPosition();
    if (is3D)
        channel.set3DMinMaxDistance(minDistance, maxDistance);
    channel.setPaused(false);
    countOnBuses(true);
}

// During a pause only the request is recorded; update carries it out after resume or release. The
// playing flag stays set until then.
void SoundInstance::stop()
{
    if (!playing)
        return;
    stopped = 1;
    if (!paused) {
        if (channel)
            channel.stop();
        channel = sound::Channel{};
    }
}

void SoundInstance::forceStop()
{
    if (!playing)
        return;
    // Ending the pause here lets the next update stop the channel, without waiting for a resume.
    if (paused) {
        paused = 0;
        stopped = 1;
        return;
    }
    if (channel)
        channel.stop();
    channel = sound::Channel{};
    stopped = 1;
}

void SoundInstance::pause()
{
    if (paused)
        return;
    paused = 1;
    if (playing) {
        if (channel)
            channel.setPaused(true);
        countOnBuses(false);
    }
}

void SoundInstance::resume()
{
    if (!paused)
        return;
    paused = 0;
    // With a stop pending the channel stays paused, so no fragment is heard before update ends it.
    if (playing && !stopped) {
        if (channel) {
            channel.setPaused(false);
            countOnBuses(true);
        }
    }
}

// The louder side becomes the volume and the pair keeps the differences: -6 and -9 give a volume
// of -6 with levels 0 and -3.
void SoundInstance::setVolumePair(f32 a, f32 b)
{
    const f32 m = std::max(a, b);
    volumeOffset = m;
    pairLevelA = a - m;
    pairLevelB = b - m;
}

const Vec3& SoundInstance::setPosition(const Vec3& value)
{
    position = value;
    positionDirty = 1;
    return position;
}

void SoundInstance::setMinDistance(f32 value)
{
    minDistance = value;
    distanceDirty = 1;
}

void SoundInstance::setMaxDistance(f32 value)
{
    maxDistance = value;
    distanceDirty = 1;
}

void SoundInstance::release()
{
    // A loop never ends by itself, so it would hold its pool place forever; a one-shot is left to
    // play out.
    if (looped && !stopped)
        stop();
    releaseWhenDone = 1;
}

// Runs each tick because the bus volume can change as well as the instance's. The sum is capped at
// 0 dB: a bus at -4 with an offset of +6 plays at 0, not +2.
void SoundInstance::applyVolume()
{
    const f32 decibels = std::min(AudioBus::effectiveVolume(bus) + volumeOffset, 0.0f);
    if (channel) {
        channel.setVolume(decibelsToGain(decibels));
        if (!is3D)
            channel.setPan(pan);
    }
}

void SoundInstance::applyPosition()
{
    if (!is3D || !positionDirty)
        return;
    if (channel) {
        const sound::Vector p = toVector(position);
        channel.set3DAttributes(&p, nullptr);
    }
    positionDirty = 0;
}

void SoundInstance::applyFrequency()
{
    const f32 octaves = AudioBus::effectivePitch(bus) + pitchOffset;
    // Each octave doubles the rate: 22050 Hz at +1 becomes 44100, at -1 it becomes 11025. The
    // result is rounded to whole hertz.
    const f64 frequency = std::round(std::exp2(f64(octaves)) * f64(sample ? sample->frequency() : 0u));
    if (channel)
        channel.setFrequency(f32(frequency));
}

void SoundInstance::applyRolloff()
{
    if (!is3D)
        return;
    if (distanceDirty) {
        rebuildRolloff();
        distanceDirty = 0;
    }
    if (channel)
        channel.set3DCustomRolloff(rolloff, kRolloffPoints);
}

// Point i lies i hundredths of the way from minimum to maximum distance, with gain (1 - i /
// 100)^8. With distances 1 and 100 the step is 0.99, so point 50 lies at 50.5 with a gain of about
// 0.0039.
void SoundInstance::rebuildRolloff()
{
    const f32 step = (maxDistance - minDistance) * 0.01f;
    f32 t = 1.0f;
    for (int i = 0; i < kRolloffPoints - 1; ++i) {
        const f32 t2 = t * t;
        const f32 t4 = t2 * t2;
        rolloff[i] = sound::Vector{minDistance + f32(i) * step, t4 * t4, 0.0f};
        t -= 0.01f; // in single precision: t drifts a little from 1 - i / 100, and is meant to
    }
    // Set apart from the loop so that the curve ends exactly at the maximum distance with gain 0,
    // whatever t has drifted to.
    rolloff[kRolloffPoints - 1] = sound::Vector{maxDistance, 0.0f, 0.0f};
}

void SoundInstance::update()
{
    // A stop that a pause held back, once the pause is over or the owner has let go.
    if (playing && stopped && (!paused || releaseWhenDone)) {
        if (channel)
            channel.stop();
        channel = sound::Channel{};
        paused = 0;
    }
    // An instance stopped just above passes through here with an empty channel, which reads as
    // ended, so stop and release can complete in one update.
    if (playing && !paused) {
        applyVolume();
        applyFrequency();
        applyPosition();
        applyRolloff();
        bool still = false;
        if (channel)
            channel.isPlaying(&still);
        if (!still) {
            playing = 0;
            stopped = 0;
            countOnBuses(false);
            channel = sound::Channel{};
        }
    }
    // Also catches an instance that was never started, or whose sound could not be created.
    if (releaseWhenDone && !playing) {
        if (sound)
            sound->release();
        sound = nullptr;
        channel = sound::Channel{};
        owner = nullptr;
        releaseWhenDone = 0;
        pool().freeList.append(link);
        pool().active -= 1;
    }
}

f32 SoundInstance::gainAtPoint(f32 p)
{
    // Clearing the flag loses nothing for the channel, since applyRolloff sends the curve on each
    // tick, rebuilt or not.
    if (distanceDirty) {
        rebuildRolloff();
        distanceDirty = 0;
    }
    return rolloffGainAtPoint(*this, p);
}

// For example, -20 dB gives 0.1, and +6 dB gives 1.
f32 decibelsToGain(f32 decibels)
{
    return std::pow(10.0f, std::min(decibels, 0.0f) / 20.0f);
}

f32 rolloffGainAtPoint(const SoundInstance& instance, f32 p)
{
    const f32 point = std::trunc(p * 0.01f);
    // The clamp happens before the conversion so that a huge value cannot overflow the int; a NaN
    // fails the comparison and reads point 0. A p of 5050 reads point 50.
    const int index = point >= 0.0f ? int(std::min(point, f32(kRolloffPoints - 1))) : 0;
    return instance.rolloff[index].y;
}

int activeSoundCount(int* out)
{
    *out = SoundInstance::activeCount();
    return *out;
}
