/*
 * Fills the debug pages of nodes with text rows and links to related nodes.
 * registerNodeInspectorPages ties one builder function to each of several node types, and the
 * inspector registry holds those pairs. A builder receives the page and the node, narrows the node
 * to the kind it needs, and adds rows, or adds none when the node does not fit. The expression
 * page does the most work: it prints the source lines, the constants and variables, and then a
 * disassembly of the byte code. addNodeList formats the lists of nodes for the builders here and
 * for other callers.
 */
#include "scene/NodePageBuilders.h"

#include "scene/NodeGraphDebugPages.h"
#include "scene/NodeType.h"
#include "scene/ParticleSystem.h"
#include "scene/nodes/ExpressionNode.h"
#include "scene/nodes/LevelNodes.h"
#include "scene/nodes/ParticleNodes.h"
#include "scene/nodes/PlatformNode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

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
    // The live system may be absent while the node exists. The rows further down come from the
    // stored definition, so they appear either way.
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
    // Negative indices and lookups that find nothing are skipped, so the list can be shorter than
    // componentCount: indices 3, -1 and 5 give at most two rows.
    for (s32 i = 0; indices && i < definition.componentCount; ++i)
        if (Node* component = indices[i] < 0 ? nullptr : node->graph->node(u32(indices[i])))
            components.push_back(component);
    addNodeList(page, "Particle Components", components);
}

// --- Level-switch and expression pages ----------------------------------------------------------

const char* textOrNone(const RelPtr<const char>& field)
{
    // A missing text and an empty one look the same on the page.
    const char* text = field.get();
    return text && *text ? text : "<none>";
}

// Compares the exact type name, so a node of a derived type does not match. The callers rely on
// this before they cast the node with static_cast.
bool isOfType(const Node* node, const char* type)
{
    return node->descriptor && std::strcmp(node->descriptor->getName(), type) == 0;
}

void inspectLevelSwitch(GraphNodePage* page, Node* node)
{
    if (!isOfType(node, "levelSwitch"))
        return;
    const LevelSwitchDefinition& record = static_cast<LevelSwitchNode*>(node)->levelSwitchDefinition();
    DebugMenu::addText(page, "Cut Scene: %s", textOrNone(record.cutScenePath));
    DebugMenu::addText(page, "To Level: %s", textOrNone(record.levelPath));
    DebugMenu::addText(page, "To Location: %s", textOrNone(record.startSpotName));
}

// The width an index of a list of count entries is padded to.
int indexWidth(int count)
{
    // A printf width is a minimum, so an index of more than three digits is still printed whole.
    return count < 10 ? 1 : count < 100 ? 2 : 3;
}

using AttributeName = char[kAttributeNameCapacity];

// "node.attribute" of one end of a connection: the attribute's name, "<special>" for a trigger.
void connectionEnd(char (&out)[2 * kAttributeNameCapacity + 8], const Node* end, u8 attribute)
{
    AttributeName name = "<special>";
    if (attribute != kTriggerConnection)
        end->getAttributeName(attribute, name);
    // The parameter is a reference to an array, so sizeof gives the capacity of the whole buffer,
    // not of a pointer. Longer text is cut there and stays terminated.
    std::snprintf(out, sizeof out, "%s.%s", end->getName(), name);
}

// The source of the node's input k: "<node>.<attribute>" of the incoming connection that feeds
// "input[k]"; "<unknown>" without one.
void inputSource(char (&out)[2 * kAttributeNameCapacity + 8], Node* node, int k)
{
    char wanted[24];
    std::snprintf(wanted, sizeof wanted, "input[%d]", k);
    // Follows the chain of connections that end at this node and compares names, since the operand
    // k counts inputs and not attributes. For k = 2 the attribute sought is "input[2]". The first
    // match ends the search.
    for (const NodeConnection* c = node->definition->firstIncoming.get(); c; c = c->nextSameTarget.get()) {
        AttributeName name;
        node->getAttributeName(c->targetAttribute, name);
        Node* source = node->graph->node(c->sourceNode);
        if (source && std::strcmp(name, wanted) == 0)
            return connectionEnd(out, source, c->sourceAttribute);
    }
    std::snprintf(out, sizeof out, "<unknown>");
}

// The consumer of the node's output k: the first outgoing connection from "output[k]".
void outputTarget(char (&out)[2 * kAttributeNameCapacity + 8], Node* node, int k)
{
    char wanted[24];
    std::snprintf(wanted, sizeof wanted, "output[%d]", k);
    for (u32 i = 0; i < node->outgoingCount; ++i) {
        const NodeConnection& c = node->outgoing[i];
        AttributeName name;
        node->getAttributeName(c.sourceAttribute, name);
        Node* target = node->graph->node(c.targetNode);
        if (target && c.sourceAttribute != kTriggerConnection && std::strcmp(name, wanted) == 0)
            return connectionEnd(out, target, c.targetAttribute);
    }
    std::snprintf(out, sizeof out, "<unknown>");
}

// Relies on the order of ExprOp: the opcodes with an operand byte lie together from LOAD_CONST to
// CTRL_JNZ. One placed outside that range would be taken as a single byte, and the decoding after
// it would be out of step.
bool hasOperand(u8 opcode)
{
    return opcode >= u8(ExprOp::LOAD_CONST) && opcode <= u8(ExprOp::CTRL_JNZ);
}

// The jumps close the operand range, which is why the switch in addExpressionCode can leave them
// to its default case.
bool isJump(u8 opcode)
{
    return opcode >= u8(ExprOp::CTRL_JMP) && opcode <= u8(ExprOp::CTRL_JNZ);
}

// The constant and variable lists of an expression page.
void addExpressionValues(GraphNodePage* page, const ExpressionNode& node, const ExpressionSourceInfo* info)
{
    const ExpressionProgram* program = node.expressionDefinition().program.get();
    const int constants = program->constantCount;
    DebugMenuItem* head = DebugMenu::addText(page, "Constants : %d", constants);
    // The width passed for the asterisk pads the index so that the colons line up: 12 constants
    // give two columns.
    for (int k = 0; k < constants; ++k)
        DebugMenu::addText(head, "%-*d : %f", indexWidth(constants), k,
                           double(expressionConstant(program, u32(k))));

    const int variables = program->variableCount;
    head = DebugMenu::addText(page, "Variables : %d", variables);
    const RelPtr<const char>* names = info ? info->variableNames.get() : nullptr;
    int width = 0;
    // The longest name sets the column for all rows. Without source info the loop does not run,
    // and the rows below use $var and the index instead.
    for (int k = 0; names && k < variables; ++k)
        width = std::max(width, int(std::strlen(names[k].get())));
    for (int k = 0; k < variables; ++k) {
        // A node without variable storage shows 0.0 for each variable, so the list keeps its full
        // length.
        const double value = node.variables ? double(node.variables[k]) : 0.0;
        if (names)
            DebugMenu::addText(head, "%-*s : %f", width, names[k].get(), value);
        else
            DebugMenu::addText(head, "$var%-*d : %f", indexWidth(variables), k, value);
    }
}

// One line per instruction, each jump target preceded by its label.
void addExpressionCode(GraphNodePage* page, ExpressionNode& node, const ExpressionSourceInfo* info)
{
    const ExpressionDefinition& record = node.expressionDefinition();
    const ExpressionProgram* program = record.program.get();
    const u8* code = expressionCode(program);
    // What remains of the program after 4 bytes and another 4 for each constant. A programSize of
    // 40 with 3 constants leaves 40 - 4 - 12 = 24 bytes of code.
    const int size = int(record.programSize) - 4 - 4 * program->constantCount;
    std::map<int, int> labels; // code position -> label number
    // A first pass gathers the jump targets, since a forward jump is printed before its target is
    // reached. The operand is signed and counts from its own position: a jump at 10 with operand
    // 0xFC (-4) leads to 10 + 1 - 4 = 7. A jump cut off by the end of the code has no operand to
    // read.
    for (int at = 0; at < size; at += hasOperand(code[at]) ? 2 : 1)
        if (isJump(code[at]) && at + 1 < size)
            labels[at + 1 + s8(code[at + 1])] = 0;
    // The map is ordered by position, so labels are numbered in code order: targets 4, 7 and 16
    // become 0, 1 and 2, whichever jump came first.
    int number = 0;
    for (auto& label : labels)
        label.second = number++;

    DebugMenuItem* head = DebugMenu::addText(page, "Code : %d bytes", size);
    const RelPtr<const char>* names = info ? info->variableNames.get() : nullptr;
    for (int at = 0; at < size; at += hasOperand(code[at]) ? 2 : 1) {
        // The label row appears when decoding arrives exactly at the target. A target in the
        // middle of an instruction keeps its number but gets no row.
        if (auto label = labels.find(at); label != labels.end())
            DebugMenu::addText(head, "_label_%d:", label->second)->stateOverride = ROW_SUBMENU;
        const u8 op = code[at];
        const char* name = expressionOpcodeName(op);
        // Also catches an opcode whose operand would lie past the last byte; it is printed alone
        // rather than read beyond the code.
        if (!hasOperand(op) || at + 1 >= size) {
            DebugMenu::addText(head, "[%2d] %s", op, name);
            continue;
        }
        const u8 operand = code[at + 1];
        char where[2 * kAttributeNameCapacity + 8];
        switch (ExprOp(op)) {
        case ExprOp::LOAD_CONST:
            DebugMenu::addText(head, "[%2d] %s %d (%f)", op, name, operand,
                               double(expressionConstant(program, operand)));
            break;
        case ExprOp::LOAD_INPUT:
            inputSource(where, &node, operand);
            DebugMenu::addText(head, "[%2d] %s %d (%s)", op, name, operand, where);
            break;
        case ExprOp::LOAD_OUTPUT:
        case ExprOp::STORE_OUTPUT:
            outputTarget(where, &node, operand);
            DebugMenu::addText(head, "[%2d] %s %d (%s)", op, name, operand, where);
            break;
        case ExprOp::LOAD_VAR:
        case ExprOp::STORE_VAR:
            if (names)
                DebugMenu::addText(head, "[%2d] %s %d (%s)", op, name, operand, names[operand].get());
            else
                DebugMenu::addText(head, "[%2d] %s %d ($var%d)", op, name, operand, operand);
            break;
        default: // the jumps
            // Forms the target exactly as the first pass did, so the entry exists and operator[]
            // does not insert a new one. The two expressions must change together.
            DebugMenu::addText(head, "[%2d] %s %d (_label_%d)", op, name, s8(operand),
                               labels[at + 1 + s8(operand)]);
            break;
        }
    }
}

void inspectExpression(GraphNodePage* page, Node* node)
{
    if (!isOfType(node, "expression"))
        return;
    auto& expression = *static_cast<ExpressionNode*>(node);
    // May be null. The source lines are then left out, and the lists below fall back to numbered
    // variable names.
    const ExpressionSourceInfo* info = expression.sourceInfo();
    if (info) {
        DebugMenuItem* head = DebugMenu::addText(page, "Expression:");
        const RelPtr<const char>* lines = info->lines.get();
        // Reads the lines only when the array is present, even if lineCount is not zero.
        for (u32 k = 0; lines && k < info->lineCount; ++k)
            DebugMenu::addText(head, "%s", lines[k].get());
    }
    addExpressionValues(page, expression, info);
    addExpressionCode(page, expression, info);
}

} // namespace

void addNodeList(DebugMenuItem* page, const char* heading, const std::vector<Node*>& nodes)
{
    // The section's title keeps the sub-menu colour whether or not it is highlighted.
    if (nodes.empty()) {
        DebugMenuItem* none = DebugMenu::addText(page, "%s: <none>", heading);
        none->rowState = none->stateOverride = ROW_SUBMENU;
        return;
    }
    DebugMenuItem* head = DebugMenu::addText(page, "%s:", heading);
    head->rowState = head->stateOverride = ROW_SUBMENU;
    int width = 0;
    // Measured over the whole list before any row is added, so that the type names line up: with
    // the names "a" and "door" both rows pad to 4.
    for (const Node* node : nodes)
        width = std::max(width, int(std::strlen(node->getName())));
    for (Node* node : nodes)
        addNodeLink(head, node, "%-*s [%s]", width, node->getName(), typeName(node));
}

void registerNodeInspectorPages()
{
    // Makes repeated calls harmless; a second run would add the same builders to the registry
    // again.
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
        {"levelSwitch", inspectLevelSwitch},
        {"expression", inspectExpression},
    };
    // A type without a descriptor is passed over silently, and the flag set above prevents a later
    // retry. The node types therefore have to be registered before the first call.
    for (const auto& entry : builders)
        if (const NodeTypeDescriptor* descriptor = NodeTypeDescriptor::find(entry.type))
            registry.add(descriptor, entry.builder);
}
