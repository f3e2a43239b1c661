/*
 * Turns level templates into cell spawn volumes and into live game objects. Both paths split each
 * axis row of a template's frame into a length and a unit direction. For a volume the lengths
 * become half extents; for an object they become its scale and the directions its orientation.
 * Object creation settles the type first, following property sets to their parents, then the frame
 * and the cell, and hands the result to the factory.
 */
#include "gameobject/LevelPlacement.h"

#include "core/Quat.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectInitData.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/Props.h"
#include "gameobject/ScriptNames.h"
#include "scene/SceneContext.h"
#include "scene/World.h"

#include <algorithm>
#include <cmath>
#include <string>

using zym::Cell;

namespace {

// Floor for the divisor when an axis is normalised: a zero row stays zero instead of being divided
// by zero.
constexpr f32 kMinAxisLength = 0.00001f;
// A type name chain longer than this is taken as sets deriving from each other in a loop.
constexpr int kMaxDerivation = 32;

s32 placementTypeId(const GameObjTempl& placement)
{
    // A copy, because the search overwrites the name it is given. With 31 parent steps, at most 32
    // names are tried, the template's own included.
    std::string name = placement.typeName;
    return typeIdAlongParents(name, kMaxDerivation - 1);
}

zym::World* sceneCells()
{
    const SceneContext* scene = sceneContext();
    return scene ? scene->cellTable : nullptr;
}

} // namespace

s32 typeIdAlongParents(std::string& name, int parentSteps)
{
    s32 id = GameObjectTypeNames::idFromName(name.c_str(), true);
    // If "a" is no type but a property set with parent "b", the next pass tries "b". The step
    // limit ends a loop of sets that name each other; with zero steps only the given name is
    // tried.
    for (int step = 0; id < 0 && step < parentSteps; ++step) {
        const ZUvoGameObjectGenProps* set = ZUvoGameObjectGenProps::findGoProps(name.c_str());
        if (!set || set->parentName.empty())
            return -1;
        name = set->parentName.c_str();
        id = GameObjectTypeNames::idFromName(name.c_str(), true);
    }
    return id;
}

// Volumes are appended, so entries already in the list stay. A template without a cell name, or
// with one the world does not know, is skipped.
bool buildCellSpawnVolumes(zym::CellSpawnVolumes& volumes, const GameObjTemplMgr& templates,
                           const zym::World& world)
{
    for (const auto& [key, placement] : templates.templates()) {
        if (placement->typeName != "cell_spawn_indicator")
            continue;
        const char* cellName = nullptr;
        if (!placement->props.getString("cellName", cellName, nullptr))
            continue;
        Cell* cell = world.findCellByName(cellName);
        if (!cell)
            continue;
        zym::CellSpawnVolume entry{};
        mat44Identity(entry.volume.frame);
        // A row spans the full size of the box: (0, 0, 4) gives the direction (0, 0, 1) and a half
        // extent of 2.
        for (int axis = 0; axis < 3; ++axis) {
            const Vec3 row = placement->placement.row(axis);
            const f32 length = vec3Length(row);
            entry.volume.frame.setRow(axis, row * (1.0f / std::max(length, kMinAxisLength)));
            entry.volume.halfExtents[axis] = length * 0.5f;
        }
        entry.volume.frame.setRow(3, placement->getPosition());
        entry.cell = cell;
        volumes.volumes.push_back(entry);
    }
    // Set even when no template matched, so an empty list still counts as built.
    volumes.built = 1;
    return true;
}

fw::GameObjectBase* createFromPlacement(const GameObjTempl& placement)
{
    const s32 typeId = placementTypeId(placement);
    if (typeId == -1)
        return nullptr;

    Vec3 scale;
    Matrix44 rotation;
    mat44Identity(rotation);
    // The scale is taken out here because the quaternion must come from a pure rotation: a row (0,
    // 3, 0) gives scale 3 and direction (0, 1, 0).
    for (int axis = 0; axis < 3; ++axis) {
        const Vec3 row = placement.placement.row(axis);
        scale[axis] = vec3Length(row);
        rotation.setRow(axis, row * (1.0f / std::max(scale[axis], kMinAxisLength)));
    }
    Quat orientation;
    quatFromMatrix(orientation, rotation);
    const f32 length = std::sqrt(orientation.x * orientation.x + orientation.y * orientation.y +
                                 orientation.z * orientation.z + orientation.w * orientation.w);
    // A quaternion and its negative are the same rotation; the sign picks the one whose w is not
    // negative. For (0, 0, 0, -2) the length is 2 and k is -0.5, giving (0, 0, 0, 1). A zero
    // length skips the division.
    const f32 sign = orientation.w < 0.0f ? -1.0f : 1.0f;
    const f32 k = length > 0.0f ? sign / length : sign;
    orientation = {orientation.x * k, orientation.y * k, orientation.z * k, orientation.w * k};

    Cell* cell = nullptr;
    const char* cellName = nullptr;
    zym::World* cells = sceneCells();
    // A named cell wins over the position. Without a scene, the property or a cell of that name,
    // the position decides.
    if (cells && placement.props.getString("cell", cellName, nullptr))
        cell = cells->findCellByName(cellName);
    if (!cell)
        cell = zym::findCellAt(placement.getPosition());

    fw::GameObjectInitData record;
    record.typeId = typeId;
    record.position = placement.getPosition();
    record.orientation = orientation;
    record.scale = scale;
    record.cell = cell;
    // The record is a local, so its address is good only during this call.
    return GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
}
