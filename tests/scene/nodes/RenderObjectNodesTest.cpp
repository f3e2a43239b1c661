// The node types that own render objects, built from written graphs: the bolt and its attractors,
// the trail, the projector in the shadow lists of its cells, the materials they bind, what a graph
// whose allocator runs dry leaves behind, and the load check of their records.
#include "scene/nodes/RenderObjectNodes.h"

#include "core/Scheduler.h"
#include "render/SurfaceShader.h"
#include "render/Texture.h"
#include "scene/NodeGraph.h"
#include "scene/NodeGraphInstance.h"
#include "scene/draw/QuadShadow.h"
#include "scene/draw/particles/Lightning.h"
#include "scene/draw/particles/PolyTrail.h"
#include "scene/nodes/ScriptNodes.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/scene/SceneFixtures.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;

// NaN goes through the float to whole number conversions below. It has to come out as 0 ticks for
// a rate, and it must leave a param mode as it was.
constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

// A bolt on a post at x = 3 seeking two of three attractors, the second listed first.
NodeGraphDescription storm()
{
    NodeGraphDescription d;
    // The fractions in branchDepth (2.7) and maxBolts (3.9) are there to tell cutting from
    // rounding: the bolt must end up with 2 and 3, not 3 and 4.
    NodeDescription bolt = graphNode("lightning", "bolt",
                                     {{"widthMin", 0.5f},
                                      {"widthMax", 2.0f},
                                      {"jaginess", 3.0f},
                                      {"branchDepth", 2.7f},
                                      {"maxBolts", 3.9f},
                                      {"endAlpha", 0.25f},
                                      {"branchLengthScale", 0.75f}});
    bolt.parent = "post";
    // The listed order runs against the node order, where near is 1 and far is 2, so a bolt that
    // collected its attractors by walking the nodes would fail the order check.
    bolt.attractors = {"far", "near"};
    // One stage gives the bolt a material of its own. The writer refuses that together with a
    // named shader node, so tests that set a material name first put this to -1.
    bolt.shaderStages = 1;
    NodeDescription near = graphNode("lightningLocator", "near",
                                     {{"radius", 0.5f}, {"attractChance", 0.3f}, {"localPositionZ", 2.0f}});
    near.parent = "post";
    // Tests reach into this list by position: post 0, near 1, far 2, spare 3, bolt 4. Add new
    // nodes at the end, or every nodes[4] and the indices in the load check tests will point at
    // something else.
    d.nodes = {
        graphNode("transform", "post", {{"translateX", 3.0f}}),
        near,
        graphNode("lightningLocator", "far", {{"mainAttractor", 0.0f}, {"enable", 0.0f}}),
        graphNode("lightningLocator", "spare"),
        bolt,
    };
    return d;
}

// The cast is unchecked, so the graph must hold a lightning node named bolt whose object was made.
// Call it after asserting that the build succeeded.
Lightning& boltOf(const BuiltGraph& graph)
{
    return *static_cast<LightningNode*>(graph["bolt"])->bolt;
}

LightningLocator& attractorOf(const BuiltGraph& graph, const char* name)
{
    return *static_cast<LightningLocatorNode*>(graph[name])->attractor;
}

TEST(LightningNode, TheBoltSeeksTheAttractorsOfItsListedLocatorsInOrder)
{
    // The scheduler is declared before the graph, so it is destroyed after it and outlives the
    // nodes that were given it.
    Scheduler scheduler;
    BuiltGraph graph(storm(), &scheduler);
    ASSERT_TRUE(graph.built) << graph.data.error;
    graph.passes(1);
    const Lightning& bolt = boltOf(graph);
    ASSERT_EQ(bolt.locators.size(), 2u);
    EXPECT_EQ(bolt.locators[0], &attractorOf(graph, "far"));
    EXPECT_EQ(bolt.locators[1], &attractorOf(graph, "near"));
    // Row 3 holds the translation, here the 3 of the post's translateX.
    EXPECT_EQ(bolt.matrix.row(3).x, 3.0f) << "the bolt stands in its parent's frame";
    EXPECT_NE(bolt.renderItem.shader, nullptr) << "its own material is bound";
}

TEST(LightningNode, AttributesReachTheBoltWholeWhereItCountsInWholes)
{
    Scheduler scheduler;
    BuiltGraph graph(storm(), &scheduler);
    ASSERT_TRUE(graph.built) << graph.data.error;
    graph.passes(1);
    const Lightning& bolt = boltOf(graph);
    EXPECT_TRUE(bolt.enabled);
    EXPECT_EQ(bolt.widthMin, 0.5f);
    EXPECT_EQ(bolt.widthMax, 2.0f);
    EXPECT_EQ(bolt.jaginess, 3.0f);
    // 2.7 is cut to 2 and 3.9 to 3, while the float attributes above arrive unchanged.
    EXPECT_EQ(bolt.branchDepth, 2);
    EXPECT_EQ(bolt.maxBolts, 3);
    // The graph sets neither startAlpha nor minBoltVariance, so the 1 here and the -1 below are
    // what the node type supplies when an attribute is left out.
    EXPECT_EQ(bolt.startAlpha, 1.0f);
    EXPECT_EQ(bolt.endAlpha, 0.25f);
    EXPECT_EQ(bolt.minBoltVariance, -1.0f);
    EXPECT_EQ(bolt.branchLengthScale, 0.75f);

    // The interval counts whole 60 Hz ticks of the rate.
    const struct {
        f32 rate;
        // The fraction of the rate is dropped before it is turned into seconds: 4.9 becomes 4
        // ticks, about 0.0667 s, and a rate below 1, such as 0.99, becomes an interval of 0.
        f32 ticks;
    } rates[] = {{0.066666f, 0.0f}, {0.99f, 0.0f}, {4.0f, 4.0f}, {4.9f, 4.0f}, {kNaN, 0.0f}};
    for (const auto& c : rates) {
        graph.set("bolt", "updateRate", c.rate);
        graph.passes(1);
        EXPECT_FLOAT_EQ(boltOf(graph).interval, c.ticks * 0.016666668f) << c.rate;
    }
    graph.set("bolt", "enable", 0.0f);
    graph.passes(1);
    EXPECT_FALSE(boltOf(graph).enabled);
}

// Nothing feeds the bolt after the first pass, yet it is evaluated on every one.
TEST(LightningNode, TheNodeRunsOnEveryPass)
{
    Scheduler scheduler;
    BuiltGraph graph(storm(), &scheduler);
    ASSERT_TRUE(graph.built) << graph.data.error;
    graph.passes(1);
    for (int pass = 0; pass < 3; ++pass) {
        // The field is overwritten behind the node's back and no attribute changes. The value can
        // only return to 0.5 if the node copies its attributes again in the next pass.
        boltOf(graph).widthMin = 99.0f;
        graph.passes(1);
        EXPECT_EQ(boltOf(graph).widthMin, 0.5f) << pass;
    }
}

TEST(LightningLocatorNode, TheAttractorTakesTheParentsFrameAndScaledRadius)
{
    Scheduler scheduler;
    BuiltGraph graph(storm(), &scheduler);
    ASSERT_TRUE(graph.built) << graph.data.error;
    graph.passes(1);
    const LightningLocator& near = attractorOf(graph, "near");
    EXPECT_TRUE(near.enabled);
    // The 3 comes from the post. The locator's own offset of 2 along z is kept apart in
    // localPosition instead of being folded into the parent's frame.
    EXPECT_EQ(near.position().x, 3.0f);
    EXPECT_EQ(near.localPosition.z, 2.0f);
    // The attribute is scaled by 100 on its way to the attractor: 0.5 becomes 50. The chance below
    // is passed on unscaled.
    EXPECT_EQ(near.radius, 50.0f);
    EXPECT_EQ(near.attractChance, 0.3f);
    // near does not set mainAttractor, so this checks that the attribute defaults to on.
    EXPECT_TRUE(near.mainAttractor);
    const LightningLocator& far = attractorOf(graph, "far");
    EXPECT_FALSE(far.enabled);
    EXPECT_FALSE(far.mainAttractor);

    graph.set("far", "enable", 1.0f);
    // 0.5 would be off if it were cut to a whole number first, and the -1 further down would be on
    // if the test were for nonzero. Together the two values pin the rule to greater than zero.
    graph.set("near", "mainAttractor", 0.5f);
    graph.passes(1);
    EXPECT_TRUE(far.enabled);
    EXPECT_TRUE(near.mainAttractor) << "above 0 is on";
    graph.set("near", "mainAttractor", -1.0f);
    graph.passes(1);
    EXPECT_FALSE(near.mainAttractor);
}

// A trail on a transform that moves along x.
NodeGraphDescription swoosh(f32 enable)
{
    // lineLength is stored halved, so 3 shows up as a halfLength of 1.5. The 2.9 subdivisions are
    // cut to 2.
    NodeDescription trail = graphNode("polyTrail", "trail",
                                      {{"enable", enable},
                                       {"lineLength", 3.0f},
                                       {"maxDistance", 12.0f},
                                       {"maxAge", 0.5f},
                                       {"startColorR", 0.25f},
                                       {"endColorB", 0.75f},
                                       {"subdivisions", 2.9f},
                                       {"billboard", 1.0f}});
    trail.parent = "arm";
    trail.shaderStages = 2;
    NodeGraphDescription d;
    d.nodes = {graphNode("transform", "arm"), trail};
    return d;
}

// As with the bolt, the cast trusts the name: the graph must hold a polyTrail node called trail.
PolyTrail& trailOf(const BuiltGraph& graph)
{
    return *static_cast<PolyTrailNode*>(graph["trail"])->trail;
}

TEST(PolyTrailNode, AnEnabledTrailRecordsAPointEachTimeItsParentMoves)
{
    Scheduler scheduler;
    BuiltGraph graph(swoosh(1.0f), &scheduler);
    ASSERT_TRUE(graph.built) << graph.data.error;
    graph.passes(1);
    const PolyTrail& trail = trailOf(graph);
    // The first pass records a point although the arm has not moved yet, which is why three moves
    // later give four samples and not three.
    EXPECT_EQ(trail.sampleCount(), 1);
    for (int step = 1; step <= 3; ++step) {
        graph.set("arm", "translateX", f32(step));
        // One pass per move: each position has to be evaluated before the next one replaces it, or
        // there would be fewer points.
        graph.passes(1);
    }
    ASSERT_EQ(trail.sampleCount(), 4);
    // Sample 0 is the newest: it stands at x = 3, where the last step put the arm.
    EXPECT_FLOAT_EQ(trail.sampleAt(0).a.x, 3.0f);
    EXPECT_FLOAT_EQ(trail.sampleAt(0).b.z - trail.sampleAt(0).a.z, 3.0f) << "the line's length";
    EXPECT_EQ(trail.halfLength, 1.5f);
    EXPECT_EQ(trail.maxDistance, 12.0f);
    EXPECT_EQ(trail.maxAge, 0.5f);
    EXPECT_EQ(trail.startColour[0], 0.25f);
    EXPECT_EQ(trail.endColour[2], 0.75f);
    EXPECT_EQ(trail.subdivisions, 2);
    EXPECT_TRUE(trail.billboard);
    EXPECT_NE(trail.renderItem.shader, nullptr);
}

TEST(PolyTrailNode, ADisabledTrailRecordsNothingButKeepsItsParameters)
{
    Scheduler scheduler;
    BuiltGraph graph(swoosh(0.0f), &scheduler);
    ASSERT_TRUE(graph.built) << graph.data.error;
    graph.passes(1);
    graph.set("arm", "translateX", 1.0f);
    // The length is changed while the trail is off. The halved 5 must still arrive as 2.5, so that
    // disabling stops the recording but not the copying of parameters.
    graph.set("trail", "lineLength", 5.0f);
    graph.passes(1);
    EXPECT_EQ(trailOf(graph).sampleCount(), 0);
    EXPECT_EQ(trailOf(graph).halfLength, 2.5f);
}

TEST(PolyTrailNode, OnlyWholeParamModesSixAndSevenAreTaken)
{
    Scheduler scheduler;
    BuiltGraph graph(swoosh(1.0f), &scheduler);
    ASSERT_TRUE(graph.built) << graph.data.error;
    // From mode 7: 262 would pass as 6 if it were cut to a byte first.
    const struct {
        // The rows run in order on one trail, so each expected mode depends on the row before. 5,
        // 8, 262 and NaN leave the 7 standing, 6.9 is cut to 6 and taken, and -7 then leaves that
        // 6.
        f32 value;
        u8 mode;
    } cases[] = {{7.0f, 7}, {5.0f, 7}, {8.0f, 7}, {262.0f, 7}, {kNaN, 7}, {6.9f, 6}, {-7.0f, 6}};
    for (const auto& c : cases) {
        graph.set("trail", "paramMode", c.value);
        graph.passes(1);
        EXPECT_EQ(trailOf(graph).paramMode, c.mode) << c.value;
    }
}

TEST(PolyTrailNode, AGraphResetEmptiesTheTrailAndARestartQueuesItAgain)
{
    Scheduler scheduler;
    BuiltGraph graph(swoosh(1.0f), &scheduler);
    ASSERT_TRUE(graph.built) << graph.data.error;
    graph.passes(1);
    PolyTrail& trail = trailOf(graph);
    ASSERT_EQ(trail.sampleCount(), 1);
    ASSERT_TRUE(trail.isQueued());
    // A reset has two effects to check: the samples go, and the trail leaves the scheduler.
    // Restarting only has to bring back the second.
    graph.graph.resetNodes();
    EXPECT_EQ(trail.sampleCount(), 0);
    EXPECT_FALSE(trail.isQueued());
    graph.graph.restart();
    EXPECT_TRUE(trail.isQueued());
    // Running two ticks past the current one gives the queued task its turn. A task that did not
    // queue itself again would leave the trail unqueued afterwards.
    scheduler.run(scheduler.currentTick + 2, 1.0f);
    EXPECT_TRUE(trail.isQueued()) << "its task runs and queues itself again";
}

// An instance copies the shader node's record; the bolt and the trail that share it bind the copy.
TEST(RenderObjectNodes, AnInstanceBindsItsCopyOfASharedMaterial)
{
    // The resource is written here directly, before any BuiltGraph exists, so the node types have
    // to be installed first.
    installNodeTypes();
    NodeGraphDescription d = storm();
    d.nodes.push_back(graphNode("shader", "tip"));
    d.nodes.back().shaderStages = 1;
    // The bolt gives up its own stages before it names tip, because the writer accepts one source
    // of material, not both. The index still holds since tip was added behind the bolt.
    d.nodes[4].shaderStages = -1;
    d.nodes[4].material = "tip";
    NodeDescription trail = graphNode("polyTrail", "trail");
    trail.material = "tip";
    d.nodes.push_back(trail);
    GraphResource data(d);
    ASSERT_EQ(data.error, "");

    BuiltGraph level(d);
    ASSERT_TRUE(level.built);
    SurfaceShader* record = static_cast<ShaderNode*>(level["tip"])->shader;
    // A graph built straight from its resource makes no copy, so the bolt and the shader node hold
    // the same pointer.
    EXPECT_EQ(boltOf(level).renderItem.shader, record) << "the level graph binds the record itself";

    Scheduler scheduler;
    auto* instance = new NodeGraphInstance(&scheduler);
    ASSERT_TRUE(instance->bind(data.resource(), CellIdList(), nullptr, defaultHeapAllocators[0], nullptr));
    SurfaceShader* copy = static_cast<ShaderNode*>(instance->findNodeByName("tip"))->shader;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, static_cast<ShaderNode*>(level["tip"])->shader);
    // Comparing both objects with the shader node's pointer shows that there is one copy per
    // instance, shared as the record was, and not one for each user.
    EXPECT_EQ(static_cast<LightningNode*>(instance->findNodeByName("bolt"))->bolt->renderItem.shader, copy);
    EXPECT_EQ(static_cast<PolyTrailNode*>(instance->findNodeByName("trail"))->trail->renderItem.shader, copy);
    // The instance is deleted while its scheduler and the resource it was bound to still exist,
    // and the scheduler is cleared after that.
    delete instance;
    scheduler.clear();
}

// A world of three cells published in the scene context.
class ProjectorNodeTest : public testing::Test {
protected:
    // The world has to be initialised before it is published as the cell table, since the nodes
    // look up their cell ids there while the graph is built.
    void SetUp() override
    {
        scenetest::ensureScratchArea();
        world.init(level.definition(), 0);
        scene.cellTable = &world;
    }
    // The lookup is dereferenced unchecked, so pass only the ids 0 to 2 of the three cells below.
    zym::Cell& cell(u16 id) { return *world.getCellById(id); }

    scenetest::SceneContextScope scene;
    // Declared before the world, so the definitions the world was initialised from are destroyed
    // after it.
    scenetest::LevelBlock level{
        {scenetest::namedCell("a"), scenetest::namedCell("b"), scenetest::namedCell("c")}, {}};
    zym::World world;
};

NodeGraphDescription spotlight(std::vector<u16> cells)
{
    NodeDescription spot = graphNode("projector", "spot", {{"textureAlpha", 0.5f}});
    spot.parent = "rig";
    spot.cells = std::move(cells);
    // The fraction is dropped on the way to the projector, which gets blend mode 3.
    spot.projection = 3.7f;
    NodeGraphDescription d;
    d.nodes = {graphNode("transform", "rig", {{"translateX", 2.0f}, {"scaleX", 4.0f}, {"scaleY", 4.0f}}),
               spot};
    return d;
}

QuadShadow& projectorOf(const BuiltGraph& graph)
{
    return *static_cast<ProjectorNode*>(graph["spot"])->projector;
}

bool lists(const zym::Cell& cell, const QuadShadow* projector)
{
    // Exactly one entry is required, so a projector that joined the same cell twice fails as well
    // as one that is missing.
    return std::count(cell.shadowProjectors.begin(), cell.shadowProjectors.end(), projector) == 1;
}

TEST_F(ProjectorNodeTest, TheProjectorJoinsTheShadowListsOfItsCellsUntilItGoes)
{
    // Declared outside the inner block, because they must still be there for comparison once the
    // graph has gone.
    QuadShadow before, after;
    {
        // 0xFFFF names no cell and must be skipped without ending the list: the 0 behind it still
        // counts. No pass is run, so joining is part of the build.
        BuiltGraph graph(spotlight({2, 0xFFFF, 0}));
        ASSERT_TRUE(graph.built) << graph.data.error;
        QuadShadow* projector = &projectorOf(graph);
        EXPECT_TRUE(lists(cell(0), projector));
        EXPECT_TRUE(cell(1).shadowProjectors.empty());
        EXPECT_TRUE(lists(cell(2), projector));
        // The projector is put between two others, so leaving has to find its own entry and keep
        // the order of the rest. Removing the first or last entry would not do.
        cell(0).shadowProjectors = {&before, projector, &after};
    }
    EXPECT_EQ(cell(0).shadowProjectors, (std::vector<QuadShadow*>{&before, &after})) << "the list closes up";
    EXPECT_TRUE(cell(2).shadowProjectors.empty());
}

TEST_F(ProjectorNodeTest, AProjectorWithoutCellsTakesTheGraphsCells)
{
    CellIdList cells;
    cells.add(1);
    // The definition lists no cells, so the projector falls back to the one cell handed to the
    // graph as a whole.
    BuiltGraph graph(spotlight({}), nullptr, cells);
    ASSERT_TRUE(graph.built) << graph.data.error;
    EXPECT_TRUE(lists(cell(1), &projectorOf(graph)));
    EXPECT_TRUE(cell(0).shadowProjectors.empty());
}

TEST_F(ProjectorNodeTest, TheVolumeFollowsTheParentAndTheAlphaItsAttribute)
{
    BuiltGraph graph(spotlight({0}));
    ASSERT_TRUE(graph.built) << graph.data.error;
    graph.passes(1);
    const QuadShadow& projector = projectorOf(graph);
    // The volume is a unit cube around the parent's origin: translated by 2 and scaled by 4, x
    // runs from 2 - 2 = 0 to 2 + 2 = 4. Unscaled z reaches only 0.5.
    EXPECT_EQ(projector.box.min.x, 0.0f);
    EXPECT_EQ(projector.box.max.x, 4.0f);
    EXPECT_EQ(projector.box.max.y, 2.0f);
    EXPECT_EQ(projector.box.max.z, 0.5f);
    Vec3 corner;
    // The box's far corner must land on the far corner of the texture, at 1 in both directions.
    transformPoint3(corner, projector.textureMatrix, {4.0f, 2.0f, 0.5f});
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, 1.0f);
    EXPECT_FLOAT_EQ(corner.z, 0.5f);
    EXPECT_EQ(projector.opacity, 0.5f);
    EXPECT_EQ(projector.blendMode, 3);
    // No attribute sets this distance, so it is the value a projector gets by default.
    EXPECT_EQ(projector.maxDistance, 100000.0f);
    ASSERT_NE(projector.texture, nullptr) << "no texture named: a map of its own";
    EXPECT_EQ(projector.textureForQuad, projector.texture);
    EXPECT_EQ(projector.texture->width, 64);

    graph.set("spot", "textureAlpha", 0.25f);
    graph.set("rig", "translateX", 10.0f);
    graph.passes(1);
    EXPECT_EQ(projector.opacity, 0.25f);
    // The box follows the rig: 10 less the half width of 2 is 8.
    EXPECT_EQ(projector.box.min.x, 8.0f);
}

using EffectCellsTest = ProjectorNodeTest;

// The bolt and the trail take at most four cells of their definitions, skipping ids of no cell,
// and the graph's cells when it hands them new ones.
TEST_F(EffectCellsTest, TheBoltAndTheTrailStandInTheCellsTheyAreGiven)
{
    NodeGraphDescription d = storm();
    // One id of no cell sits between two good ones, so two cells remain, in listed order: 2, then
    // 0.
    d.nodes[4].cells = {2, 0xFFFF, 0};
    NodeDescription trail = graphNode("polyTrail", "trail");
    trail.cells = {1};
    d.nodes.push_back(trail);
    BuiltGraph graph(d);
    ASSERT_TRUE(graph.built) << graph.data.error;
    const Lightning& bolt = boltOf(graph);
    ASSERT_EQ(bolt.cellCount, 2);
    EXPECT_EQ(bolt.cells[0], &cell(2));
    EXPECT_EQ(bolt.cells[1], &cell(0));
    EXPECT_TRUE(cell(2).contains(&bolt));
    // This local hides the function swoosh for the rest of the test.
    const PolyTrail& swoosh = trailOf(graph);
    ASSERT_EQ(swoosh.cellCount, 1);
    EXPECT_EQ(swoosh.cells[0], &cell(1));

    CellIdList moved;
    moved.add(1);
    // Cells handed to the graph replace those of the definitions at once, without a pass. The bolt
    // must also leave its old cells, or cell 2 would go on listing it.
    graph.graph.setCells(moved);
    ASSERT_EQ(bolt.cellCount, 1);
    EXPECT_EQ(bolt.cells[0], &cell(1));
    EXPECT_FALSE(cell(2).contains(&bolt));
    EXPECT_EQ(swoosh.cells[0], &cell(1));
}

// Allocations that fail one after another: the n-th and every later one gets no block.
class FailingAllocator final : public Allocator {
public:
    explicit FailingAllocator(int granted) : left(granted) {}
    // Tagged requests draw on the same allowance as plain ones, so the count covers both ways of
    // asking.
    void* allocateTagged(u32 size, u32, u32) override { return allocate(size); }
    void* allocate(u32 size) override
    {
        // The counter is tested before it drops: with 2 granted, the first two calls get a block
        // and the third finds 0 and is refused. With 0 granted the very first call fails.
        return left-- > 0 ? defaultHeapAllocators[0].allocate(size) : nullptr;
    }
    // Releasing gives no allowance back, so once the allocator has refused it keeps refusing.
    void release(void* block) override { defaultHeapAllocators[0].release(block); }
    int left;
};

// Enough nodes of the type that their objects spill out of the node arena's first block: at some
// point every node exists and an object finds no memory. The build fails there, and clearing the
// graph takes down what was made.
TEST(RenderObjectNodes, AnObjectWithoutMemoryFailsTheBuild)
{
    installNodeTypes();
    for (const char* type : {"lightning", "lightningLocator", "polyTrail", "projector"}) {
        NodeGraphDescription d;
        for (int i = 0; i < 300; ++i)
            d.nodes.push_back(graphNode(type, ("n" + std::to_string(i)).c_str()));
        GraphResource data(d);
        ASSERT_EQ(data.error, "");
        bool objectRefused = false;
        // The allowance grows by one per round, which moves the point of failure through the build
        // until it falls on an object. Each round uses a fresh scheduler, allocator and graph, so
        // nothing carries over.
        for (int granted = 0; granted < 40 && !objectRefused; ++granted) {
            Scheduler scheduler;
            FailingAllocator allocator(granted);
            // Declared after the allocator and therefore destroyed before it, since the graph's
            // blocks go back through it.
            NodeGraph graph(&scheduler, 4);
            const bool built = graph.build(allocator, data.resource(), nullptr, CellIdList(), nullptr);
            // A failed build alone proves little, as a node may have been refused. Only when all
            // 300 nodes are counted must the missing memory have been an object's.
            objectRefused = !built && graph.nodeCount() == d.nodes.size();
            // Clearing runs after failed builds too, where some nodes have their object and others
            // do not.
            graph.clear();
        }
        EXPECT_TRUE(objectRefused) << type;
    }
}

// Gives write access to a record inside the written resource. The cast is unchecked: T must be the
// definition type of node i, or the write lands in the wrong field.
template <typename T> T& record(GraphResource& data, u32 i)
{
    return reinterpret_cast<T&>(*data.resource()->nodes.get()[i].get());
}

TEST(RenderObjectNodes, TheLoadCheckHoldsListsMaterialsAndAttractorsToTheGraph)
{
    installNodeTypes();
    NodeGraphDescription d = storm();
    d.nodes[4].cells = {0, 1};
    NodeDescription trail = graphNode("polyTrail", "trail");
    trail.shaderStages = 1;
    trail.cells = {3};
    NodeDescription spot = graphNode("projector", "spot");
    spot.texture = "textures/spot";
    spot.cells = {0};
    d.nodes.push_back(trail);
    d.nodes.push_back(spot);
    // storm() fills 0 to 4 and the two nodes pushed above follow as 5 and 6. As constants they can
    // be used in the lambdas without a capture, which lets those convert to plain function
    // pointers.
    const u32 kPost = 0, kBolt = 4, kTrail = 5, kSpot = 6;
    struct Case {
        const char* what;
        // Changes the written bytes, not the description, because the writer would refuse or
        // correctly place most of these values itself.
        void (*spoil)(GraphResource&);
        const char* reason;
    };
    const Case cases[] = {
        {"an attractor naming the transform",
         [](GraphResource& g) {
             // The stored list holds node indices, so the second entry, near, now points at node
             // 0, the transform. The index is in range, and only a check of the node's type can
             // catch it.
             const_cast<s32&>(record<LightningDefinition>(g, kBolt).attractors.get()[1]) = s32(kPost);
         },
         "node 4 (\"lightning\"): its attractor 1, node 0, is no lightningLocator node"},
        {"an attractor past the graph",
         [](GraphResource& g) {
             // Far beyond the seven nodes, so the index has to be checked before the node is
             // looked at.
             const_cast<s32&>(record<LightningDefinition>(g, kBolt).attractors.get()[0]) = 70000;
         },
         "its attractor 0, node 70000, is no lightningLocator node"},
        {"an attractor list running off the graph",
         [](GraphResource& g) { record<LightningDefinition>(g, kBolt).attractorCount = 1 << 28; },
         "attractor indices lie outside the graph"},
        {"a negative attractor count",
         [](GraphResource& g) { record<LightningDefinition>(g, kBolt).attractorCount = -1; },
         "an attractor count of -1"},
        {"a bolt's cell list running off the graph",
         [](GraphResource& g) { record<LightningDefinition>(g, kBolt).cells.offset = 0x100000; },
         "its 2 cell ids lie outside the graph"},
        {"a bolt's material outside the graph",
         [](GraphResource& g) { record<LightningDefinition>(g, kBolt).material.offset = -0x100000; },
         "its material lies outside the graph"},
        {"a trail's material with stages past the graph",
         [](GraphResource& g) {
             // The material itself stays in place and only its layer count is inflated, so the
             // check must follow it to its stages and not stop at the record.
             record<PolyTrailDefinition>(g, kTrail).material.get()->layerCount = 1 << 20;
         },
         "its material's stages or textures lie outside the graph"},
        {"a negative trail cell count",
         [](GraphResource& g) { record<PolyTrailDefinition>(g, kTrail).cellCount = -3; },
         "node 5 (\"polyTrail\"): a cell count of -3"},
        {"a projector's cell count past the graph",
         [](GraphResource& g) { record<ProjectorDefinition>(g, kSpot).cellCount = 1 << 30; },
         "cell ids lie outside the graph"},
        {"a projector's texture name running off the graph",
         [](GraphResource& g) { record<ProjectorDefinition>(g, kSpot).texture.offset = 0x100000; },
         "node 6 (\"projector\"): its texture name lies outside the graph"},
    };
    expectGraphRefusals(d, cases);
}

TEST(RenderObjectNodes, TheWriterRefusesReferencesItCannotPlace)
{
    installNodeTypes();
    const struct {
        const char* what;
        void (*spoil)(NodeGraphDescription&);
        const char* error;
    } cases[] = {
        {"an attractor that is no lightningLocator",
         [](NodeGraphDescription& d) { d.nodes[4].attractors = {"post"}; },
         "node bolt: no lightningLocator node post"},
        {"a material of its own and a shader node's",
         [](NodeGraphDescription& d) { d.nodes[4].material = "post"; },
         "node bolt: a material of its own or a shader node's, not both"},
        {"a material node that is no shader",
         [](NodeGraphDescription& d) {
             // With its own stages gone, the bolt passes the refusal in the row above, and the
             // lookup of the named node is what fails. Without this line the error would again be
             // the one about two materials.
             d.nodes[4].shaderStages = -1;
             d.nodes[4].material = "post";
         },
         "node bolt: no shader node post"},
        {"a material of a shader node without a record",
         [](NodeGraphDescription& d) {
             d.nodes[4].shaderStages = -1;
             d.nodes[4].material = "tip";
             // tip is a shader node but has no stages set, so it exists by name yet offers nothing
             // to bind.
             d.nodes.push_back(graphNode("shader", "tip"));
         },
         "node bolt: shader node tip has no record"},
        {"a material naming no node",
         [](NodeGraphDescription& d) {
             d.nodes[4].shaderStages = -1;
             d.nodes[4].material = "nowhere";
         },
         "node bolt: no shader node nowhere"},
    };
    for (const auto& c : cases) {
        // Each row spoils its own fresh copy, so no earlier change can cause a later refusal.
        NodeGraphDescription d = storm();
        c.spoil(d);
        resbuild::ResourceData out;
        std::string error;
        EXPECT_FALSE(resbuild::writeNodeGraph(d, out, error)) << c.what;
        // The whole message is compared, including the node's name, so rewording an error in the
        // writer means changing it here too.
        EXPECT_EQ(error, c.error) << c.what;
    }
}

} // namespace
