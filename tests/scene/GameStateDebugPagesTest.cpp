#include "scene/GameStateDebugPages.h"

#include "tests/scene/SceneContextScope.h"
#include "tests/support/MenuRows.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;

NodeDescription withVariables(const char* type, const char* name, std::vector<std::string> variables)
{
    NodeDescription node = graphNode(type, name);
    node.variables = std::move(variables);
    return node;
}

class GameStateDebugPages : public testing::Test {
protected:
    void SetUp() override { GameStateRegistry::instance().clear(); }
    void TearDown() override { GameStateRegistry::instance().clear(); }
    GameStateVariable& variable(const char* name) { return *GameStateRegistry::instance().findOrAdd(name); }

    // Full deflection for that many updates of 0.1 s.
    static void push(GameStateVariableRow& row, f32 horizontal, f32 vertical, int updates)
    {
        DebugMenuInput input{};
        input.frameTime = 0.1f;
        input.horizontal = horizontal;
        input.vertical = vertical;
        for (int i = 0; i < updates; ++i)
            ASSERT_TRUE(row.editValue(input));
    }
    static bool press(GameStateVariableRow& row, bool accept, bool back, bool close)
    {
        DebugMenuInput input{};
        input.accept = accept;
        input.back = back;
        input.close = close;
        return row.editValue(input);
    }
};

TEST_F(GameStateDebugPages, RowFollowsItsVariable)
{
    variable("door").set(2.0f);
    Held<GameStateVariableRow> row(new GameStateVariableRow("door"));
    EXPECT_STREQ(row->label.c_str(), "door: 2.000000");
    EXPECT_TRUE(variable("door").hasListener(row.item));
    variable("door").set(3.5f);
    EXPECT_STREQ(row->label.c_str(), "door: 3.500000");

    const std::string longName(150, 'v');
    Held<GameStateVariableRow> cut(new GameStateVariableRow(longName.c_str()));
    EXPECT_EQ(std::string(cut->name.c_str()), longName.substr(0, 99));
}

TEST_F(GameStateDebugPages, StickStepsThePowerOfTenThenTheValue)
{
    variable("gold").set(1.0f);
    DebugMenu menu;
    auto* window = new DebugMenuWindow;
    menu.push(window);
    auto* row = new GameStateVariableRow("gold");
    DebugMenu::addItem(window, row);
    row->activate();
    EXPECT_EQ(row->rowState, GameStateVariableRow::kEditingState);
    ASSERT_NE(window->inputHandler, nullptr) << "the window hands its input to the edit";

    DebugMenuInput input{};
    input.frameTime = 0.1f;
    input.vertical = 1.0f;
    for (int i = 0; i < 2; ++i) // 0.2 s up
        window->inputHandler(&input, window->inputUser);
    EXPECT_EQ(row->stepExponent, 1);
    input.vertical = 0.0f;
    input.horizontal = 1.0f;
    for (int i = 0; i < 10; ++i) // 1 s right: five steps of 10
        window->inputHandler(&input, window->inputUser);
    EXPECT_FLOAT_EQ(row->edit, 51.0f);
    EXPECT_STREQ(row->label.c_str(), "gold: 51.000000 (x10)");
    EXPECT_EQ(variable("gold").value, 1.0f) << "the variable changes when the edit ends";

    input = DebugMenuInput{};
    input.accept = 1;
    window->inputHandler(&input, window->inputUser);
    EXPECT_EQ(window->inputHandler, nullptr);
    EXPECT_EQ(variable("gold").value, 51.0f);
    EXPECT_STREQ(row->label.c_str(), "gold: 51.000000");
    EXPECT_NE(row->rowState, GameStateVariableRow::kEditingState);
    EXPECT_EQ(row->stepExponent, 1) << "kept for the next edit";
}

TEST_F(GameStateDebugPages, StepStopsAtOneThousandthAndOneThousand)
{
    Held<GameStateVariableRow> row(new GameStateVariableRow("tune"));
    GameStateVariableRow::beginEdit(row.item, 0);
    push(*row.item, 0.0f, 1.0f, 20);
    EXPECT_FLOAT_EQ(row->step(), 1000.0f);
    push(*row.item, 0.0f, -1.0f, 40);
    EXPECT_FLOAT_EQ(row->step(), 0.001f);
    EXPECT_STREQ(row->label.c_str(), "tune: 0.000000 (x0.001)");
}

TEST_F(GameStateDebugPages, CloseRestoresTheValueWhileBackKeepsTheEdit)
{
    variable("lives").set(3.0f);
    Held<GameStateVariableRow> row(new GameStateVariableRow("lives"));
    Held<GameStateVariableRow> other(new GameStateVariableRow("lives"));
    for (const bool close : {true, false}) {
        GameStateVariableRow::beginEdit(row.item, 0);
        push(*row.item, 1.0f, 0.0f, 4); // two steps of 1
        EXPECT_FALSE(press(*row.item, false, !close, close));
        EXPECT_EQ(variable("lives").value, close ? 3.0f : 5.0f);
        EXPECT_STREQ(other->label.c_str(), close ? "lives: 3.000000" : "lives: 5.000000") << "told as well";
    }
}

TEST_F(GameStateDebugPages, ClearingTheRegistryUnderARowLeavesItShowingZero)
{
    variable("key").set(7.0f);
    Held<GameStateVariableRow> row(new GameStateVariableRow("key"));
    GameStateVariableRow::beginEdit(row.item, 0);
    GameStateRegistry::instance().clear();
    EXPECT_EQ(row->variable, nullptr);
    EXPECT_STREQ(row->label.c_str(), "key: 0.000000");
    EXPECT_FALSE(press(*row.item, true, false, false));
    GameStateVariableRow::beginEdit(row.item, 0);
    EXPECT_FALSE(press(*row.item, true, false, false));
    EXPECT_EQ(GameStateRegistry::instance().find("key"), nullptr) << "nothing was written back";
    // The row's destructor at the end must not touch the freed variable.
}

TEST_F(GameStateDebugPages, ReferencedPageListsTheLevelsVariablesSorted)
{
    scenetest::SceneContextScope scene;
    NodeGraphDescription description;
    description.nodes = {withVariables("gameState", "gs", {"Zeta", "", "alpha"}),
                         withVariables("latch", "l", {"alpha"})};
    BuiltGraph level(description);
    ASSERT_TRUE(level.built);
    variable("unused").set(1.0f);

    Held<GameStateListPage> referenced(new GameStateListPage(true));
    DebugMenuItem::toggleExpand(referenced.item, 0);
    EXPECT_TRUE(referenced->expanded);
    EXPECT_EQ(labelsOf(referenced.item), std::vector<std::string>{"None referenced"}) << "no level graph yet";
    DebugMenuItem::toggleExpand(referenced.item, 0);
    EXPECT_TRUE(referenced->children.empty());

    scene.levelGraph = &level.graph;
    DebugMenuItem::toggleExpand(referenced.item, 0);
    EXPECT_EQ(labelsOf(referenced.item), (std::vector<std::string>{"alpha: 0.000000", "Zeta: 0.000000"}));

    Held<GameStateListPage> all(new GameStateListPage(false));
    DebugMenuItem::toggleExpand(all.item, 0);
    EXPECT_EQ(labelsOf(all.item),
              (std::vector<std::string>{"alpha: 0.000000", "unused: 1.000000", "Zeta: 0.000000"}));
}

TEST_F(GameStateDebugPages, AnEmptyRegistryShowsNoneDefined)
{
    Held<GameStateVariablesPage> page(new GameStateVariablesPage);
    DebugMenuItem::toggleExpand(page.item, 0);
    ASSERT_EQ(labelsOf(page.item),
              (std::vector<std::string>{"Referenced in current level...", "All variables..."}));
    DebugMenuItem* all = page->children[1];
    all->activate();
    EXPECT_EQ(labelsOf(all), std::vector<std::string>{"None defined"});
}

} // namespace
