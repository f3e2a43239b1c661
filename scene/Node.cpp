/*
 * Gives graph nodes their shared behaviour: reading, writing, naming and saving float attributes,
 * and carrying dirty marks down to dag children. A changed value goes from setFloatAttribute
 * through markDirty, which records the bit in the node and then tells the graph. DagNode::init
 * hangs a node in its parent's TransformGroup; from then on a changed group matrix or visibility
 * marks the direct children, which read the group's current state when asked for matrix,
 * visibility or position. Names, initial values and connections come from the definition in the
 * resource.
 */
#include "scene/Node.h"

#include "core/ByteBuffer.h"
#include "core/String.h"
#include "scene/NodeGraph.h"
#include "scene/NodeType.h"
#include "scene/nodes/TransformNode.h"

#include <cstring>

namespace {

const Matrix44 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

} // namespace

const Matrix44& identityMatrix()
{
    return kIdentity;
}

Node::Node() = default;
Node::~Node() = default;

bool Node::init(NodeBuildContext&)
{
    return true;
}

bool Node::link(NodeBuildContext&)
{
    return true;
}

void Node::reset() {}
void Node::restart() {}
void Node::prepare() {}
void Node::notify(u32) {}
void Node::setCells(const CellIdList&) {}

Node* Node::asShape()
{
    return nullptr;
}
DagNode* Node::asDag()
{
    return nullptr;
}
Locator* Node::asLocator()
{
    return nullptr;
}
TransformNode* Node::asTransform()
{
    return nullptr;
}
LodNode* Node::asLod()
{
    return nullptr;
}
Node* Node::asPlatform()
{
    return nullptr;
}
Node* Node::asLight()
{
    return nullptr;
}
Node* Node::asEffectControl()
{
    return nullptr;
}
GameStateNode* Node::asGameState()
{
    return nullptr;
}
LatchNode* Node::asLatch()
{
    return nullptr;
}
TimerNode* Node::asTimer()
{
    return nullptr;
}
PlayerLocationNode* Node::asPlayerLocation()
{
    return nullptr;
}
GameSaveControlNode* Node::asGameSaveControl()
{
    return nullptr;
}
Node* Node::asCamera()
{
    return nullptr;
}
Node* Node::asBody()
{
    return nullptr;
}
Node* Node::asElemOptions()
{
    return nullptr;
}
NodeGraph* Node::subGraph()
{
    return nullptr;
}
gfx::Light* Node::lightRecord()
{
    return nullptr;
}

RigidBodyHandle* Node::rigidBodyHandle()
{
    return nullptr;
}

bool Node::hostedPhysicsObject(HostedPhysicsObject&)
{
    return false;
}

EffectHandle* Node::getChildEffect()
{
    return nullptr;
}

TransformGroup* Node::asGroup()
{
    TransformNode* transform = asTransform();
    return transform ? &transform->group : nullptr;
}

DagNode* Node::asChild()
{
    DagNode* dag = asDag();
    return dag && dag->parentGroup ? dag : nullptr;
}

const char* Node::getName() const
{
    const char* name = definition ? definition->name.get() : nullptr;
    return name ? name : "";
}

f32* Node::getValues(u32* count)
{
    if (count)
        *count = attributeCount();
    return values;
}

// Copies without a range check and without marking anything dirty: wordCount must not exceed
// attributeCount(), and a caller that wants the change noticed has to call markDirty itself.
void Node::setValues(const f32* source, u32 wordCount)
{
    std::memcpy(values, source, wordCount * sizeof(f32));
}

void Node::resetValues()
{
    // The initial values are stored as 32-bit words and copied bit for bit, so the words must
    // already be float bit patterns. No dirty bit is set.
    const u32* initial = definition ? definition->initialValues.get() : nullptr;
    if (initial)
        std::memcpy(values, initial, attributeCount() * sizeof(f32));
}

bool Node::hasOutgoingFrom(u32 attribute) const
{
    const NodeConnection* connections = definition ? definition->connections.get() : nullptr;
    for (u32 i = 0; connections && i < definition->connectionCount; ++i)
        if (connections[i].sourceAttribute == attribute)
            return true;
    return false;
}

const char* Node::findStringAttribute(const char* name) const
{
    const NodeExtraAttributes* extra = definition ? definition->extraAttributes.get() : nullptr;
    const NodeStringAttribute* entries = extra ? extra->strings.get() : nullptr;
    if (!entries)
        return nullptr;
    // The entries must be in strcmp order, or names that are present can be missed. The search
    // keeps the half-open range [lo, hi): with three entries it probes 1 first, then 0 or 2.
    u32 lo = 0, hi = extra->stringCount;
    while (lo < hi) {
        const u32 mid = (lo + hi) / 2;
        const int order = std::strcmp(name, entries[mid].name.get());
        if (order == 0)
            return entries[mid].value.get();
        if (order < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return nullptr;
}

void Node::setFloatAttribute(u32 index, f32 value)
{
    // Writing the same number again leaves no dirty mark. Minus zero compares equal to zero, so
    // that change is dropped too.
    if (values[index] == value)
        return;
    values[index] = value;
    markDirty(dirtyBitOf(index));
}

void Node::markDirty(u32 bits)
{
    dirtyMask |= bits;
    if (graph)
        graph->markNodeDirty(index);
}

f32 Node::stepTime() const
{
    return graph ? graph->stepTime() : 0.0f;
}

bool Node::isSavedAttribute(int attribute) const
{
    // Extra attributes sit at the end: with 12 attributes of which 2 are extra, 10 and 11 pass
    // here, while 0 to 9 need the output flag in their type's descriptor. The definition is not
    // tested for null; saveState and loadState loop up to attributeCount(), which is 0 without
    // one.
    if (attribute >= attributeCount() - definition->extraCount())
        return true;
    const NodeAttributeDef* def = descriptor ? descriptor->getAttribute(attribute) : nullptr;
    return def && (def->typeCode & kNodeAttrOutput) != 0;
}

void Node::saveState(ByteBuffer& buffer) const
{
    for (int i = 0; i < attributeCount(); ++i)
        if (isSavedAttribute(i))
            buffer.write(&values[i], sizeof(f32));
}

bool Node::loadState(NodeStateStream& stream)
{
    for (int i = 0; i < attributeCount(); ++i) {
        if (!isSavedAttribute(i))
            continue;
        // The stream holds bare floats without indices, so this loop must select the same
        // attributes in the same order as saveState. The zeroed bytes complete a short read: with
        // 6 bytes left, one value takes 4 and the next takes 2 and keeps zeros in the rest.
        u8 bytes[sizeof(f32)] = {};
        const size_t left = size_t(stream.end - stream.current);
        const size_t taken = left < sizeof bytes ? left : sizeof bytes;
        std::memcpy(bytes, stream.current, taken);
        stream.current += taken;
        std::memcpy(&values[i], bytes, sizeof bytes);
    }
    return true;
}

int Node::findAttribute(const char* name) const
{
    const NodeExtraAttributes* extra = definition ? definition->extraAttributes.get() : nullptr;
    const RelPtr<const char>* names = extra ? extra->names.get() : nullptr;
    if (!names)
        return -1;
    // Extras take the last indices: with 12 attributes and 2 numeric extras, names[1] is attribute
    // 11. The type's own attributes are not searched here, so their names give -1.
    for (u32 k = 0; k < extra->numericCount; ++k)
        if (std::strcmp(names[k].get(), name) == 0)
            return int(attributeCount() - extra->numericCount + k);
    return -1;
}

void Node::getAttributeName(int attribute, char out[kAttributeNameCapacity]) const
{
    const char* name = nullptr;
    const u16 extras = definition ? definition->extraCount() : 0;
    const int firstExtra = int(attributeCount()) - int(extras);
    // An index outside the extras, even one out of range, goes to the descriptor instead; a null
    // answer there ends as an empty name.
    if (extras > 0 && attribute >= firstExtra && attribute < int(attributeCount())) {
        name = definition->extraAttributes->names.get()[attribute - firstExtra].get();
    } else if (descriptor) {
        const NodeAttributeDef* def = descriptor->getAttribute(attribute);
        name = def ? def->name : nullptr;
    }
    // The capacity is the second argument here, not the last as in BSD strlcpy.
    strlcpy(out, kAttributeNameCapacity, name ? name : "");
}

TransformGroup::TransformGroup()
{
    worldMatrix = identityMatrix();
}

void TransformGroup::getScale(Vec3& out) const
{
    out = {1.0f, 1.0f, 1.0f};
}

Node* TransformGroup::getNode() const
{
    return nullptr;
}

void TransformGroup::reset()
{
    worldMatrix = identityMatrix();
    firstChild = nullptr;
    visibility = 1.0f;
}

// Adding A and then B gives the list B, A. A node must be added only once: adding the head again
// would link it to itself, and markChildrenDirty would never end.
void TransformGroup::addChild(DagNode* node)
{
    node->parentGroup = this;
    node->nextSibling = firstChild;
    firstChild = node;
}

void TransformGroup::setMatrix(const Matrix44& matrix)
{
    if (mat44Equal(worldMatrix, matrix))
        return;
    worldMatrix = matrix;
    markChildrenDirty(kDirtyParentMatrix);
}

void TransformGroup::setVisibility(f32 value)
{
    if (visibility == value)
        return;
    visibility = value;
    // The children's own attribute 0 has not changed, but its bit serves here because
    // getEffectiveVisibility multiplies the two factors.
    markChildrenDirty(dirtyBitOf(0));
}

void TransformGroup::markChildrenDirty(u32 mask)
{
    for (DagNode* child = firstChild; child; child = child->nextSibling)
        child->markDirty(mask);
}

bool DagNode::init(NodeBuildContext&)
{
    // A negative index means no parent. A parent that is not a transform is passed over too:
    // parentGroup stays null, and getParentMatrix gives the identity.
    const s32 parent = dagDefinition().parentIndex;
    Node* parentNode = parent >= 0 && graph ? graph->node(u32(parent)) : nullptr;
    TransformNode* transform = parentNode ? parentNode->asTransform() : nullptr;
    if (transform)
        transform->group.addChild(this);
    return true;
}

const Matrix44& DagNode::getParentMatrix() const
{
    return parentGroup ? parentGroup->worldMatrix : identityMatrix();
}

f32 DagNode::getEffectiveVisibility() const
{
    return values[0] * (parentGroup ? parentGroup->visibility : 1.0f);
}

void Locator::getWorldPosition(Vec3& out) const
{
    transformPoint3(out, getParentMatrix(), Vec3{values[1], values[2], values[3]});
}

namespace {

// The load check places a locator's cell list anywhere inside the graph, not only on a 16-bit
// boundary.
u16 cellIdAt(const u16* cells, u32 index)
{
    u16 id;
    std::memcpy(&id, reinterpret_cast<const u8*>(cells) + index * sizeof id, sizeof id);
    return id;
}

} // namespace

void Locator::getCells(CellIdList& out) const
{
    // Clears what the caller had, so slots past the copied ids hold the defaults of CellIdList.
    out = CellIdList();
    const LocatorDefinition& record = locatorDefinition();
    const u16* cells = record.cells.get();
    for (u32 i = 0; cells && i < record.cellCount && i < CellIdList::kCapacity; ++i)
        out.ids[i] = cellIdAt(cells, i);
}

u16 Locator::cellId() const
{
    const LocatorDefinition& record = locatorDefinition();
    const u16* cells = record.cells.get();
    return cells && record.cellCount > 0 ? cellIdAt(cells, 0) : kNoCellId;
}
