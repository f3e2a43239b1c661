// The "platform" node: a solid, movable piece of a node graph (a lift, a bridge, a pushable block)
// that follows its parent transform. Its body comes from the graph's physics section, bound to the
// node's body driver when the graph's system is registered: a keyframed body follows the
// transform, a dynamic one leads it.
#pragma once

#include "render/LevelRecord.h"
#include "scene/Node.h"

class BodyDriver;

// One drawable part of a platform, 52 bytes in the graph. A self-relative field counts from its
// own address; 1 means none.
struct PlatformPartMaterial {
    // A word that is itself a self-relative reference to the material (a surface shader record in
    // the graph), 1 meaning none.
    RelPtr<const RelPtr<SurfaceShader>> reference;
    f32 value;
};
static_assert(sizeof(PlatformPartMaterial) == 8);

constexpr int kPartMatrixShift = 16; // bit 16 + k of the flags: matrix element k (row-major) is given
constexpr int kMaxPartCells = 5;
constexpr int kMaxPartMaterials = 4;

struct PlatformPartRecord {
    u32 flags; // bit 0: the part is flagged; bits 16..31: kPartMatrixShift
    // The part's model: a LevelModelRecord inside the graph (render/LevelRecord.h), its shader and
    // geometry with it; none: the part draws nothing.
    RelPtr<const LevelModelRecord> model;
    f32 box[6]; // min x, y, z, max x, y, z
    s32 cellCount;
    RelPtr<const u16> cellIds; // kNoCellId: no cell
    s32 materialCount;
    RelPtr<const PlatformPartMaterial> materials;
    RelPtr<const f32> values; // one per set bit of flags 16..31, in element order
};
static_assert(sizeof(PlatformPartRecord) == 52);

struct PlatformDefinition {
    DagDefinition dag;
    s32 partCount;
    RelPtr<const PlatformPartRecord> parts;
    u32 unused28;
    RelPtr<const char> categories;      // space-separated category names of the object
    RelPtr<const char> touchCategories; // of the objects whose contact counts as a touch
    s32 kind;                           // the object's kind and collision type id; 3: contact trigger
    u32 secondWord;
    RelPtr<const char> configuration; // the object's configuration text ("recur 1; query ...")
};
static_assert(sizeof(PlatformDefinition) == 0x40);

// Null when the record is sound: its parts lie inside the graph, with their cell ids, material
// entries and the materials they reach, matrix values and models; its texts are terminated inside.
const char* checkPlatformDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);

class PlatformNode : public DagNode {
public:
    ~PlatformNode() override; // destroys the driver

    // Hangs the node under its parent and, while the game has a physics world, makes its driver.
    bool init(NodeBuildContext& context) override;
    void evaluate(u32) override {}
    Node* asPlatform() override { return this; }
    RigidBodyHandle* rigidBodyHandle() override;

    BodyDriver* driver = nullptr; // owned; null without a physics world
};
