/*
 * Builds the developer menu's lists of game state variables and lets the pad edit one value at a
 * time. A list page gathers names, from the current graphs or from the registry, and makes one row
 * per name; each row binds to its variable and rewrites its label when told of a change.
 * Activating a row points the window's input handler at a static function, which finds the row
 * through one shared handle. Ending the edit clears handle and handler, then stores the value
 * through the variable so that its listeners hear of it.
 */
#include "scene/GameStateDebugPages.h"

#include "scene/NodeGraph.h"
#include "scene/NodeGraphInstance.h"
#include "scene/SceneContext.h"
#include "scene/nodes/GameStateNodes.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The row whose edit the window's input handler drives; emptied when the row goes.
DebugMenuHandle& editedRow()
{
    // One handle serves all rows, because the input callback receives only a number and cannot
    // carry the row.
    static DebugMenuHandle handle;
    return handle;
}

} // namespace

GameStateVariableRow::GameStateVariableRow(const char* variableName)
{
    // Null becomes the empty name, and the lookup uses the stored, possibly cut copy so that label
    // and registry agree.
    name.assign(variableName ? variableName : "");
    variable = GameStateRegistry::instance().findOrAdd(name.c_str());
    if (variable)
        variable->addListener(this);
    onActivate = beginEdit;
    onVariableChanged();
}

GameStateVariableRow::~GameStateVariableRow()
{
    // Null after releaseBindings, when the registry has already removed the link.
    if (variable)
        variable->removeListener(this);
}

void GameStateVariableRow::onVariableChanged()
{
    setLabelFormat("%s: %f", name.c_str(), double(variable ? variable->value : 0.0f));
}

void GameStateVariableRow::releaseBindings()
{
    // The registry has taken the row off the list and frees the variable next.
    variable = nullptr;
    onVariableChanged();
}

void GameStateVariableRow::beginEdit(DebugMenuItem* item, u32)
{
    auto* row = static_cast<GameStateVariableRow*>(item);
    row->edit = row->variable ? row->variable->value : 0.0f;
    // Leftover fractions from an earlier edit would otherwise shift the value or the step early.
    row->horizontalAccumulator = 0.0f;
    row->verticalAccumulator = 0.0f;
    row->editing = true;
    row->rowState = kEditingState;
    editedRow().set(row);
    if (DebugMenuWindow* window = row->window()) {
        window->inputHandler = editInput;
        window->inputUser = 0;
    }
}

void GameStateVariableRow::editInput(const DebugMenuInput* input, u32)
{
    auto* row = static_cast<GameStateVariableRow*>(editedRow().get());
    if (row && input) {
        row->editValue(*input);
        return;
    }
    // The row went while it was edited: the window gets its input back.
    if (DebugModeController::instance().menu.top())
        DebugModeController::instance().menu.top()->inputHandler = nullptr;
}

f32 GameStateVariableRow::step() const
{
    return std::pow(10.0f, f32(stepExponent));
}

bool GameStateVariableRow::editValue(const DebugMenuInput& input)
{
    if (!editing)
        return false;
    // Close only resets the edit value; it then ends through the same path as accept, so listeners
    // are told even though the value is unchanged.
    if (input.close)
        edit = variable ? variable->value : 0.0f;
    if (input.close || input.accept || input.back) {
        editing = false;
        if (editedRow().get() == this)
            editedRow().reset();
        DebugMenuWindow* window = this->window();
        // A handler installed by something else in the meantime is left in place.
        if (window && window->inputHandler == editInput) {
            window->inputHandler = nullptr;
            window->inputUser = 0;
        }
        setHighlighted(window && window->selection() == this);
        if (variable)
            variable->set(edit); // tells every listener, this row too
        else
            onVariableChanged();
        return false;
    }
    const f32 t = input.frameTime * kVariableEditRate;
    horizontalAccumulator += t * input.horizontal;
    verticalAccumulator += t * input.vertical;
    // Whole steps are taken out and the fraction stays for later updates: with frameTime 0.1 and
    // full deflection each update adds 0.5, so every second one moves a step.
    const f32 h = std::trunc(horizontalAccumulator);
    const f32 v = std::trunc(verticalAccumulator);
    horizontalAccumulator -= h;
    verticalAccumulator -= v;
    // The exponent changes before the value moves, so the new step counts at once: from exponent
    // 0, v = 1 and h = 2 add 20.
    stepExponent = std::clamp(stepExponent + s32(v), kVariableStepExponentMin, kVariableStepExponentMax);
    edit += h * step();
    setLabelFormat("%s: %f (x%g)", name.c_str(), double(edit), double(step()));
    return true;
}

std::vector<std::string> referencedVariableNames(const std::vector<const NodeGraph*>& graphs)
{
    // Gathered by name: a variable bound by several nodes is listed once, in name order.
    const GameStateRegistry& registry = GameStateRegistry::instance();
    std::set<std::string> names;
    auto add = [&](const GameStateVariable* variable) {
        if (variable)
            names.insert(registry.nameOf(variable));
    };
    for (const NodeGraph* graph : graphs) {
        if (!graph)
            continue;
        for (u32 i = 0; i < graph->nodeCount(); ++i) {
            Node* node = graph->node(i);
            if (!node)
                continue;
            if (LatchNode* latch = node->asLatch())
                add(latch->binding);
            else if (GameStateNode* state = node->asGameState())
                for (const GameStateVariable* binding : state->bindings)
                    add(binding);
        }
    }
    return {names.begin(), names.end()};
}

std::vector<const NodeGraph*> currentLevelGraphs()
{
    std::vector<const NodeGraph*> graphs;
    const SceneContext* context = sceneContext();
    if (!context)
        return graphs;
    if (context->levelGraph)
        graphs.push_back(context->levelGraph);
    if (context->instanceList)
        for (const NodeGraphInstance* instance : *context->instanceList)
            graphs.push_back(instance);
    return graphs;
}

GameStateListPage::GameStateListPage(bool referenced)
    : DebugSubMenu(referenced ? "Referenced in current level..." : "All variables..."), referenced(referenced)
{}

void GameStateListPage::populate()
{
    std::vector<std::string> names;
    if (referenced)
        names = referencedVariableNames(currentLevelGraphs());
    else
        GameStateRegistry::instance().listNames(names);
    for (const std::string& variableName : names)
        DebugMenu::addItem(this, new GameStateVariableRow(variableName.c_str()));
    // Registry names arrive in bucket order, so the rows are sorted once all are in.
    if (children.empty())
        DebugMenu::addText(this, "%s", referenced ? "None referenced" : "None defined");
    else
        sortByLabel(this);
}

void GameStateVariablesPage::populate()
{
    DebugMenu::addItem(this, new GameStateListPage(true));
    DebugMenu::addItem(this, new GameStateListPage(false));
}
