/*
 * Copies a strip's indices and vertices behind a geometry block in one buffer and hands that block
 * to the render item. The layout is the block, 8 spare bytes, the indices padded to 8, then the
 * vertices. All calls share the buffer, so each draw overwrites the data of the one before.
 */
#include "scene/draw/particles/EffectDraw.h"

#include "scene/draw/RenderItem.h"

#include <cstddef>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

constexpr u32 kTriangleStrip = 5;

std::vector<u64> g_scratch;

} // namespace

void drawEffectStrip(RenderItem& item, const gfx::BatchVertex* vertices, int vertexCount, const u16* indices,
                     int indexCount, bool perDrawFlag)
{
    if (vertexCount <= 0 || indexCount <= 0)
        return;
    // 5 indices take 10 bytes, rounded up to 16.
    const std::size_t indexBytes = (std::size_t(indexCount) * sizeof(u16) + 7) & ~std::size_t(7);
    const std::size_t vertexBytes = std::size_t(vertexCount) * sizeof(gfx::BatchVertex);
    const std::size_t bytes = sizeof(gfx::GeometryBlock) + 8 + indexBytes + vertexBytes;
    // Resizing may move the storage, so the pointers are taken after it.
    g_scratch.resize(bytes / 8 + 1);
    auto* base = reinterpret_cast<u8*>(g_scratch.data());
    auto* block = reinterpret_cast<gfx::GeometryBlock*>(base);
    auto* indexData = reinterpret_cast<u16*>(base + sizeof(gfx::GeometryBlock) + 8);
    u8* vertexData = reinterpret_cast<u8*>(indexData) + indexBytes;
    // The generated sequence has indexCount entries, so without indices indexCount must not exceed
    // vertexCount.
    if (indices)
        std::memcpy(indexData, indices, std::size_t(indexCount) * sizeof(u16));
    else
        std::iota(indexData, indexData + indexCount, u16(0));
    std::memcpy(vertexData, vertices, vertexBytes);
    block->primitiveType = kTriangleStrip;
    block->indexCount = u32(indexCount);
    block->vertexCount = u32(vertexCount);
    block->vertexFormat = 0;
    // Each offset counts from its own field's address, so the block cannot be moved without its
    // data.
    block->indices.offset = s32(reinterpret_cast<u8*>(indexData) - reinterpret_cast<u8*>(&block->indices));
    block->vertices.offset = s32(vertexData - reinterpret_cast<u8*>(&block->vertices));
    item.draw({gfx::kDrawFromMemory, {}, block}, perDrawFlag);
}
