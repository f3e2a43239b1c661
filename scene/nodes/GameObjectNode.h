// The "gameObject" node: a level graph's placement of one game object, by type name, with the
// settings the object reads from the node's property block. Every such node is listed in the
// process-wide generator registry, which spawns the marked ones when the level starts. Objects
// that keep the node that placed them hold weak references, which read empty once it goes.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Matrix.h"
#include "core/String.h"
#include "scene/Node.h"
#include "scene/NodeGraphResource.h"

struct GameObjectDefinition {
    LocatorDefinition locator;
    RelPtr<const char> typeName;    // none: an empty type name
    RelPtr<const u8> propertyBlock; // none: no properties (format in core/ObjectAttributeBlock.h)
};
static_assert(sizeof(GameObjectDefinition) == 0x30);

const char* checkGameObjectDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);

class GameObjectNode : public Locator, public HandleTarget {
public:
    static constexpr u32 kSpawn = 4;
    static constexpr int kTypeNameCapacity = 32; // 31 characters and the terminator
    static constexpr int kOwnNameCapacity = 64;

    ~GameObjectNode() override; // leaves the registry
    bool init(NodeBuildContext& context) override;
    void evaluate(u32) override {} // the attributes are read only by init

    const char* typeName() const { return type.c_str(); }
    // The name the objects the node placed read: the definition's, until rename gives the node a
    // name of its own (kept here, at most 63 characters; the resource is never written). Lookups
    // by name (findByName) keep using the definition's name.
    const char* getName() const { return renamed ? ownName.c_str() : Node::getName(); }
    void rename(const char* name); // null: the empty name
    // The parent group's world matrix with the node's world position as its translation.
    void getWorldMatrix(Matrix44& out) const;

    u8 spawn = 0; // the spawn attribute was set when the graph was built
    FixedString<kTypeNameCapacity> type;
    const u8* propertyBlock = nullptr; // inside the resource; null for none
    u32 propertyBlockSize = 0;         // the bytes it spans
    GameObjectNode* next = nullptr;    // in the registry's list
    bool listed = false;
    bool renamed = false;
    FixedString<kOwnNameCapacity> ownName;
};

// The process-wide list of "gameObject" nodes, newest first, and the hook through which the
// game-object framework makes their objects.
class GameObjectGeneratorRegistry {
public:
    // (type name, node) -> whether an object was made.
    using SpawnHook = bool (*)(const char* typeName, GameObjectNode& node);

    static GameObjectGeneratorRegistry& instance();

    void setSpawnHook(SpawnHook hook);
    SpawnHook getSpawnHook() const { return spawnHook; }

    // The hook's answer for the node; false when there is no hook, node or type name.
    bool spawn(GameObjectNode* node) const;
    // The hook for every listed node marked to spawn, from the head.
    void spawnAll() const;
    // The first listed node of that definition name (exact bytes); null when none.
    GameObjectNode* findByName(const char* name) const;

    void add(GameObjectNode& node);    // at the head
    void remove(GameObjectNode& node); // nothing when not listed

    GameObjectNode* first() const { return head; }

private:
    bool initialised = false;
    SpawnHook spawnHook = nullptr;
    GameObjectNode* head = nullptr;
};
