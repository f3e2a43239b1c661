// Writes 'font' resources (the layout is in render/text/Font.h): the header, one range record per run
// of consecutive codes, the glyph records and the font's texture inside the resource, a 32-bit
// 'surf' record of white texels whose alpha is the glyph coverage. Fonts are rasterised from a
// typeface file with FreeType at build time, or given glyph by glyph (tests).
#pragma once

#include "tools/resbuild/ResourceFileWriter.h"

#include <string>
#include <vector>

struct lua_State;

namespace resbuild {

// One glyph: its quad from the pen in font pixels (y up) and where its pixels lie in the atlas.
struct FontGlyphDescription {
    u16 code;
    s16 xOffset; // left edge from the pen
    s16 yOffset; // lower edge from the pen
    s16 width;
    s16 height;
    s16 advance;
    u16 atlasX; // the glyph's top-left texel
    u16 atlasY;
};

struct FontDescription {
    s32 lineHeight = 0;
    s32 ascent = 0;
    s32 descent = 0;
    s32 lineSpacingMetric = 0;
    s32 lineGap = 0;
    std::vector<FontGlyphDescription> glyphs; // any order; a code given twice keeps the first
    // The atlas, row 0 at the top, as 0xAARRGGBB; no texels writes a font without a texture.
    u16 atlasWidth = 0;
    u16 atlasHeight = 0;
    std::vector<u32> atlas;
};

ResourceData writeFont(const FontDescription& description);

// The codes of each inclusive [first, last] pair that the typeface has, at pixelSize pixels per
// em; false with a message when FreeType cannot read the face.
bool rasteriseFont(const std::string& faceFile, int pixelSize, const std::vector<std::pair<u16, u16>>& codes,
                   FontDescription& out, std::string& error);

// The manifest's 'font' entries:
//   { name = "interface/Plain Regular28", type = "font",
//     face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", size = 28,
//     codes = { { 32, 126 }, { 160, 255 } } }
// face is relative to the manifest's folder unless absolute; codes default to 32..126.
bool writeFontEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                    std::string& error);

} // namespace resbuild
