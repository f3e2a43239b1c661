// Part descriptors for the tests of mesh parts and moving part objects, written into a word block
// with their cell ids, material entries and matrix elements behind them, as a platform node's
// definition holds them.
#pragma once

#include "scene/draw/MeshPart.h"

#include <cstring>
#include <vector>

namespace parttest {

struct PartLayout {
    u32 flags = 0;
    const LevelModelRecord* model = nullptr; // none
    f32 box[6] = {-1, -1, -1, 1, 1, 1};
    std::vector<u16> cells{};
    s32 cellCount = -1; // -1: the size of cells
    // Each material entry names a reference word; a null material writes the reference 1 (none).
    std::vector<SurfaceShader*> materials{};
    s32 materialCount = -1;
    std::vector<f32> elements{}; // for the flags' bits 16..31
};

// Self-relative offset of target from field.
inline s32 rel(const void* field, const void* target)
{
    return target ? s32(reinterpret_cast<const u8*>(target) - reinterpret_cast<const u8*>(field)) : 1;
}

// Writes the descriptors at the start of words (which must hold enough room: 64 words a part) and
// answers the first.
inline const MeshPartDescriptor* writeParts(u32* words, const std::vector<PartLayout>& layouts)
{
    auto* descriptors = reinterpret_cast<MeshPartDescriptor*>(words);
    u32* tail = words + 13 * layouts.size();
    for (size_t i = 0; i < layouts.size(); ++i) {
        const PartLayout& layout = layouts[i];
        MeshPartDescriptor& d = descriptors[i];
        d.flags = layout.flags;
        d.model.offset = rel(&d.model, layout.model);
        std::memcpy(d.box, layout.box, sizeof d.box);
        d.cellCount = layout.cellCount == -1 ? s32(layout.cells.size()) : layout.cellCount;
        d.cellIds.offset = rel(&d.cellIds, layout.cells.empty() ? nullptr : tail);
        if (!layout.cells.empty())
            std::memcpy(tail, layout.cells.data(), layout.cells.size() * 2);
        tail += (layout.cells.size() + 1) / 2;
        d.materialCount = layout.materialCount == -1 ? s32(layout.materials.size()) : layout.materialCount;
        auto* entries = reinterpret_cast<MeshPartMaterialRecord*>(tail);
        d.materials.offset = rel(&d.materials, layout.materials.empty() ? nullptr : entries);
        tail += 2 * layout.materials.size();
        for (size_t m = 0; m < layout.materials.size(); ++m) {
            auto* reference = reinterpret_cast<RelPtr<SurfaceShader>*>(tail++);
            reference->offset = rel(reference, layout.materials[m]);
            entries[m].reference.offset = rel(&entries[m].reference, reference);
            entries[m].value = f32(m) + 0.5f;
        }
        d.matrixElements.offset = rel(&d.matrixElements, layout.elements.empty() ? nullptr : tail);
        if (!layout.elements.empty())
            std::memcpy(tail, layout.elements.data(), layout.elements.size() * 4);
        tail += layout.elements.size();
    }
    return descriptors;
}

} // namespace parttest
