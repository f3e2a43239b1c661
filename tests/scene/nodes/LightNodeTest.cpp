/*
 * Builds graphs with light nodes and checks the gfx::Light record that each node fills. Kind and
 * flags are read straight after the build, while intensity, colour and placement are read after a
 * pass has carried the attributes and the parent's transform into the record. The graph also
 * gathers its lights in a table indexed by light id, and the last test hands that table to a world
 * so that a cell and an object inside it can find them. References to records point into the graph
 * and are used only while it is built.
 */
#include "scene/nodes/LightNode.h"

#include "render/Light.h"
#include "scene/NodeGraph.h"
#include "tests/scene/SceneFixtures.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;

constexpr f32 kQuarterTurn = 1.5707964f;

// The kind is a raw byte, so a test can also write one that no light has. The id picks the slot in
// the graph's light table, independent of the node's place in the description.
NodeDescription lightNode(const char* name, u8 kind, u16 id,
                          std::vector<std::pair<std::string, f32>> values = {}, const char* parent = "")
{
    NodeDescription node = graphNode("light", name, std::move(values));
    node.lightKind = kind;
    node.lightId = id;
    node.parent = parent;
    return node;
}

// Gives the live record and not a copy, so a reference taken once shows the effect of later
// passes. The name must belong to a light node, as the pointer is not checked.
gfx::Light& lightOf(const BuiltGraph& graph, const char* name)
{
    return *graph[name]->lightRecord();
}

// The small tolerance absorbs rounding, for example from a quarter turn given as a float.
void expectVector(const f32 (&actual)[3], f32 x, f32 y, f32 z)
{
    EXPECT_NEAR(actual[0], x, 1e-5f);
    EXPECT_NEAR(actual[1], y, 1e-5f);
    EXPECT_NEAR(actual[2], z, 1e-5f);
}

TEST(LightNode, KindAndFlagsComeFromTheRecord)
{
    const struct {
        u8 kind;
        bool notStatic;
        bool notDynamic;
        u32 type;
        u8 flags;
    } cases[] = {
        {kLightKindAmbient, false, false, gfx::kLightAmbient, 0},
        {kLightKindDirectional, true, false, gfx::kLightDirectional, gfx::kLightNotStatic},
        {kLightKindPoint, false, true, gfx::kLightPoint, gfx::kLightNotDynamic},
        {kLightKindPoint, true, true, gfx::kLightPoint, gfx::kLightNotStatic | gfx::kLightNotDynamic},
        {3, true, true, gfx::kLightAmbient, 0}, // an unknown kind: ambient, flags ignored
    };
    for (const auto& c : cases) {
        NodeDescription lamp = lightNode("lamp", c.kind, 0);
        lamp.lightNotStatic = c.notStatic;
        lamp.lightNotDynamic = c.notDynamic;
        NodeGraphDescription description;
        description.nodes = {lamp};
        BuiltGraph graph(description);
        ASSERT_TRUE(graph.built);
        // No pass has run yet, so type and flags must already be set by the build. The flags are
        // compared whole, which also shows that a new light does not start enabled.
        const gfx::Light& light = lightOf(graph, "lamp");
        EXPECT_EQ(light.type, c.type) << int(c.kind);
        EXPECT_EQ(light.flags, c.flags) << int(c.kind);
        // The record must sit on a 32-byte boundary wherever the graph places its nodes.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&light) % 32, 0u);
        EXPECT_EQ(graph["lamp"]->asLight(), graph["lamp"]);
        EXPECT_NE(graph["lamp"]->asLocator(), nullptr);
    }
}

TEST(LightNode, TheLightTableHoldsEachLightAtItsId)
{
    NodeGraphDescription description;
    description.nodes = {lightNode("far", kLightKindPoint, 2), graphNode("locator", "mark"),
                         lightNode("near", kLightKindAmbient, 0)};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    // The count is the highest id plus one and not the number of lights: ids 0 and 2 give three
    // slots. The locator between them takes none.
    ASSERT_EQ(graph.graph.lightCount, 3u);
    EXPECT_EQ(graph.graph.lightTable[0], &lightOf(graph, "near"));
    EXPECT_EQ(graph.graph.lightTable[1], nullptr); // no light has id 1
    EXPECT_EQ(graph.graph.lightTable[2], &lightOf(graph, "far"));
    // Clearing the graph drops the table with the lights, so no pointer from it may be kept past
    // this call.
    graph.graph.clear();
    EXPECT_EQ(graph.graph.lightTable, nullptr);
    EXPECT_EQ(graph.graph.lightCount, 0u);
}

TEST(LightNode, IntensityAndColourReachTheLight)
{
    NodeGraphDescription description;
    description.nodes = {
        lightNode("bulb", kLightKindPoint, 0, {{"intensity", 3.0f}, {"colorR", 1.0f}, {"colorG", 0.5f}}),
        lightNode("sun", kLightKindDirectional, 1, {{"intensity", 0.5f}, {"colorB", 1.0f}}),
        lightNode("dark", kLightKindAmbient, 2, {{"colorR", 1.0f}}), // intensity 0: off
    };
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    graph.passes(1);

    // A point light's intensity 3 is applied as 4: k = 1 / (4 * 0.0001), range sqrt(9 * 4).
    const gfx::Light& bulb = lightOf(graph, "bulb");
    EXPECT_FLOAT_EQ(bulb.attenuationK, 2500.0f);
    EXPECT_FLOAT_EQ(bulb.range, 6.0f);
    // A point light carries its strength in range and attenuation, so the intensity field stays at
    // 1. The directional light below keeps its 0.5 there instead.
    EXPECT_EQ(bulb.intensity, 1.0f);
    expectVector(bulb.colour, 1.0f, 0.5f, 0.0f);
    EXPECT_TRUE(bulb.flags & gfx::kLightEnabled);

    const gfx::Light& sun = lightOf(graph, "sun");
    EXPECT_EQ(sun.intensity, 0.5f);
    expectVector(sun.colour, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(sun.flags & gfx::kLightEnabled);

    const gfx::Light& dark = lightOf(graph, "dark");
    // Its red is 1, so the zero intensity alone is what keeps it off.
    EXPECT_FALSE(dark.flags & gfx::kLightEnabled);
    EXPECT_EQ(dark.range, 0.0f);

    // A negative intensity and a colour in the same pass: the colour takes the new sign.
    graph.set("sun", "intensity", -2.0f);
    graph.set("sun", "colorR", 0.25f);
    graph.passes(1);
    // The size and the sign part ways: -2 is stored as 2 with the negative flag, and the sign
    // moves into the colour. Blue was set in an earlier pass and still turns from 1 to -1, so the
    // whole colour is rebuilt.
    EXPECT_EQ(sun.intensity, 2.0f);
    EXPECT_TRUE(sun.flags & gfx::kLightNegative);
    expectVector(sun.colour, -0.25f, 0.0f, -1.0f);

    // A black colour switches the light off.
    graph.set("bulb", "colorR", 0.0f);
    graph.set("bulb", "colorG", 0.0f);
    graph.passes(1);
    EXPECT_FALSE(bulb.flags & gfx::kLightEnabled);
}

TEST(LightNode, APointLightMovesWithItsParent)
{
    NodeGraphDescription description;
    description.nodes = {
        graphNode("transform", "arm", {{"translateX", 2.0f}, {"translateY", 3.0f}}),
        lightNode("bulb", kLightKindPoint, 0, {{"intensity", 1.0f}, {"localPositionX", 9.0f}}, "arm"),
        lightNode("free", kLightKindPoint, 1, {{"intensity", 1.0f}})};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    graph.passes(1);
    gfx::Light& bulb = lightOf(graph, "bulb");
    expectVector(bulb.position, 2.0f, 3.0f, 0.0f); // the parent's translation; the local position is not used
    expectVector(bulb.vector, 2.0f, 3.0f, 0.0f);
    // A point light without a parent stays at the origin.
    expectVector(lightOf(graph, "free").position, 0.0f, 0.0f, 0.0f);

    // Cleared by hand, because the first pass may have left it set; finding it set again then
    // proves that the second pass noticed the move.
    bulb.flags &= u8(~gfx::kLightChanged);
    graph.set("arm", "translateZ", -4.0f);
    graph.passes(1);
    expectVector(bulb.position, 2.0f, 3.0f, -4.0f);
    EXPECT_TRUE(bulb.flags & gfx::kLightChanged);
}

TEST(LightNode, ADirectionalLightTurnsWithItsParent)
{
    NodeGraphDescription description;
    // The scale of 3 and the shift of 5 are distractors: the direction must come out with unit
    // length, and the position must stay at zero.
    description.nodes = {graphNode("transform", "mount", {{"scaleZ", 3.0f}, {"translateX", 5.0f}}),
                         lightNode("sun", kLightKindDirectional, 0, {{"intensity", 1.0f}}, "mount")};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    graph.passes(1);
    gfx::Light& sun = lightOf(graph, "sun");
    expectVector(sun.vector, 0.0f, 0.0f, 1.0f); // the frame's z axis, made unit length
    expectVector(sun.position, 0.0f, 0.0f, 0.0f);

    sun.flags &= u8(~gfx::kLightChanged);
    graph.set("mount", "rotateY", kQuarterTurn); // z turns onto x
    graph.passes(1);
    expectVector(sun.vector, 1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(sun.flags & gfx::kLightChanged);
    expectVector(sun.position, 0.0f, 0.0f, 0.0f);
}

// The level's cells take the graph's lights through the light table, and a member of a cell
// chooses among them.
TEST(LightNode, ACellIsLitThroughTheLightTable)
{
    scenetest::ensureScratchArea();
    // A light needs a colour: black switches it off.
    NodeDescription shy =
        lightNode("shy", kLightKindPoint, 1, {{"intensity", 75.0f}, {"colorR", 1.0f}}, "post");
    // Leaves this light out for static receivers only, so the same statue can first miss it and
    // later pick it up.
    shy.lightNotStatic = true;
    NodeGraphDescription description;
    description.nodes = {
        graphNode("transform", "post", {{"translateX", 1.0f}}),
        lightNode("lamp", kLightKindPoint, 0, {{"intensity", 75.0f}, {"colorG", 1.0f}}, "post"), shy};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    graph.passes(1);

    // The cell names its lights by id, 0 for the lamp and 1 for "shy"; linking resolves these
    // through the graph's table.
    scenetest::LevelBlock level{{scenetest::namedCell("hall", {0, 1})}, {}};
    zym::World world;
    world.init(level.definition(), 0);
    world.linkLevelLights(level.definition(), graph.graph.lightTable, graph.graph.lightCount);
    zym::Cell* hall = world.getCellById(0);
    // A unit box centred on the origin, which puts both lights, moved to x = 1 by their parent, at
    // distance 1.
    scenetest::BoxThing statue(scenetest::box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    statue.updateRenderBounds();
    statue.setCell(hall);
    zym::Cell* cells[1] = {hall};
    statue.updateLights(cells, 1);

    // Intensity 75 is applied as 100: k = 100, range 30; the lamp is 1 unit from the centre.
    ASSERT_EQ(statue.lightCount, 1); // the other one lights no static receivers
    EXPECT_EQ(statue.lights[0], &lightOf(graph, "lamp"));
    // With k = 100 at distance 1 the attenuation is 1 / 100.
    EXPECT_FLOAT_EQ(statue.attenuations[0], 0.01f);

    statue.dynamicObject = true;
    // The field is written directly, so the flag is raised by hand to have the lights chosen
    // again; now "shy" qualifies as well.
    statue.flags |= zym::kRenderLightsDirty;
    statue.updateLights(cells, 1);
    EXPECT_EQ(statue.lightCount, 2);

    // Taken down in reverse: the statue leaves the cell first, then the cell lets go of the
    // lights, while the graph that owns them and the table still exists.
    statue.setCell(nullptr);
    world.unlinkLevelLights(level.definition(), graph.graph.lightTable, graph.graph.lightCount);
}

} // namespace
