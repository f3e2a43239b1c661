/*
 * Turns a node resource into live nodes and runs the changed ones as a scheduler task. build works
 * in a fixed order: node objects and value slots, resolved connections, saved state, link names,
 * then each node's init and link; the active flag comes last, so evaluate does nothing on a
 * half-built graph. Changes are recorded in a two-level bit set that evaluate walks upwards, and
 * each node that ran pushes its outputs straight into its targets' slots. A mark on a later node
 * is handled in the same pass, one on an earlier or the same node waits for the next. Nodes live
 * in an arena that clear empties after running their destructors.
 */
#include "scene/NodeGraph.h"

#include "core/Allocator.h"
#include "core/ByteBuffer.h"
#include "physics/PhysicsWorld.h"
#include "scene/NodeType.h"
#include "scene/nodes/TransformNode.h"

#include <bit>
#include <cstdint>
#include <cstring>

s32 NodeGraph::liveCount = 0;
s32 NodeGraph::liveLimit = 500;

LevelGlowSettings levelGlowSettings;

namespace {

// Written first by saveState and compared exactly by loadState, so a change to the layout of the
// saved data needs a new number here.
constexpr u32 kStateVersion = 2;

bool readWord(NodeStateStream& stream, u32& out)
{
    // With fewer than four bytes left the stream and the output stay untouched. The copy goes
    // through memcpy because the read position need not be aligned for a u32.
    if (stream.end - stream.current < 4)
        return false;
    std::memcpy(&out, stream.current, 4);
    stream.current += 4;
    return true;
}

// Whether the text begins with the segment [begin, end) and ends there.
bool equalsSegment(const char* text, const char* begin, const char* end)
{
    const size_t length = size_t(end - begin);
    // The first test has to come first: once it holds, the text has at least length characters and
    // reading text[length] stays inside it. For the segment "arm", the text "armour" passes the
    // first test but has 'o' at index 3, so it is no match; "ar" already fails the first.
    return std::strncmp(text, begin, length) == 0 && text[length] == '\0';
}

// Looks at direct children only, not at grandchildren; of several with the same name the first in
// sibling order is returned.
DagNode* childNamed(const TransformGroup& group, const char* begin, const char* end)
{
    for (DagNode* child = group.firstChild; child; child = child->nextSibling)
        if (equalsSegment(child->getName(), begin, end))
            return child;
    return nullptr;
}

// Hands the node's outputs to its targets; a value its target already holds goes no further.
[[gnu::always_inline]] inline void passValuesOn(Node* const* nodes, const Node& node)
{
    const NodeOutlet* outlets = node.outlets;
    const f32* values = node.values;
    for (u32 c = 0, n = node.outgoingCount; c < n; ++c) {
        const NodeOutlet& outlet = outlets[c];
        // A null target slot is how buildNodes stores a trigger connection: there is no value to
        // carry, the target is only marked to run.
        if (!outlet.targetValue) {
            nodes[outlet.targetNode]->markDirty(kDirtyRun);
            continue;
        }
        // The curve is evaluated on the scaled input, and its result is scaled again. Without a
        // curve, a source value of 0.5 with input scale 2 and output scale 3 arrives as 3.
        f32 value = values[outlet.sourceAttribute] * outlet.inputScale;
        if (outlet.curve) {
            int segment = -1;
            value = outlet.curve->evaluate(value, segment);
        }
        value *= outlet.outputScale;
        if (*outlet.targetValue == value) // what setFloatAttribute would keep; a NaN goes on
            continue;
        nodes[outlet.targetNode]->setFloatAttribute(outlet.targetAttribute, value);
    }
}

} // namespace

// The tags are dropped; tagged and plain requests share the same chunks.
void* NodeArena::allocateTagged(u32 size, u32, u32)
{
    return allocate(size);
}

void* NodeArena::allocate(u32 size)
{
    // Rounding every block up to 16 bytes keeps the next one aligned as well: 20 becomes 32, 32
    // stays 32.
    const u32 rounded = (size + 15) & ~15u;
    // Only the newest chunk is tried. Room left in older chunks is not used again before the arena
    // is emptied.
    if (!chunks || chunks->size - chunks->used < rounded) {
        if (!backing)
            return nullptr;
        // A request above kChunkBytes gets a chunk of just its own size, so no block is ever split
        // over two chunks.
        const u32 room = rounded > kChunkBytes ? rounded : kChunkBytes;
        // The 15 extra bytes pay for moving the first block up to a 16-byte boundary after the
        // header; without them the last block could run past the end of the chunk.
        auto* chunk = static_cast<Chunk*>(backing->allocate(u32(sizeof(Chunk)) + 15 + room));
        if (!chunk)
            return nullptr;
        *chunk = {chunks, room, 0};
        chunks = chunk;
    }
    auto start = (reinterpret_cast<std::uintptr_t>(chunks + 1) + 15) & ~std::uintptr_t(15);
    void* block = reinterpret_cast<u8*>(start) + chunks->used;
    chunks->used += rounded;
    return block;
}

void NodeArena::release(void*) {}

void NodeArena::releaseAll()
{
    while (chunks) {
        // The next pointer is stored in the chunk itself, so it must be read before the chunk is
        // released.
        Chunk* next = chunks->next;
        backing->release(chunks);
        chunks = next;
    }
}

NodeGraph::NodeGraph(Scheduler* scheduler, int group) : Task(scheduler, group)
{
    ++liveCount;
}

NodeGraph::~NodeGraph()
{
    --liveCount;
    clear();
    handles.clear();
}

void NodeGraph::run()
{
    // The request starts out as 1, so an externally driven graph still evaluates on its first run.
    if (!externallyDriven || evaluateOnceRequest)
        evaluate();
    evaluateOnceRequest = 0;
    // The task queues itself again after each run; this is what keeps the graph ticking until it
    // is unlinked.
    if (scheduler)
        scheduleNow();
}

void* NodeGraph::allocateArray(u32 bytes)
{
    return allocator->allocate(bytes);
}

bool NodeGraph::build(Allocator& graphAllocator, NodeGraphResource* graphResource,
                      NodeStateStream* stateStream, const CellIdList& cells, void* owner)
{
    // The constructor has already counted this graph, so the comparison includes it: with a limit
    // of 500, a build succeeds while 500 graphs are alive and fails at 501.
    if (liveCount > liveLimit)
        return false;
    // The settings are one global shared by the process, so a graph instance must leave them alone
    // or it would wipe the values of the level it is built into.
    if (!asInstance())
        levelGlowSettings = LevelGlowSettings();
    // A rebuild. The old nodes and arrays must go back to the allocator they came from, so this
    // has to happen before the allocator member is replaced below.
    if (allocator)
        clear();
    unlink(); // a graph whose build fails stays unqueued
    resource = graphResource;
    allocator = &graphAllocator;
    nodeArena.setBacking(&graphAllocator);
    if (!buildNodes(*graphResource))
        return false;
    // Saved values go in after buildNodes has set the initial ones, which would otherwise
    // overwrite them, and before init, so nodes initialise with the restored values. The result is
    // not checked: a stream that is refused does not fail the build.
    if (stateStream)
        loadState(*stateStream);
    if (!buildLinks(*graphResource))
        return false;
    NodeBuildContext context;
    context.owner = owner;
    context.materialMap = &materialMap;
    context.cells = cells;
    context.allocator = &nodeArena;
    if (!initNodes(context))
        return false;
    // A separate loop after initNodes, so that each node's link can count on all nodes having been
    // through init.
    for (Node** node = nodesBegin; node != nodesEnd; ++node)
        if (!(*node)->link(context))
            return false;
    markAnimatedTransforms();
    evaluated = 0;
    if (PhysicsWorld* physics = currentPhysicsWorld(); physics && graphResource->physicsSection.get())
        physics->attachGraph(*this, graphResource->physicsSection.get());
    unlink();
    if (scheduler)
        scheduleNow();
    flags |= kActive;
    return true;
}

bool NodeGraph::buildNodes(NodeGraphResource& graphResource)
{
    const u32 count = graphResource.nodeCount;
    if (count == 0)
        return true;
    // nodesEnd moves up only once a node is complete, so after a failure clear destroys exactly
    // the nodes that were finished.
    nodesBegin = nodesEnd = static_cast<Node**>(allocateArray(count * u32(sizeof(Node*))));
    const u32 words = (count + 31) / 32;
    const u32 summaryWords = (words + 63) / 64;
    // One block for both bit sets, the 64-bit words first so that both are aligned. For 5000 nodes
    // there are 157 words of node bits and 3 summary words: 3 * 8 + 157 * 4 = 652 bytes.
    dirtyWords = static_cast<u64*>(allocateArray(summaryWords * 8 + words * 4));
    if (!nodesBegin || !dirtyWords)
        return false;
    dirtyBits = reinterpret_cast<u32*>(dirtyWords + summaryWords);
    markAllNodesDirty(count);

    // Each node's values lie just before the node object in the arena and its resolved
    // connections just after it: what a pass reads of one node lies together, and setting an
    // attribute finds the value next to the node's first line.
    const RelPtr<NodeDefinition>* definitions = graphResource.nodes.get();
    for (u32 i = 0; i < count; ++i) {
        NodeDefinition* definition = definitions[i].get();
        f32* values = nullptr;
        if (definition->attributeCount > 0) {
            values = static_cast<f32*>(nodeArena.allocate(definition->attributeCount * u32(sizeof(f32))));
            if (!values)
                return false;
        }
        Node* node = createNode(definition, *this);
        if (!node)
            return false;
        node->values = values;
        node->index = s32(i);
        node->outgoing = definition->connections.get();
        // A missing connection array counts as no connections, so code looping over outgoingCount
        // needs no null test.
        node->outgoingCount = node->outgoing ? definition->connectionCount : 0;
        if (node->outgoingCount > 0) {
            node->outlets =
                static_cast<NodeOutlet*>(nodeArena.allocate(node->outgoingCount * u32(sizeof(NodeOutlet))));
            if (!node->outlets)
                return false;
        }
        node->resetValues();
        *nodesEnd++ = node;
    }
    // Every value slot is known now.
    for (Node** at = nodesBegin; at != nodesEnd; ++at) {
        Node& node = **at;
        auto* outlets = const_cast<NodeOutlet*>(node.outlets);
        for (u32 c = 0; c < node.outgoingCount; ++c) {
            const NodeConnection& connection = node.outgoing[c];
            Node* target = nodesBegin[connection.targetNode];
            const bool trigger = connection.sourceAttribute == kTriggerConnection;
            outlets[c] = {trigger ? nullptr : target->values + connection.targetAttribute,
                          connection.curve.get(),
                          connection.inputScale,
                          connection.outputScale,
                          connection.targetNode,
                          connection.targetAttribute,
                          connection.sourceAttribute};
        }
    }
    return true;
}

bool NodeGraph::buildLinks(NodeGraphResource& graphResource)
{
    if (graphResource.linkCount == 0)
        return true;
    links = static_cast<Link*>(allocateArray(graphResource.linkCount * u32(sizeof(Link))));
    if (!links)
        return false;
    const NodeLinkRecord* records = graphResource.links.get();
    for (u32 i = 0; i < graphResource.linkCount; ++i) {
        const char* linkName = records[i].name.get();
        if (!linkName)
            return false;
        // linkCount grows with each entry filled, so a lookup never reads an unfilled one. A node
        // index out of range does not fail the build; it stores a null node under that name.
        links[linkCount++] = {linkName, node(records[i].nodeIndex)};
    }
    return true;
}

bool NodeGraph::initNodes(NodeBuildContext& context)
{
    // Starting at -1 tells a graph without lights from one whose only light has id 0.
    s32 highestLight = -1;
    for (Node** node = nodesBegin; node != nodesEnd; ++node) {
        if (!(*node)->init(context))
            return false;
        if ((*node)->asLight()) {
            const s32 id = reinterpret_cast<const LightDefinition*>((*node)->definition)->lightId;
            highestLight = id > highestLight ? id : highestLight;
        }
    }
    if (highestLight < 0)
        return true;
    // The table is indexed directly by light id: ids 0 and 5 give six entries, with 1 to 4 null.
    // If two nodes share an id, the one stored later takes the entry.
    lightTable = static_cast<gfx::Light**>(allocateArray(u32(highestLight + 1) * u32(sizeof(gfx::Light*))));
    if (!lightTable)
        return false;
    lightCount = u32(highestLight + 1);
    // Ids no light node takes stay null, whatever the allocator hands out.
    std::memset(lightTable, 0, lightCount * sizeof(gfx::Light*));
    for (Node** node = nodesBegin; node != nodesEnd; ++node)
        if ((*node)->asLight())
            lightTable[reinterpret_cast<const LightDefinition*>((*node)->definition)->lightId] =
                (*node)->lightRecord();
    return true;
}

void NodeGraph::markAnimatedTransforms()
{
    for (Node** node = nodesBegin; node != nodesEnd; ++node) {
        const NodeDefinition& definition = *(*node)->definition;
        const NodeConnection* connections = definition.connections.get();
        for (u32 c = 0; connections && c < definition.connectionCount; ++c) {
            const NodeConnection& connection = connections[c];
            // A transform counts as animated if a connection triggers it or writes an attribute
            // from kTranslateX up to kScaleX + 2. A connection to one of its other attributes does
            // not count.
            const bool drives = connection.sourceAttribute == kTriggerConnection ||
                                (connection.targetAttribute >= TransformNode::kTranslateX &&
                                 connection.targetAttribute <= TransformNode::kScaleX + 2);
            TransformNode* target = drives ? nodesBegin[connection.targetNode]->asTransform() : nullptr;
            if (target)
                target->animated = 1;
        }
    }
    // A parent stored before its child hands the flag down the whole hierarchy in this one walk.
    for (Node** node = nodesBegin; node != nodesEnd; ++node) {
        TransformNode* transform = (*node)->asTransform();
        // These transforms do not take the flag from a parent; they are animated only if a
        // connection drives them directly.
        if (!transform || transform->localIsWorld ||
            transform->transformDefinition().frameKind == FRAME_IDENTITY || !transform->parentGroup)
            continue;
        Node* parent = transform->parentGroup->getNode();
        TransformNode* parentTransform = parent ? parent->asTransform() : nullptr;
        if (parentTransform && parentTransform->animated)
            transform->animated = 1;
    }
}

void NodeGraph::evaluate()
{
    // Set before the walk rather than after it, because markNodeDirty clears it: a mark made
    // during the pass then leaves it at 0, and the next run looks at the bits again.
    if (!(flags & kActive) || evaluated)
        return;
    evaluated = 1;
    const u32 count = nodeCount();
    const u32 summaryWords = ((count + 31) / 32 + 63) / 64;
    for (u32 s = 0; s < summaryWords; ++s) {
        // The marked blocks of this summary word are taken at once; marks made while they run
        // show up in the summary word again, and those of later blocks join this pass.
        u64 pending = dirtyWords[s];
        if (!pending)
            continue;
        dirtyWords[s] = 0;
        while (pending) {
            const u32 slot = u32(std::countr_zero(pending));
            pending &= pending - 1;
            // The index of the block's first node, 32 nodes to a block. Summary word 1 with slot 2
            // gives (64 + 2) * 32 = 2112, the nodes of dirtyBits[66].
            const u32 base = (s * 64 + slot) * 32;
            u32* blockBits = &dirtyBits[base >> 5];
            u32 word = *blockBits;
            *blockBits = 0;
            while (word) {
                const u32 bit = u32(std::countr_zero(word));
                word &= word - 1;
                // markAllNodesDirty fills whole words, so the last one can hold bits past the
                // final node. Bits are taken from the lowest up, so all that remain are past the
                // end too.
                if (base + bit >= count)
                    break;
                Node& node = *nodesBegin[base + bit];
                // The bit only says where to look; dirtyMask decides. A node whose bit is set but
                // whose mask is empty does not run.
                if (node.dirtyMask == 0)
                    continue;
                const u32 mask = node.dirtyMask;
                // Cleared before the call, so that anything the node marks on itself while running
                // is kept for the next pass instead of being lost.
                node.dirtyMask = 0;
                node.evaluate(mask);
                passValuesOn(nodesBegin, node);
                // Later nodes of this block made dirty by this one run in this pass.
                if (const u32 fresh = *blockBits; fresh && bit < 31) {
                    // If node 5 of the block marks nodes 3 and 9, only 9 moves into the running
                    // word; 3 keeps its bit for the next pass. Bit 31 is excluded above because it
                    // has no later nodes and a shift by 32 is undefined.
                    const u32 above = fresh & (~0u << (bit + 1));
                    word |= above;
                    *blockBits = fresh & ~above;
                }
            }
            if (const u64 marked = dirtyWords[s]) {
                // The same split one level up: later blocks join the pending set, earlier ones
                // stay in the summary word for the next pass. Slot 63 has no later block in this
                // word, and shifting by 64 would be undefined.
                const u64 later = slot < 63 ? marked & (~u64(0) << (slot + 1)) : 0;
                pending |= later;
                // This block keeps its bit only while it holds a mark for the next pass.
                const u64 own = *blockBits ? 0 : u64(1) << slot;
                dirtyWords[s] = marked & ~later & ~own;
            }
        }
    }
}

bool NodeGraph::loadState(NodeStateStream& stream)
{
    u32 version = 0, count = 0;
    if (!readWord(stream, version) || version != kStateVersion)
        return false;
    // The count must equal the resource's exactly, as the stream holds no node indices: values are
    // matched to nodes only by their position in the saved list.
    if (!readWord(stream, count) || !resource || count != resource->savedNodeCount)
        return false;
    const u32* saved = resource->savedNodes.get();
    // Nodes are loaded one after another, so a failure part way leaves the earlier ones with their
    // restored values.
    for (u32 i = 0; i < count; ++i)
        if (!node(saved[i]) || !node(saved[i])->loadState(stream))
            return false;
    return true;
}

void NodeGraph::saveState(ByteBuffer& buffer) const
{
    const u32 count = resource ? resource->savedNodeCount : 0;
    buffer.write(&kStateVersion, sizeof kStateVersion);
    buffer.write(&count, sizeof count);
    const u32* saved = count ? resource->savedNodes.get() : nullptr;
    for (u32 i = 0; i < count; ++i)
        if (Node* listed = node(saved[i]))
            listed->saveState(buffer);
}

void NodeGraph::clear()
{
    flags = 0;
    if (allocator) {
        // The arena hands back raw memory without running destructors, so they are called by hand
        // here, before the chunks holding the node objects are released.
        for (Node** node = nodesBegin; node != nodesEnd; ++node)
            (*node)->~Node();
        nodeArena.releaseAll();
        allocator->release(nodesBegin);
        allocator->release(dirtyWords); // dirtyBits with it
        allocator->release(links);
        allocator->release(lightTable);
    }
    nodesBegin = nodesEnd = nullptr;
    dirtyBits = nullptr;
    dirtyWords = nullptr;
    links = nullptr;
    linkCount = 0;
    lightTable = nullptr;
    lightCount = 0;
    if (PhysicsWorld* physics = currentPhysicsWorld())
        physics->removeBodies(*this);
}

void NodeGraph::suspend()
{
    flags |= kSuspended;
    unlink();
}

void NodeGraph::resume()
{
    flags &= ~kSuspended;
    // The queue test keeps a graph that was never suspended from being scheduled a second time.
    if (!isQueued() && scheduler)
        scheduleNow();
}

void NodeGraph::setExternallyDriven(bool driven)
{
    // Platform nodes would hand their physics objects to this graph here; they have none yet
    // (their bodies are driven through their body drivers).
    externallyDriven = driven ? 1 : 0;
}

Node* NodeGraph::findNodeByName(const char* nodeName) const
{
    for (Node** node = nodesBegin; nodeName && node != nodesEnd; ++node)
        if (std::strcmp((*node)->getName(), nodeName) == 0)
            return *node;
    return nullptr;
}

Node* NodeGraph::findNodeByPath(const char* path) const
{
    if (!path)
        return nullptr;
    const char* firstEnd = std::strchr(path, '|');
    if (!firstEnd)
        return findNodeByName(path);
    for (Node** node = nodesBegin; node != nodesEnd; ++node) {
        if (!equalsSegment((*node)->getName(), path, firstEnd))
            continue;
        TransformNode* transform = (*node)->asTransform();
        if (!transform)
            continue;
        bool found = true;
        // Every further segment is looked up among the children of the same transform, not one
        // level deeper each time: "root|a|b" needs a and b both directly under root. The step
        // expression is reached only when another '|' exists, so its strchr does not return null.
        for (const char* segment = firstEnd + 1; found; segment = std::strchr(segment, '|') + 1) {
            const char* end = std::strchr(segment, '|');
            const char* segmentEnd = end ? end : segment + std::strlen(segment);
            found = childNamed(transform->group, segment, segmentEnd) != nullptr;
            if (!end)
                break;
        }
        // Names can repeat, so a first-name match without the wanted children does not end the
        // search.
        if (found)
            return *node;
    }
    return nullptr;
}

Node* NodeGraph::findShapeNode(const char* nodeName) const
{
    Node* node = findNodeByName(nodeName);
    // Only the first node of that name is considered, even if a later one with the same name is a
    // shape.
    return node ? node->asShape() : nullptr;
}

TransformNode* NodeGraph::findTransformByName(const char* nodeName) const
{
    for (Node** node = nodesBegin; nodeName && node != nodesEnd; ++node) {
        TransformNode* transform = (*node)->asTransform();
        // Unlike findShapeNode, this skips a node of the right name that does not qualify and
        // searches on.
        if (transform && transform->transformDefinition().nameLookup &&
            std::strcmp(transform->getName(), nodeName) == 0)
            return transform;
    }
    return nullptr;
}

Node* NodeGraph::findLinkNode(const char* linkName) const
{
    for (u32 i = 0; linkName && i < linkCount; ++i)
        if (std::strcmp(links[i].name, linkName) == 0)
            return links[i].node;
    return nullptr;
}

const char* NodeGraph::graphName() const
{
    const NodeGraphDebugInfo* info = resource ? resource->debugInfo.get() : nullptr;
    return info ? info->name.get() : nullptr;
}

const char* NodeGraph::name() const
{
    const char* text = graphName();
    return text ? text : "<unknown>";
}

void NodeGraph::resetNodes()
{
    forEachNodeAllDirty(&Node::reset);
}

void NodeGraph::restart()
{
    forEachNodeAllDirty(&Node::restart);
}

// Mask and bits are both needed: evaluate finds nodes through the bits but skips those with an
// empty mask. A graph without nodes has no bit arrays, hence the null test at the end.
void NodeGraph::forEachNodeAllDirty(void (Node::*operation)())
{
    for (Node** node = nodesBegin; node != nodesEnd; ++node) {
        ((*node)->*operation)();
        (*node)->dirtyMask = kDirtyAll;
    }
    evaluated = 0;
    if (dirtyBits)
        markAllNodesDirty(nodeCount());
}

// For 70 nodes there are 3 words, so 96 bits are set and evaluate stops at bit 70; the summary
// word becomes (1 << 3) - 1 = 7. A full group of 64 words is handled apart because shifting a u64
// by 64 is undefined.
void NodeGraph::markAllNodesDirty(u32 count)
{
    const u32 words = (count + 31) / 32;
    std::memset(dirtyBits, 0xFF, words * 4);
    // Only the bits of words that exist: the pass reads the word of every set bit.
    for (u32 s = 0; s * 64 < words; ++s)
        dirtyWords[s] = words - s * 64 >= 64 ? ~u64(0) : (u64(1) << (words - s * 64)) - 1;
}

void NodeGraph::initialiseNodes()
{
    for (Node** node = nodesBegin; node != nodesEnd; ++node) {
        (*node)->prepare();
        (*node)->resetValues();
    }
}

void NodeGraph::notifyNodes(u32 value)
{
    for (Node** node = nodesBegin; node != nodesEnd; ++node)
        (*node)->notify(value);
}

void NodeGraph::setCells(const CellIdList& cells)
{
    for (Node** node = nodesBegin; node != nodesEnd; ++node)
        (*node)->setCells(cells);
}
