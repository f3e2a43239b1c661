/*
 * Turns a node graph description into a binary resource image in a ResourceData, whose internal
 * references are stored as distances from the referring field. Planning comes first: names are
 * resolved to indices, attribute counts are settled and values are merged, all without touching
 * the output. Writing then reserves the header, the node table and a zeroed record per node, and
 * appends the variable-length data behind them while filling the fields in. References that need
 * other nodes' finished data, such as incoming connection chains and borrowed shader records, are
 * patched after the node loop. The first failure stops the run with a message, and once writing
 * has begun it can leave a partly filled output.
 */
#include "tools/resbuild/NodeGraphWriter.h"

#include "body/BodyNode.h"
#include "scene/CombinerOperator.h"
#include "scene/NodeGraphResource.h"
#include "scene/NodeType.h"
#include "scene/nodes/AudioNodes.h"
#include "scene/nodes/EffectNodes.h"
#include "scene/nodes/ExpressionNode.h"
#include "scene/nodes/GameObjectNode.h"
#include "scene/nodes/GameStateNodes.h"
#include "scene/nodes/LevelNodes.h"
#include "scene/nodes/ParticleNodes.h"
#include "scene/nodes/PathAndDoorNodes.h"
#include "scene/nodes/PlatformNode.h"
#include "scene/nodes/RenderObjectNodes.h"
#include "scene/nodes/ScriptNodes.h"
#include "scene/nodes/SequencerNode.h"
#include "scene/nodes/SignalNodes.h"
#include "scene/nodes/SoundFxNodes.h"
#include "scene/nodes/TransformNode.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>

namespace resbuild {

namespace {

// A connection record gives each of its two attribute indices one byte, so an attribute above 254
// can exist on a node but cannot be an end of a connection.
constexpr u32 kMaxConnectionAttribute = 0xFE; // 0xFF marks a trigger
constexpr f32 kDegToRad = 0.017453292f;

// The catalogue gives the defaults of angle attributes in degrees (a camera's fov of 90); node
// values hold angles in radians.
f32 storedDefault(const NodeAttributeDef& attribute)
{
    // The low three bits of the type code tell the kind, so other bits set in it do not disturb
    // the test. A default of 90 on an angle attribute comes back as about 1.5708, and on any other
    // kind as 90.
    const bool angle = (attribute.typeCode & 7u) == NODE_ATTR_ANGLE;
    return angle ? attribute.defaultValue * kDegToRad : attribute.defaultValue;
}

// What the writer works out about one node before it writes anything.
struct NodePlan {
    // Points into the graph's own node list, so the description must stay alive and unchanged
    // while the writer runs.
    const NodeDescription* description = nullptr;
    const NodeTypeDescriptor* type = nullptr; // null for a type the catalogue does not know
    // For a type the catalogue does not know, this is one more than the highest "#index" among the
    // node's values. The extras take the indices from here on.
    u32 typedCount = 0;                       // the type's attributes, repeats included
    // Stays 0 for a node without pairs, where nothing reads it.
    u32 firstPair = 0;                        // effect, effectControl: the first pair slot
    // The numeric extra attributes: the description's, then an effectControl's pair names.
    std::vector<std::pair<std::string, f32>> extras;
    // The sum of typedCount and the number of extras. It is limited to 16 bits because it shares a
    // word with the connection count.
    u32 attributeCount = 0;
    // An index into the plans, or -1 for a node without a parent. The -1 goes into the record as
    // 0xFFFFFFFF.
    s32 parentIndex = -1;
    // One value per attribute, in index order: the typed attributes, then the extras.
    std::vector<f32> values;
    std::vector<u32> outgoing; // indices into the connection plans
    // Zero until write() reserves the records. Code that links to another node's record has to run
    // after that.
    u32 record = 0;            // offset of the definition record

    // sequencer: the names of its attributes from index 4 to the type's last, in index order
    std::vector<std::string> segmentNames;
};

// One connection with both ends resolved to node and attribute indices. The position in the
// connection list follows the order of the description, which later decides the order of the
// incoming chains.
struct ConnectionPlan {
    const NodeConnectionDescription* description;
    u32 source;
    u32 target;
    u32 sourceAttribute; // kTriggerConnection for a trigger
    u32 targetAttribute;
    // Offset of the connection's record in the output, set by writeConnections and read by
    // writeIncomingChains.
    u32 record = 0;
};

// Holds the state of a single run. The plans, connections and shared materials pile up as it
// proceeds, so each graph needs a fresh writer.
class GraphWriter {
public:
    GraphWriter(const NodeGraphDescription& graph, ResourceData& out, std::string& error)
        : graph(graph), out(out), error(error)
    {}

    // The order matters: values need the attribute counts and names from planNodes, connections
    // look up attributes in the finished plans, and write() relies on every index being resolved.
    // The chain stops at the first step that fails.
    bool run() { return planNodes() && planValues() && planConnections() && write(); }

private:
    // Returns false so that a caller can report and leave in one statement.
    bool fail(const std::string& message)
    {
        error = message;
        return false;
    }

    // Gives -1 for an unknown name. When several nodes share a name this finds the first of them,
    // and the later ones cannot be reached by name.
    int nodeIndex(const std::string& name) const
    {
        auto found = byName.find(name);
        return found == byName.end() ? -1 : int(found->second);
    }

    // An attribute of a planned node by name or "#index"; -1 when there is none.
    int attributeIndex(const NodePlan& plan, const std::string& name) const
    {
        // A name starting with '#' is settled here and does not fall through to the name searches.
        // With 12 attributes "#11" gives 11, while "#12" and "#3x" give -1.
        if (!name.empty() && name[0] == '#') {
            char* end = nullptr;
            const long index = std::strtol(name.c_str() + 1, &end, 10);
            return *end == '\0' && index >= 0 && u32(index) < plan.attributeCount ? int(index) : -1;
        }
        // Pairs are searched before the extras, which matters for an effectControl: its pair names
        // are also extras, and a value given by such a name must land in the pair slot. The slots
        // hold the first names of the pairs, then the second names, so with two pairs from slot F
        // the second name of pair 0 is at F + 2.
        const auto& pairs = plan.description->pairs;
        for (size_t k = 0; k < pairs.size(); ++k) {
            if (pairs[k].first == name)
                return int(plan.firstPair + k);
            if (pairs[k].second == name)
                return int(plan.firstPair + pairs.size() + k);
        }
        // Extras sit right behind the typed attributes, in list order.
        const auto& extras = plan.extras;
        for (size_t k = 0; k < extras.size(); ++k)
            if (extras[k].first == name)
                return int(plan.typedCount + k);
        // Filled for sequencers alone. These names are tried before the catalogue's, so a segment
        // name that equals a catalogue name wins.
        const auto& segmentNames = plan.segmentNames;
        for (size_t k = 0; k < segmentNames.size(); ++k)
            if (segmentNames[k] == name)
                return int(SequencerNode::activeOf(1) + k);
        // The last resort is the catalogue name. A node whose type is unknown has none, so its
        // typed attributes are reachable by "#index".
        const NodeAttributeDef* def = plan.type ? plan.type->findAttributeByName(name.c_str()) : nullptr;
        return def ? def->index : -1;
    }

    // Builds one plan per node in description order, so an index into the plans is also the node's
    // index in the resource. Parents are resolved in a second pass, which lets a child be listed
    // before its parent.
    bool planNodes()
    {
        for (const NodeDescription& node : graph.nodes) {
            // The plan is pushed at the end of the loop body, so the current size is already this
            // node's index. A repeated name keeps its first index, yet the later node still gets a
            // plan and a record.
            if (byName.count(node.name) == 0)
                byName[node.name] = u32(plans.size());
            NodePlan plan;
            plan.description = &node;
            plan.type = NodeTypeDescriptor::find(node.type.c_str());
            // A copy, because planPairs may append to it.
            plan.extras = node.extras;
            u32 repeats = node.repeats;
            // Has to run before the counts are worked out, as it can both raise the repeats and
            // add extras.
            if (!planPairs(plan, repeats))
                return false;
            // The type's base attributes already hold the first segment, so three successor lists
            // need two repeats. The emptiness check keeps the unsigned subtraction from wrapping
            // at zero.
            if (node.type == "sequencer" && !node.successors.empty())
                repeats = std::max(repeats, u32(node.successors.size()) - 1);
            // Same rule as for segments: the first value is part of the base, and each further one
            // needs a repeat.
            if (node.type == "animAttributeFx" && node.animatedValues > 1)
                repeats = std::max(repeats, u32(node.animatedValues) - 1);
            if (plan.type) {
                // Each repeat adds the type's repeating group once more. A type with 8 attributes
                // and a group of 4 has 16 of them at two repeats.
                plan.typedCount = u32(plan.type->totalCount) + repeats * u32(plan.type->repeatCount);
            } else {
                // With no catalogue entry to size the node, its own "#index" values do: a highest
                // name of "#5" makes six attributes, and the slots not mentioned stay 0.
                for (const auto& [name, value] : node.values)
                    if (!name.empty() && name[0] == '#')
                        plan.typedCount = std::max(plan.typedCount, u32(std::atoi(name.c_str() + 1)) + 1);
            }
            plan.attributeCount = plan.typedCount + u32(plan.extras.size());
            // Reads typedCount, so it follows the count above.
            if (!planSegmentNames(plan))
                return false;
            // The count is stored in the low half of a word, whose high half holds the number of
            // outgoing connections.
            if (plan.attributeCount > 0xFFFF)
                return fail("node " + node.name + " has more than 65535 attributes");
            plans.push_back(std::move(plan));
        }
        // Connection records keep both node indices in 16 bits, and the debug info lists nodes as
        // 16-bit numbers.
        if (plans.size() > 0xFFFF)
            return fail("a graph holds at most 65535 nodes");
        for (NodePlan& plan : plans) {
            const std::string& parent = plan.description->parent;
            // The assignment stores -1 for an unknown parent and the comparison then rejects it.
            // An empty parent name skips the lookup and leaves the default of -1.
            if (!parent.empty() && (plan.parentIndex = nodeIndex(parent)) < 0)
                return fail("node " + plan.description->name + ": no parent node " + parent);
        }
        return true;
    }

    // An effect's or effectControl's pairs: where they start, how many repeats hold them, and an
    // effectControl's names among its extras.
    bool planPairs(NodePlan& plan, u32& repeats)
    {
        const NodeDescription& node = *plan.description;
        if (node.pairs.empty())
            return true;
        if (node.type != "effect" && node.type != "effectControl")
            return fail("node " + node.name + ": only effect and effectControl nodes have pairs");
        // The two types keep their pair slots at different fixed starts, and attributeIndex adds
        // the pair number to this.
        plan.firstPair = node.type == "effect" ? kEffectFirstPair : kEffectControlFirstPair;
        // One pair is covered by the base attributes, so n pairs need at least n - 1 repeats. A
        // larger count asked for by the description is kept.
        repeats = std::max(repeats, u32(node.pairs.size()) - 1);
        if (node.type == "effectControl") {
            // First names go in before second names, matching the order of the pair slots. The
            // extras start at 0 because a value given by such a name goes to the pair slot;
            // "#index" is the way to set the extra itself.
            for (const auto& pair : node.pairs)
                plan.extras.emplace_back(pair.first, 0.0f);
            for (const auto& pair : node.pairs)
                plan.extras.emplace_back(pair.second, 0.0f);
        }
        return true;
    }

    // A sequencer's per-segment names: the description's, or the catalogue name and the segment
    // number ("Start2") for those it leaves out.
    bool planSegmentNames(NodePlan& plan)
    {
        // Leaves the plan with one name per typed attribute from the first segment on. Lookups by
        // name and the name table in writeSequencer both depend on that one-to-one order.
        const NodeDescription& node = *plan.description;
        // A sequencer the catalogue does not know is handled like any other type: it gets no
        // segment names, and fails if its description carries segment data.
        if (node.type != "sequencer" || !plan.type) {
            if (!node.successors.empty() || !node.segmentAttributeNames.empty())
                return fail("node " + node.name + ": only sequencer nodes have segments");
            return true;
        }
        // Attributes before this index belong to the whole node, and those from here on come in
        // groups of four per segment.
        const u32 first = SequencerNode::activeOf(1);
        const u32 count = plan.typedCount - first;
        // Fewer names than attributes are fine, since the loop below fills the gaps, but a surplus
        // name would have no attribute to label.
        if (node.segmentAttributeNames.size() > count)
            return fail("node " + node.name + ": more segment attribute names than its " +
                        std::to_string(count / 4) + " segments have");
        for (u32 k = 0; k < count; ++k) {
            std::string name = k < node.segmentAttributeNames.size() ? node.segmentAttributeNames[k] : "";
            // An empty entry counts as left out, so a description can skip a name in the middle.
            // For k = 5 the number is 5 / 4 + 1 = 2, the second segment.
            if (name.empty())
                name = std::string(plan.type->getAttribute(s32(first + k))->name) + std::to_string(k / 4 + 1);
            plan.segmentNames.push_back(std::move(name));
        }
        return true;
    }

    // Fills the values in three layers, each overriding the one before: catalogue defaults, the
    // extras' values, then the values the description sets. If the description sets one attribute
    // twice, the later entry wins.
    bool planValues()
    {
        for (NodePlan& plan : plans) {
            plan.values.assign(plan.attributeCount, 0.0f);
            // A node of unknown type skips the loop and keeps its zeros, and an index without a
            // catalogue entry keeps its 0 as well.
            for (u32 i = 0; plan.type && i < plan.typedCount; ++i)
                if (const NodeAttributeDef* def = plan.type->getAttribute(s32(i)))
                    plan.values[i] = storedDefault(*def);
            const auto& extras = plan.extras;
            for (size_t k = 0; k < extras.size(); ++k)
                plan.values[plan.typedCount + k] = extras[k].second;
            for (const auto& [name, value] : plan.description->values) {
                const int index = attributeIndex(plan, name);
                if (index < 0)
                    return fail("node " + plan.description->name + " (" + plan.description->type +
                                ") has no attribute " + name);
                // The value is taken as it stands. Degrees are converted for catalogue defaults
                // alone, so a described angle must already be in radians.
                plan.values[size_t(index)] = value;
            }
        }
        return true;
    }

    // "node.attribute" into the node and the attribute index; no attribute gives -1.
    bool resolveEnd(const std::string& end, u32& node, int& attribute)
    {
        // Splits at the last dot, so a node name may itself contain dots: "arm.left.speed" is
        // attribute "speed" of node "arm.left". An end that means such a node as a whole would be
        // split as well.
        const size_t dot = end.rfind('.');
        const std::string nodeName = dot == std::string::npos ? end : end.substr(0, dot);
        const int index = nodeIndex(nodeName);
        if (index < 0)
            return fail("connection end " + end + ": no node " + nodeName);
        node = u32(index);
        // Stays -1 for an end without a dot, and planConnections decides whether that is allowed.
        attribute = -1;
        if (dot == std::string::npos)
            return true;
        attribute = attributeIndex(plans[node], end.substr(dot + 1));
        // The index has to fit one byte and stay clear of the value that marks a trigger, so 254
        // is the highest one accepted.
        if (attribute < 0 || u32(attribute) > kMaxConnectionAttribute)
            return fail("connection end " + end + ": no such attribute below 255");
        return true;
    }

    // Resolves both ends of each connection and files it under its source node, whose record will
    // hold it.
    bool planConnections()
    {
        for (const NodeConnectionDescription& connection : graph.connections) {
            ConnectionPlan plan{&connection, 0, 0, 0, 0};
            int sourceAttribute, targetAttribute;
            if (!resolveEnd(connection.from, plan.source, sourceAttribute) ||
                !resolveEnd(connection.to, plan.target, targetAttribute))
                return false;
            // A source attribute carries a value, which needs somewhere to go. A source without an
            // attribute is a trigger and may name just the target node.
            if (sourceAttribute >= 0 && targetAttribute < 0)
                return fail("connection " + connection.from + " -> " + connection.to +
                            " needs a target attribute");
            plan.sourceAttribute = sourceAttribute < 0 ? kTriggerConnection : u32(sourceAttribute);
            // A trigger without a target attribute stores 0 here, the same as one aimed at
            // attribute 0.
            plan.targetAttribute = targetAttribute < 0 ? 0 : u32(targetAttribute);
            // The connection is pushed a few lines further down, so the current size is its index.
            plans[plan.source].outgoing.push_back(u32(connections.size()));
            // The number of outgoing connections is stored in the high 16 bits of the attribute
            // count word.
            if (plans[plan.source].outgoing.size() > 0xFFFF)
                return fail("node " + plans[plan.source].description->name +
                            " has more than 65535 connections");
            connections.push_back(plan);
        }
        return true;
    }

    // Appends the text and returns its offset. It is passed as a C string, so it ends at its first
    // zero byte; data that may contain zeros goes through append with a length instead.
    u32 string(const std::string& text) { return out.appendString(text.c_str()); }

    // The text is appended first, and the field then receives the distance to it. The field must
    // already be reserved.
    void relativeString(u32 field, const std::string& text) { out.setRelative(field, string(text)); }

    // Appends count 32-bit words on a word boundary and returns where they start, which is after
    // the padding.
    u32 words(const void* source, u32 count)
    {
        out.alignTo(4);
        return out.append(source, count * 4);
    }

    // Writes everything in an order that lets later parts refer to earlier ones. Fixed-size
    // records are reserved as zeros and filled in place, so data appended in between cannot split
    // them.
    bool write()
    {
        registerBodyNodeType(); // the "body" record's layout is the bodies' own
        // Header fields are addressed below by their plain offsets in the struct, so the header
        // must sit at offset 0 and the output must be empty at this point.
        out.appendZeros(sizeof(NodeGraphResource));
        const u32 nodeCount = u32(plans.size());
        out.setU32(offsetof(NodeGraphResource, nodeCount), nodeCount);
        // One self-relative offset per node, in index order.
        const u32 table = out.appendZeros(nodeCount * 4);
        out.setRelative(offsetof(NodeGraphResource, nodes), table);
        // Stays like this unless writePhysics finds systems to write and replaces it.
        out.setNone(offsetof(NodeGraphResource, physicsSection));
        // Every definition record is reserved before any is filled. The contents are of varying
        // length and follow all the records, while each record's offset is already known to
        // whatever links to it.
        for (u32 i = 0; i < nodeCount; ++i) {
            out.alignTo(4);
            plans[i].record = out.appendZeros(nodeDefinitionSize(plans[i].description->type.c_str()) +
                                              trailingRecordBytes(*plans[i].description));
            out.setRelative(table + i * 4, plans[i].record);
        }
        for (u32 i = 0; i < nodeCount; ++i)
            if (!writeNode(i))
                return false;
        // Must follow the node loop: a node may use the shader of a node that comes later, whose
        // record does not exist until then.
        if (!writeSharedMaterials())
            return false;
        // Also needs the finished loop, since each connection record gets its offset while its
        // source node is written.
        writeIncomingChains();
        writePhysics();
        return writeTables();
    }

    // The "hkx " record on a word boundary, its packfile right after it.
    void writePhysics()
    {
        if (graph.physics.systems.empty())
            return;
        const std::vector<u8> packfile = writePhysicsPackfile(graph.physics);
        out.alignTo(4);
        // Two words, the packfile's size and the distance to its bytes. With the bytes right
        // behind, the second word holds 4.
        const u32 record = out.appendU32(u32(packfile.size()));
        const u32 field = out.appendU32(0);
        out.setRelative(field, out.append(packfile.data(), u32(packfile.size())));
        out.setRelative(offsetof(NodeGraphResource, physicsSection), record);
    }

    // Fills one reserved record: the fields common to every node, then placement, then what the
    // type adds. A step that finds nothing to store marks its field as none.
    bool writeNode(u32 i)
    {
        NodePlan& plan = plans[i];
        const NodeDescription& node = *plan.description;
        const u32 record = plan.record;
        relativeString(record + offsetof(NodeDefinition, typeWord), node.type);
        relativeString(record + offsetof(NodeDefinition, name), node.name);
        // Twelve attributes and three outgoing connections give 0x0003000C. planNodes and
        // planConnections have checked that both counts fit.
        out.setU32(record + offsetof(NodeDefinition, attributeCount),
                   plan.attributeCount | u32(plan.outgoing.size()) << 16);
        if (plan.attributeCount > 0)
            out.setRelative(record + offsetof(NodeDefinition, initialValues),
                            words(plan.values.data(), plan.attributeCount));
        else
            out.setNone(record + offsetof(NodeDefinition, initialValues));
        writeExtras(plan);
        writeConnections(plan, i);
        // A node without incoming connections keeps this, and writeIncomingChains replaces it for
        // the others.
        out.setNone(record + offsetof(NodeDefinition, firstIncoming));
        writePlacement(plan);
        return writeTypeFields(plan);
    }

    // The string attributes, with a generator's object type and behaviours among them.
    static std::vector<std::pair<std::string, std::string>> stringAttributes(const NodeDescription& node)
    {
        // A copy, as the generator's entries are added to it and it is then sorted.
        auto strings = node.strings;
        if (node.type == "gameObjectGenerator") {
            if (!node.objectType.empty())
                strings.emplace_back("objectType", node.objectType);
            if (!node.behaviors.empty())
                strings.emplace_back("behaviors", node.behaviors);
        }
        // The table is written in ascending order of name. std::sort does not promise to keep the
        // order of entries whose names are equal.
        std::sort(strings.begin(), strings.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        return strings;
    }

    // Writes the names of the numeric extras and both name and value of the string ones. The
    // numeric values are not repeated here: they are at the end of the node's initial values, in
    // the same order.
    void writeExtras(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        const auto& extras = plan.extras;
        const auto strings = stringAttributes(node);
        const u32 field = plan.record + offsetof(NodeDefinition, extraAttributes);
        if (extras.empty() && strings.empty()) {
            out.setNone(field);
            return;
        }
        out.alignTo(4);
        const u32 block = out.appendZeros(sizeof(NodeExtraAttributes));
        out.setRelative(field, block);
        // Numeric count in the low half, string count in the high half: two numbers and one string
        // give 0x00010002.
        out.setU32(block + offsetof(NodeExtraAttributes, numericCount),
                   u32(extras.size()) | u32(strings.size()) << 16);
        // The arrays first, so they stay aligned; their texts after them.
        const u32 names = out.appendZeros(u32(extras.size()) * 4);
        // If one kind is missing, its array has no length but its offset is still set below, so
        // the count is what tells that it is empty.
        const u32 entries = out.appendZeros(u32(strings.size()) * sizeof(NodeStringAttribute));
        out.setRelative(block + offsetof(NodeExtraAttributes, names), names);
        out.setRelative(block + offsetof(NodeExtraAttributes, strings), entries);
        for (size_t k = 0; k < extras.size(); ++k)
            relativeString(names + u32(k) * 4, extras[k].first);
        for (size_t k = 0; k < strings.size(); ++k) {
            const u32 entry = entries + u32(k) * sizeof(NodeStringAttribute);
            relativeString(entry + offsetof(NodeStringAttribute, name), strings[k].first);
            relativeString(entry + offsetof(NodeStringAttribute, value), strings[k].second);
        }
    }

    // Writes the node's outgoing connections as one contiguous array. It is reserved whole before
    // the loop because a curve may be appended for each entry, and that must land behind the
    // array.
    void writeConnections(const NodePlan& plan, u32 source)
    {
        const u32 field = plan.record + offsetof(NodeDefinition, connections);
        if (plan.outgoing.empty()) {
            out.setNone(field);
            return;
        }
        out.alignTo(4);
        const u32 array = out.appendZeros(u32(plan.outgoing.size()) * sizeof(NodeConnection));
        out.setRelative(field, array);
        for (size_t k = 0; k < plan.outgoing.size(); ++k) {
            ConnectionPlan& connection = connections[plan.outgoing[k]];
            const NodeConnectionDescription& description = *connection.description;
            const u32 at = array + u32(k) * sizeof(NodeConnection);
            // Kept for writeIncomingChains, which links these records by target once every node is
            // written.
            connection.record = at;
            out.setU32(at + offsetof(NodeConnection, inputScale), bitsOf(description.inputScale));
            out.setU32(at + offsetof(NodeConnection, outputScale), bitsOf(description.outputScale));
            // Source attribute in the lowest byte, target attribute in the next: attribute 2
            // driving attribute 5 gives 0x0502.
            out.setU32(at + offsetof(NodeConnection, sourceAttribute),
                       connection.sourceAttribute | connection.targetAttribute << 8);
            // The two node indices share a word, so node 3 feeding node 7 gives 0x00070003.
            out.setU32(at + offsetof(NodeConnection, sourceNode), source | connection.target << 16);
            // Ends the chain by default. A later connection to the same target overwrites it.
            out.setNone(at + offsetof(NodeConnection, nextSameTarget));
            writeCurve(at + offsetof(NodeConnection, curve), description);
        }
    }

    void writeCurve(u32 field, const NodeConnectionDescription& description)
    {
        if (description.curve.empty()) {
            out.setNone(field);
            return;
        }
        out.alignTo(4);
        const u32 curve = out.appendZeros(sizeof(AnimCurve));
        out.setRelative(field, curve);
        // The first word holds the two infinity modes in its lowest bytes, and the second word the
        // number of keys.
        out.setU32(curve, u32(description.preInfinity) | u32(description.postInfinity) << 8);
        out.setU32(curve + 4, u32(description.curve.size()));
        // The keys are copied as they lie in memory, so NodeCurveKey is itself the stored layout.
        const u32 keys =
            out.append(description.curve.data(), u32(description.curve.size() * sizeof(NodeCurveKey)));
        out.setRelative(curve + offsetof(AnimCurve, keys), keys);
    }

    // Each node's incoming connections, chained in the order they were described.
    void writeIncomingChains()
    {
        // Per target node, the offset of the last record chained so far. Zero can mean "none yet"
        // because the header occupies offset 0 and no connection record can start there.
        std::vector<u32> last(plans.size(), 0);
        for (const ConnectionPlan& connection : connections) {
            // Two connections A and B onto one node link its firstIncoming to A and A's
            // nextSameTarget to B, while B keeps none. The records themselves are grouped by
            // source, so a chain may jump back and forth through the file.
            const u32 field =
                last[connection.target]
                    ? last[connection.target] + u32(offsetof(NodeConnection, nextSameTarget))
                    : plans[connection.target].record + u32(offsetof(NodeDefinition, firstIncoming));
            out.setRelative(field, connection.record);
            last[connection.target] = connection.record;
        }
    }

    void writePlacement(const NodePlan& plan)
    {
        // Looked up on the first call and kept for the rest of the program.
        static const NodeTypeDescriptor* dag = NodeTypeDescriptor::find("dag");
        static const NodeTypeDescriptor* locator = NodeTypeDescriptor::find("locator");
        static const NodeTypeDescriptor* light = NodeTypeDescriptor::find("light");
        // Nodes outside the dag family have no parent field in their record. A parent named for
        // one was still checked in planNodes, but it is not stored.
        if (!plan.type || !plan.type->isKindOf(dag))
            return;
        out.setU32(plan.record + offsetof(DagDefinition, parentIndex), u32(plan.parentIndex));
        if (!plan.type->isKindOf(locator))
            return;
        const auto& cells = plan.description->cells;
        out.setU32(plan.record + offsetof(LocatorDefinition, cellCount), u32(cells.size()));
        if (cells.empty()) {
            out.setNone(plan.record + offsetof(LocatorDefinition, cells));
        } else {
            out.alignTo(4);
            // Cell ids take two bytes each.
            out.setRelative(plan.record + offsetof(LocatorDefinition, cells),
                            out.append(cells.data(), u32(cells.size() * 2)));
        }
        // Reached for locator kinds only, so a light gets its fields because its type also counts
        // as a locator.
        if (plan.type->isKindOf(light))
            writeLightFields(plan);
    }

    void writeLightFields(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        // Ties the shifts below to the layout: one word covers the kind and both flags, with the
        // second flag in the word's last byte.
        static_assert(offsetof(LightDefinition, flagB) == offsetof(LightDefinition, kind) + 3);
        // Kind in the low half, one flag at bit 16 and the other at bit 24. Kind 2 with just the
        // second flag set gives 0x01000002.
        out.setU32(plan.record + offsetof(LightDefinition, kind),
                   u32(node.lightKind) | u32(node.lightNotStatic ? 1 : 0) << 16 |
                       u32(node.lightNotDynamic ? 1 : 0) << 24);
        out.setU32(plan.record + offsetof(LightDefinition, lightId), node.lightId);
    }

    // An empty text becomes none instead of a reference to an empty string, so the two cannot be
    // told apart in the resource.
    void relativeStringOrNone(u32 field, const std::string& text)
    {
        if (text.empty())
            out.setNone(field);
        else
            relativeString(field, text);
    }

    // Picks the fields to fill by the type's exact name, not by its family. A type without a
    // branch needs nothing more and keeps the zeros of its reserved record. Some branches can
    // fail, and then the whole run stops.
    bool writeTypeFields(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        const u32 record = plan.record;
        const std::string& type = node.type;
        if (type == "combiner") {
            // The record stores the operator's number, so a name that has none is refused here.
            const u32 op = combinerOperatorByName(node.combinerOperator.c_str());
            if (op == COMBINE_NONE)
                return fail("node " + node.name + ": unknown combiner operator \"" + node.combinerOperator +
                            "\"");
            out.setU32(record + offsetof(CombinerDefinition, inputCount), node.inputCount);
            out.setU32(record + offsetof(CombinerDefinition, operatorId), op);
        } else if (type == "blendWeighted") {
            out.setU32(record + offsetof(BlendWeightedDefinition, inputCount), node.inputCount);
        } else if (type == "gameState") {
            if (node.variables.size() > 10)
                return fail("node " + node.name + ": a gameState node binds at most 10 variables");
            // All ten slots are written, not just the used ones, because a slot left at zero is
            // not the same as none, which is stored as 1.
            for (u32 i = 0; i < 10; ++i)
                relativeStringOrNone(record + offsetof(GameStateDefinition, variableNames) + i * 4,
                                     i < node.variables.size() ? node.variables[i] : std::string());
        } else if (type == "latch") {
            // A latch uses the first variable and ignores further ones.
            relativeStringOrNone(record + offsetof(LatchDefinition, variableName),
                                 node.variables.empty() ? std::string() : node.variables[0]);
        } else if (type == "gameSaveControl") {
            relativeStringOrNone(record + offsetof(GameSaveControlDefinition, savePointName), node.text);
        } else if (type == "gameObject") {
            writeGameObject(plan);
        } else if (type == "effect") {
            writeEffect(plan);
        } else if (type == "effectControl") {
            // Counts names, two per pair. The names themselves are already among the node's extra
            // attributes, where planPairs put them.
            out.setU32(record + offsetof(EffectControlDefinition, nameCount), u32(node.pairs.size()) * 2);
        } else if (type == "helpnode") {
            relativeStringOrNone(record + offsetof(HelpNodeDefinition, helpText), node.text);
        } else if (type == "expression") {
            writeExpression(plan);
        } else if (type == "auControl") {
            return writeAuControl(plan);
        } else if (type == "auScript") {
            writeAuScript(plan);
        } else if (type == "transform" || type == "joint" || type == "lod") {
            // The three types share one record layout, and writeTransform tells them apart where
            // they differ.
            return writeTransform(plan);
        } else if (type == "body") {
            return writeBody(plan);
        } else if (type == "pSystem") {
            return writeParticleSystem(plan);
        } else if (type == "pBurstEmitter") {
            return writeIndexList(plan, node.targets, offsetof(ParticleBurstEmitterDefinition, targetCount),
                                  offsetof(ParticleBurstEmitterDefinition, targets), "target");
        } else if (type == "sequencer") {
            return writeSequencer(plan);
        } else if (type == "sndfx") {
            return writeSoundFx(plan);
        } else if (type == "animAttributeFx") {
            out.setU32(record + offsetof(AnimAttributeDefinition, valueCount), u32(node.animatedValues));
        } else if (type == "pRenderer" || type == "pRendererB") {
            relativeStringOrNone(record + offsetof(ParticleRendererDefinition, texture), node.texture);
        } else if (type == "aiPath") {
            writeAiPath(plan);
        } else if (type == "door") {
            return writeDoor(plan);
        } else if (type == "luaScript") {
            writeLuaScript(plan);
        } else if (type == "shader") {
            return writeShader(plan);
        } else if (type == "lightning") {
            return writeLightning(plan);
        } else if (type == "polyTrail") {
            return writePolyTrail(plan);
        } else if (type == "projector") {
            writeProjector(plan);
        } else if (type == "playerLocation" || type == "levelSwitch") {
            writeLevelNode(plan);
        } else if (type == "platform") {
            return writePlatform(plan);
        }
        return true;
    }

    void writeFade(u32 field, f32 seconds, const std::array<f32, 4>& colour)
    {
        out.setU32(field + offsetof(NodeFadeRecord, seconds), bitsOf(seconds));
        for (u32 k = 0; k < 4; ++k)
            out.setU32(field + offsetof(NodeFadeRecord, colour) + k * 4, bitsOf(colour[k]));
    }

    // A playerLocation stores both fades. A levelSwitch stores its three texts and the fade out
    // alone.
    void writeLevelNode(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        const u32 record = plan.record;
        if (node.type == "playerLocation") {
            writeFade(record + offsetof(PlayerLocationDefinition, fadeOut), node.fadeOutTime,
                      node.fadeOutColour);
            writeFade(record + offsetof(PlayerLocationDefinition, fadeIn), node.fadeInTime,
                      node.fadeInColour);
            return;
        }
        relativeStringOrNone(record + offsetof(LevelSwitchDefinition, cutScenePath), node.cutScenePath);
        relativeStringOrNone(record + offsetof(LevelSwitchDefinition, levelPath), node.levelPath);
        relativeStringOrNone(record + offsetof(LevelSwitchDefinition, startSpotName), node.startSpotName);
        writeFade(record + offsetof(LevelSwitchDefinition, fadeOut), node.fadeOutTime, node.fadeOutColour);
    }

    // The texts, kind and second word, then the part records, and after them what each part
    // reaches: its cell ids, material entries with their reference words and shader records,
    // matrix values and model record.
    bool writePlatform(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        const u32 record = plan.record;
        relativeStringOrNone(record + offsetof(PlatformDefinition, categories), node.categories);
        relativeStringOrNone(record + offsetof(PlatformDefinition, touchCategories), node.touchCategories);
        relativeStringOrNone(record + offsetof(PlatformDefinition, configuration), node.configuration);
        out.setU32(record + offsetof(PlatformDefinition, kind), u32(node.platformKind));
        out.setU32(record + offsetof(PlatformDefinition, secondWord), node.secondWord);
        const u32 count = u32(node.platformParts.size());
        out.setU32(record + offsetof(PlatformDefinition, partCount), count);
        if (count == 0) {
            out.setNone(record + offsetof(PlatformDefinition, parts));
            return true;
        }
        out.alignTo(4);
        // The part records are reserved as one array before any is filled, as each part appends
        // data of its own.
        const u32 parts = out.appendZeros(count * sizeof(MeshPartDescriptor));
        out.setRelative(record + offsetof(PlatformDefinition, parts), parts);
        for (u32 k = 0; k < count; ++k)
            if (!writePlatformPart(node, parts + k * sizeof(MeshPartDescriptor), node.platformParts[k]))
                return false;
        return true;
    }

    // Fills one part record and appends what it refers to. The matrix comes in as (element, value)
    // pairs and is stored sparsely, as a bit mask in the flags word plus the values given.
    bool writePlatformPart(const NodeDescription& node, u32 at, const NodePlatformPartDescription& part)
    {
        u32 elements = 0;
        std::vector<f32> values(16, 0.0f);
        for (const auto& [element, value] : part.matrix) {
            // The mask has one bit for each of the 16 elements. An element given twice keeps its
            // later value.
            if (element > 15)
                return fail("node " + node.name + ": a part's matrix has no element " +
                            std::to_string(element));
            elements |= 1u << element;
            values[element] = value;
        }
        // The low 16 bits are the part's own flags and the element mask goes above them. Elements
        // 0 and 5 make the mask 0x21.
        out.setU32(at + offsetof(MeshPartDescriptor, flags),
                   (part.flags & 0xFFFFu) | elements << kPartMatrixShift);
        putFloats(at + offsetof(MeshPartDescriptor, box), part.box.data(), 6);
        out.setU32(at + offsetof(MeshPartDescriptor, cellCount), u32(part.cells.size()));
        if (part.cells.empty()) {
            out.setNone(at + offsetof(MeshPartDescriptor, cellIds));
        } else {
            out.alignTo(4);
            out.setRelative(at + offsetof(MeshPartDescriptor, cellIds),
                            out.append(part.cells.data(), u32(part.cells.size() * 2)));
        }
        writePartMaterials(at, part);
        // Collects the values in ascending element order, whatever order they were described in,
        // so the n-th stored value belongs to the n-th set bit of the mask.
        std::vector<f32> given;
        for (u32 k = 0; k < 16; ++k)
            if (elements & (1u << k))
                given.push_back(values[k]);
        if (given.empty())
            out.setNone(at + offsetof(MeshPartDescriptor, matrixElements));
        else
            out.setRelative(at + offsetof(MeshPartDescriptor, matrixElements),
                            words(given.data(), u32(given.size())));
        const LevelModel& model = part.model;
        // A model with neither a shader nor vertices counts as absent.
        if (model.shader.empty() && model.vertexCount == 0)
            out.setNone(at + offsetof(MeshPartDescriptor, model));
        else
            out.setRelative(at + offsetof(MeshPartDescriptor, model), writeLevelModel(out, model));
        return true;
    }

    void writePartMaterials(u32 at, const NodePlatformPartDescription& part)
    {
        const u32 count = u32(part.materials.size());
        out.setU32(at + offsetof(MeshPartDescriptor, materialCount), count);
        if (count == 0) {
            out.setNone(at + offsetof(MeshPartDescriptor, materials));
            return;
        }
        out.alignTo(4);
        // Each entry points to its own reference word, and that word points on to the shader
        // record. Both arrays are reserved first so that they stay unbroken as the shaders are
        // appended.
        const u32 entries = out.appendZeros(count * sizeof(MeshPartMaterialRecord));
        const u32 references = out.appendZeros(count * 4);
        out.setRelative(at + offsetof(MeshPartDescriptor, materials), entries);
        for (u32 k = 0; k < count; ++k) {
            const NodePlatformMaterialDescription& material = part.materials[k];
            const u32 entry = entries + k * sizeof(MeshPartMaterialRecord);
            const u32 reference = references + k * 4;
            out.setRelative(entry + offsetof(MeshPartMaterialRecord, reference), reference);
            out.setU32(entry + offsetof(MeshPartMaterialRecord, value), bitsOf(material.value));
            if (material.shader.empty()) {
                // The entry still points to its reference word, and it is the word that says none.
                out.setNone(reference);
                continue;
            }
            out.alignTo(4);
            out.setRelative(reference, out.append(material.shader.data(), u32(material.shader.size())));
        }
    }

    void writeAiPath(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        relativeStringOrNone(plan.record + offsetof(AiPathDefinition, pathName), node.pathName);
        out.setU32(plan.record + offsetof(AiPathDefinition, pointCount), u32(node.points.size()));
        if (node.points.empty()) {
            out.setNone(plan.record + offsetof(AiPathDefinition, points));
            return;
        }
        // Flattens the points to x, y, z in a row, so two points become six floats, or 24 bytes.
        std::vector<f32> coordinates;
        for (const std::array<f32, 3>& point : node.points)
            coordinates.insert(coordinates.end(), point.begin(), point.end());
        out.alignTo(4);
        out.setRelative(plan.record + offsetof(AiPathDefinition, points),
                        out.append(coordinates.data(), u32(coordinates.size() * 4)));
    }

    // A door's record has a fixed number of sound slots, with each property in an array of its
    // own. Slot k is therefore spread over the record, at k times the size of each property.
    bool writeDoor(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        if (node.doorSounds.size() > size_t(kDoorSounds))
            return fail("node " + node.name + ": a door has at most 4 sounds");
        const u32 record = plan.record;
        for (u32 k = 0; k < u32(kDoorSounds); ++k) {
            const u32 field = record + offsetof(DoorDefinition, sounds) + k * 4;
            // An unused slot gets none for its sound and keeps zeros in its other properties.
            if (k >= node.doorSounds.size()) {
                out.setNone(field);
                continue;
            }
            const NodeDoorSoundDescription& sound = node.doorSounds[k];
            u16 flags = 0;
            // A name wins over embedded data if a sound has both, and the flag tells how the sound
            // field is to be read.
            if (!sound.name.empty()) {
                flags |= kDoorSoundByName;
                relativeString(field, sound.name);
            } else if (!sound.data.empty()) {
                out.alignTo(4);
                out.setRelative(field, out.append(sound.data.data(), u32(sound.data.size())));
            } else {
                out.setNone(field);
            }
            if (sound.is3D)
                flags |= kDoorSound3D;
            if (sound.looping)
                flags |= kDoorSoundLooping;
            // Flags are 16 bits per sound but are written by the word, so two sounds share one.
            // Sound 3 uses the word at byte 4 of the array with a shift of 16, and sound 2 the
            // same word with a shift of 0.
            const u32 flagsWord = record + offsetof(DoorDefinition, soundFlags) + (k & ~1u) * 2;
            const u32 shift = (k & 1u) * 16;
            // Reads the word back and replaces one half, so the flags of the other sound in it
            // survive.
            out.setU32(flagsWord, (out.u32At(flagsWord) & ~(0xFFFFu << shift)) | u32(flags) << shift);
            out.setU32(record + offsetof(DoorDefinition, playArguments) + k * 4, bitsOf(sound.delay));
            out.setU32(record + offsetof(DoorDefinition, volumeRanges) + k * 4, bitsOf(sound.volumeRange));
            // Four floats per sound, hence the step of 16 bytes.
            putFloats(record + offsetof(DoorDefinition, envelopes) + k * 16, sound.envelope.data(), 4);
            out.setU32(record + offsetof(DoorDefinition, pitchRanges) + k * 4, bitsOf(sound.pitchRange));
            const f32 fades[2] = {sound.fadeInTime, sound.fadeOutTime};
            putFloats(record + offsetof(DoorDefinition, fadeTimes) + k * 8, fades, 2);
            const f32 distances[2] = {sound.minDistance, sound.maxDistance};
            putFloats(record + offsetof(DoorDefinition, distances) + k * 8, distances, 2);
            out.setU32(record + offsetof(DoorDefinition, pans) + k * 4, bitsOf(sound.pan));
        }
        return true;
    }

    // The segment count, one successor list per segment (ended by 0) and the name table, one
    // entry per attribute: none for the first four, the segment names, then the extra names.
    bool writeSequencer(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        // planSegmentNames made four names per segment.
        const u32 segments = u32(plan.segmentNames.size()) / 4;
        out.setU32(plan.record + offsetof(SequencerDefinition, segmentCount), segments);
        std::vector<u32> lists(segments);
        for (u32 k = 0; k < segments; ++k) {
            std::vector<u8> list;
            for (int entry : k < node.successors.size() ? node.successors[k] : std::vector<int>()) {
                // Zero ends a list and so cannot be an entry. An entry may be negative, and its
                // size without the sign must be a segment number counted from 1.
                if (entry == 0 || u32(std::abs(entry)) > segments)
                    return fail("node " + node.name + ": segment " + std::to_string(k + 1) +
                                " has a successor " + std::to_string(entry) + " outside 1.." +
                                std::to_string(segments));
                // One signed byte per entry: the list 2, -3 becomes the bytes 02 FD 00 with its
                // terminator.
                list.push_back(u8(s8(entry)));
            }
            list.push_back(0);
            lists[k] = out.append(list.data(), u32(list.size()));
        }
        // The lists are of odd lengths, so the word table after them needs alignment. Their
        // offsets were kept because the table can only be filled once it exists.
        out.alignTo(4);
        const u32 table = out.appendZeros(segments * 4);
        out.setRelative(plan.record + offsetof(SequencerDefinition, successors), table);
        for (u32 k = 0; k < segments; ++k)
            out.setRelative(table + k * 4, lists[k]);
        // Covers every attribute, the extras included, so a name is found by the attribute's own
        // index.
        const u32 names = out.appendZeros(plan.attributeCount * 4);
        out.setRelative(plan.record + offsetof(SequencerDefinition, attributeNames), names);
        const u32 first = SequencerNode::activeOf(1);
        for (u32 i = 0; i < plan.attributeCount; ++i) {
            if (i < first)
                out.setNone(names + i * 4);
            else if (i < plan.typedCount)
                relativeString(names + i * 4, plan.segmentNames[i - first]);
            else
                relativeString(names + i * 4, plan.extras[i - plan.typedCount].first);
        }
        return true;
    }

    // Words a record holds past its type's layout: a shader's stage transforms.
    static u32 trailingRecordBytes(const NodeDescription& node)
    {
        // A negative stage count means the node has no shader record, and neither that nor zero
        // stages takes extra room. write() adds this to the reserved size, and writeShader fills
        // it.
        return node.type == "shader" && node.shaderStages > 0 ? u32(node.shaderStages) * 4 : 0;
    }

    void writeLuaScript(const NodePlan& plan)
    {
        const std::string& chunk = plan.description->chunk;
        const u32 field = plan.record + offsetof(LuaScriptDefinition, chunk);
        if (chunk.empty()) {
            out.setNone(field);
            return;
        }
        out.alignTo(4);
        // A length word and a self-relative offset, followed by the chunk as raw bytes. The stored
        // length makes zero bytes inside the chunk harmless.
        const u32 header = out.appendU32(u32(chunk.size()));
        const u32 text = out.appendU32(0);
        out.setRelative(text, out.append(chunk.data(), u32(chunk.size())));
        out.setRelative(field, header);
    }

    bool writeShader(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        const u32 field = plan.record + offsetof(ShaderDefinition, shader);
        // Without a shader record nothing can be borrowed either: a node naming this one as its
        // material fails in writeSharedMaterials.
        if (node.shaderStages < 0) {
            out.setNone(field);
            return true;
        }
        if (node.stageTransforms.size() > size_t(node.shaderStages))
            return fail("node " + node.name + ": more stage transforms than stages");
        const u32 stages = u32(node.shaderStages);
        // Writes one node index per stage into the words behind the ShaderDefinition. A stage with
        // no name, or past the end of the list, gets -1.
        for (u32 i = 0; i < stages; ++i) {
            s32 index = -1;
            const std::string name = i < node.stageTransforms.size() ? node.stageTransforms[i] : "";
            if (!name.empty() && (index = nodeIndex(name)) < 0)
                return fail("node " + node.name + ": no transform node " + name);
            out.setU32(plan.record + sizeof(ShaderDefinition) + i * 4, u32(index));
        }
        out.setRelative(field, writeShaderRecord(stages));
        return true;
    }

    // A shader record of that many stages, without textures and with a scale of 1.
    u32 writeShaderRecord(u32 stages)
    {
        out.alignTo(4);
        const u32 shader = out.appendZeros(sizeof(SurfaceShader) + stages * sizeof(SurfaceShaderLayer));
        out.setU32(shader + offsetof(SurfaceShader, layerCount), stages);
        for (u32 i = 0; i < stages; ++i) {
            const u32 layer = shader + sizeof(SurfaceShader) + i * sizeof(SurfaceShaderLayer);
            out.setNone(layer + offsetof(SurfaceShaderLayer, textureRef));
            out.setU32(layer + offsetof(SurfaceShaderLayer, scale), bitsOf(1.0f));
        }
        return shader;
    }

    // ---- lightning, polyTrail, projector

    // A count and a list of cell ids; the list is none when empty.
    void writeCellList(const NodePlan& plan, u32 countField, u32 listField)
    {
        const auto& cells = plan.description->cells;
        out.setU32(plan.record + countField, u32(cells.size()));
        if (cells.empty()) {
            out.setNone(plan.record + listField);
            return;
        }
        out.alignTo(4);
        out.setRelative(plan.record + listField, out.append(cells.data(), u32(cells.size() * 2)));
    }

    // An own material record now; one of a shader node once every node is written.
    bool writeMaterial(const NodePlan& plan, u32 field)
    {
        const NodeDescription& node = *plan.description;
        // The field starts as none and is replaced either just below or later by
        // writeSharedMaterials. A node with no material of either sort keeps it.
        out.setNone(plan.record + field);
        if (!node.material.empty()) {
            if (node.shaderStages >= 0)
                return fail("node " + node.name + ": a material of its own or a shader node's, not both");
            // Finds the node's index from its address, so plan must be a reference to an element
            // of plans; a copy would give nonsense.
            sharedMaterials.emplace_back(u32(&plan - plans.data()), plan.record + field);
        } else if (node.shaderStages >= 0) {
            out.setRelative(plan.record + field, writeShaderRecord(u32(node.shaderStages)));
        }
        return true;
    }

    // Points each noted field at the shader record of the node it names, so several nodes can
    // share one record.
    bool writeSharedMaterials()
    {
        for (const auto& [user, field] : sharedMaterials) {
            const NodeDescription& node = *plans[user].description;
            const int index = nodeIndex(node.material);
            if (index < 0 || plans[u32(index)].description->type != "shader")
                return fail("node " + node.name + ": no shader node " + node.material);
            const u32 source = plans[u32(index)].record + u32(offsetof(ShaderDefinition, shader));
            // Reads back the distance stored by writeShader, which counts from the source field
            // itself. A value of 1 is the mark for none.
            const u32 offset = out.u32At(source);
            if (offset == 1)
                return fail("node " + node.name + ": shader node " + node.material + " has no record");
            // Adding the distance to the field's position gives the record's place: a field at
            // 0x200 holding 0x40 leads to 0x240. The user's field then gets its own distance to
            // that place.
            out.setRelative(field, source + offset);
        }
        return true;
    }

    // The attractors are stored as node indices, in the order described, and each must name a node
    // whose type is exactly lightningLocator.
    bool writeLightning(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        if (!writeMaterial(plan, offsetof(LightningDefinition, material)))
            return false;
        writeCellList(plan, offsetof(LightningDefinition, cellCount), offsetof(LightningDefinition, cells));
        std::vector<u32> indices;
        for (const std::string& name : node.attractors) {
            const int index = nodeIndex(name);
            if (index < 0 || plans[u32(index)].description->type != "lightningLocator")
                return fail("node " + node.name + ": no lightningLocator node " + name);
            indices.push_back(u32(index));
        }
        out.setU32(plan.record + offsetof(LightningDefinition, attractorCount), u32(indices.size()));
        if (indices.empty())
            out.setNone(plan.record + offsetof(LightningDefinition, attractors));
        else
            out.setRelative(plan.record + offsetof(LightningDefinition, attractors),
                            words(indices.data(), u32(indices.size())));
        return true;
    }

    bool writePolyTrail(const NodePlan& plan)
    {
        writeCellList(plan, offsetof(PolyTrailDefinition, cellCount), offsetof(PolyTrailDefinition, cells));
        return writeMaterial(plan, offsetof(PolyTrailDefinition, material));
    }

    void writeProjector(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        relativeStringOrNone(plan.record + offsetof(ProjectorDefinition, texture), node.texture);
        out.setU32(plan.record + offsetof(ProjectorDefinition, projectionParameter), bitsOf(node.projection));
        writeCellList(plan, offsetof(ProjectorDefinition, cellCount), offsetof(ProjectorDefinition, cells));
    }

    bool writeParticleSystem(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        // Minus one says the system has no renderer. A name that is given must lead to a node of a
        // renderer type, or the run fails.
        s32 renderer = -1;
        if (!node.renderer.empty()) {
            renderer = nodeIndex(node.renderer);
            if (renderer < 0 || !isParticleRendererType(plans[u32(renderer)].description->type.c_str()))
                return fail("node " + node.name + ": no particle renderer node " + node.renderer);
        }
        out.setU32(plan.record + offsetof(ParticleSystemDefinition, maxParticles), u32(node.maxParticles));
        out.setU32(plan.record + offsetof(ParticleSystemDefinition, rendererIndex), u32(renderer));
        out.setU32(plan.record + offsetof(ParticleSystemDefinition, maxDrawDistance),
                   bitsOf(node.maxDrawDistance));
        return writeIndexList(plan, node.components, offsetof(ParticleSystemDefinition, componentCount),
                              offsetof(ParticleSystemDefinition, components), "component");
    }

    // A count and a self-relative list of the particle component nodes of those names.
    bool writeIndexList(const NodePlan& plan, const std::vector<std::string>& names, u32 countField,
                        u32 listField, const char* what)
    {
        const NodeDescription& node = *plan.description;
        std::vector<u32> indices;
        for (const std::string& name : names) {
            const int index = nodeIndex(name);
            if (index < 0 || !isParticleComponentType(plans[u32(index)].description->type.c_str()))
                return fail("node " + node.name + ": no particle component node " + name + " for a " + what);
            indices.push_back(u32(index));
        }
        out.setU32(plan.record + countField, u32(indices.size()));
        if (indices.empty())
            out.setNone(plan.record + listField);
        else
            out.setRelative(plan.record + listField, words(indices.data(), u32(indices.size())));
        return true;
    }

    bool writeSoundFx(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        const u32 record = plan.record;
        if (!node.soundName.empty() && !node.embeddedSound.empty())
            return fail("node " + node.name + ": a sndfx node names a sound or embeds one, not both");
        // The by-name bit is taken out of the described flags and set again below, so it always
        // agrees with what is really stored.
        u8 flags = u8(node.soundFlags & ~kSoundFxByName);
        if (!node.soundName.empty()) {
            flags |= kSoundFxByName;
            relativeString(record + offsetof(SoundFxDefinition, sound), node.soundName);
        } else if (!node.embeddedSound.empty()) {
            // Embedded sound data starts on a 16-byte boundary, stricter than the word alignment
            // used for most other data.
            out.alignTo(16);
            out.setRelative(record + offsetof(SoundFxDefinition, sound),
                            out.append(node.embeddedSound.data(), u32(node.embeddedSound.size())));
        } else {
            out.setNone(record + offsetof(SoundFxDefinition, sound));
        }
        out.setU32(record + offsetof(SoundFxDefinition, flags), u32(flags) | u32(node.voiceFlags) << 16);
        out.setU32(record + offsetof(SoundFxDefinition, fadeInTime), bitsOf(node.fadeInTime));
        out.setU32(record + offsetof(SoundFxDefinition, fadeOutTime), bitsOf(node.fadeOutTime));
        out.setU32(record + offsetof(SoundFxDefinition, startDelay), bitsOf(node.startDelay));
        return true;
    }

    void writeGameObject(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        relativeStringOrNone(plan.record + offsetof(GameObjectDefinition, typeName), node.objectType);
        const u32 field = plan.record + offsetof(GameObjectDefinition, propertyBlock);
        // The property block is copied as raw bytes at the current end of the output, without
        // padding before it.
        if (node.properties.empty())
            out.setNone(field);
        else
            out.setRelative(field, out.append(node.properties.data(), u32(node.properties.size())));
    }

    void writeEffect(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        relativeStringOrNone(plan.record + offsetof(EffectDefinition, effectName), node.effectName);
        // Two names per pair, the first names ahead of the second ones, as in the attribute slots.
        // The pairs (a, b) and (c, d) are stored as a, c, b, d.
        const u32 count = u32(node.pairs.size()) * 2;
        out.setU32(plan.record + offsetof(EffectDefinition, nameCount), count);
        if (count == 0) {
            out.setNone(plan.record + offsetof(EffectDefinition, names));
            return;
        }
        out.alignTo(4);
        const u32 names = out.appendZeros(count * 4);
        out.setRelative(plan.record + offsetof(EffectDefinition, names), names);
        for (size_t k = 0; k < node.pairs.size(); ++k) {
            relativeString(names + u32(k) * 4, node.pairs[k].first);
            relativeString(names + u32(node.pairs.size() + k) * 4, node.pairs[k].second);
        }
    }

    bool writeBody(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        if (node.clips.size() > size_t(kBodyClips))
            return fail("node " + node.name + ": a body node names at most 8 clips");
        s32 owner = -1;
        if (!node.owner.empty() && (owner = nodeIndex(node.owner)) < 0)
            return fail("node " + node.name + ": no owner node " + node.owner);
        out.setU32(plan.record + offsetof(BodyDefinition, ownerIndex), u32(owner));
        relativeStringOrNone(plan.record + offsetof(BodyDefinition, bodyName), node.bodyName);
        out.alignTo(4);
        // The table has its full size even when fewer clips are named, and the slots left over are
        // none.
        const u32 names = out.appendZeros(u32(kBodyClips) * 4);
        out.setRelative(plan.record + offsetof(BodyDefinition, clipNames), names);
        for (size_t k = 0; k < size_t(kBodyClips); ++k)
            relativeStringOrNone(names + u32(k) * 4, k < node.clips.size() ? node.clips[k] : std::string());
        return true;
    }

    bool writeAuControl(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        // The channel goes in the low half of the word and the selection mode in the high half.
        out.setU32(plan.record + offsetof(AuControlDefinition, channel),
                   u32(node.channel) | u32(node.selectionMode) << 16);
        out.setU32(plan.record + offsetof(AuControlDefinition, childCount), u32(node.scripts.size()));
        if (node.scripts.empty()) {
            out.setNone(plan.record + offsetof(AuControlDefinition, children));
            return true;
        }
        std::vector<u32> children;
        for (const std::string& script : node.scripts) {
            const s32 index = nodeIndex(script);
            // Checks that the node exists, not that it is a script.
            if (index < 0)
                return fail("node " + node.name + ": no script node " + script);
            children.push_back(u32(index));
        }
        out.setRelative(plan.record + offsetof(AuControlDefinition, children),
                        words(children.data(), u32(children.size())));
        return true;
    }

    void writeAuScript(const NodePlan& plan)
    {
        const std::vector<std::string>& sounds = plan.description->sounds;
        out.setU32(plan.record + offsetof(AuScriptDefinition, entryCount), u32(sounds.size()));
        if (sounds.empty()) {
            out.setNone(plan.record + offsetof(AuScriptDefinition, soundNames));
            return;
        }
        out.alignTo(4);
        const u32 names = out.appendZeros(u32(sounds.size()) * 4);
        out.setRelative(plan.record + offsetof(AuScriptDefinition, soundNames), names);
        // An empty name still takes up its slot, as none, so the sounds behind it keep their
        // positions.
        for (size_t k = 0; k < sounds.size(); ++k)
            relativeStringOrNone(names + u32(k) * 4, sounds[k]);
    }

    void writeExpression(const NodePlan& plan)
    {
        const NodeExpressionDescription& program = plan.description->expression;
        out.alignTo(4);
        // Taken after the alignment, so it is the start of the header and the base for the size
        // below.
        const u32 block = out.size();
        // Four count bytes lead the program. The constants follow on a word boundary because the
        // header is exactly one word, and the code bytes come last.
        const u8 header[4] = {u8(program.constants.size()), program.variables, program.inputs,
                              program.outputs};
        out.append(header, 4);
        out.append(program.constants.data(), u32(program.constants.size() * 4));
        out.append(program.code.data(), u32(program.code.size()));
        // Must be computed before anything else is appended. Two constants and ten code bytes give
        // 4 + 8 + 10 = 22.
        out.setU32(plan.record + offsetof(ExpressionDefinition, programSize), out.size() - block);
        out.setRelative(plan.record + offsetof(ExpressionDefinition, program), block);
        writeExpressionSource(plan.record + offsetof(ExpressionDefinition, sourceInfo), *plan.description);
    }

    void writeExpressionSource(u32 field, const NodeDescription& node)
    {
        if (node.expressionNames.empty() && node.expressionLines.empty()) {
            out.setNone(field);
            return;
        }
        std::vector<std::string> names = node.expressionNames;
        // Pads the list with empty names so that there is at least one entry per variable of the
        // program. It is not shortened if it is longer.
        names.resize(std::max<size_t>(names.size(), node.expression.variables));
        out.alignTo(4);
        const u32 info = out.appendZeros(sizeof(ExpressionSourceInfo));
        out.setRelative(field, info);
        out.setU32(info + offsetof(ExpressionSourceInfo, lineCount), u32(node.expressionLines.size()));
        writeTextTable(info + offsetof(ExpressionSourceInfo, variableNames), names);
        writeTextTable(info + offsetof(ExpressionSourceInfo, lines), node.expressionLines);
    }

    // A table of self-relative offsets to the texts, at field; none for no texts.
    void writeTextTable(u32 field, const std::vector<std::string>& texts)
    {
        if (texts.empty()) {
            out.setNone(field);
            return;
        }
        out.alignTo(4);
        const u32 table = out.appendZeros(u32(texts.size()) * 4);
        out.setRelative(field, table);
        // Empty texts are written as empty strings here, not as none, so each entry leads to a
        // text.
        for (size_t k = 0; k < texts.size(); ++k)
            relativeString(table + u32(k) * 4, texts[k]);
    }

    // Stores floats into room already reserved, unlike words(), which appends.
    void putFloats(u32 at, const f32* values, size_t count)
    {
        for (size_t k = 0; k < count; ++k)
            out.setU32(at + u32(k) * 4, bitsOf(values[k]));
    }

    bool writeTransform(const NodePlan& plan)
    {
        const NodeDescription& node = *plan.description;
        const u32 record = plan.record;
        putFloats(record + offsetof(TransformDefinition, scalePivot), node.scalePivot.data(), 3);
        putFloats(record + offsetof(TransformDefinition, scalePivotTranslation),
                  node.scalePivotTranslation.data(), 3);
        putFloats(record + offsetof(TransformDefinition, rotatePivot), node.rotatePivot.data(), 3);
        putFloats(record + offsetof(TransformDefinition, rotatePivotTranslation),
                  node.rotatePivotTranslation.data(), 3);
        // Frame kind in the lowest byte, axis order in the next and the lookup flag at bit 16:
        // kind 1, order 2 with lookup gives 0x00010201.
        out.setU32(record + offsetof(TransformDefinition, frameKind),
                   u32(node.frameKind) | u32(node.axisOrder) << 8 | u32(node.nameLookup ? 1 : 0) << 16);
        // A lod stores its thresholds and no joint fields; a transform or joint does the reverse.
        // Thresholds not given stay 0 from the reserved record.
        if (node.type == "lod") {
            if (node.lodThresholds.size() > 9)
                return fail("node " + node.name + ": a lod has at most 9 thresholds");
            putFloats(record + offsetof(TransformDefinition, lodThresholds), node.lodThresholds.data(),
                      node.lodThresholds.size());
        } else {
            const u32 joint = record + offsetof(TransformDefinition, joint);
            out.setU32(joint + offsetof(TransformJointFields, compensateParentScale),
                       node.compensateParentScale);
            putFloats(joint + offsetof(TransformJointFields, orientation), node.orientation.data(), 4);
            putFloats(joint + offsetof(TransformJointFields, rotationAxis), node.rotationAxis.data(), 4);
        }
        return true;
    }

    // Writes the tables that refer to nodes by index, then the debug info and the final padding.
    // Names are resolved here and not during planning, so an unknown one fails with the nodes
    // already written.
    bool writeTables()
    {
        out.alignTo(4);
        out.setU32(offsetof(NodeGraphResource, savedNodeCount), u32(graph.saved.size()));
        const u32 saved = out.appendZeros(u32(graph.saved.size()) * 4);
        out.setRelative(offsetof(NodeGraphResource, savedNodes), saved);
        for (size_t k = 0; k < graph.saved.size(); ++k) {
            const int index = nodeIndex(graph.saved[k]);
            if (index < 0)
                return fail("saved node " + graph.saved[k] + " is no node of the graph");
            out.setU32(saved + u32(k) * 4, u32(index));
        }
        out.setU32(offsetof(NodeGraphResource, linkCount), u32(graph.links.size()));
        // Reserved as one array so that the link names appended in the loop come behind it.
        const u32 links = out.appendZeros(u32(graph.links.size()) * sizeof(NodeLinkRecord));
        out.setRelative(offsetof(NodeGraphResource, links), links);
        for (size_t k = 0; k < graph.links.size(); ++k) {
            const int index = nodeIndex(graph.links[k].second);
            if (index < 0)
                return fail("link " + graph.links[k].first + " names no node of the graph");
            const u32 at = links + u32(k) * sizeof(NodeLinkRecord);
            out.setU32(at + offsetof(NodeLinkRecord, nodeIndex), u32(index));
            relativeString(at + offsetof(NodeLinkRecord, name), graph.links[k].first);
            out.alignTo(4);
        }
        writeDebugInfo();
        // Pads the end so that the size of the whole resource is a multiple of its alignment.
        out.alignTo(kNodeGraphAlignment);
        return true;
    }

    void writeDebugInfo()
    {
        const u32 field = offsetof(NodeGraphResource, debugInfo);
        // A graph without a name gets no debug info at all, the entry list included.
        if (graph.name.empty()) {
            out.setNone(field);
            return;
        }
        out.alignTo(4);
        const u32 info = out.appendZeros(sizeof(NodeGraphDebugInfo));
        out.setRelative(field, info);
        out.setU32(info + offsetof(NodeGraphDebugInfo, entryCount), u32(plans.size()));
        // The list is simply 0, 1, 2 and so on, one 16-bit entry per node. The limit of 65535
        // nodes in planNodes keeps the entries from wrapping.
        std::vector<u16> order(plans.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = u16(i);
        out.setRelative(info + offsetof(NodeGraphDebugInfo, entries),
                        out.append(order.data(), u32(order.size() * 2)));
        relativeString(info + offsetof(NodeGraphDebugInfo, name), graph.name);
    }

    // The float's bit pattern as an integer: 1.0 gives 0x3F800000. Copying the bytes avoids
    // reading a float through an integer pointer, which C++ does not allow.
    static u32 bitsOf(f32 value)
    {
        u32 bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    }

    const NodeGraphDescription& graph;
    // Untouched until write(), so a failure in planning leaves the caller's data as it was.
    ResourceData& out;
    std::string& error;
    std::map<std::string, u32> byName; // the first node of each name
    // Gets no new elements after planNodes, so references to plans stay valid for the rest of the
    // run, and writeMaterial depends on that.
    std::vector<NodePlan> plans;
    std::vector<ConnectionPlan> connections;
    std::vector<std::pair<u32, u32>> sharedMaterials; // (node, field) naming a shader node's record
};

} // namespace

// Expects an empty output, because the header is addressed from offset 0. On false, error holds
// the reason and the output is not to be used.
bool writeNodeGraph(const NodeGraphDescription& graph, ResourceData& out, std::string& error)
{
    GraphWriter writer(graph, out, error);
    return writer.run();
}

} // namespace resbuild
