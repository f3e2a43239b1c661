/*
 * Finds nodes by name or by path, in a given graph and in the graphs of the running level. The
 * name lookups try the given graph first and then walk the level graph and the instances through
 * findInGameGraphs, with a finder that picks the view wanted. Path lookup stays out of that walk:
 * it starts in one graph and goes down through embedded ones.
 */
#include "scene/LevelGraphLookup.h"

#include "scene/SceneContext.h"

#include <cstring>

namespace {

constexpr size_t kPathSegmentCapacity = 255;

// Used in place of a missing instance list, so the level graph is still searched.
const std::vector<NodeGraphInstance*> kNoInstances;

// The walk over the scene context's graphs; nothing without a context.
template <typename T> T* findInGameGraphs(const char* key, GraphFinder<T> finder)
{
    const SceneContext* scene = sceneContext();
    if (!scene)
        return nullptr;
    return findInLevelGraphs<T>(scene->levelGraph, scene->instanceList ? *scene->instanceList : kNoInstances,
                                key, finder);
}

} // namespace

Node* findNodeInGraph(const NodeGraph& graph, const char* name)
{
    return graph.findNodeByName(name);
}

DagNode* findDagInGraph(const NodeGraph& graph, const char* name)
{
    Node* node = graph.findNodeByName(name);
    return node ? node->asDag() : nullptr;
}

Locator* findLocatorInGraph(const NodeGraph& graph, const char* name)
{
    Node* node = graph.findNodeByName(name);
    return node ? node->asLocator() : nullptr;
}

Locator* findLocatorNode(const NodeGraph* graph, const char* name)
{
    // A node of this name that is not a locator does not end the search; the walk below still
    // runs.
    if (graph)
        if (DagNode* dag = findDagInGraph(*graph, name))
            if (Locator* locator = dag->asLocator())
                return locator;
    if (DagNode* dag = findInGameGraphs<DagNode>(name, findDagInGraph))
        if (Locator* locator = dag->asLocator())
            return locator;
    Node* node = findInGameGraphs<Node>(name, findNodeInGraph);
    DagNode* dag = node ? node->asDag() : nullptr;
    return dag ? dag->asLocator() : nullptr;
}

DagNode* findDagNode(const NodeGraph* graph, const char* name)
{
    // A node of that name without a dag view counts as not found, and the walk goes on to the
    // level's graphs.
    if (graph)
        if (DagNode* dag = findDagInGraph(*graph, name))
            return dag;
    return findInGameGraphs<DagNode>(name, findDagInGraph);
}

Node* findNamedNode(const NodeGraph* graph, const char* name)
{
    if (graph)
        if (Node* node = graph->findNodeByName(name))
            return node;
    return findInGameGraphs<Node>(name, findNodeInGraph);
}

Node* resolveNodePath(const char* path, const NodeGraph* graph)
{
    if (!graph) {
        const SceneContext* scene = sceneContext();
        graph = scene ? scene->levelGraph : nullptr;
    }
    // For "a/b" the first pass looks up "a", moves to the graph it embeds and leaves "b" as the
    // path; the second pass finds no slash and answers from there. A missing node, or one that
    // embeds no graph, makes graph null and ends the loop.
    while (graph && path) {
        const char* slash = std::strchr(path, '/');
        if (!slash)
            return graph->findNodeByName(path);
        const size_t length = size_t(slash - path);
        // A longer segment is refused rather than cut, as a cut name could match a different node.
        // The last segment is not copied and has no such limit.
        if (length > kPathSegmentCapacity)
            return nullptr;
        char segment[kPathSegmentCapacity + 1];
        std::memcpy(segment, path, length);
        segment[length] = '\0';
        Node* node = graph->findNodeByName(segment);
        graph = node ? node->subGraph() : nullptr;
        path = slash + 1;
    }
    return nullptr;
}
