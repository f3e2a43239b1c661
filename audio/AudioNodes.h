// The audio node types of the node graphs: an "auControl" node is one sound set on one bus, with
// inputs that start and stop it and an output that tells whether it plays; each "auScript" node
// listed below it is one alternative script of that set, with one group of 18 attributes per
// timed entry. The nodes turn attribute changes into calls on the set, its scripts and their
// playing voices. Built against the node-graph stand-in (AudioNodeStub.h).
#pragma once

#include "audio/AudioNodeStub.h"
#include "audio/SoundChannels.h"

// The definition records, as read (offsets from the record's start):
//   auControl: 0x14 u16 attribute count, 0x20 u16 child bus, 0x22 u16 selection mode,
//              0x24 u32 child count, 0x28 s32 self-relative offset to that many u32 node indices
//   auScript:  0x14 u16 attribute count, 0x28 u32 entry count, 0x2c s32 self-relative offset to
//              that many s32 self-relative offsets, each to an entry's zero-terminated sound name
// Counts, indices and offsets are checked against the graph and its resource before use: a child
// that is not an auScript node, an entry past the node's attributes or a name outside the resource
// is left out.
constexpr s32 kAuControlEnable = 1;
constexpr s32 kAuControlStop = 2;
constexpr s32 kAuControlLooped = 3;
constexpr s32 kAuControlIsPlaying = 4;

constexpr s32 kAuScriptVolume = 5;
constexpr s32 kAuScriptProbability = 7;
constexpr s32 kAuScriptFirstEntry = 8;
constexpr s32 kAuScriptEntryAttributes = 18;

// Offsets inside one entry's block of attributes.
enum AuScriptEntryAttribute : s32 {
    ENTRY_ENABLE = 0,
    ENTRY_START_OFFSET = 1, // frames at 60 per second
    ENTRY_VOLUME = 2,
    ENTRY_VOLUME_SHIFT = 3,
    ENTRY_ATTACK = 4,
    ENTRY_DECAY = 5,
    ENTRY_SUSTAIN = 6,
    ENTRY_RELEASE = 7,
    ENTRY_PITCH_OFFSET = 8, // semitones
    ENTRY_PITCH_SHIFT = 9,
    ENTRY_FADE_IN = 10,
    ENTRY_FADE_OUT = 11,
    ENTRY_MIN_DIST = 12, // feeds the maximum distance: stored level data rely on the pairing
    ENTRY_MAX_DIST = 13, // feeds the minimum distance
    ENTRY_PAN = 14,
    ENTRY_STOP_TRIGGER = 15,
    ENTRY_LOOP = 16,
    ENTRY_IS_3D = 17,
};

extern const nodestub::NodeTypeDescriptor kAuControlDescriptor;
extern const nodestub::NodeTypeDescriptor kAuScriptDescriptor;

class AuScriptNode;

class AuControlNode final : public nodestub::Node, public SoundSetOwner {
public:
    ~AuControlNode() override; // stops and frees its set

    // Takes a set and gives it the definition's bus and selection mode.
    bool init(nodestub::NodeBuildContext& context) override;
    // Builds the script of each listed auScript child, in list order.
    bool link(nodestub::NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override;
    void onActiveChanged(SoundSet& set) override;

    SoundSet* set = nullptr; // from the channel manager's pool; null when it was empty
};

class AuScriptNode final : public nodestub::Node, public SoundPositionSource {
public:
    void buildScript(SoundSet* set);
    void evaluate(u32 dirtyMask) override;
    // The node's world position as a translation: the script's 3D entries sound there.
    void getWorldMatrix(Matrix44& out) const override;

    s32 entryCount() const;                 // entries that fit the node's attributes
    const char* entryName(s32 entry) const; // null when missing or outside the resource

    SoundScript* script = nullptr; // belongs to the parent's set
};

// Create functions of the two types: the node constructed in the allocator's memory, or null.
nodestub::Node* createAuControlNode(const u8* record, nodestub::NodeAllocator& allocator);
nodestub::Node* createAuScriptNode(const u8* record, nodestub::NodeAllocator& allocator);
