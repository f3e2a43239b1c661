// Node types that tie graphs to audio and animation: "sndfx" plays one sound on a pooled voice
// while it is enabled, placed at the node in 3D or panned in 2D; "audioBusManipulator" holds
// volume and pitch offsets on the master bus and the first five child buses for its whole life;
// "animAttributeFx" copies the per-frame animated values of its graph's owner into its own
// attributes on every pass.
#pragma once

#include "audio/AudioBus.h"
#include "core/IntrusiveList.h"
#include "scene/GraphOwner.h"
#include "scene/Node.h"
#include "scene/NodeGraphResource.h"

#include <string>
#include <vector>

class SoundVoice;
struct SoundDefinition;

// Set by the combat code while slow motion runs: a sound node started then on the effects bus
// without looping plays at -slowMotionPitch octaves.
extern u8 slowMotionSoundFlag;
extern f32 slowMotionPitch; // 1.0 unless the game sets it

// The sound node's record. The sound is a 'wave' resource name when kSoundByName is set, else a
// sound definition embedded in the graph with its samples.
struct SoundFxDefinition {
    LocatorDefinition locator;
    RelPtr<const char> sound; // none: the node plays nothing
    u8 flags;
    u8 pad;
    u16 baseVoiceFlags;
    f32 fadeInTime;  // passed to a 3D voice
    f32 fadeOutTime; // passed to a 3D voice
    f32 startDelay;  // seconds; the argument of play
};
static_assert(sizeof(SoundFxDefinition) == 0x3c);

// Bits of SoundFxDefinition::flags.
constexpr u8 kSoundFxLooping = 0x1;       // voice flag 0x10 unless fire-and-forget
constexpr u8 kSoundFxFireAndForget = 0x2; // the node neither updates nor stops a running voice
constexpr u8 kSoundFx3D = 0x4;            // voice flag 0x20
constexpr u8 kSoundFxByName = 0x8;
constexpr u8 kSoundFxMuteInsideMin = 0x10; // voice flag 0x40

struct AnimAttributeDefinition {
    LocatorDefinition locator;
    s32 valueCount; // animated values, attributes 4 on
};
static_assert(sizeof(AnimAttributeDefinition) == 0x2c);

// Null when the record is sound: the sound's name is terminated inside the graph, an embedded
// definition and its samples lie inside it; the animated value count is not negative.
const char* checkSoundFxDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);
const char* checkAnimAttributeDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);

class SoundFxNode final : public Locator {
public:
    static constexpr u32 kEnable = 4;
    static constexpr u32 kVolume = 5;
    static constexpr u32 kPan = 6;
    static constexpr u32 kPitchAdjust = 7; // semitones
    static constexpr u32 kMaxDistance = 8;
    static constexpr u32 kMinDistance = 9;
    static constexpr u32 kAttack = 10;
    static constexpr u32 kDecay = 11;
    static constexpr u32 kSustain = 12;
    static constexpr u32 kRelease = 13;
    static constexpr u32 kIsPlaying = 14;

    ~SoundFxNode() override; // stops and releases its voice
    bool init(NodeBuildContext& context) override;
    void reset() override;
    void evaluate(u32 dirtyMask) override;

    const SoundDefinition* sound = nullptr; // the resource's or the graph's; null: none
    u32 voiceFlags = 0;
    u8 fireAndForget = 0;
    f32 fadeInTime = 0.0f;
    f32 fadeOutTime = 0.0f;
    f32 startDelay = 0.0f;
    u8 playing = 0;
    SoundVoice* voice = nullptr; // from the voice pool; null when none

private:
    void dropVoice();
    void startVoice();
    void applyDistances();
    void applyEnvelope();
    void applyPosition();
};

class AudioBusNode final : public Node {
public:
    static constexpr int kBuses = 6; // master, then child buses 0..4

    bool init(NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override;

    // Destroyed with the node: each withdraws what it added to its bus.
    AudioBusContribution contributions[kBuses];

private:
    void apply(u32 dirtyMask);
};

class AnimAttributeNode final : public Locator {
public:
    static constexpr u32 kFirstValue = 4;

    bool init(NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override;
    void getAttributeName(int index, char out[kAttributeNameCapacity]) const override;

    std::vector<std::string> names;  // one per animated value; made empty
    WeakObjectRef<GraphOwner> owner; // on the owner's list of handles; empty without one
};
