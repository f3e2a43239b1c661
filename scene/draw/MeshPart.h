// A drawable part of a moving part object (scene/PhysicsThing.h): one 52-byte part descriptor of a
// platform node's definition, drawn like a placed level mesh (it is one, with a single level of
// detail) but under a world matrix that its object rewrites whenever it moves. The part's own
// placement is its local matrix from the descriptor followed by that world matrix.
#pragma once

#include "core/Matrix.h"
#include "scene/draw/LevelMeshInstance.h"

#include <map>

struct SurfaceShader;

namespace zym {
class World;
}

// One entry of a descriptor's material array.
struct MeshPartMaterialRecord {
    // A material reference: a word that is itself a self-relative pointer to the material.
    RelPtr<const RelPtr<SurfaceShader>> reference;
    f32 value;
};
static_assert(sizeof(MeshPartMaterialRecord) == 8);

// Descriptor flag bits.
constexpr u32 kPartFlagged = 0x1;    // what PhysicsThing::anyPartFlagged asks
constexpr int kPartMatrixShift = 16; // bit 16 + k: element k of the local matrix (row-major) is given

// The part descriptor, as a platform node's definition holds it; self-relative offsets count from
// the field, 1 means none. The node's load check keeps every count and offset inside the resource.
struct MeshPartDescriptor {
    u32 flags;
    RelPtr<const LevelModelRecord> model; // the geometry and its surface shader
    f32 box[6];                           // min x, y, z, max x, y, z, in the part's space
    s32 cellCount;                        // only the first 5 are used
    RelPtr<const u16> cellIds;            // kNoCellId: no cell
    s32 materialCount;                    // only the first 4 are used
    RelPtr<const MeshPartMaterialRecord> materials;
    RelPtr<const f32> matrixElements; // one per set bit of flags 16..31, in element order
};
static_assert(sizeof(MeshPartDescriptor) == 52);
static_assert(offsetof(MeshPartDescriptor, cellCount) == 32 && offsetof(MeshPartDescriptor, materials) == 44);

constexpr int kMaxPartCells = 5;
constexpr int kMaxPartMaterials = 4;

struct MeshPartMaterial {
    const RelPtr<SurfaceShader>* reference; // inside the resource; null for none
    SurfaceShader* material;                // what the reference names, or its substitute; null for none
    f32 value;
};

// The renderer whose visits the parts' shared render items follow: the application publishes the
// frame renderer when it makes it and takes it back before deleting it. Null: none.
void setMeshPartRenderer(Renderer* renderer);
Renderer* meshPartRenderer();

class MeshPart : public LevelMeshInstance {
public:
    MeshPart(); // identity matrices, no cells, no materials, no model
    ~MeshPart() override;

    // From a checked descriptor. With enterCells the part enters the cells its descriptor names
    // (at most five; kNoCellId and ids the table does not hold add nothing).
    void init(const MeshPartDescriptor& descriptor, zym::World* cellTable, bool enterCells);

    // At most five cells; null entries are skipped.
    using LevelMeshInstance::setCells;
    // The two scalars of the part; a different value marks the part changed.
    void setFloatA(f32 value);
    void setFloatB(f32 value);
    void setBaseValue(f32 value);
    f32 baseValue() const { return depthBias; }
    // Swaps the drawn model and the materials found in the map.
    void remap(const std::map<const SurfaceShader*, SurfaceShader*>& map);
    bool isFlagged() const { return (descriptorFlags & kPartFlagged) != 0; }

    // The part's dependants: the cells it stands in; each counts the part's move.
    int dependants(zym::Cell* const*& out) const { return getCells(out); }
    // The placement of the current world matrix, when a move left it stale.
    void refreshPlacement();

    // A move: the new world matrix, change bits 0x2 and 0x400, bounds dirty (the cells count the
    // part's move unless it was dirty already) and the cached state cleared.
    void moveTo(const Matrix44& world);

    void updateRenderBounds() override;
    void onStateChanged(zym::RenderEntry& entry) override;

    // Written by the owning object on every move: the world matrix, the change bits of flags
    // (kRenderChanged, kRenderBoundsDirty, kRenderLightsDirty) and the cached-state byte, cleared.
    Matrix44 worldMatrix;
    u8 cachedState = 0; // 1 while placement and bounds follow worldMatrix
    Matrix44 localMatrix;
    u32 descriptorFlags = 0;
    u8 litAsCritter = 0; // set from the owner's lightAsCritter; kept for the lighting, unread so far
    MeshPartMaterial materials[kMaxPartMaterials] = {};
    int materialCount = 0;
};
