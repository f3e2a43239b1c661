/*
 * Builds texture image blocks and moves pixels in and out of them. Each block is one zeroed
 * allocation: header, offset table, the pixels of every level and, for palettized formats, an
 * aligned palette record. create sizes and lays out the block its owner holds; createLike derives
 * create's arguments from another block and then runs copyFrom, which does nothing for an owner
 * without a block. image finds a level by the same index order create used to fill the table.
 * readRect and writeRect share one template that reaches pixels through a PixelAccessor, so they
 * handle only the formats that have one.
 */
#include "render/SurfaceImage.h"

#include "core/Log.h"
#include "core/Memory.h"

#include <algorithm>
#include <cstring>

namespace gfx {

u8* elementAddress4(const PixelAccessor& a, u32 x, u32 y)
{
    return a.base + (u64(a.rowStride) * y + x) * 4;
}

u8* elementAddress8(const PixelAccessor& a, u32 x, u32 y)
{
    // An element is a whole 8-byte block here: an image 64 pixels wide has a stride of 16, so
    // block (2, 3) is at byte (16 * 3 + 2) * 8 = 400.
    return a.base + (u64(a.rowStride) * y + x) * 8;
}

void copyElements4(void* destination, const void* source, u32 count)
{
    std::memcpy(destination, source, std::size_t(count) * 4);
}

void copyElements8(void* destination, const void* source, u32 count)
{
    std::memcpy(destination, source, std::size_t(count) * 8);
}

namespace {

constexpr const char* kIndex8Refused = "PC index8 format isn't supported anymore";
// The fixed header without image0, which is already the first entry of the offset table; the
// struct itself is 28 bytes.
constexpr u32 kHeaderBytes = 24;

// Counts halvings until the longer side is 1, so a full chain has one level more: 16 x 4 gives 4
// halvings and 5 levels.
u32 mipHalvings(u32 width, u32 height)
{
    u32 larger = std::max(width, height), count = 0;
    while (larger > 1) {
        larger >>= 1;
        ++count;
    }
    return count;
}

// Level l of a w x h image is (w >> l) x (h >> l): both sides are halved without a lower bound.
u64 levelBytes(u32 width, u32 height, u32 level, u32 bits)
{
    // The shift is capped at 31 because shifting a 32-bit value by 32 or more is undefined. A
    // short side reaches 0 before the long one, and such a level takes no bytes: 16 x 4 at level 3
    // is 2 x 0.
    const u64 pixels = u64(width >> std::min(level, 31u)) * (height >> std::min(level, 31u));
    return (pixels * bits + 7) / 8;
}

// The offset counts from the field's own address, so it stays right when the whole block moves,
// but not when the field alone is copied elsewhere.
void setRelative(RelPtr<u8>& field, const void* target)
{
    field.offset = s32(reinterpret_cast<std::intptr_t>(target) - reinterpret_cast<std::intptr_t>(&field));
}

} // namespace

SurfaceImageOwner::~SurfaceImageOwner()
{
    memFree(block);
}

u32 imageFormatBits(u8 format)
{
    switch (format) {
    case 1:
    case 2:
    case 4:
    case 13:
    case 15:
    case 20:
        return 4;
    case 3:
    case 7:
    case 8:
    case 12:
        return 8;
    case 5:
    case 6:
    case 9:
    case 11:
        return 16;
    case kImageIndex8:
        fatalError(kIndex8Refused);
    default:
        return 32;
    }
}

bool isPalettizedFormat(u8 format)
{
    switch (format) {
    case 3:
    case 12:
    case 13:
    case 30:
    case 31:
    case 35:
    case 36:
        return true;
    default:
        return false;
    }
}

bool isNativeFormat(u8 format)
{
    return format == 4 || (format >= 17 && format <= 21) || (format >= 26 && format <= 29);
}

u32 imageBytes(u32 pixels, u32 bits)
{
    return u32((u64(pixels) * bits + 7) / 8);
}

u32 alignmentMask(u32 n)
{
    if (n < 2)
        return ~0u;
    u32 power = 1;
    // Finds the largest power of two not above n, comparing with n / 2 so that the shift cannot
    // overflow: n = 6 stops at 4, n = 8 at 8.
    while (power <= n / 2)
        power <<= 1;
    return ~(power - 1);
}

u32 alignUp(u32 value, u32 n)
{
    const u32 down = value & alignmentMask(n);
    return down < value ? down + n : down;
}

u32 paletteEntrySize(u8 paletteFormat)
{
    return paletteFormat <= 2 ? 2 : 4;
}

PixelAccessor pixelAccessor(u8 format, u8* base, u32 width, u32 height)
{
    PixelAccessor a;
    a.base = base;
    a.width = width;
    a.height = height;
    if (format == kImageArgb) {
        a.elementShift = 2;
        a.address = elementAddress4;
        a.copyIn = a.copyOut = copyElements4;
    } else if (format == kImageBlock4x4) {
        a.elementShift = 3;
        a.horizontalShift = a.verticalShift = 2;
        a.address = elementAddress8;
        a.copyIn = a.copyOut = copyElements8;
    } else {
        // Other formats leave with address still null, which is what usable tests.
        return a;
    }
    a.rowStride = width >> a.horizontalShift;
    return a;
}

namespace SurfaceImage {

u8* image(const SurfaceImageHeader& block, u32 frame, u32 face, u32 mip)
{
    if (frame >= block.frameCount || face >= block.faceCount || mip >= block.mipCount)
        return nullptr;
    // Levels vary fastest, then faces, then frames: with 6 faces and 5 levels, frame 1, face 2,
    // mip 3 is entry (6 * 1 + 2) * 5 + 3 = 43.
    return block.images()[(u32(block.faceCount) * frame + face) * block.mipCount + mip].get();
}

const PaletteRecord* palette(const SurfaceImageHeader& block)
{
    return reinterpret_cast<const PaletteRecord*>(block.palette.get());
}

void create(SurfaceImageOwner& owner, u16 width, u16 height, u8 format, u8 paletteFormat, u32 flags,
            u8 frames, u8 faces)
{
    owner.format = format;
    if (format <= 31 && !isNativeFormat(format) && !(flags & kImageViaAccessor))
        owner.needsConversion = true;
    const u32 bits = imageFormatBits(format); // code 21 ends here
    const u32 mips = (flags & kImageMakeMips) ? 1 + mipHalvings(width, height) : 1;
    owner.generateMips = mips > 1;

    const u32 images = mips * frames * faces;
    u64 pixelBytes = 0;
    // Must add up the same levelBytes that the layout loop below steps by, or the images would not
    // match the allocation.
    for (u32 l = 0; l < mips; ++l)
        pixelBytes += levelBytes(width, height, l, bits);
    pixelBytes *= u64(frames) * faces;
    u64 size = kHeaderBytes + 4ull * images + pixelBytes;
    const bool palettized = isPalettizedFormat(format);
    // The 12 bytes cover the 8-byte record and the up to 3 bytes of padding that bring it to a
    // multiple of 4; the 256 entries come on top.
    if (palettized)
        size += 12 + 256 * paletteEntrySize(paletteFormat);
    if (size > 0xFFFFFFF0ull)
        fatalError("Out of memory -- allocation of %d bytes failed.", int(size));

    // The old block goes before the new one is made, so pointers into it are dead from here on.
    memFree(owner.block);
    auto* bytes = static_cast<u8*>(memAllocZeroed(u32(size)));
    auto* block = reinterpret_cast<SurfaceImageHeader*>(bytes);
    owner.block = block;
    owner.size = u32(size);

    block->one = 1;
    block->format = format;
    block->frameCount = frames;
    block->faceCount = faces;
    block->mipCount = u8(mips);
    block->width = width;
    block->height = height;
    u8* next = bytes + kHeaderBytes + 4 * images;
    RelPtr<u8>* table = block->images();
    for (u32 f = 0; f < frames; ++f)
        for (u32 face = 0; face < faces; ++face)
            for (u32 l = 0; l < mips; ++l) {
                // A level of no bytes gets the same address as whatever follows it, so its size
                // must be checked before reading through the entry.
                setRelative(table[(u32(faces) * f + face) * mips + l], next);
                next += levelBytes(width, height, l, bits);
            }
    if (palettized) {
        const u32 at = alignUp(u32(next - bytes), 4);
        auto* record = reinterpret_cast<PaletteRecord*>(bytes + at);
        setRelative(block->palette, record);
        // entries is the record's first field and its offset counts from itself, so the record's
        // size leads to the bytes just after it.
        record->entries.offset = s32(sizeof(PaletteRecord));
        record->format = paletteFormat;
    } else {
        block->palette.offset = RelPtr<u8>::kNone;
    }
}

void copyFrom(SurfaceImageOwner& owner, const SurfaceImageHeader& source, u32 flags)
{
    SurfaceImageHeader* dest = owner.block;
    if (!dest)
        return;
    if (dest->format == kImageIndex8 || source.format == kImageIndex8)
        fatalError(kIndex8Refused);
    // The palette is handled before the flag test below, so it is copied even when kImageNoImages
    // leaves the images alone.
    auto* destPalette = const_cast<PaletteRecord*>(palette(*dest));
    const PaletteRecord* sourcePalette = palette(source);
    // A source without a palette leaves the destination's as it is.
    if (destPalette && sourcePalette && !sourcePalette->entries.isNone() && !destPalette->entries.isNone()) {
        const u32 entryBytes = paletteEntrySize(destPalette->format);
        destPalette->unknown = sourcePalette->unknown;
        destPalette->format = sourcePalette->format;
        std::memcpy(destPalette->entries.get(), sourcePalette->entries.get(), 256 * entryBytes);
    }
    // Set when the source cannot fill every level of the destination or no image is copied at all;
    // this replaces the value create stored.
    owner.generateMips = dest->mipCount > source.mipCount || (flags & kImageNoImages);
    if (flags & kImageNoImages)
        return;

    const u32 destBits = imageFormatBits(dest->format), sourceBits = imageFormatBits(source.format);
    const u32 frames = std::min(source.frameCount, dest->frameCount);
    const u32 faces = std::min(source.faceCount, dest->faceCount);
    const u32 mips = std::min(source.mipCount, dest->mipCount);
    for (u32 f = 0; f < frames; ++f)
        for (u32 face = 0; face < faces; ++face)
            for (u32 l = 0; l < mips; ++l) {
                const u32 w = u32(source.width) >> l, h = u32(source.height) >> l;
                if (w * h == 0)
                    continue;
                const u8* from = image(source, f, face, l);
                u8* to = image(*dest, f, face, l);
                if (!from || !to)
                    continue;
                if (flags & kImageViaAccessor) {
                    const PixelAccessor in = pixelAccessor(source.format, const_cast<u8*>(from), w, h);
                    const PixelAccessor out =
                        pixelAccessor(dest->format, to, u32(dest->width) >> l, u32(dest->height) >> l);
                    // Elements are copied as raw bytes, so both sides need the same element size;
                    // a pair that differs is skipped without an error.
                    if (!in.usable() || !out.usable() || in.elementShift != out.elementShift)
                        continue;
                    const u32 cols = std::min(w, out.width) >> in.horizontalShift;
                    const u32 rows = std::min(h, out.height) >> in.verticalShift;
                    for (u32 y = 0; y < rows; ++y)
                        out.copyIn(out.address(out, 0, y), in.address(in, 0, y), cols);
                    continue;
                }
                // Never more than either level holds.
                const u64 bytes =
                    std::min({(u64(w) * h * destBits + 7) / 8, (u64(w) * h * sourceBits + 7) / 8,
                              levelBytes(dest->width, dest->height, l, destBits)});
                std::memcpy(to, from, std::size_t(bytes));
            }
}

void createLike(SurfaceImageOwner& owner, const SurfaceImageHeader& source, u32 flags, u8 format,
                u8 paletteFormat)
{
    // create makes a full chain, not the source's count: a 64 x 64 source with 3 levels gets 7, of
    // which copyFrom fills the first 3 and sets generateMips. source must not be the owner's own
    // block, because create frees that.
    const bool mips = source.mipCount > 1 && !(flags & kImageNoMips);
    create(owner, source.width, source.height, format, paletteFormat,
           (flags & kImageViaAccessor) | (mips ? kImageMakeMips : 0), source.frameCount, source.faceCount);
    copyFrom(owner, source, flags);
}

void createLike(SurfaceImageOwner& owner, const SurfaceImageHeader& source, u32 flags, u8 format)
{
    createLike(owner, source, flags, format, kPaletteNone);
}

void createLike(SurfaceImageOwner& owner, const SurfaceImageHeader& source, u32 flags)
{
    const PaletteRecord* record = palette(source);
    createLike(owner, source, flags, source.format, record ? record->format : kPaletteNone);
}

namespace {

// The rectangle in elements, clipped to the level; false when nothing is left.
bool levelRect(const ImageRect* rect, const PixelAccessor& a, u32& x, u32& y, u32& w, u32& h)
{
    const u32 levelW = a.width, levelH = a.height;
    u32 px = 0, py = 0, pw = levelW, ph = levelH;
    if (rect) {
        px = rect->x;
        py = rect->y;
        pw = rect->w;
        ph = rect->h;
    }
    // Must come before the subtractions below, which would wrap for an origin past the edge.
    if (px >= levelW || py >= levelH)
        return false;
    pw = std::min(pw, levelW - px);
    ph = std::min(ph, levelH - py);
    // Each value rounds down to whole elements: in the block format x = 8, w = 20 becomes block 2
    // and 5 blocks.
    x = px >> a.horizontalShift;
    y = py >> a.verticalShift;
    w = pw >> a.horizontalShift;
    h = ph >> a.verticalShift;
    return w > 0 && h > 0;
}

template <bool Write>
bool copyRect(const SurfaceImageHeader& block, u32 frame, u32 face, u32 mip, const ImageRect* rect,
              u8* buffer, u32 pitchPixels)
{
    u8* base = image(block, frame, face, mip);
    if (!base)
        return false;
    const PixelAccessor a = pixelAccessor(block.format, base, u32(block.width) >> std::min(mip, 31u),
                                          u32(block.height) >> std::min(mip, 31u));
    if (!a.usable())
        return false;
    u32 x, y, w, h;
    // A rectangle clipped to nothing counts as done; false is kept for a missing image or
    // accessor.
    if (!levelRect(rect, a, x, y, w, h))
        return true;
    // Bytes from one buffer row to the next: a pitch of 64 pixels gives 64 << 2 = 256 in ARGB and
    // 16 << 3 = 128 per row of blocks.
    const std::size_t step = std::size_t(pitchPixels >> a.horizontalShift) << a.elementShift;
    for (u32 row = 0; row < h; ++row, buffer += step) {
        if (Write)
            a.copyIn(a.address(a, x, y + row), buffer, w);
        else
            a.copyOut(buffer, a.address(a, x, y + row), w);
    }
    return true;
}

} // namespace

bool readRect(const SurfaceImageHeader& block, u32 frame, u32 face, u32 mip, const ImageRect* rect,
              u8* buffer, u32 pitchPixels)
{
    return copyRect<false>(block, frame, face, mip, rect, buffer, pitchPixels);
}

bool writeRect(SurfaceImageHeader& block, u32 frame, u32 face, u32 mip, const ImageRect* rect,
               const u8* buffer, u32 pitchPixels)
{
    // The const is cast away only to share the template; with Write set, the buffer is only read.
    return copyRect<true>(block, frame, face, mip, rect, const_cast<u8*>(buffer), pitchPixels);
}

} // namespace SurfaceImage

namespace Palette {

u32 lookup(const PaletteRecord& record, u8 index)
{
    if (record.entries.isNone() || record.entries.offset == 0)
        return 0; // a record without entries has nothing to read
    const u8* entries = record.entries.get();
    u16 half;
    u32 word;
    switch (record.format) {
    case 0:
    case 1:
        std::memcpy(&half, entries + 2 * index, 2);
        return half;
    case 3: {
        // Swaps bits 3 and 4 of the index, so entries 8..15 and 16..23 of each 32 trade places:
        // index 17 reads entry 9, at byte 36.
        const u32 swapped = (index & ~0x18u) | ((index & 0x08u) << 1) | ((index & 0x10u) >> 1);
        std::memcpy(&word, entries + 4 * swapped, 4);
        return word;
    }
    case 4:
    case 5:
        std::memcpy(&word, entries + 4 * index, 4);
        return word;
    default:
        return 0;
    }
}

} // namespace Palette

} // namespace gfx
