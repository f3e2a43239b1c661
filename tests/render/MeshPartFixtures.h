// Part descriptors for the tests of mesh parts and moving part objects, written into a word block
// with their cell ids, material entries and matrix elements behind them, as a platform node's
// definition holds them.
#pragma once

#include "render/MeshPart.h"

#include <cstring>
#include <vector>

namespace parttest {

struct PartSpec {
    u32 flags = 0;
    const LevelModelRecord* model = nullptr; // none
    f32 box[6] = {-1, -1, -1, 1, 1, 1};
    std::vector<u16> cells;
    s32 cellCount = -1; // -1: the size of cells
    // Each material entry names a reference word; a null material writes the reference 1 (none).
    std::vector<SurfaceShader*> materials;
    s32 materialCount = -1;
    std::vector<f32> elements; // for the flags' bits 16..31
};

// Self-relative offset of target from field.
inline s32 rel(const void* field, const void* target)
{
    return target ? s32(reinterpret_cast<const u8*>(target) - reinterpret_cast<const u8*>(field)) : 1;
}

// Writes the descriptors at the start of words (which must hold enough room: 64 words a part) and
// answers the first.
inline const MeshPartDescriptor* writeParts(u32* words, const std::vector<PartSpec>& specs)
{
    auto* descriptors = reinterpret_cast<MeshPartDescriptor*>(words);
    u32* tail = words + 13 * specs.size();
    for (size_t i = 0; i < specs.size(); ++i) {
        const PartSpec& spec = specs[i];
        MeshPartDescriptor& d = descriptors[i];
        d.flags = spec.flags;
        d.model.offset = rel(&d.model, spec.model);
        std::memcpy(d.box, spec.box, sizeof d.box);
        d.cellCount = spec.cellCount == -1 ? s32(spec.cells.size()) : spec.cellCount;
        d.cellIds.offset = rel(&d.cellIds, spec.cells.empty() ? nullptr : tail);
        if (!spec.cells.empty())
            std::memcpy(tail, spec.cells.data(), spec.cells.size() * 2);
        tail += (spec.cells.size() + 1) / 2;
        d.materialCount = spec.materialCount == -1 ? s32(spec.materials.size()) : spec.materialCount;
        auto* entries = reinterpret_cast<MeshPartMaterialRecord*>(tail);
        d.materials.offset = rel(&d.materials, spec.materials.empty() ? nullptr : entries);
        tail += 2 * spec.materials.size();
        for (size_t m = 0; m < spec.materials.size(); ++m) {
            auto* reference = reinterpret_cast<RelPtr<SurfaceShader>*>(tail++);
            reference->offset = rel(reference, spec.materials[m]);
            entries[m].reference.offset = rel(&entries[m].reference, reference);
            entries[m].value = f32(m) + 0.5f;
        }
        d.matrixElements.offset = rel(&d.matrixElements, spec.elements.empty() ? nullptr : tail);
        if (!spec.elements.empty())
            std::memcpy(tail, spec.elements.data(), spec.elements.size() * 4);
        tail += spec.elements.size();
    }
    return descriptors;
}

} // namespace parttest
