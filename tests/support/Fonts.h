// Fonts for tests: a written 'font' resource placed in a 32-byte aligned block of its own with its
// self-relative references resolved, as the loader would place it, and a small hand-made font.
#pragma once

#include "render/text/Font.h"
#include "tools/resbuild/FontWriter.h"

#include <initializer_list>
#include <vector>

class FontResource {
public:
    explicit FontResource(const resbuild::FontDescription& description);
    explicit FontResource(const resbuild::ResourceData& data);
    // Releases the texture's device textures, as the font's file would when it goes.
    ~FontResource();
    FontResource(const FontResource&) = delete;
    FontResource& operator=(const FontResource&) = delete;

    u8* raw() { return reinterpret_cast<u8*>(chunks.data()); }
    Font* font() { return reinterpret_cast<Font*>(chunks.data()); }

    u32 size = 0;

private:
    struct alignas(32) Chunk {
        u8 bytes[32];
    };
    std::vector<Chunk> chunks;
};

// A glyph of a solid width x height block at (atlasX, atlasY), one font pixel left of the pen's
// right and one below it.
resbuild::FontGlyphDescription testGlyph(u16 code, s16 advance, s16 width = 4, s16 height = 6, u16 atlasX = 0,
                                         u16 atlasY = 0);

// Lines of a 20-pixel step (ascent 16, descent 4) with every lower-case letter and each extra code
// advance pixels wide, and the space glyph as given.
resbuild::FontDescription letterFont(s16 advance, const resbuild::FontGlyphDescription& space,
                                     std::initializer_list<u16> extra = {});

// Glyph 'I': a 4 x 6 block one pixel right of the pen and one below it, advance 10; its texture
// is opaque in its upper three rows only, so its ink covers x 1..5 and y 2..5 from the pen.
resbuild::FontDescription blockFont();
