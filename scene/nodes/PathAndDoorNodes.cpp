/*
 * Checks path and door records against the bounds of their graph, and runs the nodes built from
 * them. A path node registers itself by name and serves its points in world space, with a side
 * axis fixed at init. A door keeps one signed position that evaluate moves by the step time; its
 * state flags come from that position, and the change of flags between steps picks the sound. The
 * voices can be taken back by their pool, so a door checks its handles before it uses them.
 */
#include "scene/nodes/PathAndDoorNodes.h"

#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "core/Random.h"
#include "core/ResourceManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr f32 kStartDirectionStep = 0.01f;
// Turns semitones into octaves: a pitch attribute of 3 becomes 0.25.
constexpr f32 kOctavesPerSemitone = 1.0f / 12.0f;

// The voice start flags of a sound's record flags.
constexpr u32 kVoiceOptionOf3D = 0x20;
constexpr u32 kVoiceOptionOfLooping = 0x10;

// The slot each (volume, pitch) attribute pair sets, pair by pair from the first sound setting.
constexpr int kSlotOfSoundSetting[kDoorSounds] = {0, 1, 3, 2};

const AiPathDefinition& pathRecord(const NodeDefinition& definition)
{
    return reinterpret_cast<const AiPathDefinition&>(definition);
}

const DoorDefinition& doorRecord(const NodeDefinition& definition)
{
    return reinterpret_cast<const DoorDefinition&>(definition);
}

f32 clampTo(f32 value, f32 low, f32 high)
{
    return std::min(std::max(value, low), high);
}

// Truncated toward zero; 0 for a NaN or a value past the range of s32.
s32 truncatedMode(f32 value)
{
    // 2147483520 is the largest float below 2^31, and converting a value past the range of s32
    // would be undefined. A NaN fails the comparison and so takes the 0.
    return std::fabs(value) < 2147483520.0f ? s32(value) : 0;
}

// A time attribute in seconds; a negative or NaN time is none.
f32 ticksToSeconds(f32 ticks)
{
    // The 0 has to stay the first argument: std::max returns its first argument when the
    // comparison fails, so a NaN gives 0. 90 ticks give 1.5 seconds.
    return std::max(0.0f, ticks * DoorNode::kSecondsPerTick);
}

u32 floatBits(f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

f32 bitsFloat(u32 bits)
{
    f32 value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

const char* checkAiPathDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const AiPathDefinition& path = pathRecord(definition);
    if (!bounds.holdsTextOrNone(path.pathName.get()))
        return "its path name lies outside the graph or is not terminated";
    // The size is worked out in 64 bits: 0x20000000 points of 12 bytes are 0x180000000 bytes,
    // which 32 bits would cut to 0x80000000.
    if (path.pointCount > 0 && !bounds.holds(path.points.get(), u64(path.pointCount) * 12))
        return "its points lie outside the graph";
    return nullptr;
}

const char* checkDoorDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const DoorDefinition& door = doorRecord(definition);
    for (int k = 0; k < kDoorSounds; ++k) {
        const u8* sound = door.sounds[k].get();
        if (!sound)
            continue;
        if (door.soundFlags[k] & kDoorSoundByName) {
            if (!bounds.holdsText(reinterpret_cast<const char*>(sound)))
                return "a sound name lies outside the graph or is not terminated";
            continue;
        }
        // The header has to lie inside the graph before its sample pointer and data length are
        // read.
        if (!bounds.holds(sound, sizeof(SoundDefinition)))
            return "an embedded sound lies outside the graph";
        const SoundDefinition& data = *soundDefinition(sound);
        if (!bounds.holds(data.samples(), data.dataLength, false))
            return "the samples of an embedded sound lie outside the graph";
    }
    return nullptr;
}

// AiPathNode

bool AiPathNode::init(NodeBuildContext& context)
{
    DagNode::init(context);
    const AiPathDefinition& record = pathDefinition();
    recordPointCount = record.pointCount;
    AIPath::registerPath(record.pathName.get(), this);

    // The path's own evaluation: the node's evaluate hides it.
    Vec3 direction = AIPath::evaluate(kStartDirectionStep) - AIPath::evaluate(0.0f);
    vec3Normalize(direction);
    Vec3 start = {0.0f, 0.0f, 0.0f};
    if (pointCount() > 0)
        controlPoint(0, start);
    Vec3 here;
    getWorldPosition(here);
    Vec3 across = start - here;
    // Keeps only the part of the offset at right angles to the start direction. For a path along z
    // that starts at (2, 0, 0), with the node at the origin, across becomes (1, 0, 0) and the side
    // axis (0, 1, 0).
    across = across - direction * vec3Dot(across, direction);
    vec3Normalize(across);
    sideAxis = vec3Cross(direction, across);
    return true;
}

s32 AiPathNode::pointCount() const
{
    // The first point of the record is not part of the path.
    return recordPointCount >= 2 && recordPointCount - 1 <= 0x7FFFFFFFu ? s32(recordPointCount - 1) : 0;
}

Vec3& AiPathNode::controlPoint(s32 i, Vec3& out) const
{
    // There is no range check: i must lie from 0 to pointCount() - 1. Point 0 begins at float 3,
    // past the record's first point.
    const f32* p = pathDefinition().points.get() + (std::size_t(i) + 1) * 3;
    transformPoint3(out, getParentMatrix(), Vec3{p[0], p[1], p[2]});
    return out;
}

Vec3 AiPathNode::sideVector(const Vec3& direction) const
{
    // For the start direction this gives back the across vector of init, which points from the
    // node towards the path; further on it turns with the direction.
    return vec3Cross(sideAxis, direction);
}

// DoorNode

DoorNode::~DoorNode()
{
    // A voice the pool has taken back must not be stopped or released here, so those pointers are
    // dropped first.
    forgetReclaimedVoices();
    for (DoorSound& slot : sounds)
        if (slot.voice) {
            slot.voice->stop();
            slot.voice->release();
            slot.voice = nullptr;
        }
}

bool DoorNode::init(NodeBuildContext& context)
{
    DagNode::init(context);
    const DoorDefinition& record = doorDefinition();
    for (int k = 0; k < kDoorSounds; ++k) {
        DoorSound& slot = sounds[k];
        const u8* reference = record.sounds[k].get();
        if (reference && (record.soundFlags[k] & kDoorSoundByName))
            reference = static_cast<const u8*>(
                ResourceManager::find(reinterpret_cast<const char*>(reference), kSoundDefinitionTag));
        if (!reference)
            continue;
        slot.sound = soundDefinition(reference);
        u32 options = 0;
        if (record.soundFlags[k] & kDoorSound3D)
            options |= kVoiceOptionOf3D;
        if (record.soundFlags[k] & kDoorSoundLooping)
            options |= kVoiceOptionOfLooping;
        slot.playArgument = record.playArguments[k];
        slot.volumeRange = record.volumeRanges[k];
        slot.pitchRange = record.pitchRanges[k] * kOctavesPerSemitone;
        SoundVoice* voice = SoundVoices::start(nullptr, slot.sound, options);
        slot.voice = voice;
        slot.voiceHandle = SoundVoices::handleOf(voice);
        if (!voice)
            continue;
        const f32* envelope = record.envelopes[k];
        voice->setEnvelope(floatBits(envelope[0]), floatBits(envelope[1]), floatBits(envelope[2]),
                           floatBits(envelope[3]));
        if (voice->is3D()) {
            voice->setMinDistance(record.distances[k][0]);
            voice->setMaxDistance(record.distances[k][1]);
            voice->setFadeInTime(record.fadeTimes[k][0]);
            voice->setFadeOutTime(record.fadeTimes[k][1]);
        } else {
            voice->setPan(record.pans[k]);
        }
    }
    return true;
}

void DoorNode::forgetReclaimedVoices()
{
    for (DoorSound& slot : sounds)
        if (slot.voice && SoundVoices::fromHandle(slot.voiceHandle) != slot.voice)
            slot.voice = nullptr;
}

// The caller must have made sure that the slot has a voice. The random offsets stay in the slot,
// so a later volume or pitch change keeps them. With volume -6 and range 3 the voice plays between
// -9 and -3.
void DoorNode::playSound(int slot)
{
    DoorSound& s = sounds[slot];
    s.voice->play(bitsFloat(s.playArgument));
    s.volumeOffset = randomRange(-s.volumeRange, s.volumeRange);
    s.voice->setVolume(s.volume + s.volumeOffset);
    s.pitchOffset = randomRange(-s.pitchRange, s.pitchRange);
    s.voice->setPitch(s.pitch + s.pitchOffset);
}

void DoorNode::stopSound(int slot)
{
    SoundVoice* voice = sounds[slot].voice;
    if (voice && voice->isPlaying())
        voice->stop();
}

void DoorNode::evaluate(u32 dirtyMask)
{
    f32* v = values;
    forgetReclaimedVoices();
    const u32 placement = dirtyBitOf(kLocalPositionX) | dirtyBitOf(kLocalPositionX + 1) |
                          dirtyBitOf(kLocalPositionX + 2) | kDirtyParentMatrix;
    if (dirtyMask & placement) {
        Vec3 where;
        getWorldPosition(where);
        for (DoorSound& slot : sounds)
            if (slot.voice && slot.voice->is3D())
                slot.voice->setPosition(where);
    }

    if (dirtyMask & dirtyBitOf(kSetOpen))
        openRequest = v[kSetOpen] > 0.5f;
    if (dirtyMask & dirtyBitOf(kStop))
        stopRequest = v[kStop] > 0.5f;
    if (dirtyMask & dirtyBitOf(kOpenTime))
        openDuration = ticksToSeconds(v[kOpenTime]);
    if (dirtyMask & dirtyBitOf(kCloseTime))
        closeDuration = ticksToSeconds(v[kCloseTime]);
    if (dirtyMask & dirtyBitOf(kAutoCloseTime))
        autoCloseDelay = ticksToSeconds(v[kAutoCloseTime]);
    if (dirtyMask & dirtyBitOf(kAutoClose))
        autoCloseMode = truncatedMode(v[kAutoClose]);
    if (dirtyMask & dirtyBitOf(kLocked))
        locked = v[kLocked] > 0.5f;

    const f32 dt = stepTime();
    bool want = openRequest;
    if (!stopRequest) {
        // A brief request is enough here. While the door is still opening, the timer rests at 0
        // and a delay above 0 forces want; once open, the timer runs up to the delay and the door
        // closes. The timer keeps its value until the door is shut, so closing is not broken off.
        if (autoCloseMode == kHoldOpen) {
            if (want) {
                autoCloseTimer = 0.0f;
            } else if (position != 0.0f) {
                if (isOpen)
                    autoCloseTimer += dt;
                if (autoCloseDelay > autoCloseTimer)
                    want = true;
            }
        } else if (autoCloseMode == kCloseAfterDelay) {
            if (!want)
                autoCloseTimer = 0.0f;
            // Once started, the timer runs on after the door has left the open state; otherwise a
            // standing request would open it again in the middle of closing.
            if (autoCloseTimer > 0.0f || isOpen) {
                autoCloseTimer += dt;
                if (autoCloseDelay > 0.0f && autoCloseTimer >= autoCloseDelay)
                    want = false;
            }
        }
        // The lock holds only a door that was closed after the last step; one that is open or
        // moving can still go either way.
        if (isClosed && locked)
            want = false;

        // The sign of position says which clock runs. With 2 s to open and 1 s to close, opening
        // climbs from 0 to 2, the next wanted step turns 2 into -(1 / 2) * 2 = -1, and closing
        // climbs from -1 to 0. A door turned round midway goes back along the clock it is on.
        if (want) {
            // A fully open door moves to the open end of the closing range.
            if (isOpen && position > 0.0f && openDuration != 0.0f)
                position = -(closeDuration / openDuration) * position;
            if (position >= 0.0f)
                position = clampTo(position + dt, 0.0f, openDuration);
            else
                position = clampTo(position - dt, -closeDuration, 0.0f);
        } else {
            if (position > 0.0f)
                position = clampTo(position - dt, 0.0f, openDuration);
            else
                position = clampTo(position + dt, -closeDuration, 0.0f);
            // A door closed by the delay stays closed while the request that opened it stands.
            if (position == 0.0f && !(autoCloseMode == kCloseAfterDelay && openRequest))
                autoCloseTimer = 0.0f;
        }
    }

    const bool wasOpen = isOpen, wasOpening = isOpening, wasClosing = isClosing, wasClosed = isClosed;
    if (position > 0.0f) {
        // With a zero duration the division is skipped, and the flags and kTimeOut keep their last
        // values. A position equal to the duration divides to exactly 1, so the equality test
        // below holds.
        if (openDuration != 0.0f) {
            const f32 f = clampTo(position / openDuration, 0.0f, 1.0f);
            isOpen = f == 1.0f;
            isOpening = f < 1.0f && want;
            isClosing = f != 0.0f && !want;
            isClosed = f == 0.0f;
            v[kTimeOut] = f;
        }
    } else if (closeDuration != 0.0f) {
        const f32 f = clampTo(position / closeDuration, -1.0f, 0.0f);
        isOpen = f == -1.0f;
        isOpening = want && f != -1.0f;
        isClosing = f < 0.0f && !want;
        isClosed = f == 0.0f;
        v[kTimeOut] = f;
    }
    v[kIsOpen] = isOpen ? 1.0f : 0.0f;
    v[kIsOpening] = isOpening ? 1.0f : 0.0f;
    v[kIsClosing] = isClosing ? 1.0f : 0.0f;
    v[kIsClosed] = isClosed ? 1.0f : 0.0f;
    // A duration may have shrunk while the door was stopped, when the move above did not clamp the
    // position.
    position = clampTo(position, -closeDuration, openDuration);
    v[kTimeIn] = position;

    // Each branch tests its own slot because playSound needs a voice. A door reversed in
    // mid-travel matches none of them.
    if (sounds[1].voice && wasClosed && isOpening) {
        stopSound(2);
        playSound(1);
    } else if (sounds[3].voice && wasOpen && isClosing) {
        stopSound(0);
        playSound(3);
    } else if (sounds[2].voice && wasClosing && isClosed) {
        stopSound(3);
        playSound(2);
    } else if (sounds[0].voice && wasOpening && isOpen) {
        stopSound(1);
        playSound(0);
    }

    for (int pair = 0; pair < kDoorSounds; ++pair) {
        DoorSound& slot = sounds[kSlotOfSoundSetting[pair]];
        if (!slot.voice)
            continue;
        // Pair 2 reads attributes 21 and 22 and sets slot 3; pair 3 reads 23 and 24 and sets slot
        // 2.
        const u32 volumeAttribute = kFirstSoundSetting + u32(pair) * 2;
        if (dirtyMask & dirtyBitOf(volumeAttribute)) {
            slot.volume = v[volumeAttribute];
            slot.voice->setVolume(slot.volume + slot.volumeOffset);
        }
        if (dirtyMask & dirtyBitOf(volumeAttribute + 1)) {
            slot.pitch = v[volumeAttribute + 1] * kOctavesPerSemitone;
            slot.voice->setPitch(slot.pitch + slot.pitchOffset);
        }
    }

    // The position and the timer move with time, not with changed attributes, so the door has to
    // run on the next pass as well.
    rearm();
}
