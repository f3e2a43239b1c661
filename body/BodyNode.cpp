/*
 * Drives an animated body from the attributes of a scene node. checkBodyDefinition bounds-checks
 * the definition record, init creates the BodyProp, link finds the transform that places it, and
 * evaluate then passes attribute changes on to the prop according to the dirty bits. The resource
 * names of clips and sound are derived from the body's own name. The node owns the prop and
 * deletes it with itself, while the owner transform is merely referenced.
 */
#include "body/BodyNode.h"

#include "audio/SoundDefinition.h"
#include "body/BodyProp.h"
#include "core/ByteBuffer.h"
#include "core/ResourceManager.h"
#include "core/String.h"
#include "scene/NodeGraph.h"
#include "scene/SceneContext.h"
#include "scene/nodes/NodeTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr u32 kLodVisibility = 0;
constexpr u32 kPlayLoop = 0x2;
constexpr u32 kPlayRestart = 0x4;
constexpr int kNameCapacity = 260;

const BodyDefinition& bodyRecord(const NodeDefinition& definition)
{
    return *reinterpret_cast<const BodyDefinition*>(&definition);
}

// The last occurrence of needle in text; null when there is none.
const char* findLast(const char* text, const char* needle)
{
    const char* last = nullptr;
    for (const char* at = std::strstr(text, needle); at; at = std::strstr(at + 1, needle))
        last = at;
    return last;
}

} // namespace

const char* checkBodyDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const BodyDefinition& body = bodyRecord(definition);
    if (!bounds.holdsTextOrNone(body.bodyName.get()))
        return "its body name lies outside the graph or is not terminated";
    const RelPtr<const char>* clips = body.clipNames.get();
    if (!clips)
        return nullptr;
    // The table must be known to lie inside the graph before its entries are read; eight entries
    // of 4 bytes make 32 bytes.
    if (!bounds.holds(clips, u64(kBodyClips) * 4))
        return "its clip names lie outside the graph";
    for (int i = 0; i < kBodyClips; ++i)
        if (!bounds.holdsTextOrNone(clips[i].get()))
            return "a clip name lies outside the graph or is not terminated";
    return nullptr;
}

BodyNode::~BodyNode()
{
    delete emitter;
}

void registerBodyNodeType()
{
    setBodyNodeType(createNodeOf<BodyNode>, {"body", sizeof(BodyDefinition), checkBodyDefinition});
}

bool BodyNode::init(NodeBuildContext& context)
{
    if (!Locator::init(context))
        return false;
    emitter = new BodyProp;
    findSound();
    return true;
}

bool BodyNode::link(NodeBuildContext& context)
{
    if (!Locator::link(context))
        return false;
    const s32 index = bodyDefinition().ownerIndex;
    // The sign is tested before the cast, as -1 would turn into index 4294967295.
    Node* placing = index >= 0 && graph ? graph->node(u32(index)) : nullptr;
    owner = placing && placing != this ? placing->asGroup() : nullptr;
    // A node that already has a parent keeps it and uses owner for its matrix and visibility
    // alone.
    if (owner && !parentGroup) {
        parentGroup = owner;
        owner->addChild(this);
    }
    return true;
}

const char* BodyNode::bodyName() const
{
    const char* name = definition ? bodyDefinition().bodyName.get() : nullptr;
    return name ? name : "";
}

const char* BodyNode::clipName(int i) const
{
    const RelPtr<const char>* clips = definition ? bodyDefinition().clipNames.get() : nullptr;
    const char* name = clips && i >= 0 && i < kBodyClips ? clips[i].get() : nullptr;
    return name ? name : "";
}

void BodyNode::clipResourceName(char* out, int capacity, int index) const
{
    const char* name = bodyName();
    // "level/mill/body" with clip "turn" gives "level/mill/turn", cut at offset 11. Searching for
    // the last "body" preserves an earlier one in the path, and a name without it is kept whole.
    const char* cut = findLast(name, "body");
    const int keep = cut ? int(cut - name) : int(std::strlen(name));
    std::snprintf(out, size_t(capacity), "%.*s%s", keep, name, clipName(index));
}

void BodyNode::findSound()
{
    char soundName[kNameCapacity] = {};
    // "fx/torch/body" becomes "sounds/torch/body".
    if (const char* fx = std::strstr(bodyName(), "fx/"))
        std::snprintf(soundName, sizeof soundName, "sounds/%s", fx + 3);
    sound = ResourceManager::find(soundName, kSoundDefinitionTag);
}

Matrix44 BodyNode::ownerMatrix() const
{
    return owner ? owner->worldMatrix : identityMatrix();
}

void BodyNode::saveState(ByteBuffer& buffer) const
{
    Locator::saveState(buffer);
    buffer.write(&enabled, sizeof enabled);
}

bool BodyNode::loadState(NodeStateStream& stream)
{
    if (!Locator::loadState(stream) || stream.current >= stream.end)
        return false;
    enabled = *stream.current++;
    return true;
}

void BodyNode::evaluate(u32 dirtyMask)
{
    if (!enabled || !emitter)
        return;
    // The order of the steps matters: the prop is given its place before it loads, and loads
    // before a speed or clip is applied to it.
    if (dirtyMask & kDirtyParentMatrix) {
        CellIdList cells;
        getCells(cells);
        const SceneContext* scene = sceneContext();
        zym::Cell* cell = scene && cells.count() > 0 ? scene->getCellById(cells.ids[0]) : nullptr;
        emitter->setTransform(ownerMatrix(), cell);
    }
    if (dirtyMask & (dirtyBitOf(kLodVisibility) | dirtyBitOf(kLoadBody)))
        updateVisibility();
    // While playAnim is 0 a new speed is not passed on, since that would end the pause;
    // updatePause picks it up when playAnim turns nonzero.
    if ((dirtyMask & dirtyBitOf(kUpdateSpeed)) && values[kPlayAnim] != 0.0f)
        emitter->setChannelSpeed(values[kUpdateSpeed]);
    if (dirtyMask & dirtyBitOf(kActiveAnim))
        playSelectedAnim();
    if (dirtyMask & dirtyBitOf(kPlayAnim))
        updatePause();
}

void BodyNode::updateVisibility()
{
    const f32 ownerVisibility = owner ? owner->visibility : 1.0f;
    const u8 visible = values[kLoadBody] != 0.0f && values[kLodVisibility] * ownerVisibility != 0.0f;
    // Comparing with shown makes loading and releasing happen on a change of visibility, not on
    // each dirty attribute. A node visibility of 0.5 under an owner at 0 gives 0, so a shown body
    // is released.
    if (visible == shown)
        return;
    shown = visible;
    if (!visible) {
        emitter->releaseBody();
        return;
    }
    // The resource name carries "/body" and loadBody adds it again: the prop gets it without.
    char name[kNameCapacity];
    strlcpy(name, sizeof name, bodyName());
    const size_t length = std::strlen(name);
    // The length test keeps name + length - 5 inside the buffer.
    if (length >= 5 && std::strcmp(name + length - 5, "/body") == 0)
        name[length - 5] = '\0';
    emitter->loadBody(name);
    if (!sound)
        findSound();
}

int BodyNode::selectedClip() const
{
    // NaN and values far outside 1..8 land on an end.
    const f32 chosen = values[kActiveAnim] - 1.0f;
    // Clamping precedes the conversion because a float outside the range of int has no defined
    // result. An attribute of 3.7 gives 2.7 and so clip 2; 20 gives clip 7.
    return chosen >= 1.0f ? int(std::min(chosen, f32(kBodyClips - 1))) : 0;
}

void BodyNode::playSelectedAnim()
{
    if (emitter->body)
        emitter->stopAnimation();
    char name[kNameCapacity];
    clipResourceName(name, sizeof name, selectedClip());
    emitter->playAnimation(name, values[kLoopAnim] != 0.0f ? kPlayLoop : kPlayRestart);
}

void BodyNode::updatePause()
{
    emitter->setChannelSpeed(values[kPlayAnim] != 0.0f ? values[kUpdateSpeed] : 0.0f);
}
