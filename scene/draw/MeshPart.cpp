/*
 * Builds a drawable part from its descriptor and keeps its placement in step with a world matrix
 * that changes from outside. A move only stores the matrix and clears cachedState;
 * refreshPlacement does the multiplication later, when the bounds are updated or the entry's state
 * changes. Several moves between two such calls therefore cost one product.
 */
#include "scene/draw/MeshPart.h"

#include <algorithm>
#include <cfloat>

namespace {

Renderer* publishedRenderer = nullptr;

} // namespace

void setMeshPartRenderer(Renderer* renderer)
{
    publishedRenderer = renderer;
}

Renderer* meshPartRenderer()
{
    return publishedRenderer;
}

MeshPart::MeshPart()
{
    mat44Identity(worldMatrix);
    mat44Identity(localMatrix);
    depthBias = 0.0f;
}

MeshPart::~MeshPart() = default;

void MeshPart::init(const MeshPartDescriptor& descriptor, zym::World* cellTable, bool enterCells)
{
    initPlacement(descriptor.flags, descriptor.matrixElements.get(), descriptor.box, meshPartRenderer());
    // initPlacement has just set placement from the descriptor. It is copied because
    // refreshPlacement later overwrites placement with the product.
    localMatrix = placement;
    mat44Identity(worldMatrix);
    cachedState = 1;
    descriptorFlags = descriptor.flags;
    depthBias = 0.0f;

    if (enterCells)
        cellCount = enterRecordCells(*this, descriptor.cellIds.get(), descriptor.cellCount, cellTable, cells);

    lodCount = 0;
    if (const LevelModelRecord* model = descriptor.model.get()) {
        lods[0] = {model, model->shader.get(), FLT_MAX};
        lodCount = 1;
    }

    materialCount = std::clamp(descriptor.materialCount, 0, kMaxPartMaterials);
    const MeshPartMaterialRecord* entries = materialCount ? descriptor.materials.get() : nullptr;
    // A positive count with a null array becomes zero, so the loop never reads through null.
    if (!entries)
        materialCount = 0;
    for (int i = 0; i < materialCount; ++i) {
        const RelPtr<SurfaceShader>* reference = entries[i].reference.get();
        materials[i] = {reference, reference ? reference->get() : nullptr, entries[i].value};
    }
}

void MeshPart::setFloatA(f32 value)
{
    setFadeA(value);
}

void MeshPart::setFloatB(f32 value)
{
    setFadeB(value);
}

void MeshPart::setBaseValue(f32 value)
{
    depthBias = value;
}

void MeshPart::remap(const std::map<const SurfaceShader*, SurfaceShader*>& map)
{
    remapModels(map, false);
    for (int i = 0; i < materialCount; ++i) {
        // The key is the material in use now: after an earlier swap the map must name the
        // substitute, not the one the reference leads to.
        auto found = map.find(materials[i].material);
        if (found != map.end())
            materials[i].material = found->second;
    }
}

void MeshPart::moveTo(const Matrix44& world)
{
    flags |= zym::kRenderLightsDirty;
    markBoundsDirty();
    worldMatrix = world;
    flags |= zym::kRenderChanged;
    cachedState = 0;
}

void MeshPart::refreshPlacement()
{
    if (cachedState)
        return;
    mat44Multiply(placement, localMatrix, worldMatrix);
    boundsValid = false;
    cachedState = 1;
}

void MeshPart::updateRenderBounds()
{
    // Placement comes first, or the base class would work from the matrix of before the move.
    refreshPlacement();
    LevelMeshInstance::updateRenderBounds();
}

void MeshPart::onStateChanged(zym::RenderEntry& entry)
{
    refreshPlacement();
    LevelMeshInstance::onStateChanged(entry);
}
