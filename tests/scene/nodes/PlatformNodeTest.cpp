/*
 * Builds a platform "plate" under a transform "deck", drives it with messages, attribute changes
 * and ticks, and checks what reaches its outputs and the physics object it owns. Messages come
 * straight through onMessage, or through the object as a character would send them; a combiner
 * wired to an output shows what the rest of the graph sees and when. Ticks last half a second, so
 * expected velocities are twice the movement. The record tests read the written resource back and
 * then damage fields to check the refusals.
 */
#include "scene/nodes/PlatformNode.h"

#include "render/SurfaceShader.h"
#include "scene/AabbTree.h"
#include "scene/NodeGraphInstance.h"
#include "scene/ThingCategory.h"
#include "scene/draw/MeshPart.h"
#include "tests/scene/GraphOwners.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/scene/SceneFixtures.h"
#include "tests/support/NodeGraphs.h"
#include "tools/resbuild/LevelWriter.h"
#include "tools/resbuild/SurfaceShaderWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;
using resbuild::NodePlatformPartDescription;
using Values = std::vector<std::pair<std::string, f32>>;

std::vector<u8> shaderBytes(std::array<f32, 3> colour, u32 layers = 0)
{
    resbuild::SurfaceShaderDesc shader;
    shader.colour = colour;
    // The stages are left at their defaults; tests need their number, not their contents.
    shader.layers.resize(layers);
    return resbuild::writeSurfaceShader(shader).bytes();
}

// A part of one triangle with a material, in cell 0, lifted by 0.5.
NodePlatformPartDescription triangle(u32 materialLayers = 0)
{
    NodePlatformPartDescription part;
    // The lowest corner followed by the highest. With the lift of the matrix the plate fills z
    // from 0.5 to 0.6, which is why the influence test probes at 0.55.
    part.box = {-1, -1, 0, 1, 1, 0.1f};
    part.cells = {0};
    part.model.shader = shaderBytes({0.5f, 0.5f, 0.5f});
    part.model.vertices = resbuild::batchVertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}}, 0xFFFFFFFFu);
    part.model.vertexCount = 3;
    // An index must stay below vertexCount, here 3; the load check refuses a model that breaks
    // this.
    part.model.indices = {0, 1, 2};
    part.materials.push_back({shaderBytes({1, 0, 0}, materialLayers), 0.25f});
    // A matrix is given as pairs of element and value, here the single element 14.
    part.matrix = {{14, 0.5f}};
    return part;
}

// A transform "deck" with the platform "plate" under it, and whatever else the case adds.
NodeGraphDescription platformGraph(Values values = {}, s32 kind = 0, std::vector<NodeDescription> more = {})
{
    NodeGraphDescription description;
    // The order is fixed: the deck is node 0, the plate node 1, and the added nodes follow. Tests
    // rely on it when they use nodes[1] or record 1.
    description.nodes.push_back(graphNode("transform", "deck"));
    NodeDescription plate = graphNode("platform", "plate", std::move(values));
    plate.parent = "deck";
    plate.platformKind = kind;
    plate.categories = "thing";
    plate.touchCategories = "player";
    plate.platformParts = {triangle()};
    description.nodes.push_back(std::move(plate));
    for (NodeDescription& node : more)
        description.nodes.push_back(std::move(node));
    return description;
}

// A combiner that passes one input on, to watch what a platform output carries.
NodeDescription watcher(const char* name)
{
    NodeDescription node = graphNode("combiner", name);
    // A sum over a single input is that input, so the output repeats the wired value after the
    // combiner has run.
    node.combinerOperator = "plus";
    node.inputCount = 1;
    return node;
}

PlatformNode& platformOf(BuiltGraph& graph)
{
    // asPlatform gives the platform side of the node, which is cast down to the concrete class. It
    // must be a platform: there is no check here.
    return *static_cast<PlatformNode*>(graph["plate"]->asPlatform());
}

CollisionInfo collisionOf(BuiltGraph& graph)
{
    // Filled afresh on each call, so a test has to call again after a change instead of keeping
    // the old copy.
    CollisionInfo info;
    platformOf(graph).object()->getCollisionInfo(info);
    return info;
}

class PlatformNodes : public testing::Test {
protected:
    void SetUp() override
    {
        // The plates name their categories as text, so the names are registered before a graph is
        // built.
        ThingCategory::registerNames();
        // The two values have to stay reciprocal: 0.5 seconds a tick is 2 ticks a second.
        scheduler.secondsPerTick = 0.5f;
        scheduler.tickRate = 2.0f;
    }
    void tick(int count = 1)
    {
        // Runs the whole scheduler one tick on, so queued tasks such as the touch pulse get their
        // turn along with the graph.
        for (int i = 0; i < count; ++i)
            scheduler.run(scheduler.currentTick + 1, 1.0f);
    }
    Scheduler scheduler;
};

TEST_F(PlatformNodes, TheCollisionRecordFollowsSolidityPushAndKind)
{
    // Read the rows against 0xC000, the value with nothing set. Solid adds 0x50 and slippery 0x01.
    // Pushing adds 0x08. A platform that is not solid gets 0x20 as soon as it pushes, is of kind 3
    // or has its touch wired. So not solid and pushing gives 0xC000 + 0x20 + 0x08 = 0xC028.
    const struct {
        const char* what;
        Values values;
        s32 kind;
        bool touchWired;
        u32 flags;
    } cases[] = {
        {"not solid, pushing", {{"gameSolid", 0}, {"pushEnable", 1}}, 0, false, 0xC028},
        {"solid and slippery", {{"gameSolid", 1}, {"slippery", 1}}, 0, false, 0xC051},
        {"solid", {}, 0, false, 0xC050},
        {"neither solid nor pushing", {{"gameSolid", 0}}, 0, false, 0xC000},
        {"a contact trigger's type id", {{"gameSolid", 0}}, 3, false, 0xC020},
        {"a wired touch", {{"gameSolid", 0}}, 0, true, 0xC020},
    };
    for (const auto& c : cases) {
        NodeGraphDescription description = platformGraph(c.values, c.kind, {watcher("seen")});
        if (c.touchWired)
            description.connections.push_back(wire("plate.touch", "seen.inputs[0]"));
        BuiltGraph graph(description, &scheduler);
        ASSERT_TRUE(graph.built) << c.what;
        // The wired touch is known from link on; the record is rebuilt when an input changes.
        graph.set("plate", "pushRadial", 0.75f);
        graph.passes(1);
        const CollisionInfo info = collisionOf(graph);
        EXPECT_EQ(info.flags, c.flags) << c.what;
        // The platform kind travels in the owner id, so whoever reads the collision record can
        // tell a trigger from a plain platform.
        EXPECT_EQ(info.ownerId, c.kind) << c.what;
        EXPECT_EQ(platformOf(graph).object()->radialPush, 0.75f) << c.what;
    }
    BuiltGraph graph(platformGraph({{"gameSolid", 0}, {"pushEnable", 1}, {"pushX", 2}, {"pushZ", -1}}),
                     &scheduler);
    ASSERT_TRUE(graph.built);
    const CollisionInfo info = collisionOf(graph);
    EXPECT_EQ(info.localVelocity.x, 2.0f);
    EXPECT_EQ(info.localVelocity.z, -1.0f);
    graph.set("plate", "gameSolid", 1);
    graph.passes(1);
    // Solid and pushing is 0xC000 + 0x50 + 0x08; the 0x20 of the platform that was not solid has
    // to go.
    EXPECT_EQ(collisionOf(graph).flags, 0xC058u) << "made solid while running";
}

// Sends the events from a task of the character group, as characters report touches.
class EventSender final : public Task {
public:
    // Joins the character group so that touches arrive at the point of the tick where characters
    // run. The object is held by reference and must outlive the sender.
    EventSender(Scheduler& scheduler, PhysicsThing& object) : Task(&scheduler, SCHED_CRITTER), object(object)
    {}
    void run() override
    {
        for (zym::ThingEvent& event : events)
            object.notifyOwner(event);
        // Emptied after delivery, so a later run sends nothing a second time.
        events.clear();
    }
    void send(std::vector<zym::ThingEvent> batch)
    {
        // A batch that has not gone out yet would be replaced. Delivery waits for the next tick,
        // so the caller has to run one.
        events = std::move(batch);
        scheduleAt(scheduler->nextTick);
    }

private:
    PhysicsThing& object;
    std::vector<zym::ThingEvent> events;
};

TEST_F(PlatformNodes, TwoTouchesInOneTickPulseTouchForExactlyOneTick)
{
    NodeGraphDescription description = platformGraph({}, 0, {watcher("seen")});
    description.connections.push_back(wire("plate.touch", "seen.inputs[0]"));
    BuiltGraph graph(description, &scheduler);
    ASSERT_TRUE(graph.built);
    tick();
    zym::Thing player(nullptr), stranger(nullptr);
    player.setCategories(kCategoryPlayer);
    stranger.setCategories(kCategoryThing);
    EventSender sender(scheduler, *platformOf(graph).object());

    sender.send({{kPlatformTouched, &stranger, {0, 0, 0}, nullptr}});
    // The first tick delivers the event and the second lets the graph see it. By then even a
    // counted touch would be back at 0 on the plate, so the check of the combiner is the one that
    // would notice it.
    tick(2);
    EXPECT_EQ(graph.value("plate", "touch"), 0.0f) << "a stranger's touch counts for nothing";
    EXPECT_EQ(graph.value("seen", "output"), 0.0f);

    // Two touches in one batch must not lengthen or repeat the pulse.
    sender.send(
        {{kPlatformTouched, &player, {0, 0, 0}, nullptr}, {kPlatformTouched, &player, {0, 0, 0}, nullptr}});
    std::vector<f32> touch, seen;
    for (int i = 0; i < 4; ++i) {
        tick();
        touch.push_back(graph.value("plate", "touch"));
        seen.push_back(graph.value("seen", "output"));
    }
    // The touch arrives after the graph's pass of the first tick, so the combiner still reads 0
    // there. In the second tick the pass carries the 1 across, and the pulse task then puts the
    // output back to 0. Clearing it earlier would hide the touch from the graph.
    EXPECT_EQ(touch, (std::vector<f32>{1, 0, 0, 0}));
    EXPECT_EQ(seen, (std::vector<f32>{0, 1, 0, 0})) << "the graph sees the pulse in one pass";
    // The pulse task does not stay in the queue once the output has dropped.
    EXPECT_FALSE(platformOf(graph).pulse.isQueued());
}

TEST_F(PlatformNodes, AParkedGraphHoldsThePulseUntilItIsTakenAgain)
{
    BuiltGraph graph(platformGraph(), &scheduler);
    ASSERT_TRUE(graph.built);
    tick();
    zym::Thing player(nullptr);
    player.setCategories(kCategoryPlayer);
    zym::ThingEvent touch{kPlatformTouched, &player, {0, 0, 0}, nullptr};
    // Sent directly, with no tick after it, so the pulse is still pending when the graph is parked
    // on the next line.
    platformOf(graph).onMessage(touch);
    graph.graph.resetNodes();
    tick(3);
    EXPECT_EQ(graph.value("plate", "touch"), 1.0f) << "no pulse task while parked";
    graph.graph.restart();
    // One tick after the restart is enough: the pulse that was held back is taken up again and
    // ends.
    tick();
    EXPECT_EQ(graph.value("plate", "touch"), 0.0f);
}

// Characters report touches with the influence sum they make every tick at their position; a
// platform whose touch is wired answers it and hears of the contact.
TEST_F(PlatformNodes, ACharacterInsideThePlatformTouchesItThroughItsInfluenceSum)
{
    scenetest::ensureScratchArea();
    scenetest::SceneContextScope scene;
    AabbTree tree;
    // The scene gets its tree before the graphs are built, because the platform's object has to be
    // in it for the character's sum to find it. Tree and scene are declared first so that they
    // outlive the graphs.
    scene.collisionTree = &tree;
    const struct {
        const char* what;
        bool wired;
        Vec3 at;
        f32 touch;
    } cases[] = {
        {"on the plate", true, {0.5f, 0.5f, 0.55f}, 1.0f},
        {"beside the plate", true, {3, 0, 0.55f}, 0.0f},
        {"touch not wired", false, {0.5f, 0.5f, 0.55f}, 0.0f},
    };
    for (const auto& c : cases) {
        NodeGraphDescription description = platformGraph({{"gameSolid", 0}}, 0, {watcher("seen")});
        if (c.wired)
            description.connections.push_back(wire("plate.touch", "seen.inputs[0]"));
        BuiltGraph graph(description, &scheduler);
        ASSERT_TRUE(graph.built) << c.what;
        tick();
        zym::Thing player(&tree);
        player.setCategories(kCategoryPlayer);
        zym::sumInfluences(tree, c.at, &player, nullptr, true);
        // Read without another tick: the sum delivers the contact while it runs, and a tick would
        // let the pulse drop again.
        EXPECT_EQ(graph.value("plate", "touch"), c.touch) << c.what;
    }
}

TEST_F(PlatformNodes, MessagesWriteTheOutputs)
{
    NodeGraphDescription description = platformGraph({{"joystickEnable", 1}}, 0, {watcher("seen")});
    description.connections.push_back(wire("plate.joystickX", "seen.inputs[0]"));
    BuiltGraph graph(description, &scheduler);
    ASSERT_TRUE(graph.built);
    PlatformNode& plate = platformOf(graph);
    zym::InfluenceSum sum;
    sum.reset();
    // The fourth game output travels as the bits of a float in the sum's word, so 4.0 is stored by
    // its bit pattern and not as the integer 4.
    sum.word = std::bit_cast<u32>(4.0f);
    // The rows run in order on one plate. The button counts as pressed when its pressure is above
    // 0, and the joystick's third component holds the bits of an integer flag. Kind 7 in the last
    // row must change nothing, so it expects the values left by the rows before it.
    const struct {
        zym::ThingEvent event;
        Values expected;
    } cases[] = {
        {{kPlatformActionButton, nullptr, {0.5f, 0, 0}, nullptr},
         {{"actionButton", 1}, {"actionButtonPressure", 0.5f}}},
        {{kPlatformActionButton, nullptr, {0, 0, 0}, nullptr},
         {{"actionButton", 0}, {"actionButtonPressure", 0}}},
        {{kPlatformJoystick, nullptr, {0.25f, -0.5f, std::bit_cast<f32>(1u)}, nullptr},
         {{"joystickOn", 1}, {"joystickX", 0.25f}, {"joystickY", -0.5f}}},
        {{kPlatformGameOutput, nullptr, {1, 2, 3}, &sum},
         {{"gameOutX", 1}, {"gameOutY", 2}, {"gameOutZ", 3}, {"gameOutW", 4}}},
        {{7, nullptr, {9, 9, 9}, nullptr}, {{"gameOutX", 1}, {"actionButtonPressure", 0}}},
    };
    for (const auto& c : cases) {
        // onMessage takes an event it may change, so it gets a copy of the constant row.
        zym::ThingEvent event = c.event;
        plate.onMessage(event);
        for (const auto& [attribute, value] : c.expected)
            EXPECT_EQ(graph.value("plate", attribute.c_str()), value) << event.kind << " " << attribute;
    }
    graph.passes(1);
    EXPECT_EQ(graph.value("seen", "output"), 0.25f) << "the write marked the node for the pass";
}

TEST_F(PlatformNodes, OnlyWiredOutputsAskTheirMessages)
{
    const struct {
        const char* from;
        u16 messages;
        bool whacks;
    } cases[] = {
        {nullptr, 0, false},
        {"plate.whack", 0, true},
        {"plate.actionButtonPressure", kPlatformUsesActionButton, false},
        {"plate.joystickOn", kPlatformUsesJoystick, false},
        {"plate.touch", kPlatformUsesTouch, false},
    };
    for (const auto& c : cases) {
        NodeGraphDescription description = platformGraph({}, 0, {watcher("seen")});
        // The first row has no output name. It is tested here and again for the label below, since
        // a null pointer must not be made into a string.
        if (c.from)
            description.connections.push_back(wire(c.from, "seen.inputs[0]"));
        BuiltGraph graph(description, &scheduler);
        ASSERT_TRUE(graph.built);
        const PhysicsThing& object = *platformOf(graph).object();
        const std::string what = c.from ? c.from : "nothing wired";
        EXPECT_EQ(object.messageFlags, c.messages) << what;
        EXPECT_EQ((object.categories & kCategoryReportsWhacks) != 0, c.whacks) << what;
    }
}

TEST_F(PlatformNodes, SwitchingTheJoystickOffZeroesItsOutputsInTheSamePass)
{
    NodeGraphDescription description = platformGraph({{"joystickEnable", 1}}, 0, {watcher("seen")});
    description.connections.push_back(wire("plate.joystickY", "seen.inputs[0]"));
    BuiltGraph graph(description, &scheduler);
    ASSERT_TRUE(graph.built);
    PlatformNode& plate = platformOf(graph);
    zym::ThingEvent stick{kPlatformJoystick, nullptr, {0.5f, 0.75f, std::bit_cast<f32>(1u)}, nullptr};
    // Moves the stick first, so there are values other than 0 to clear.
    plate.onMessage(stick);
    graph.passes(1);
    ASSERT_EQ(graph.value("seen", "output"), 0.75f);

    graph.set("plate", "joystickEnable", 0);
    graph.passes(1);
    // joystickOn and joystickX are not wired, but they have to be cleared together with the wired
    // joystickY.
    for (const char* output : {"joystickOn", "joystickX", "joystickY"})
        EXPECT_EQ(graph.value("plate", output), 0.0f) << output;
    // The output is still wired, so the message depends on the wiring and on joystickEnable
    // together; setting the attribute back to 1 brings it back.
    EXPECT_EQ(plate.object()->messageFlags & kPlatformUsesJoystick, 0);

    graph.set("plate", "joystickEnable", 1);
    graph.passes(1);
    EXPECT_EQ(plate.object()->messageFlags & kPlatformUsesJoystick, kPlatformUsesJoystick);
}

TEST_F(PlatformNodes, APointOnAMovingPlatformIsCarriedAtItsVelocity)
{
    const struct {
        const char* what;
        Values move;
        Vec3 point;
        Vec3 velocity;
    } cases[] = {
        // Half-second ticks: 1 along x in one tick is 2 a second.
        {"sliding", {{"translateX", 1}}, {0, 0, 0}, {2, 0, 0}},
        {"rising", {{"translateZ", 0.25f}}, {3, 1, 0}, {0, 0, 0.5f}},
        // A quarter turn about z carries the point (1, 0) to (0, 1).
        {"turning", {{"rotateZ", 1.5707964f}}, {0, 1, 0}, {-2, 2, 0}},
    };
    for (const auto& c : cases) {
        BuiltGraph graph(platformGraph(), &scheduler);
        ASSERT_TRUE(graph.built) << c.what;
        // Gives the platform a first position at rest, so the next tick measures the move over
        // exactly one tick.
        tick();
        for (const auto& [attribute, value] : c.move)
            graph.set("deck", attribute.c_str(), value);
        tick();
        Vec3 velocity;
        platformOf(graph).object()->getPointVelocity(velocity, c.point);
        EXPECT_NEAR(velocity.x, c.velocity.x, 1e-4f) << c.what;
        EXPECT_NEAR(velocity.y, c.velocity.y, 1e-4f) << c.what;
        EXPECT_NEAR(velocity.z, c.velocity.z, 1e-4f) << c.what;
    }
}

TEST_F(PlatformNodes, TheObjectDiesWithTheNode)
{
    // Declared outside the block so that it can be asked about the object after the node and its
    // graph are gone.
    WeakObjectRef<PhysicsThing> object;
    {
        BuiltGraph graph(platformGraph(), &scheduler);
        ASSERT_TRUE(graph.built);
        object.set(platformOf(graph).object());
        ASSERT_FALSE(object.isTargetGone());
        EXPECT_EQ(platformOf(graph).groundType(), 0);
        graph.graph.clear();
    }
    EXPECT_TRUE(object.isTargetGone());
}

// An owner that draws the parts of its instance's platforms.
class PartHostOwner final : public scenetest::TestOwner, public PhysicsThingHost {
public:
    PhysicsThingHost* partHost() override { return this; }
    // The pointers are borrowed from the physics object, which has to take its parts out again
    // before it dies.
    void addPart(MeshPart& part) override { parts.push_back(&part); }
    void removePart(MeshPart& part) override { std::erase(parts, &part); }

    std::vector<MeshPart*> parts;
};

TEST_F(PlatformNodes, AnInstancesPlatformDrawsThroughItsOwnerAndAnswersTheInstance)
{
    installNodeTypes();
    NodeGraphDescription description = platformGraph();
    // Two parts, so that the order in which they reach the host is checked as well.
    description.nodes[1].platformParts = {triangle(), triangle()};
    GraphResource resource(description);
    ASSERT_EQ(resource.error, "");
    // The owner and the resource are declared ahead of the instance and are still alive when it is
    // deleted by hand, as the removal of the parts calls back into the owner.
    PartHostOwner owner;
    auto* instance = new NodeGraphInstance(&scheduler);
    ASSERT_TRUE(instance->bind(resource.resource(), CellIdList(), &owner, defaultHeapAllocators[1], nullptr));
    auto& plate = *static_cast<PlatformNode*>(instance->findNodeByName("plate")->asPlatform());
    PhysicsThing& object = *plate.object();
    EXPECT_EQ(owner.parts, (std::vector<MeshPart*>{&object.parts()[0], &object.parts()[1]}));
    EXPECT_EQ(object.host(), &owner);
    EXPECT_EQ(plate.getInstance(), instance);
    EXPECT_EQ(plate.owner.target(), &owner);
    // Deleted before the end of the test so that the owner's list can be checked after the object
    // has withdrawn its parts.
    delete instance;
    EXPECT_TRUE(owner.parts.empty()) << "the parts leave the host with the object";
}

TEST_F(PlatformNodes, APartTextureGoesIntoTheStageOfEveryMaterial)
{
    NodeGraphDescription description = platformGraph();
    // The first part's material has stages 0 and 1, the second's has stage 0 alone. Setting stage
    // 1 therefore covers a material that has the stage and one that does not.
    description.nodes[1].platformParts = {triangle(2), triangle(1)};
    BuiltGraph graph(description, &scheduler);
    ASSERT_TRUE(graph.built);
    PlatformNode& plate = platformOf(graph);
    const auto material = [&](int part) -> SurfaceShader& {
        // Looks into the graph's own records, so the test sees a texture written into the resource
        // itself. It reads the first material of the part.
        return *plate.platformDefinition().parts.get()[part].materials.get()[0].reference.get()->get();
    };
    // A texture record stands in the same memory as the graph, as resource data does.
    const u8* texture = graph.data.block + 64;
    plate.setPartTexture(1, texture);
    EXPECT_EQ(material(0).layer(1).textureRef.get(), texture);
    EXPECT_EQ(material(0).layer(0).textureRef.get(), nullptr) << "other stages keep theirs";
    EXPECT_EQ(material(1).layer(0).textureRef.get(), nullptr) << "a material without the stage is left";
    plate.setPartTexture(1, nullptr);
    EXPECT_TRUE(material(0).layer(1).textureRef.isNone());
}

// The writer and the load check

template <typename T> T& record(GraphResource& data, u32 i)
{
    // Record 0 is the deck and record 1 the plate. T has to match the node type, since nothing
    // checks it, and writes go straight into the graph's bytes.
    return reinterpret_cast<T&>(*data.resource()->nodes.get()[i].get());
}

TEST(PlatformRecord, TheWriterPutsPartsModelsMaterialsAndTextsInTheGraph)
{
    installNodeTypes();
    NodeGraphDescription description = platformGraph({}, 3);
    NodeDescription& plate = description.nodes[1];
    plate.secondWord = 0x1234;
    plate.configuration = "recur 1";
    NodePlatformPartDescription bare;
    bare.flags = kPartFlagged;
    bare.cells = {4, 5};
    // Given out of order on purpose: 0, 13, 12. The writer has to store the values by ascending
    // element, as 2, 3, -1, because the flag bits say which elements are present but not in what
    // order they were given.
    bare.matrix = {{0, 2.0f}, {13, -1.0f}, {12, 3.0f}};
    plate.platformParts.push_back(bare);
    GraphResource data(description);
    ASSERT_EQ(data.error, "");
    const PlatformDefinition& written = record<PlatformDefinition>(data, 1);
    EXPECT_STREQ(written.categories.get(), "thing");
    EXPECT_STREQ(written.touchCategories.get(), "player");
    EXPECT_STREQ(written.configuration.get(), "recur 1");
    EXPECT_EQ(written.kind, 3);
    EXPECT_EQ(written.secondWord, 0x1234u);
    ASSERT_EQ(written.partCount, 2);

    const MeshPartDescriptor& first = written.parts.get()[0];
    // One bit per stored element, above the part's other flags. Elements that are not stored take
    // no space in the value list, so a reader finds a value by counting the set bits below its
    // own.
    EXPECT_EQ(first.flags, 1u << (kPartMatrixShift + 14));
    EXPECT_EQ(first.matrixElements.get()[0], 0.5f);
    EXPECT_EQ(first.box[5], 0.1f);
    ASSERT_EQ(first.cellCount, 1);
    EXPECT_EQ(first.cellIds.get()[0], 0);
    const LevelModelRecord* model = first.model.get();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->geometry.indexCount, 3u);
    EXPECT_EQ(model->geometry.vertexCount, 3u);
    EXPECT_EQ(model->shader.get()->colour[0], 0.5f);
    ASSERT_EQ(first.materialCount, 1);
    EXPECT_EQ(first.materials.get()[0].value, 0.25f);
    // Two steps lead to the shader: the entry points to a reference, and the reference points to
    // the material.
    EXPECT_EQ(first.materials.get()[0].reference.get()->get()->colour[0], 1.0f);

    const MeshPartDescriptor& second = written.parts.get()[1];
    EXPECT_EQ(second.flags, kPartFlagged | (1u << 0 | 1u << 12 | 1u << 13) << kPartMatrixShift);
    const f32* elements = second.matrixElements.get();
    EXPECT_EQ(std::vector<f32>(elements, elements + 3), (std::vector<f32>{2.0f, 3.0f, -1.0f}))
        << "in element order";
    EXPECT_EQ(second.cellIds.get()[1], 5);
    EXPECT_TRUE(second.model.isNone());
    EXPECT_EQ(second.materialCount, 0);

    NodeGraphDescription bad = platformGraph();
    // A matrix has elements 0 to 15, so 16 is the first that the writer must refuse.
    bad.nodes[1].platformParts[0].matrix = {{16, 1.0f}};
    resbuild::ResourceData out;
    std::string error;
    EXPECT_FALSE(resbuild::writeNodeGraph(bad, out, error));
    EXPECT_NE(error.find("no element 16"), std::string::npos) << error;
}

MeshPartDescriptor& part(GraphResource& g)
{
    // The first part of the plate, made writable for the cases. It follows the record's own
    // pointers, so it must be called while the list of parts is still intact.
    return const_cast<MeshPartDescriptor&>(record<PlatformDefinition>(g, 1).parts.get()[0]);
}

TEST(PlatformRecord, TheLoadCheckRefusesWhatLiesOutsideTheGraph)
{
    installNodeTypes();
    const NodeGraphDescription d = platformGraph();
    const struct {
        const char* what;
        void (*spoil)(GraphResource&);
        const char* reason;
    } cases[] = {
        {"a negative part count", [](GraphResource& g) { record<PlatformDefinition>(g, 1).partCount = -1; },
         "its part count is negative"},
        {"a part count past the graph",
         [](GraphResource& g) { record<PlatformDefinition>(g, 1).partCount = 0x1000000; },
         "its parts lie outside the graph"},
        {"parts off the graph",
         [](GraphResource& g) { record<PlatformDefinition>(g, 1).parts.offset = 0x100000; },
         "its parts lie outside the graph"},
        {"a text off the graph",
         [](GraphResource& g) { record<PlatformDefinition>(g, 1).touchCategories.offset = -0x100000; },
         "a category text lies outside the graph"},
        {"a configuration off the graph",
         [](GraphResource& g) { record<PlatformDefinition>(g, 1).configuration.offset = 0x100000; },
         "its configuration text lies outside the graph"},
        {"cell ids off the graph", [](GraphResource& g) { part(g).cellIds.offset = 0x100000; },
         "a part's cell ids lie outside the graph"},
        {"a negative cell count", [](GraphResource& g) { part(g).cellCount = -3; },
         "a part's cell count is negative"},
        {"material entries off the graph", [](GraphResource& g) { part(g).materials.offset = -0x100000; },
         "a part's material entries lie outside the graph"},
        {"a material reference off the graph",
         [](GraphResource& g) {
             const_cast<MeshPartMaterialRecord*>(part(g).materials.get())[0].reference.offset = 0x100000;
         },
         "a part's material reference lies outside the graph"},
        {"a material with stages past the graph",
         [](GraphResource& g) { part(g).materials.get()[0].reference.get()->get()->layerCount = 1000; },
         "a part's material, its stages or textures lie outside the graph"},
        {"matrix values off the graph", [](GraphResource& g) { part(g).matrixElements.offset = 0x100000; },
         "a part's matrix values lie outside the graph"},
        {"more matrix values than the graph holds after them",
         [](GraphResource& g) {
             RelPtr<const f32>& field = part(g).matrixElements;
             // Counted from the field's own address, this leaves 8 bytes before the end, room for
             // two values. The flags set next ask for all 16, which is 64 bytes. The start of the
             // list is inside the graph, so the number of set bits has to enter the check.
             field.offset = s32(g.block + g.size - 8 - reinterpret_cast<u8*>(&field));
             part(g).flags |= 0xFFFF0000u;
         },
         "a part's matrix values lie outside the graph"},
        {"a model off the graph", [](GraphResource& g) { part(g).model.offset = 0x100000; },
         "a model record lies outside"},
        {"a model index past its vertices",
         [](GraphResource& g) { const_cast<u16*>(part(g).model.get()->geometry.indices.get())[1] = 9; },
         "a model's index is not below its vertex count"},
    };
    expectGraphRefusals(d, cases);
    // Only the first five cells and four materials are read.
    GraphResource data(d);
    // A count that is too large is cut down and accepted, unlike the negative one above, which is
    // refused.
    part(data).cellCount = 1000;
    EXPECT_EQ(checkNodeGraphResource(data.block, data.size), nullptr);
}

} // namespace
