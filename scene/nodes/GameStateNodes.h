// Nodes that tie a graph to state outside it: "gameState" mirrors up to ten named game state
// variables into its value attributes and writes changes back; "latch" holds a value, optionally
// bound to one variable; "gameSaveControl" marks a save point and tells whether the game was
// restored at it; "helpnode" shows a help text through the game's help display until it is done.
#pragma once

#include "scene/GameStateRegistry.h"
#include "scene/Node.h"

struct GameStateDefinition {
    NodeDefinition node;
    RelPtr<const char> variableNames[10]; // of value0..value9; empty or none: unbound
};
static_assert(sizeof(GameStateDefinition) == 0x44);

struct LatchDefinition {
    NodeDefinition node;
    RelPtr<const char> variableName; // empty or none: unbound
};
static_assert(sizeof(LatchDefinition) == 0x20);

struct GameSaveControlDefinition {
    LocatorDefinition locator;
    RelPtr<const char> savePointName;
};
static_assert(sizeof(GameSaveControlDefinition) == 0x2c);

struct HelpNodeDefinition {
    LocatorDefinition locator;
    RelPtr<const char> helpText;
};
static_assert(sizeof(HelpNodeDefinition) == 0x2c);

const char* checkGameStateDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);
const char* checkLatchDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);
const char* checkGameSaveControlDefinition(const NodeDefinition& definition,
                                           const NodeResourceBounds& bounds);
const char* checkHelpNodeDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);

class GameStateNode : public Node, public GameStateListener {
public:
    static constexpr int kValues = 10;

    ~GameStateNode() override;
    bool init(NodeBuildContext& context) override;
    // Written values go to their variables; with bit 31 (first pass, or a variable changed) the
    // variables' values come in instead.
    void evaluate(u32 dirtyMask) override;
    GameStateNode* asGameState() override { return this; }
    void onVariableChanged() override;
    void releaseBindings() override;

    GameStateVariable* bindings[kValues] = {};
};

class LatchNode : public Node, public GameStateListener {
public:
    enum : u32 { INPUT, UPDATE, OUTPUT };

    ~LatchNode() override;
    bool init(NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override;
    LatchNode* asLatch() override { return this; }
    void onVariableChanged() override;
    void releaseBindings() override;

    GameStateVariable* binding = nullptr;
};

class GameSaveControlNode : public Locator {
public:
    enum : u32 { DO_SAVE = 4, ACTIVE, RESTORED, CLEAR_RESTORED };
    static constexpr int kNameCapacity = 81;

    bool init(NodeBuildContext& context) override;
    void evaluate(u32) override {}
    GameSaveControlNode* asGameSaveControl() override { return this; }

    // What a level start does with the save-control nodes of the level's graph: the node whose
    // name is the restore point becomes active and restored, every other one inactive.
    static void applyLevelStart(NodeGraph& graph, const char* restorePointName);

    u16 unusedValue = 0xFFFF;
    // 81 characters, then the node's flag byte, which stays 0 and so ends the longest name.
    char savePointName[kNameCapacity + 1] = {};
};

class HelpNode : public Locator {
public:
    enum : u32 { ACTIVATE = 4, IS_DONE };

    ~HelpNode() override;
    bool init(NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override;

    char* text = nullptr; // a copy from the graph's allocator
    u8 shown = 0;
};
