// A font read in place for the benchmarks: the written resource in a 32-byte aligned block, its
// self-relative references resolved as the loader leaves them. No texture.
#pragma once

#include "render/text/Font.h"
#include "tools/resbuild/FontWriter.h"

#include <cstring>
#include <vector>

class PlacedFont {
public:
    explicit PlacedFont(const resbuild::FontDescription& description)
    {
        const resbuild::ResourceData data = resbuild::writeFont(description);
        chunks.resize(data.size() / 32 + 1);
        auto* raw = reinterpret_cast<u8*>(chunks.data());
        std::memcpy(raw, data.bytes().data(), data.size());
        for (const auto& ref : data.references()) {
            const s32 offset = s32(ref.target) - s32(ref.field);
            std::memcpy(raw + ref.field, &offset, 4);
        }
    }
    const Font* font() const { return reinterpret_cast<const Font*>(chunks.data()); }

private:
    struct alignas(32) Chunk {
        u8 bytes[32];
    };
    std::vector<Chunk> chunks;
};
