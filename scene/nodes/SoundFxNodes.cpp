/*
 * Connects node attributes to the audio system: single sounds, the mixing buses, and a node that
 * copies animated values from the graph's owner into its attributes. A sound node resolves its
 * sound and flags once in init, then evaluation creates, updates or drops a single voice according
 * to the enable attribute. The bus node pushes volume and pitch to its contributions only where an
 * attribute is dirty. The sound node polls while its voice plays, and the animated one while its
 * owner supplies values.
 */
#include "scene/nodes/SoundFxNodes.h"

#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "core/ResourceManager.h"
#include "core/String.h"
#include "scene/NodeType.h"

#include <algorithm>

// Both are read only when a voice starts, so a change does not reach voices already playing.
u8 slowMotionSoundFlag = 0;
f32 slowMotionPitch = 1.0f;

namespace {

// One twelfth: a pitch adjustment of 12 becomes 1.0, and -6 becomes -0.5.
constexpr f32 kOctavesPerSemitone = 0.083333336f;
// A voice with any of these bits keeps its ordinary pitch in slow motion.
constexpr u32 kSlowMotionExemptFlags = kVoiceFlagLooping | 0x7u;

const SoundFxDefinition& soundFxDefinition(const NodeDefinition& definition)
{
    return reinterpret_cast<const SoundFxDefinition&>(definition);
}

// Both ends of the range are included.
bool anyBit(u32 mask, u32 first, u32 last)
{
    for (u32 i = first; i <= last; ++i)
        if (mask & dirtyBitOf(i))
            return true;
    return false;
}

// Whole units; a script may set any number, so values past the u32 range saturate.
u32 envelopeValue(f32 value)
{
    // Written as a negation so that NaN gives 0 along with negative numbers; 2.9 becomes 2.
    if (!(value > 0.0f))
        return 0u;
    return value >= 4294967296.0f ? 0xFFFFFFFFu : u32(value);
}

} // namespace

const char* checkSoundFxDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const SoundFxDefinition& record = soundFxDefinition(definition);
    const char* sound = record.sound.get();
    if (!sound)
        return nullptr;
    // The flag decides what the pointer means: the text of a resource name or the sound data
    // itself. SoundFxNode::init reads it by the same flag, so the two must agree.
    if (record.flags & kSoundFxByName)
        return bounds.holdsText(sound) ? nullptr
                                       : "the sound name lies outside the graph or is not terminated";
    if (!bounds.holds(sound, sizeof(SoundDefinition)))
        return "the embedded sound lies outside the graph";
    // A non-null answer is the fault found; it is replaced by a text that fits the graph's check.
    if (checkSoundDefinition(sound, u32(bounds.end - reinterpret_cast<const u8*>(sound))))
        return "the embedded sound's samples lie outside the graph";
    return nullptr;
}

const char* checkAnimAttributeDefinition(const NodeDefinition& definition, const NodeResourceBounds&)
{
    if (reinterpret_cast<const AnimAttributeDefinition&>(definition).valueCount < 0)
        return "its animated value count is negative";
    return nullptr;
}

SoundFxNode::~SoundFxNode()
{
    // Unlike dropVoice, this stops a fire-and-forget voice too, so no sound started here outlives
    // its node by way of this voice.
    if (voice) {
        voice->stop();
        voice->release();
        voice = nullptr;
    }
}

bool SoundFxNode::init(NodeBuildContext& context)
{
    DagNode::init(context);
    const SoundFxDefinition& record = soundFxDefinition(*definition);
    const char* data = record.sound.get();
    if (!data)
        sound = nullptr;
    else if (record.flags & kSoundFxByName)
        sound = soundDefinition(ResourceManager::find(data, kSoundDefinitionTag));
    else
        sound = soundDefinition(data);
    fireAndForget = (record.flags & kSoundFxFireAndForget) ? 1 : 0;
    voiceFlags = record.baseVoiceFlags;
    // The looping flag is ignored for fire-and-forget sounds: dropVoice releases those without
    // stopping them, so a loop would be left running.
    if ((record.flags & kSoundFxLooping) && !fireAndForget)
        voiceFlags |= kVoiceFlagLooping;
    if (record.flags & kSoundFx3D)
        voiceFlags |= kVoiceFlag3D;
    if (record.flags & kSoundFxMuteInsideMin)
        voiceFlags |= kVoiceFlagMuteInsideMin;
    fadeInTime = record.fadeInTime;
    fadeOutTime = record.fadeOutTime;
    startDelay = record.startDelay;
    return true;
}

void SoundFxNode::dropVoice()
{
    if (!voice)
        return;
    // A fire-and-forget voice is given up without a stop, so disabling the node does not cut it
    // short.
    if (!fireAndForget)
        voice->stop();
    voice->release();
    voice = nullptr;
}

void SoundFxNode::reset()
{
    dropVoice();
    values[kIsPlaying] = 0.0f;
    playing = 0;
}

void SoundFxNode::applyDistances()
{
    // The minimum is at least 1, also for NaN, and the maximum is never below the minimum: 0.5 and
    // 0.2 become 1 and 1.
    const f32 minimum = values[kMinDistance] > 1.0f ? values[kMinDistance] : 1.0f;
    voice->setMinDistance(minimum);
    voice->setMaxDistance(std::max(values[kMaxDistance], minimum));
}

void SoundFxNode::applyEnvelope()
{
    voice->setEnvelope(envelopeValue(values[kAttack]), envelopeValue(values[kDecay]),
                       envelopeValue(values[kSustain]), envelopeValue(values[kRelease]));
}

void SoundFxNode::applyPosition()
{
    Vec3 position;
    getWorldPosition(position);
    voice->setPosition(position);
}

void SoundFxNode::startVoice()
{
    voice = SoundVoices::start(nullptr, sound, voiceFlags);
    // The pointer stays null, so the next evaluation with the node enabled tries again.
    if (!voice)
        return;
    voice->setVolume(values[kVolume]);
    applyEnvelope();
    const bool slowed = slowMotionSoundFlag && (voiceFlags & kSlowMotionExemptFlags) == 0;
    // In slow motion the negated global pitch replaces the node's own adjustment rather than
    // adding to it.
    voice->setPitch(slowed ? -slowMotionPitch : values[kPitchAdjust] * kOctavesPerSemitone);
    if (voiceFlags & kVoiceFlag3D) {
        applyDistances();
        voice->setFadeInTime(fadeInTime);
        voice->setFadeOutTime(fadeOutTime);
        applyPosition();
    } else {
        voice->setPan(values[kPan]);
    }
    // Comes last, so that the voice has its volume, envelope, pitch and placement before it
    // sounds.
    voice->play(startDelay);
}

void SoundFxNode::evaluate(u32 dirtyMask)
{
    if (!sound)
        return;
    if (values[kEnable] == 0.0f) {
        dropVoice();
    } else if (!voice) {
        // A voice that has finished stays attached and blocks this branch, so the sound plays
        // again only after enable has been 0 for an evaluation or the node was reset.
        startVoice();
    } else if (!fireAndForget) {
        // Fire-and-forget voices keep the settings they started with.
        if (dirtyMask & dirtyBitOf(kVolume))
            voice->setVolume(values[kVolume]);
        if (dirtyMask & dirtyBitOf(kPitchAdjust))
            voice->setPitch(values[kPitchAdjust] * kOctavesPerSemitone);
        if (anyBit(dirtyMask, kAttack, kRelease))
            applyEnvelope();
        if (voiceFlags & kVoiceFlag3D) {
            if (dirtyMask & (dirtyBitOf(kMaxDistance) | dirtyBitOf(kMinDistance)))
                applyDistances();
            // The world position depends on the parent as well, so a moved parent updates the
            // voice even when the node's own attributes are unchanged.
            if (anyBit(dirtyMask, 1, 3) || (dirtyMask & kDirtyParentMatrix))
                applyPosition();
        } else if (dirtyMask & dirtyBitOf(kPan)) {
            voice->setPan(values[kPan]);
        }
    }
    if (voice && voice->isPlaying()) {
        values[kIsPlaying] = 1.0f;
        playing = 1;
        rearm(); // polls on every pass while the sound plays
    } else {
        values[kIsPlaying] = 0.0f;
        playing = 0;
    }
}

bool AudioBusNode::init(NodeBuildContext&)
{
    // The tree has to exist before the contributions can attach to its buses. Contribution 0 goes
    // to the root, 1 to BUS_EFFECTS, and the rest to the buses that follow it.
    AudioBus::createTree();
    contributions[0].attach(AudioBus::root());
    for (int i = 1; i < kBuses; ++i)
        contributions[i].attach(AudioBus::get(BUS_EFFECTS + i - 1));
    // Sends all initial values once, since evaluate passes on only what changed.
    apply(kDirtyAll);
    return true;
}

void AudioBusNode::apply(u32 dirtyMask)
{
    for (u32 i = 0; i < u32(kBuses); ++i) {
        // Attributes alternate between volume and pitch: bus 3 uses 6 and 7.
        if (dirtyMask & dirtyBitOf(2 * i))
            contributions[i].setVolume(values[2 * i]);
        if (dirtyMask & dirtyBitOf(2 * i + 1))
            contributions[i].setPitch(values[2 * i + 1] * kOctavesPerSemitone);
    }
}

void AudioBusNode::evaluate(u32 dirtyMask)
{
    apply(dirtyMask);
}

bool AnimAttributeNode::init(NodeBuildContext& context)
{
    DagNode::init(context);
    const s32 count = reinterpret_cast<const AnimAttributeDefinition&>(*definition).valueCount;
    const u32 room = attributeCount() > kFirstValue ? attributeCount() - kFirstValue : 0;
    // The size of names also limits how many values evaluate copies. It is the smaller of the
    // record's count and the attributes from kFirstValue on, with a negative count taken as 0.
    names.assign(std::min(u32(std::max(count, 0)), room), std::string());
    owner.set(static_cast<GraphOwner*>(context.owner));
    return true;
}

void AnimAttributeNode::evaluate(u32)
{
    GraphOwner* target = owner.target();
    if (!target)
        return;
    u32 count = 0;
    const f32* animated = target->getAnimatedValues(count);
    if (!animated)
        return;
    // The owner may supply more or fewer values than there are attributes; the surplus on either
    // side is left alone.
    const u32 n = std::min(u32(names.size()), count);
    for (u32 i = 0; i < n; ++i)
        setFloatAttribute(kFirstValue + i, animated[i]);
    rearm(); // copies again on the next pass
}

void AnimAttributeNode::getAttributeName(int index, char out[kAttributeNameCapacity]) const
{
    const u16 extras = definition ? definition->extraCount() : 0;
    const int firstExtra = int(attributeCount()) - int(extras);
    const int declared = descriptor ? int(descriptor->totalCount) : 0;
    // Declared attributes come first and extras last, and the base class names both. Only the
    // animated values between them use the names list, and the last test keeps the subtraction
    // below from going negative.
    if (index < declared || index >= firstExtra || index < int(kFirstValue)) {
        Node::getAttributeName(index, out);
        return;
    }
    const size_t i = size_t(index - int(kFirstValue));
    strlcpy(out, kAttributeNameCapacity, i < names.size() ? names[i].c_str() : "");
}
