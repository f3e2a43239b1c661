/*
 * Lets a node of one graph play an effect, made of a node graph, a sound or both, and exchange
 * named float pairs with it. The outer node starts or releases the effect when its load attribute
 * or visibility changes, and copies its input values out when asked. The control node, placed in
 * the effect's graph, sends its outputs through the instance's owner back into the outer node's
 * output slots, and raises the graph's unload flag. For P pairs both nodes keep P input slots
 * followed by P output slots, and the two sides are matched by position, not by name.
 */
#include "scene/nodes/EffectNodes.h"

#include "audio/SoundDefinition.h"
#include "core/ByteBuffer.h"
#include "core/ResourceManager.h"
#include "core/String.h"
#include "scene/NodeGraph.h"
#include "scene/NodeGraphInstance.h"
#include "scene/SceneContext.h"
#include "scene/nodes/TransformNode.h"

#include <algorithm>
#include <cctype>

namespace {

// The pair slots of P pairs from first on fit the record's values.
bool holdsPairs(const NodeDefinition& definition, u32 first, u32 nameCount)
{
    // An odd count is rounded down: 5 names make 2 pairs and need 4 slots after first. The sum is
    // done in 64 bits so that a huge count cannot wrap round and pass.
    return u64(first) + u64(nameCount / 2) * 2 <= definition.attributeCount;
}

} // namespace

const char* checkEffectDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const auto& record = reinterpret_cast<const EffectDefinition&>(definition);
    if (!bounds.holdsTextOrNone(record.effectName.get()))
        return "the effect name lies outside the graph or is not terminated";
    if (!holdsPairs(definition, kEffectFirstPair, record.nameCount))
        return "its pair names name more attributes than it has";
    if (record.nameCount == 0)
        return nullptr;
    const RelPtr<const char>* names = record.names.get();
    // The array of 4-byte relative pointers must be known to lie in the graph before the loop
    // reads it. Unlike the effect name, a pair name may not be missing.
    if (!names || !bounds.holds(names, u64(record.nameCount) * 4))
        return "its pair names lie outside the graph";
    for (u32 k = 0; k < record.nameCount; ++k)
        if (!names[k].get() || !bounds.holdsText(names[k].get()))
            return "a pair name lies outside the graph or is not terminated";
    return nullptr;
}

const char* checkEffectControlDefinition(const NodeDefinition& definition, const NodeResourceBounds&)
{
    const auto& record = reinterpret_cast<const EffectControlDefinition&>(definition);
    const NodeExtraAttributes* extra = definition.extraAttributes.get();
    // A record with no extra attributes has room for 0 names, so it passes only with a count of 0.
    // pairName later reads the names from that same list.
    if (record.nameCount > (extra ? extra->numericCount : 0u))
        return "it counts more pair names than its extra attributes have";
    if (!holdsPairs(definition, kEffectControlFirstPair, record.nameCount))
        return "its pair names name more attributes than it has";
    return nullptr;
}

namespace {

bool sameNameNoCase(const char* a, const char* b)
{
    // The loop ends at the shorter name's terminator, and the last comparison then holds only if
    // both names ended: "ab" against "abc" compares 0 with 'c' and fails. The u8 cast keeps
    // characters above 127 from reaching tolower as negative values, which it does not accept.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(u8(*a)) != std::tolower(u8(*b)))
            return false;
    return *a == *b;
}

// The index of a pair name (k below 2P: inputs first) from the pair's first slot; -1 when none.
template <typename NameOf> int findPair(const char* name, s32 pairCount, u32 first, NameOf nameOf)
{
    // With 3 pairs and first at 10, k = 4 is the second output and gives 14. A null name skips the
    // loop and gives -1; a null pair name is passed over.
    for (s32 k = 0; name && k < 2 * pairCount; ++k)
        if (const char* pair = nameOf(k); pair && sameNameNoCase(pair, name))
            return int(first) + k;
    return -1;
}

} // namespace

EffectNode::~EffectNode()
{
    buildOwner.reset();
    // The handle's own destruction acts on its flags (unload, detach); then the instances that
    // still hold this owner see it gone.
    effect.release();
    handles.clear();
}

bool EffectNode::init(NodeBuildContext& context)
{
    DagNode::init(context);
    const auto& record = reinterpret_cast<const EffectDefinition&>(*definition);
    pairCount = s32(record.nameCount / 2);
    effectName = record.effectName.get();
    names.clear();
    const RelPtr<const char>* list = record.names.get();
    for (u32 k = 0; list && k < record.nameCount; ++k)
        names.emplace_back(list[k].get());
    if (!effectName)
        return false;
    // A null result does not fail the init, because start looks the graph up again.
    graphResource = static_cast<NodeGraphResource*>(ResourceManager::find(effectName, kNodeGraphTag));
    soundResource = nullptr;
    buildOwner.set(static_cast<GraphOwner*>(context.owner));
    return true;
}

bool EffectNode::link(NodeBuildContext&)
{
    // Decides whether kFxActive is maintained at all: without a connection the node neither writes
    // it nor rearms itself to watch the effect.
    fxActiveConnected = hasOutgoingFrom(kFxActive) ? 1 : 0;
    return true;
}

void EffectNode::start()
{
    u32 flags = 0;
    if (values[kAutoStop] != 0.0f)
        flags |= EffectHandle::kUnloadOnRelease;
    if (values[kAutoDetach] != 0.0f)
        flags |= EffectHandle::kDetachOnRelease;
    const SceneContext* context = sceneContext();
    if (context && graph && graph->allocator == context->allocators[0])
        flags |= EffectHandle::kLevelAllocator;
    if (!graphResource)
        graphResource = static_cast<NodeGraphResource*>(ResourceManager::find(effectName, kNodeGraphTag));
    char soundName[kEffectNameCapacity];
    if (!soundResource && effectSoundName(effectName, soundName))
        soundResource = ResourceManager::find(soundName, kSoundDefinitionTag);
    // One resource is enough: an effect may be a graph without a sound or a sound without a graph.
    if (graphResource || soundResource) {
        CellIdList cells;
        Locator::getCells(cells);
        Scheduler* scheduler = graph ? graph->scheduler : nullptr;
        effect.play(graphResource, soundResource, cells, flags, this, nullptr, scheduler,
                    graph ? graph->group() : SCHED_FX);
        // stopEffect and detachEffect apply to the new effect on the next pass.
        markDirty(dirtyBitOf(kStopEffect) | dirtyBitOf(kDetachEffect));
    }
    // play may leave the handle null, so the total and the active output change only for an effect
    // that exists.
    if (!effect.isNull()) {
        values[kFxTotal] += 1.0f;
        if (fxActiveConnected)
            values[kFxActive] = 1.0f;
    }
}

void EffectNode::evaluate(u32 dirtyMask)
{
    if (!armed)
        return;
    if (dirtyMask & (dirtyBitOf(0) | dirtyBitOf(kLoadEffect))) {
        const u8 load = values[kLoadEffect] != 0.0f && getEffectiveVisibility() != 0.0f ? 1 : 0;
        // loaded remembers the state last asked for, not whether an effect came of it. A start
        // that found nothing, or an effect that ended by itself, is therefore not started again
        // until load has gone to 0 and back to 1.
        if (load != loaded) {
            loaded = load;
            if (load)
                start();
            else if (!effect.isNull())
                effect.release();
        }
    }
    if (!effect.isNull()) {
        if ((dirtyMask & dirtyBitOf(kStopEffect)) && values[kStopEffect] != 0.0f)
            effect.requestUnload(false);
        if ((dirtyMask & dirtyBitOf(kDetachEffect)) && values[kDetachEffect] != 0.0f)
            effect.clearOwner();
    }
    // An effect can end without an attribute of this node changing, so the node rearms itself
    // while the effect lives and clears the output on the pass that finds the handle null.
    if (fxActiveConnected && values[kFxActive] != 0.0f) {
        if (effect.isNull())
            values[kFxActive] = 0.0f;
        else
            rearm();
    }
}

void EffectNode::saveState(ByteBuffer& buffer) const
{
    // A node without an effect is stored as disarmed, so after a load its evaluate returns at
    // once. The saving node is disarmed as well.
    if (effect.isNull())
        armed = 0;
    Node::saveState(buffer);
    buffer.write(&armed, 1);
}

bool EffectNode::loadState(NodeStateStream& stream)
{
    const bool base = Node::loadState(stream);
    // The armed byte follows the base state, as saveState wrote it. If the stream ends before it,
    // armed keeps its value and the load fails.
    if (stream.current >= stream.end)
        return false;
    armed = *stream.current++;
    return base;
}

int EffectNode::findAttribute(const char* name) const
{
    // Names the base class knows win over pair names here; EffectControlNode searches in the
    // opposite order.
    const int found = Node::findAttribute(name);
    if (found >= 0)
        return found;
    return findPair(name, pairCount, kEffectFirstPair,
                    [&](s32 k) { return size_t(k) < names.size() ? names[size_t(k)].c_str() : nullptr; });
}

void EffectNode::getAttributeName(int index, char out[kAttributeNameCapacity]) const
{
    const int k = index - int(kEffectFirstPair);
    if (k >= 0 && k < 2 * pairCount && size_t(k) < names.size())
        strlcpy(out, kAttributeNameCapacity, names[size_t(k)].c_str());
    else
        Node::getAttributeName(index, out);
}

void EffectNode::getWorldMatrix(Matrix44& out) const
{
    // Rotation and scale come from the parent; row 3, the translation, is replaced by the node's
    // own world position.
    out = getParentMatrix();
    Vec3 position;
    getWorldPosition(position);
    out.setRow(3, position);
}

void EffectNode::getCells(CellIdList& cells) const
{
    Locator::getCells(cells);
}

void EffectNode::getEffectInputs(std::vector<f32>& inputs)
{
    // The instance's array is sized to its control node's inputs, which need not be this node's.
    const size_t n = std::min(inputs.size(), size_t(pairCount));
    for (size_t j = 0; j < n; ++j)
        inputs[j] = values[kEffectFirstPair + j];
}

void EffectNode::setEffectOutputs(const std::vector<f32>& outputs)
{
    const size_t n = std::min(outputs.size(), size_t(pairCount));
    // Outputs lie after the inputs: with 3 pairs, output 0 goes to the fourth pair slot.
    for (size_t j = 0; j < n; ++j)
        setFloatAttribute(u32(kEffectFirstPair + pairCount + j), outputs[j]);
    rearm();
}

u32 EffectNode::findBone(const char* name) const
{
    // Bone numbers are shifted so that 0 can mean not found: node index 4 becomes 5, and bone 7 of
    // the build owner becomes kBuildOwnerBone + 7. getBoneSnapshot undoes both shifts, so the two
    // must change together, and index + 1 must stay below kBuildOwnerBone.
    if (graph)
        if (Node* node = graph->findLinkNode(name))
            return u32(node->index) + 1;
    GraphOwner* owner = buildOwner.target();
    const u32 bone = owner ? owner->findBone(name) : 0;
    return bone ? bone + kBuildOwnerBone : 0;
}

void EffectNode::getBoneSnapshot(u32 bone, TransformSnapshot& out) const
{
    if (bone >= kBuildOwnerBone) {
        if (GraphOwner* owner = buildOwner.target())
            owner->getBoneSnapshot(bone - kBuildOwnerBone, out);
        return;
    }
    // For a bone that leads to no transform, out is left as the caller passed it, so the caller
    // has to initialise it.
    if (bone == 0 || !graph)
        return;
    if (Node* node = graph->node(bone - 1))
        if (TransformNode* transform = node->asTransform()) {
            out.localMatrix = transform->group.worldMatrix;
            out.hasMatrix = 1;
        }
}

bool EffectControlNode::init(NodeBuildContext&)
{
    pairCount = s32(reinterpret_cast<const EffectControlDefinition&>(*definition).nameCount / 2);
    return true;
}

void EffectControlNode::reset()
{
    // Clears old unload requests, which would otherwise raise the unload flag again on the next
    // evaluate.
    values[kAutoUnload] = 0.0f;
    values[kRequestUnload] = 0.0f;
    values[kForceUnload] = 0.0f;
}

void EffectControlNode::evaluate(u32 dirtyMask)
{
    // Force acts alone, while a request counts only with auto unload on. This merely sets a flag,
    // so the outputs below can still be sent in the same pass.
    if (values[kForceUnload] != 0.0f || (values[kAutoUnload] != 0.0f && values[kRequestUnload] != 0.0f))
        graph->flags |= NodeGraph::kUnloadRequested;
    NodeGraphInstance* instance = graph->asInstance();
    if (!instance)
        return;
    // The owner is unlinked before the outputs are sent further down.
    if ((dirtyMask & dirtyBitOf(kDetachEffect)) && values[kDetachEffect] != 0.0f)
        instance->linkOwner(nullptr);
    // Changes confined to the lowest four dirty bits send nothing: a mask of 0x5 leaves 0 and
    // returns, while 0x12 leaves 0x10 and goes on. The whole output block is then sent, not just
    // the changed values.
    if ((dirtyMask & ~0xFu) == 0)
        return;
    if (GraphOwner* owner = instance->owner()) {
        const f32* outputs = values + kEffectControlFirstPair + pairCount;
        owner->setEffectOutputs(std::vector<f32>(outputs, outputs + pairCount));
    }
}

const char* EffectControlNode::pairName(int k) const
{
    const NodeExtraAttributes* extra = definition->extraAttributes.get();
    // k is negative when getAttributeName passes an index below the first pair; the null returned
    // here sends that lookup to the base class.
    if (k < 0 || k >= 2 * pairCount || !extra || u32(k) >= extra->numericCount)
        return nullptr;
    return extra->names.get()[k].get();
}

int EffectControlNode::findAttribute(const char* name) const
{
    // The pair names are also extra attributes of the record, whose own slots the node leaves
    // alone: they answer their pair first.
    const int pair = findPair(name, pairCount, kEffectControlFirstPair, [&](s32 k) { return pairName(k); });
    return pair >= 0 ? pair : Node::findAttribute(name);
}

void EffectControlNode::getAttributeName(int index, char out[kAttributeNameCapacity]) const
{
    if (const char* name = pairName(index - int(kEffectControlFirstPair)))
        strlcpy(out, kAttributeNameCapacity, name);
    else
        Node::getAttributeName(index, out);
}
