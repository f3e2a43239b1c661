// The 'node' resource: a node graph as the content tools store it, used in place. Every reference
// inside is a self-relative offset (1 = none), and every one of them must land inside the resource
// itself: a graph never points into another resource of its file. The resource is outside input,
// so it is checked whole as its file loads (checkNodeGraphResource); the runtime then reads it
// without further checks. The only words the runtime ever writes are each definition's type word,
// which caches the resolved creator, the user tag of the physics section's packfile, which
// caches its loaded system, and the animated fields of a "shader" node's record in a level graph.
//
// The physics section, when there is one, is a "hkx " record (PhysicsPackfileResource) whose
// packfile lies after it inside the graph's resource, whole, on a 4-byte boundary.
#pragma once

#include "core/AnimCurve.h"
#include "core/ResourceType.h"
#include "core/Types.h"

constexpr ResourceTag kNodeGraphTag = makeResourceTag("node");
constexpr u32 kNodeGraphVersion = 220;
constexpr u32 kNodeGraphAlignment = 32;

struct NodeDefinition;

struct NodeLinkRecord {
    u32 nodeIndex;
    RelPtr<const char> name; // never none
};
static_assert(sizeof(NodeLinkRecord) == 8);

struct NodeGraphDebugInfo {
    RelPtr<const char> name;
    u32 entryCount;
    RelPtr<const u16> entries; // node indices in display order
};
static_assert(sizeof(NodeGraphDebugInfo) == 12);

struct NodeGraphResource {
    RelPtr<const u8> physicsSection; // the "hkx " record of the graph's bodies; none: no bodies
    u32 nodeCount;
    RelPtr<const RelPtr<NodeDefinition>> nodes; // in stored (evaluation) order
    u32 unused0c;
    u32 savedNodeCount;
    RelPtr<const u32> savedNodes; // node indices, in stream order
    u32 linkCount;
    RelPtr<const NodeLinkRecord> links;
    RelPtr<const NodeGraphDebugInfo> debugInfo;
};
static_assert(sizeof(NodeGraphResource) == 0x24);

constexpr u8 kTriggerConnection = 0xFF; // source attribute of a connection that carries no value

// Stored with its source node; the incoming connections of a node are chained through
// nextSameTarget from the target definition's firstIncoming.
struct NodeConnection {
    f32 inputScale;
    RelPtr<const AnimCurve> curve; // none: a direct connection
    f32 outputScale;
    u8 sourceAttribute; // kTriggerConnection for a trigger
    u8 targetAttribute;
    u16 unused0e;
    u16 sourceNode;
    u16 targetNode;
    RelPtr<const NodeConnection> nextSameTarget;
};
static_assert(sizeof(NodeConnection) == 24);

struct NodeStringAttribute {
    RelPtr<const char> name;
    RelPtr<const char> value;
};
static_assert(sizeof(NodeStringAttribute) == 8);

// Attributes added to one node beyond its type's table. The numeric ones hold the node's last
// numericCount value slots; the string ones, sorted by name in unsigned byte order, have none.
struct NodeExtraAttributes {
    RelPtr<const RelPtr<const char>> names; // numericCount names
    RelPtr<const NodeStringAttribute> strings;
    u16 numericCount;
    u16 stringCount;
};
static_assert(sizeof(NodeExtraAttributes) == 12);

// Bit 31 set and bit 30 clear: the type word holds a creator position in its low 30 bits.
constexpr u32 kCachedCreatorBit = 0x80000000u;
constexpr u32 kCachedCreatorMask = 0xC0000000u;
constexpr u32 kCreatorPositionMask = 0x3FFFFFFFu;

// The header every definition record starts with; the type's own fields follow.
struct NodeDefinition {
    u32 typeWord; // as stored, a self-relative offset to the type name
    RelPtr<const char> name;
    RelPtr<const u32> initialValues; // attributeCount words
    RelPtr<const NodeExtraAttributes> extraAttributes;
    RelPtr<const NodeConnection> connections; // outgoing, connectionCount records
    u16 attributeCount;                       // the type's attributes, then the extra ones
    u16 connectionCount;
    RelPtr<const NodeConnection> firstIncoming;

    bool hasCachedCreator() const { return (typeWord & kCachedCreatorMask) == kCachedCreatorBit; }
    // The type name while the word still holds its offset; null once it caches a creator.
    const char* typeName() const;
    u16 extraCount() const; // 0 without an extra-attribute block
};
static_assert(sizeof(NodeDefinition) == 0x1c);

// Types derived from "dag".
struct DagDefinition {
    NodeDefinition node;
    s32 parentIndex; // -1: no parent
};
static_assert(sizeof(DagDefinition) == 0x20);

// Types derived from "locator".
struct LocatorDefinition {
    DagDefinition dag;
    u32 cellCount;
    RelPtr<const u16> cells;
};
static_assert(sizeof(LocatorDefinition) == 0x28);

// The light kind codes of a "light" record (not the renderer's type codes).
constexpr u8 kLightKindAmbient = 0;
constexpr u8 kLightKindDirectional = 1;
constexpr u8 kLightKindPoint = 2;

struct LightDefinition {
    LocatorDefinition locator;
    u8 kind; // kLightKind*; any other code makes an ambient light without flags
    u8 unused29;
    u8 flagA;    // non-zero: the light does not light static receivers
    u8 flagB;    // non-zero: the light does not light dynamic receivers
    u16 lightId; // index into the graph's light table
    u16 unused2e;
};
static_assert(sizeof(LightDefinition) == 0x30);

// Why the resource of size bytes at data is no node graph a build can trust; null when it is one.
// The text stays valid until the next call.
const char* checkNodeGraphResource(const void* data, u32 size);

// The bounds of one resource, for the checks of the type-specific records.
struct NodeResourceBounds {
    const u8* begin;
    const u8* end;

    // bytes bytes at p lie inside, p aligned to 4 when words is set.
    bool holds(const void* p, u64 bytes, bool words = true) const;
    bool holdsText(const char* text) const; // terminated inside
    bool holdsTextOrNone(const char* text) const { return !text || holdsText(text); }
};

// The size of a definition record of the named type: its own layout's when it has one, else that
// of the nearest base it derives from ("light", "locator", "dag"), else the common header's.
u32 nodeDefinitionSize(const char* typeName);
