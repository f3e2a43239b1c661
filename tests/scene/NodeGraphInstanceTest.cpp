/*
 * Checks a playing instance of a node graph: how it binds to a resource, follows its owner or a
 * bone, passes inputs to its control node, unloads and lights its cells. Binding already places
 * the graph and fetches the first inputs; after that, changes of the owner arrive only when the
 * scheduler is ticked. The scene's list holds the instances, and each has to go before the
 * resource it was bound to. The fixture therefore keeps the resources itself and empties the list
 * first.
 */
#include "scene/NodeGraphInstance.h"

#include "core/GameSchedulers.h"
#include "tests/scene/GraphOwners.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/scene/SceneFixtures.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;
using scenetest::TestOwner;
using scenetest::translationOf;

// The name lookup flag decides whether a transform may be bound to a bone of the same name, so it
// is off unless a test asks for it.
NodeDescription child(const char* type, const char* name, const char* parent, bool nameLookup = false)
{
    NodeDescription node = graphNode(type, name);
    node.parent = parent;
    node.nameLookup = nameLookup;
    return node;
}

// A control node has one input and output pair to begin with, and extraPairs adds to that: a value
// of 1 gives two pairs.
NodeDescription control(const char* name, u32 extraPairs = 0)
{
    NodeDescription node = graphNode("testControl", name);
    node.repeats = extraPairs;
    return node;
}

class NodeGraphInstanceTest : public testing::Test {
protected:
    NodeGraphInstanceTest()
    {
        installNodeTypes();
        // The global scheduler points at this fixture's clock while a test runs, and is set back
        // to null before the clock is destroyed.
        gameScheduler = &clock;
    }
    ~NodeGraphInstanceTest() override
    {
        deleteAllInstances(scene.instances); // before the resources go
        gameScheduler = nullptr;
    }

    // A bound instance of the description on the effect allocator; the list owns it.
    NodeGraphInstance* play(const NodeGraphDescription& description, GraphOwner* owner = nullptr)
    {
        resources.push_back(std::make_unique<GraphResource>(description));
        EXPECT_TRUE(resources.back()->error.empty()) << resources.back()->error;
        auto* instance = new NodeGraphInstance(&clock);
        EXPECT_TRUE(instance->bind(resources.back()->resource(), CellIdList(), owner,
                                   defaultHeapAllocators[1], nullptr));
        return instance;
    }

    // Moves the clock on by one tick with a step of 1. Instances take in what a test has changed
    // on their owner during this run.
    void tick() { clock.run(clock.currentTick + 1, 1.0f); }

    Scheduler clock;
    std::vector<std::unique_ptr<GraphResource>> resources; // outlive the scene's instances
    scenetest::SceneContextScope scene;
};

TEST_F(NodeGraphInstanceTest, BindingNothingRequestsUnloadAndStaysListed)
{
    auto* instance = new NodeGraphInstance(&clock);
    // Failing to bind marks the instance dead and leaves it out of the scheduler, but does not
    // delete it. It is still in the scene's list, so the test must not delete it as a stray.
    EXPECT_FALSE(instance->bind(nullptr, CellIdList(), nullptr, defaultHeapAllocators[1], nullptr));
    EXPECT_TRUE(instance->isDead());
    EXPECT_FALSE(instance->isQueued());
    ASSERT_EQ(scene.instances.size(), 1u);
    EXPECT_EQ(scene.instances[0], instance);
}

TEST_F(NodeGraphInstanceTest, RootTransformsFollowTheOwnerAndKeepTheLastPlaceWhenItGoes)
{
    NodeGraphDescription description;
    description.nodes = {graphNode("transform", "root", {{"translateZ", 1.0f}}),
                         child("transform", "arm", "root")};
    auto owner = std::make_unique<TestOwner>();
    // The owner is moved before binding, so the first placement can be checked without a tick: 5
    // along x from the owner, 1 along z from the root node.
    owner->moveTo(5, 0, 0);
    NodeGraphInstance* instance = play(description, owner.get());
    auto* root = instance->findNodeByName("root")->asTransform();
    auto* arm = instance->findNodeByName("arm")->asTransform();
    // Only a transform without a parent transform hangs on the instance's placement. If the arm
    // did so too, it would miss the root's own offset.
    EXPECT_EQ(root->parentGroup, &instance->placement);
    EXPECT_EQ(arm->parentGroup, &root->group) << "a transform under another stays there";
    EXPECT_TRUE(scenetest::near(translationOf(root->group.worldMatrix), {5, 0, 1}));

    owner->moveTo(7, 1, 0);
    tick();
    // The owner's (7, 1, 0) and the root's offset of 1 along z give (7, 1, 1). The arm has no
    // offset of its own and lands on the same point.
    EXPECT_TRUE(scenetest::near(translationOf(root->group.worldMatrix), {7, 1, 1}));
    EXPECT_TRUE(scenetest::near(translationOf(arm->group.worldMatrix), {7, 1, 1}));

    // Destroying the owner clears the link in the instance, so the next tick has no owner to read
    // and keeps the last placement.
    owner.reset();
    EXPECT_EQ(instance->owner(), nullptr);
    tick();
    EXPECT_TRUE(scenetest::near(translationOf(instance->getMatrix()), {7, 1, 0}));
    EXPECT_FALSE(instance->isDead()) << "without the owner-lost flag it plays on";
}

TEST_F(NodeGraphInstanceTest, AttachedToABoneItAppliesTheBoneInTheOwnersFrame)
{
    NodeGraphDescription description;
    description.nodes = {graphNode("transform", "root")};
    TestOwner owner;
    owner.moveTo(7, 1, 0);
    // A bone is found in two steps: its name gives an id, and the id gives the snapshot with its
    // placement.
    owner.bones["hand"] = 3;
    owner.snapshots[3] = scenetest::translationSnapshot(0, 0, 2);
    owner.bones["belt"] = 4;
    owner.snapshots[4] = scenetest::translationSnapshot(0, 0, 9);
    // The snapshot has an offset of 9 but no matrix. If the offset were used anyway, the z checked
    // below would be 9 instead of 0.
    owner.snapshots[4].hasMatrix = 0;
    NodeGraphInstance* instance = play(description, &owner);

    instance->attachToBone("hand");
    EXPECT_EQ(instance->boneId, 3u);
    tick();
    // The bone's offset is added in the owner's frame: (7, 1, 0) and (0, 0, 2) give (7, 1, 2).
    EXPECT_TRUE(scenetest::near(translationOf(instance->getMatrix()), {7, 1, 2}));

    instance->attachToBone("belt"); // its snapshot has no matrix: the owner's alone
    tick();
    EXPECT_TRUE(scenetest::near(translationOf(instance->getMatrix()), {7, 1, 0}));

    // The same owner is linked again, and that alone is enough to drop the bone. A caller who
    // wants to keep it has to attach again afterwards.
    instance->linkOwner(&owner);
    EXPECT_EQ(instance->boneId, 0u) << "relinking clears the bone";
}

TEST_F(NodeGraphInstanceTest, NamedTransformsTakeTheirBonesPlacement)
{
    NodeGraphDescription description;
    // Both children share their names with bones of the owner, but only m_arm may be looked up by
    // name.
    description.nodes = {graphNode("transform", "root"), child("transform", "m_arm", "root", true),
                         child("transform", "m_leg", "root")};
    TestOwner owner;
    owner.bones["m_arm"] = 4;
    owner.bones["m_leg"] = 5;
    owner.snapshots[4] = scenetest::translationSnapshot(1, 2, 3);
    owner.snapshots[4].attributesValid = 1;
    owner.snapshots[5] = scenetest::translationSnapshot(9, 9, 9);
    // Both snapshots are marked valid, so m_leg staying at zero comes from its missing lookup flag
    // and not from its data.
    owner.snapshots[5].attributesValid = 1;
    NodeGraphInstance* instance = play(description, &owner);

    ASSERT_EQ(instance->boneBindings.size(), 1u) << "only transforms that may be found by name";
    EXPECT_EQ(instance->boneBindings[0].bone, 4u);
    tick();
    EXPECT_TRUE(scenetest::near(instance->findNodeByName("m_arm")->asTransform()->translate(), {1, 2, 3}));
    EXPECT_TRUE(scenetest::near(instance->findNodeByName("m_leg")->asTransform()->translate(), {0, 0, 0}));

    // Without an owner the binding stays in the list and only its bone id goes to 0, so a later
    // link can look the bone up again by name.
    instance->linkOwner(nullptr);
    EXPECT_EQ(instance->boneBindings[0].bone, 0u);
}

TEST_F(NodeGraphInstanceTest, TheLaterControlNodeWinsAndTakesTheOwnersInputs)
{
    NodeGraphDescription description;
    // Two control nodes with a transform between them: the instance settles on the one that comes
    // last.
    description.nodes = {control("first"), graphNode("transform", "root"), control("second", 1)};
    TestOwner owner;
    // The owner offers three values, but the node has two inputs, so the 5 must not reach the slot
    // after them.
    owner.inputs = {3.0f, 4.0f, 5.0f};
    NodeGraphInstance* instance = play(description, &owner);
    Node* second = instance->findNodeByName("second");
    ASSERT_EQ(instance->controlNode(), second);
    ASSERT_EQ(instance->effectInputs.size(), 2u) << "two pairs: two inputs";
    // No tick has run yet: binding itself brought in the first inputs.
    EXPECT_EQ(second->values[4], 3.0f);
    EXPECT_EQ(second->values[5], 4.0f);
    EXPECT_EQ(second->values[6], 0.0f) << "outputs are not inputs";
    owner.inputs = {6.0f, 7.0f};
    tick();
    EXPECT_EQ(second->values[4], 6.0f);
    EXPECT_EQ(second->values[5], 7.0f);
}

TEST_F(NodeGraphInstanceTest, UnloadRequestsWindDownThroughTheControlOrStopAtTheNextTick)
{
    NodeGraphDescription plain;
    plain.nodes = {graphNode("transform", "root")};
    NodeGraphDescription controlled;
    controlled.nodes = {control("ctl")};
    // The three cases are a graph without a control node, one with a control node that is asked,
    // and one with a control node that is forced.
    NodeGraphInstance* stopped = play(plain);
    NodeGraphInstance* windingDown = play(controlled);
    NodeGraphInstance* forced = play(controlled);

    stopped->requestUnload(false);
    windingDown->requestUnload(false);
    forced->requestUnload(true);
    Node* ctl = windingDown->controlNode();
    // A request that is not forced goes to the control node as an attribute, which is set to 1 and
    // marked dirty. The instance itself plays on, to let the graph wind down.
    EXPECT_EQ(ctl->values[NodeGraphInstance::kRequestUnload], 1.0f);
    EXPECT_NE(ctl->dirtyMask & dirtyBitOf(NodeGraphInstance::kRequestUnload), 0u);
    EXPECT_FALSE(windingDown->isDead());
    // A forced request passes the control node by, so its attribute stays at 0.
    EXPECT_EQ(forced->controlNode()->values[NodeGraphInstance::kRequestUnload], 0.0f);
    tick();
    // Without a control node there is nothing to wind down, so the plain request ends at this tick
    // just as the forced one does.
    EXPECT_FALSE(stopped->isQueued());
    EXPECT_FALSE(forced->isQueued());
    EXPECT_TRUE(windingDown->isQueued());
    EXPECT_TRUE(stopped->isDead() && forced->isDead());
}

TEST_F(NodeGraphInstanceTest, LosingTheOwnerRequestsUnloadWhenFlagged)
{
    NodeGraphDescription description;
    description.nodes = {graphNode("transform", "root")};
    auto owner = std::make_unique<TestOwner>();
    NodeGraphInstance* flagged = play(description, owner.get());
    NodeGraphInstance* plain = play(description, owner.get());
    // The flag is set on one of two instances that share an owner, so the other shows what happens
    // without it.
    flagged->flags |= NodeGraph::kUnloadWhenOwnerLost;
    tick();
    EXPECT_FALSE(flagged->isDead()) << "the owner is still there";
    owner.reset();
    tick();
    EXPECT_TRUE(flagged->isDead());
    // The flag is used up by the request, so the missing owner does not ask for the unload again
    // on later ticks.
    EXPECT_EQ(flagged->flags & NodeGraph::kUnloadWhenOwnerLost, 0u);
    EXPECT_FALSE(plain->isDead());
}

// Keeps the ids in the order given, which the light test relies on when it passes the same cells
// the other way round.
CellIdList cellsOf(std::initializer_list<u16> ids)
{
    CellIdList cells;
    for (u16 id : ids)
        cells.add(id);
    return cells;
}

// The graph's lights (ids 1 and 3; id 2 is no light's) enter the instance's cells, and a change
// of cells references the new cells before releasing the old: a cell that stays keeps its lights
// without a change its members would hear of.
TEST_F(NodeGraphInstanceTest, LightsFollowTheCellsAndACellThatStaysKeepsThem)
{
    NodeDescription lamp = graphNode("light", "lamp", {{"intensity", 75.0f}, {"colorG", 1.0f}});
    lamp.lightKind = kLightKindPoint;
    lamp.lightId = 1;
    NodeDescription torch = lamp;
    torch.name = "torch";
    torch.lightId = 3;
    NodeGraphDescription description;
    description.nodes = {lamp, torch};
    scenetest::LevelBlock level{
        {scenetest::namedCell("hall"), scenetest::namedCell("yard"), scenetest::namedCell("gate")}, {}};
    zym::World world;
    world.init(level.definition(), 0);
    scene.cellTable = &world;
    zym::Cell* hall = world.getCellById(0);
    zym::Cell* yard = world.getCellById(1);
    zym::Cell* gate = world.getCellById(2);

    resources.push_back(std::make_unique<GraphResource>(description));
    ASSERT_TRUE(resources.back()->error.empty()) << resources.back()->error;
    auto* instance = new NodeGraphInstance(&clock);
    ASSERT_TRUE(
        instance->bind(resources.back()->resource(), cellsOf({0, 1}), nullptr, defaultHeapAllocators[1], nullptr));
    // The lights are kept by id, so the count is the highest id plus one: ids 1 and 3 give four
    // entries, of which 0 and 2 are empty.
    ASSERT_EQ(instance->lightCount, 4u);
    EXPECT_TRUE(hall->hasChangedLights() && yard->hasChangedLights());
    EXPECT_FALSE(gate->hasChangedLights());
    // Settling clears the mark left by binding, so the checks below see only what setCells
    // changes.
    for (zym::Cell* cell : {hall, yard})
        cell->settleChangedLights(); // would read the null entry's light, had it been added

    // The same two cells in another order. The lights are not touched, but the instance takes over
    // the new order, so its first id becomes 1.
    instance->setCells(cellsOf({1, 0}));
    EXPECT_FALSE(hall->hasChangedLights() || yard->hasChangedLights()) << "the same cells keep their lights";
    EXPECT_EQ(instance->cells.ids[0], 1);

    // Cell 0 leaves, cell 1 stays and cell 2 is new, so only the hall and the gate may report a
    // change.
    instance->setCells(cellsOf({1, 2}));
    EXPECT_TRUE(hall->hasChangedLights()) << "the hall lost its lights";
    EXPECT_FALSE(yard->hasChangedLights());
    EXPECT_TRUE(gate->hasChangedLights());
    // The instance is deleted here and not left to the fixture, because its lights are still in
    // cells of a world that ends with this test. The scene's table is dropped only after that, so
    // the deletion can still find the cells.
    delete instance;
    scene.cellTable = nullptr;
}

TEST_F(NodeGraphInstanceTest, TheListOwnsEveryInstanceAndADeletedOneLeavesIt)
{
    NodeGraphDescription description;
    description.nodes = {graphNode("transform", "root")};
    NodeGraphInstance* a = play(description);
    NodeGraphInstance* b = play(description);
    NodeGraphInstance* c = play(description);
    EXPECT_EQ(scene.instances, (std::vector<NodeGraphInstance*>{a, b, c}));
    // Taking out the middle one closes the gap and leaves the others in order.
    delete b;
    EXPECT_EQ(scene.instances, (std::vector<NodeGraphInstance*>{a, c}));
    deleteAllInstances(scene.instances);
    EXPECT_TRUE(scene.instances.empty());
}

} // namespace
