// The self-contained image block of a texture: a header, a table of self-relative offsets to every
// image (per frame, face and mip level) and, for palettized formats, a palette record. Blocks are
// made for a format code, copied into one another and read or written a rectangle at a time
// through the pixel accessor of the two formats the renderer writes itself (32-bit ARGB and
// 4 x 4-block compressed).
#pragma once

#include "core/Types.h"

namespace gfx {

// Format codes named by the renderer.
constexpr u8 kImageArgb = 19;     // 4 bytes per pixel, render targets
constexpr u8 kImageBlock4x4 = 20; // 8 bytes per 4 x 4 block
constexpr u8 kImageIndex8 = 21;   // refused everywhere
constexpr u8 kPaletteNone = 6;

// Flags of create, copyFrom and createLike.
constexpr u32 kImageNoImages = 1;    // do not copy images
constexpr u32 kImageMakeMips = 2;    // make mip levels
constexpr u32 kImageViaAccessor = 4; // copy through the pixel accessor; leave the conversion flag alone
constexpr u32 kImageNoMips = 8;      // createLike without mips

// The block as it lies in memory; the offset table follows at offset 24.
struct SurfaceImageHeader {
    u32 zero0;
    u32 one;
    u8 format;
    u8 frameCount;
    u8 faceCount;
    u8 mipCount;
    u16 width;
    u16 height;
    u32 zero16;
    RelPtr<u8> palette; // the palette record, or none
    RelPtr<u8> image0;  // first entry of the offset table

    RelPtr<u8>* images() { return &image0; }
    const RelPtr<u8>* images() const { return &image0; }
};
static_assert(sizeof(SurfaceImageHeader) == 28);

struct PaletteRecord {
    RelPtr<u8> entries;
    u16 unknown;
    u8 format;
    u8 zero;
};
static_assert(sizeof(PaletteRecord) == 8);

// Stand-in for the device's texture object as far as the image block concerns it: the block it
// owns, the format it was told and its two flags.
struct SurfaceImageOwner {
    SurfaceImageHeader* block = nullptr; // owned, process heap
    u32 size = 0;
    u8 format = 0;
    bool needsConversion = false; // the block's format is not one the device takes as it is
    bool generateMips = false;
    ~SurfaceImageOwner();
};

// Where the pixels of one image are and how they are addressed, in elements (a pixel, or a block).
// A row is copied as copyIn(address(x, y), from, count) into the image, or copyOut(to, address(x,
// y), count) out of it, count in elements.
struct PixelAccessor {
    u8* base = nullptr;
    u32 width = 0;
    u32 height = 0;
    u32 rowStride = 0;    // elements per row
    u32 elementShift = 0; // log2 of the element size in bytes
    u32 horizontalShift = 0;
    u32 verticalShift = 0;
    u8* (*address)(const PixelAccessor&, u32 x, u32 y) = nullptr;
    void (*copyOut)(void* destination, const void* source, u32 count) = nullptr;
    void (*copyIn)(void* destination, const void* source, u32 count) = nullptr;
    bool usable() const { return address != nullptr; }
};

// The element functions of format 19 (one 4-byte pixel an element) and format 20 (one 8-byte
// block of 4 x 4 pixels); coordinates and counts in elements.
u8* elementAddress4(const PixelAccessor& accessor, u32 x, u32 y);
u8* elementAddress8(const PixelAccessor& accessor, u32 x, u32 y);
void copyElements4(void* destination, const void* source, u32 count); // count 32-bit words
void copyElements8(void* destination, const void* source, u32 count); // 2 x count 32-bit words

struct ImageRect {
    u16 x, y, w, h;
};

// Bits per pixel of a format code; code 21 is fatal.
u32 imageFormatBits(u8 format);
bool isPalettizedFormat(u8 format);
bool isNativeFormat(u8 format);
u32 imageBytes(u32 pixels, u32 bits); // ceil(pixels x bits / 8)
u32 alignmentMask(u32 n);
u32 alignUp(u32 value, u32 n);
u32 paletteEntrySize(u8 paletteFormat);

PixelAccessor pixelAccessor(u8 format, u8* base, u32 width, u32 height);

namespace SurfaceImage {

void create(SurfaceImageOwner& owner, u16 width, u16 height, u8 format, u8 paletteFormat, u32 flags,
            u8 frames, u8 faces);
void copyFrom(SurfaceImageOwner& owner, const SurfaceImageHeader& source, u32 flags);
void createLike(SurfaceImageOwner& owner, const SurfaceImageHeader& source, u32 flags); // same format
void createLike(SurfaceImageOwner& owner, const SurfaceImageHeader& source, u32 flags, u8 format);
void createLike(SurfaceImageOwner& owner, const SurfaceImageHeader& source, u32 flags, u8 format,
                u8 paletteFormat);

// The image of (frame, face, mip), or null when the block has none there.
u8* image(const SurfaceImageHeader& block, u32 frame, u32 face, u32 mip);
const PaletteRecord* palette(const SurfaceImageHeader& block);

// Copy a rectangle (the whole level when rect is null) between a level and a linear buffer whose
// pitch is in pixels. False when the format has no accessor or the image does not exist; the
// rectangle is clipped to the level.
bool readRect(const SurfaceImageHeader& block, u32 frame, u32 face, u32 mip, const ImageRect* rect,
              u8* buffer, u32 pitchPixels);
bool writeRect(SurfaceImageHeader& block, u32 frame, u32 face, u32 mip, const ImageRect* rect,
               const u8* buffer, u32 pitchPixels);

} // namespace SurfaceImage

namespace Palette {
u32 lookup(const PaletteRecord& record, u8 index);
}

} // namespace gfx
