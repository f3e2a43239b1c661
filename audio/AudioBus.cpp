/*
 * Sums client offsets on a two-level bus tree held in static storage. Clients change a bus only by
 * differences through their contributions, while readers and the playing count walk the parent
 * links up to the master. The root and get functions create the tree on demand, so callers need no
 * set-up step.
 */
#include "audio/AudioBus.h"

#include "audio/ReverbState.h"
#include "audio/SoundVoices.h"

#include <algorithm>

const AudioBusNodeAttribute kAudioBusNodeAttributes[1 + BUS_SPECIAL_EFFECTS + 1] = {
    {"masterVolume", "masterPitch"},         {"sfxVolume", "sfxPitch"},
    {"dialogVolume", "dialogPitch"},         {"musicVolume", "musicPitch"},
    {"backgroundVolume", "backgroundPitch"}, {"specialFxVolume", "specialFxPitch"},
};

namespace {

AudioBus busStorage[1 + kAudioChildBuses];
AudioBus* busTree = nullptr;

} // namespace

void AudioBus::init(AudioBus* newParent)
{
    parent = newParent;
    volume = 0.0f;
    pitch = 0.0f;
    playingCount = 0;
    paused = 0;
    reverbEnabled = 1;
}

void AudioBus::addPlaying(s32 delta)
{
    for (AudioBus* bus = this; bus; bus = bus->parent)
        bus->playingCount += delta;
}

void AudioBus::createTree()
{
    if (busTree)
        return;
    busStorage[0].init(nullptr);
    for (int i = 1; i <= kAudioChildBuses; ++i)
        busStorage[i].init(&busStorage[0]);
    busTree = busStorage;
}

void AudioBus::destroyTree()
{
    busTree = nullptr;
}

AudioBus* AudioBus::root()
{
    createTree();
    return &busTree[0];
}

AudioBus* AudioBus::get(int index)
{
    createTree();
    // Slot 0 is the master, hence the 1 added. Index 2 reads slot 3, while -1 or 9 falls back to
    // slot 1.
    return &busTree[1 + (index >= 0 && index < kAudioChildBuses ? index : BUS_EFFECTS)];
}

f32 AudioBus::effectiveVolume(const AudioBus* bus)
{
    // Decibels add along the path: -6 on a child and -3 on the master give -9.
    f32 sum = 0.0f;
    for (; bus; bus = bus->parent)
        sum += bus->volume;
    return sum;
}

f32 AudioBus::effectivePitch(const AudioBus* bus)
{
    f32 sum = 0.0f;
    for (; bus; bus = bus->parent)
        sum += bus->pitch;
    return sum;
}

void AudioBus::setParent(AudioBus* bus, AudioBus* newParent)
{
    // The count is withdrawn while parent still names the old chain, since addPlaying follows that
    // link. The bus's own count does not change.
    if (bus->parent)
        bus->parent->addPlaying(-bus->playingCount);
    bus->parent = newParent;
    if (newParent)
        newParent->addPlaying(bus->playingCount);
}

void AudioBus::pause(AudioBus* bus)
{
    bus->paused = 1;
    SoundVoices::pauseBus(bus);
}

void AudioBus::resume(AudioBus* bus)
{
    bus->paused = 0;
    SoundVoices::resumeBus(bus);
}

void AudioBus::setReverbEnabled(AudioBus* bus, bool enabled)
{
    bus->reverbEnabled = enabled ? 1 : 0;
    ReverbState::instance().changed = 1;
}

void AudioBusContribution::setVolume(f32 decibels)
{
    // Clamping comes before the comparison, so asking for 1500 when 1000 is stored changes
    // nothing. Going from -10 to -4 adds 6 to the bus.
    const f32 clamped = std::clamp(decibels, -kContributionVolumeLimit, kContributionVolumeLimit);
    if (clamped == volume)
        return;
    if (bus)
        bus->volume += clamped - volume;
    // Stored even without a bus, so that a later attach applies it.
    volume = clamped;
}

void AudioBusContribution::setPitch(f32 octaves)
{
    if (octaves == pitch)
        return;
    if (bus)
        bus->pitch += octaves - pitch;
    pitch = octaves;
}

void AudioBusContribution::attach(AudioBus* newBus)
{
    if (newBus == bus)
        return;
    // Exactly the stored offsets are taken back, so volume and pitch must always match what the
    // bus was given.
    if (bus) {
        bus->volume -= volume;
        bus->pitch -= pitch;
    }
    bus = newBus;
    if (bus) {
        bus->volume += volume;
        bus->pitch += pitch;
    }
}

void AudioBusContribution::detach()
{
    attach(nullptr);
}

AudioBusLink::AudioBusLink()
{
    contributions[0].attach(AudioBus::root());
    for (int i = 0; i < kAudioChildBuses; ++i)
        contributions[1 + i].attach(AudioBus::get(i));
}

AudioBusLink::~AudioBusLink()
{
    // The contributions' own destructors detach again afterwards, which does nothing once bus is
    // null.
    for (AudioBusContribution& contribution : contributions)
        contribution.detach();
}

AudioBusContribution& AudioBusLink::child(int index)
{
    return contributions[1 + (index >= 0 && index < kAudioChildBuses ? index : BUS_EFFECTS)];
}
