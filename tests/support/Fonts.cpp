#include "tests/support/Fonts.h"

#include <cstring>

FontResource::FontResource(const resbuild::FontSpec& spec) : FontResource(resbuild::writeFont(spec)) {}

FontResource::FontResource(const resbuild::ResourceData& data) : chunks(data.size() / 32 + 1)
{
    std::memcpy(raw(), data.bytes().data(), data.size());
    size = data.size();
    for (const auto& ref : data.references()) {
        const s32 offset = s32(ref.target) - s32(ref.field);
        std::memcpy(raw() + ref.field, &offset, 4);
    }
}

resbuild::FontGlyphSpec testGlyph(u16 code, s16 advance, s16 width, s16 height, u16 atlasX, u16 atlasY)
{
    return {code, 1, -1, width, height, advance, atlasX, atlasY};
}
