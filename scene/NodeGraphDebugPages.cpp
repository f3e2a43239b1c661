/*
 * Turns live node graphs into menu items that lead from one to the next. The list item reads the
 * scene context's instances, an entry there expands into a tree of node items, and choosing a node
 * item pushes that node's page. The page's connection links are node items again, so the user can
 * walk along the connections. Items keep a raw node pointer beside a weak graph handle, and the
 * pointer may be followed only while the handle still has its graph.
 */
#include "scene/NodeGraphDebugPages.h"

#include "scene/DebugPages.h"

#include "scene/NodeGraphInstance.h"
#include "scene/NodePageBuilders.h"
#include "scene/NodeType.h"
#include "scene/SceneContext.h"
#include "scene/World.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Returns either a constant string or the caller's buffer, so a call that formats two names at
// once needs two buffers. The trigger value is tested first because it is a marker, not an index
// to look up.
const char* attributeName(const Node* node, u32 attribute, char out[kAttributeNameCapacity])
{
    if (attribute == kTriggerConnection)
        return "[special]";
    if (!node)
        return "NULL";
    node->getAttributeName(int(attribute), out);
    return out;
}

const char* nodeName(const Node* node)
{
    return node ? node->getName() : "NULL";
}

// Gives null both for a node that is not a DAG node and for one without a parent group, so
// buildGraphPage treats both as roots.
Node* parentOf(Node* node)
{
    DagNode* dag = node ? node->asDag() : nullptr;
    return dag && dag->parentGroup ? dag->parentGroup->getNode() : nullptr;
}

void addAttributes(GraphNodePage* page, Node* node)
{
    const u32 count = node->attributeCount();
    const NodeExtraAttributes* extra = node->definition ? node->definition->extraAttributes.get() : nullptr;
    const NodeStringAttribute* strings = extra ? extra->strings.get() : nullptr;
    const u32 stringCount = strings ? extra->stringCount : 0;
    std::vector<std::string> names;
    // One width serves both tables, so their colons line up: with names of 4, 9 and 6 characters,
    // all are padded to 9.
    int width = 0;
    for (u32 i = 0; i < count; ++i) {
        char name[kAttributeNameCapacity];
        node->getAttributeName(int(i), name);
        names.emplace_back(name);
        width = std::max(width, int(names.back().size()));
    }
    for (u32 i = 0; i < stringCount; ++i)
        width = std::max(width, int(std::strlen(strings[i].name.get())));
    if (count == 0) {
        DebugMenu::addText(page, "Attributes: <none>");
    } else {
        DebugMenu::addText(page, "Attributes:");
        for (u32 i = 0; i < count; ++i)
            DebugMenu::addText(page, "%-*s : %f", width, names[i].c_str(),
                               double(node->values ? node->values[i] : 0.0f));
    }
    if (stringCount == 0) {
        DebugMenu::addText(page, "String Attributes: <none>");
    } else {
        DebugMenu::addText(page, "String Attributes:");
        for (u32 i = 0; i < stringCount; ++i) {
            const char* value = strings[i].value.get();
            DebugMenu::addText(page, "%-*s : %s", width, strings[i].name.get(), value ? value : "");
        }
    }
}

// Incoming connections form a chain through nextSameTarget, while outgoing ones are an array with
// a count. Either way the link opens the node at the far end: the source for an input, the target
// for an output.
void addConnections(GraphNodePage* page, NodeGraph* graph, Node* node)
{
    char a[kAttributeNameCapacity];
    char b[kAttributeNameCapacity];
    const NodeConnection* incoming = node->definition ? node->definition->firstIncoming.get() : nullptr;
    if (!incoming) {
        DebugMenu::addText(page, "Inputs: <none>");
    } else {
        DebugMenu::addText(page, "Inputs:");
        for (const NodeConnection* c = incoming; c; c = c->nextSameTarget.get()) {
            Node* source = graph->node(c->sourceNode);
            addNodeLink(page, source, "%s.%s -> %s", nodeName(source),
                        attributeName(source, c->sourceAttribute, a),
                        attributeName(node, c->targetAttribute, b));
        }
    }
    const u32 outCount = node->definition ? node->definition->connectionCount : 0;
    const NodeConnection* outgoing = node->definition ? node->definition->connections.get() : nullptr;
    if (!outgoing || outCount == 0) {
        DebugMenu::addText(page, "Outputs: <none>");
        return;
    }
    DebugMenu::addText(page, "Outputs:");
    for (u32 i = 0; i < outCount; ++i) {
        const NodeConnection& c = outgoing[i];
        Node* target = graph->node(c.targetNode);
        addNodeLink(page, target, "%s -> %s.%s  %s", attributeName(node, c.sourceAttribute, a),
                    nodeName(target), attributeName(target, c.targetAttribute, b),
                    c.curve.isNone() ? "(direct)" : "(curve)");
    }
}

} // namespace

DynamicGraphListItem::DynamicGraphListItem() : DebugMenuItem("Dynamic NodeGraph debug...") {}

void DynamicGraphListItem::activate()
{
    // Released first because buildDynamicGraphList only appends; choosing the entry again then
    // lists the instances as they are now.
    releaseChildren();
    buildDynamicGraphList(this);
}

void buildDynamicGraphList(DebugMenuItem* page)
{
    SceneContext* context = sceneContext();
    std::vector<NodeGraphInstance*>* list = context ? context->instanceList : nullptr;
    const int total = list ? int(list->size()) : 0;
    DebugMenu::addText(page, "Select a dynamic nodegraph: %d total", total);
    if (total == 0) {
        DebugMenu::addText(page, "No dynamic nodegraphs loaded");
        return;
    }
    for (int i = 0; i < total; ++i) {
        char text[kDebugMenuLabelCapacity];
        std::snprintf(text, sizeof text, "%d: Graph 0x%p", i, static_cast<void*>((*list)[i]));
        DebugMenu::addItem(page, new DynamicGraphItem((*list)[i], text));
    }
}

DynamicGraphItem::DynamicGraphItem(NodeGraph* graph, const char* labelText) : handle(graph)
{
    // refresh builds the label from this text, so it must be set first.
    text.assign(labelText);
    refresh();
}

void DynamicGraphItem::refresh()
{
    NodeGraph* graph = handle.target();
    const char* source = "deleted graph";
    int count = -1;
    if (graph) {
        const char* name = graph->graphName();
        source = "unknown source";
        if (name) {
            const size_t length = std::strlen(name);
            // Keeps the end of a long name: of 42 characters the first 12 are skipped and the last
            // 30 shown.
            source = length > 30 ? name + (length - 30) : name;
        }
        count = int(graph->nodeCount());
    }
    setLabelFormat("%s [%s] %d nodes", text.c_str(), source, count);
}

bool DynamicGraphItem::expand(bool on)
{
    releaseChildren();
    // A graph that has gone gives null here, which adds no children; the refresh below then
    // updates the label to say so.
    if (on)
        buildGraphPage(this, handle.target());
    refresh();
    expanded = on;
    return on;
}

void buildGraphPage(DebugMenuItem* page, NodeGraph* graph)
{
    if (!graph)
        return;
    // Remains when the graph is not an instance, or without a context or cell table.
    std::string cells = "<unknown>";
    SceneContext* context = sceneContext();
    NodeGraphInstance* instance = graph->asInstance();
    if (instance && context && context->cellTable) {
        const CellIdList& ids = instance->getCells();
        if (ids.count() == 0) {
            cells = "<none>";
        } else {
            cells.clear();
            for (int i = 0; i < ids.count(); ++i) {
                zym::Cell* cell = ids.ids[i] == kNoCellId ? nullptr : context->getCellById(ids.ids[i]);
                if (cell) {
                    cells += cell->name.c_str();
                    cells += ' ';
                } else {
                    cells += " <0>";
                }
            }
        }
    }
    DebugMenu::addText(page, "Dynamic cells: %s", cells.c_str());
    if (graph->nodeCount() == 0) {
        DebugMenu::addText(page, "Node graph is empty");
        return;
    }
    const NodeGraphDebugInfo* info = graph->resource ? graph->resource->debugInfo.get() : nullptr;
    const u16* entries = info ? info->entries.get() : nullptr;
    if (!entries) {
        DebugMenu::addText(page, "Debug info not present");
        return;
    }
    // Holds the path from a root item down to the last one added. Each entry pops items until its
    // parent is on top, so entries must come depth first, parents before children. For A, B under
    // A, C under A, then root D: B goes under A, C pops B and goes under A, D pops C and A and
    // goes on the page.
    std::vector<GraphNodeItem*> open;
    for (u32 i = 0; i < info->entryCount; ++i) {
        Node* node = graph->node(entries[i]);
        Node* parent = parentOf(node);
        while (!open.empty() && open.back()->target != parent) {
            // A popped item gets no further children, so this is the moment to sort it.
            sortByLabel(open.back());
            open.pop_back();
        }
        auto* item = new GraphNodeItem(graph, node);
        DebugMenu::addItem(open.empty() ? page : open.back(), item);
        open.push_back(item);
    }
    while (!open.empty()) {
        sortByLabel(open.back());
        open.pop_back();
    }
}

GraphNodeItem::GraphNodeItem(NodeGraph* graph, Node* node) : handle(graph), target(node)
{
    setLabel(nodeName(node));
}

void GraphNodeItem::activate()
{
    openNodePage(this);
}

GraphNodePage::GraphNodePage(NodeGraph* graph, Node* node) : handle(graph), target(node)
{
    populate();
}

void GraphNodePage::populate()
{
    releaseChildren();
    Node* node = this->node();
    NodeGraph* graph = handle.target();
    if (!node || !graph) {
        setLabel("NodeGraph has vanished");
        DebugMenu::addText(this, "NodeGraph has vanished");
        return;
    }
    setLabel(node->getName());
    DebugMenu::addText(this, "Node type: %s", node->descriptor ? node->descriptor->getName() : "<unknown>");
    DebugMenu::addText(this, "Node index: %d", node->index);
    // Registration has to come before apply, which finds only builders already in the registry.
    registerNodeInspectorPages();
    NodeInspectorRegistry::instance().apply(this, node->descriptor);
    addAttributes(this, node);
    addConnections(this, graph, node);
}

// The cast gives null for an item of another kind, and node() does so once the graph has gone, so
// past the check the handle still has a graph.
GraphNodePage* openNodePage(DebugMenuItem* item)
{
    auto* link = dynamic_cast<GraphNodeItem*>(item);
    Node* node = link ? link->node() : nullptr;
    if (!node)
        return nullptr;
    auto* page = new GraphNodePage(link->handle.target(), node);
    DebugModeController::instance().menu.push(page);
    return page;
}

// The constructor labels the item with the node's name; the formatted text then replaces it, cut
// to the label capacity. A null node still gets its line, but activating it opens nothing.
GraphNodeItem* addNodeLink(DebugMenuItem* parent, Node* node, const char* format, ...)
{
    auto* item = new GraphNodeItem(node ? node->graph : nullptr, node);
    va_list args;
    va_start(args, format);
    char text[kDebugMenuLabelCapacity];
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    item->setLabel(text);
    DebugMenu::addItem(parent, item);
    return item;
}

NodeInspectorRegistry& NodeInspectorRegistry::instance()
{
    static NodeInspectorRegistry registry;
    return registry;
}

// Equal keys are kept, so a type can have several builders, and adding the same one twice makes it
// run twice.
void NodeInspectorRegistry::add(const NodeTypeDescriptor* descriptor, Builder builder)
{
    builders.emplace(descriptor, builder);
}

// The chain is gathered from the type up to its root and walked backwards: for C with parent B
// with parent A it holds C, B, A, and the builders run for A, B, C. Within one type they run in
// the order added. A null descriptor adds nothing.
void NodeInspectorRegistry::apply(GraphNodePage* page, const NodeTypeDescriptor* descriptor)
{
    std::vector<const NodeTypeDescriptor*> chain;
    for (const NodeTypeDescriptor* d = descriptor; d; d = d->parent)
        chain.push_back(d);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto range = builders.equal_range(*it);
        for (auto b = range.first; b != range.second; ++b)
            b->second(page, page->target);
    }
}
