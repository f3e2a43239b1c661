// The process-wide registry of named node graphs: graphs that outlive the code that built them and
// are found again by name. The registry owns them; the level's teardown destroys them all.
#pragma once

#include <map>
#include <string>

class NodeGraph;

namespace NodeGraphRegistry {

// Takes ownership. False, taking nothing, for a null graph, a null or empty name, or a name the
// registry holds already.
bool add(const char* name, NodeGraph* graph);
NodeGraph* find(const char* name); // null when none
// Destroys the graph of that name; false when there is none.
bool destroy(const char* name);
// Destroys every graph, in name order, and empties the registry.
void clear();
const std::map<std::string, NodeGraph*>& graphs();

} // namespace NodeGraphRegistry
