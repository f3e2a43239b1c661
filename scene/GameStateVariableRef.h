// A held reference to one game state variable, and the setter by name. The reference watches its
// variable, so a registry cleared under it leaves it empty rather than pointing at a freed one.
// Nothing in the game uses them yet; the menus keep them. Main thread only.
#pragma once

#include "scene/GameStateRegistry.h"

class GameStateVariableRef final : public GameStateListener {
public:
    GameStateVariableRef() = default;
    ~GameStateVariableRef() { reset(); }
    GameStateVariableRef(const GameStateVariableRef&) = delete;
    GameStateVariableRef& operator=(const GameStateVariableRef&) = delete;

    void reset();
    f32 value() const { return variable ? variable->value : 0.0f; }
    // Finds or creates the named variable and keeps it; the second form also sets it, telling
    // every watcher in list order.
    void bind(const char* name);
    void bind(const char* name, f32 newValue);
    // Only while empty: bind (name, value).
    void bindIfUnbound(const char* name, f32 newValue);

    void onVariableChanged() override {}
    void releaseBindings() override { variable = nullptr; } // already off the variable's list

    GameStateVariable* variable = nullptr; // owned by the registry
};

// Finds or creates the variable, sets the value and tells every watcher in list order.
void setGameStateVariable(const char* name, f32 value);
