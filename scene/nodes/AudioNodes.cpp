/*
 * Connects audio nodes of a scene graph to the sound sets, scripts and entries of SoundChannels. A
 * control node allocates a set in init, and in link has each auScript child build its script
 * inside that set. Afterwards the evaluate methods carry changed attributes over, using the dirty
 * mask to tell which ones. Where an allocation fails the node stays in the graph and its evaluate
 * does nothing. The check functions test the lists in a definition against the graph's bounds and
 * return null or a message.
 */
#include "scene/nodes/AudioNodes.h"

#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "core/ResourceManager.h"
#include "scene/NodeGraph.h"
#include "scene/NodeType.h"

namespace {

constexpr f32 kFramesPerSecond = 60.0f;
constexpr f32 kSemitonesPerOctave = 12.0f;

// The cast checks nothing: the caller must know that the definition is of this type.
const AuControlDefinition& controlDefinition(const NodeDefinition& definition)
{
    return reinterpret_cast<const AuControlDefinition&>(definition);
}

const AuScriptDefinition& scriptDefinition(const NodeDefinition& definition)
{
    return reinterpret_cast<const AuScriptDefinition&>(definition);
}

const NodeTypeDescriptor* auScriptType()
{
    // Looked up on the first call and kept, including a null result, so the type has to be
    // registered before then.
    static const NodeTypeDescriptor* type = NodeTypeDescriptor::find("auScript");
    return type;
}

// Whether any attribute of the entry block at b with one of these offsets changed.
bool changed(u32 mask, s32 b, std::initializer_list<s32> offsets)
{
    for (s32 offset : offsets)
        if (mask & dirtyBitOf(u32(b + offset)))
            return true;
    return false;
}

// Gives a new entry its start values, converting frames to seconds and semitones to octaves: 30
// frames become 0.5 s, 6 semitones 0.5. evaluate repeats these conversions, so a change to one
// belongs in both.
void fillEntry(SoundScriptEntry& entry, const f32* v)
{
    entry.enabled = v[ENTRY_ENABLE] != 0.0f ? 1 : 0;
    entry.startTime = v[ENTRY_START_OFFSET] / kFramesPerSecond;
    entry.volume = v[ENTRY_VOLUME];
    entry.volumeShift = v[ENTRY_VOLUME_SHIFT];
    entry.envelope[0] = v[ENTRY_ATTACK];
    // The envelope's order is attack, sustain, decay, release, as in the setEnvelope call in
    // evaluate.
    entry.envelope[1] = v[ENTRY_SUSTAIN];
    entry.envelope[2] = v[ENTRY_DECAY];
    entry.envelope[3] = v[ENTRY_RELEASE];
    entry.pitchOffset = v[ENTRY_PITCH_OFFSET] / kSemitonesPerOctave;
    entry.pitchShift = v[ENTRY_PITCH_SHIFT] / kSemitonesPerOctave;
    // stopTrigger, looped and is3D are read here only; evaluate does not carry later changes of
    // them over.
    entry.stopTrigger = v[ENTRY_STOP_TRIGGER] != 0.0f ? 1 : 0;
    entry.looped = v[ENTRY_LOOP] != 0.0f ? 1 : 0;
    entry.is3D = v[ENTRY_IS_3D] != 0.0f ? 1 : 0;
    if (entry.is3D) {
        // ENTRY_MIN_DIST feeds maxDistance and ENTRY_MAX_DIST feeds minDistance. evaluate crosses
        // them the same way, so the two places must stay in step.
        entry.maxDistance = v[ENTRY_MIN_DIST];
        entry.minDistance = v[ENTRY_MAX_DIST];
        entry.fadeInTime = v[ENTRY_FADE_IN];
        entry.fadeOutTime = v[ENTRY_FADE_OUT];
    } else {
        entry.pan = v[ENTRY_PAN];
    }
}

} // namespace

const char* checkAuControlDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const AuControlDefinition& control = controlDefinition(definition);
    // An empty list is accepted whatever its pointer, since link then reads nothing through it.
    if (control.childCount > 0 && !bounds.holds(control.children.get(), u64(control.childCount) * 4))
        return "its list of scripts lies outside the graph";
    return nullptr;
}

const char* checkAuScriptDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const AuScriptDefinition& script = scriptDefinition(definition);
    if (script.entryCount == 0)
        return nullptr;
    const RelPtr<const char>* names = script.soundNames.get();
    // Multiplied in 64 bits: in 32 bits a count of 0x40000000 times 4 would wrap to 0 and pass.
    // This test has to come before the loop, which reads the list itself.
    if (!bounds.holds(names, u64(script.entryCount) * 4))
        return "its list of sound names lies outside the graph";
    for (u32 i = 0; i < script.entryCount; ++i)
        if (!bounds.holdsTextOrNone(names[i].get()))
            return "a sound name lies outside the graph or is not terminated";
    return nullptr;
}

// AuControlNode

AuControlNode::~AuControlNode()
{
    if (set)
        SoundChannels::instance().freeSet(set);
}

bool AuControlNode::init(NodeBuildContext& context)
{
    if (!DagNode::init(context))
        return false;
    // No free set is not an error: init still succeeds, and link and evaluate test for the null
    // set.
    set = SoundChannels::instance().allocateSet();
    if (set) {
        const AuControlDefinition& control = controlDefinition(*definition);
        set->channel = control.channel;
        set->selectionMode = control.selectionMode;
        // Lets the set refer back to this node, which has the onActiveChanged handler.
        set->ownerNode = this;
    }
    return true;
}

bool AuControlNode::link(NodeBuildContext& context)
{
    if (!DagNode::link(context))
        return false;
    if (!set || !graph)
        return true;
    const AuControlDefinition& control = controlDefinition(*definition);
    const u32* children = control.children.get();
    for (u32 i = 0; i < control.childCount; ++i) {
        // The children are node indices. An index without a node, or with a node of another type,
        // is skipped.
        Node* child = graph->node(children[i]);
        if (child && child->descriptor == auScriptType())
            static_cast<AuScriptNode*>(child)->buildScript(set);
    }
    return true;
}

void AuControlNode::evaluate(u32 mask)
{
    if (!set)
        return;
    // Enable is handled before the stop trigger, so when both change in one evaluation the set is
    // started first and then asked to stop.
    if (mask & dirtyBitOf(kAuControlEnable)) {
        if (values[kAuControlEnable] != 0.0f)
            set->play();
        else
            set->stop();
    }
    if (mask & dirtyBitOf(kAuControlLooped))
        set->looping = values[kAuControlLooped] != 0.0f ? 1 : 0;
    // Acts only when the attribute changed to a non-zero value; setting it back to 0 does nothing.
    if ((mask & dirtyBitOf(kAuControlStop)) && values[kAuControlStop] != 0.0f)
        set->requestStop();
    // Read after the commands above, so the output reflects what they did to the set.
    const f32 playing = set->active ? 1.0f : 0.0f;
    if (values[kAuControlIsPlaying] != playing)
        values[kAuControlIsPlaying] = playing; // the graph passes it on after this evaluation
}

// Writes no value itself: the dirty bit leads to an evaluation that skips the three commands and
// refreshes the output from set->active.
void AuControlNode::onActiveChanged(SoundSet&)
{
    markDirty(dirtyBitOf(kAuControlIsPlaying));
}

// AuScriptNode

s32 AuScriptNode::entryCount() const
{
    const u32 declared = scriptDefinition(*definition).entryCount;
    const s32 count = attributeCount();
    const s32 fitting =
        count > kAuScriptFirstEntry ? (count - kAuScriptFirstEntry) / kAuScriptEntryAttributes : 0;
    return declared < u32(fitting) ? s32(declared) : fitting;
}

const char* AuScriptNode::entryName(s32 entry) const
{
    const AuScriptDefinition& script = scriptDefinition(*definition);
    // Negative numbers are rejected before the cast, which would turn them into large unsigned
    // ones.
    if (entry < 0 || u32(entry) >= script.entryCount)
        return nullptr;
    return script.soundNames.get()[entry].get();
}

// Creates entries in the order of the attribute blocks. evaluate relies on this: entry i of the
// script takes its values from block i.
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
        // Stopping here keeps the entries made so far, and their numbers still match their blocks.
        if (!entry)
            return;
        fillEntry(*entry, values + kAuScriptFirstEntry + i * kAuScriptEntryAttributes);
        const char* name = entryName(i);
        // An entry without a name keeps its place with a null definition, so the entries after it
        // do not shift.
        entry->definition =
            name ? soundDefinition(ResourceManager::find(name, kSoundDefinitionTag)) : nullptr;
    }
}

void AuScriptNode::evaluate(u32 mask)
{
    if (!script)
        return;
    if (mask & dirtyBitOf(kAuScriptVolume))
        script->setVolume(values[kAuScriptVolume]);
    // Counts the entries that exist, which can be fewer than entryCount() when an allocation
    // failed.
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
        // Distances and fades are carried over only for 3D entries and pan only for the others, as
        // in fillEntry.
        if (entry.is3D) {
            if (changed(mask, b, {ENTRY_MAX_DIST}))
                entry.setMinDistance(v[ENTRY_MAX_DIST]);
            if (changed(mask, b, {ENTRY_MIN_DIST}))
                entry.setMaxDistance(v[ENTRY_MIN_DIST]);
            if (changed(mask, b, {ENTRY_FADE_IN}))
                entry.setFadeInTime(v[ENTRY_FADE_IN]);
            if (changed(mask, b, {ENTRY_FADE_OUT}))
                entry.setFadeOutTime(v[ENTRY_FADE_OUT]);
            // Not tied to the dirty mask: whenever the node is evaluated, a playing 3D voice is
            // moved to the node's current position.
            if (SoundVoice* voice = entry.playingVoice()) {
                Vec3 position;
                getWorldPosition(position);
                voice->setPosition(position);
            }
        } else if (changed(mask, b, {ENTRY_PAN})) {
            entry.setPan(v[ENTRY_PAN]);
        }
    }
}

// Carries the position alone: the rotation and scale parts stay those of the identity.
void AuScriptNode::getWorldMatrix(Matrix44& out) const
{
    Vec3 position;
    getWorldPosition(position);
    mat44Identity(out);
    out.setRow(3, position);
}
