/*
 * Connects graph nodes to named variables, the save-point name and the help display. The gameState
 * and latch nodes register as listeners in init and must unregister before they go, which their
 * destructors do through releaseBindings. A variable's change comes back through
 * onVariableChanged: gameState reads it on its next pass, while latch takes it at once. The help
 * node is driven by polling instead, marking itself dirty until its text is done.
 */
#include "scene/nodes/GameStateNodes.h"

#include "core/Allocator.h"
#include "scene/HelpTextDisplay.h"
#include "scene/NodeGraph.h"
#include "scene/SceneContext.h"

#include <cstring>

namespace {

// Folds an empty name into null, so callers have a single test for unbound.
const char* nameOrNull(const RelPtr<const char>& field)
{
    const char* name = field.get();
    return name && *name ? name : nullptr;
}

HelpTextDisplay* helpDisplay()
{
    const SceneContext* scene = sceneContext();
    return scene ? scene->helpDisplay : nullptr;
}

} // namespace

const char* checkGameStateDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const auto& record = reinterpret_cast<const GameStateDefinition&>(definition);
    for (const RelPtr<const char>& name : record.variableNames)
        if (!bounds.holdsTextOrNone(name.get()))
            return "a variable name lies outside the graph or is not terminated";
    return nullptr;
}

const char* checkLatchDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const auto& record = reinterpret_cast<const LatchDefinition&>(definition);
    return bounds.holdsTextOrNone(record.variableName.get())
               ? nullptr
               : "the variable name lies outside the graph or is not terminated";
}

const char* checkGameSaveControlDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const auto& record = reinterpret_cast<const GameSaveControlDefinition&>(definition);
    return bounds.holdsTextOrNone(record.savePointName.get())
               ? nullptr
               : "the save-point name lies outside the graph or is not terminated";
}

const char* checkHelpNodeDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const auto& record = reinterpret_cast<const HelpNodeDefinition&>(definition);
    return bounds.holdsTextOrNone(record.helpText.get())
               ? nullptr
               : "the help text lies outside the graph or is not terminated";
}

GameStateNode::~GameStateNode()
{
    releaseBindings();
}

bool GameStateNode::init(NodeBuildContext&)
{
    const auto& record = reinterpret_cast<const GameStateDefinition&>(*definition);
    for (int i = 0; i < kValues; ++i) {
        const char* name = nameOrNull(record.variableNames[i]);
        if (!name)
            continue;
        bindings[i] = GameStateRegistry::instance().findOrAdd(name);
        bindings[i]->addListener(this);
    }
    return true;
}

void GameStateNode::evaluate(u32 dirtyMask)
{
    // Reading wins over writing: when the run bit is set, a value written to the node in the same
    // pass is replaced by its variable's and does not reach the variable.
    if (!(dirtyMask & kDirtyRun)) {
        for (int i = 0; i < kValues; ++i)
            if (bindings[i] && (dirtyMask & dirtyBitOf(u32(i))))
                bindings[i]->set(values[i]); // this node hears it too and reads back next pass
        return;
    }
    for (int i = 0; i < kValues; ++i)
        if (bindings[i])
            values[i] = bindings[i]->value;
}

void GameStateNode::onVariableChanged()
{
    rearm();
}

void GameStateNode::releaseBindings()
{
    for (GameStateVariable*& binding : bindings) {
        // One removal for each addListener made in init. Clearing the slot makes a second call
        // harmless and leaves evaluate nothing to touch.
        if (binding)
            binding->removeListener(this);
        binding = nullptr;
    }
}

LatchNode::~LatchNode()
{
    releaseBindings();
}

bool LatchNode::init(NodeBuildContext&)
{
    const char* name = nameOrNull(reinterpret_cast<const LatchDefinition&>(*definition).variableName);
    if (name) {
        binding = GameStateRegistry::instance().findOrAdd(name);
        binding->addListener(this);
        // A bound latch starts from the variable's current value, not from the output in its
        // definition.
        values[OUTPUT] = binding->value;
    }
    return true;
}

void LatchNode::evaluate(u32)
{
    // The level of UPDATE counts, not its rise: while it is nonzero, each evaluation copies the
    // input again.
    if (values[UPDATE] == 0.0f)
        return;
    // The output is stored before set, so the notification that set causes finds both values
    // equal. With input 3, the output becomes 3, the variable becomes 3, and onVariableChanged
    // returns without marking the node dirty.
    values[OUTPUT] = values[INPUT];
    if (binding)
        binding->set(values[OUTPUT]);
}

void LatchNode::onVariableChanged()
{
    if (binding->value == values[OUTPUT])
        return;
    values[OUTPUT] = binding->value;
    markDirty(dirtyBitOf(OUTPUT));
}

void LatchNode::releaseBindings()
{
    if (binding)
        binding->removeListener(this);
    binding = nullptr;
}

bool GameSaveControlNode::init(NodeBuildContext& context)
{
    DagNode::init(context);
    const char* name = reinterpret_cast<const GameSaveControlDefinition&>(*definition).savePointName.get();
    // Copies at most 81 characters; the array's 82nd byte stays 0 and ends a name that fills them
    // all. Longer names are compared in their cut form.
    std::strncpy(savePointName, name ? name : "", kNameCapacity);
    const SceneContext* scene = sceneContext();
    if (scene && std::strcmp(savePointName, scene->restorePointName.c_str()) == 0)
        values[ACTIVE] = 1.0f;
    return true;
}

void GameSaveControlNode::applyLevelStart(NodeGraph& graph, const char* restorePointName)
{
    for (u32 i = 0; i < graph.nodeCount(); ++i) {
        GameSaveControlNode* control = graph.node(i)->asGameSaveControl();
        if (!control)
            continue;
        // A null restore point matches no node, so every save control becomes inactive.
        const bool restoredHere =
            restorePointName && std::strcmp(control->savePointName, restorePointName) == 0;
        // Changes only, each with its dirty bit.
        control->setFloatAttribute(ACTIVE, restoredHere ? 1.0f : 0.0f);
        // RESTORED is only ever raised here; the other nodes keep the value they had.
        if (restoredHere)
            control->setFloatAttribute(RESTORED, 1.0f);
    }
}

HelpNode::~HelpNode()
{
    // The display is given the text pointer, so hiding must come before the memory is released.
    if (HelpTextDisplay* display = helpDisplay(); display && text)
        display->hide(text);
    if (text && graph)
        graph->nodeAllocator().release(text);
}

bool HelpNode::init(NodeBuildContext& context)
{
    DagNode::init(context);
    const char* source = reinterpret_cast<const HelpNodeDefinition&>(*definition).helpText.get();
    if (!source)
        source = "";
    // The terminator is counted, so even an empty text gets one byte and a null text can only mean
    // a failed allocation.
    const u32 size = u32(std::strlen(source)) + 1;
    text = static_cast<char*>(context.allocator->allocate(size));
    if (!text)
        return false;
    std::memcpy(text, source, size);
    shown = 0;
    return true;
}

// On activation the first pass shows the text, sets IS_DONE to 0 and shown to 1. Later passes poll
// the display, and once it no longer shows the text, IS_DONE becomes 1. shown stays 1 after that,
// so ACTIVATE must be evaluated at 0 before the same text can be shown again.
void HelpNode::evaluate(u32 dirtyMask)
{
    HelpTextDisplay* display = helpDisplay();
    if (!display)
        return;
    if (dirtyMask & dirtyBitOf(ACTIVATE)) {
        if (values[ACTIVATE] == 0.0f) {
            if (shown)
                display->hide(text);
            shown = 0;
        } else if (!shown) {
            display->show(text);
            values[IS_DONE] = 0.0f;
            shown = 1;
        } else if (!display->isShowing(text)) {
            values[IS_DONE] = 1.0f;
            return; // done: the node stops polling
        }
    }
    // Setting the bit again makes the next pass test the display. This also happens while ACTIVATE
    // is 0, but not without a display, where the node returned earlier.
    markDirty(dirtyBitOf(ACTIVATE));
}
