// A node graph: one live node per definition of a 'node' resource, their attribute values wired
// along the stored connections, evaluated lazily as a scheduler task. Only nodes whose attributes
// changed run, in stored order, at most one pass per tick; values that do not change are not
// passed on. Level graphs run on the game scheduler in group SCHED_MAIN_NODEGRAPH; graph
// instances and effects own further graphs.
//
// The graph and all its arrays come from one allocator given to build; the resource is used in
// place and must outlive the graph. Weak handles (HandleTarget) read empty once the graph is gone.
#pragma once

#include "core/Allocator.h"
#include "core/IntrusiveList.h"
#include "core/Scheduler.h"
#include "core/Types.h"
#include "scene/CellIdList.h"
#include "scene/Node.h"
#include "scene/NodeGraphResource.h"
#include "scene/ThingCategory.h"

class ByteBuffer;
class NodeGraphInstance;

// The glow and depth-of-field values the level's "elemOptions" node drives and the renderer
// reads; every build of a level graph puts them back to these defaults.
struct LevelGlowSettings {
    f32 glowMode = 0.0f;
    f32 glowAmount = 1.0f;
    f32 glowIris = 1.0f;
    f32 dofMode = 0.0f;
    f32 dofAmount = 1.0f;
    f32 dofFocalDist = 30.0f;
};
extern LevelGlowSettings levelGlowSettings;

// Node objects, and what nodes allocate for themselves, in a few large blocks taken from the
// graph's allocator: a graph costs a handful of allocations, and nodes stored together lie
// together. Single blocks are never given back; the whole arena goes when the graph is cleared.
class NodeArena final : public Allocator {
public:
    NodeArena() = default;
    ~NodeArena() { releaseAll(); }
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;

    void setBacking(Allocator* source) { backing = source; }
    // Zero-filled, 16-byte aligned; null when the backing allocator has no block to give.
    void* allocateTagged(u32 size, u32 tag1, u32 tag2) override;
    void* allocate(u32 size) override;
    void release(void* block) override; // nothing: blocks go back with the arena
    void releaseAll();

private:
    struct Chunk {
        Chunk* next;
        u32 size; // bytes after the header
        u32 used;
    };
    static constexpr u32 kChunkBytes = 64 * 1024;

    Allocator* backing = nullptr; // not owned
    Chunk* chunks = nullptr;      // the newest first
};

class NodeGraph : public Task, public HandleTarget {
public:
    // Flag bits.
    static constexpr u32 kUnloadRequested = 1u << 0;
    static constexpr u32 kSuspended = 1u << 1;
    static constexpr u32 kUnloadWhenOwnerLost = 1u << 2;
    static constexpr u32 kActive = 1u << 3; // set by a build that succeeded

    // Graphs alive in the process, and how many may be built; start-up raises the limit to 2000.
    static s32 liveCount;
    static s32 liveLimit;

    // An empty, inactive, unqueued graph of that scheduler and group (scheduler may be null), with
    // an evaluate-once request pending.
    NodeGraph(Scheduler* scheduler, int group);
    ~NodeGraph() override;

    void run() override;
    virtual NodeGraphInstance* asInstance() { return nullptr; }

    // Builds the nodes of a checked resource. stateStream may be null; cells are handed to the
    // nodes; owner goes to their build context. False on any failure, with no message: the graph
    // stays inactive and unqueued, and whatever was made waits for clear.
    bool build(Allocator& allocator, NodeGraphResource* resource, NodeStateStream* stateStream,
               const CellIdList& cells, void* owner);
    void evaluate(); // one pass; nothing while inactive or already evaluated
    // Version 2, the resource's saved-node count, then each listed node's values.
    bool loadState(NodeStateStream& stream);
    void saveState(ByteBuffer& buffer) const;
    void clear();

    void suspend();
    void resume();
    void setExternallyDriven(bool driven);
    // Marks the node at that index for the next pass.
    void markNodeDirty(s32 nodeIndex)
    {
        const u32 at = u32(nodeIndex);
        dirtyBits[at >> 5] |= 1u << (at & 31);
        dirtyWords[at >> 11] |= u64(1) << ((at >> 5) & 63);
        evaluated = 0;
    }

    // Lookups by name, all exact and case-sensitive, first in stored order; null when none.
    Node* findNodeByName(const char* name) const;
    // Segments split at '|': a node of the first name whose transform group holds children of the
    // further names, in turn. The answer is the first segment's node.
    Node* findNodeByPath(const char* path) const;
    Node* findShapeNode(const char* name) const; // the named node's asShape
    // Among transforms whose definition has its name-lookup byte set.
    TransformNode* findTransformByName(const char* name) const;
    Node* findLinkNode(const char* name) const;

    u32 nodeCount() const { return u32(nodesEnd - nodesBegin); }
    Node* node(u32 nodeIndex) const { return nodeIndex < nodeCount() ? nodesBegin[nodeIndex] : nullptr; }
    const char* graphName() const; // null when the resource has no debug name
    const char* name() const;      // "<unknown>" when it has none
    bool isActive() const { return (flags & kActive) != 0; }
    // The step time of the graph's scheduler in seconds; 0 without one.
    f32 stepTime() const { return scheduler ? scheduler->scaledSecondsPerTick : 0.0f; }
    // Where node objects and the nodes' own blocks come from.
    Allocator& nodeAllocator() { return nodeArena; }

    // Whole-graph helpers, every node in stored order.
    void resetNodes();      // each node's reset, every dirty bit set
    void restart();         // each node's restart, every dirty bit set: a parked graph taken again
    void initialiseNodes(); // each node's prepare, then its initial values again
    void notifyNodes(u32 value);
    void setCells(const CellIdList& cells);

    struct Link {
        const char* name;
        Node* node;
    };

    u32 flags = 0;
    Node** nodesBegin = nullptr;
    Node** nodesEnd = nullptr;
    u32 linkCount = 0;
    Link* links = nullptr;
    NodeGraphResource* resource = nullptr; // not owned
    u8 evaluated = 0;                      // a pass ran since the last change
    u8 evaluateOnceRequest = 1;            // consumed by run
    u8 externallyDriven = 0;               // run evaluates only on a request
    u32* dirtyBits = nullptr;              // one bit per node
    // One bit per word of dirtyBits, set whenever that word may hold a set bit: a pass visits only
    // the words that do. dirtyBits lies in the same block, after these.
    u64* dirtyWords = nullptr;
    Allocator* allocator = nullptr;    // not owned; the arrays and the node arena come from it
    gfx::Light** lightTable = nullptr; // each light id's light record; null for an unused id
    u32 lightCount = 0;
    IntMap materialMap; // handed to the nodes; nothing fills it yet

private:
    NodeArena nodeArena;

    bool buildNodes(NodeGraphResource& graphResource);
    bool buildLinks(NodeGraphResource& graphResource);
    bool initNodes(NodeBuildContext& context);
    void markAnimatedTransforms();
    void markAllNodesDirty(u32 count); // every bit of both sets, for that many nodes
    void* allocateArray(u32 bytes);
    // The operation on every node in stored order, then every dirty bit set.
    void forEachNodeAllDirty(void (Node::*operation)());
};
