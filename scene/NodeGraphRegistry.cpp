/*
 * Keeps named node graphs in one map and deletes a graph when its entry goes. Both ways of removal
 * unlink the entry before the delete.
 */
#include "scene/NodeGraphRegistry.h"

#include "scene/NodeGraph.h"

namespace {

std::map<std::string, NodeGraph*>& registry()
{
    // Built on the first call, so code running during static initialisation can already use it.
    static std::map<std::string, NodeGraph*> named;
    return named;
}

} // namespace

namespace NodeGraphRegistry {

bool add(const char* name, NodeGraph* graph)
{
    if (!graph || !name || !*name)
        return false;
    return registry().emplace(name, graph).second;
}

NodeGraph* find(const char* name)
{
    if (!name)
        return nullptr;
    const auto found = registry().find(name);
    return found == registry().end() ? nullptr : found->second;
}

bool destroy(const char* name)
{
    if (!name)
        return false;
    const auto found = registry().find(name);
    if (found == registry().end())
        return false;
    NodeGraph* graph = found->second;
    registry().erase(found); // first, so that a destructor looking the name up finds nothing
    delete graph;
    return true;
}

void clear()
{
    // Starts again from begin() each round, as a graph's destructor may itself change the map and
    // invalidate a kept iterator.
    while (!registry().empty()) {
        const auto first = registry().begin();
        NodeGraph* graph = first->second;
        registry().erase(first);
        delete graph;
    }
}

const std::map<std::string, NodeGraph*>& graphs()
{
    return registry();
}

} // namespace NodeGraphRegistry
