// The "GameState variables..." page of the developer menu: the game state variables the current
// level's graphs reference, or every registered one, each as a row showing its value, which the
// pad edits. A row listens to its variable for its whole life, so a value set meanwhile (by the
// game or another row) shows at once.
#pragma once

#include "core/Types.h"
#include "scene/DebugPages.h"
#include "scene/GameStateRegistry.h"

#include <string>
#include <vector>

class NodeGraph;

constexpr int kVariableStepExponentMin = -3; // the step never goes below 0.001
constexpr int kVariableStepExponentMax = 3;  // nor above 1000
constexpr f32 kVariableEditRate = 5.0f;      // steps per second at full deflection

class GameStateVariableRow : public DebugMenuItem, public GameStateListener {
public:
    // Finds or adds the variable of that name (cut to 99 characters) and listens to it.
    explicit GameStateVariableRow(const char* variableName);
    ~GameStateVariableRow() override; // leaves the variable's listeners

    void onVariableChanged() override; // "name: value"
    // The registry is being cleared: the row forgets its variable and shows 0.0 from then on.
    void releaseBindings() override;

    // The activate callback: starts editing from the variable's value, the row drawn in state 6
    // and its window's input handed to editValue.
    static void beginEdit(DebugMenuItem* item, u32 user);
    // The window's input handler while a row is edited: editValue of that row.
    static void editInput(const DebugMenuInput* input, u32 user);
    // One update while editing. Close puts the shown value back; close, accept or back end the
    // edit (the window's input handler goes), storing the edit value into the variable and
    // telling its listeners, so close keeps the value. Otherwise the stick moves the value
    // (horizontal) and the step (vertical, a power of ten from 0.001 to 1000). False once the
    // edit has ended.
    bool editValue(const DebugMenuInput& input);
    f32 step() const;

    static constexpr s32 kEditingState = 6;

    FixedString<kDebugMenuLabelCapacity> name;
    GameStateVariable* variable = nullptr; // null once the registry was cleared
    f32 edit = 0.0f;
    s32 stepExponent = 0; // kept between edits
    f32 horizontalAccumulator = 0.0f;
    f32 verticalAccumulator = 0.0f;
    bool editing = false;
};

// The names of the variables the graphs' nodes reference (a latch's one, a game-state node's
// ten), without the empty slot, each once, in name order.
std::vector<std::string> referencedVariableNames(const std::vector<const NodeGraph*>& graphs);
// The published scene's level graph and its graph instances; empty without a scene.
std::vector<const NodeGraph*> currentLevelGraphs();

// "Referenced in current level..." (referenced) or "All variables...".
class GameStateListPage : public DebugSubMenu {
public:
    explicit GameStateListPage(bool referenced);
    void populate() override;

    bool referenced;
};

// "GameState variables...": the two list pages.
class GameStateVariablesPage : public DebugSubMenu {
public:
    GameStateVariablesPage() : DebugSubMenu("GameState variables...") {}
    void populate() override;
};
