/*
 * Builds small graphs holding an aiPath or a door, runs passes over them and compares attributes
 * and node fields with worked values. Path tests find a path by name and check its points, parent
 * frame and side axis. Door tests share a scheduler ticking sixty times a second: an input is set,
 * passes run, and the outputs are read afterwards. The sound tests put a loopback sound system
 * under the same door and read from its voices which slot was asked to play. The load checks
 * damage a field of a good graph and compare the reason for the refusal.
 */
#include "scene/nodes/PathAndDoorNodes.h"

#include "audio/SoundDefinition.h"
#include "audio/SoundSystem.h"
#include "audio/SoundVoices.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "scene/NodeGraph.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/SoundResourceWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeDoorSoundDescription;
using resbuild::NodeGraphDescription;
using Values = std::vector<std::pair<std::string, f32>>;

// Door times are given in ticks but kept in seconds, so a closeTime of 30 becomes 30 * kTick =
// 0.5.
constexpr f32 kTick = 1.0f / 60.0f;

NodeGraphDescription graphOf(std::vector<NodeDescription> nodes)
{
    NodeGraphDescription description;
    description.nodes = std::move(nodes);
    return description;
}

NodeDescription pathNode(const char* name, const char* pathName, std::vector<std::array<f32, 3>> points,
                         Values values = {}, const char* parent = "")
{
    NodeDescription node = graphNode("aiPath", name, std::move(values));
    node.pathName = pathName;
    node.points = std::move(points);
    node.parent = parent;
    return node;
}

// The tolerance is absolute and applies per component, which suits the small coordinates used
// here; much larger ones would need a wider one.
void expectPoint(const Vec3& p, f32 x, f32 y, f32 z, const std::string& what = "")
{
    EXPECT_NEAR(p.x, x, 1e-5f) << what;
    EXPECT_NEAR(p.y, y, 1e-5f) << what;
    EXPECT_NEAR(p.z, z, 1e-5f) << what;
}

// Views node record i of the built resource as a T. Nothing checks the type, so the caller must
// know which node stands at i. The reference points into the graph's own bytes, which is how the
// load-check cases damage a record in place.
template <typename T> T& record(GraphResource& data, u32 i)
{
    return reinterpret_cast<T&>(*data.resource()->nodes.get()[i].get());
}

// aiPath

TEST(AiPathNode, ThePathLeavesOutTheFirstRecordPoint)
{
    // The first point is a marker well away from the others: were it taken into the path, control
    // point 0 would read 9, 9, 9 instead of the origin. The cases take the first 0, 1, 2 or 5
    // points, and the path is to hold one fewer, but not below zero.
    const std::vector<std::array<f32, 3>> five = {{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    const struct {
        size_t points;
        s32 count;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 4}};
    for (const auto& c : cases) {
        const std::vector<std::array<f32, 3>> points(five.begin(), five.begin() + long(c.points));
        BuiltGraph graph(graphOf({pathNode("walk", "count walk", points)}));
        ASSERT_TRUE(graph.built) << c.points;
        AIPath* path = AIPath::findPath("count walk");
        // The path found by name is the node itself, seen through its AIPath base, so the node
        // pointer is cast to AiPathNode first and the comparison converts it to the base.
        ASSERT_EQ(path, static_cast<AiPathNode*>(graph["walk"])) << c.points;
        EXPECT_EQ(path->pointCount(), c.count) << c.points;
        // An empty path stays at the origin and never reads a point.
        const Vec3 start = path->evaluate(0.5f);
        if (c.count > 0) {
            Vec3 first;
            expectPoint(path->controlPoint(0, first), 0, 0, 0, "point 0 is record point 1");
        } else {
            expectPoint(start, 0, 0, 0, "an empty path");
        }
    }
    // The graph of each round ends with the loop body, which is also what lets the next round use
    // the same path name again.
    EXPECT_EQ(AIPath::findPath("count walk"), nullptr) << "a destroyed node withdraws its path";
}

TEST(AiPathNode, PointsFollowTheParentFrame)
{
    installNodeTypes();
    NodeDescription frame = graphNode("transform", "frame", {{"translateX", 5.0f}, {"translateZ", -2.0f}});
    BuiltGraph graph(
        graphOf({frame, pathNode("walk", "framed walk",
                                 {{0, 0, 0}, {1, 2, 3}, {2, 2, 3}, {3, 2, 3}, {4, 2, 3}}, {}, "frame")}));
    ASSERT_TRUE(graph.built);
    graph.passes(1);
    AIPath* path = AIPath::findPath("framed walk");
    ASSERT_NE(path, nullptr);
    Vec3 p;
    // Control point 0 is the record's second point: (1, 2, 3) moved by the frame's (5, 0, -2)
    // gives (6, 2, 1). Control point 3 is likewise (4, 2, 3) moved to (9, 2, 1).
    expectPoint(path->controlPoint(0, p), 6, 2, 1);
    expectPoint(path->controlPoint(3, p), 9, 2, 1);
    expectPoint(path->evaluate(1.0f), 9, 2, 1, "the curve's end");
}

TEST(AiPathNode, TheSideAxisPointsFromTheLocatorAcrossTheStartDirection)
{
    // The expected axis is the unit cross product of the start direction with the offset from the
    // locator to the path's start, less its part along the path. In the second case the offset is
    // (-4, -2, 0); without its x part it is (0, -2, 0), and x cross -y gives -z at length 1. A
    // zero direction or a zero offset leaves nothing to normalise, so the axis is to be zero.
    const struct {
        const char* what;
        Values locator;
        std::vector<std::array<f32, 3>> points;
        Vec3 side;
    } cases[] = {
        {"locator to the path's right",
         {{"localPositionY", -1.0f}},
         {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
         {0, 0, 1}},
        {"the offset along the path is taken out",
         {{"localPositionX", 4.0f}, {"localPositionY", 2.0f}},
         {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
         {0, 0, -1}},
        {"points that coincide give no axis",
         {{"localPositionY", -1.0f}},
         {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
         {0, 0, 0}},
        {"a locator on the path gives no axis",
         {},
         {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}},
         {0, 0, 0}},
    };
    for (const auto& c : cases) {
        BuiltGraph graph(graphOf({pathNode("walk", "side walk", c.points, c.locator)}));
        ASSERT_TRUE(graph.built) << c.what;
        const AiPathNode& node = *static_cast<AiPathNode*>(graph["walk"]);
        // The axis is read with no pass run, so it has to be ready once the graph is built.
        expectPoint(node.sideAxis, c.side.x, c.side.y, c.side.z, c.what);
    }
    BuiltGraph graph(graphOf({pathNode("walk", "side walk", cases[0].points, cases[0].locator)}));
    const AiPathNode& node = *static_cast<AiPathNode*>(graph["walk"]);
    // With the side axis (0, 0, 1) and the direction (1, 0, 0) the product is (0, 1, 0). Swapping
    // the operands would turn the sign.
    expectPoint(node.sideVector(Vec3{1, 0, 0}), 0, 1, 0, "side x direction");
}

TEST(AiPathNode, TheLoadCheckRefusesPointsAndNamesOutsideTheGraph)
{
    installNodeTypes();
    // The description stays as it is; the cases damage the written resource, so the same good
    // graph serves all of them.
    const NodeGraphDescription d = graphOf({pathNode("walk", "checked walk", {{0, 0, 0}, {1, 0, 0}})});
    const struct {
        const char* what;
        void (*spoil)(GraphResource&);
        const char* reason;
    } cases[] = {
        {"a point count past the graph",
         [](GraphResource& g) { record<AiPathDefinition>(g, 0).pointCount = 0x40000000u; },
         "its points lie outside the graph"},
        {"a point list off the graph",
         [](GraphResource& g) { record<AiPathDefinition>(g, 0).points.offset = 0x100000; },
         "its points lie outside the graph"},
        {"a name running off the graph",
         [](GraphResource& g) { record<AiPathDefinition>(g, 0).pathName.offset = -0x100000; },
         "its path name lies outside the graph"},
    };
    expectGraphRefusals(d, cases);
    // No points at all is an empty path, not a fault.
    GraphResource data(d);
    record<AiPathDefinition>(data, 0).pointCount = 0;
    EXPECT_EQ(checkNodeGraphResource(data.block, data.size), nullptr);
}

// door

// A door graph stepped one pass of 1/60 s at a time.
class Door : public testing::Test {
protected:
    // Both clocks get the same step, so the expected times hold whichever of the two the door
    // counts by.
    Door()
    {
        scheduler.secondsPerTick = kTick;
        scheduler.scaledSecondsPerTick = kTick;
    }

    BuiltGraph& door(Values values, std::vector<NodeDoorSoundDescription> sounds = {})
    {
        NodeDescription node = graphNode("door", "gate", std::move(values));
        node.doorSounds = std::move(sounds);
        // The new graph is complete before the assignment deletes the previous one, so when a test
        // calls this again two graphs exist for a moment on the same scheduler.
        graph = std::make_unique<BuiltGraph>(graphOf({node}), &scheduler);
        // An ASSERT would not compile here, since it returns without a value and this function
        // returns a reference.
        EXPECT_TRUE(graph->built);
        return *graph;
    }
    // Needs a graph from door(). The reference ends with that graph, so it must not be kept across
    // another door() call or a reset.
    DoorNode& node() const { return *static_cast<DoorNode*>((*graph)["gate"]); }
    f32 out(const char* attribute) const { return graph->value("gate", attribute); }
    void set(const char* attribute, f32 value) { graph->set("gate", attribute, value); }
    void pass(int count = 1) { graph->passes(count); }
    // Passes until the attribute reads the value, at most limit; the passes run.
    int passesUntil(const char* attribute, f32 value, int limit = 1000)
    {
        int passes = 0;
        // Equality is exact, which fits the flags that read 0 or 1. An attribute that already has
        // the value gives 0 passes. At the limit the loop gives up without failing the test, so
        // the caller has to check the count or the state afterwards.
        while (out(attribute) != value && passes < limit) {
            pass();
            ++passes;
        }
        return passes;
    }

    // Declared ahead of the graph so that it is destroyed after it: the graph keeps a pointer to
    // this scheduler.
    Scheduler scheduler;
    std::unique_ptr<BuiltGraph> graph;
};

TEST_F(Door, TimesAreCountedInTicksOfASixtiethOfASecond)
{
    // Durations are ticks / 60, so 120 becomes 2 seconds. The mode is cut towards zero: 1.9 gives
    // 1 and -2.7 gives -2. Negative and NaN times become 0, and a NaN mode becomes 0.
    const struct {
        f32 openTime, closeTime, autoCloseTime, autoClose;
        f32 open, close, delay;
        s32 mode;
    } cases[] = {
        {60, 30, 120, 2, 1.0f, 0.5f, 2.0f, 2},
        {0, 15, 0, 1.9f, 0.0f, 0.25f, 0.0f, 1},
        {6, 0, 3, -2.7f, 0.1f, 0.0f, 0.05f, -2},
        {-60, NAN, -1, NAN, 0.0f, 0.0f, 0.0f, 0}, // bad times are none
    };
    for (const auto& c : cases) {
        door({{"openTime", c.openTime},
              {"closeTime", c.closeTime},
              {"autoCloseTime", c.autoCloseTime},
              {"autoClose", c.autoClose}});
        pass();
        EXPECT_NEAR(node().openDuration, c.open, 1e-6f) << c.openTime;
        EXPECT_NEAR(node().closeDuration, c.close, 1e-6f) << c.closeTime;
        EXPECT_NEAR(node().autoCloseDelay, c.delay, 1e-6f) << c.autoCloseTime;
        EXPECT_EQ(node().autoCloseMode, c.mode) << c.autoClose;
        set("setOpen", 1);
        pass(10);
        // The position lives between -closeDuration and openDuration, and with both at 0 it has to
        // stay at 0. Comparisons with NaN are false, so a bad time leaking into the position would
        // fail here too.
        EXPECT_GE(node().position, -c.close) << c.openTime;
        EXPECT_LE(node().position, c.open) << c.openTime;
    }
}

TEST_F(Door, OpensFlipsToTheClosingRangeAndCloses)
{
    door({{"openTime", 60}, {"closeTime", 30}, {"setOpen", 1}});
    f32 last = -1.0f;
    int passes = 0;
    // timeOut runs from 0 to 1 over the opening. The cap of 100 passes ends the loop if the door
    // gets stuck, and the count checks below then report it.
    while (out("timeOut") < 1.0f && passes < 100) {
        pass();
        ++passes;
        EXPECT_GT(out("timeOut"), last) << passes;
        last = out("timeOut");
        if (out("timeOut") < 1.0f) {
            EXPECT_EQ(out("isOpening"), 1.0f) << passes;
            EXPECT_EQ(out("isClosed"), 0.0f) << passes;
        }
    }
    // One second is 60 passes, but a sum of 1/60 steps in floats may fall just short of 1 and need
    // one more.
    EXPECT_GE(passes, 60);
    EXPECT_LE(passes, 61);
    EXPECT_EQ(out("isOpen"), 1.0f);
    EXPECT_EQ(out("isOpening"), 0.0f);

    pass(); // the open door moves to the open end of the closing range
    EXPECT_EQ(out("timeOut"), -1.0f);
    // timeIn is the position in seconds and timeOut its fraction of the current range, so the open
    // end of a 30 tick closing reads -0.5 and -1.
    EXPECT_EQ(out("timeIn"), -0.5f);
    EXPECT_EQ(out("isOpen"), 1.0f);
    pass(5);
    EXPECT_EQ(out("timeOut"), -1.0f) << "an open door stays open while asked";

    set("setOpen", 0);
    passes = 0;
    // The closing starts at exactly -1, so the first pass after the release already has to move
    // the door.
    last = -1.0f;
    while (out("timeOut") < 0.0f && passes < 100) {
        pass();
        ++passes;
        EXPECT_GT(out("timeOut"), last) << passes;
        last = out("timeOut");
        if (out("timeOut") < 0.0f) {
            EXPECT_EQ(out("isClosing"), 1.0f) << passes;
        }
    }
    EXPECT_GE(passes, 30);
    EXPECT_LE(passes, 31);
    EXPECT_EQ(out("isClosed"), 1.0f);
    EXPECT_EQ(out("isClosing"), 0.0f);
    EXPECT_EQ(out("isOpen"), 0.0f);
    EXPECT_EQ(out("timeIn"), 0.0f);
}

TEST_F(Door, AReleaseHalfwayRunsTheDoorBackAlongTheOpeningRange)
{
    door({{"openTime", 60}, {"closeTime", 30}, {"setOpen", 1}});
    pass(30);
    EXPECT_NEAR(out("timeOut"), 0.5f, 1e-5f);
    set("setOpen", 0);
    pass();
    // Back along the opening range the door moves at the opening rate, one sixtieth a pass: 30/60
    // becomes 29/60, and 29 more passes shut it. At the closing rate half the way would take about
    // 15.
    EXPECT_NEAR(out("timeOut"), 29.0f / 60.0f, 1e-5f);
    EXPECT_EQ(out("isClosing"), 1.0f);
    EXPECT_EQ(out("isOpening"), 0.0f);
    EXPECT_GT(out("timeIn"), 0.0f) << "still on the opening side";
    EXPECT_EQ(passesUntil("isClosed", 1.0f), 29);
    EXPECT_EQ(out("timeOut"), 0.0f);
    EXPECT_EQ(out("isClosing"), 0.0f);

    // Asked again while closing from fully open, the door runs back towards open.
    set("setOpen", 1);
    passesUntil("isOpen", 1.0f);
    // This pass takes the flip to -1, so the ten passes counted after the release are all closing
    // steps.
    pass();
    set("setOpen", 0);
    pass(10);
    EXPECT_NEAR(out("timeOut"), -1.0f + 10.0f / 30.0f, 1e-4f);
    set("setOpen", 1);
    pass();
    EXPECT_NEAR(out("timeOut"), -1.0f + 9.0f / 30.0f, 1e-4f);
    EXPECT_EQ(out("isOpening"), 1.0f);
    // One step back left the door 9/30 from the open end, hence nine passes.
    EXPECT_EQ(passesUntil("isOpen", 1.0f), 9);
}

TEST_F(Door, ALockHoldsAClosedDoorOnly)
{
    door({{"openTime", 60}, {"closeTime", 30}, {"locked", 1}, {"setOpen", 1}});
    pass(100);
    EXPECT_EQ(out("isClosed"), 1.0f) << "a closed, locked door ignores setOpen";
    EXPECT_EQ(out("timeOut"), 0.0f);

    set("locked", 0);
    pass(20);
    EXPECT_EQ(out("isOpening"), 1.0f);
    set("locked", 1);
    // Twenty of the 60 opening passes are done, so 40 remain, with one to spare for rounding.
    const int rest = passesUntil("isOpen", 1.0f);
    EXPECT_GE(rest, 40);
    EXPECT_LE(rest, 41) << "a moving door is not stopped by the lock";
    set("setOpen", 0);
    // The lock is still on here: it does not keep the door from shutting, but from then on it
    // holds.
    passesUntil("isClosed", 1.0f);
    set("setOpen", 1);
    pass(50);
    EXPECT_EQ(out("isClosed"), 1.0f) << "once closed it stays closed while locked";
    set("locked", 0);
    // setOpen still reads 1 from before, so taking off the lock is enough to start the door
    // without a new request.
    pass();
    EXPECT_EQ(out("isOpening"), 1.0f);
}

TEST_F(Door, StopFreezesThePositionButStillWritesTheOutputs)
{
    door({{"openTime", 60}, {"closeTime", 30}, {"setOpen", 1}});
    pass(15);
    const f32 held = out("timeOut");
    set("stop", 1);
    graph->graph.findNodeByName("gate")->values[DoorNode::kIsOpening] = 0.0f; // overwritten on the pass
    pass(20);
    EXPECT_EQ(out("timeOut"), held);
    // The 0 was put straight into the value array, so the 1 read back can only come from the
    // stopped door writing its outputs anew.
    EXPECT_EQ(out("isOpening"), 1.0f);
    set("stop", 0);
    pass();
    EXPECT_GT(out("timeOut"), held);
}

TEST_F(Door, CloseAfterADelayClosesADoorStillAskedOpen)
{
    door({{"openTime", 60}, {"closeTime", 30}, {"autoClose", 2}, {"autoCloseTime", 120}, {"setOpen", 1}});
    passesUntil("isOpen", 1.0f);
    const int held = passesUntil("isClosing", 1.0f);
    EXPECT_GE(held, 119);
    EXPECT_LE(held, 121) << "two seconds after it first read open";
    passesUntil("isClosed", 1.0f);
    // Long enough for a whole opening of 60 passes and another delay of 120, so a door that took
    // up the old request again would be caught.
    pass(200);
    EXPECT_EQ(out("isClosed"), 1.0f) << "the request still stands but the door stays shut";
    set("setOpen", 0);
    // The door has to see the request at 0 in a pass of its own. Setting 0 and 1 with no pass
    // between would look to it like the same standing request.
    pass();
    set("setOpen", 1);
    pass();
    EXPECT_EQ(out("isOpening"), 1.0f) << "a fresh request opens it again";
}

TEST_F(Door, HoldOpenKeepsTheDoorOpenForTheDelayAfterTheRequest)
{
    door({{"openTime", 60}, {"closeTime", 30}, {"autoClose", 1}, {"autoCloseTime", 60}, {"setOpen", 1}});
    pass(10);
    set("setOpen", 0); // a short pulse
    // Without the hold mode this release would send the door back, as in the halfway test; here
    // the pulse of ten passes is enough for a full opening.
    pass();
    EXPECT_EQ(out("isOpening"), 1.0f) << "the door keeps opening";
    passesUntil("isOpen", 1.0f);
    const int held = passesUntil("isClosing", 1.0f);
    EXPECT_GE(held, 59);
    EXPECT_LE(held, 61) << "open for the delay, then closing";
    passesUntil("isClosed", 1.0f);
    pass(100);
    EXPECT_EQ(out("isClosed"), 1.0f);
}

TEST_F(Door, WithoutDurationsTheDoorStaysAsItStarted)
{
    door({{"setOpen", 1}});
    pass(10);
    EXPECT_EQ(node().position, 0.0f);
    EXPECT_EQ(out("isClosed"), 1.0f);
    EXPECT_EQ(out("isOpening"), 0.0f);
    // timeOut is a fraction of the duration, so with none a plain division would be 0 / 0; the
    // output has to read 0 instead.
    EXPECT_EQ(out("timeOut"), 0.0f);
    EXPECT_NE(node().dirtyMask & kDirtyRun, 0u) << "it keeps itself running";
}

TEST_F(Door, TheLoadCheckRefusesSoundsOutsideTheGraph)
{
    installNodeTypes();
    NodeDoorSoundDescription named;
    named.name = "sounds/creak";
    NodeDoorSoundDescription embedded;
    embedded.data = resbuild::writeSoundDefinition(resbuild::sineTone(0.01f, 440.0f, 0.2f, 8000)).bytes();
    NodeDescription node = graphNode("door", "gate");
    // Slot 0 refers to its sound by name and slot 1 carries the sound's bytes inside the graph, so
    // the cases reach both kinds of slot.
    node.doorSounds = {named, embedded};
    const NodeGraphDescription d = graphOf({node});
    const struct {
        const char* what;
        void (*spoil)(GraphResource&);
        const char* reason;
    } cases[] = {
        {"a name off the graph",
         [](GraphResource& g) { record<DoorDefinition>(g, 0).sounds[0].offset = 0x100000; },
         "a sound name lies outside the graph"},
        {"embedded data off the graph",
         [](GraphResource& g) { record<DoorDefinition>(g, 0).sounds[1].offset = 0x100000; },
         "an embedded sound lies outside the graph"},
        {"samples longer than the graph",
         [](GraphResource& g) {
             auto& sound =
                 const_cast<SoundDefinition&>(*soundDefinition(record<DoorDefinition>(g, 0).sounds[1].get()));
             sound.dataLength = 0x100000;
         },
         "the samples of an embedded sound lie outside the graph"},
        {"samples before the graph",
         [](GraphResource& g) {
             auto& sound =
                 const_cast<SoundDefinition&>(*soundDefinition(record<DoorDefinition>(g, 0).sounds[1].get()));
             sound.dataOffset = -0x100000;
         },
         "the samples of an embedded sound lie outside the graph"},
        {"a name that runs to the graph's end unterminated",
         [](GraphResource& g) {
             DoorDefinition& door = record<DoorDefinition>(g, 0);
             door.soundFlags[1] |= kDoorSoundByName;
             // Offsets count from the field's own address. This one points slot 1, now marked as a
             // name, at the graph's last byte, which is then made a letter. The name starts inside
             // the graph, so a check of its start alone would accept it; the search for the
             // terminator has to stop at the end.
             door.sounds[1].offset = s32(g.bytes() + g.size - 1 - reinterpret_cast<u8*>(&door.sounds[1]));
             g.bytes()[g.size - 1] = 'x';
         },
         "a sound name lies outside the graph or is not terminated"},
    };
    expectGraphRefusals(d, cases);
}

TEST_F(Door, TheWriterTakesAtMostFourSounds)
{
    installNodeTypes();
    NodeDescription node = graphNode("door", "gate");
    // Five empty slots are enough, because the count itself is refused.
    node.doorSounds.resize(5);
    resbuild::ResourceData out;
    std::string error;
    EXPECT_FALSE(resbuild::writeNodeGraph(graphOf({node}), out, error));
    EXPECT_NE(error.find("a door has at most 4 sounds"), std::string::npos) << error;
}

// Doors with the sound system on its loopback device: which voice each transition asks to play.
class DoorSounds : public Door {
protected:
    void SetUp() override
    {
        // The device kind is chosen before init opens the device, and the pool is made before a
        // test builds its door, since doors take their voices while being built. If the assertion
        // fails, the test body is skipped but TearDown still runs.
        SoundSystem::setDeviceKind(sound::DEVICE_LOOPBACK);
        SoundSystem::init();
        ASSERT_NE(SoundSystem::system(), nullptr) << "the loopback device did not open";
        SoundVoices::createPool();
    }
    void TearDown() override
    {
        // The door goes first because it refers to voices in the pool and to sounds in the
        // resource groups. The groups, the voices and then the system follow.
        graph.reset();
        for (ResourceGroup* group : groups) {
            group->unloadAll();
            destroyResourceGroup(group);
        }
        SoundVoices::destroyAll();
        SoundSystem::shutdown();
    }

    static NodeDoorSoundDescription embeddedSound(u32 channels = 1)
    {
        NodeDoorSoundDescription sound;
        sound.data =
            resbuild::writeSoundDefinition(resbuild::sineTone(0.05f, 440.0f, 0.2f, 8000, channels)).bytes();
        return sound;
    }

    // The slots asked to play since the last call; their requests are cleared.
    std::string played()
    {
        std::string slots;
        // A start delay of 0 or more is read as a pending request, and -1 is put back so that the
        // next call reports new ones alone. Requests on slots 1 and 3 together would give "13".
        for (int k = 0; k < kDoorSounds; ++k)
            if (SoundVoice* voice = node().sounds[k].voice; voice && voice->startDelay >= 0.0f) {
                slots += char('0' + k);
                voice->startDelay = -1.0f;
            }
        return slots;
    }

    TempDir dir;
    std::vector<ResourceGroup*> groups;
};

TEST_F(DoorSounds, EachTransitionPlaysItsSlot)
{
    // Slots are not numbered in the order of a cycle: a full opening and closing plays 1, 0, 3, 2.
    door({{"openTime", 6}, {"closeTime", 6}, {"setOpen", 1}},
         {embeddedSound(), embeddedSound(), embeddedSound(), embeddedSound()});
    for (const DoorSound& slot : node().sounds)
        ASSERT_NE(slot.voice, nullptr);
    pass();
    EXPECT_EQ(played(), "1") << "closed -> opening";
    passesUntil("isOpen", 1.0f);
    EXPECT_EQ(played(), "0") << "opening -> open";
    // These passes include the flip to the closing range. If that counted as opening again, the
    // next reading would hold a 0 beside the 3.
    pass(3);
    set("setOpen", 0);
    pass();
    EXPECT_EQ(played(), "3") << "open -> closing";
    passesUntil("isClosed", 1.0f);
    EXPECT_EQ(played(), "2") << "closing -> closed";
    pass(5);
    EXPECT_EQ(played(), "") << "nothing plays while the door rests";
}

TEST_F(DoorSounds, EmptyAndMissingSlotsAreSkipped)
{
    NodeDoorSoundDescription missing;
    missing.name = "sounds/none";
    NodeDoorSoundDescription stereo3D = embeddedSound(2);
    stereo3D.is3D = true; // a 3D voice of a stereo sound does not start
    // The slots are, in order, a name with no resource, a sound whose voice cannot start, an empty
    // one and a good one. Sounds that fail must not move the good one out of slot 3.
    door({{"openTime", 6}, {"closeTime", 6}, {"setOpen", 1}}, {missing, stereo3D, {}, embeddedSound()});
    EXPECT_EQ(node().sounds[0].voice, nullptr);
    EXPECT_EQ(node().sounds[0].sound, nullptr);
    EXPECT_EQ(node().sounds[1].voice, nullptr);
    EXPECT_EQ(node().sounds[2].sound, nullptr);
    ASSERT_NE(node().sounds[3].voice, nullptr);
    passesUntil("isOpen", 1.0f);
    pass();
    set("setOpen", 0);
    pass();
    EXPECT_EQ(played(), "3");
    passesUntil("isClosed", 1.0f);
    EXPECT_EQ(out("isClosed"), 1.0f) << "the door works without its sounds";
}

TEST_F(DoorSounds, VoicesThePoolTookBackAreLetGo)
{
    door({{"openTime", 6}, {"closeTime", 6}, {"setOpen", 1}}, {embeddedSound(), embeddedSound()});
    ASSERT_NE(node().sounds[1].voice, nullptr);
    // TearDown calls this a second time, so destroying an already empty pool has to be harmless.
    SoundVoices::destroyAll(); // the sound system ends before the level
    pass();
    EXPECT_EQ(node().sounds[0].voice, nullptr);
    EXPECT_EQ(node().sounds[1].voice, nullptr);
    EXPECT_EQ(out("isOpening"), 1.0f) << "the door goes on without its sounds";
    graph.reset(); // and its end touches no freed voice
}

TEST_F(DoorSounds, VoicesTakeTheRecordAndTheSoundSettings)
{
    resbuild::ResourceFileWriter writer;
    writer.add("sounds/creak", kSoundDefinitionTag,
               resbuild::writeSoundDefinition(resbuild::sineTone(0.05f, 440.0f, 0.2f, 8000)));
    writeResourceFile("door_sounds.res", writer);
    // Kept in the list so that TearDown unloads the group after the door is gone. It has to be
    // loaded before door(), which looks the sound up by name while building.
    groups.push_back(createResourceGroup(1 << 20, 8));
    groups.back()->load("door_sounds.res", false, true);

    NodeDoorSoundDescription positional;
    positional.name = "sounds/creak";
    positional.is3D = true;
    positional.minDistance = 3.0f;
    positional.maxDistance = 40.0f;
    positional.fadeInTime = 0.5f;
    positional.fadeOutTime = 1.5f;
    positional.delay = 0.25f;
    NodeDoorSoundDescription flat = embeddedSound();
    flat.pan = -0.5f;
    flat.looping = true;
    flat.envelope = {1.0f, 2.0f, 3.0f, 4.0f};
    flat.volumeRange = 3.0f;
    flat.pitchRange = 6.0f;
    door({{"openTime", 6},
          {"closeTime", 6},
          {"setOpen", 1},
          {"localPositionX", 2.0f},
          {"openSoundVolume", -6.0f},
          {"openSoundPitchOffset", 12.0f},
          {"closedSoundVolume", -12.0f}},
         {positional, flat});
    const DoorSound& open = node().sounds[0];
    ASSERT_NE(open.voice, nullptr);
    EXPECT_EQ(open.sound, ResourceManager::find("sounds/creak", kSoundDefinitionTag));
    EXPECT_TRUE(open.voice->is3D());
    EXPECT_EQ(open.voice->minDistance, 3.0f);
    EXPECT_EQ(open.voice->maxDistance, 40.0f);
    EXPECT_EQ(open.voice->fadeInTime, 0.5f);
    EXPECT_EQ(open.voice->fadeOutTime, 1.5f);
    const DoorSound& closed = node().sounds[1];
    ASSERT_NE(closed.voice, nullptr);
    EXPECT_FALSE(closed.voice->is3D());
    EXPECT_TRUE(closed.voice->isLooping());
    EXPECT_EQ(closed.voice->pan, -0.5f);
    EXPECT_EQ(closed.volumeRange, 3.0f);
    // Six semitones are 6 / 12 = 0.5 of an octave; the pitch offset of 12 further down becomes 1
    // in the same way.
    EXPECT_EQ(closed.pitchRange, 0.5f) << "semitones to octaves";
    u32 envelope[4];
    closed.voice->getEnvelope(envelope);
    f32 attack;
    // The envelope comes back as raw words, so the bits are copied into a float rather than
    // converted as an integer.
    std::memcpy(&attack, &envelope[0], 4);
    EXPECT_EQ(attack, 1.0f);

    pass();
    expectPoint(open.voice->position, 2, 0, 0, "the 3D voice sits at the door");
    EXPECT_EQ(open.volume, -6.0f);
    EXPECT_EQ(open.pitch, 1.0f);
    // Slot 0 has not been played yet, so its voice carries the plain volume with no random offset.
    EXPECT_EQ(open.voice->getVolume(), -6.0f);
    EXPECT_EQ(closed.volume, -12.0f);
    // The opening transition played slot 1 with its random offsets inside the ranges.
    EXPECT_EQ(closed.voice->startDelay, 0.0f);
    EXPECT_GE(closed.volumeOffset, -3.0f);
    EXPECT_LT(closed.volumeOffset, 3.0f);
    EXPECT_GE(closed.pitchOffset, -0.5f);
    EXPECT_LT(closed.pitchOffset, 0.5f);
    // The voice volume is capped at 0. With -12 and an offset from -3 up to 3 the sum stays
    // between -15 and -9, so the cap does not bite here.
    EXPECT_NEAR(closed.voice->getVolume(), std::min(-12.0f + closed.volumeOffset, 0.0f), 1e-5f);
    passesUntil("isOpen", 1.0f);
    EXPECT_EQ(open.voice->startDelay, 0.25f) << "the play argument is the start delay";

    set("openSoundVolume", -20.0f);
    pass();
    // A changed volume reaches a voice already asked to play, and the offset held in the slot
    // stays added to it.
    EXPECT_EQ(open.voice->getVolume(), -20.0f + open.volumeOffset);
}

} // namespace
