#include "tools/resbuild/LevelWriter.h"

#include "scene/World.h"

#include <cstddef>
#include <cstring>

namespace resbuild {

namespace {

u32 appendF32s(ResourceData& data, const f32* values, u32 count)
{
    const u32 at = data.size();
    for (u32 i = 0; i < count; ++i)
        data.appendF32(values[i]);
    return at;
}

void setName(ResourceData& data, u32 field, const std::string& name)
{
    if (name.empty())
        data.setU32(field, 0);
    else
        data.setRelative(field, data.appendString(name.c_str()));
}

} // namespace

ResourceData writeLevelCells(const std::vector<LevelCell>& cells, const std::vector<LevelPortal>& portals)
{
    using zym::LevelCellRecord;
    using zym::LevelDefinition;
    using zym::LevelPortalRecord;

    ResourceData data;
    data.appendZeros(sizeof(LevelDefinition));
    data.setU32(offsetof(LevelDefinition, cellCount), u32(cells.size()));
    data.setU32(offsetof(LevelDefinition, portalCount), u32(portals.size()));
    const u32 cellTable = data.appendZeros(u32(cells.size() * sizeof(LevelCellRecord)));
    data.setRelative(offsetof(LevelDefinition, cellsOffset), cellTable);
    const u32 portalTable = data.appendZeros(u32(portals.size() * sizeof(LevelPortalRecord)));
    data.setRelative(offsetof(LevelDefinition, portalsOffset), portalTable);

    for (std::size_t i = 0; i < portals.size(); ++i) {
        const LevelPortal& portal = portals[i];
        const u32 at = portalTable + u32(i * sizeof(LevelPortalRecord));
        data.setU32(at + offsetof(LevelPortalRecord, firstCell),
                    u32(portal.firstCell) | u32(portal.secondCell) << 16);
        data.setU32(at + offsetof(LevelPortalRecord, vertexCount), u32(portal.vertices.size()));
        data.setU32(at + offsetof(LevelPortalRecord, flags), portal.flags);
        for (int c = 0; c < 4; ++c) {
            u32 bits;
            std::memcpy(&bits, &portal.colour[c], 4);
            data.setU32(at + offsetof(LevelPortalRecord, colour) + u32(c) * 4, bits);
        }
        u32 bits;
        std::memcpy(&bits, &portal.fadeEnd, 4);
        data.setU32(at + offsetof(LevelPortalRecord, fadeEnd), bits);
        std::memcpy(&bits, &portal.fadeStart, 4);
        data.setU32(at + offsetof(LevelPortalRecord, fadeStart), bits);
        const u32 vertices = data.size();
        for (const Vec3& v : portal.vertices)
            appendF32s(data, &v.x, 3);
        data.setRelative(at + offsetof(LevelPortalRecord, verticesOffset), vertices);
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const LevelCell& cell = cells[i];
        const u32 at = cellTable + u32(i * sizeof(LevelCellRecord));
        data.setU32(at + offsetof(LevelCellRecord, flags), cell.flags);
        data.setU32(at + offsetof(LevelCellRecord, word), cell.word);
        data.setU32(at + offsetof(LevelCellRecord, lightCount), u32(cell.lights.size()));
        data.alignTo(4);
        const u32 lights = data.size();
        for (std::size_t j = 0; j < cell.lights.size(); j += 2)
            data.appendU32(u32(cell.lights[j]) |
                           (j + 1 < cell.lights.size() ? u32(cell.lights[j + 1]) << 16 : 0u));
        data.setRelative(at + offsetof(LevelCellRecord, lightsOffset), lights);
        setName(data, at + offsetof(LevelCellRecord, nameOffset), cell.name);
        setName(data, at + offsetof(LevelCellRecord, secondNameOffset), cell.secondName);
    }
    data.alignTo(4);
    return data;
}

} // namespace resbuild
