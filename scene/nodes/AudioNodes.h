// The audio node types of the node graphs: an "auControl" node is one sound set on one bus, with
// inputs that start and stop it and an output that tells whether it plays; each "auScript" node
// listed below it is one alternative script of that set, with one group of 18 attributes per
// timed entry. The nodes turn attribute changes into calls on the set, its scripts and their
// playing voices.
#pragma once

#include "audio/SoundChannels.h"
#include "scene/Node.h"

// The definition records. The resource check refuses a child list or a name list outside the
// graph and a name that is not terminated inside it; at link a child index past the graph or of
// a node that is not an auScript node is left out, and so is an entry past the node's attributes.
struct AuControlDefinition {
    DagDefinition dag;
    u16 channel;       // the bus of the set
    u16 selectionMode; // how the set picks among its scripts
    u32 childCount;
    RelPtr<const u32> children; // childCount node indices of auScript nodes
};
static_assert(sizeof(AuControlDefinition) == 0x2c);

struct AuScriptDefinition {
    LocatorDefinition locator;
    u32 entryCount;
    RelPtr<const RelPtr<const char>> soundNames; // entryCount names; a name may be none
};
static_assert(sizeof(AuScriptDefinition) == 0x30);

// The record checks of the resource check: null when the record is sound.
const char* checkAuControlDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);
const char* checkAuScriptDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);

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

class AuScriptNode;

class AuControlNode final : public DagNode, public SoundSetOwner {
public:
    ~AuControlNode() override; // stops and frees its set

    // Takes a set and gives it the definition's bus and selection mode.
    bool init(NodeBuildContext& context) override;
    // Builds the script of each listed auScript child, in list order.
    bool link(NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override;
    void onActiveChanged(SoundSet& set) override;

    SoundSet* set = nullptr; // from the channel manager's pool; null when it was empty
};

class AuScriptNode final : public Locator, public SoundPositionSource {
public:
    void buildScript(SoundSet* set);
    void evaluate(u32 dirtyMask) override;
    // The node's world position as a translation: the script's 3D entries sound there.
    void getWorldMatrix(Matrix44& out) const override;

    s32 entryCount() const;                 // entries that fit the node's attributes
    const char* entryName(s32 entry) const; // null when the entry has no name

    SoundScript* script = nullptr; // belongs to the parent's set
};
