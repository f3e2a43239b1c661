// Playback on the three channels of a body instance: starting and stopping clips in the four blend
// entries of a channel, advancing their time and weight to the scheduler's tick, and the root
// motion of the last frame.
#include "body/BodyInstance.h"

#include "core/Quat.h"
#include "core/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr f32 kNoBestWeight = 1000.0f;
constexpr f32 kFadingInBias = 100.0f;
constexpr f32 kStartWeight = 0.01f;
constexpr u32 kStartedBits = ENTRY_ACTIVE | ENTRY_FADING_IN;

// A clip of no length (or a length that is not a number) neither wraps nor divides.
f32 lengthOf(const Animation* clip)
{
    return clip && clip->length > 0.0f ? clip->length : 0.0f;
}

// The slot a play takes: a slot already holding the clip when reuse is allowed ends the scan; a
// free slot beats a busy one; among busy ones the lowest weight wins, a wanted entry counting 100
// more, so that fading-out entries are evicted first.
int chooseSlot(const AnimChannel& channel, const Animation* clip, bool reuse)
{
    int chosen = 0;
    f32 best = kNoBestWeight;
    for (int i = 0; i < kChannelEntries; ++i) {
        const BlendEntry& entry = channel.entries[i];
        if (reuse && entry.clip == clip)
            return i;
        if (entry.flags == 0) {
            chosen = i;
            best = 0.0f;
        } else {
            const f32 effective = entry.weight + ((entry.flags & ENTRY_FADING_IN) ? kFadingInBias : 0.0f);
            if (effective < best) {
                chosen = i;
                best = entry.weight;
            }
        }
    }
    return chosen;
}

// Channel numbers come from scripts and node data as well: one outside 0..2 does nothing.
bool validChannel(int channel)
{
    return channel >= 0 && channel < kAnimChannels;
}

void emptyBindings(BlendEntry& entry)
{
    entry.boneBindings.clear();
    entry.markerBindings.clear();
    entry.valueBindings.clear();
}

// Hamilton product a x b: b's rotation first, then a's.
Quat hamilton(const Quat& a, const Quat& b)
{
    Quat out;
    quatMultiply(out, b, a);
    return out;
}

} // namespace

void BlendEntry::bindTracks(const BodyInstance& instance)
{
    if (flags == 0 || !clip)
        return;
    const BodyResource& body = *instance.resource;
    boneBindings.assign(std::size_t(std::max(clip->boneTrackCount, 0)), {kUnboundTrack, 0});
    for (std::size_t i = 0; i < boneBindings.size(); ++i) {
        const AnimTrack* track = clip->boneTrack(int(i));
        const int bone = track ? body.findBoneIndex(track->name.get()) : -1;
        boneBindings[i].index = bone < 0 ? kUnboundTrack : u16(bone);
    }
    markerBindings.assign(std::size_t(std::max(clip->markerTrackCount, 0)), {kUnboundTrack, 0});
    for (std::size_t i = 0; i < markerBindings.size(); ++i) {
        const AnimTrack* track = clip->markerTrack(int(i));
        const int marker = track ? body.findMarkerIndex(track->name.get()) : -1;
        markerBindings[i].index = marker < 0 ? kUnboundTrack : u16(marker);
    }
    valueBindings.assign(std::size_t(std::max(clip->valueTrackCount, 0)), {0, 0});
}

void BlendEntry::advance(BodyInstance& instance, int channel)
{
    const Scheduler& clock = *instance.scheduler;
    if (flags == 0 || clock.currentTick == lastTick)
        return;
    const f32 dt = f32(u32(clock.currentTick - lastTick)) * clock.secondsPerTick;
    // A fade time of 0 or less takes the whole step at once instead of dividing by it.
    const f32 fade = instance.fadeTime[channel];
    const f32 fadeStep = fade > 0.0f ? dt / fade : INFINITY;
    if (flags & ENTRY_FADING_IN) {
        weight = std::min(weight + fadeStep, targetWeight);
    } else if (flags & ENTRY_FADING_OUT) {
        weight = std::max(weight - fadeStep, 0.0f);
        if (weight == 0.0f) {
            flags = 0;
            return;
        }
    }

    const f32 before = time;
    time += dt * speed;
    lastTick = clock.currentTick;
    overshoot = 0.0f;
    const f32 length = lengthOf(clip);
    if (flags & PLAY_LOOP) {
        const f32 wrapped = length > 0.0f ? std::fmod(time, length) : 0.0f;
        if (wrapped != time) {
            time = wrapped;
            flags |= ENTRY_ENDED;
        }
    } else {
        const f32 clamped = std::clamp(time, 0.0f, length);
        if (clamped != time) {
            overshoot = time - clamped;
            time = clamped;
            flags |= ENTRY_ENDED;
        }
    }
    if (flags & PLAY_DONE_TIME) {
        // The done time lies in (before, time], or a wrap swept past the end over it.
        const int tests = int(time < doneTime) + int(before < doneTime) + int(time < before);
        if (tests & 1)
            flags |= ENTRY_DONE_PASSED;
    }
}

void BodyInstance::playAnim(const Animation* clip, u32 flags, int channel)
{
    if (!validChannel(channel))
        return;
    lastPoseTick = 0;
    lastMarkerTick = 0;
    fadeTime[channel] = kDefaultFadeTime;
    AnimChannel& slots = channels[channel];
    if (!(flags & PLAY_LAYER))
        for (BlendEntry& entry : slots.entries)
            if (entry.flags != 0)
                entry.flags = (entry.flags & ~u32(ENTRY_FADING_IN)) | ENTRY_FADING_OUT;

    const BlendEntry& previous = currentEntryOf(channel);
    const f32 startTime = previous.flags != 0 && !(flags & PLAY_FROM_START) ? previous.overshoot : 0.0f;
    const f32 previousLength = lengthOf(previous.clip);
    const f32 phase = previousLength > 0.0f ? previous.time / previousLength : 0.0f;
    const bool reuse = (flags & PLAY_IMMEDIATE) || !(flags & PLAY_RESTART);

    currentEntry[channel] = chooseSlot(slots, clip, reuse);
    BlendEntry& entry = currentEntryOf(channel);
    const f32 length = lengthOf(clip);
    const u32 started = (flags & ~u32(ENTRY_FADING_OUT)) | kStartedBits;
    if (!clip) {
        entry.clip = nullptr;
        entry.flags = 0;
        emptyBindings(entry);
    } else if (entry.flags != 0 && entry.clip == clip) {
        // The clip continues where it is and fades back in.
        entry.flags = started;
        entry.speed = 1.0f;
        entry.weight = std::max(entry.weight, kStartWeight);
        if (flags & PLAY_RESTART) {
            entry.time = std::min(startTime, length);
            entry.overshoot = 0.0f;
            entry.targetWeight = 1.0f;
        }
    } else {
        entry.flags = started;
        entry.clip = clip;
        entry.lastTick = scheduler->currentTick;
        entry.time = (flags & PLAY_KEEP_PHASE) ? phase * length : std::min(startTime, length);
        entry.overshoot = 0.0f;
        entry.weight = kStartWeight;
        entry.speed = 1.0f;
        entry.targetWeight = 1.0f;
        entry.doneTime = length;
        emptyBindings(entry);
        entry.bindTracks(*this);
    }

    if (flags & PLAY_IMMEDIATE)
        for (BlendEntry& other : slots.entries) {
            if (other.flags & ENTRY_FADING_IN) {
                other.weight = other.targetWeight;
            } else {
                other.weight = 0.0f;
                other.flags = 0;
            }
        }
}

void BodyInstance::advanceEntries()
{
    for (int channel = 0; channel < kAnimChannels; ++channel)
        for (BlendEntry& entry : channels[channel].entries)
            entry.advance(*this, channel);
}

void BodyInstance::setChannelSpeed(int channel, f32 speed)
{
    if (!validChannel(channel))
        return;
    for (BlendEntry& entry : channels[channel].entries)
        entry.speed = speed;
}

void BodyInstance::getRootMotion(const Animation* clip, int channel, f32 dt, f32 translation[3],
                                 f32 rotation[4])
{
    std::fill(translation, translation + 3, 0.0f);
    std::copy(&kQuatIdentity.x, &kQuatIdentity.x + 4, rotation);
    if (!validChannel(channel))
        return;
    BlendEntry* entry = &currentEntryOf(channel);
    if (clip)
        for (BlendEntry& candidate : channels[channel].entries)
            if (candidate.flags != 0 && candidate.clip == clip)
                entry = &candidate;
    if (!entry->clip)
        return;

    entry->advance(*this, channel);
    const f32 t1 = entry->time;
    const f32 t0 = std::clamp(t1 - dt * entry->speed, 0.0f, lengthOf(entry->clip));
    constexpr int kRange = POSE_TRANSLATION + 3;
    f32 start[kRange];
    f32 end[kRange];
    Animation::sampleMarker(resource->rootMotion(), entry->clip, t0, start, 0, kRange);
    Animation::sampleMarker(resource->rootMotion(), entry->clip, t1, end, 0, kRange);

    const Quat q0 = {start[0], start[1], start[2], start[3]};
    const Quat q1 = {end[0], end[1], end[2], end[3]};
    const f32 norm = q0.x * q0.x + q0.y * q0.y + q0.z * q0.z + q0.w * q0.w;
    if (!(norm > 0.0f))
        return;
    const Quat inverse = {-q0.x / norm, -q0.y / norm, -q0.z / norm, q0.w / norm};
    const Vec3 moved = {end[POSE_TRANSLATION] - start[POSE_TRANSLATION],
                        end[POSE_TRANSLATION + 1] - start[POSE_TRANSLATION + 1],
                        end[POSE_TRANSLATION + 2] - start[POSE_TRANSLATION + 2]};
    Vec3 local;
    quatRotateVector(local, inverse, moved);
    translation[0] = local.x;
    translation[1] = local.y;
    translation[2] = local.z;
    const Quat turned = hamilton(inverse, q1);
    rotation[0] = turned.x;
    rotation[1] = turned.y;
    rotation[2] = turned.z;
    rotation[3] = turned.w;
}
