/*
 * Tracks which nodes and attributes have changed and evaluates only those nodes. A changed value
 * sets a bit in the node's own mask and, when the node has a graph, the node's bit in the graph;
 * evaluate later takes both and hands the mask to the node. The descriptors form a parent chain
 * along which a global attribute index is resolved.
 */
#include "audio/AudioNodeStub.h"

namespace nodestub {

namespace {

const NodeAttributeDef kDagAttributes[] = {
    {0, "lodVisibility", kAttributeSwitch, 1.0f},
};

const NodeAttributeDef kLocatorAttributes[] = {
    {1, "localPositionX", 1, 0.0f},
    {2, "localPositionY", 1, 0.0f},
    {3, "localPositionZ", 1, 0.0f},
};

} // namespace

const NodeTypeDescriptor kDagDescriptor = {nullptr, "dag", 0, 1, 0, kDagAttributes};
const NodeTypeDescriptor kLocatorDescriptor = {&kDagDescriptor, "locator", 1, 4, 0, kLocatorAttributes};

const NodeAttributeDef* NodeTypeDescriptor::getAttribute(s32 attributeIndex) const
{
    const NodeTypeDescriptor* at = this;
    while (at && attributeIndex < at->firstIndex)
        at = at->parent;
    if (!at || attributeIndex < 0)
        return nullptr;
    if (attributeIndex < at->totalCount)
        return &at->attributes[attributeIndex - at->firstIndex];
    if (at->repeatCount <= 0)
        return nullptr;
    // Past the end the index folds back into the last repeatCount attributes. With firstIndex 4,
    // totalCount 26 and repeatCount 18, index 45 gives 26 - 18 - 4 + 19 % 18 = 5, the second
    // attribute of the group.
    return &at->attributes[at->totalCount - at->repeatCount - at->firstIndex +
                           (attributeIndex - at->totalCount) % at->repeatCount];
}

void NodeGraph::markDirty(int nodeIndex)
{
    const size_t word = size_t(nodeIndex) / 32;
    if (dirty.size() <= word)
        dirty.resize(word + 1, 0u);
    dirty[word] |= 1u << (nodeIndex % 32);
    evaluated = false;
}

bool NodeGraph::isDirty(int nodeIndex) const
{
    const size_t word = size_t(nodeIndex) / 32;
    return word < dirty.size() && (dirty[word] & (1u << (nodeIndex % 32))) != 0;
}

Node* NodeGraph::nodeAt(u32 at) const
{
    return at < nodes.size() ? nodes[at] : nullptr;
}

bool NodeGraph::holds(const void* p, u32 size) const
{
    const u8* begin = static_cast<const u8*>(p);
    return begin >= resourceBegin && begin <= resourceEnd && u64(size) <= u64(resourceEnd - begin);
}

void NodeGraph::evaluate()
{
    // Set before the loop, so a markDirty during the pass clears it again.
    evaluated = true;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!isDirty(int(i)))
            continue;
        // Cleared before the call, so a node that marks itself while evaluating stays dirty for
        // the next pass; a marked node of higher index is still reached in this one.
        dirty[i / 32] &= ~(1u << (i % 32));
        Node* node = nodes[i];
        const u32 mask = node->dirtyMask;
        node->dirtyMask = 0;
        if (mask)
            node->evaluate(mask);
    }
}

bool Node::init(NodeBuildContext&)
{
    return true;
}

bool Node::link(NodeBuildContext&)
{
    return true;
}

void Node::setFloatAttribute(s32 attributeIndex, f32 value)
{
    if (values[attributeIndex] == value)
        return;
    values[attributeIndex] = value;
    markAttributeChanged(attributeIndex);
}

void Node::markAttributeChanged(s32 attributeIndex)
{
    dirtyMask |= dirtyBit(attributeIndex);
    if (graph)
        graph->markDirty(index);
}

Vec3 Node::worldPosition() const
{
    Vec3 out;
    transformPoint3(out, parentMatrix, Vec3{values[1], values[2], values[3]});
    return out;
}

} // namespace nodestub
