// A graph instance: a node graph that belongs to something in the world rather than to the level
// (an effect played at a place, a prop's moving parts, an appearance). It adds a placement (a
// transform group the graph's root transforms hang from), cells of its own, an owner it follows
// every tick, the control node through which the content says when the instance may go, and bone
// bindings that let named transforms follow parts of the owner.
//
// Ownership: every instance joins the game's instance list (the scene context's) when it is made,
// and that list owns it: level teardown and set-up delete what it holds. A deleted instance leaves
// the list itself, so whoever deletes one first (the list, a pool, a purge) is the only one. The
// code that made an instance keeps only weak handles (the HandleTarget base) to it.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Matrix.h"
#include "core/Scheduler.h"
#include "scene/CellIdList.h"
#include "scene/GraphOwner.h"
#include "scene/Node.h"
#include "scene/NodeGraph.h"

#include <vector>

class TransformNode;

class NodeGraphInstance : public NodeGraph {
public:
    // Control node attributes the instance reads and writes.
    static constexpr u32 kAutoUnload = 0;
    static constexpr u32 kRequestUnload = 1;
    static constexpr u32 kFirstEffectInput = 4;

    struct BoneBinding {
        TransformNode* transform; // a node of this graph
        u32 bone;                 // the owner's bone id; 0 for none
    };

    // Not yet bound; joins the published context's instance list (none without a context).
    explicit NodeGraphInstance(Scheduler* scheduler, int group = SCHED_FX);
    ~NodeGraphInstance() override;

    NodeGraphInstance* asInstance() override { return this; }

    // Builds from a 'node' resource and runs once. owner and matrix may be null; the nodes' build
    // context carries the owner as a GraphOwner*. False for a null resource or a failed build,
    // which leave an unload request and a graph that never runs.
    bool bind(NodeGraphResource* resource, const CellIdList& cells, GraphOwner* owner, Allocator& allocator,
              const Matrix44* matrix);
    // One tick: follows the owner, evaluates and queues itself for the next tick; nothing once an
    // unload was requested without a control node.
    void run() override;
    void syncFromOwner(); // nothing while the owner is gone
    // Relinks the owner (null detaches), rebinds the bone bindings, clears the bone id.
    void linkOwner(GraphOwner* owner);
    void attachToBone(const char* name); // nothing without an owner
    // Moves the graph's lights and nodes to other cells; the same ids in the same order do nothing.
    void setCells(const CellIdList& cells);
    void setMatrix(const Matrix44& matrix) { placement.setMatrix(matrix); }
    const Matrix44& getMatrix() const { return placement.worldMatrix; }
    const Matrix44& getInverseMatrix(); // cached until the next tick
    // Deferred, or without a control node: the instance stops at its next tick. Otherwise the
    // control's requestUnload rises and the content winds the effect down.
    void requestUnload(bool deferred);

    GraphOwner* owner() const { return ownerHandle.target(); }
    Node* controlNode() const { return control; }
    bool isDead() const { return (flags & kUnloadRequested) != 0; }
    const CellIdList& getCells() const { return cells; }

    CellIdList cells;
    Node* control = nullptr;  // the graph's effectControl node; null for none
    TransformGroup placement; // the group the root transforms hang from
    u8 inverseValid = 0;
    Matrix44 inverse;
    std::vector<f32> effectInputs; // the owner's values for the control's inputs
    u32 boneId = 0;                // the owner bone the whole instance follows; 0 for none
    std::vector<BoneBinding> boneBindings;

private:
    void collectNodes();
    void rebindBones();
    // Adds or drops a reference to each of the graph's lights in each cell of the list.
    void referenceLights(const CellIdList& list, bool add);

    WeakObjectRef<GraphOwner> ownerHandle;
    std::vector<NodeGraphInstance*>* instanceList = nullptr; // the list that owns this; not owned
};

// The number of input values of an effect control node: its attributes after the four fixed ones
// (and before its extra ones) are its inputs, then as many outputs.
u32 effectControlInputCount(const Node& control);

// Deletes every instance of the list, each leaving it, until it is empty; destructors that make
// new instances append to it and those are deleted too.
void deleteAllInstances(std::vector<NodeGraphInstance*>& list);
