/*
 * Moves a reference from one registry variable to another, leaving the old listener list before
 * joining the new one, so that a notification or a clearing of the registry reaches it through the
 * variable it holds.
 */
#include "scene/GameStateVariableRef.h"

void GameStateVariableRef::reset()
{
    if (variable)
        variable->removeListener(this);
    variable = nullptr;
}

void GameStateVariableRef::bind(const char* name)
{
    GameStateVariable* found = GameStateRegistry::instance().findOrAdd(name);
    // Binding again to the same variable keeps the reference's place in the listener order.
    if (found == variable)
        return;
    reset();
    variable = found;
    variable->addListener(this);
}

void GameStateVariableRef::bind(const char* name, f32 newValue)
{
    bind(name);
    variable->set(newValue);
}

void GameStateVariableRef::bindIfUnbound(const char* name, f32 newValue)
{
    if (!variable)
        bind(name, newValue);
}

void setGameStateVariable(const char* name, f32 value)
{
    GameStateRegistry::instance().findOrAdd(name)->set(value);
}
