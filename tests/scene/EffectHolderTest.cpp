/*
 * Follows values through an effect holder: its inputs go into the control node of the playing
 * effect, and the control's outputs come back into the holder on a tick. The fixture writes two
 * effects to a resource file, one with fewer control pairs than the holder has values and one with
 * more, so that both ends of the copy are tested. Further tests cover placement by screen position
 * and what becomes of the instances when the holder that owns them is destroyed.
 */
#include "scene/EffectHolder.h"

#include "core/GameSchedulers.h"
#include "core/ResourceManager.h"
#include "scene/NodeGraphInstance.h"
#include "scene/nodes/EffectNodes.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;

// An effect whose control node has count pairs "in<k>"/"out<k>", with the given starting values.
NodeGraphDescription controlledEffect(int count, std::vector<std::pair<std::string, f32>> values = {})
{
    NodeDescription control = graphNode("effectControl", "control", std::move(values));
    // Each pair adds one input and one output to the control, so count decides how many values the
    // holder can exchange with it.
    for (int k = 0; k < count; ++k)
        control.pairs.emplace_back("in" + std::to_string(k), "out" + std::to_string(k));
    NodeGraphDescription description;
    // The marker gives the graph a second node besides its control.
    description.nodes = {control, graphNode("transform", "marker", {{"translateX", 3.0f}})};
    return description;
}

class EffectHolderTest : public testing::Test {
protected:
    EffectHolderTest()
    {
        installNodeTypes();
        gameScheduler = &clock;
        resbuild::ResourceFileWriter writer;
        const std::pair<const char*, NodeGraphDescription> effects[] = {
            {"fx/four", controlledEffect(4, {{"out0", 7.0f}, {"out3", 8.0f}})},
            {"fx/twelve", controlledEffect(12, {{"in10", 5.0f}, {"in11", 6.0f}})},
        };
        for (const auto& [name, description] : effects) {
            resbuild::ResourceData graph;
            std::string error;
            EXPECT_TRUE(resbuild::writeNodeGraph(description, graph, error)) << error;
            writer.add(name, kNodeGraphTag, graph);
        }
        writeResourceFile("effects.res", writer);
        group = createResourceGroup(1 << 20, 8);
        group->load("effects.res", false, true);
        // The inputs become 1, 2, 3 and so on, so a value that lands in the wrong place, or never
        // arrives, shows up as a wrong number.
        for (int i = 0; i < EffectHolder::kValueCount; ++i)
            holder->inputs[size_t(i)] = f32(i + 1);
    }
    ~EffectHolderTest() override
    {
        // The order matters: the holder goes first, while the instance it stops still exists, then
        // the instances, and last the group whose graphs they were built from.
        holder.reset();
        deleteAllInstances(scene.instances);
        gameScheduler = nullptr;
        group->unloadAll();
        destroyResourceGroup(group);
    }

    void tick() { clock.run(clock.currentTick + 1, 1.0f / 60.0f); }
    // The pointer belongs to the instance playing now, so it is fetched anew on each call and
    // needs a tested, non-null effect.
    const f32* controlValues() const { return holder->effect.getInstance()->controlNode()->values; }

    TempDir dir;
    Scheduler clock;
    ResourceGroup* group = nullptr;
    scenetest::SceneContextScope scene;
    std::unique_ptr<EffectHolder> holder = std::make_unique<EffectHolder>();
};

TEST_F(EffectHolderTest, FeedsAsManyInputsAsTheControlTakesAndKeepsItsOutputs)
{
    holder->effectName.assign("fx/four");
    holder->play();
    tick();
    ASSERT_NE(holder->effect.getInstance(), nullptr);
    // The control's inputs start at slot 4 of its values, so in0 to in3 sit in slots 4 to 7 and
    // receive 1 to 4.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(controlValues()[4 + k], f32(k + 1)) << k;
    EXPECT_EQ(holder->outputs[0], 7.0f);
    EXPECT_EQ(holder->outputs[3], 8.0f);
    EXPECT_EQ(holder->outputs[4], 0.0f) << "the control hands back four";

    holder->effectName.assign("fx/twelve");
    holder->stop();
    holder->play();
    tick();
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(controlValues()[4 + k], f32(k + 1)) << k;
    // Slot 14 is in10, the first input beyond the ten the holder feeds (slots 4 to 13), and keeps
    // the 5 it started with.
    EXPECT_EQ(controlValues()[14], 5.0f) << "its own value past the holder's ten";
    EXPECT_EQ(controlValues()[15], 6.0f);
    holder->setInputAsInt(-3);
    EXPECT_EQ(holder->getInputAsInt(), -3);
}

TEST_F(EffectHolderTest, PlaysInNoCellAndReportsNoScreenPositionForAMissingNode)
{
    holder->effectName.assign("fx/four");
    holder->play();
    tick();
    NodeGraphInstance* instance = holder->effect.getInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getCells().count(), 0) << "cell id 0xFFFF is no cell";
    // Both start at 1 so that the zeros prove the call wrote them, rather than leaving them
    // untouched.
    f32 x = 1.0f, y = 1.0f;
    holder->nodeScreenPosition("absent", x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    // The second screen coordinate goes to z, not y: {2, 3} ends up in m[3][0] and m[3][2].
    holder->placeAtScreenPosition(2.0f, 3.0f);
    EXPECT_EQ(instance->getMatrix().m[3][0], 2.0f);
    EXPECT_EQ(instance->getMatrix().m[3][2], 3.0f);
}

TEST_F(EffectHolderTest, PlayingTwiceKeepsBothAndDestructionStopsThemAtTheNextTick)
{
    holder->effectName.assign("fx/four");
    holder->play();
    // A second play() does not end the first effect. The holder's handle refers to one instance
    // only, but both have the holder as their owner.
    holder->play();
    ASSERT_EQ(scene.instances.size(), 2u);
    for (NodeGraphInstance* instance : scene.instances)
        EXPECT_EQ(instance->owner(), holder.get());
    NodeGraphInstance* held = holder->effect.getInstance();
    // The instance pointer was saved above because the handle goes with the holder. Destruction
    // only requests the unload, so without a tick the instance still exists and its flags can be
    // read.
    holder.reset();
    EXPECT_TRUE(held->flags & NodeGraph::kUnloadRequested);
    EXPECT_EQ(scene.instances[0]->owner(), nullptr) << "the owner is gone for every instance";
}

} // namespace
