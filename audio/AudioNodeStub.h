// STAND-IN for the node-graph runtime, which is not built yet: the few pieces of the node base,
// the graph, the type descriptors and the creator interface that the audio node types use, with
// the behaviour those uses rely on (attribute values as floats, a dirty mask with one bit per
// attribute below 30 and bit 31 for the rest, a dirty bit per node in its graph, a parent matrix
// that places locator-like nodes). Everything lives in the namespace nodestub so that it cannot
// collide with the real classes; the node-graph work replaces this header and its source, and the
// audio node types then derive from the real Node.
#pragma once

#include "core/Matrix.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <vector>

namespace nodestub {

struct NodeAttributeDef {
    s32 index;
    const char* name;
    u32 typeCode;
    f32 defaultValue;
};

struct NodeTypeDescriptor {
    const NodeTypeDescriptor* parent;
    const char* name;
    s32 firstIndex;
    s32 totalCount;
    s32 repeatCount;
    const NodeAttributeDef* attributes;

    // The attribute of a global index, up the parents, with the repeating group past the end.
    const NodeAttributeDef* getAttribute(s32 index) const;
};

// The types the audio nodes derive from: "dag" (0 lodVisibility) and "locator" (1..3 its local
// position).
extern const NodeTypeDescriptor kDagDescriptor;
extern const NodeTypeDescriptor kLocatorDescriptor;

// Attribute type codes.
constexpr u32 kAttributeNumber = 3;
constexpr u32 kAttributeUnit = 4;
constexpr u32 kAttributeSwitch = 5;

class Node;

class NodeGraph {
public:
    void markDirty(int nodeIndex); // sets the node's bit and clears `evaluated`
    bool isDirty(int nodeIndex) const;
    Node* nodeAt(u32 index) const; // null past the end
    // Whether size bytes at p lie inside the graph's 'node' resource.
    bool holds(const void* p, u32 size) const;
    // One pass: each dirty node in index order is evaluated with its mask (no connections).
    void evaluate();

    std::vector<Node*> nodes; // not owned
    std::vector<u32> dirty;   // one bit per node
    bool evaluated = false;
    const u8* resourceBegin = nullptr; // the resource the definition records lie in
    const u8* resourceEnd = nullptr;
};

struct NodeBuildContext {
    void* owner = nullptr;
};

// Where a create function gets the memory of its node; null when there is none.
class NodeAllocator {
public:
    virtual void* allocate(u32 bytes) = 0;

protected:
    ~NodeAllocator() = default;
};

class Node {
public:
    virtual ~Node() = default;
    virtual bool init(NodeBuildContext& context);
    virtual bool link(NodeBuildContext& context);
    virtual void evaluate(u32 dirtyMask) = 0;

    // The bit of the dirty mask that stands for an attribute index.
    static u32 dirtyBit(s32 index) { return u32(index) < 30 ? 1u << index : 1u << 31; }
    // Stores a new value, sets its dirty bit and the node's bit in the graph.
    void setFloatAttribute(s32 index, f32 value);
    void markAttributeChanged(s32 index);
    // A locator's local position (attributes 1..3) carried by the parent matrix.
    Vec3 worldPosition() const;

    NodeGraph* graph = nullptr;
    s32 index = 0;
    f32* values = nullptr;
    u32 dirtyMask = ~0u;
    const NodeTypeDescriptor* type = nullptr;
    const u8* definition = nullptr;
    Matrix44 parentMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

} // namespace nodestub
