#include "scene/CellLookup.h"

#include "app/World.h"
#include "core/Quat.h"
#include "gameobject/LevelObjectStub.h"
#include "scene/CameraStack.h"
#include "scene/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace zym {

namespace {

constexpr f32 kMinAxisLength = 0.00001f;
// A type name chain longer than this is taken as sets deriving from each other in a loop.
constexpr int kMaxDerivation = 32;

Cell* cameraCell()
{
    fw::World* game = fw::gameInstance();
    if (!game || !game->cameraStack)
        return nullptr;
    CameraObject* camera = game->cameraStack->top();
    return camera ? camera->currentCell() : nullptr;
}

World* gameCells()
{
    fw::World* game = fw::gameInstance();
    return game ? game->cellTable : nullptr;
}

f32 boxVolume(const Aabb& box)
{
    return (box.max.x - box.min.x) * (box.max.y - box.min.y) * (box.max.z - box.min.z);
}

s32 placementTypeId(const LevelObjectDefStub& definition)
{
    std::string name = definition.typeName;
    for (int step = 0; step < kMaxDerivation; ++step) {
        const s32 id = GameObjectTypeNamesStub::idFromName(name.c_str());
        if (id != -1)
            return id;
        const PropertySetStub* set = PropsStub::findSet(name.c_str());
        auto parent =
            set ? set->strings.find("goParent") : std::map<std::string, std::string>::const_iterator();
        if (!set || parent == set->strings.end())
            return -1;
        name = parent->second;
    }
    return -1;
}

Vec3 axisRow(const Vec4& row)
{
    return {row.x, row.y, row.z};
}

} // namespace

Cell* findCellAt(const Vec3& p)
{
    Cell* start = cameraCell();
    if (!start)
        return nullptr;
    Aabb column = kEmptyAabb;
    aabbExtend(column, {p.x, p.y, p.z + 1.0f});
    aabbExtend(column, {p.x, p.y, p.z - 100.0f});
    column.min = column.min - Vec3{0.1f, 0.1f, 0.1f};
    column.max = column.max + Vec3{0.1f, 0.1f, 0.1f};

    ScratchArray<Cell*> walk;
    walk.push(start);
    Cell* best = nullptr;
    f32 bestDistance = 0.0f;
    f32 bestVolume = 0.0f;
    for (u32 i = 0; i < walk.size(); ++i) {
        Cell* cell = walk[i];
        cell->memberTree.visitBox(column, [&](AabbTreeEntry* entry) {
            const Aabb& bounds = static_cast<CellMember*>(entry)->renderable->getBounds();
            const f32 distance = std::max(p.z - bounds.max.z, 0.0f);
            const f32 volume = boxVolume(bounds);
            if (!best || distance < bestDistance || (distance == bestDistance && volume < bestVolume)) {
                best = cell;
                bestDistance = distance;
                bestVolume = volume;
            }
        });
        for (const Portal* portal : cell->portals) {
            Cell* other = portal->cells[0] == cell ? portal->cells[1] : portal->cells[0];
            if (other &&
                std::find(walk.data(), walk.data() + walk.size(), other) == walk.data() + walk.size())
                walk.push(other);
        }
    }
    return best ? best : start;
}

bool CellSpawnVolumes::build(const LevelObjectRegistryStub& registry, const World& world)
{
    for (const LevelObjectDefStub& definition : registry.definitions) {
        if (definition.typeName != "cell_spawn_indicator")
            continue;
        std::string cellName;
        if (!PropsStub::getString(definition.properties, "cellName", cellName))
            continue;
        Cell* cell = world.findCellByName(cellName.c_str());
        if (!cell)
            continue;
        CellSpawnVolume entry{};
        mat44Identity(entry.volume.frame);
        for (int axis = 0; axis < 3; ++axis) {
            const Vec3 row = axisRow(definition.axes[axis]);
            const f32 length = vec3Length(row);
            entry.volume.frame.setRow(axis, row * (1.0f / std::max(length, kMinAxisLength)));
            entry.volume.halfExtents[axis] = length * 0.5f;
        }
        entry.volume.frame.setRow(3, definition.position);
        entry.cell = cell;
        volumes.push_back(entry);
    }
    built = 1;
    return true;
}

Cell* CellSpawnVolumes::findCell(const Vec3& position) const
{
    for (const CellSpawnVolume& entry : volumes)
        if (obbContainsPoint(entry.volume, position))
            return entry.cell;
    return findCellAt(position);
}

GameObjectStub* createFromPlacement(const LevelObjectDefStub& definition)
{
    const s32 typeId = placementTypeId(definition);
    if (typeId == -1)
        return nullptr;

    Vec3 scale;
    Matrix44 rotation;
    mat44Identity(rotation);
    for (int axis = 0; axis < 3; ++axis) {
        const Vec3 row = axisRow(definition.axes[axis]);
        scale[axis] = vec3Length(row);
        rotation.setRow(axis, row * (1.0f / std::max(scale[axis], kMinAxisLength)));
    }
    Quat orientation;
    quatFromMatrix(orientation, rotation);
    const f32 length = std::sqrt(orientation.x * orientation.x + orientation.y * orientation.y +
                                 orientation.z * orientation.z + orientation.w * orientation.w);
    const f32 sign = orientation.w < 0.0f ? -1.0f : 1.0f;
    const f32 k = length > 0.0f ? sign / length : sign;
    orientation = {orientation.x * k, orientation.y * k, orientation.z * k, orientation.w * k};

    Cell* cell = nullptr;
    std::string cellName;
    World* cells = gameCells();
    if (cells && PropsStub::getString(definition.properties, "cell", cellName))
        cell = cells->findCellByName(cellName.c_str());
    if (!cell)
        cell = findCellAt(definition.position);

    const GameObjectInitData data{typeId, -1, definition.position, orientation, scale, cell, ""};
    return GameObjectFactoryStub::createWithAttributes(data);
}

} // namespace zym
