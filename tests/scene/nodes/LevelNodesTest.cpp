/*
 * Runs level nodes inside graphs built from descriptions and checks what they leave behind: fader
 * calls, warp and level requests, the puppet master list, rumble sources and the glow settings.
 * The fixture publishes a scene context that points at a recording fader and a request holder, and
 * the nodes' effects are read back from those. Most tests build a graph on the fixture's
 * scheduler, tick once to settle it, then set an attribute and tick again before reading the
 * result. A request pointer stays set between steps, so a test nulls it before expecting a new
 * one.
 */
#include "scene/nodes/LevelNodes.h"

#include "core/Scheduler.h"
#include "scene/Fader.h"
#include "scene/NodeGraph.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;

// Every fade asked of the game's fader, as "out 0.5 (1, 1)" (seconds, then the two flags).
class RecordingFader : public Fader {
public:
    void fadeIn(f32 time, const f32 colour[4], bool volume, bool show) override
    {
        note("in", time, colour, volume, show);
    }
    void fadeOut(f32 time, const f32 colour[4], bool volume, bool show) override
    {
        note("out", time, colour, volume, show);
    }
    void getColour(f32 out[4]) const override { out[0] = out[1] = out[2] = out[3] = 0.0f; }
    f32 getVolume() const override { return 0.0f; }
    // Reports done from the start, so the thirty-pass wait checked below must come from the node's
    // own countdown and not from the fader.
    bool isDone() const override { return true; }
    void hold(const f32 colour[4]) override { note("hold", 0.0f, colour, false, true); }

    // Flattens a call into one string so that a test can compare the whole history in order. %g
    // drops trailing zeros: a one-second fade out with both flags set becomes "out 1 (1, 1)".
    void note(const char* what, f32 time, const f32 colour[4], bool volume, bool show)
    {
        char line[64];
        std::snprintf(line, sizeof line, "%s %g (%d, %d)", what, time, volume ? 1 : 0, show ? 1 : 0);
        calls.push_back(line);
        // Red alone is enough to tell the two fades of playerLocation apart: 0.25 on the way out,
        // 0.5 on the way in.
        lastColour[0] = colour[0];
        lastColour[3] = colour[3];
    }

    std::vector<std::string> calls;
    f32 lastColour[4] = {};
};

NodeGraphDescription graphOf(std::vector<NodeDescription> nodes)
{
    NodeGraphDescription description;
    description.nodes = std::move(nodes);
    return description;
}

// Takes the node by value, so a test can wrap a builder call directly and the caller's own
// description keeps its parent.
NodeDescription under(NodeDescription node, const char* parent)
{
    node.parent = parent;
    return node;
}

// The values are picked to show up in results: the offset of 1 along x reveals a parent's
// rotation, the reds differ per fade, and two cells show which one is chosen.
NodeDescription playerLocation(const char* name, f32 fadeOut, f32 fadeIn)
{
    NodeDescription node = graphNode("playerLocation", name, {{"localPositionX", 1.0f}});
    node.fadeOutTime = fadeOut;
    node.fadeOutColour = {0.25f, 0.0f, 0.0f, 1.0f};
    node.fadeInTime = fadeIn;
    node.fadeInColour = {0.5f, 0.0f, 0.0f, 1.0f};
    node.cells = {7, 9};
    return node;
}

// With the default fade of 0 the request is filled on the same pass in which activate rises.
NodeDescription levelSwitch(const char* name, const char* level, f32 fadeOut = 0.0f)
{
    NodeDescription node = graphNode("levelSwitch", name);
    node.levelPath = level;
    node.cutScenePath = "movies/scenes/bridge";
    node.startSpotName = "gate";
    node.fadeOutTime = fadeOut;
    return node;
}

// A graph on a 60-tick scheduler in a published scene context with a fader and a level request.
class LevelNodes : public testing::Test {
protected:
    // Sixty ticks per second turn fade times into pass counts: 0.5 s is 30 passes and 1 s is 60.
    // The tests' tick counts depend on this rate.
    LevelNodes()
    {
        scheduler.secondsPerTick = 1.0f / 60.0f;
        scheduler.tickRate = 60.0f;
        scene.screenFader = &fader;
        scene.levelRequest = &request;
    }
    // Advances one tick per run instead of jumping ahead, so each step is a separate pass and a
    // countdown can be pinned to the exact pass.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            scheduler.run(scheduler.currentTick + 1, 1.0f);
    }

    Scheduler scheduler;
    scenetest::SceneContextScope scene;
    RecordingFader fader;
    fw::LevelRequestHolder request;
};

TEST_F(LevelNodes, PlayerLocationWarpsOnTheThirtiethPassOfAHalfSecondFadeAndIgnoresASecondRise)
{
    NodeDescription root = graphNode("transform", "root", {{"translateZ", 2.0f}, {"rotateZ", 1.5707964f}});
    BuiltGraph graph(graphOf({root, under(playerLocation("spot", 0.5f, -1.0f), "root")}), &scheduler);
    ASSERT_TRUE(graph.built);
    // A pass with teleport still at 0 comes first, so that setting it to 1 afterwards is seen as a
    // rise.
    tick();
    graph.set("spot", "teleport", 1.0f);
    tick(); // the rise
    EXPECT_EQ(fader.calls, std::vector<std::string>{"out 0.5 (1, 1)"});
    EXPECT_EQ(fader.lastColour[0], 0.25f);
    graph.set("spot", "teleport", 0.0f);
    graph.set("spot", "teleport", 1.0f); // rises again during the countdown
    // The rise pass sets the countdown to 30; these 29 passes bring it down to 1, so nothing may
    // have moved yet. A restart by the second rise would show up as a late warp after the next
    // tick.
    tick(29);
    EXPECT_EQ(request.playerPlacement, nullptr);
    EXPECT_EQ(graph.value("spot", "teleported"), 0.0f);
    tick();
    ASSERT_EQ(request.playerPlacement, &levelWarpTarget());
    EXPECT_EQ(fader.calls, (std::vector<std::string>{"out 0.5 (1, 1)", "in 0 (0, 1)"}))
        << "one fade out; a negative fade in is at once";
    EXPECT_EQ(fader.lastColour[0], 0.5f);
    EXPECT_EQ(graph.value("spot", "teleported"), 1.0f);

    const fw::PlayerPlacement& target = *request.playerPlacement;
    // The local (1, 0, 0) becomes (0, 1, 0) under the parent's quarter turn, and the parent's
    // translation then adds 2 to z.
    EXPECT_NEAR(target.position.x, 0.0f, 1e-5f) << "(1, 0, 0) turned a quarter about z";
    EXPECT_NEAR(target.position.y, 1.0f, 1e-5f);
    EXPECT_NEAR(target.position.z, 2.0f, 1e-5f);
    // A quarter turn about z has sin 45° in z and cos 45° in w, both sqrt(0.5). Absolute values
    // are compared because a quaternion and its negation are the same rotation.
    EXPECT_NEAR(std::fabs(target.orientation.z), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(std::fabs(target.orientation.w), std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(target.cellId, 7) << "the first of the node's cells";

    // Forty passes outlast a full 30-pass fade, so a restarted countdown would have added fader
    // calls by now.
    tick(40);
    EXPECT_EQ(fader.calls.size(), 2u) << "idle again: the held switch starts nothing";
    EXPECT_EQ(graph.value("spot", "teleported"), 1.0f) << "until clearTeleported";
    graph.set("spot", "clearTeleported", 1.0f);
    tick();
    EXPECT_EQ(graph.value("spot", "teleported"), 0.0f);
}

TEST_F(LevelNodes, PlayerLocationWithoutAFadeWarpsAtOnceAndTheWorldUsesIt)
{
    BuiltGraph graph(graphOf({playerLocation("spot", 0.0f, 1.5f)}), &scheduler);
    ASSERT_TRUE(graph.built);
    tick();
    graph.set("spot", "teleport", 1.0f);
    tick();
    EXPECT_EQ(request.playerPlacement, &levelWarpTarget());
    // A fade out time of 0 makes no fade out call at all; just the fade in is recorded, in the
    // pass of the rise.
    EXPECT_EQ(fader.calls, std::vector<std::string>{"in 1.5 (0, 1)"});
    EXPECT_EQ(levelWarpTarget().orientation.w, 1.0f) << "no parent: the identity";

    // Emptied so that the direct warp() below is the only thing that can fill it; no tick follows,
    // so the call has to act at once.
    request.playerPlacement = nullptr;
    PlayerLocationNode* spot = graph["spot"]->asDag()->asPlayerLocation();
    ASSERT_NE(spot, nullptr);
    spot->warp();
    EXPECT_EQ(request.playerPlacement, &levelWarpTarget());
    EXPECT_EQ(graph["spot"]->asLocator()->asPlayerLocation(), spot);
}

TEST_F(LevelNodes, LevelSwitchFillsTheRequestAfterItsFade)
{
    // Longer than the request's text field holds: the 300 characters come back as the first 259,
    // so a long name is cut instead of refused.
    const std::string longName(300, 'x');
    NodeDescription later = levelSwitch("later", "levels/tower", 1.0f);
    NodeDescription empty = levelSwitch("empty", "");
    empty.startSpotName = longName;
    BuiltGraph graph(graphOf({later, empty}), &scheduler);
    ASSERT_TRUE(graph.built);
    tick();
    EXPECT_EQ(request.levelChange, nullptr) << "idle until activate rises";

    graph.set("later", "activate", 1.0f);
    // The first of these passes sees the rise and sets the countdown to 60; the other 59 leave it
    // at 1. The single tick after them fills the request.
    tick(60);
    EXPECT_EQ(request.levelChange, nullptr);
    tick();
    ASSERT_EQ(request.levelChange, &levelSwitchRequest());
    EXPECT_STREQ(request.levelChange->levelPath, "levels/tower");
    EXPECT_STREQ(request.levelChange->cutScenePath, "movies/scenes/bridge");
    EXPECT_STREQ(request.levelChange->startSpotName, "gate");
    EXPECT_EQ(fader.calls, std::vector<std::string>{"out 1 (1, 1)"});

    // Both switches share one request object, so without this reset the pointer from "later" would
    // hide a failure of "empty".
    request.levelChange = nullptr;
    graph.set("empty", "activate", 1.0f);
    tick();
    ASSERT_EQ(request.levelChange, &levelSwitchRequest());
    EXPECT_STREQ(request.levelChange->levelPath, "") << "an empty level path gives an empty text";
    EXPECT_EQ(std::string(request.levelChange->startSpotName), longName.substr(0, 259));
}

TEST_F(LevelNodes, AFadeFromTheFileTooLongToCountNeverWarpsEarly)
{
    // 1e30 seconds at 60 ticks per second is far beyond 32 bits and must saturate, because a
    // wrapped count could end early. Not a number counts as no fade.
    const f32 cases[] = {1e30f, std::nanf("")};
    for (f32 seconds : cases) {
        request.levelChange = nullptr;
        BuiltGraph graph(graphOf({levelSwitch("s", "levels/x", seconds)}), &scheduler);
        ASSERT_TRUE(graph.built);
        tick();
        graph.set("s", "activate", 1.0f);
        tick(3);
        const bool immediate = std::isnan(seconds);
        EXPECT_EQ(request.levelChange != nullptr, immediate) << seconds;
        auto* node = static_cast<LevelSwitchNode*>(graph["s"]);
        // The countdown starts at 0xFFFFFFFF on the rise pass, and the two further passes of
        // tick(3) take off 2. The NaN case has already fired and rests at 0.
        EXPECT_EQ(node->countdown, immediate ? 0u : 0xFFFFFFFFu - 2) << seconds;
    }
}

TEST(LevelNodeRecords, LevelSwitchTextsMustLieInsideTheGraph)
{
    // Each case damages one field of a valid written graph through spoil and names a part of the
    // refusal text. The lambdas capture nothing, so they convert to plain function pointers.
    struct Case {
        const char* what;
        void (*spoil)(GraphResource&);
        const char* reason;
    };
    static const Case cases[] = {
        {"level path far outside",
         [](GraphResource& data) {
             auto& record = *reinterpret_cast<LevelSwitchDefinition*>(data.resource()->nodes.get()[0].get());
             // The text field is overwritten as a signed 32-bit offset. This one points a mebibyte
             // ahead and the next case a mebibyte back, so both ends of the range check are
             // exercised.
             reinterpret_cast<s32&>(record.levelPath) = 0x100000;
         },
         "level-switch text"},
        {"cut-scene path before the graph",
         [](GraphResource& data) {
             auto& record = *reinterpret_cast<LevelSwitchDefinition*>(data.resource()->nodes.get()[0].get());
             reinterpret_cast<s32&>(record.cutScenePath) = -0x100000;
         },
         "level-switch text"},
    };
    installNodeTypes();
    expectGraphRefusals(graphOf({levelSwitch("s", "levels/x")}), cases);
}

// World positions are the parent's translation plus the local position: (1, 2, 0) and (0, 0, 3)
// give (1, 2, 3) for "where".
TEST_F(LevelNodes, WorldLocatorAndPuppetMasterFollowTheirParent)
{
    NodeDescription root = graphNode("transform", "root", {{"translateX", 1.0f}, {"translateY", 2.0f}});
    NodeDescription world = under(graphNode("worldLocator", "where", {{"localPositionZ", 3.0f}}), "root");
    NodeDescription puppet = under(graphNode("puppetMaster", "lure", {{"localPositionZ", 1.0f}}), "root");
    BuiltGraph graph(graphOf({root, world, puppet}), &scheduler);
    ASSERT_TRUE(graph.built);
    tick();
    EXPECT_EQ(graph.value("where", "worldPosX"), 1.0f);
    EXPECT_EQ(graph.value("where", "worldPosY"), 2.0f);
    EXPECT_EQ(graph.value("where", "worldPosZ"), 3.0f);
    // Only the parent is touched here, so the children have to be evaluated again through their
    // link to it.
    graph.set("root", "translateX", 5.0f);
    tick();
    EXPECT_EQ(graph.value("where", "worldPosX"), 5.0f);
    const Vec3& lure = static_cast<PuppetMasterNode*>(graph["lure"])->worldPosition;
    EXPECT_EQ(lure.x, 5.0f);
    EXPECT_EQ(lure.z, 1.0f);
}

TEST_F(LevelNodes, PuppetMastersJoinTheFrontOfTheListWhileTheyWalk)
{
    // The list is a ring with the scene's own link as its head: an empty list points back at the
    // head, and the walk ends on returning there.
    auto listed = [this] {
        std::string names;
        for (PuppetMasterLink* l = scene.puppetMasters.next; l != &scene.puppetMasters; l = l->next)
            names += l->node->getName();
        return names;
    };
    {
        BuiltGraph graph(graphOf({graphNode("puppetMaster", "a"), graphNode("puppetMaster", "b")}),
                         &scheduler);
        ASSERT_TRUE(graph.built);
        tick();
        EXPECT_EQ(listed(), "");
        // The two switches rise in separate passes so that the order of joining is certain; "b"
        // joins later and must come first.
        graph.set("a", "walkThisWay", 1.0f);
        tick();
        graph.set("b", "walkThisWay", 1.0f);
        tick();
        EXPECT_EQ(listed(), "ba") << "newest first";
        graph.set("a", "walkThisWay", 0.0f);
        tick();
        EXPECT_EQ(listed(), "b");
        EXPECT_FALSE(static_cast<PuppetMasterNode*>(graph["a"])->isListed());
    }
    // "b" was still walking when the graph went out of scope, so destroying the node has to unlink
    // it, or the ring would keep a dangling link.
    EXPECT_EQ(listed(), "") << "a destroyed graph leaves the list";
}

TEST_F(LevelNodes, RumbleDrivesItsSourceAndItsPlacement)
{
    NodeDescription node = graphNode("rumble", "quake",
                                     {{"rumbleScale", 2.0f},
                                      {"bigRumble", 0.25f},
                                      {"littleRumble", 0.5f},
                                      {"localPositionX", 4.0f},
                                      {"distanceAttenuation", 1.0f},
                                      {"innerDistance", -3.0f},
                                      {"outerDistance", -5.0f}});
    BuiltGraph graph(graphOf({node}), &scheduler);
    ASSERT_TRUE(graph.built);
    const RumbleSource& source = static_cast<RumbleNode*>(graph["quake"])->source;
    tick();
    // Each level is the scale times its own strength: 2 * 0.25 = 0.5 for the big one and 2 * 0.5 =
    // 1 for the little one.
    EXPECT_EQ(source.level[0], 0.5f);
    EXPECT_EQ(source.level[1], 1.0f);
    EXPECT_TRUE(RumbleSources::instance().contains(&source));
    EXPECT_EQ(source.position.x, 4.0f);
    // The inner distance is settled first, -3 to 0, and the outer one is then held to at least
    // that, so -5 becomes 0 too.
    EXPECT_EQ(source.innerRadius, 0.0f) << "a negative inner distance is 0";
    EXPECT_EQ(source.outerRadius, 0.0f) << "the outer distance is raised to the inner";

    graph.set("quake", "outerDistance", 8.0f);
    graph.set("quake", "distanceAttenuation", 0.0f);
    tick();
    // An inner radius of -1 marks a source without a position. It wins over the valid outer
    // distance of 8 set in the same pass.
    EXPECT_EQ(source.innerRadius, -1.0f) << "not positional";
    graph.set("quake", "rumbleScale", 0.0f);
    tick();
    EXPECT_FALSE(RumbleSources::instance().contains(&source)) << "scale 0 unregisters it";

    graph.set("quake", "rumbleScale", 1.0f);
    tick();
    // Registered again first, so that clearing the graph has something to remove. After the clear
    // just the address is used for the lookup, since the node that holds the source is gone.
    const RumbleSource* registered = &source;
    EXPECT_TRUE(RumbleSources::instance().contains(registered));
    graph.graph.clear();
    EXPECT_FALSE(RumbleSources::instance().contains(registered)) << "the node takes its source with it";
}

TEST_F(LevelNodes, ElemOptionsSetsTheLevelSettingsAtBuildAndOnEachChange)
{
    // A value that is not the node's default, so the check for 1 below proves that building the
    // graph writes attributes the description leaves out.
    levelGlowSettings.glowIris = 7.0f;
    BuiltGraph graph(graphOf({graphNode("elemOptions", "look",
                                        {{"glowMode", 2.75f}, {"glowAmount", 0.5f}, {"dofMode", -1.5f}})}),
                     &scheduler);
    ASSERT_TRUE(graph.built);
    EXPECT_EQ(levelGlowSettings.glowMode, 2.0f) << "truncated, before any pass";
    EXPECT_EQ(levelGlowSettings.glowAmount, 0.5f);
    EXPECT_EQ(levelGlowSettings.glowIris, 1.0f) << "the default of the node, not the last value";
    // -1.5 becomes -1 and not -2: modes are cut toward zero.
    EXPECT_EQ(levelGlowSettings.dofMode, -1.0f);
    EXPECT_EQ(levelGlowSettings.dofFocalDist, 30.0f);
    EXPECT_NE(graph["look"]->asElemOptions(), nullptr);

    // 1e20 is held to 2147483520, the largest float below 2^31, and not a number becomes 0, so the
    // conversion to an integer stays in range.
    const struct {
        f32 mode;
        f32 expected;
    } modes[] = {{1.9f, 1.0f}, {1e20f, 2147483520.0f}, {std::nanf(""), 0.0f}};
    for (const auto& c : modes) {
        graph.set("look", "glowMode", c.mode);
        tick();
        EXPECT_EQ(levelGlowSettings.glowMode, c.expected) << c.mode;
    }
    // The settings are global and outlive the graph, so they are put back to their defaults for
    // whichever test runs next.
    levelGlowSettings = LevelGlowSettings();
}

} // namespace
