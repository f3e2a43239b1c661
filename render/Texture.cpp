/*
 * Turns texture records lying in place in resource data into device textures, and takes them down
 * again. createTextures fills a TextureSet in low memory with one texture per frame and only then
 * stores its 32-bit address in the record, where frameTexture finds it. Each texture made also
 * puts its record on the live list, whose bare pointers into resource data must be dropped through
 * forgetTexture or forgetTexturesWithin before that data is freed. The loading code follows the
 * record's offsets without bounds checks, so it relies on a record that checkTextureRecord
 * accepts.
 */
#include "render/Texture.h"

#include "core/Log.h"
#include "platform/gfx/Gpu.h"
#include "platform/os/LowArena.h"
#include "render/Device.h"
#include "render/DeviceError.h"
#include "render/TextureCompress.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>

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
    // Built on the first call, so the list exists whichever static initialiser asks for it first.
    static std::vector<TextureRecord*> list;
    return list;
}

void forgetTexture(TextureRecord& record)
{
    releaseTextureSet(record);
    auto& list = liveTextures();
    // std::remove takes out every equal entry, which a record with several frames needs, as it is
    // listed once for each.
    list.erase(std::remove(list.begin(), list.end(), &record), list.end());
}

void forgetTexturesWithin(const void* data, u32 size)
{
    const auto* begin = static_cast<const u8*>(data);
    const auto* end = begin + size;
    auto inside = [&](const TextureRecord* record) {
        const auto* at = reinterpret_cast<const u8*>(record);
        return at >= begin && at < end;
    };
    auto& list = liveTextures();
    // A record with three frames comes up three times: the first visit releases its set and zeroes
    // the slot, and the later two find no set. Erasing waits for a second pass because remove_if
    // moves the entries about.
    for (TextureRecord* record : list)
        if (inside(record))
            releaseTextureSet(*record);
    list.erase(std::remove_if(list.begin(), list.end(), inside), list.end());
}

TextureSet* allocateTextureSet(u8 frameCount, u8 volatileFlag)
{
    auto* set = static_cast<TextureSet*>(lowAllocOrDie(sizeof(TextureSet)));
    // At least one slot, even for 0 frames: frameTexture counts 0 frames as one and would read
    // slot 0.
    set->textures =
        static_cast<gpu::Texture**>(lowAllocOrDie(sizeof(gpu::Texture*) * std::max<u8>(frameCount, 1)));
    set->volatileFlag = volatileFlag;
    set->frameCount = frameCount;
    return set;
}

namespace {

void freeSet(TextureSet* set)
{
    // Gives up the set's reference to each texture, then frees the pointer array before the set
    // that leads to it.
    for (int f = 0; f < set->frameCount; ++f)
        if (set->textures[f])
            set->textures[f]->release();
    os::lowFree(set->textures);
    os::lowFree(set);
}

} // namespace

void releaseTextureSet(TextureRecord& record)
{
    // A slot of 1 also counts as having no set; it must not be followed as an address, and becomes
    // 0 here.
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
    // The % of a negative number is not positive in C++, so frames below 0 are mirrored first.
    // With 4 frames, 5.5 floors to 5 and gives 1, while -0.5 floors to -1 and gives 3 - (4 % 4) =
    // 3.
    const int wrapped = i >= 0 ? i % n : n - 1 - ((n - 1 - i) % n);
    return set->textures[wrapped];
}

namespace {

// Levels from width x height down to 1 x 1.
u32 mipChainLength(u32 width, u32 height)
{
    u32 levels = 1;
    // Goes on until both sides have shifted to 0, so the longer side decides: 8 x 2 gives 4
    // levels, 8 x 2, 4 x 1, 2 x 1 and 1 x 1.
    while ((width >> levels) || (height >> levels))
        ++levels;
    return levels;
}

u32 levelSide(u32 side, u32 level)
{
    // A shift by 32 or more is undefined on a u32, and a level count can reach 255, so the shift
    // stops at 31. The shorter side stays at 1 once it has halved away.
    return std::max(1u, side >> std::min(level, 31u));
}

// Bytes of one level of the record as it is stored: 4 per texel, 8 per 4 x 4 block or 1 per index.
u64 storedLevelBytes(u8 kind, u32 width, u32 height)
{
    // For a 10 x 6 level this gives 240, 48 (3 x 2 blocks of 8) or 60 bytes. The products are
    // taken in 64 bits so that they cannot wrap before the bounds check.
    switch (kind) {
    case kTexelArgb8888:
        return u64(width) * height * 4;
    case kTexelDxt1:
        return compressedLevelBytes(width, height, false);
    default:
        return u64(width) * height;
    }
}

const u8* levelTexels(TextureRecord& record, u32 frame, u32 level)
{
    const u32 faces = std::max<u8>(record.faceCount, 1), levels = std::max<u8>(record.levelCount, 1);
    // The table runs by frame, then face, then level, and only a frame's first face is used. With
    // 2 faces and 3 levels, level 2 of frame 1 is entry 1 * 2 * 3 + 2 = 8.
    const RelPtr<u8>& entry = record.levelTable()[(frame * faces) * levels + level];
    return entry.isNone() ? nullptr : entry.get();
}

// Surface loading with every floating-point exception masked, and the flags it raised dropped.
gpu::Result loadLevel(gpu::Texture* texture, u32 level, const void* texels, gpu::Format format, u32 pitch,
                      u32 w, u32 h)
{
    gpu::Surface* surface = nullptr;
    if (gpu::failed(texture->getSurfaceLevel(level, &surface)))
        return gpu::GPUERR_INVALIDCALL;
    std::fenv_t saved;
    std::feholdexcept(&saved);
    const gpu::Rect rect = {0, 0, int(w), int(h)};
    const gpu::Result result = g_gpuDevice->loadSurfaceFromMemory(surface, texels, format, pitch, &rect);
    std::feclearexcept(FE_ALL_EXCEPT);
    // Puts back the caller's exception flags and masks as they were before the load.
    std::fesetenv(&saved);
    surface->release();
    return result;
}

bool opaqueLevel(const u8* texels, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        if (texels[i * 4 + 3] != 0xFF)
            return false;
    return true;
}

// Palette indices through the record's 256 entries (R, G, B, A each) into B, G, R, A texels.
void expandIndices(const TextureRecord& record, const u8* indices, u32 count, std::vector<u8>& out)
{
    out.assign(std::size_t(count) * 4, 0);
    const u8* block = record.palette.get();
    // The palette is reached in two steps: the record's offset leads to a word that is itself a
    // self-relative offset to the entries. Without entries, the output stays all zero, which is
    // transparent black.
    const u8* entries = block ? reinterpret_cast<const RelPtr<u8>*>(block)->get() : nullptr;
    for (u32 i = 0; entries && i < count; ++i) {
        const u8* entry = entries + 4 * indices[i];
        out[i * 4 + 0] = entry[2];
        out[i * 4 + 1] = entry[1];
        out[i * 4 + 2] = entry[0];
        out[i * 4 + 3] = entry[3];
    }
}

// LOAD_TIME compresses 32-bit texels and ignores the record's kind; LAZY goes by the kind and
// compresses nothing.
enum class Creation { LOAD_TIME, LAZY };

bool createTextures(TextureRecord& record, Creation how)
{
    if (record.hasSet())
        return true;
    if (!g_gpuDevice || record.frameCount == 0)
        return false;
    const u8 frames = record.frameCount;
    const u32 levels = std::max<u8>(record.levelCount, 1);
    TextureSet* set = allocateTextureSet(frames, 0);
    std::vector<u8> converted;
    for (u32 f = 0; f < frames; ++f) {
        gpu::Format format = gpu::FMT_A8R8G8B8;
        if (how == Creation::LOAD_TIME) {
            const u8* level0 = levelTexels(record, f, 0);
            // Level 0 alone settles the format for all of the frame's levels, since a texture has
            // one format. A frame without level 0 data counts as opaque.
            const bool opaque = !level0 || opaqueLevel(level0, u32(record.width) * record.height);
            format = opaque ? gpu::FMT_DXT1 : gpu::FMT_DXT3;
        } else if (record.kind == kTexelDxt1) {
            format = gpu::FMT_DXT1;
        }
        gpu::Texture* texture = nullptr;
        bool ok = !gpu::failed(g_gpuDevice->createTexture(record.width, record.height, levels, 0, format,
                                                          gpu::POOL_MANAGED, &texture));
        if (ok) {
            // Stored before the levels load, so that freeSet also releases this texture if one of
            // them fails.
            set->textures[f] = texture;
            liveTextures().push_back(&record);
        }
        for (u32 l = 0; ok && l < levels; ++l) {
            const u8* texels = levelTexels(record, f, l);
            const u32 w = levelSide(record.width, l), h = levelSide(record.height, l);
            if (!texels)
                continue; // a level without data stays as it was made
            gpu::Result result;
            if (how == Creation::LOAD_TIME) {
                const bool explicitAlpha = format == gpu::FMT_DXT3;
                compressTexels(texels, w, h, w * 4, explicitAlpha, converted);
                // The pitch of a compressed level is the size of a row of blocks, not of texels: a
                // width of 10 takes 3 blocks, so 48 bytes with explicit alpha and 24 without.
                result = loadLevel(texture, l, converted.data(), format,
                                   std::max(1u, (w + 3) / 4) * (explicitAlpha ? 16 : 8), w, h);
            } else if (record.kind == kTexelDxt1) {
                result = loadLevel(texture, l, texels, format, std::max(1u, (w + 3) / 4) * 8, w, h);
            } else if (record.kind == kTexelPalette8) {
                // The device layer has no palette format: indices go in through the palette.
                expandIndices(record, texels, w * h, converted);
                result = loadLevel(texture, l, converted.data(), format, w * 4, w, h);
            } else {
                result = loadLevel(texture, l, texels, format, w * 4, w, h);
            }
            ok = !gpu::failed(result);
        }
        if (!ok) {
            fatalDeviceMessage("Couldn't create texture.", 0);
            freeSet(set); // a box was shown before: go on without the textures
            return false;
        }
    }
    // Low memory makes the cast to 32 bits lossless. Storing the address last means a record never
    // shows a set with only some of its frames made.
    record.textureSet.value = u32(reinterpret_cast<std::uintptr_t>(set));
    return true;
}

} // namespace

bool createTexture(TextureRecord& record)
{
    return createTextures(record, Creation::LAZY);
}

// Only for 32-bit records, as the texels are read as 4 bytes each whatever the kind. The result is
// dropped: after a failure the record still has no set, and createTexture can try again.
void createTexturesAtLoad(TextureRecord& record)
{
    createTextures(record, Creation::LOAD_TIME);
}

const char* checkTextureRecord(const TextureRecord& record, u32 size, u64* extent)
{
    // Comes first because every later test reads the record's own fields.
    if (size < sizeof(TextureRecord))
        return "shorter than its record";
    // The slot is the runtime's: frameTexture follows any value but 0 as the address of a set.
    if (record.textureSet.value != 0)
        return "its texture-set slot is not 0";
    if (record.kind != kTexelArgb8888 && record.kind != kTexelDxt1 && record.kind != kTexelPalette8)
        return "an unknown texel kind";
    const auto* start = reinterpret_cast<const u8*>(&record);
    const u8* end = start + size;
    u64 reach = sizeof(TextureRecord);
    auto inside = [&](const u8* at, u64 bytes) {
        // The position is tested before the subtraction, so end - at cannot be negative, and
        // comparing sizes avoids forming a pointer past the end.
        if (at < start || at > end || u64(end - at) < bytes)
            return false;
        reach = std::max(reach, u64(at - start) + bytes);
        return true;
    };
    if (!record.name.isNone()) {
        const auto* name = reinterpret_cast<const u8*>(record.name.get());
        // Asking for 0 bytes tests only where the name starts, which keeps the length given to
        // memchr from going negative.
        const void* terminator = inside(name, 0) ? std::memchr(name, 0, size_t(end - name)) : nullptr;
        if (!terminator || !inside(name, u64(static_cast<const u8*>(terminator) - name) + 1))
            return "its name lies outside the resource";
    }
    const u64 entries =
        u64(record.frameCount) * std::max<u8>(record.faceCount, 1) * std::max<u8>(record.levelCount, 1);
    if (entries == 0) {
        if (extent)
            *extent = reach;
        return nullptr; // no frames: nothing to make
    }
    // The record's 28 bytes already hold the first table entry, so only the others are added: 2
    // frames of 3 levels make 6 entries and reach 28 + 5 * 4 = 48 bytes.
    reach = std::max(reach, sizeof(TextureRecord) + (entries - 1) * 4);
    // A texture the device cannot make would end the game at its first draw instead of its load:
    // no texels, sides past the largest it makes, or more levels than the sides halve into.
    if (record.width == 0 || record.height == 0)
        return "a width or height of 0";
    if (record.width > gpu::kMaxTextureSide || record.height > gpu::kMaxTextureSide)
        return "a side larger than the device makes";
    if (record.levelCount > mipChainLength(record.width, record.height))
        return "more mip levels than its size has";
    if (sizeof(TextureRecord) + (entries - 1) * 4 > size)
        return "its level table lies outside the resource";
    const u32 levels = std::max<u8>(record.levelCount, 1);
    for (u64 i = 0; i < entries; ++i) {
        const RelPtr<u8>& entry = const_cast<TextureRecord&>(record).levelTable()[i];
        if (entry.isNone())
            continue;
        // Levels vary fastest in the table, as levelTexels indexes it, so the remainder is the
        // level whatever the frame or face.
        const u32 level = u32(i % levels);
        if (!inside(entry.get(), storedLevelBytes(record.kind, levelSide(record.width, level),
                                                  levelSide(record.height, level))))
            return "its texels lie outside the resource";
    }
    if (record.kind == kTexelPalette8) {
        const u8* block = record.palette.get();
        // The block's 4 bytes must be known to lie inside before the offset in them is read to
        // find the 256 entries.
        if (!block || !inside(block, 4))
            return "its palette lies outside the resource";
        // The block's word is read in place.
        if (reinterpret_cast<std::uintptr_t>(block) % 4 != 0)
            return "its palette block is not on a 4-byte boundary";
        if (!inside(reinterpret_cast<const RelPtr<u8>*>(block)->get(), 256 * 4))
            return "its palette lies outside the resource";
    }
    if (extent)
        *extent = reach;
    return nullptr;
}

bool textureRecordFits(const TextureRecord& record, u32 size, u64* extent)
{
    return checkTextureRecord(record, size, extent) == nullptr;
}

} // namespace gfx
