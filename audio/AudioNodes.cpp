/*
 * Connects node attributes to sound objects taken from SoundChannels. A control node takes a set
 * in init; its link then walks the child list of the definition record and has each script child
 * build a script and its entries from the attribute values. After that, evaluate passes on the
 * attributes whose dirty bits are set, and a change of the set's active state comes back through
 * onActiveChanged as a dirty output. Creation, init and link therefore have to come in that order,
 * with the values in place before link. Where a set or script cannot be had, the pointer stays
 * null and the node does nothing.
 */
#include "audio/AudioNodes.h"

#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "core/NameTable.h"
#include "core/ResourceManager.h"

#include <cstring>
#include <new>

using nodestub::kAttributeNumber;
using nodestub::kAttributeSwitch;
using nodestub::kAttributeUnit;
using nodestub::NodeAttributeDef;
using nodestub::NodeTypeDescriptor;

namespace {

constexpr u32 kRecordAttributeCount = 0x14;
constexpr u32 kRecordChannel = 0x20;
constexpr u32 kRecordSelection = 0x22;
constexpr u32 kRecordChildCount = 0x24;
constexpr u32 kRecordChildren = 0x28;
constexpr u32 kRecordEntryCount = 0x28;
constexpr u32 kRecordEntryNames = 0x2c;

constexpr f32 kFramesPerSecond = 60.0f;
constexpr f32 kSemitonesPerOctave = 12.0f;

const NodeAttributeDef kAuControlAttributes[] = {
    {1, "enable", kAttributeSwitch, 0.0f},
    {2, "stop", kAttributeSwitch, 0.0f},
    {3, "looped", kAttributeSwitch, 0.0f},
    {4, "isPlaying", kAttributeSwitch, 0.0f},
};

const NodeAttributeDef kAuScriptAttributes[] = {
    {4, "enable", kAttributeSwitch, 0.0f},       {5, "volume", kAttributeUnit, 0.0f},
    {6, "isPlaying", kAttributeSwitch, 0.0f},    {7, "probability", kAttributeNumber, 0.0f},
    {8, "EntryEnable", kAttributeNumber, 0.0f},  {9, "startOffset", kAttributeNumber, 0.0f},
    {10, "Volume", kAttributeNumber, 0.0f},      {11, "VolumeShift", kAttributeNumber, 0.0f},
    {12, "Attack", kAttributeNumber, 0.0f},      {13, "Decay", kAttributeNumber, 0.0f},
    {14, "Sustain", kAttributeNumber, 0.0f},     {15, "Release", kAttributeNumber, 0.0f},
    {16, "PitchOffset", kAttributeNumber, 0.0f}, {17, "PitchShift", kAttributeNumber, 0.0f},
    {18, "FadeInTime", kAttributeNumber, 0.0f},  {19, "FadeOutTime", kAttributeNumber, 0.0f},
    {20, "MinDist", kAttributeNumber, 0.0f},     {21, "MaxDist", kAttributeNumber, 0.0f},
    {22, "Pan", kAttributeNumber, 0.0f},         {23, "stopTrigger", kAttributeSwitch, 0.0f},
    {24, "Loop", kAttributeSwitch, 0.0f},        {25, "is3D", kAttributeSwitch, 0.0f},
};

template <typename T> T readAt(const u8* record, u32 offset)
{
    // Copied bytewise, because a record field need not be aligned for T.
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// The target of the self-relative field at record + offset.
const u8* relativeTarget(const u8* record, u32 offset)
{
    // A field at 0x28 that holds 0x10 leads to record + 0x38.
    return record + offset + readAt<s32>(record, offset);
}

u16 attributeCount(const nodestub::Node& node)
{
    return readAt<u16>(node.definition, kRecordAttributeCount);
}

// Whether any attribute of the entry block at b with one of these offsets changed.
bool changed(u32 mask, s32 b, std::initializer_list<s32> offsets)
{
    // Indices from 30 up share bit 31. Entry 0 has indices 8 to 25 with a bit each; entry 1 starts
    // at 26, so its offsets 4 and up share the bit, and a change of one reapplies them all.
    for (s32 offset : offsets)
        if (mask & nodestub::Node::dirtyBit(b + offset))
            return true;
    return false;
}

// Sets a new entry's fields straight from its attribute block v. The stop trigger, loop and is3D
// attributes are read only here; evaluate applies later changes of the others.
void fillEntry(SoundScriptEntry& entry, const f32* v)
{
    entry.enabled = v[ENTRY_ENABLE] != 0.0f ? 1 : 0;
    entry.startTime = v[ENTRY_START_OFFSET] / kFramesPerSecond;
    entry.volume = v[ENTRY_VOLUME];
    entry.volumeShift = v[ENTRY_VOLUME_SHIFT];
    // The envelope order is attack, sustain, decay, release, which differs from the attribute
    // order; evaluate calls setEnvelope with the same one.
    entry.envelope[0] = v[ENTRY_ATTACK];
    entry.envelope[1] = v[ENTRY_SUSTAIN];
    entry.envelope[2] = v[ENTRY_DECAY];
    entry.envelope[3] = v[ENTRY_RELEASE];
    // 6 semitones become 0.5 octave.
    entry.pitchOffset = v[ENTRY_PITCH_OFFSET] / kSemitonesPerOctave;
    entry.pitchShift = v[ENTRY_PITCH_SHIFT] / kSemitonesPerOctave;
    entry.stopTrigger = v[ENTRY_STOP_TRIGGER] != 0.0f ? 1 : 0;
    entry.looped = v[ENTRY_LOOP] != 0.0f ? 1 : 0;
    entry.is3D = v[ENTRY_IS_3D] != 0.0f ? 1 : 0;
    if (entry.is3D) {
        entry.maxDistance = v[ENTRY_MIN_DIST];
        entry.minDistance = v[ENTRY_MAX_DIST];
        entry.fadeInTime = v[ENTRY_FADE_IN];
        entry.fadeOutTime = v[ENTRY_FADE_OUT];
    } else {
        entry.pan = v[ENTRY_PAN];
    }
}

template <typename T> nodestub::Node* createNode(const u8* record, nodestub::NodeAllocator& allocator)
{
    void* memory = allocator.allocate(u32(sizeof(T)));
    if (!memory)
        return nullptr;
    // Constructed in place, so the memory stays the allocator's. The caller sets the type, which
    // this template does not know.
    T* node = new (memory) T;
    node->definition = record;
    return node;
}

} // namespace

const NodeTypeDescriptor kAuControlDescriptor = {&nodestub::kDagDescriptor, "auControl", 1, 5, 0,
                                                 kAuControlAttributes};
// The last 18 attributes repeat for each entry: index 26 resolves to EntryEnable again, now for
// the second entry.
const NodeTypeDescriptor kAuScriptDescriptor = {
    &nodestub::kLocatorDescriptor, "auScript", 4, 26, 18, kAuScriptAttributes};

// AuControlNode

AuControlNode::~AuControlNode()
{
    if (set)
        SoundChannels::instance().freeSet(set);
}

bool AuControlNode::init(nodestub::NodeBuildContext& context)
{
    Node::init(context);
    set = SoundChannels::instance().allocateSet();
    // An empty pool is not a failure: init still succeeds, and link and evaluate return at once.
    if (set) {
        set->channel = readAt<u16>(definition, kRecordChannel);
        set->selectionMode = readAt<u16>(definition, kRecordSelection);
        set->ownerNode = this;
    }
    return true;
}

bool AuControlNode::link(nodestub::NodeBuildContext&)
{
    if (!set || !graph)
        return true;
    const u32 count = readAt<u32>(definition, kRecordChildCount);
    const u8* children = relativeTarget(definition, kRecordChildren);
    // The product is tested in 64 bits, because a count of 0x40000001 would wrap to 4 bytes in 32
    // bits and pass the range check.
    if (u64(count) * 4 > 0xFFFFFFFFu || !graph->holds(children, count * 4))
        return true;
    for (u32 i = 0; i < count; ++i) {
        nodestub::Node* child = graph->nodeAt(readAt<u32>(children, i * 4));
        // The descriptor's address tells the class, so the cast relies on the type that
        // createAuScriptNode sets.
        if (child && child->type == &kAuScriptDescriptor)
            static_cast<AuScriptNode*>(child)->buildScript(set);
    }
    return true;
}

void AuControlNode::evaluate(u32 mask)
{
    if (!set)
        return;
    // A node's dirtyMask starts with every bit set, so its first evaluation applies all inputs,
    // and an enable of 0 then calls stop.
    if (mask & dirtyBit(kAuControlEnable)) {
        if (values[kAuControlEnable] != 0.0f)
            set->play();
        else
            set->stop();
    }
    if (mask & dirtyBit(kAuControlLooped))
        set->looping = values[kAuControlLooped] != 0.0f ? 1 : 0;
    // Works as a trigger: a change back to zero does nothing.
    if ((mask & dirtyBit(kAuControlStop)) && values[kAuControlStop] != 0.0f)
        set->requestStop();
    const f32 playing = set->active ? 1.0f : 0.0f;
    // Written directly, since setFloatAttribute would mark the node dirty again.
    if (values[kAuControlIsPlaying] != playing)
        values[kAuControlIsPlaying] = playing; // the graph passes it on after this evaluation
}

void AuControlNode::onActiveChanged(SoundSet&)
{
    // Marks the output only; the next evaluation reads the value from set->active.
    markAttributeChanged(kAuControlIsPlaying);
}

// AuScriptNode

s32 AuScriptNode::entryCount() const
{
    const u32 declared = readAt<u32>(definition, kRecordEntryCount);
    const s32 count = attributeCount(*this);
    // 44 attributes leave room for (44 - 8) / 18 = 2 entries, 43 for one.
    const s32 fitting =
        count > kAuScriptFirstEntry ? (count - kAuScriptFirstEntry) / kAuScriptEntryAttributes : 0;
    // Compared unsigned, so a huge declared count cannot turn negative and is cut to what fits.
    return declared < u32(fitting) ? s32(declared) : fitting;
}

const char* AuScriptNode::entryName(s32 entry) const
{
    const u8* names = relativeTarget(definition, kRecordEntryNames);
    // The table slot is checked before it is read, then the name's first byte, then the text as a
    // whole. Each name offset counts from its own slot.
    if (!graph || !graph->holds(names + u32(entry) * 4, 4))
        return nullptr;
    const char* name = reinterpret_cast<const char*>(relativeTarget(names, u32(entry) * 4));
    if (!graph->holds(name, 1) || !textWithin(name, graph->resourceBegin, graph->resourceEnd))
        return nullptr;
    return name;
}

// Called from the control node's link. The probability is taken only here, while evaluate also
// follows the volume.
void AuScriptNode::buildScript(SoundSet* owner)
{
    script = SoundChannels::instance().allocateScript(owner);
    if (!script)
        return;
    script->positionSource = this;
    owner->setScriptProbability(script, values[kAuScriptProbability]);
    script->setVolume(values[kAuScriptVolume]);
    const s32 count = entryCount();
    for (s32 i = 0; i < count; ++i) {
        SoundScriptEntry* entry = SoundChannels::instance().allocateEntry(script);
        // Entries built so far are kept; evaluate goes by script->entries and not by entryCount,
        // so it stays within them.
        if (!entry)
            return;
        fillEntry(*entry, values + kAuScriptFirstEntry + i * kAuScriptEntryAttributes);
        const char* name = entryName(i);
        // An entry without a usable name keeps its slot with a null definition, so that entry i
        // goes on matching attribute block i.
        entry->definition =
            name ? soundDefinition(ResourceManager::find(name, kSoundDefinitionTag)) : nullptr;
    }
}

void AuScriptNode::evaluate(u32 mask)
{
    if (!script)
        return;
    if (mask & dirtyBit(kAuScriptVolume))
        script->setVolume(values[kAuScriptVolume]);
    const s32 count = s32(script->entries.size());
    for (s32 i = 0; i < count; ++i) {
        SoundScriptEntry& entry = *script->entries[size_t(i)];
        const s32 b = kAuScriptFirstEntry + i * kAuScriptEntryAttributes;
        const f32* v = values + b;
        if (changed(mask, b, {ENTRY_START_OFFSET}))
            entry.startTime = v[ENTRY_START_OFFSET] / kFramesPerSecond;
        if (changed(mask, b, {ENTRY_ENABLE}))
            entry.enabled = v[ENTRY_ENABLE] != 0.0f ? 1 : 0;
        if (changed(mask, b, {ENTRY_ATTACK, ENTRY_DECAY, ENTRY_SUSTAIN, ENTRY_RELEASE}))
            entry.setEnvelope(v[ENTRY_ATTACK], v[ENTRY_SUSTAIN], v[ENTRY_DECAY], v[ENTRY_RELEASE]);
        if (changed(mask, b, {ENTRY_VOLUME}))
            entry.setVolume(v[ENTRY_VOLUME]);
        if (changed(mask, b, {ENTRY_VOLUME_SHIFT}))
            entry.volumeShift = v[ENTRY_VOLUME_SHIFT];
        if (changed(mask, b, {ENTRY_PITCH_OFFSET}))
            entry.setPitchOffset(v[ENTRY_PITCH_OFFSET] / kSemitonesPerOctave);
        if (changed(mask, b, {ENTRY_PITCH_SHIFT}))
            entry.pitchShift = v[ENTRY_PITCH_SHIFT] / kSemitonesPerOctave;
        if (entry.is3D) {
            if (changed(mask, b, {ENTRY_MAX_DIST}))
                entry.setMinDistance(v[ENTRY_MAX_DIST]);
            if (changed(mask, b, {ENTRY_MIN_DIST}))
                entry.setMaxDistance(v[ENTRY_MIN_DIST]);
            if (changed(mask, b, {ENTRY_FADE_IN}))
                entry.setFadeInTime(v[ENTRY_FADE_IN]);
            if (changed(mask, b, {ENTRY_FADE_OUT}))
                entry.setFadeOutTime(v[ENTRY_FADE_OUT]);
            // Done at every evaluation of a 3D entry whatever the mask holds, because parentMatrix
            // has no attribute bit of its own.
            if (SoundVoice* voice = entry.playingVoice())
                voice->setPosition(worldPosition());
        } else if (changed(mask, b, {ENTRY_PAN})) {
            entry.setPan(v[ENTRY_PAN]);
        }
    }
}

void AuScriptNode::getWorldMatrix(Matrix44& out) const
{
    mat44Identity(out);
    // The parent's rotation and scale decide where the point lies, but the axes handed out stay
    // those of the identity.
    out.setRow(3, worldPosition());
}

nodestub::Node* createAuControlNode(const u8* record, nodestub::NodeAllocator& allocator)
{
    nodestub::Node* node = createNode<AuControlNode>(record, allocator);
    if (node)
        node->type = &kAuControlDescriptor;
    return node;
}

nodestub::Node* createAuScriptNode(const u8* record, nodestub::NodeAllocator& allocator)
{
    nodestub::Node* node = createNode<AuScriptNode>(record, allocator);
    if (node)
        node->type = &kAuScriptDescriptor;
    return node;
}
