/*
 * Builds the nodes that place game objects and keeps them in one list from which their objects are
 * spawned. init reads the record and links the node through its own next pointer, and the
 * destructor unlinks it again. Objects are made only through the registry's hook; until one is
 * set, spawn and spawnAll make nothing.
 */
#include "scene/nodes/GameObjectNode.h"

#include "core/ObjectAttributeBlock.h"
#include "core/String.h"

#include <cstring>

const char* checkGameObjectDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const auto& record = reinterpret_cast<const GameObjectDefinition&>(definition);
    if (!bounds.holdsTextOrNone(record.typeName.get()))
        return "the game-object type name lies outside the graph or is not terminated";
    const u8* block = record.propertyBlock.get();
    if (!block)
        return nullptr;
    if (!bounds.holds(block, 2, false))
        return "the property block lies outside the graph";
    // Static because it is returned to the caller; the next failure overwrites it. The
    // 16-character prefix and at most 159 characters of why fit in the 192 bytes.
    static char reason[192];
    char why[160];
    // The reader's limit is the distance to the graph's end, as the record holds no size for the
    // block.
    const ObjectAttributeBlock attributes(block, u32(bounds.end - block));
    if (!attributes.check(why, int(sizeof why)))
        return nullptr;
    formatBounded(reason, int(sizeof reason), "property block: %s", why);
    return reason;
}

void GameObjectNode::rename(const char* name)
{
    ownName.assign(name ? name : "");
    // The flag decides which name getName returns, so even an empty new name replaces the
    // definition's.
    renamed = true;
}

GameObjectNode::~GameObjectNode()
{
    GameObjectGeneratorRegistry::instance().remove(*this);
}

bool GameObjectNode::init(NodeBuildContext& context)
{
    DagNode::init(context);
    const auto& record = reinterpret_cast<const GameObjectDefinition&>(*definition);
    // A node with only 4 attributes has no index 4; the count is tested first and the mark stays
    // 0.
    spawn = kSpawn < attributeCount() && values[kSpawn] != 0.0f ? 1 : 0;
    const char* name = record.typeName.get();
    type.assign(name ? name : "");
    propertyBlock = record.propertyBlock.get();
    propertyBlockSize = PropertyBlock::extentOf(propertyBlock);
    GameObjectGeneratorRegistry::instance().add(*this);
    return true;
}

void GameObjectNode::getWorldMatrix(Matrix44& out) const
{
    out = getParentMatrix();
    Vec3 position;
    getWorldPosition(position);
    out.setRow(3, position);
}

GameObjectGeneratorRegistry& GameObjectGeneratorRegistry::instance()
{
    static GameObjectGeneratorRegistry registry;
    return registry;
}

void GameObjectGeneratorRegistry::setSpawnHook(SpawnHook hook)
{
    initialised = true;
    spawnHook = hook;
}

bool GameObjectGeneratorRegistry::spawn(GameObjectNode* node) const
{
    // The node's spawn mark is not consulted here, so a caller can also spawn an unmarked node;
    // spawnAll does check it.
    if (!initialised || !node || node->type.empty() || !spawnHook)
        return false;
    return spawnHook(node->typeName(), *node);
}

void GameObjectGeneratorRegistry::spawnAll() const
{
    // A hook may build graphs of its own, whose nodes join at the head: the walk goes on from
    // where it was.
    for (GameObjectNode* node = head; initialised && node; node = node->next)
        if (node->spawn && !node->type.empty() && spawnHook)
            spawnHook(node->typeName(), *node);
}

GameObjectNode* GameObjectGeneratorRegistry::findByName(const char* name) const
{
    // The list runs newest first, so among equal names the node added last wins.
    for (GameObjectNode* node = head; node && name; node = node->next)
        if (std::strcmp(node->getName(), name) == 0)
            return node;
    return nullptr;
}

void GameObjectGeneratorRegistry::add(GameObjectNode& node)
{
    // Adding a listed node again moves it to the head; linking it twice would corrupt the list.
    remove(node);
    initialised = true;
    node.next = head;
    node.listed = true;
    head = &node;
}

void GameObjectGeneratorRegistry::remove(GameObjectNode& node)
{
    if (!node.listed)
        return;
    // link addresses the pointer that leads to the current node, head or a next field, so removing
    // the first node needs no special case.
    for (GameObjectNode** link = &head; *link; link = &(*link)->next)
        if (*link == &node) {
            *link = node.next;
            break;
        }
    node.next = nullptr;
    node.listed = false;
}
