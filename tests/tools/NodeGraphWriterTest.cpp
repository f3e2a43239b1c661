/*
 * Checks that 'node' entries of a manifest become node graph resources whose records hold what the
 * Lua tables said. The usual path goes through ManifestGraph: it reads a manifest, builds and
 * loads the file, runs the resource check and leaves a pointer to the graph. The tests then either
 * read the definition records directly or build a NodeGraph from the resource and look at the live
 * nodes. Names in the manifest turn into indices that follow the order of the node list, so the
 * numbers expected here change when a manifest's nodes are reordered. Node types are installed
 * before a graph is read or written.
 */
#include "tools/resbuild/NodeGraphWriter.h"

#include "audio/SoundDefinition.h"
#include "core/ObjectAttributeBlock.h"
#include "core/ResourceImage.h"
#include "physics/PhysicsWorld.h"
#include "render/Light.h"
#include "scene/NodeGraph.h"
#include "scene/nodes/BodyDriver.h"
#include "scene/nodes/EffectNodes.h"
#include "scene/nodes/GameObjectNode.h"
#include "scene/nodes/LevelNodes.h"
#include "scene/nodes/ParticleNodes.h"
#include "scene/nodes/PathAndDoorNodes.h"
#include "scene/nodes/PlatformNode.h"
#include "scene/nodes/ScriptNodes.h"
#include "scene/nodes/SequencerNode.h"
#include "scene/nodes/SignalNodes.h"
#include "scene/nodes/SoundFxNodes.h"
#include "scene/nodes/TransformNode.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/Manifest.h"
#include "tools/resbuild/SoundResourceWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>

namespace {

// The order of the list fixes the indices: clock 0, sum 1, hinge 2, spot 3. The first connection
// joins two attributes and scales the value by 2, while the second names two nodes without
// attributes, which is accepted because both ends leave them out.
const char* kDoorManifest = R"(
    return {
        { name = "fx/door", type = "node", graph = "door",
          nodes = {
              { name = "clock", type = "timer", values = { rate = 1, stopTime = 10, enable = 1 } },
              { name = "sum", type = "combiner", operator = "plus", inputs = 2, values = { ["inputs[1]"] = 0.5 } },
              { name = "hinge", type = "transform", rotatePivot = { 1, 2, 3 }, kind = 4, nameLookup = true },
              { name = "spot", type = "locator", parent = "hinge", cells = { 4, 5 },
                extras = { { "weight", 2 } }, strings = { tag = "front" } },
          },
          connections = { { from = "clock.currentTime", to = "sum.inputs[0]", scale = 2 },
                          { from = "clock", to = "spot" } },
          links = { door = "hinge" },
          saved = { "clock" } },
    })";

// The one node graph of a manifest, written into a file and loaded from it as the game loads it,
// after the load check.
class ManifestGraph {
public:
    // The constructor cannot return a failure, so problems show as failed expectations or as a
    // null `resource`, which the tests assert on before they use it.
    ManifestGraph(const char* manifest, const char* name)
    {
        installNodeTypes();
        TempDir dir;
        writeWholeFile(dir.file("graph.lua"), manifest);
        resbuild::ResourceFileWriter writer;
        std::string error;
        EXPECT_TRUE(resbuild::readManifest(dir.file("graph.lua"), writer, error)) << error;
        const std::vector<u8> file = writer.build();
        ResourceTypeRegistry registry;
        registerStandardResourceTypes(registry);
        loadResourceImage(*image, file.data(), file.size(), "graph.res", registry, true);
        const ResourceDirectoryEntry* entry =
            ResourceDirectory::find(resourceDirectory(image->area, image->header()), name);
        // An absent name and an entry of another type end the same way, with `resource` left null.
        if (!entry || entry->tag != kNodeGraphTag)
            return;
        const ResourceMetaEntries meta = resourceMetaEntries(image->area, image->header());
        // The size comes from the first meta entry, which belongs to this graph because these
        // manifests hold a single resource. With a second resource the matching entry would have
        // to be looked up. A null result means the check has no complaint.
        EXPECT_EQ(checkNodeGraphResource(entry->data.get(), meta.first[0].size), nullptr);
        resource = reinterpret_cast<NodeGraphResource*>(entry->data.get());
    }
    // The release has to come before the member is destroyed, and the destructor's body runs ahead
    // of the members' own destructors.
    ~ManifestGraph() { image->release(); }
    // `resource` points into the image, and the destructor releases that image, so two objects
    // must not share one.
    ManifestGraph(const ManifestGraph&) = delete;
    ManifestGraph& operator=(const ManifestGraph&) = delete;

    std::unique_ptr<ResourceImage> image = std::make_unique<ResourceImage>();
    NodeGraphResource* resource = nullptr; // inside the image; null when the manifest made none
};

TEST(NodeGraphManifest, WritesAGraphTheLoaderAcceptsAndTheRuntimeBuilds)
{
    ManifestGraph file(kDoorManifest, "fx/door");
    NodeGraphResource* resource = file.resource;
    ASSERT_NE(resource, nullptr);

    // Declared after `file`, the graph is destroyed before it, while the resource it was built
    // from is still loaded.
    NodeGraph graph(nullptr, SCHED_MAIN_NODEGRAPH);
    ASSERT_TRUE(graph.build(defaultHeapAllocators[0], resource, nullptr, CellIdList(), nullptr));
    EXPECT_STREQ(graph.graphName(), "door");
    // The link `door` names the hinge, the third node of the list, hence index 2.
    EXPECT_EQ(graph.findLinkNode("door"), graph.node(2));
    Node* sum = graph.node(1);
    EXPECT_EQ(sum->values[1], 0.5f);
    EXPECT_EQ(reinterpret_cast<const CombinerDefinition*>(sum->definition)->inputCount, 2u);
    const TransformDefinition& hinge = graph.node(2)->asTransform()->transformDefinition();
    EXPECT_EQ(hinge.rotatePivot[2], 3.0f);
    EXPECT_EQ(hinge.frameKind, 4);
    EXPECT_EQ(hinge.nameLookup, 1);
    Locator* spot = graph.node(3)->asLocator();
    // The manifest's `parent` is a node name; in the built graph it has become a pointer to the
    // group of the hinge transform.
    EXPECT_EQ(spot->parentGroup, &graph.node(2)->asTransform()->group);
    // The locator lists cells 4 and 5, and its cell id is the first of them.
    EXPECT_EQ(spot->cellId(), 4);
    // An extra attribute has no fixed place, so it is looked up by name before its value is read.
    EXPECT_EQ(spot->values[spot->findAttribute("weight")], 2.0f);
    EXPECT_STREQ(spot->findStringAttribute("tag"), "front");
    EXPECT_EQ(resource->savedNodeCount, 1u);

    graph.evaluate();
    EXPECT_EQ(sum->values[17], 0.5f); // currentTime 0 (no scheduler) times 2, plus 0.5
}

TEST(NodeGraphManifest, LightNodesCarryTheirKindFlagsAndId)
{
    // The light ids are deliberately not the list order: sun is node 0 with id 1 and bulb is node
    // 1 with id 0. A kind may be a word, a plain number as in `odd`, or left out as in `glow`,
    // which gives an ambient light.
    const char* manifest = R"(
        return {
            { name = "fx/lamps", type = "node",
              nodes = {
                  { name = "sun", type = "light", kind = "directional", light = 1, noStaticReceivers = true },
                  { name = "bulb", type = "light", kind = "point", light = 0, noDynamicReceivers = true,
                    cells = { 7 }, values = { intensity = 2 } },
                  { name = "glow", type = "light", light = 2 },
                  { name = "odd", type = "light", kind = 5, light = 3 },
              } },
        })";
    ManifestGraph file(manifest, "fx/lamps");
    ASSERT_NE(file.resource, nullptr);
    // One row for each node in list order. flagA answers to noStaticReceivers and flagB to
    // noDynamicReceivers.
    const struct {
        u8 kind, flagA, flagB;
        u16 id;
    } expected[] = {{kLightKindDirectional, 1, 0, 1},
                    {kLightKindPoint, 0, 1, 0},
                    {kLightKindAmbient, 0, 0, 2},
                    {5, 0, 0, 3}};
    const RelPtr<NodeDefinition>* nodes = file.resource->nodes.get();
    for (u32 i = 0; i < std::size(expected); ++i) {
        const auto* record = reinterpret_cast<const LightDefinition*>(nodes[i].get());
        EXPECT_EQ(record->kind, expected[i].kind) << i;
        EXPECT_EQ(record->flagA, expected[i].flagA) << i;
        EXPECT_EQ(record->flagB, expected[i].flagB) << i;
        EXPECT_EQ(record->lightId, expected[i].id) << i;
        EXPECT_EQ(record->unused29, 0);
        EXPECT_EQ(record->unused2e, 0);
    }
    EXPECT_EQ(reinterpret_cast<const LightDefinition*>(nodes[1].get())->locator.cellCount, 1u);

    NodeGraph graph(nullptr, SCHED_MAIN_NODEGRAPH);
    ASSERT_TRUE(graph.build(defaultHeapAllocators[0], file.resource, nullptr, CellIdList(), nullptr));
    // The table is indexed by light id, not by node. The sun, node 0, therefore stands in slot 1,
    // and slot 0 holds the bulb, a point light.
    ASSERT_EQ(graph.lightCount, 4u);
    EXPECT_EQ(graph.lightTable[1], graph.node(0)->lightRecord());
    EXPECT_EQ(graph.lightTable[0]->type, gfx::kLightPoint);
    // The record's flags take on their drawing meaning here: the bulb's flagB becomes
    // kLightNotDynamic, and the sun's flagA becomes kLightNotStatic.
    EXPECT_EQ(graph.lightTable[0]->flags, gfx::kLightNotDynamic);
    EXPECT_EQ(graph.lightTable[1]->flags, gfx::kLightNotStatic);
}

TEST(NodeGraphManifest, ParticleNodesCarryTheirNodeListsAndTexture)
{
    // Indices by list order: look 0, jet 1, fade 2, zap 3, sparks 4, bare 5. The node lists below
    // are written with names and stored as these numbers.
    const char* manifest = R"(
        return {
            { name = "fx/sparks", type = "node",
              nodes = {
                  { name = "look", type = "pRendererB", texture = "fx/textures/spark" },
                  { name = "jet", type = "pEmitter" },
                  { name = "fade", type = "pSink" },
                  { name = "zap", type = "pBurstEmitter", targets = { "fade", "jet" } },
                  { name = "sparks", type = "pSystem", maxParticles = 300, renderer = "look",
                    maxDrawDistance = 40, components = { "jet", "fade", "zap" } },
                  { name = "bare", type = "pSystem" },
              } },
        })";
    ManifestGraph file(manifest, "fx/sparks");
    ASSERT_NE(file.resource, nullptr);
    // The records differ in type from node to node, so each cast must match the node that the
    // manifest puts at that index.
    const RelPtr<NodeDefinition>* nodes = file.resource->nodes.get();
    const auto& look = reinterpret_cast<const ParticleRendererDefinition&>(*nodes[0].get());
    EXPECT_STREQ(look.texture.get(), "fx/textures/spark");
    const auto& zap = reinterpret_cast<const ParticleBurstEmitterDefinition&>(*nodes[3].get());
    // Targets keep the order in which they are written and are not sorted: "fade", "jet" becomes
    // 2, 1.
    ASSERT_EQ(zap.targetCount, 2);
    EXPECT_EQ(zap.targets.get()[0], 2);
    EXPECT_EQ(zap.targets.get()[1], 1);
    const auto& sparks = reinterpret_cast<const ParticleSystemDefinition&>(*nodes[4].get());
    EXPECT_EQ(sparks.maxParticles, 300);
    EXPECT_EQ(sparks.rendererIndex, 0);
    EXPECT_EQ(sparks.maxDrawDistance, 40.0f);
    ASSERT_EQ(sparks.componentCount, 3);
    // The components jet, fade and zap are stored as 1, 2, 3, so the last one is 3.
    EXPECT_EQ(sparks.components.get()[2], 3);
    const auto& bare = reinterpret_cast<const ParticleSystemDefinition&>(*nodes[5].get());
    // Index 0 is a real node, the renderer `look`, so a system without a renderer needs -1 to say
    // so.
    EXPECT_EQ(bare.rendererIndex, -1);
    EXPECT_EQ(bare.componentCount, 0);
    EXPECT_TRUE(bare.components.isNone());
    // The value is the largest finite 32-bit float, so a comparison with the draw distance works
    // without a special case for "no limit".
    EXPECT_EQ(bare.maxDrawDistance, 3.4028235e38f) << "no limit unless given";
}

TEST(NodeGraphManifest, PathAndDoorNodesCarryTheirPointsAndSounds)
{
    const char* manifest = R"(
        return {
            { name = "fx/gate", type = "node",
              nodes = {
                  { name = "walk", type = "aiPath", path = "gate walk",
                    points = { { 1, 2, 3 }, { 4, 5, 6 } } },
                  { name = "bare", type = "aiPath" },
                  { name = "gate", type = "door",
                    doorSounds = {
                        { name = "sounds/gate_open", is3D = true, delay = 0.5, volumeRange = 2,
                          envelope = { 1, 2, 3, 4 }, pitchRange = 3, fadeIn = 0.25, fadeOut = 0.75,
                          minDistance = 5, maxDistance = 40 },
                        { },
                        { name = "sounds/gate_shut", looping = true, pan = -0.5 },
                    } },
              } },
        })";
    ManifestGraph file(manifest, "fx/gate");
    ASSERT_NE(file.resource, nullptr);
    const RelPtr<NodeDefinition>* nodes = file.resource->nodes.get();
    const auto& walk = reinterpret_cast<const AiPathDefinition&>(*nodes[0].get());
    EXPECT_STREQ(walk.pathName.get(), "gate walk");
    // The count is in points, while the array is flat with three floats to a point. Two points
    // make six floats, and index 5 is the z of the second, 6.
    ASSERT_EQ(walk.pointCount, 2u);
    EXPECT_EQ(walk.points.get()[0], 1.0f);
    EXPECT_EQ(walk.points.get()[5], 6.0f);
    const auto& bare = reinterpret_cast<const AiPathDefinition&>(*nodes[1].get());
    EXPECT_TRUE(bare.pathName.isNone());
    EXPECT_EQ(bare.pointCount, 0u);
    EXPECT_TRUE(bare.points.isNone());

    // A sound's place in the manifest list is its slot in the record. The empty table in the
    // middle therefore matters: it keeps gate_shut in slot 2, and the fourth slot, for which the
    // list has nothing, stays empty too.
    const auto& gate = reinterpret_cast<const DoorDefinition&>(*nodes[2].get());
    EXPECT_STREQ(reinterpret_cast<const char*>(gate.sounds[0].get()), "sounds/gate_open");
    // The by-name flag comes from giving a name, without a field of its own in the manifest;
    // `is3D` and `looping` add their bits to it.
    EXPECT_EQ(gate.soundFlags[0], kDoorSoundByName | kDoorSound3D);
    f32 delay;
    // The delay is stored as the bits of a float in a general argument word, so the bytes are
    // copied out instead of converting the word's value.
    std::memcpy(&delay, &gate.playArguments[0], 4);
    EXPECT_EQ(delay, 0.5f);
    EXPECT_EQ(gate.volumeRanges[0], 2.0f);
    EXPECT_EQ(gate.envelopes[0][3], 4.0f);
    EXPECT_EQ(gate.pitchRanges[0], 3.0f);
    // Times and distances are stored in pairs: fade-in before fade-out, the nearest distance
    // before the farthest.
    EXPECT_EQ(gate.fadeTimes[0][1], 0.75f);
    EXPECT_EQ(gate.distances[0][0], 5.0f);
    EXPECT_EQ(gate.distances[0][1], 40.0f);
    EXPECT_TRUE(gate.sounds[1].isNone()) << "an empty table leaves the slot empty";
    EXPECT_EQ(gate.soundFlags[1], 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(gate.sounds[2].get()), "sounds/gate_shut");
    EXPECT_EQ(gate.soundFlags[2], kDoorSoundByName | kDoorSoundLooping);
    EXPECT_EQ(gate.pans[2], -0.5f);
    EXPECT_TRUE(gate.sounds[3].isNone());
}

TEST(NodeGraphManifest, ScriptAndShaderNodesCarryTheirChunkAndRecord)
{
    // Indices by list order: spin 0, go 1, idle 2, look 3, flat 4. `idle` and `flat` show the
    // other side: without a source or stages the record's pointer stays empty.
    const char* manifest = R"(
        return {
            { name = "fx/glow", type = "node",
              nodes = {
                  { name = "spin", type = "transform" },
                  { name = "go", type = "luaScript", source = "return function(node) end" },
                  { name = "idle", type = "luaScript" },
                  { name = "look", type = "shader", stages = 3, stageTransforms = { "", "spin" } },
                  { name = "flat", type = "shader" },
              } },
        })";
    ManifestGraph file(manifest, "fx/glow");
    ASSERT_NE(file.resource, nullptr);
    const RelPtr<NodeDefinition>* nodes = file.resource->nodes.get();
    const auto& go = reinterpret_cast<const LuaScriptDefinition&>(*nodes[1].get());
    ASSERT_NE(go.chunk.get(), nullptr);
    // The script text is read with its stored length, so the comparison also catches a length that
    // is off by one.
    EXPECT_EQ(std::string(go.chunk->text.get(), go.chunk->length), "return function(node) end");
    EXPECT_TRUE(reinterpret_cast<const LuaScriptDefinition&>(*nodes[2].get()).chunk.isNone());
    const auto& look = reinterpret_cast<const ShaderDefinition&>(*nodes[3].get());
    ASSERT_NE(look.shader.get(), nullptr);
    // `stages = 3` gives no details, so three layers are made from defaults: scale 1 and no
    // texture.
    ASSERT_EQ(look.shader->layerCount, 3);
    EXPECT_EQ(look.shader->layer(2).scale, 1.0f);
    EXPECT_TRUE(look.shader->layer(2).textureRef.isNone());
    // A stage that names no transform gets -1, since 0 is a valid node index and here means spin.
    // The third stage lies past the end of the manifest's list and is filled up with -1 as well.
    EXPECT_EQ(look.stageTransforms()[0], -1);
    EXPECT_EQ(look.stageTransforms()[1], 0);
    EXPECT_EQ(look.stageTransforms()[2], -1);
    EXPECT_TRUE(reinterpret_cast<const ShaderDefinition&>(*nodes[4].get()).shader.isNone());
}

// Three segments from three successor lists; names given for segment 1, the rest numbered.
TEST(NodeGraphManifest, SequencerNodesCarryTheirSuccessorsAndSegmentNames)
{
    const char* manifest = R"(
        return {
            { name = "fx/show", type = "node",
              nodes = {
                  { name = "show", type = "sequencer", successors = { { 2, -3 }, {}, { -1 } },
                    segmentNames = { "on", "may", "from", "to" }, extras = { { "weight", 1 } },
                    values = { to = 4, End3 = 9 } },
              },
              connections = { { from = "show.Active2", to = "show.may" } } },
        })";
    ManifestGraph file(manifest, "fx/show");
    ASSERT_NE(file.resource, nullptr);
    const auto& record = *reinterpret_cast<const SequencerDefinition*>(file.resource->nodes.get()[0].get());
    ASSERT_EQ(record.segmentCount, 3u);
    // Every segment brings four attributes, so the sum is 4 + 3 * 4 + 1 = 17.
    EXPECT_EQ(record.node.attributeCount, 17) << "4, three segments and an extra";
    const std::vector<std::vector<s8>> lists = {{2, -3}, {}, {-1}};
    for (u32 k = 0; k < 3; ++k) {
        // Successors are numbered from 1 and may be negative, which leaves 0 free to end a list.
        // The empty list of segment 2 is thus a lone 0, and the loop stops at once; without that 0
        // it would run into other data.
        const s8* list = record.successors.get()[k].get();
        std::vector<s8> read;
        while (*list != 0)
            read.push_back(*list++);
        EXPECT_EQ(read, lists[k]) << k;
    }
    // The first four attributes belong to the node type and carry no name here. Segment k, counted
    // from 1, has its four names from index 4 * k on, so segment 1 takes 4 to 7, segment 3 takes
    // 12 to 15, and the extra follows at 16.
    const RelPtr<const char>* names = record.attributeNames.get();
    for (u32 i = 0; i < 4; ++i)
        EXPECT_TRUE(names[i].isNone()) << i;
    const char* const expected[] = {"on",   "may",     "from",    "to",     "Active2", "Enable2", "Start2",
                                    "End2", "Active3", "Enable3", "Start3", "End3",    "weight"};
    for (u32 i = 4; i < 17; ++i)
        EXPECT_STREQ(names[i].get(), expected[i - 4]) << i;
    const f32* values = reinterpret_cast<const f32*>(record.node.initialValues.get());
    // `to` is the fourth name of segment 1, 4 + 3 = 7, and `End3` is the fourth of segment 3, 12 +
    // 3 = 15. Renamed and numbered attributes can both be given values.
    EXPECT_EQ(values[7], 4.0f);
    EXPECT_EQ(values[15], 9.0f);
    // The connection is kept with its source node, here the same node as its target. Active2 opens
    // segment 2 at index 8, and `may` is the second name of segment 1, index 5.
    const NodeConnection& wire = *record.node.connections.get();
    EXPECT_EQ(wire.sourceAttribute, 8);
    EXPECT_EQ(wire.targetAttribute, 5);
}

TEST(NodeGraphManifest, SequencerSuccessorsMustNameItsSegments)
{
    installNodeTypes();
    // A list of one successor table makes one segment, and `repeats = 2` makes three. The range
    // check looks at the size of the number without its sign, so -4 fails against 1..3. A fraction
    // and a string are both reported as successor 0, the value that would end the list early. Five
    // names are too many for one segment, which holds four.
    const struct {
        const char* node;
        const char* message;
    } cases[] = {
        {"successors = { { 3 } }", "segment 1 has a successor 3 outside 1..1"},
        {"repeats = 2, successors = { {}, { -4 } }", "segment 2 has a successor -4 outside 1..3"},
        {"successors = { { 0 } }", "a successor 0"},
        {"successors = { { 1.5 } }", "a successor 0"},
        {"successors = { { 'x' } }", "a successor 0"},
        {"segmentNames = { 'a', 'b', 'c', 'd', 'e' }", "more segment attribute names than its 1 segments"},
        {"type = 'timer', successors = { { 1 } }", "only sequencer nodes have segments"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        // The case is pasted behind `type = 'sequencer'`, so the timer case gives the key twice
        // and counts on the second value replacing the first.
        writeWholeFile(dir.file("bad.lua"),
                       std::string("return { { name = 'g', type = 'node', nodes = { { name "
                                   "= 'a', type = 'sequencer', ") +
                           c.node + " } } } }");
        resbuild::ResourceFileWriter writer;
        std::string error;
        EXPECT_FALSE(resbuild::readManifest(dir.file("bad.lua"), writer, error)) << c.node;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(NodeGraphManifest, EffectAndGameObjectNodesCarryTheirNamesPairsAndProperties)
{
    // Indices by list order: play 0, control 1, crate 2. A pair is an input name followed by an
    // output name.
    const char* manifest = R"(
        return {
            { name = "fx/lanterns", type = "node",
              nodes = {
                  { name = "play", type = "effect", effect = "fx/glow", pairs = { { "hue", "seen" }, { "size", "done" } },
                    values = { size = 3, done = 4 } },
                  { name = "control", type = "effectControl", pairs = { { "hue", "seen" } } },
                  { name = "crate", type = "gameObject", objectType = "crate_small",
                    properties = { { "lit", true }, { "count", 2.5 }, { "label", "north" } } },
              },
              connections = { { from = "control.seen", to = "play.hue" } } },
        })";
    ManifestGraph file(manifest, "fx/lanterns");
    ASSERT_NE(file.resource, nullptr);
    const RelPtr<NodeDefinition>* nodes = file.resource->nodes.get();

    const auto& effect = *reinterpret_cast<const EffectDefinition*>(nodes[0].get());
    EXPECT_STREQ(effect.effectName.get(), "fx/glow");
    ASSERT_EQ(effect.nameCount, 4u);
    // The pairs are (hue, seen) and (size, done), but the record groups them by side: both inputs,
    // then both outputs.
    const char* const names[] = {"hue", "size", "seen", "done"}; // inputs first
    for (u32 k = 0; k < 4; ++k)
        EXPECT_STREQ(effect.names.get()[k].get(), names[k]) << k;
    // Two pairs add four attributes to the node's own 11, giving 15. They follow the order of the
    // names: hue 11, size 12, seen 13, done 14, so the values 3 and 4 are found at 12 and 14.
    EXPECT_EQ(effect.locator.dag.node.attributeCount, 15) << "11 and two pairs";
    const f32* values = reinterpret_cast<const f32*>(effect.locator.dag.node.initialValues.get());
    EXPECT_EQ(values[12], 3.0f);
    EXPECT_EQ(values[14], 4.0f);

    const auto& control = *reinterpret_cast<const EffectControlDefinition*>(nodes[1].get());
    EXPECT_EQ(control.nameCount, 2u);
    EXPECT_EQ(control.node.extraCount(), 2) << "its pair names";
    // One pair adds two attributes behind the control's own four, so its input is 4 and its output
    // 5. The target, hue, is the first pair attribute of `play`, index 11.
    const NodeConnection& wire = *control.node.connections.get();
    EXPECT_EQ(wire.sourceAttribute, 5) << "the output of its one pair";
    EXPECT_EQ(wire.targetAttribute, 11);

    const auto& crate = *reinterpret_cast<const GameObjectDefinition*>(nodes[2].get());
    EXPECT_STREQ(crate.typeName.get(), "crate_small");
    // The block is given its own extent, worked out from its contents, as the bound for the
    // lookups below.
    const PropertyBlock block(crate.propertyBlock.get(), PropertyBlock::extentOf(crate.propertyBlock.get()));
    bool lit = false;
    s32 count = 0;
    const char* label = nullptr;
    u16 length = 0;
    // A lookup returns whether the property was found and writes the value through its argument.
    // `lit` starts as false, so the test needs both the result and the written value to be true.
    EXPECT_TRUE(block.getBool("lit", lit) && lit);
    EXPECT_TRUE(block.getInt("count", count));
    // The property was written as 2.5; read as an integer it comes back as 2.
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(block.getString("label", label, length));
    EXPECT_EQ(std::string(label, length), "north");
}

TEST(NodeGraphManifest, SoundAndAnimatedValueNodesCarryTheirRecords)
{
    // Indices by list order: hum 0, quiet 1, chirp 2, duck 3, wave 4.
    const char* manifest = R"(
        return {
            { name = "fx/hum", type = "node",
              nodes = {
                  { name = "hum", type = "sndfx", sound = "sounds/beep", soundFlags = 5, voiceFlags = 2,
                    fadeIn = 0.5, fadeOut = 2, startDelay = 0.25, values = { enable = 1 } },
                  { name = "quiet", type = "sndfx" },
                  { name = "chirp", type = "sndfx", embed = { tone = { seconds = 0.1, frequency = 880, rate = 22050 } } },
                  { name = "duck", type = "audioBusManipulator", values = { musicVolume = -20 } },
                  { name = "wave", type = "animAttributeFx", animated = 3 },
              } },
        })";
    ManifestGraph file(manifest, "fx/hum");
    ASSERT_NE(file.resource, nullptr);
    const RelPtr<NodeDefinition>* nodes = file.resource->nodes.get();

    const auto& hum = *reinterpret_cast<const SoundFxDefinition*>(nodes[0].get());
    EXPECT_STREQ(hum.sound.get(), "sounds/beep");
    // Naming a sound adds the by-name flag to the 5 from the manifest. A node without a sound,
    // like `quiet`, is allowed and has a null pointer.
    EXPECT_EQ(hum.flags, 5 | kSoundFxByName);
    EXPECT_EQ(hum.baseVoiceFlags, 2);
    EXPECT_EQ(hum.fadeInTime, 0.5f);
    EXPECT_EQ(hum.fadeOutTime, 2.0f);
    EXPECT_EQ(hum.startDelay, 0.25f);
    EXPECT_EQ(reinterpret_cast<const SoundFxDefinition*>(nodes[1].get())->sound.get(), nullptr);

    const auto& chirp = *reinterpret_cast<const SoundFxDefinition*>(nodes[2].get());
    // The same pointer field has two meanings. With the by-name flag it leads to a text, without
    // it to a sound definition inside the graph, so the flag has to be looked at before the
    // pointer is used.
    EXPECT_EQ(chirp.flags & kSoundFxByName, 0);
    ASSERT_NE(chirp.sound.get(), nullptr);
    // 0.1 seconds at 22050 samples a second are 2205 samples of two bytes each, 4410 bytes in all.
    EXPECT_EQ(soundDefinition(chirp.sound.get())->dataLength, 2205u * 2);

    const auto& duck = *nodes[3].get();
    EXPECT_EQ(duck.attributeCount, 12);
    EXPECT_EQ(reinterpret_cast<const f32*>(duck.initialValues.get())[6], -20.0f);

    const auto& wave = *reinterpret_cast<const AnimAttributeDefinition*>(nodes[4].get());
    EXPECT_EQ(wave.valueCount, 3);
    // An animated value node has four attributes of its own, so three animated values make seven.
    EXPECT_EQ(wave.locator.dag.node.attributeCount, 7) << "4 and three values";
}

TEST(NodeGraphWriter, SoundNodesEmbedTheirSoundOrRefuseTwo)
{
    installNodeTypes();
    resbuild::NodeDescription node = graphNode("sndfx", "hum");
    // The description is filled in from code here, without a manifest, so the embedded sound is
    // handed over as finished resource bytes.
    node.embeddedSound =
        resbuild::writeSoundDefinition(resbuild::sineTone(0.1f, 440.0f, 0.5f, 22050)).bytes();
    resbuild::NodeGraphDescription graph;
    graph.nodes = {node};
    GraphResource embedded(graph);
    ASSERT_EQ(embedded.error, "");
    const auto& record =
        *reinterpret_cast<const SoundFxDefinition*>(embedded.resource()->nodes.get()[0].get());
    EXPECT_EQ(record.flags & kSoundFxByName, 0);
    const SoundDefinition* sound = soundDefinition(record.sound.get());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->dataLength, 2205u * 2);
    // The size passed in is what is left from the start of the sound to the end of the graph
    // resource, so a sound that reached past the resource would be reported.
    EXPECT_EQ(checkSoundDefinition(sound, u32(embedded.bytes() + embedded.size -
                                              reinterpret_cast<const u8*>(record.sound.get()))),
              nullptr);

    // The graph holds its own copy of the node, so the name is set on that copy. Its embedded
    // sound is still there, and having both must be refused.
    graph.nodes[0].soundName = "sounds/beep";
    resbuild::ResourceData data;
    std::string error;
    EXPECT_FALSE(resbuild::writeNodeGraph(graph, data, error));
    EXPECT_EQ(error, "node hum: a sndfx node names a sound or embeds one, not both");
}

// The body's name "lift|deck" is the path from the parent node to the child, and that is how it
// finds the platform. The wall matches no node and is still created as a body of the graph.
const char* kLiftManifest = R"(
    return {
        { name = "fx/lift", type = "node", graph = "lift",
          nodes = {
              { name = "lift", type = "transform", values = { translateZ = 1 } },
              { name = "deck", type = "platform", parent = "lift" },
          },
          physics = { bodies = {
              { name = "lift|deck", box = { 2, 2, 0.25 }, motion = "dynamic", position = { 0, 0, 1 }, mass = 20 },
              { name = "wall", box = { 0.5, 4, 2 }, motion = "fixed", position = { 3, 0, 2 } },
          } } },
    })";

// The graph's physics section holds its bodies; a build registers them and binds the deck.
TEST(NodeGraphManifest, APhysicsTableBecomesTheGraphsBodies)
{
    ManifestGraph file(kLiftManifest, "fx/lift");
    ASSERT_NE(file.resource, nullptr);
    ASSERT_NE(file.resource->physicsSection.get(), nullptr);
    PhysicsWorld physics;
    // The world has to be current before the graph is built, because the build registers the
    // bodies with it. The inner block ends the graph's life first, so the check after it can see
    // that the registration is gone.
    setCurrentPhysicsWorld(&physics);
    {
        NodeGraph graph(nullptr, SCHED_MAIN_NODEGRAPH);
        ASSERT_TRUE(graph.build(defaultHeapAllocators[0], file.resource, nullptr, CellIdList(), nullptr));
        // The system is filed under the address of its graph, so several graphs can share a world
        // without mixing their bodies.
        PhysicsSystemEntry* entry = physics.findSystem(PhysicsOwnerKey(&graph));
        ASSERT_NE(entry, nullptr);
        const auto& bodies = entry->system->rigidBodies();
        // Bodies keep the order of the manifest, which is why index 0 is the deck and index 1 the
        // wall.
        ASSERT_EQ(bodies.size(), 2u);
        EXPECT_EQ(bodies[0]->name(), "lift|deck");
        EXPECT_EQ(bodies[0]->mass(), 20.0f);
        EXPECT_EQ(bodies[1]->motionType(), phys::MOTION_FIXED);
        EXPECT_EQ(bodies[1]->position().x, 3.0f);
        EXPECT_EQ(graph.findNodeByName("deck")->rigidBodyHandle()->rigidBody(), bodies[0]);
        EXPECT_NE(physics.kitWorld(), nullptr) << "the level's graph defines the world";
    }
    EXPECT_TRUE(physics.systems.empty()) << "gone with the graph";
    // `physics` is a local, so the global pointer to it is cleared before it goes out of scope.
    setCurrentPhysicsWorld(nullptr);
}

TEST(NodeGraphManifest, ReportsNamesThatDoNotResolve)
{
    installNodeTypes();
    // Each case is the inside of one node entry called g, valid except for a single fault. A
    // connection from 'a.rate' to a bare 'a' fails because an attribute on one end needs one on
    // the other. The platform cases show that parts are counted from 1 in messages: the empty part
    // is the first, and the faulty model is in "part 2". Matrix element 20 lies outside the 16
    // elements of a 4 by 4 matrix.
    const struct {
        const char* nodes;
        const char* message;
    } cases[] = {
        {"nodes = { { name = 'a', type = 'timer', values = { speed = 1 } } }",
         "node a (timer) has no attribute speed"},
        {"nodes = { { name = 'a', type = 'locator', parent = 'b' } }", "node a: no parent node b"},
        {"nodes = { { name = 'a', type = 'combiner', operator = 'sideways' } }", "unknown combiner operator"},
        {"nodes = { { name = 'a', type = 'timer' } }, connections = { { from = 'a.rate', to = 'b.rate' } }",
         "no node b"},
        {"nodes = { { name = 'a', type = 'timer' } }, connections = { { from = 'a.rate', to = 'a.pace' } }",
         "no such attribute"},
        {"nodes = { { name = 'a', type = 'timer' } }, connections = { { from = 'a.rate', to = 'a' } }",
         "needs a target attribute"},
        {"nodes = { { name = 'a', type = 'timer' } }, saved = { 'b' }", "saved node b"},
        {"nodes = { { name = 'a', type = 'timer' } }, links = { l = 'b' }", "link l names no node"},
        {"graph = 'x'", "needs a `nodes` list"},
        {"nodes = { { name = 'a', type = 'light', kind = 'spot' } }", "node a: unknown light kind spot"},
        {"nodes = { { name = 'a', type = 'timer' } }, physics = { bodies = { { name = 'a', box = { 1, 1, 1 "
         "}, "
         "motion = 'sideways' } } }",
         "physics: unknown motion `sideways`"},
        {"nodes = { { name = 'a', type = 'timer' } }, physics = { bodies = { { name = 'a' } } }",
         "physics: needs a `box`, `sphere` or `capsule`"},
        {"nodes = { { name = 'p', type = 'platform', parts = { { matrix = { { 20, 1 } } } } } }",
         "node p: a part's matrix has no element 20"},
        {"nodes = { { name = 'p', type = 'platform', parts = { {}, { model = { vertices = { { 0, 0, 0 } }, "
         "uvs = { { 0, 0 }, { 1, 1 } } } } } } }",
         "node p: part 2: a model has 2 texture coordinates for 1 vertices"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        // The node list is part of the pasted text, so the case without `nodes` can leave it out
        // altogether.
        writeWholeFile(dir.file("bad.lua"),
                       std::string("return { { name = 'g', type = 'node', ") + c.nodes + " } }");
        resbuild::ResourceFileWriter writer;
        std::string error;
        EXPECT_FALSE(resbuild::readManifest(dir.file("bad.lua"), writer, error)) << c.nodes;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(NodeGraphManifest, LevelNodesCarryTheirFadesAndTexts)
{
    const char* manifest = R"(
        return {
            { name = "fx/portal", type = "node",
              nodes = {
                  { name = "spot", type = "playerLocation", fadeOut = 0.5, fadeOutColour = { 0.1, 0.2, 0.3, 1 },
                    fadeIn = -1, fadeInColour = { 1, 0.5, 0.25, 0.75 } },
                  { name = "exit", type = "levelSwitch", cutScene = "movies/scenes/tower", level = "levels/tower",
                    fadeOut = 2, fadeOutColour = { 1, 1, 1, 1 } },
              } },
        })";
    ManifestGraph file(manifest, "fx/portal");
    ASSERT_NE(file.resource, nullptr);
    const RelPtr<NodeDefinition>* nodes = file.resource->nodes.get();

    const auto& spot = *reinterpret_cast<const PlayerLocationDefinition*>(nodes[0].get());
    // Both fades have a time in seconds and a colour of four parts. The -1 must arrive as written
    // and not be clamped to 0 or taken for a missing field.
    EXPECT_EQ(spot.fadeOut.seconds, 0.5f);
    EXPECT_EQ(spot.fadeOut.colour[2], 0.3f);
    EXPECT_EQ(spot.fadeIn.seconds, -1.0f);
    EXPECT_EQ(spot.fadeIn.colour[3], 0.75f);

    const auto& exit = *reinterpret_cast<const LevelSwitchDefinition*>(nodes[1].get());
    EXPECT_STREQ(exit.cutScenePath.get(), "movies/scenes/tower");
    EXPECT_STREQ(exit.levelPath.get(), "levels/tower");
    EXPECT_EQ(exit.startSpotName.get(), nullptr) << "an empty text is written as none";
    EXPECT_EQ(exit.fadeOut.seconds, 2.0f);
    EXPECT_EQ(exit.fadeOut.colour[0], 1.0f);
}

TEST(NodeGraphManifest, PlatformNodesCarryTheirPartsAndTheirObjectsFields)
{
    // The part sets element 0 of its matrix by index and its position separately; both end up in
    // one packed element list.
    const char* manifest = R"(
        return {
            { name = "fx/plate", type = "node",
              nodes = {
                  { name = "plate", type = "platform", objectKind = 3, secondWord = 7, configuration = "recur 2",
                    categories = "thing", touchCategories = "player camera",
                    parts = { { flags = 1, box = { -1, -2, 0, 1, 2, 0.5 }, cells = { 3, 4 }, position = { 5, 6, 7 },
                                matrix = { { 0, 2 } },
                                model = { shader = { shaderType = 0, colour = { 0.25, 0.5, 1 } },
                                          vertices = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, indices = { 0, 1, 2 } },
                                materials = { { shader = { shaderType = 0, colour = { 1, 0, 0 } }, value = 0.5 }, {} } } } },
              } },
        })";
    ManifestGraph file(manifest, "fx/plate");
    ASSERT_NE(file.resource, nullptr);
    const auto& plate = *reinterpret_cast<const PlatformDefinition*>(file.resource->nodes.get()[0].get());
    EXPECT_EQ(plate.kind, 3);
    EXPECT_EQ(plate.secondWord, 7u);
    EXPECT_STREQ(plate.configuration.get(), "recur 2");
    EXPECT_STREQ(plate.categories.get(), "thing");
    EXPECT_STREQ(plate.touchCategories.get(), "player camera");
    ASSERT_EQ(plate.partCount, 1);
    const MeshPartDescriptor& part = plate.parts.get()[0];
    // The low bits are the manifest's own `flags`. Above them, from kPartMatrixShift on, is a mask
    // of the matrix elements that are stored: bit 0 from `matrix`, and bits 12, 13 and 14 from
    // `position`.
    EXPECT_EQ(part.flags, 1u | (1u << 0 | 1u << 12 | 1u << 13 | 1u << 14) << kPartMatrixShift);
    const f32* elements = part.matrixElements.get();
    // The elements are packed without gaps in the order of their mask bits, so element 0 comes
    // first with 2 and elements 12 to 14 follow with 5, 6, 7. The mask is needed to tell which is
    // which.
    EXPECT_EQ(std::vector<f32>(elements, elements + 4), (std::vector<f32>{2, 5, 6, 7}));
    EXPECT_EQ(part.box[1], -2.0f);
    ASSERT_EQ(part.cellCount, 2);
    EXPECT_EQ(part.cellIds.get()[1], 4);
    ASSERT_NE(part.model.get(), nullptr);
    EXPECT_EQ(part.model.get()->shader.get()->colour[1], 0.5f);
    EXPECT_EQ(part.model.get()->geometry.indexCount, 3u);
    // The empty second table counts as a material. Keeping its slot preserves the numbering of the
    // materials.
    ASSERT_EQ(part.materialCount, 2);
    EXPECT_EQ(part.materials.get()[0].value, 0.5f);
    // A material reaches its shader through two pointers: the reference leads to a pointer, and
    // that one to the shader. When there is no shader the first step still works and the second
    // pointer is the empty one.
    EXPECT_EQ(part.materials.get()[0].reference.get()->get()->colour[0], 1.0f);
    EXPECT_TRUE(part.materials.get()[1].reference.get()->isNone()) << "a material without a shader";
}

} // namespace
