// Spawning a placed effect object without a level node (the castle weapons are made so): one
// creation record, the object made from it and its properties. Beside it, what the placed effect
// objects' faces answer alike: the cells their effects stand in and the transform their interface
// 4 writes.
#pragma once

#include "body/ZUvoCritterControl.h"
#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObjectManager.h"
#include "scene/CellIdList.h"
#include "scene/GraphOwner.h"

#include <vector>

namespace fw {
class GameObjectBase;
}
namespace zuvo {
class ZUvoGameObject;
}
namespace zym {
class Cell;
}

// The factory's object of the type (object id -1, the scale on all three axes, the cell that
// holds the position, no definition, node or template), handed to the manager, with property
// sets built from the definition name; null when the factory makes none. cell receives the cell
// the caller initialises the object with.
fw::GameObjectBase* spawnPlacedEffect(s32 typeId, const char* definitionName, const Vec3& position,
                                      const Quat& rotation, f32 scale, zym::Cell*& cell);

// The one cell of the object's location; empty without a location, a cell or a scene.
CellIdList locationCells(const zuvo::ZUvoGameObject& object);
// The object's position (3 floats), then its orientation (4 floats).
void writePlacement(const fw::GameObjectBase& object, f32 out[7]);

// What a placed effect object's effect follows: the cell of the object's location and the inputs
// the owner writes (Owner::writeEffectInputs); the matrix stays as the effect base sets it, and
// there are no outputs or bones.
template <typename Owner> class PlacedEffectSource final : public GraphOwner {
public:
    explicit PlacedEffectSource(Owner& owner) : owner(owner) {}
    void getWorldMatrix(Matrix44&) const override {}
    void getCells(CellIdList& cells) const override { cells = locationCells(owner); }
    void getEffectInputs(std::vector<f32>& values) override { owner.writeEffectInputs(values); }
    void setEffectOutputs(const std::vector<f32>&) override {}
    u32 findBone(const char*) const override { return 0; }
    void getBoneSnapshot(u32, TransformSnapshot&) const override {}

private:
    Owner& owner;
};

// Interface 4 of a placed effect object: its position, then its rotation.
class PlacedTransformProvider final : public AimTarget {
public:
    explicit PlacedTransformProvider(const fw::GameObjectBase& owner) : owner(owner) {}
    void getAimTransform(f32 out[7]) override { writePlacement(owner, out); }

private:
    const fw::GameObjectBase& owner;
};
