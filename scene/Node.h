// Nodes of a node graph: the base every node type derives from, with its float attribute values
// and dirty mask; the dag node that hangs in a transform hierarchy; the locator with a position
// and cells; and the transform group that dag children hang from. Nodes are made by their type's
// create function from the graph's allocator and destroyed by the graph (destructor only; the
// allocator takes the memory back).
//
// Dirty mask: bit i (i < 30) means attribute i changed; bit 31 an attribute at 30 or above, a
// trigger, or a node asking to run again; bit 30 that the parent matrix changed. Bit 0 is also set
// when the parent group's visibility changes.
#pragma once

#include "core/Matrix.h"
#include "core/Types.h"
#include "scene/CellIdList.h"
#include "scene/NodeGraphResource.h"

class Allocator;
class ByteBuffer;
class GameSaveControlNode;
class GameStateNode;
struct IntMap;
class LatchNode;
class Locator;
class LodNode;
class NodeGraph;
class NodeTypeDescriptor;
class PlayerLocationNode;
class RigidBodyHandle;
class TimerNode;
class TransformGroup;
class TransformNode;
class DagNode;
class EffectHandle;

namespace gfx {
struct Light;
}

constexpr u32 kDirtyAll = 0xFFFFFFFFu;
constexpr u32 kDirtyParentMatrix = 1u << 30;
constexpr u32 kDirtyRun = 1u << 31; // an attribute at 30 or above, a trigger, or a re-arm

// The dirty bit of an attribute index.
constexpr u32 dirtyBitOf(u32 index)
{
    return index < 30 ? 1u << index : kDirtyRun;
}

// One outgoing connection as the build resolved it for passing values on: the connection's own
// numbers next to the address of the target's attribute, so that a value that does not change is
// seen without visiting the target node.
struct NodeOutlet {
    f32* targetValue;       // the target's attribute slot; null for a trigger
    const AnimCurve* curve; // null: a direct connection
    f32 inputScale;
    f32 outputScale;
    u16 targetNode;
    u8 targetAttribute;
    u8 sourceAttribute;
};

// What the build hands every node's init and link.
struct NodeBuildContext {
    void* owner = nullptr;          // the graph instance's owner; null for level graphs; not owned
    IntMap* materialMap = nullptr;  // the graph's substitution map
    CellIdList cells;               // the graph's cells
    Allocator* allocator = nullptr; // the graph's
};

// A read cursor over a graph state stream.
struct NodeStateStream {
    const u8* current;
    const u8* end;
};

// A physics object a node hosts, as the characters' effects follow it: the handle to the nested
// graph instance it holds and the scene node it sits on.
struct HostedPhysicsObject {
    EffectHandle* effect = nullptr;      // not owned
    const Matrix44* transform = nullptr; // the scene node's transform; null when it has none
};

constexpr int kAttributeNameCapacity = 40; // 39 characters and the terminator

class Node {
public:
    Node(); // no graph, no values, every dirty bit set, no descriptor, no definition
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual bool init(NodeBuildContext& context);
    virtual bool link(NodeBuildContext& context); // after every node exists and the lights are known
    virtual void reset();                         // a recycled graph is parked
    virtual void restart();                       // a recycled graph is taken into use again
    virtual void prepare();                       // a dynamic graph instance starts
    virtual void notify(u32 value);               // the instance rebuilt its cells with value
    // Appends the saved values (extra attributes and outputs, in index order).
    virtual void saveState(ByteBuffer& buffer) const;
    // Reads them back without marking anything dirty; past the stream's end the values read 0.
    virtual bool loadState(NodeStateStream& stream);
    virtual void evaluate(u32 dirtyMask) = 0;
    // The index of an extra attribute of that exact name; -1 when none.
    virtual int findAttribute(const char* name) const;
    // The attribute's name cut to 39 characters; empty when it has none.
    virtual void getAttributeName(int index, char out[kAttributeNameCapacity]) const;
    virtual void setCells(const CellIdList& cells);

    // Kind queries: the node itself when it is of that kind, else null.
    virtual Node* asShape();
    virtual DagNode* asDag();
    virtual Locator* asLocator();
    virtual TransformNode* asTransform();
    virtual LodNode* asLod();
    virtual Node* asPlatform();
    virtual Node* asLight();
    virtual Node* asEffectControl();
    virtual GameStateNode* asGameState();
    virtual LatchNode* asLatch();
    virtual TimerNode* asTimer();
    virtual PlayerLocationNode* asPlayerLocation();
    virtual GameSaveControlNode* asGameSaveControl();
    virtual Node* asCamera();
    virtual Node* asBody();
    virtual Node* asElemOptions();
    // The graph a node embeds; null for every type built so far.
    virtual NodeGraph* subGraph();
    // The light record a light node puts in its graph's light table.
    virtual gfx::Light* lightRecord();
    // The handle through which the physics moves the node's body, or follows it; null for nodes
    // without one (every type but the platform).
    virtual RigidBodyHandle* rigidBodyHandle();
    // The physics object the node hosts when that object holds an effect handle to a nested graph
    // instance: true with out filled. The base answers false; no built type hosts one yet.
    virtual bool hostedPhysicsObject(HostedPhysicsObject& out);
    // The handle of the child effect the node owns (empty while the child is not playing); null
    // for nodes that own none (every type but the effect node).
    virtual EffectHandle* getChildEffect();

    // The group this node's dag children hang from, and the dag view of a node that hangs in one:
    // the script views of parents and children.
    TransformGroup* asGroup();
    DagNode* asChild();

    const char* getName() const; // the definition's name; "" when it has none
    u16 attributeCount() const { return definition ? definition->attributeCount : 0; }
    f32* getValues(u32* count = nullptr);
    void setValues(const f32* source, u32 wordCount);
    void resetValues(); // the definition's initial values again; none: unchanged
    bool hasOutgoingFrom(u32 attribute) const;
    // Binary search of the definition's sorted string attributes; null when none has the name.
    const char* findStringAttribute(const char* name) const;

    // A change from outside: stores the value when it differs (a NaN always differs), sets the
    // attribute's dirty bit and marks the node dirty in its graph.
    void setFloatAttribute(u32 index, f32 value);
    // ORs bits into the dirty mask and marks the node dirty in its graph.
    void markDirty(u32 bits);
    // Runs again on the next pass (bit 31).
    void rearm() { markDirty(kDirtyRun); }
    // The step time of the graph's scheduler in seconds; 0 without one.
    f32 stepTime() const;

    // What a pass and a change from outside read come first, together.
    NodeGraph* graph = nullptr; // not owned
    f32* values = nullptr;      // attributeCount values, in the graph's arena just before the node
    // The outgoing connections resolved, in the definition's order; beside the node in the arena.
    const NodeOutlet* outlets = nullptr;
    s32 index = 0; // in the graph
    u32 dirtyMask = kDirtyAll;
    u32 outgoingCount = 0;
    const NodeTypeDescriptor* descriptor = nullptr;
    NodeDefinition* definition = nullptr; // inside the resource
    // The definition's outgoing connections, kept here by the build.
    const NodeConnection* outgoing = nullptr;

protected:
    bool isSavedAttribute(int index) const;
};

// The part of a transform-like node that dag children hang from.
class TransformGroup {
public:
    TransformGroup(); // identity, no children, visibility 1
    virtual ~TransformGroup() = default;

    virtual void getScale(Vec3& out) const; // (1, 1, 1) unless the owner says otherwise
    virtual Node* getNode() const;          // the owning node; null for none

    void reset();
    void addChild(DagNode* node); // at the head of the list
    // Stores a matrix that differs in any of its 16 floats and marks the children with bit 30.
    void setMatrix(const Matrix44& matrix);
    // Stores a differing factor and marks the children with bit 0.
    void setVisibility(f32 value);
    void markChildrenDirty(u32 mask);

    Matrix44 worldMatrix;
    DagNode* firstChild = nullptr; // linked through the children's nextSibling
    f32 visibility = 1.0f;
};

// Types derived from "dag": attribute 0 is lodVisibility.
class DagNode : public Node {
public:
    bool init(NodeBuildContext& context) override; // hangs the node under its parent transform
    Node* asShape() override { return this; }
    DagNode* asDag() override { return this; }

    const DagDefinition& dagDefinition() const { return *reinterpret_cast<const DagDefinition*>(definition); }
    // The parent group's world matrix, or the identity without one.
    const Matrix44& getParentMatrix() const;
    // lodVisibility times the parent group's factor.
    f32 getEffectiveVisibility() const;

    TransformGroup* parentGroup = nullptr; // not owned
    DagNode* nextSibling = nullptr;
};

// Types derived from "locator": a point (attributes 1 to 3) in the parent's frame, and cells.
class Locator : public DagNode {
public:
    static constexpr u32 kLocalPositionX = 1;

    Locator* asLocator() override { return this; }

    const LocatorDefinition& locatorDefinition() const
    {
        return *reinterpret_cast<const LocatorDefinition*>(definition);
    }
    void getWorldPosition(Vec3& out) const;
    // The definition's cell ids, the first four of them when it lists more.
    void getCells(CellIdList& out) const;
    u16 cellId() const; // the first cell id; kNoCellId when there is none
};

// The identity matrix nodes without a parent group use.
const Matrix44& identityMatrix();
