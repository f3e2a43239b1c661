/*
 * Checks a stored node graph in place and returns the reason for the first fault found, or null.
 * GraphChecker first tests the header, the physics section and the node list, then each record on
 * its own, and collects the accepted records. The later passes follow references between nodes
 * through that collection, so they must run after it is full: overlapping records, type-specific
 * node indices, connections, and last the saved-node, link and debug tables. The load hook runs
 * the check as a resource loads, and the small accessors at the end serve both the checker and
 * other readers of a record.
 */
#include "scene/NodeGraphResource.h"

#include "core/NameTable.h"
#include "core/ResourceFile.h"
#include "core/ResourceImage.h"
#include "core/String.h"
#include "physics/PhysicsWorld.h"
#include "render/Texture.h"
#include "scene/NodeType.h"
#include "scene/nodes/NodeTypes.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <vector>

namespace {

// Node indices travel as 16 bits in connections and the debug order.
constexpr u32 kMaxNodes = 0xFFFF;

// One buffer shared by all formatted reasons: each reasonf call overwrites the text of the one
// before. An argument passed to reasonf must therefore not point into this buffer.
FixedString<160> checkReason;

const char* reasonf(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* reasonf(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    checkReason.formatV(format, args);
    va_end(args);
    return checkReason.c_str();
}

const NodeTypeDescriptor* baseType(const char* name)
{
    return NodeTypeDescriptor::find(name);
}

class GraphChecker {
public:
    GraphChecker(const void* data, u32 size)
        : bounds{static_cast<const u8*>(data), static_cast<const u8*>(data) + size}
    {}

    // The order is part of the check: each step reads only through pointers and counts that an
    // earlier step has accepted.
    const char* run()
    {
        // Later tests look at absolute addresses, so a misplaced resource would make its
        // well-formed references fail too. Testing the start first gives the true cause. Null data
        // passes here and is refused by the header test below.
        if (reinterpret_cast<std::uintptr_t>(bounds.begin) % 4 != 0)
            return "the graph is not aligned to 4 bytes";
        if (!bounds.holds(bounds.begin, sizeof(NodeGraphResource)))
            return "the graph is smaller than its header";
        graphHeader = reinterpret_cast<const NodeGraphResource*>(bounds.begin);
        const NodeGraphResource& graph = *graphHeader;
        // A section of none gives null and skips the block. Otherwise the packfile check receives
        // all bytes from the section to the end of the graph: with the section at 1024 in a graph
        // of 4096 bytes, that is 3072.
        if (const u8* physics = graph.physicsSection.get()) {
            if (!bounds.holds(physics, sizeof(PhysicsPackfileResource)))
                return "the physics section lies outside the graph";
            // The packfile follows its record inside the graph, whole.
            if (const char* reason = checkPhysicsPackfileResource(physics, u32(bounds.end - physics)))
                return reasonf("the physics section: %.120s", reason);
        }
        // The count is limited before anything is sized or cast by it. The resize below then stays
        // small, and the cast of nodeCount to s32 in checkPlacement cannot turn negative.
        if (graph.nodeCount > kMaxNodes)
            return reasonf("%u nodes, more than %u", graph.nodeCount, kMaxNodes);
        // The list holds one 4-byte relative pointer per node. The product is taken in 64 bits, as
        // are the others in this class.
        if (graph.nodeCount > 0 && !bounds.holds(graph.nodes.get(), u64(graph.nodeCount) * 4))
            return "the node list lies outside the graph";
        definitions.resize(graph.nodeCount);
        for (u32 i = 0; i < graph.nodeCount; ++i)
            if (const char* reason = checkRecord(i))
                return reason;
        // Needs the type name of every record, so it waits until the whole loop above has passed.
        if (const char* reason = checkRecordsApart())
            return reason;
        // A separate loop, because a record may name a node stored after it, whose own record must
        // have been accepted first.
        for (u32 i = 0; i < graph.nodeCount; ++i)
            if (const char* reason = checkNodeIndices(i))
                return reason;
        for (u32 i = 0; i < graph.nodeCount; ++i)
            if (const char* reason = checkConnections(i))
                return reason;
        return checkTables();
    }

private:
    // Widens what may be read step by step: the common header, then the type name, then the full
    // size which that name implies, then the blocks the record refers to.
    const char* checkRecord(u32 i)
    {
        const NodeGraphResource& graph = *graphHeader;
        const NodeDefinition* record = graph.nodes.get()[i].get();
        if (!bounds.holds(record, sizeof(NodeDefinition)))
            return reasonf("node %u: its record lies outside the graph", i);
        // Must precede typeName(), which returns null for such a word. A short backward offset is
        // not mistaken for a cached creator: -16 is 0xFFFFFFF0, with bits 31 and 30 both set. A
        // record whose creator has already been cached is refused here.
        if (record->hasCachedCreator())
            return reasonf("node %u: its type word holds no type name", i);
        const char* typeName = record->typeName();
        if (!bounds.holdsText(typeName))
            return reasonf("node %u: its type name lies outside the graph or is not terminated", i);
        // The fields behind the common header are read by checkPlacement and by the layout's own
        // check, so the full record has to fit before either runs.
        if (!bounds.holds(record, nodeDefinitionSize(typeName)))
            return reasonf("node %u: the record of a \"%.40s\" node lies outside the graph", i, typeName);
        if (!bounds.holdsTextOrNone(record->name.get()))
            return reasonf("node %u: its name lies outside the graph or is not terminated", i);
        const u32 count = record->attributeCount;
        // Initial values may be none; when present there must be one word for each attribute.
        if (record->initialValues.get() && !bounds.holds(record->initialValues.get(), u64(count) * 4))
            return reasonf("node %u: its %u initial values lie outside the graph", i, count);
        if (const char* reason = checkExtras(i, *record))
            return reason;
        const NodeTypeDescriptor* type = NodeTypeDescriptor::find(typeName);
        // Comes after checkExtras, since extraCount() reads the extra block. A type with 10
        // attributes and a record with 2 extra ones need a count of at least 12, so 11 is refused.
        // A type name without a descriptor skips this test.
        if (type && count < u32(type->totalCount) + record->extraCount())
            return reasonf("node %u: %u attributes, a \"%.40s\" node has %d of its type and %u extra", i,
                           count, typeName, type->totalCount, unsigned(record->extraCount()));
        if (const char* reason = checkPlacement(i, *record, type))
            return reason;
        if (const NodeDefinitionLayout* layout = findNodeDefinitionLayout(typeName); layout && layout->check)
            if (const char* reason = layout->check(*record, bounds))
                return reasonf("node %u (\"%.40s\"): %s", i, typeName, reason);
        // Stored last, so that an entry is non-null only for a record that passed everything
        // above.
        definitions[i] = record;
        return nullptr;
    }

    // The build caches each node's creator in its record's type word, so no record may begin inside
    // another: the cached word would overwrite fields of the other record after they were checked.
    // A record listed twice is the same record and is fine.
    const char* checkRecordsApart() const
    {
        struct Span {
            const u8* begin;
            u32 size;
            u32 node;
        };
        std::vector<Span> spans;
        spans.reserve(definitions.size());
        for (u32 i = 0; i < definitions.size(); ++i)
            spans.push_back({reinterpret_cast<const u8*>(definitions[i]),
                             nodeDefinitionSize(definitions[i]->typeName()), i});
        // The node number breaks ties between equal addresses, so the same graph gives the same
        // message each time although std::sort is not stable.
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
            return a.begin != b.begin ? a.begin < b.begin : a.node < b.node;
        });
        const Span* widest = nullptr; // of the spans so far, the one that reaches furthest
        // Comparing with the widest span is enough: starts are sorted, so if any earlier record
        // reaches past this start, the widest one does too. With a record of 0x30 bytes at 0, one
        // starting at 0x20 is refused and one starting at 0x30 is accepted.
        for (const Span& span : spans) {
            if (widest && span.begin != widest->begin && span.begin < widest->begin + widest->size)
                return reasonf("node %u: its record begins inside the record of node %u", span.node,
                               widest->node);
            if (!widest || span.begin + span.size > widest->begin + widest->size)
                widest = &span;
        }
        return nullptr;
    }

    // A node without the block passes. An empty list is accepted whatever its pointer holds, since
    // nothing is read through it.
    const char* checkExtras(u32 i, const NodeDefinition& record)
    {
        const NodeExtraAttributes* extra = record.extraAttributes.get();
        if (!extra)
            return nullptr;
        if (!bounds.holds(extra, sizeof *extra))
            return reasonf("node %u: its extra attributes lie outside the graph", i);
        // The numeric extras occupy the last value slots of the node. With 3 attributes and 5
        // extras they would begin before slot 0.
        if (extra->numericCount > record.attributeCount)
            return reasonf("node %u: %u extra attributes of %u", i, unsigned(extra->numericCount),
                           unsigned(record.attributeCount));
        const RelPtr<const char>* names = extra->names.get();
        if (extra->numericCount > 0 && !bounds.holds(names, u64(extra->numericCount) * 4))
            return reasonf("node %u: its extra attribute names lie outside the graph", i);
        for (u32 k = 0; k < extra->numericCount; ++k)
            if (!bounds.holdsText(names[k].get()))
                return reasonf("node %u: extra attribute name %u lies outside the graph or is not terminated",
                               i, k);
        const NodeStringAttribute* strings = extra->strings.get();
        if (extra->stringCount > 0 && !bounds.holds(strings, u64(extra->stringCount) * sizeof *strings))
            return reasonf("node %u: its string attributes lie outside the graph", i);
        // A string attribute needs both texts, because holdsText refuses null. An empty value
        // passes as long as it is terminated inside the graph.
        for (u32 k = 0; k < extra->stringCount; ++k)
            if (!bounds.holdsText(strings[k].name.get()) || !bounds.holdsText(strings[k].value.get()))
                return reasonf("node %u: string attribute %u lies outside the graph or is not terminated", i,
                               k);
        return nullptr;
    }

    // The node indices a record holds, against the types of the nodes they name.
    const char* checkNodeIndices(u32 i)
    {
        const char* typeName = definitions[i]->typeName();
        const NodeDefinitionLayout* layout = findNodeDefinitionLayout(typeName);
        if (!layout || !layout->linkCheck)
            return nullptr;
        // A view of all accepted records, which lets a layout's link check look up the type of a
        // node it refers to, whether stored earlier or later.
        const NodeGraphTypeNames nodes = {definitions.data(), u32(definitions.size())};
        if (const char* reason = layout->linkCheck(*definitions[i], nodes))
            return reasonf("node %u (\"%.40s\"): %s", i, typeName, reason);
        return nullptr;
    }

    // The dag parent and the locator cells.
    const char* checkPlacement(u32 i, const NodeDefinition& record, const NodeTypeDescriptor* type)
    {
        const NodeGraphResource& graph = *graphHeader;
        // Without a descriptor that derives from dag, the bytes behind the header are not known to
        // be a parent index and must not be read as one.
        if (!type || !type->isKindOf(dagType))
            return nullptr;
        const s32 parent = reinterpret_cast<const DagDefinition&>(record).parentIndex;
        // With 5 nodes the accepted values are -1, for no parent, to 4.
        if (parent < -1 || parent >= s32(graph.nodeCount))
            return reasonf("node %u: parent index %d of %u nodes", i, parent, graph.nodeCount);
        if (!type->isKindOf(locatorType))
            return nullptr;
        const auto& locator = reinterpret_cast<const LocatorDefinition&>(record);
        // Cell ids are 16 bits wide, so the 4-byte alignment test is switched off. In 32 bits a
        // count of 0x80000001 times 2 would wrap to 2 and pass; in 64 bits it fails.
        if (locator.cellCount > 0 && !bounds.holds(locator.cells.get(), u64(locator.cellCount) * 2, false))
            return reasonf("node %u: its %u cell ids lie outside the graph", i, locator.cellCount);
        return nullptr;
    }

    const char* checkConnections(u32 i)
    {
        const NodeGraphResource& graph = *graphHeader;
        const NodeDefinition& record = *definitions[i];
        const NodeConnection* connections = record.connections.get();
        if (record.connectionCount > 0 &&
            !bounds.holds(connections, u64(record.connectionCount) * sizeof(NodeConnection)))
            return reasonf("node %u: its %u connections lie outside the graph", i,
                           unsigned(record.connectionCount));
        for (u32 c = 0; c < record.connectionCount; ++c) {
            const NodeConnection& connection = connections[c];
            // Connections lie with the node they leave, so the stored source index has to agree
            // with the owner. Readers can then use either one.
            if (connection.sourceNode != i)
                return reasonf("node %u: connection %u is stored with node %u but leaves node %u", i, c, i,
                               unsigned(connection.sourceNode));
            // Must come before the target's record is fetched below, as the index goes straight
            // into definitions.
            if (connection.targetNode >= graph.nodeCount)
                return reasonf("node %u: connection %u leads to node %u of %u", i, c,
                               unsigned(connection.targetNode), graph.nodeCount);
            // A trigger carries no value, so neither its source nor its target attribute is held
            // to an attribute count.
            if (connection.sourceAttribute != kTriggerConnection &&
                connection.sourceAttribute >= record.attributeCount)
                return reasonf("node %u: connection %u reads attribute %u of %u", i, c,
                               unsigned(connection.sourceAttribute), unsigned(record.attributeCount));
            const u16 targetCount = definitions[connection.targetNode]->attributeCount;
            if (connection.sourceAttribute != kTriggerConnection && connection.targetAttribute >= targetCount)
                return reasonf("node %u: connection %u writes attribute %u of node %u, which has %u", i, c,
                               unsigned(connection.targetAttribute), unsigned(connection.targetNode),
                               unsigned(targetCount));
            const AnimCurve* curve = connection.curve.get();
            // The fixed part of the curve must fit before fitsIn may be called on it to judge the
            // rest.
            if (curve && (!bounds.holds(curve, sizeof *curve) || !curve->fitsIn(bounds.begin, bounds.end)))
                return reasonf("node %u: the curve of connection %u lies outside the graph", i, c);
        }
        return checkIncoming(i, record);
    }

    // The chain of a node's incoming connections: records inside the graph, and finite.
    const char* checkIncoming(u32 i, const NodeDefinition& record)
    {
        // Bounds the walk without marking records. Separate 24-byte connections cannot outnumber
        // the bytes divided by 24, so in a graph of 2400 bytes the step numbered 101 is reported
        // as a circle.
        u64 steps = 0;
        for (const NodeConnection* in = record.firstIncoming.get(); in; in = in->nextSameTarget.get()) {
            // Tested before the loop steps on, because the step reads nextSameTarget from this
            // very record.
            if (!bounds.holds(in, sizeof *in))
                return reasonf("node %u: an incoming connection lies outside the graph", i);
            if (++steps > u64(bounds.end - bounds.begin) / sizeof *in)
                return reasonf("node %u: its incoming connections run in a circle", i);
        }
        return nullptr;
    }

    const char* checkTables()
    {
        const NodeGraphResource& graph = *graphHeader;
        const u32* saved = graph.savedNodes.get();
        if (graph.savedNodeCount > 0 && !bounds.holds(saved, u64(graph.savedNodeCount) * 4))
            return "the saved-node list lies outside the graph";
        // The list being inside the graph says nothing of its contents, so each index is compared
        // with the node count as well.
        for (u32 k = 0; k < graph.savedNodeCount; ++k)
            if (saved[k] >= graph.nodeCount)
                return reasonf("saved node %u is node %u of %u", k, saved[k], graph.nodeCount);
        const NodeLinkRecord* links = graph.links.get();
        if (graph.linkCount > 0 && !bounds.holds(links, u64(graph.linkCount) * sizeof *links))
            return "the link table lies outside the graph";
        for (u32 k = 0; k < graph.linkCount; ++k) {
            if (links[k].nodeIndex >= graph.nodeCount)
                return reasonf("link %u names node %u of %u", k, links[k].nodeIndex, graph.nodeCount);
            if (!bounds.holdsText(links[k].name.get()))
                return reasonf("the name of link %u lies outside the graph or is not terminated", k);
        }
        const NodeGraphDebugInfo* info = graph.debugInfo.get();
        if (!info)
            return nullptr;
        // The order of the two tests matters: the name field may be read only once the record
        // itself is known to fit. The name may be none.
        if (!bounds.holds(info, sizeof *info) || !bounds.holdsTextOrNone(info->name.get()))
            return "the graph's debug record lies outside the graph";
        const u16* entries = info->entries.get();
        // The display order consists of 16-bit indices, so it needs an alignment of 2 instead of
        // 4. Start address 6 is accepted, 7 is not.
        if (info->entryCount > 0 && (!bounds.holds(entries, u64(info->entryCount) * 2, false) ||
                                     reinterpret_cast<std::uintptr_t>(entries) % alignof(u16) != 0))
            return "the graph's display order lies outside the graph or is not aligned";
        for (u32 k = 0; k < info->entryCount; ++k)
            if (entries[k] >= graph.nodeCount)
                return reasonf("display entry %u is node %u of %u", k, unsigned(entries[k]), graph.nodeCount);
        return nullptr;
    }

    NodeResourceBounds bounds;
    const NodeGraphResource* graphHeader = nullptr; // once it is known to fit
    // Pointers into the resource, indexed by node. Entries are null until checkRecord accepts
    // them; the later passes dereference them without a test.
    std::vector<const NodeDefinition*> definitions;
    // Looked up as each checker is made rather than during static initialisation, so the node
    // types need only be registered by the time a graph is checked.
    const NodeTypeDescriptor* dagType = baseType("dag");
    const NodeTypeDescriptor* locatorType = baseType("locator");
};

// Graphs are read in place with no further checks, so each one is checked as its file loads. Its
// shader records may embed textures that drawing gives device textures; they are let go as the
// graph unloads.
class NodeGraphLoadHook : public CheckedResourceLoadHook {
public:
    NodeGraphLoadHook() : CheckedResourceLoadHook(kNodeGraphTag, "node graph", checkNodeGraphResource) {}
    // The textures are found by address range, so this has to happen while the resource's memory
    // still belongs to it.
    void onUnload(void* data, u32 size) override { gfx::forgetTexturesWithin(data, size); }
};
// Constructed during static initialisation; no code here refers to it afterwards.
NodeGraphLoadHook nodeGraphLoadHook;

} // namespace

const char* NodeDefinition::typeName() const
{
    if (hasCachedCreator())
        return nullptr;
    // The offset counts from the address of typeWord itself, so this works on a record in place
    // but not on a copy of one.
    return reinterpret_cast<const RelPtr<const char>*>(&typeWord)->get();
}

// String attributes are left out, as they take no value slot.
u16 NodeDefinition::extraCount() const
{
    const NodeExtraAttributes* extra = extraAttributes.get();
    return extra ? extra->numericCount : 0;
}

bool NodeResourceBounds::holds(const void* p, u64 bytes, bool words) const
{
    const auto* at = static_cast<const u8*>(p);
    // Compares the bytes that remain instead of computing at + bytes, which could overflow. The
    // range tests come first so that the difference is not negative. At offset 96 of 100 bytes, 4
    // bytes fit and 5 do not; zero bytes fit even at the very end.
    if (!at || at < begin || at > end || u64(end - at) < bytes)
        return false;
    return !words || (reinterpret_cast<std::uintptr_t>(at) % 4) == 0;
}

bool NodeResourceBounds::holdsText(const char* text) const
{
    return text && textWithin(text, begin, end);
}

// An own layout wins over the base types. A name with neither gets the common header of 0x1c
// bytes, so an unknown type is still checked that far.
u32 nodeDefinitionSize(const char* typeName)
{
    if (const NodeDefinitionLayout* layout = findNodeDefinitionLayout(typeName))
        return layout->size;
    const NodeTypeDescriptor* type = NodeTypeDescriptor::find(typeName);
    // The bases are tried from the largest record to the smallest: 0x30, 0x28, 0x20. Trying dag
    // first would give a light just 0x20 bytes and leave its kind byte at 0x28 unchecked.
    if (type && type->isKindOf(NodeTypeDescriptor::find("light")))
        return sizeof(LightDefinition);
    if (type && type->isKindOf(NodeTypeDescriptor::find("locator")))
        return sizeof(LocatorDefinition);
    if (type && type->isKindOf(NodeTypeDescriptor::find("dag")))
        return sizeof(DagDefinition);
    return sizeof(NodeDefinition);
}

// The checker goes away on return, but the reason does not point into it: it is a literal or lies
// in a buffer that outlives the call.
const char* checkNodeGraphResource(const void* data, u32 size)
{
    GraphChecker checker(data, size);
    return checker.run();
}
