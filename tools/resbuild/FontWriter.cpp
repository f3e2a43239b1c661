/*
 * Turns a typeface into a font resource. writeFontEntry reads the manifest entry and calls
 * rasteriseFont, which renders the wanted characters with FreeType and packs them into one atlas;
 * writeFont then lays out the header, the code ranges, the glyph records and the atlas as an
 * embedded texture. FontDescription carries everything between the two steps, so writeFont needs
 * no FreeType.
 */
#include "tools/resbuild/FontWriter.h"

#include "tools/resbuild/SurfaceWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <memory>

namespace resbuild {

namespace {

constexpr u32 kHeaderBytes = 32;
constexpr u32 kRangeBytes = 12;
constexpr u32 kGlyphBytes = 32;
constexpr int kAtlasPadding = 1; // texels between glyphs, so that filtering never meets a neighbour
constexpr u16 kAtlasWidth = 512;

// Runs of consecutive codes: [first glyph index, count).
std::vector<std::pair<u32, u32>> codeRuns(const std::vector<FontGlyphDescription>& glyphs)
{
    // Needs glyphs sorted by code and without duplicates, as writeFont prepares them. Codes 65,
    // 66, 67 and 97 give the runs {0, 3} and {3, 1}.
    std::vector<std::pair<u32, u32>> runs;
    for (u32 i = 0; i < glyphs.size(); ++i) {
        if (!runs.empty() && glyphs[i].code == glyphs[i - 1].code + 1)
            ++runs.back().second;
        else
            runs.push_back({i, 1});
    }
    return runs;
}

void appendGlyph(ResourceData& out, const FontGlyphDescription& g, const FontDescription& description)
{
    // A font without an atlas has size 0; dividing by 1 instead keeps the coordinates finite.
    const f32 w = description.atlasWidth ? f32(description.atlasWidth) : 1.0f,
              h = description.atlasHeight ? f32(description.atlasHeight) : 1.0f;
    // The lower-left corner of the quad shows the glyph's bottom row: the atlas runs top down.
    const f32 uv[4] = {f32(g.atlasX) / w, f32(g.atlasY + g.height) / h, f32(g.atlasX + g.width) / w,
                       f32(g.atlasY) / h};
    for (f32 value : uv)
        out.appendF32(value);
    const s16 fields[5] = {g.xOffset, g.yOffset, g.width, g.height, g.advance};
    out.append(fields, sizeof fields);
    // Pads 16 bytes of coordinates and 10 of metrics to the 32 of a glyph record.
    out.appendZeros(6);
}

} // namespace

ResourceData writeFont(const FontDescription& description)
{
    std::vector<FontGlyphDescription> glyphs = description.glyphs;
    // The sort is stable and unique keeps the first of equals, so when a code occurs twice the
    // glyph listed first wins.
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const auto& a, const auto& b) { return a.code < b.code; });
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end(),
                             [](const auto& a, const auto& b) { return a.code == b.code; }),
                 glyphs.end());
    const auto runs = codeRuns(glyphs);

    ResourceData out;
    // Placeholder, set once the texture's place is known. With five metrics, the range count and
    // the range reference it makes up the 32-byte header.
    const u32 textureField = out.appendU32(0);
    const s32 metrics[5] = {description.lineHeight, description.ascent, description.descent,
                            description.lineSpacingMetric, description.lineGap};
    out.append(metrics, sizeof metrics);
    out.appendU32(u32(runs.size()));
    const u32 rangesField = out.appendU32(0);

    const u32 ranges = out.size();
    // Range records come first, as one array, with their glyph reference at byte 8 still zero; the
    // loop further down sets it when that range's glyphs are appended.
    for (const auto& run : runs) {
        const u16 first[2] = {glyphs[run.first].code, 0};
        out.append(first, sizeof first);
        out.appendU32(run.second);
        out.appendU32(0);
    }
    if (runs.empty())
        out.setNone(rangesField);
    else
        out.setRelative(rangesField, ranges);
    for (u32 r = 0; r < runs.size(); ++r) {
        out.setRelative(ranges + r * kRangeBytes + 8, out.size());
        for (u32 i = 0; i < runs[r].second; ++i)
            appendGlyph(out, glyphs[runs[r].first + i], description);
    }

    if (description.atlas.empty() || description.atlasWidth == 0 || description.atlasHeight == 0) {
        out.setNone(textureField);
    } else {
        out.alignTo(32);
        SurfaceDescription surface;
        surface.width = description.atlasWidth;
        surface.height = description.atlasHeight;
        surface.frames = {{argbTexels(description.atlas)}};
        // Forces the texel data to exactly 4 bytes per texel of the stated size: a short atlas is
        // filled up with zeros, a long one is cut.
        surface.frames[0][0].resize(size_t(description.atlasWidth) * description.atlasHeight * 4);
        const ResourceData texture = writeSurface(surface);
        const u32 at = out.size();
        out.append(texture.bytes().data(), texture.size());
        // The texture's references count from its own start, so both the field and the target move
        // by `at`.
        for (const ResourceData::Reference& ref : texture.references())
            out.setRelative(at + ref.field, at + ref.target);
        out.setRelative(textureField, at);
    }
    static_assert(kHeaderBytes == 32 && kGlyphBytes == 32);
    return out;
}

namespace {

struct LibraryCloser {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// Adding half a pixel before the shift rounds to the nearest one: 100 is 1.56 pixels and gives 132
// >> 6 = 2.
s32 pixels26(FT_Pos value)
{
    return s32((value + 32) >> 6); // 26.6 fixed point, rounded
}

} // namespace

bool rasteriseFont(const std::string& faceFile, int pixelSize, const std::vector<std::pair<u16, u16>>& codes,
                   FontDescription& out, std::string& error)
{
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) {
        error = "cannot start FreeType";
        return false;
    }
    std::unique_ptr<FT_LibraryRec_, LibraryCloser> library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(rawLibrary, faceFile.c_str(), 0, &rawFace) != 0) {
        error = "cannot read the typeface " + faceFile;
        return false;
    }
    // Declared after the library so that it is destroyed before it. FT_Done_FreeType also frees
    // the library's faces, and closing the face afterwards would free it twice.
    std::unique_ptr<FT_FaceRec_, FaceCloser> face(rawFace);
    if (pixelSize <= 0 || FT_Set_Pixel_Sizes(rawFace, 0, FT_UInt(pixelSize)) != 0) {
        error = "cannot set the pixel size " + std::to_string(pixelSize) + " of " + faceFile;
        return false;
    }
    const FT_Size_Metrics& metrics = rawFace->size->metrics;
    // Up to here a failure leaves the caller's description untouched.
    out = FontDescription();
    out.ascent = pixels26(metrics.ascender);
    // FreeType gives the descender as negative below the baseline; here it is kept as a positive
    // depth, so ascent + descent is the height of the text.
    out.descent = -pixels26(metrics.descender);
    out.lineHeight = pixels26(metrics.height);
    out.lineSpacingMetric = out.ascent + out.descent;
    out.lineGap = out.lineHeight - out.lineSpacingMetric;

    // Shelf packing: glyphs left to right in rows as high as their tallest glyph.
    struct Bitmap {
        std::vector<u8> coverage;
        int width, height;
    };
    std::vector<Bitmap> bitmaps;
    int penX = kAtlasPadding, penY = kAtlasPadding, shelf = 0;
    for (const auto& [first, last] : codes)
        for (u32 code = first; code <= last; ++code) {
            if (FT_Get_Char_Index(rawFace, code) == 0 || FT_Load_Char(rawFace, code, FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot slot = rawFace->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            // The glyph slot is reused by the next load, so the coverage is copied out now. It
            // goes row by row because the pitch between source rows can differ from the width.
            Bitmap copy{std::vector<u8>(size_t(bitmap.width) * bitmap.rows), int(bitmap.width),
                        int(bitmap.rows)};
            for (unsigned row = 0; row < bitmap.rows; ++row)
                std::memcpy(copy.coverage.data() + size_t(row) * bitmap.width,
                            bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch, bitmap.width);
            // Starts a new shelf when the glyph and its right padding would pass the atlas width:
            // at penX 495 a glyph 20 wide would need 516 of 512 texels.
            if (penX + copy.width + kAtlasPadding > kAtlasWidth) {
                penX = kAtlasPadding;
                penY += shelf + kAtlasPadding;
                shelf = 0;
            }
            FontGlyphDescription glyph{};
            glyph.code = u16(code);
            glyph.xOffset = s16(slot->bitmap_left);
            // Distance from the baseline to the bitmap's bottom row: a top of 10 with 12 rows
            // gives -2, two pixels below the baseline.
            glyph.yOffset = s16(slot->bitmap_top - copy.height);
            glyph.width = s16(copy.width);
            glyph.height = s16(copy.height);
            glyph.advance = s16(pixels26(slot->advance.x));
            glyph.atlasX = u16(penX);
            glyph.atlasY = u16(penY);
            // Glyphs and bitmaps are pushed in pairs; the copy into the atlas below matches them
            // by index.
            out.glyphs.push_back(glyph);
            bitmaps.push_back(std::move(copy));
            penX += bitmaps.back().width + kAtlasPadding;
            shelf = std::max(shelf, bitmaps.back().height);
        }
    // Rounds up to a power of two: a single shelf 12 high needs 1 + 12 + 1 = 14 and gets 16.
    int height = 1;
    while (height < penY + shelf + kAtlasPadding)
        height *= 2;
    out.atlasWidth = kAtlasWidth;
    out.atlasHeight = u16(height);
    // Texels are white throughout and differ only in alpha, so filtering at a glyph's edge does
    // not mix in another colour.
    out.atlas.assign(size_t(kAtlasWidth) * height, 0x00FFFFFFu);
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const FontGlyphDescription& g = out.glyphs[i];
        for (int y = 0; y < bitmaps[i].height; ++y)
            for (int x = 0; x < bitmaps[i].width; ++x)
                out.atlas[size_t(g.atlasY + y) * kAtlasWidth + g.atlasX + x] =
                    0x00FFFFFFu | u32(bitmaps[i].coverage[size_t(y) * bitmaps[i].width + x]) << 24;
    }
    return true;
}

bool writeFontEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out, std::string& error)
{
    lua_getfield(L, entry, "face");
    const char* face = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    // Copied before the pop, after which Lua may collect the string; later `face` is only compared
    // with null. The folder is joined as it is, so it must end with its separator.
    const std::string path = !face ? std::string() : face[0] == '/' ? std::string(face) : folder + face;
    lua_pop(L, 1);
    lua_getfield(L, entry, "size");
    const int size = lua_isnumber(L, -1) ? int(lua_tonumber(L, -1)) : 0;
    lua_pop(L, 1);
    // The size was cut to a whole number, so 0.5 is refused as well.
    if (!face || size <= 0) {
        error = "needs a `face` file and a `size` above 0";
        return false;
    }
    std::vector<std::pair<u16, u16>> codes;
    lua_getfield(L, entry, "codes");
    // The `codes` table stays on top of the stack between rounds. Its absence ends the loop at
    // once, and the first item that is not a table ends the list.
    for (int i = 1; lua_istable(L, -1); ++i) {
        lua_rawgeti(L, -1, i);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        lua_rawgeti(L, -1, 1);
        // Index -2, since the first number now lies above the pair. The pop of 3 below removes
        // both numbers and the pair, leaving `codes` on top.
        lua_rawgeti(L, -2, 2);
        const lua_Number first = lua_tonumber(L, -2), last = lua_tonumber(L, -1);
        lua_pop(L, 3);
        if (first < 0 || last > 0xFFFF || first > last) {
            lua_pop(L, 1);
            error = "each of `codes` must be { first, last } within 0..65535";
            return false;
        }
        codes.push_back({u16(first), u16(last)});
    }
    lua_pop(L, 1);
    // Without ranges the font gets the printable ASCII characters.
    if (codes.empty())
        codes.push_back({32, 126});
    FontDescription description;
    if (!rasteriseFont(path, size, codes, description, error))
        return false;
    out = writeFont(description);
    return true;
}

} // namespace resbuild
