/*
 * Keeps named float variables in one process-wide map and tells their listeners when asked. Adding
 * and finding both pass the name through keyOf, so they agree on the key. The map owns the
 * variables, and pointers handed out stay valid as more names are added.
 */
#include "scene/GameStateRegistryStub.h"

#include "core/String.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace {

std::map<std::string, std::unique_ptr<GameStateVariable>>& variables()
{
    static std::map<std::string, std::unique_ptr<GameStateVariable>> table;
    return table;
}

std::string keyOf(const char* name)
{
    // Two names that differ only after their 79th character become the same key and share one
    // variable.
    FixedString<GameStateRegistry::kNameCapacity> cut(name);
    return cut.c_str();
}

} // namespace

void GameStateVariable::addListener(GameStateListener* listener)
{
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void GameStateVariable::removeListener(GameStateListener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void GameStateVariable::notify()
{
    for (GameStateListener* listener : listeners)
        listener->onVariableChanged();
}

GameStateVariable* GameStateRegistry::findOrAdd(const char* name)
{
    // Indexing inserts an empty slot for a new name, so a null pointer here means the variable has
    // yet to be made.
    std::unique_ptr<GameStateVariable>& slot = variables()[keyOf(name)];
    if (!slot)
        slot = std::make_unique<GameStateVariable>();
    return slot.get();
}

GameStateVariable* GameStateRegistry::find(const char* name)
{
    auto found = variables().find(keyOf(name));
    return found == variables().end() ? nullptr : found->second.get();
}

const char* GameStateRegistry::nameOf(const GameStateVariable* variable)
{
    // A linear search; the text returned is the map's own key and lives as long as its entry.
    for (const auto& [name, held] : variables())
        if (held.get() == variable)
            return name.c_str();
    return "<unknown>";
}

int GameStateRegistry::count()
{
    return int(variables().size());
}
