/*
 * Runs menu scripts that build effect, button and 3D root widgets, then checks the C++ widgets
 * behind them: the effect instance each plays, the cell it occupies and the control value its
 * graph reads. SetUp writes two node graphs to a resource file, loads them into a group and makes
 * one world the place where widgets create cells. A test leaves widgets in Lua globals, fetches
 * them with global(), advances the shared clock with tick() and counts occupied cells with
 * liveDynamicCells(). TearDown closes the menus before it releases the scene scope, the clock and
 * the loaded graphs they use.
 */
#include "ui/widgets/ZUvoEffect.h"

#include "core/GameSchedulers.h"
#include "core/ResourceManager.h"
#include "scene/NodeGraphInstance.h"
#include "scene/World.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tests/ui/widgets/MenuScriptFixture.h"
#include "ui/widgets/Root3dWidget.h"
#include "ui/widgets/TextWidget.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Effects "fx/look" and "fx/other": a control node with one input, as button looks have.
class ZUvoEffectTest : public MenuScriptFixture {
protected:
    void SetUp() override
    {
        MenuScriptFixture::SetUp();
        installNodeTypes();
        gameScheduler = &clock;
        resbuild::ResourceFileWriter writer;
        // Both names get the same graph, so a swap of effects shows in the name, the instance or
        // the cell count, not in what the graph does.
        for (const char* name : {"fx/look", "fx/other"}) {
            resbuild::NodeDescription control = graphNode("effectControl", "control");
            control.pairs.emplace_back("state", "shown");
            resbuild::NodeGraphDescription description;
            description.nodes = {control, graphNode("transform", "marker", {{"translateZ", 0.5f}})};
            resbuild::ResourceData graph;
            std::string error;
            ASSERT_TRUE(resbuild::writeNodeGraph(description, graph, error)) << error;
            writer.add(name, kNodeGraphTag, graph);
        }
        writeResourceFile("effects.res", writer);
        group = createResourceGroup(1 << 20, 8);
        group->load("effects.res", false, true);
        scene = std::make_unique<scenetest::SceneContextScope>();
        // Cells made by the widgets now land in this world, which is the one liveDynamicCells()
        // counts.
        scene->cellTable = &world;
    }
    void TearDown() override
    {
        MenuScriptFixture::TearDown(); // the menus go before their world and effects
        scene.reset();
        gameScheduler = nullptr;
        group->unloadAll();
        destroyResourceGroup(group);
    }
    // Moves the clock on by exactly one tick of 1/60 s. The control value test calls it after each
    // change of state, before it reads the graph.
    void tick() { clock.run(clock.currentTick + 1, 1.0f / 60.0f); }
    template <typename T> T* global(const char* name)
    {
        // The value is popped again, so the Lua stack keeps its depth. The cast is unchecked: T
        // must match the widget the script made, and the pointer lasts no longer than that widget.
        lua_getglobal(L, name);
        Widget* w = toWidget(L, -1);
        lua_pop(L, 1);
        return static_cast<T*>(w);
    }
    int liveDynamicCells() const
    {
        // Slots of removed cells may be null, so the non-null entries are counted instead of
        // taking the size of the list.
        int n = 0;
        for (const zym::Cell* cell : world.dynamicCells)
            n += cell != nullptr;
        return n;
    }

    TempDir dir;
    Scheduler clock;
    ResourceGroup* group = nullptr;
    zym::World world;
    std::unique_ptr<scenetest::SceneContextScope> scene;
};

TEST_F(ZUvoEffectTest, AnEffectStartsWhenAttachedInACellOfItsOwnAndStopsWithAnEmptyName)
{
    // run() returns the script's error text, so an empty string means success. The name is in the
    // creation table and is therefore known before the widget is attached.
    ASSERT_EQ(run("r = createWidget('root') e = r:createWidget('effect', {effectName = 'fx/look'})"), "");
    ZUvoEffect* effect = global<ZUvoEffect>("e");
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->effect.getInstance(), nullptr) << "the name set before attaching starts at attach";
    EXPECT_EQ(liveDynamicCells(), 1);
    EXPECT_EQ(effect->effect.getInstance()->getCells().ids[0], effect->cell.id());

    ASSERT_EQ(run("e:setProperty('effectName', 'fx/other')"), "");
    EXPECT_EQ(liveDynamicCells(), 1) << "the old cell goes with the old effect";
    EXPECT_EQ(scriptValue(L, "e:getProperty('effectName')"), "fx/other");
    ASSERT_EQ(run("e:setProperty('effectName', '')"), "");
    EXPECT_TRUE(effect->effect.isNull());
    EXPECT_EQ(liveDynamicCells(), 0);

    // No effect is playing at this point, so the angle has to be kept by the widget itself. The
    // tolerance leaves room for float rounding.
    ASSERT_EQ(run("e:setProperty('rotation', 90)"), "");
    EXPECT_NEAR(scriptNumber(L, "e:getProperty('rotation')"), 90.0, 1e-4);
}

TEST_F(ZUvoEffectTest, TheGraphReadsTheWidgetsStateAsItsControlValue)
{
    ASSERT_EQ(run("r = createWidget('root') list = r:createWidget('container') "
                  "b = list:createWidget('button', {effectName = 'fx/look', text = 'Go'}) "
                  "c = list:createWidget('button', {effectName = 'fx/look', enabled = false})"),
              "");
    EffectButton* b = global<EffectButton>("b");
    EffectButton* c = global<EffectButton>("c");
    tick();
    // Goes from the button to its effect widget, to the running instance, to the control node's
    // first input. There are no null checks on the way, so it may only be used on a button whose
    // effect has started.
    const auto control = [](EffectButton* button) {
        return button->effect->effect.getInstance()
            ->controlNode()
            ->values[NodeGraphInstance::kFirstEffectInput];
    };
    EXPECT_EQ(control(b), kEffectControlSelected) << "the first enabled button of the selected root";
    EXPECT_EQ(control(c), kEffectControlDisabled);
    EXPECT_EQ(b->label->selected, 1) << "the label follows the button";
    ASSERT_EQ(run("b:setProperty('selected', false)"), "");
    tick();
    EXPECT_EQ(control(b), kEffectControlNormal);
}

TEST_F(ZUvoEffectTest, AButtonsEffectNameWaitsAndAcceptWithoutClickIsNotConsumed)
{
    ASSERT_EQ(run("r = createWidget('root', {allowAccept = false}) "
                  "b = r:createWidget('button', {effectName = 'fx/look'})"),
              "");
    EffectButton* b = global<EffectButton>("b");
    NodeGraphInstance* running = b->effect->effect.getInstance();
    ASSERT_NE(running, nullptr);
    // The new name is stored at once, but the instance pointer stays the same. This differs from a
    // plain effect widget, which swaps its effect when the name changes.
    ASSERT_EQ(run("b:setProperty('effectName', 'fx/other')"), "");
    EXPECT_STREQ(b->effect->effectName.c_str(), "fx/other");
    EXPECT_EQ(b->effect->effect.getInstance(), running) << "an attached button keeps the effect it started";
    EXPECT_FALSE(b->handleButton(0, uiButtonId(UIB_ACCEPT))) << "no click: the press goes on";
    // The click callback gets the params value first and the widget second, so it says "pressed"
    // and then the widget's "represents" value, "keeper".
    ASSERT_EQ(run("b:setProperty('click', function(p, w) say(p .. ' ' .. w:getProperty('represents')) end) "
                  "b:setProperty('params', 'pressed') b:setProperty('represents', 'keeper')"),
              "");
    // Cancel is refused even though a click is set. The single "pressed keeper" said at the end
    // also shows that cancel did not run the callback.
    EXPECT_FALSE(b->handleButton(0, uiButtonId(UIB_CANCEL)));
    EXPECT_TRUE(b->handleButton(0, uiButtonId(UIB_ACCEPT)));
    EXPECT_EQ(said(), "pressed keeper");
}

TEST_F(ZUvoEffectTest, AWidgetWhoseWorldHasGoneForgetsItsCell)
{
    // Two kinds of cell holder are covered: the effect widget and the 3D root.
    ASSERT_EQ(run("r = createWidget('root') e = r:createWidget('effect', {effectName = 'fx/look'}) "
                  "d = createWidget('root3d', {effectName = 'fx/look'})"),
              "");
    ZUvoEffect* effect = global<ZUvoEffect>("e");
    Root3dWidget* root = static_cast<Root3dWidget*>(global<RootWidget>("d"));
    ASSERT_NE(effect->cell.get(), nullptr);
    ASSERT_NE(root->cell.get(), nullptr);
    // The level goes: its world, and every dynamic cell in it, with it.
    world.destroy();
    zym::World next;
    scene->cellTable = &next;
    // Since the id is in use again, a lookup by id alone would find this new cell. Both handles
    // must still give null, because their own cell went with the old world.
    const u16 kept = next.createDynamicCell(); // the id the old cells had
    EXPECT_EQ(effect->cell.get(), nullptr);
    EXPECT_EQ(root->cell.get(), nullptr);
    // The scene scope points at the new world here, so a widget that removed its cell by a stale
    // id would take this one away.
    manager->closeAll(); // deleting them removes no cell of the new world
    EXPECT_NE(next.getCellById(kept), nullptr);
    // The local world dies when the test body ends, before TearDown runs, so the scope must point
    // back at the fixture's world by then.
    scene->cellTable = &world;
}

TEST_F(ZUvoEffectTest, ARoot3dPlaysInOneCellAndStylesTheTextsItBuilds)
{
    ASSERT_EQ(run("d = createWidget('root3d', {table = {textcolor_g = 0.5, textlist = {{text = 'plain'}, "
                  "  {text = 'own', color = {r = 1}}}}})"),
              "");
    Root3dWidget* root = static_cast<Root3dWidget*>(global<RootWidget>("d"));
    EXPECT_TRUE(root->effect.isNull()) << "no effectname: no effect";
    EXPECT_EQ(liveDynamicCells(), 1) << "but its cell";
    ASSERT_EQ(root->childCount(), 2);
    // The first text has no colour of its own: g comes from textcolor_g, 0.5, and r stays 1. The
    // second gives {r = 1}, which replaces the whole colour, so its g is 0 and not 0.5.
    const WidgetColour plain = static_cast<TextWidget*>(root->getChild(0))->color;
    const WidgetColour own = static_cast<TextWidget*>(root->getChild(1))->color;
    EXPECT_EQ(plain.r, 1.0f);
    EXPECT_EQ(plain.g, 0.5f);
    EXPECT_EQ(own.r, 1.0f);
    EXPECT_EQ(own.g, 0.0f) << "an entry's own colour wins";

    ASSERT_EQ(run("d:setProperty('effectName', 'fx/look')"), "");
    NodeGraphInstance* first = root->effect.getInstance();
    ASSERT_NE(first, nullptr);
    // The effect changes twice in one script, first by property and then by the definition's
    // lower-case "effectname" key. The old instance is read afterwards, so it has to outlive the
    // call that stops it.
    ASSERT_EQ(
        run("d:setProperty('effectName', 'fx/other') "
            "d:setProperty('table', {effectname = 'fx/look', buttonlist = {buttons = {{text = 'b'}}}})"),
        "");
    EXPECT_TRUE(first->isDead()) << "the first effect was asked to stop";
    EXPECT_EQ(liveDynamicCells(), 1) << "one cell for every effect and definition";
    EXPECT_EQ(root->effect.getInstance()->getCells().ids[0], root->cell.id());
    // Child 0 is now the list built from "buttonlist", and its own child 0 is the button.
    Widget* button = root->getChild(0)->getChild(0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->vAlign, 0) << "its buttons keep their own vertical place";
}

} // namespace
