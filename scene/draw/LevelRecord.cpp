/*
 * Checks a level record in place before the renderer follows its offsets, and gives access to its
 * tables. checkLevelRecord walks the header, then each mesh with its LODs, models and geometry,
 * then each terrain, and stops at the first reason text; null means that all of it held. Each step
 * tests that a block lies inside the record before reading from it, so the order of the tests
 * matters. The accessors and forgetLevelTextures test no ranges and rely on a record that passed.
 */
#include "scene/draw/LevelRecord.h"

#include "render/SurfaceShader.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// The bounds of one level record; every reach into it goes through here.
struct RecordArea {
    const u8* begin;
    // One past the last byte.
    const u8* end;

    // Compares with the room left instead of adding bytes to the pointer, so a huge size cannot
    // wrap around. In a 100-byte area, 4 bytes at offset 96 fit and 5 do not; zero bytes at the
    // very end count as held.
    bool holds(const void* p, u64 bytes) const
    {
        const auto* at = static_cast<const u8*>(p);
        return at >= begin && at <= end && u64(end - at) >= bytes;
    }
    // Measured from begin, so it speaks for the address only when begin itself is aligned to 4.
    bool aligned(const void* p) const { return (static_cast<const u8*>(p) - begin) % 4 == 0; }
};

// Offsets count from the field itself: a field at 0x30 holding 0x10 leads to 0x40. The value for
// "none" is not treated specially, so callers test isNone, and the result may be read only after
// area.holds accepts it.
template <typename T> const T* target(const RelPtr<T>& field)
{
    // Computed on integers: a damaged offset may point anywhere.
    return reinterpret_cast<const T*>(reinterpret_cast<std::uintptr_t>(&field) + std::intptr_t(field.offset));
}

const u8* fieldTarget(const s32* field)
{
    return reinterpret_cast<const u8*>(reinterpret_cast<std::uintptr_t>(field) + std::intptr_t(*field));
}

const char* checkGeometry(const gfx::GeometryBlock& geometry, const RecordArea& area)
{
    // An empty model passes without a look at its other fields. With indices but no vertices it
    // fails further down, as no index is below 0.
    if (geometry.indexCount == 0 && geometry.vertexCount == 0)
        return nullptr;
    if (geometry.primitiveType < 1 || geometry.primitiveType > 6)
        return "a model's primitive type is not between 1 and 6";
    // Has to precede the vertex range test, which uses the format to index the stride table.
    if (geometry.vertexFormat >= u32(gfx::kVertexFormatCount))
        return "a model's vertex format is unknown";
    // At the largest accepted count, 65535, the highest index is 65534.
    if (geometry.vertexCount > 0xFFFF)
        return "a model has more vertices than 16-bit indices reach";
    const u8* vertices = reinterpret_cast<const u8*>(target(geometry.vertices));
    if (geometry.vertexCount > 0 &&
        (geometry.vertices.isNone() ||
         !area.holds(vertices, u64(geometry.vertexCount) * gfx::kVertexStrides[geometry.vertexFormat]) ||
         !area.aligned(vertices)))
        return "a model's vertices lie outside its resource";
    const u16* indices = target(geometry.indices);
    if (geometry.indexCount > 0 &&
        (geometry.indices.isNone() || !area.holds(indices, u64(geometry.indexCount) * 2) ||
         (reinterpret_cast<const u8*>(indices) - area.begin) % 2 != 0))
        return "a model's indices lie outside its resource";
    // Reads the indices, so it comes after the test that they lie inside.
    for (u32 i = 0; i < geometry.indexCount; ++i)
        if (indices[i] >= geometry.vertexCount)
            return "a model's index is not below its vertex count";
    return nullptr;
}

const char* checkModel(const LevelModelRecord* model, const RecordArea& area)
{
    if (!area.holds(model, sizeof(LevelModelRecord)) || !area.aligned(model))
        return "a model record lies outside its resource";
    // The shader's fixed part is tested first, because surfaceShaderFits reads it to find the
    // layers; it is given the bytes left from the shader to the end of the area. A model without a
    // shader still has its geometry checked.
    if (!model->shader.isNone()) {
        const SurfaceShader* shader = target(model->shader);
        if (!area.holds(shader, sizeof(SurfaceShader)) || !area.aligned(shader))
            return "a model's surface shader lies outside its resource";
        const auto* start = reinterpret_cast<const u8*>(shader);
        if (!surfaceShaderFits(*shader, u32(area.end - start)))
            return "a model's surface shader layers or textures lie outside its resource";
    }
    return checkGeometry(model->geometry, area);
}

// The first five ids of a cell list, each kNoCell or a cell of the level.
bool cellIdsHold(s32 count, const RelPtr<const u16>& field, u32 cellCount, const RecordArea& area,
                 bool& outside)
{
    // Only ids that enterRecordCells would look at are checked: of a list of 8, the first five. An
    // empty list passes whatever its offset says.
    const int cells = count < kMaxMeshCells ? count : kMaxMeshCells;
    const u16* ids = target(field);
    outside = cells > 0 &&
              (!area.holds(ids, u64(cells) * 2) || (reinterpret_cast<const u8*>(ids) - area.begin) % 2);
    // False with outside set means the list could not be read; false without it means that an id
    // names no cell. The callers choose their message by that.
    if (outside)
        return false;
    for (int i = 0; i < cells; ++i)
        if (ids[i] != zym::kNoCell && ids[i] >= cellCount)
            return false;
    return true;
}

const char* checkMesh(const LevelMeshRecord& mesh, u32 cellCount, const RecordArea& area)
{
    if (mesh.cellCount < 0 || mesh.lodCount < 0)
        return "a level mesh has a negative cell or LOD count";
    bool outside = false;
    if (!cellIdsHold(mesh.cellCount, mesh.cellIds, cellCount, area, outside))
        return outside ? "a level mesh's cell ids lie outside the level record"
                       : "a level mesh names a cell that does not exist";
    // Entries past the limit are not checked, so every reader of the list has to stop at
    // kMaxMeshLods as well.
    const int lodCount = mesh.lodCount < kMaxMeshLods ? mesh.lodCount : kMaxMeshLods;
    const LevelMeshLodRecord* lods = target(mesh.lods);
    if (lodCount > 0 &&
        (!area.holds(lods, u64(lodCount) * sizeof(LevelMeshLodRecord)) || !area.aligned(lods)))
        return "a level mesh's LOD entries lie outside the level record";
    for (int i = 0; i < lodCount; ++i) {
        // An entry without a model is allowed; init gives it a null record and chooseLod then
        // draws nothing for it.
        if (lods[i].model.isNone())
            continue;
        if (const char* reason = checkModel(target(lods[i].model), area))
            return reason;
    }
    // One float is stored per set bit of the upper half. Flags 0x00880002 shift down to 0x88,
    // which has two bits set, so 8 bytes have to be there.
    const int elements = std::popcount(mesh.recordFlags >> kMeshMatrixShift);
    const f32* matrix = target(mesh.matrixElements);
    if (elements > 0 &&
        (!area.holds(matrix, u64(elements) * 4) || !area.aligned(matrix) || mesh.matrixElements.isNone()))
        return "a level mesh's matrix elements lie outside the level record";
    return nullptr;
}

// Accepts 4, 7, 10 and so on; 1 is refused although it fits the form, because it would hold no
// patch.
bool isThreeKPlusOne(s32 count)
{
    return count >= 4 && (count - 1) % 3 == 0;
}

const char* checkTerrain(const LevelTerrainRecord& terrain, u32 cellCount, const RecordArea& area)
{
    if (terrain.cellCount < 0)
        return "a terrain has a negative cell count";
    bool outside = false;
    if (!cellIdsHold(terrain.cellCount, terrain.cellIds, cellCount, area, outside))
        return outside ? "a terrain's cell ids lie outside the level record"
                       : "a terrain names a cell that does not exist";
    const HeightField* field = target(terrain.heightField);
    if (terrain.heightField.isNone() || !area.holds(field, sizeof(HeightField)) || !area.aligned(field))
        return "a terrain's height field lies outside the level record";
    if (!isThreeKPlusOne(field->samplesPerRow) || !isThreeKPlusOne(field->rowCount))
        return "a height field's sample counts are not of the form 3k + 1";
    // Neighbouring patches share their edge samples, so 7 by 10 samples make 2 * 3 = 6 patches.
    // The product is taken in 64 bits, where two 32-bit counts cannot overflow it.
    if ((u64(field->samplesPerRow) - 1) / 3 * ((u64(field->rowCount) - 1) / 3) > u64(kMaxTerrainPatches))
        return "a height field has more than 65534 patches";
    if (field->heightShift < 0 || field->heightShift > kMaxHeightShift)
        return "a height field's height shift is not between 0 and 30";
    const s16* samples = target(field->samples);
    if (field->samples.isNone() ||
        !area.holds(samples, u64(field->samplesPerRow) * u64(field->rowCount) * 2) ||
        (reinterpret_cast<const u8*>(samples) - area.begin) % 2)
        return "a height field's samples lie outside the level record";
    return nullptr;
}

} // namespace

const LevelTerrainRecord* LevelRecord::terrains() const
{
    // Just the address from the offset, meaningful only when terrainCount is above zero.
    return reinterpret_cast<const LevelTerrainRecord*>(fieldTarget(&terrainsOffset));
}

const LevelMeshRecord* LevelRecord::meshes() const
{
    return reinterpret_cast<const LevelMeshRecord*>(fieldTarget(&levelMeshesOffset));
}

const char* LevelRecord::levelGraphName() const
{
    // Offset 0 would point at the field itself, so it counts as no name, like the usual mark for
    // none.
    return nodeGraphName.offset == 0 || nodeGraphName.isNone() ? nullptr : nodeGraphName.get();
}

const u8* LevelRecord::navMeshBlock() const
{
    return navMesh.offset == 0 || navMesh.isNone() ? nullptr : navMesh.get();
}

const LevelCellFog& cellFog(const zym::LevelCellRecord& cell)
{
    // A view into the cell record, not a copy; it is valid as long as the cell record is.
    return *reinterpret_cast<const LevelCellFog*>(reinterpret_cast<const u8*>(&cell) + kCellFogOffset);
}

void forgetLevelTextures(const void* data)
{
    const auto& level = *static_cast<const LevelRecord*>(data);
    for (s32 i = 0; i < level.levelMeshCount; ++i) {
        const LevelMeshRecord& mesh = level.meshes()[i];
        const LevelMeshLodRecord* lods = target(mesh.lods);
        // Stops at the same LOD limit as checkMesh, because later entries were not verified and
        // their offsets cannot be followed.
        for (int k = 0; k < mesh.lodCount && k < kMaxMeshLods; ++k) {
            if (lods[k].model.isNone())
                continue;
            const LevelModelRecord* model = target(lods[k].model);
            if (!model->shader.isNone())
                forgetEmbeddedTextures(*target(model->shader));
        }
    }
}

// Alignment is measured from begin, so begin has to lie on a 4-byte boundary itself.
const char* checkLevelModel(const LevelModelRecord* model, const void* begin, const void* end)
{
    return checkModel(model, RecordArea{static_cast<const u8*>(begin), static_cast<const u8*>(end)});
}

const char* checkLevelRecord(const void* data, u32 size)
{
    const RecordArea area{static_cast<const u8*>(data), static_cast<const u8*>(data) + size};
    // Comes first because the later alignment tests are relative to the start of the record.
    if (reinterpret_cast<std::uintptr_t>(data) % 4 != 0)
        return "the level record is not aligned to 4 bytes";
    // From here on the header fields can be read.
    if (size < sizeof(LevelRecord))
        return "the level record is too small for its mesh and terrain tables";
    const auto& level = *static_cast<const LevelRecord*>(data);
    if (level.nodeGraphName.offset != 0 && !level.nodeGraphName.isNone()) {
        const char* name = target(level.nodeGraphName);
        // One byte has to be inside before the search starts, and the search ends with the record,
        // so a name without its terminator is refused instead of read past the end.
        if (!area.holds(name, 1) ||
            !std::memchr(name, 0, std::size_t(area.end - reinterpret_cast<const u8*>(name))))
            return "the level graph's name lies outside the level record or is not terminated";
    }
    const u32 cellCount = level.definition()->cellCount;
    if (level.skyCellId != zym::kNoCell && level.skyCellId >= cellCount)
        return "the sky cell does not exist";
    // A negative count would skip both the range test and the loop below and so pass as an empty
    // table.
    if (level.levelMeshCount < 0 || level.terrainCount < 0)
        return "a negative mesh or terrain count";
    const LevelMeshRecord* meshes = level.meshes();
    // The whole array is tested before checkMesh reads its first entry; the size is computed in 64
    // bits so that a large count cannot wrap to a small one.
    if (level.levelMeshCount > 0 &&
        (!area.holds(meshes, u64(level.levelMeshCount) * sizeof(LevelMeshRecord)) || !area.aligned(meshes)))
        return "the level mesh records lie outside the level record";
    for (s32 i = 0; i < level.levelMeshCount; ++i)
        if (const char* reason = checkMesh(meshes[i], cellCount, area))
            return reason;
    const u8* terrains = fieldTarget(&level.terrainsOffset);
    if (level.terrainCount > 0 &&
        (!area.holds(terrains, u64(level.terrainCount) * sizeof(LevelTerrainRecord)) ||
         !area.aligned(terrains)))
        return "the terrain records lie outside the level record";
    for (s32 i = 0; i < level.terrainCount; ++i)
        if (const char* reason = checkTerrain(level.terrains()[i], cellCount, area))
            return reason;
    return nullptr;
}
