#include "scene/NodePageBuilders.h"

#include "scene/NodeGraphDebugPages.h"
#include "scene/NodeType.h"
#include "scene/ParticleSystem.h"
#include "scene/nodes/ParticleNodes.h"
#include "scene/nodes/PlatformNode.h"

#include <algorithm>
#include <cstring>

namespace {

const char* typeName(const Node* node)
{
    return node->descriptor ? node->descriptor->getName() : "<unknown>";
}

void inspectDag(GraphNodePage* page, Node* node)
{
    DagNode* dag = node->asDag();
    TransformGroup* group = dag ? dag->parentGroup : nullptr;
    if (!group) {
        DebugMenu::addText(page, "Parent: <none>");
        return;
    }
    Node* parent = group->getNode();
    if (!parent || !parent->asTransform()) {
        DebugMenu::addText(page, "Parent: <root>");
        return;
    }
    addNodeLink(page, parent, "Parent: %s [%s]", parent->getName(), typeName(parent));
}

void inspectTransform(GraphNodePage* page, Node* node)
{
    std::vector<Node*> children;
    TransformGroup* group = node->asGroup();
    for (DagNode* child = group ? group->firstChild : nullptr; child; child = child->nextSibling)
        children.push_back(child);
    addNodeList(page, "Children", children);
}

void inspectPlatform(GraphNodePage* page, Node* node)
{
    if (Node* platform = node->asPlatform())
        DebugMenu::addText(page, "GroundType: %d", static_cast<PlatformNode*>(platform)->groundType());
}

void inspectParticleSystem(GraphNodePage* page, Node* node)
{
    auto* particles = dynamic_cast<ParticleSystemNode*>(node);
    if (!particles)
        return;
    const ParticleSystem* system = particles->thing ? particles->thing->system.get() : nullptr;
    if (system)
        DebugMenu::addText(page, "Particles: %d active, %d alloc, %d max", system->block.used(),
                           system->block.capacity(), system->block.max);
    else
        DebugMenu::addText(page, "Particles: <missing system>");
    const ParticleSystemDefinition& definition = particles->systemDefinition();
    Node* renderer =
        definition.rendererIndex < 0 ? nullptr : node->graph->node(u32(definition.rendererIndex));
    if (renderer)
        addNodeLink(page, renderer, "Particle Renderer: %s [%s]", renderer->getName(), typeName(renderer));
    else
        DebugMenu::addText(page, "Particle Renderer: <none>");
    std::vector<Node*> components;
    const s32* indices = definition.components.get();
    for (s32 i = 0; indices && i < definition.componentCount; ++i)
        if (Node* component = indices[i] < 0 ? nullptr : node->graph->node(u32(indices[i])))
            components.push_back(component);
    addNodeList(page, "Particle Components", components);
}

} // namespace

void addNodeList(DebugMenuItem* page, const char* heading, const std::vector<Node*>& nodes)
{
    if (nodes.empty()) {
        DebugMenu::addText(page, "%s: <none>", heading);
        return;
    }
    DebugMenuItem* head = DebugMenu::addText(page, "%s:", heading);
    int width = 0;
    for (const Node* node : nodes)
        width = std::max(width, int(std::strlen(node->getName())));
    for (Node* node : nodes)
        addNodeLink(head, node, "%-*s [%s]", width, node->getName(), typeName(node));
}

void registerNodeInspectorPages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    NodeInspectorRegistry& registry = NodeInspectorRegistry::instance();
    const struct {
        const char* type;
        NodeInspectorRegistry::Builder builder;
    } builders[] = {
        {"dag", inspectDag},
        {"transform", inspectTransform},
        {"platform", inspectPlatform},
        {"pSystem", inspectParticleSystem},
    };
    for (const auto& entry : builders)
        if (const NodeTypeDescriptor* descriptor = NodeTypeDescriptor::find(entry.type))
            registry.add(descriptor, entry.builder);
}
