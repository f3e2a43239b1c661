/*
 * A mesh part that passes its setters and update hooks on to LevelMeshInstance or stores a single
 * value; remap and refreshPlacement do nothing here.
 */
#include "render/MeshPart.h"

MeshPart::MeshPart()
{
    mat44Identity(worldMatrix);
    mat44Identity(localMatrix);
}

MeshPart::~MeshPart() = default;

// Keeps only the descriptor's flags; the world and the bool are ignored.
void MeshPart::init(const MeshPartDescriptor& descriptor, zym::World*, bool)
{
    descriptorFlags = descriptor.flags;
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

void MeshPart::remap(const std::map<const SurfaceShader*, SurfaceShader*>&) {}

void MeshPart::refreshPlacement() {}

void MeshPart::updateRenderBounds()
{
    LevelMeshInstance::updateRenderBounds();
}

void MeshPart::onStateChanged(zym::RenderEntry& entry)
{
    LevelMeshInstance::onStateChanged(entry);
}
