#include "render/Texture.h"

#include "core/Log.h"
#include "platform/gfx/Gpu.h"
#include "platform/os/LowArena.h"
#include "render/Device.h"
#include "render/DeviceError.h"

#include <algorithm>
#include <cmath>

namespace gfx {

namespace {

// Low memory for a block whose address goes into a 32-bit field.
void* lowAllocOrDie(std::size_t size)
{
    void* block = os::lowAlloc(size);
    if (!block)
        fatalError("Out of memory -- allocation of %d bytes failed.", int(size));
    return block;
}

} // namespace

std::vector<TextureRecord*>& liveTextures()
{
    static std::vector<TextureRecord*> list;
    return list;
}

TextureSet* allocateTextureSet(u8 frameCount, u8 volatileFlag)
{
    auto* set = static_cast<TextureSet*>(lowAllocOrDie(sizeof(TextureSet)));
    set->textures =
        static_cast<gpu::Texture**>(lowAllocOrDie(sizeof(gpu::Texture*) * std::max<u8>(frameCount, 1)));
    set->volatileFlag = volatileFlag;
    set->frameCount = frameCount;
    return set;
}

namespace {

void freeSet(TextureSet* set)
{
    for (int f = 0; f < set->frameCount; ++f)
        if (set->textures[f])
            set->textures[f]->release();
    os::lowFree(set->textures);
    os::lowFree(set);
}

} // namespace

void releaseTextureSet(TextureRecord& record)
{
    if (!record.hasSet()) {
        record.textureSet.value = 0;
        return;
    }
    freeSet(record.textureSet.get());
    record.textureSet.value = 0;
}

gpu::Texture* frameTexture(const TextureRecord& record, f32 frame)
{
    if (!record.hasSet())
        return nullptr;
    const TextureSet* set = record.textureSet.get();
    const int n = std::max<int>(set->frameCount, 1);
    const int i = int(std::floor(frame));
    const int wrapped = i >= 0 ? i % n : n - 1 - ((n - 1 - i) % n);
    return set->textures[wrapped];
}

bool createTexture(TextureRecord& record)
{
    if (record.hasSet())
        return true;
    if (record.kind != kTexelArgb8888 || !g_gpuDevice)
        return false; // the other kinds come with the materials work
    const u8 frames = std::max<u8>(record.frameCount, 1);
    const u32 faces = std::max<u8>(record.faceCount, 1);
    const u32 levels = std::max<u8>(record.levelCount, 1);
    TextureSet* set = allocateTextureSet(frames, 0);
    for (u32 f = 0; f < frames; ++f) {
        gpu::Texture* texture = nullptr;
        if (gpu::failed(g_gpuDevice->createTexture(record.width, record.height, levels, 0, gpu::FMT_A8R8G8B8,
                                                   gpu::POOL_MANAGED, &texture))) {
            fatalDeviceMessage("Couldn't create texture.", 0);
            freeSet(set); // a box was shown before: go on without the texture
            return false;
        }
        set->textures[f] = texture;
        liveTextures().push_back(&record);
        for (u32 l = 0; l < levels; ++l) {
            const RelPtr<u8>& entry = record.levelTable()[(f * faces) * levels + l];
            if (entry.isNone())
                continue;
            const u32 w = std::max(1u, u32(record.width) >> l), h = std::max(1u, u32(record.height) >> l);
            gpu::Surface* surface = nullptr;
            texture->getSurfaceLevel(l, &surface);
            const gpu::Rect rect = {0, 0, int(w), int(h)};
            g_gpuDevice->loadSurfaceFromMemory(surface, entry.get(), gpu::FMT_A8R8G8B8, w * 4, &rect);
            surface->release();
        }
    }
    record.textureSet.value = u32(reinterpret_cast<std::uintptr_t>(set));
    return true;
}

void createTexturesAtLoad(TextureRecord& record)
{
    createTexture(record);
}

bool textureRecordFits(const TextureRecord& record, u32 size)
{
    if (size < sizeof(TextureRecord))
        return false;
    const u64 entries = u64(std::max<u8>(record.frameCount, 1)) * std::max<u8>(record.faceCount, 1) *
                        std::max<u8>(record.levelCount, 1);
    if (sizeof(TextureRecord) + (entries - 1) * 4 > size)
        return false;
    const auto* start = reinterpret_cast<const u8*>(&record);
    const u8* end = start + size;
    const u32 levels = std::max<u8>(record.levelCount, 1);
    for (u64 i = 0; i < entries; ++i) {
        const RelPtr<u8>& entry = const_cast<TextureRecord&>(record).levelTable()[i];
        if (entry.isNone())
            continue;
        const u32 level = u32(i % levels);
        const u64 w = std::max(1u, u32(record.width) >> level), h = std::max(1u, u32(record.height) >> level);
        const u8* texels = entry.get();
        if (texels < start || texels > end || u64(end - texels) < w * h * 4)
            return false;
    }
    return true;
}

} // namespace gfx
