// 'surf' texture records as the renderer reads them, the texture sets that hold their device
// textures, and the live texture list through which the device releases textures before a reset,
// at a level's end and at mode changes. Render targets and the movie buffer are records of the
// same layout.
//
// Textures of 32-bit records are made as their resource loads, compressed per frame to opaque or
// explicit-alpha blocks by an alpha scan of level 0; the other kinds, and 32-bit records whose
// textures were released, are made uncompressed on first use as a material stage. Palette records
// are expanded through their 256 entries to 32-bit texels, since the device layer has no palette
// format.
#pragma once

#include "core/Types.h"

#include <vector>

namespace gpu {
class Texture;
}

namespace gfx {

constexpr u8 kTexelArgb8888 = 0x13;
constexpr u8 kTexelDxt1 = 0x14;
constexpr u8 kTexelPalette8 = 0x15;

// The textures of one record, one per frame. Allocated in low memory: the record's 32-bit
// texture-set slot holds its address.
struct TextureSet {
    gpu::Texture** textures; // frameCount entries, counted references
    u8 volatileFlag;         // 1 for render targets: default pool, gone at a reset
    u8 frameCount;
};

// The record, little-endian, used in place in resource data. The level table follows the fixed
// fields: frameCount x faceCount x levelCount self-relative offsets to texels (1 for none).
struct TextureRecord {
    ResPtr<TextureSet> textureSet; // 0x00: 0 while the record has no device texture
    RelPtr<const char> name;       // 0x04: the texture's own name, a terminated string; 1 for none
    u8 kind;                       // 0x08
    u8 frameCount;                 // 0x09
    u8 faceCount;                  // 0x0A
    u8 levelCount;                 // 0x0B
    u16 width;                     // 0x0C
    u16 height;                    // 0x0E
    u32 rowLength;                 // 0x10: texels
    RelPtr<const u8> palette;      // 0x14
    RelPtr<u8> level0;             // 0x18: the first entry of the level table

    RelPtr<u8>* levelTable() { return &level0; }
    bool hasSet() const { return textureSet.value != 0 && textureSet.value != 1; }
};
static_assert(sizeof(TextureRecord) == 28);

// The texture of a frame, floored and wrapped into 0 .. frameCount - 1; null without a set.
gpu::Texture* frameTexture(const TextureRecord& record, f32 frame);

// A set of frameCount empty texture slots in low memory; exhaustion is fatal.
TextureSet* allocateTextureSet(u8 frameCount, u8 volatileFlag);
// Releases the set's textures, frees it and clears the record's slot.
void releaseTextureSet(TextureRecord& record);

// Makes every frame's texture of a record that has none, in the format of its kind; false when
// they could not be made (after an earlier error box) or the record has no frames.
bool createTexture(TextureRecord& record);
// The resource load's creation: compressed, as above.
void createTexturesAtLoad(TextureRecord& record);
// Why the record, as its file holds it in size bytes, cannot be used in place; null when it can.
// Its texture-set slot must be 0 (the runtime's own word), its kind known, with frames its sides
// a texture the device can make (1 .. gpu::kMaxTextureSide) with no more levels than they halve
// into, and its name (terminated), level table, texels and palette (its block on a 4-byte
// boundary) inside the size.
// With extent, a record that fits gives the bytes from its start to the end of its last part.
const char* checkTextureRecord(const TextureRecord& record, u32 size, u64* extent = nullptr);
// checkTextureRecord finds nothing wrong.
bool textureRecordFits(const TextureRecord& record, u32 size, u64* extent = nullptr);

// Every record with device textures; a record with several frames stands once per frame.
std::vector<TextureRecord*>& liveTextures();

// Releases the record's textures and takes every entry of it off the live list, so the list never
// points into resource data that is about to be freed.
void forgetTexture(TextureRecord& record);
// The same for every listed record that lies in the size bytes from data: for resources whose
// records sit anywhere inside them (the shader records of node graphs), as the resource unloads.
void forgetTexturesWithin(const void* data, u32 size);

} // namespace gfx
