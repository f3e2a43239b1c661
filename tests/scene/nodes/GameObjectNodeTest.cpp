/*
 * Tests the game object node and the registry that its nodes join when their graph is built and
 * leave when it is destroyed. The fixture replaces the registry's spawn hook with one that records
 * requests, so tests can check which nodes are spawned and in what order. Further tests cover
 * lookup by name, the length limit of type names, the property block and its load check.
 */
#include "scene/nodes/GameObjectNode.h"

#include "core/ObjectAttributeBlock.h"
#include "tests/support/NodeGraphs.h"
#include "tools/resbuild/AttributeBlockWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using resbuild::AttributeBlockWriter;
using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;

// spawn is passed as a starting value, so it is already in place when the graph is built, which is
// when the node reads it.
NodeDescription gameObject(const char* name, const std::string& type, f32 spawn,
                           std::vector<u8> properties = {})
{
    NodeDescription node = graphNode("gameObject", name, {{"spawn", spawn}});
    node.objectType = type;
    node.properties = std::move(properties);
    return node;
}

NodeGraphDescription graphOf(std::vector<NodeDescription> nodes)
{
    NodeGraphDescription description;
    description.nodes = std::move(nodes);
    return description;
}

// The hook is a plain function without access to the fixture, so its record lives at file level
// and SetUp has to empty it for each test.
std::vector<std::string> spawned;
bool recordSpawn(const char* typeName, GameObjectNode& node)
{
    spawned.push_back(std::string(node.getName()) + ":" + typeName);
    return true;
}

// Installs a recording hook and puts the game's back afterwards.
class GameObjectNodes : public testing::Test {
protected:
    void SetUp() override
    {
        installNodeTypes();
        // The old hook must be read before the new one is set, or TearDown would put the recording
        // hook back and leave it in the registry for later tests.
        saved = registry().getSpawnHook();
        registry().setSpawnHook(recordSpawn);
        spawned.clear();
    }
    void TearDown() override { registry().setSpawnHook(saved); }
    static GameObjectGeneratorRegistry& registry() { return GameObjectGeneratorRegistry::instance(); }

    GameObjectGeneratorRegistry::SpawnHook saved = nullptr;
};

TEST_F(GameObjectNodes, SpawnAllMakesTheMarkedNodesWithATypeNewestFirst)
{
    // Of these three only "a" qualifies: "off" has spawn 0 and "untyped" has an empty type name.
    BuiltGraph first(graphOf(
        {gameObject("a", "crate", 1.0f), gameObject("off", "crate", 0.0f), gameObject("untyped", "", 1.0f)}));
    BuiltGraph second(graphOf({gameObject("b", "barrel", 1.0f)}));
    ASSERT_TRUE(first.built && second.built);
    // A later change of the attribute does not matter: the build took it.
    first.set("off", "spawn", 1.0f);
    first.passes(1);
    registry().spawnAll();
    EXPECT_EQ(spawned, (std::vector<std::string>{"b:barrel", "a:crate"}));

    spawned.clear();
    auto* off = static_cast<GameObjectNode*>(first["off"]);
    EXPECT_TRUE(registry().spawn(off)) << "spawn asks the hook whatever the flag";
    // A missing type or a null node is refused before the hook is asked, which is why the record
    // below holds "off" alone.
    EXPECT_FALSE(registry().spawn(static_cast<GameObjectNode*>(first["untyped"])));
    EXPECT_FALSE(registry().spawn(nullptr));
    EXPECT_EQ(spawned, (std::vector<std::string>{"off:crate"}));

    registry().setSpawnHook(nullptr);
    // Without a hook nothing can make the object, so even a typed node reports false.
    EXPECT_FALSE(registry().spawn(off));
}

TEST_F(GameObjectNodes, FindByNameAnswersTheLastBuiltAndNodesLeaveWithTheirGraph)
{
    auto older = std::make_unique<BuiltGraph>(graphOf({gameObject("gate", "door", 1.0f)}));
    auto newer = std::make_unique<BuiltGraph>(graphOf({gameObject("gate", "door", 1.0f)}));
    ASSERT_TRUE(older->built && newer->built);
    EXPECT_EQ(registry().findByName("gate"), (*newer)["gate"]);
    EXPECT_EQ(registry().findByName("Gate"), nullptr) << "names compare exactly";

    // Destroying the newer graph uncovers the older node of the same name, so a duplicate hides an
    // entry without replacing it.
    newer.reset();
    EXPECT_EQ(registry().findByName("gate"), (*older)["gate"]);
    older.reset();
    EXPECT_EQ(registry().findByName("gate"), nullptr);
    // Both graphs are gone, so a node left in the registry would show up here as a spawn or a
    // stale access.
    registry().spawnAll();
    EXPECT_TRUE(spawned.empty());
}

TEST_F(GameObjectNodes, KeepsTheFirst31CharactersOfTheTypeName)
{
    const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    BuiltGraph graph(graphOf({gameObject("long", forty, 1.0f)}));
    ASSERT_TRUE(graph.built);
    // The name has 26 letters, 10 digits and 4 capitals. The first 31 characters are the small
    // letters and "01234"; the rest is cut without failing the build.
    EXPECT_EQ(std::string(static_cast<GameObjectNode*>(graph["long"])->typeName()), forty.substr(0, 31));
}

TEST_F(GameObjectNodes, OffersItsPropertyBlockAndPlacement)
{
    AttributeBlockWriter block;
    block.addText("effectName", "fx/fx_lantern");
    NodeDescription node = gameObject("lamp", "effect_base_zuvo", 1.0f, block.build());
    node.values.emplace_back("localPositionX", 4.0f);
    node.values.emplace_back("localPositionZ", -2.0f);
    BuiltGraph graph(graphOf({node}));
    ASSERT_TRUE(graph.built);
    auto& lamp = *static_cast<GameObjectNode*>(graph["lamp"]);
    Matrix44 matrix;
    lamp.getWorldMatrix(matrix);
    // Row 3 of the matrix holds the translation, so the local position appears there unchanged for
    // a node without a parent.
    EXPECT_EQ(matrix.row(3).x, 4.0f);
    EXPECT_EQ(matrix.row(3).z, -2.0f);
    const PropertyBlock properties(lamp.propertyBlock, lamp.propertyBlockSize);
    const char* text = nullptr;
    u16 length = 0;
    // Property names match in any case, unlike the node names in findByName. The value comes back
    // as a pointer and a length, and the length sets where the text ends.
    ASSERT_TRUE(properties.getString("EFFECTNAME", text, length));
    EXPECT_EQ(std::string(text, length), "fx/fx_lantern");
    EXPECT_EQ(lamp.propertyBlockSize, u32(block.build().size()));
}

TEST(GameObjectNodeCheck, RefusesAPropertyBlockThatRunsPastTheGraph)
{
    // The first two bytes are the attribute count, 0xFFFF = 65535, far more than a block of four
    // bytes can hold. The graph must be refused at load, before a node reads the block.
    const std::vector<u8> tooMany = {0xFF, 0xFF, 0, 0};
    GraphResource resource(graphOf({gameObject("bad", "crate", 1.0f, tooMany)}));
    EXPECT_NE(resource.error.find("property block: 65535 attributes need"), std::string::npos)
        << resource.error;
}

} // namespace
