/*
 * Keeps two name-ordered lists and builds nodes from them. Type descriptors enter a registry when
 * constructed and leave it when destroyed, each insertion keeping the order the binary searches
 * rely on. Creators are appended unsorted, sorted at the first lookup and from then on addressed
 * by position. createNode joins the two: it turns a record's type name into a creator position
 * once, stores that in the record, calls the creator and gives the node the descriptor found at
 * registration. So types must be registered before their creators, and creators before the first
 * lookup.
 */
#include "scene/NodeType.h"

#include "core/Memory.h"
#include "scene/Node.h"
#include "scene/NodeGraph.h"

#include <algorithm>
#include <cstring>

namespace {

// The sort and the binary searches must agree on this order, or lookups would miss entries that
// are present.
bool nameLess(const char* a, const char* b)
{
    return std::strcmp(a, b) < 0; // strcmp compares as unsigned characters
}

// Being a local static, the list exists as soon as the first descriptor's constructor asks for it,
// whatever order static objects are initialised in.
std::vector<const NodeTypeDescriptor*>& descriptorRegistry()
{
    static std::vector<const NodeTypeDescriptor*> registry;
    return registry;
}

std::vector<const NodeTypeDescriptor*>::iterator firstNotLess(const char* name)
{
    std::vector<const NodeTypeDescriptor*>& registry = descriptorRegistry();
    return std::lower_bound(
        registry.begin(), registry.end(), name,
        [](const NodeTypeDescriptor* entry, const char* key) { return nameLess(entry->name, key); });
}

char* heapCopy(const char* text)
{
    const u32 size = u32(std::strlen(text)) + 1;
    char* copy = static_cast<char*>(memAllocZeroed(size));
    std::memcpy(copy, text, size);
    return copy;
}

} // namespace

NodeTypeDescriptor::NodeTypeDescriptor(const NodeTypeDescriptor* parent, const char* name, bool ownsCopies,
                                       s32 totalCount, s32 repeatCount, const NodeAttributeDef* attributes)
    : parent(parent), name(name), firstIndex(parent ? parent->totalCount : 0), totalCount(totalCount),
      repeatCount(repeatCount), attributes(attributes), ownsCopies(ownsCopies ? 1 : 0)
{
    if (ownsCopies) {
        this->name = heapCopy(name);
        const s32 own = totalCount - firstIndex;
        // A total below the parent's count would make the own count negative; it is cut to 0 here
        // and the loop is skipped.
        auto* table =
            static_cast<NodeAttributeDef*>(memAllocZeroed(u32(own > 0 ? own : 0) * sizeof(NodeAttributeDef)));
        for (s32 i = 0; i < own; ++i) {
            table[i] = attributes[i];
            table[i].name = heapCopy(attributes[i].name);
        }
        this->attributes = table;
    }
    // Inserting in front of an equal name means that a later type of that name is the one find
    // returns.
    descriptorRegistry().insert(firstNotLess(this->name), this);
}

NodeTypeDescriptor::~NodeTypeDescriptor()
{
    std::vector<const NodeTypeDescriptor*>& registry = descriptorRegistry();
    // The search reads name, so it has to come before the copies are freed.
    auto position = firstNotLess(name);
    if (position != registry.end())
        registry.erase(position);
    if (!ownsCopies)
        return;
    for (s32 i = 0; i < totalCount - firstIndex; ++i)
        memFree(const_cast<char*>(attributes[i].name));
    memFree(const_cast<NodeAttributeDef*>(attributes));
    memFree(const_cast<char*>(name));
}

const NodeTypeDescriptor* NodeTypeDescriptor::find(const char* name)
{
    linkNodeTypeCatalogue();
    if (!name)
        return nullptr;
    auto position = firstNotLess(name);
    return position != descriptorRegistry().end() && std::strcmp((*position)->name, name) == 0 ? *position
                                                                                               : nullptr;
}

const std::vector<const NodeTypeDescriptor*>& NodeTypeDescriptor::registry()
{
    linkNodeTypeCatalogue();
    return descriptorRegistry();
}

const NodeAttributeDef* NodeTypeDescriptor::getAttribute(s32 index) const
{
    if (index < 0)
        return nullptr;
    // Climbs to the type whose own range starts at or below the index. A parent's totalCount is
    // its child's firstIndex, so after a climb the index lies inside that type's table, and only
    // the starting type can reach the repeating part.
    const NodeTypeDescriptor* type = this;
    while (type && index < type->firstIndex)
        type = type->parent;
    if (!type)
        return nullptr;
    if (index < type->totalCount)
        return &type->attributes[index - type->firstIndex];
    if (type->repeatCount <= 0)
        return nullptr;
    // With firstIndex 4, totalCount 10 and repeatCount 3, index 12 gives (10 - 3 - 4) + (12 - 10)
    // % 3 = 5, the last own entry. That entry carries its own index, 9, not the 12 asked for.
    return &type->attributes[(type->totalCount - type->repeatCount - type->firstIndex) +
                             (index - type->totalCount) % type->repeatCount];
}

const NodeAttributeDef* NodeTypeDescriptor::findAttributeByName(const char* attributeName) const
{
    // Tables are searched from the derived type upwards, so an own attribute hides a parent's of
    // the same name.
    for (const NodeTypeDescriptor* type = this; type; type = type->parent)
        for (s32 i = 0; i < type->totalCount - type->firstIndex; ++i)
            if (std::strcmp(type->attributes[i].name, attributeName) == 0)
                return &type->attributes[i];
    return nullptr;
}

bool NodeTypeDescriptor::isKindOf(const NodeTypeDescriptor* ancestor) const
{
    for (const NodeTypeDescriptor* type = this; type; type = type->parent)
        if (type == ancestor)
            return true;
    return false;
}

void NodeCreatorList::add(const char* name, NodeCreateFn create)
{
    // A name registered again (a second start-up in one process) takes the new creator in its
    // place: no twin, and no entry moves, so positions already resolved stay right.
    const FixedString<260> key(name ? name : "");
    for (NodeCreatorEntry& entry : entries)
        if (std::strcmp(entry.name.c_str(), key.c_str()) == 0) {
            entry.descriptor = NodeTypeDescriptor::find(name);
            entry.create = create;
            return;
        }
    entries.push_back({key, NodeTypeDescriptor::find(name), create});
}

int NodeCreatorList::find(const char* name)
{
    if (!isSorted) {
        // Sorting moves entries, so it happens just once, before the first position is handed out.
        std::sort(entries.begin(), entries.end(), [](const NodeCreatorEntry& a, const NodeCreatorEntry& b) {
            return nameLess(a.name.c_str(), b.name.c_str());
        });
        isSorted = true;
    }
    const FixedString<260> key(name ? name : "");
    auto position = std::lower_bound(
        entries.begin(), entries.end(), key.c_str(),
        [](const NodeCreatorEntry& entry, const char* text) { return nameLess(entry.name.c_str(), text); });
    if (position == entries.end() || std::strcmp(position->name.c_str(), key.c_str()) != 0)
        return -1;
    return int(position - entries.begin());
}

const NodeCreatorEntry* NodeCreatorList::at(int position) const
{
    return position >= 0 && position < count() ? &entries[size_t(position)] : nullptr;
}

NodeCreatorList& nodeCreators()
{
    static NodeCreatorList list;
    return list;
}

void registerNodeCreator(const char* name, NodeCreateFn create)
{
    nodeCreators().add(name, create);
}

int findNodeCreator(const char* name)
{
    return nodeCreators().find(name);
}

Node* createNode(NodeDefinition* definition, NodeGraph& graph)
{
    NodeCreatorList& creators = nodeCreators();
    int position;
    if (definition->hasCachedCreator()) {
        position = int(definition->typeWord & kCreatorPositionMask);
    } else {
        position = creators.find(definition->typeName());
        if (position < 0)
            return nullptr;
        // Stored before the creator runs, so a failed creation still spares the next call the
        // search, while an unknown name leaves the record as it was.
        definition->typeWord = kCachedCreatorBit | u32(position);
    }
    // A cached position from another run of the list, or a damaged word, names no entry.
    const NodeCreatorEntry* entry = creators.at(position);
    if (!entry)
        return nullptr;
    Node* node = entry->create(definition, graph.nodeAllocator());
    if (!node)
        return nullptr;
    // Set after construction, so a node's constructor can't read these yet.
    node->descriptor = entry->descriptor;
    node->definition = definition;
    node->graph = &graph;
    return node;
}
