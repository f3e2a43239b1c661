#include "tools/resbuild/SurfaceWriter.h"

#include <algorithm>

namespace resbuild {

ResourceData writeSurface(const SurfaceSpec& spec)
{
    ResourceData out;
    const u32 frames = u32(spec.frames.size()), levels = std::max<u32>(spec.levelCount, 1);
    out.appendU32(0); // texture-set slot
    out.appendU32(0);
    const u8 counts[4] = {spec.kind, u8(frames), 1, u8(levels)};
    out.append(counts, 4);
    const u16 size[2] = {spec.width, spec.height};
    out.append(size, 4);
    out.appendU32(spec.width);
    const u32 paletteField = out.appendU32(1);
    const u32 table = out.size();
    out.appendZeros(4 * std::max(frames * levels, 1u));
    if (frames == 0)
        out.setNone(table);
    for (u32 f = 0; f < frames; ++f)
        for (u32 l = 0; l < levels; ++l) {
            const u32 field = table + 4 * (f * levels + l);
            const std::vector<u8>* bytes = l < spec.frames[f].size() ? &spec.frames[f][l] : nullptr;
            if (!bytes || bytes->empty()) {
                out.setNone(field);
                continue;
            }
            out.alignTo(4);
            out.setRelative(field, out.append(bytes->data(), u32(bytes->size())));
        }
    out.setNone(paletteField);
    if (spec.kind == 0x15) {
        out.alignTo(4);
        const u32 block = out.appendU32(0);
        const u32 entries = out.size();
        for (u32 i = 0; i < 256; ++i)
            out.appendU32(i < spec.palette.size() ? spec.palette[i] : 0);
        out.setRelative(block, entries);
        out.setRelative(paletteField, block);
    }
    out.alignTo(4);
    return out;
}

std::vector<u8> argbTexels(const std::vector<u32>& colours)
{
    std::vector<u8> bytes(colours.size() * 4);
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (int c = 0; c < 4; ++c)
            bytes[i * 4 + c] = u8(colours[i] >> (8 * c));
    return bytes;
}

} // namespace resbuild
