/*
 * Checks the catalogue of node types, the list that maps type names to creator functions, and the
 * creation of nodes from graph records. Descriptors form a parent chain in which a type's own
 * attributes are numbered on from its parent's count, and they sit in a registry sorted by name.
 * Creators are found by position in their own sorted list, and a record caches that position once
 * its node has been created. The tests therefore look closely at numbering, at sort order and at
 * positions that stay put when names are registered again.
 */
#include "scene/NodeType.h"

#include "scene/Node.h"
#include "scene/NodeGraph.h"
#include "scene/nodes/InertNodes.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A row names a type and an index and gives the entry expected there. With a null name the lookup
// must return null, and the last two fields are not used.
struct AttributeCase {
    const char* type;
    s32 index;
    const char* name; // expected; null: no entry
    u32 typeCode;
    f32 defaultValue;
};

// Known entries of the catalogue, inherited, declared and repeated ones.
const AttributeCase kAttributeCases[] = {
    {"transform", 0, "lodVisibility", 5, 1.0f},
    {"light", 4, "colorR", 4, 0.0f},
    {"light", 3, "localPositionZ", 1, 0.0f},
    {"aiPath", 1, "localPositionX", 1, 0.0f},
    {"joint", 9, "scaleZ", 3, 1.0f},
    {"door", 24, "closingSoundPitchOffset", 3, 0.0f},
    {"auScript", 25, "is3D", 5, 0.0f},
    {"auScript", 26, "EntryEnable", 3, 0.0f},
    {"auScript", 43, "is3D", 5, 0.0f},
    {"auScript", 44, "EntryEnable", 3, 0.0f},
    {"sequencer", 8, "Active", 261, 0.0f},
    {"sequencer", 11, "End", 0, 0.0f},
    {"sequencer", 12, "Active", 261, 0.0f},
    {"effectControl", 6, "fxIn[0]", 259, 0.0f},
    {"effect", 13, "fxIn[0]", 3, 0.0f},
    {"animAttributeFx", 40, "attr0", 259, 0.0f},
    {"combiner", 17, "output", 259, 0.0f},
    {"lightning", 10, "updateRate", 3, 0.066666f},
    {"lightning", 15, "minBoltVariance", 3, -1.0f},
    {"camera", 6, "fov", 2, 90.0f},
    {"gameObjectGenerator", 10, "enable", 5, 1.0f},
    {"timer", 7, nullptr, 0, 0.0f}, // past the table of a type without a repeating group
    {"timer", -1, nullptr, 0, 0.0f},
};

class NodeTypeAttributes : public testing::TestWithParam<AttributeCase> {};

// Covers both kinds of answer: light has colorR at 4, directly after the inherited localPositionZ
// at 3. In auScript is3D and EntryEnable appear at 25 and 26 and again at 43 and 44, a group
// repeating every 18 indices.
TEST_P(NodeTypeAttributes, IndicesRunOnAlongTheParentChain)
{
    const AttributeCase& c = GetParam();
    const NodeTypeDescriptor* type = NodeTypeDescriptor::find(c.type);
    ASSERT_NE(type, nullptr) << c.type;
    const NodeAttributeDef* def = type->getAttribute(c.index);
    if (!c.name) {
        EXPECT_EQ(def, nullptr);
        return;
    }
    ASSERT_NE(def, nullptr) << c.type << " " << c.index;
    EXPECT_STREQ(def->name, c.name);
    EXPECT_EQ(def->typeCode, c.typeCode);
    // An exact comparison of floats is fine here, as the defaults are stored values and not
    // results of arithmetic.
    EXPECT_EQ(def->defaultValue, c.defaultValue);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, NodeTypeAttributes, testing::ValuesIn(kAttributeCases));

TEST(NodeTypeCatalogue, HoldsTheRootAndSixtyOneTypesSortedByName)
{
    const auto& registry = NodeTypeDescriptor::registry();
    // The root and 61 types make 62, and two test types bring it to 64. Adding a type to the
    // catalogue or to the test support changes this number.
    ASSERT_EQ(registry.size(), 64u); // and the probe and control types of these tests
    ASSERT_NE(NodeTypeDescriptor::find("testProbe"), nullptr);
    // A strict comparison of neighbours also rules out two types with the same name.
    for (size_t i = 1; i < registry.size(); ++i)
        EXPECT_LT(std::strcmp(registry[i - 1]->name, registry[i]->name), 0) << registry[i]->name;
    EXPECT_EQ(NodeTypeDescriptor::find("node"), &rootNodeType());
    EXPECT_EQ(rootNodeType().totalCount, 0);
    // Every own entry is numbered from the type's first index, which is its parent's count.
    for (const NodeTypeDescriptor* type : registry) {
        // A type without a parent has no inherited count to compare with.
        if (!type->parent)
            continue;
        EXPECT_EQ(type->firstIndex, type->parent->totalCount) << type->name;
        // The index runs over the whole chain, while attributes holds just the type's own entries,
        // so firstIndex is subtracted to reach the array.
        for (s32 i = type->firstIndex; i < type->totalCount; ++i)
            EXPECT_EQ(type->attributes[i - type->firstIndex].index, i) << type->name;
    }
}

TEST(NodeTypeCatalogue, TypesWithoutOwnAttributesAnswerTheirParents)
{
    for (const char* name : {"joint", "expression", "pNull", "aiPath"}) {
        const NodeTypeDescriptor* type = NodeTypeDescriptor::find(name);
        ASSERT_NE(type, nullptr);
        // Equal counts mean that the type's own range is empty, so whatever it answers comes from
        // its parents.
        EXPECT_EQ(type->totalCount, type->firstIndex) << name;
    }
    EXPECT_EQ(NodeTypeDescriptor::find("expression")->getAttribute(0), nullptr);
}

TEST(NodeTypeCatalogue, NamesAreCaseSensitiveAndTheLowerIndexWins)
{
    const NodeTypeDescriptor* sequencer = NodeTypeDescriptor::find("sequencer");
    // Two attributes differ just in the case of their first letter, so a lookup that ignored case
    // would return the wrong index for one of them.
    EXPECT_EQ(sequencer->findAttributeByName("enable")->index, 0);
    EXPECT_EQ(sequencer->findAttributeByName("Enable")->index, 5);
    const NodeTypeDescriptor* auScript = NodeTypeDescriptor::find("auScript");
    EXPECT_EQ(auScript->findAttributeByName("volume")->index, 5);
    EXPECT_EQ(auScript->findAttributeByName("Volume")->index, 10);
    EXPECT_EQ(auScript->findAttributeByName("localPositionY")->index, 2); // from "locator"
    const NodeTypeDescriptor* shader = NodeTypeDescriptor::find("shader");
    // The name stands at both 22 and 23. Lookup by name returns the lower index.
    EXPECT_EQ(shader->findAttributeByName("texture3URate")->index, 22);
    EXPECT_STREQ(shader->getAttribute(23)->name, "texture3URate"); // reached by index only
    EXPECT_EQ(shader->findAttributeByName("noSuchThing"), nullptr);
    EXPECT_EQ(NodeTypeDescriptor::find("Transform"), nullptr);
}

TEST(NodeTypeDescriptor, CopiesItsTablesWhenAskedAndLeavesTheRegistryAsItFoundIt)
{
    const size_t before = NodeTypeDescriptor::registry().size();
    std::string name = "zzTestType";
    std::string attribute = "spin";
    // dag brings one attribute, lodVisibility at 0, so the own entry of the new type has to carry
    // index 1.
    const NodeAttributeDef table[] = {{1, attribute.c_str(), 3, 2.5f}};
    {
        // The flag asks for copies of the name and the table. The caller's strings are changed
        // right after construction, so a descriptor that had kept pointers to them would no longer
        // answer to zzTestType or spin.
        const NodeTypeDescriptor copied(NodeTypeDescriptor::find("dag"), name.c_str(), true, 2, 0, table);
        name[0] = 'Z';
        attribute[0] = 'S';
        EXPECT_EQ(NodeTypeDescriptor::find("zzTestType"), &copied);
        EXPECT_STREQ(copied.getAttribute(1)->name, "spin");
        EXPECT_STREQ(copied.getAttribute(0)->name, "lodVisibility");
        EXPECT_EQ(copied.firstIndex, 1);
        EXPECT_EQ(NodeTypeDescriptor::registry().size(), before + 1);
    }
    // The descriptor's scope has ended, and its destructor has taken it out of the registry again.
    EXPECT_EQ(NodeTypeDescriptor::find("zzTestType"), nullptr);
    EXPECT_EQ(NodeTypeDescriptor::registry().size(), before);
}

// Creates the same node as createNodeOf<InertNode> but is a function of its own, so tests can tell
// which of the two creators an entry holds.
Node* countingCreate(const NodeDefinition* definition, Allocator& allocator)
{
    return createNodeOf<InertNode>(definition, allocator);
}

TEST(NodeCreatorList, SortsOnItsFirstLookupAndComparesCaseSensitively)
{
    NodeCreatorList list;
    list.add("toggle", countingCreate);
    list.add("damper", countingCreate);
    list.add("locator", countingCreate);
    // Adding does not sort; the first find does. The order then is damper, locator, toggle, so
    // toggle moves from the first place to position 2.
    EXPECT_FALSE(list.sorted());
    EXPECT_EQ(list.find("damper"), 0);
    EXPECT_TRUE(list.sorted());
    EXPECT_EQ(list.find("toggle"), 2);
    EXPECT_EQ(list.find("Toggle"), -1);
    EXPECT_EQ(list.find(""), -1);
    EXPECT_EQ(list.at(1)->descriptor, NodeTypeDescriptor::find("locator"));
    // A position past the end gives null, which createNode depends on when a cached position is
    // out of range.
    EXPECT_EQ(list.at(3), nullptr);
}

TEST(NodeCreatorList, ANameAddedAgainReplacesItsCreatorInPlaceBeforeAndAfterTheSort)
{
    const NodeCreateFn otherCreate = createNodeOf<InertNode>;
    NodeCreatorList list;
    list.add("toggle", countingCreate);
    list.add("damper", countingCreate);
    // Replacing an entry must not add a second one, or a lookup could find the old creator.
    list.add("toggle", otherCreate);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.find("toggle"), 1);
    EXPECT_EQ(list.at(1)->create, otherCreate);

    // A second start-up registers the whole list again after the first lookup: every name is still
    // found where it was.
    list.add("damper", otherCreate);
    // Positions must survive this, since graph records cache a creator's position and would
    // otherwise reach another type's creator.
    list.add("toggle", countingCreate);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.find("damper"), 0);
    EXPECT_EQ(list.find("toggle"), 1);
    EXPECT_EQ(list.at(0)->create, otherCreate);
    EXPECT_EQ(list.at(1)->create, countingCreate);
}

TEST(NodeCreatorList, LongNamesCompareOnTheirFirst259Characters)
{
    NodeCreatorList list;
    const std::string stem(259, 'n');
    // The two names agree in their first 259 characters and differ after that, so they count as
    // the same name. The stored name is cut to 259, and a name of 258 characters does not match
    // it.
    list.add((stem + "registered").c_str(), countingCreate);
    EXPECT_EQ(list.find((stem + "looked up").c_str()), 0);
    EXPECT_EQ(list.at(0)->name.length(), 259);
    EXPECT_EQ(list.at(0)->descriptor, nullptr); // no descriptor has the full name
    EXPECT_EQ(list.find(stem.substr(0, 258).c_str()), -1);
}

// Refuses each allocation by returning null. As it hands out no memory, release has nothing to do.
class NullAllocator final : public Allocator {
public:
    void* allocateTagged(u32, u32, u32) override { return nullptr; }
    void* allocate(u32) override { return nullptr; }
    void release(void*) override {}
};

TEST(NodeCreation, ResolvesOnceAndCachesTheCreatorInTheRecord)
{
    installNodeTypes();
    resbuild::NodeGraphDescription description;
    description.nodes = {graphNode("timer", "clock")};
    GraphResource data(description);
    ASSERT_EQ(data.error, "");
    NodeDefinition* record = data.resource()->nodes.get()[0].get();
    // The record starts without a cached creator, so the check after build shows that creating the
    // node wrote it.
    ASSERT_FALSE(record->hasCachedCreator());
    NodeGraph graph(nullptr, SCHED_MAIN_NODEGRAPH);
    ASSERT_TRUE(graph.build(defaultHeapAllocators[0], data.resource(), nullptr, CellIdList(), nullptr));
    EXPECT_TRUE(record->hasCachedCreator());
    // The low part of the type word holds the position in the global creator list, the same number
    // a lookup by name gives.
    EXPECT_EQ(int(record->typeWord & kCreatorPositionMask), findNodeCreator("timer"));
    Node* node = graph.node(0);
    EXPECT_EQ(node->descriptor, NodeTypeDescriptor::find("timer"));
    EXPECT_EQ(node->definition, record);
    EXPECT_EQ(node->graph, &graph);
    EXPECT_NE(node->asTimer(), nullptr);

    Node* again = createNode(record, graph); // from the cached position
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->descriptor, node->descriptor);
    EXPECT_EQ(again->dirtyMask, kDirtyAll);
    // The destructor is called directly because delete would try to free memory that belongs to
    // the arena.
    again->~Node(); // its memory goes with the graph's arena

    // A damaged cache word names no creator.
    record->typeWord = kCachedCreatorBit | kCreatorPositionMask;
    EXPECT_EQ(createNode(record, graph), nullptr);
}

TEST(NodeCreation, AnAllocatorWithoutMemoryFailsTheBuild)
{
    installNodeTypes();
    resbuild::NodeGraphDescription description;
    description.nodes = {graphNode("timer", "clock")};
    GraphResource data(description);
    NullAllocator none;
    NodeGraph graph(nullptr, SCHED_MAIN_NODEGRAPH);
    // The description itself is valid, so the failure comes from the allocator alone. Build
    // reports it by returning false and leaves the graph inactive.
    EXPECT_FALSE(graph.build(none, data.resource(), nullptr, CellIdList(), nullptr));
    EXPECT_FALSE(graph.isActive());
}

} // namespace
