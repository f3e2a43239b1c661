// Frame capture to TGA files, the colour-buffer lock of texture records and the movie buffer.
#include "render/Device.h"

#include "core/Log.h"
#include "core/Memory.h"
#include "platform/gfx/Gpu.h"
#include "platform/os/LowArena.h"
#include "render/DisplaySettings.h"
#include "render/Frame.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"

#include <cstdio>

namespace gfx {

namespace {

// Moves pixels between plain memory and the graphics device in both directions. A capture reads
// render target 0 back into a temporary block and writes it out behind an 18-byte header. A
// texture record gets its one-level texture on its first lock and is then filled through the
// locked pointer. Movie frames wait in a block the movie record points to; presenting copies them
// into the record's own target surface and draws that as a quad, so creation has to come before
// presenting.
constexpr u8 kTgaTrueColour = 2;
constexpr u8 kTgaAlphaBitsTopFirst = 0x28; // 8 alpha bits; bit 5: rows stored top row first

// Written byte by byte, low byte first, as TGA expects: 640 (0x280) goes out as 80 02. Bits above
// the sixteenth are dropped.
void putU16(u8* at, u32 value)
{
    at[0] = u8(value & 0xFF);
    at[1] = u8(value >> 8 & 0xFF);
}

// The offset counts from the field's own address, so the record is taken by reference; a copied
// record would point elsewhere. Callers check isNone() first.
u8* movieBufferPixels(TextureRecord& record)
{
    return record.level0.get();
}

} // namespace

// The capture takes the pixels of render target 0: the frame as drawn so far while a frame is
// open, the last presented frame otherwise. Rows go out top row first, as the header says.
void Device::saveScreenshotTGA(const char* fileName)
{
    std::FILE* file = std::fopen(fileName, "wb");
    if (!file)
        return;
    const s32 w = s32(g_frame.viewport[2]);
    const s32 h = s32(g_frame.viewport[3]);
    const s32 rowBytes = s32(f32(w) * 4.0f);
    const s32 dataBytes = s32(f32(w) * f32(h) * 4.0f);
    // The fields left at zero mean no image id, no colour map and an origin of 0, 0.
    u8 header[18] = {};
    header[2] = kTgaTrueColour;
    putU16(header + 12, u32(w));
    putU16(header + 14, u32(h));
    header[16] = 32;
    header[17] = kTgaAlphaBitsTopFirst;
    std::fwrite(header, 1, sizeof header, file);
    if (w > 0 && h > 0 && dataBytes > 0) {
        // Zeroed, so that a suspended device or a refused target gives a blank picture of the
        // right size instead of stray memory.
        auto* pixels = static_cast<u8*>(memAllocZeroed(u32(dataBytes)));
        gpu::Surface* target = nullptr;
        if (!suspended() && !gpu::failed(g_gpuDevice->getRenderTarget(0, &target))) {
            g_gpuDevice->readRenderTarget(target, {0, 0, w, h}, pixels, rowBytes);
            target->release();
        }
        for (s32 row = 0; row < h; ++row)
            std::fwrite(pixels + std::size_t(row) * rowBytes, 1, std::size_t(rowBytes), file);
        memFree(pixels);
    }
    std::fclose(file);
}

void Device::lockColorBuffer(TextureRecord* record, void** pixels, s32* pitch)
{
    if (!record->hasSet()) {
        if (record->kind != kTexelArgb8888)
            fatalError("gfx::lockColorBuffer: Only ARGB8888 surfaces supported.");
        TextureSet* set = allocateTextureSet(1, 1);
        // The record keeps the set's address in 32 bits, so only an address below 4 GB survives
        // the cast.
        record->textureSet.value = u32(reinterpret_cast<std::uintptr_t>(set));
        if (!g_gpuDevice ||
            gpu::failed(g_gpuDevice->createTexture(record->width, record->height, 1, 0, gpu::FMT_A8R8G8B8,
                                                   gpu::POOL_MANAGED, &set->textures[0])))
            fatalError("gfx::lockColorBuffer: createTexture() failed");
    }
    gpu::LockedRect locked = {};
    if (gpu::failed(record->textureSet->textures[0]->lockRect(0, &locked, nullptr, 0)))
        fatalError("gfx::lockColorBuffer: Texture::lockRect failed.");
    *pixels = locked.bits;
    *pitch = locked.pitch;
}

void Device::unlockColorBuffer(TextureRecord* record)
{
    if (!record->hasSet() || gpu::failed(record->textureSet->textures[0]->unlockRect(0)))
        fatalError("gfx::lockColorBuffer: Texture::unlockRect failed.");
}

MovieBufferResult Device::createMovieBuffer(u32 width, u32 height)
{
    TextureRecord& record = *movieBuffer;
    if (!record.level0.isNone()) // a second creation without a destruction: the first's pixels go
        os::lowFree(movieBufferPixels(record));
    record.width = u16(width);
    record.rowLength = u16(width);
    record.height = u16(height);
    // In low memory, so that the record's 32-bit self-relative offset reaches the pixels.
    const u64 bytes = u64(record.width) * record.height * 4;
    void* pixels = bytes > 0 && bytes < 0x40000000u ? os::lowAlloc(std::size_t(bytes)) : nullptr;
    record.level0.offset =
        pixels
            ? s32(reinterpret_cast<std::intptr_t>(pixels) - reinterpret_cast<std::intptr_t>(&record.level0))
            : RelPtr<u8>::kNone;
    return {1, 1};
}

// Also drops the render target textures and the frame target's texture set. The record itself
// stays, and kNone keeps a later call from freeing the same pixels twice.
void Device::destroyMovieBuffer()
{
    releaseRenderTargetTextures();
    if (g_frameRenderTarget)
        releaseTextureSet(*g_frameRenderTarget);
    if (movieBuffer && !movieBuffer->level0.isNone()) {
        os::lowFree(movieBufferPixels(*movieBuffer));
        movieBuffer->level0.offset = RelPtr<u8>::kNone;
    }
}

TextureRecord* Device::getMovieBuffer()
{
    return movieBuffer;
}

void Device::presentMovieBuffer()
{
    if (suspended())
        return;
    TextureRecord& record = *movieBuffer;
    pushRenderTarget(&record);
    const f32 viewport[4] = {0.0f, 0.0f, f32(record.width), f32(record.height)};
    setViewportRect(viewport);
    gpu::Surface* target = nullptr;
    if (gpu::failed(g_gpuDevice->getRenderTarget(0, &target))) {
        // Every way out after the push has to pop, or later drawing would stay redirected into the
        // movie record.
        popRenderTarget();
        return;
    }
    if (!record.level0.isNone()) {
        const gpu::Rect rect = {0, 0, record.width, record.height};
        g_gpuDevice->loadSurfaceFromMemory(target, movieBufferPixels(record), gpu::FMT_A8R8G8B8,
                                           record.rowLength * 4, &rect);
    }
    target->release();
    // The pop comes before the quad, since a texture cannot be read while it is the render target.
    popRenderTarget();
    // Drawn over the whole target: the record takes the target's size for the draw.
    const u16 width = record.width, height = record.height;
    const u32 rowLength = record.rowLength;
    u32 targetWidth = 0, targetHeight = 0;
    targetSize(targetWidth, targetHeight);
    record.width = u16(targetWidth);
    record.height = u16(targetHeight);
    record.rowLength = targetWidth;
    const f32 white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    drawTargetQuad(&record, 24, 25, 0, white);
    // The real size must come back: a 640 x 480 movie left at 1024 x 768 would make the next copy
    // read past its pixels.
    record.width = width;
    record.height = height;
    record.rowLength = rowLength;
}

} // namespace gfx
