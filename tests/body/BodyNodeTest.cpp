/*
 * Checks the graph node that shows a body: how it derives clip and sound names, picks a clip, and
 * loads, plays, pauses and releases its body as its inputs change. Each graph comes from
 * bodyGraph, with a transform node that owns the body node and gives it its place. Inputs set on
 * the graph take effect during a pass, so tests set values, run one pass and then look at the
 * node's emitter. Resources have to be in the loaded group before the node asks for them. The last
 * test uses BodyProp on its own, without a graph.
 */
#include "body/BodyNode.h"

#include "body/BodyInstance.h"
#include "body/BodyProp.h"
#include "core/GameSchedulers.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "tests/body/BodyFixtures.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/SoundResourceWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The transform is both parent and owner of the body node. Its translateX of 2 is what the
// placement test later finds as the emitter's position.
resbuild::NodeGraphDescription bodyGraph(const char* bodyName, std::vector<std::string> clips)
{
    resbuild::NodeGraphDescription graph;
    graph.nodes.push_back(graphNode("transform", "place", {{"translateX", 2.0f}}));
    resbuild::NodeDescription body = graphNode("body", "prop");
    body.parent = "place";
    body.owner = "place";
    body.bodyName = bodyName;
    body.clips = std::move(clips);
    graph.nodes.push_back(body);
    return graph;
}

class BodyNodeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Node types are installed before a test builds its graph, which refers to them by name.
        installNodeTypes();
        clock.secondsPerTick = 1.0f / 60.0f;
        clock.tickRate = 60.0f;
        // The global points at a member of the fixture, so TearDown clears it before the clock
        // goes away.
        gameScheduler = &clock;
    }
    void TearDown() override
    {
        gameScheduler = nullptr;
        // Tests that load nothing leave the group null. The graphs are locals of the test bodies,
        // so they are gone before their resources are unloaded here.
        if (group) {
            group->unloadAll();
            destroyResourceGroup(group);
        }
    }

    // "level/mill/body" and its clip "level/mill/spin", one second long.
    void loadMill()
    {
        resbuild::AnimationDescription spin;
        spin.length = 1.0f;
        spin.boneTracks = {bodytest::rawTrack("spine", 0, {60}, {0, 0, 0, 0})};
        resbuild::ResourceFileWriter writer;
        writer.add("level/mill/body", makeResourceTag("body"), resbuild::writeBody(bodytest::fourBoneBody()));
        writer.add("level/mill/spin", makeResourceTag("banm"), resbuild::writeAnimation(spin));
        writeResourceFile("mill.res", writer);
        group = createResourceGroup(1 << 20, 8);
        group->load("mill.res", false, true);
    }

    TempDir dir;
    Scheduler clock;
    ResourceGroup* group = nullptr;
};

TEST_F(BodyNodeTest, ClipNamesReplaceTheLastBodyOfTheName)
{
    // The name contains "body" twice, and replacing the first would give "level/spin_mill/body".
    // Index 1 is an empty name and index 7 lies past the three given; the latter yields the folder
    // with nothing after it.
    BuiltGraph graph(bodyGraph("level/body_mill/body", {"spin", "", "stop"}));
    ASSERT_TRUE(graph.built) << graph.data.error;
    auto* node = static_cast<BodyNode*>(graph["prop"]);
    char name[260];
    node->clipResourceName(name, sizeof name, 0);
    EXPECT_STREQ(name, "level/body_mill/spin");
    node->clipResourceName(name, sizeof name, 2);
    EXPECT_STREQ(name, "level/body_mill/stop");
    node->clipResourceName(name, sizeof name, 7);
    EXPECT_STREQ(name, "level/body_mill/") << "a clip without a name";
}

TEST_F(BodyNodeTest, ActiveAnimIsLimitedToTheEightClips)
{
    BuiltGraph graph(bodyGraph("level/mill/body", {}));
    ASSERT_TRUE(graph.built) << graph.data.error;
    auto* node = static_cast<BodyNode*>(graph["prop"]);
    // The input counts clips from 1 and drops the fraction: 2.9 becomes 2, which is index 1.
    // Values below 1 select index 0 and values above 8 select index 7. Limits matter before the
    // conversion, because turning 1e30 or NaN into an int is undefined in C++.
    const struct {
        f32 activeAnim;
        int clip;
    } cases[] = {{0, 0}, {-3, 0}, {1, 0},     {2.9f, 1},
                 {8, 7}, {9, 7},  {1e30f, 7}, {std::numeric_limits<f32>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        node->values[BodyNode::kActiveAnim] = c.activeAnim;
        EXPECT_EQ(node->selectedClip(), c.clip) << c.activeAnim;
    }
}

TEST_F(BodyNodeTest, EffectBodiesFindTheirSoundByName)
{
    BuiltGraph plain(bodyGraph("level/mill/body", {}));
    ASSERT_TRUE(plain.built);
    EXPECT_EQ(static_cast<BodyNode*>(plain["prop"])->sound, nullptr);

    resbuild::ResourceFileWriter writer;
    writer.add("sounds/fx_torch", makeResourceTag("wave"),
               resbuild::writeSoundDefinition(resbuild::sineTone(0.1f, 440, 0.5f, 22050)));
    writeResourceFile("torch.res", writer);
    group = createResourceGroup(1 << 20, 8);
    // The sound is loaded before the graph is built, since the node already holds it without a
    // single pass having run.
    group->load("torch.res", false, true);
    BuiltGraph torch(bodyGraph("level/fx/fx_torch", {}));
    ASSERT_TRUE(torch.built);
    EXPECT_NE(static_cast<BodyNode*>(torch["prop"])->sound, nullptr) << "sounds/ and the text after fx/";
}

TEST_F(BodyNodeTest, VisibilityLoadsAndReleasesTheBodyAtTheOwnersPlace)
{
    loadMill();
    BuiltGraph graph(bodyGraph("level/mill/body", {"spin"}));
    ASSERT_TRUE(graph.built) << graph.data.error;
    graph.passes(1);
    auto* node = static_cast<BodyNode*>(graph["prop"]);
    ASSERT_NE(node->emitter->body, nullptr) << "loadBody 1 and visible: loaded";
    EXPECT_EQ(node->emitter->position.x, 2.0f) << "placed by its owner";
    // Valid until the pass that hides the node, which releases this instance.
    BodyInstance* first = node->emitter->body;
    EXPECT_NE(first->currentEntryOf(0).clip, nullptr) << "the first pass plays the first clip";

    graph.set("prop", "lodVisibility", 0.0f);
    graph.passes(1);
    EXPECT_EQ(node->emitter->body, nullptr) << "hidden: released";
    graph.set("prop", "lodVisibility", 1.0f);
    graph.passes(1);
    ASSERT_NE(node->emitter->body, nullptr);
    // The clip started by the first pass is not started again for the reloaded body.
    EXPECT_EQ(node->emitter->body->currentEntryOf(0).clip, nullptr) << "shown again in its bind pose";
}

TEST_F(BodyNodeTest, PlayAnimZeroPausesAndOneResumesAtUpdateSpeed)
{
    loadMill();
    BuiltGraph graph(bodyGraph("level/mill/body", {"spin"}));
    ASSERT_TRUE(graph.built) << graph.data.error;
    // Set to something other than 1 so that the speed on the entry can be traced to this input,
    // both at the start and after the pause.
    graph.set("prop", "updateSpeed", 2.0f);
    graph.set("prop", "playAnim", 1.0f);
    graph.passes(1);
    auto* node = static_cast<BodyNode*>(graph["prop"]);
    ASSERT_NE(node->emitter->body, nullptr);
    EXPECT_EQ(node->emitter->body->currentEntryOf(0).speed, 2.0f);
    graph.set("prop", "playAnim", 0.0f);
    graph.passes(1);
    // Pausing sets the speed to 0 and leaves the clip in its entry, so resuming can carry on from
    // the same time.
    EXPECT_EQ(node->emitter->body->currentEntryOf(0).speed, 0.0f);
    EXPECT_NE(node->emitter->body->currentEntryOf(0).clip, nullptr) << "paused, not stopped";
    graph.set("prop", "playAnim", 1.0f);
    graph.passes(1);
    EXPECT_EQ(node->emitter->body->currentEntryOf(0).speed, 2.0f);
}

TEST_F(BodyNodeTest, ABodyWithoutExtentsGetsFourUnitBoundsAroundItsPosition)
{
    loadMill();
    BodyProp prop;
    // The folder is enough here; the resource itself is stored as "level/mill/body".
    ASSERT_TRUE(prop.loadBody("level/mill"));
    Matrix44 at;
    mat44FromTranslation(at, {1, 2, 3});
    prop.setTransform(at, nullptr);
    // The box is four units wide, two to each side of the position: 1 - 2 = -1 in x and 3 + 2 = 5
    // in z.
    EXPECT_EQ(prop.getBounds().min.x, -1.0f);
    EXPECT_EQ(prop.getBounds().max.z, 5.0f);
    // The prop still holds the first body at this point, so the failed load has to drop it as well
    // as return false.
    EXPECT_FALSE(prop.loadBody("level/none"));
    EXPECT_EQ(prop.body, nullptr) << "a failed load leaves no body";
}

} // namespace
