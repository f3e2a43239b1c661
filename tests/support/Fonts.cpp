/*
 * Builds Font blocks in memory. A description is written to resource bytes, these are copied into
 * aligned chunks, and the references are resolved inside the copy. The functions after the class
 * make descriptions to feed it.
 */
#include "tests/support/Fonts.h"

#include <cstring>

FontResource::FontResource(const resbuild::FontDescription& description)
    : FontResource(resbuild::writeFont(description))
{}

// The extra chunk covers a partial last one and gives even an empty resource storage: 70 bytes
// take 3 chunks.
FontResource::FontResource(const resbuild::ResourceData& data) : chunks(data.size() / 32 + 1)
{
    std::memcpy(raw(), data.bytes().data(), data.size());
    size = data.size();
    // A field at offset 16 with its target at 80 receives 64, the distance from the field itself.
    for (const auto& ref : data.references()) {
        const s32 offset = s32(ref.target) - s32(ref.field);
        std::memcpy(raw() + ref.field, &offset, 4);
    }
}

FontResource::~FontResource()
{
    Font::releaseTexture(font());
}

resbuild::FontGlyphDescription testGlyph(u16 code, s16 advance, s16 width, s16 height, u16 atlasX, u16 atlasY)
{
    return {code, 1, -1, width, height, advance, atlasX, atlasY};
}

resbuild::FontDescription letterFont(s16 advance, const resbuild::FontGlyphDescription& space,
                                     std::initializer_list<u16> extra)
{
    resbuild::FontDescription description;
    description.lineHeight = 20;
    description.ascent = 16;
    description.descent = 4;
    description.glyphs.push_back(space);
    for (u16 code = 'a'; code <= 'z'; ++code)
        description.glyphs.push_back(testGlyph(code, advance));
    for (u16 code : extra)
        description.glyphs.push_back(testGlyph(code, advance));
    return description;
}

resbuild::FontDescription blockFont()
{
    resbuild::FontDescription description;
    description.ascent = 6;
    description.descent = 1;
    description.glyphs = {testGlyph('I', 10, 4, 6, 1, 1)};
    description.atlasWidth = description.atlasHeight = 8;
    description.atlas.assign(64, 0x00FFFFFF);
    // Rows 1 to 3 become opaque; the glyph's six rows run on to row 6, which keeps zero alpha.
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 5; ++x)
            description.atlas[y * 8 + x] = 0xFFFFFFFF;
    return description;
}
