// Bitmap fonts: the 'font' resource read in place, glyph lookup, UTF-8 decoding, text measurement,
// glyph quads into the primitive batcher and the 2D frame of screen text (pixels from the centre
// of the viewport, x right, y up). Main thread only.
//
// Resource layout (version 1, alignment 32; every offset self-relative, 1 meaning none): the 32-byte
// header, the range records, the glyph records and the font's texture, a 'surf' texture record with
// its texels. resbuild writes the texture inside the font resource, after the glyph records, so
// that the load check can hold every byte the font reaches against the resource's size; a font
// whose texture lies elsewhere is refused. The record is given its device texture on first use.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

namespace gfx {
struct TextureRecord;
}

// Glyph quads are positioned in font pixels from the pen; y grows upwards.
struct FontGlyph {
    f32 texU0; // at the (xOffset, yOffset) corner
    f32 texV0;
    f32 texU1; // at the (xOffset + width, yOffset + height) corner
    f32 texV1;
    s16 xOffset;
    s16 yOffset;
    s16 width;
    s16 height;
    s16 advance;
    u8 reserved[6];
};
static_assert(sizeof(FontGlyph) == 32);

// glyphCount consecutive codes from firstCode; ranges ascend by firstCode.
struct FontRange {
    u16 firstCode;
    u16 reserved;
    s32 glyphCount;
    RelPtr<const FontGlyph> glyphs;
};
static_assert(sizeof(FontRange) == 12);

// A pen position in the 2D frame.
struct TextPen {
    f32 x, y;
};

struct Font {
    RelPtr<gfx::TextureRecord> texture; // none: the glyphs draw untextured
    s32 lineHeight;                     // line step, font pixels
    s32 ascent;                         // ascent + descent: the height of one line of text
    s32 descent;
    s32 lineSpacingMetric; // the text block adds it to lineGap
    s32 lineGap;
    s32 rangeCount;
    RelPtr<const FontRange> ranges;

    // The shared all-zero glyph for every code no range covers: no width, no area.
    static const FontGlyph kEmptyGlyph;

    // Never null: the empty glyph when no range holds the code.
    static const FontGlyph* findGlyph(const Font* font, u16 code);
    static gfx::TextureRecord* getTexture(const Font* font); // null when it has none
    // Gives back the device textures of the font's texture, as the unload of its file does.
    static void releaseTexture(const Font* font);
    // ascent + descent, the step between the lines of the debug printer.
    static s32 textLineHeight(const Font* font);

    // Unscaled font pixels: the sum of the advances. Null text or font measures 0.
    static f32 getTextWidth(const char* text, const Font* font);
    // The same over the first count characters (not bytes).
    static f32 getTextWidthN(const char* text, s32 count, const Font* font);

    // One textured quad through the batcher; the axes carry the scale.
    static void addGlyphQuad(const FontGlyph* glyph, const Vec3& origin, const Vec3& xAxis,
                             const Vec3& yAxis);
    // From pen with a uniform scale, on one line; returns the pen after the last character.
    static TextPen drawText(const char* text, TextPen pen, const Font* font, f32 scale);
    // The UTF-8 bytes [begin, end) in any 3D frame; returns the pen after the last character.
    static Vec3 drawTextSpan(const char* begin, const char* end, const Vec3& origin, const Vec3& xAxis,
                             const Vec3& yAxis, const Font* font);
    // The same over 16-bit character codes, one code per unit.
    static Vec3 drawTextSpan16(const u16* begin, const u16* end, const Vec3& origin, const Vec3& xAxis,
                               const Vec3& yAxis, const Font* font);

    // The 2D frame: projection and camera, then the world transform of the text.
    static void begin2D();
    static void setTextTransform(TextPen scale);
    static void setTextTransformAt(TextPen scale, f32 fx, f32 fy); // origin at (W fx, H fy) from the centre
    static TextPen getScreenSize(); // the viewport size, each truncated to a whole number

    // The cached default font, looked up again while the cache is null.
    static const Font* getDefault();
    static void setDefault(const Font* font);
    static void setDefaultByName(const char* name); // caches the result, also when null
};
static_assert(sizeof(Font) == 32);

// "interface/Plain Regular28"
extern const char* const kDefaultFontName;

// One character of UTF-8 text at p, as the text decodes it: a lead byte below 0x80 is the code; up
// to 0xDF it leads two bytes, from 0xE0 three (codes kept to 16 bits, continuation bytes not
// validated). end bounds the bytes; with a null end the text ends at its zero byte. Returns the
// bytes consumed, or 0 at the end, where a sequence cut short by end or by the zero byte ends the
// text: nothing is read past either.
int utf8Step(const char* p, const char* end, u16* code);

// Why the font resource of size bytes cannot be read in place, or null when it can: header, ranges,
// glyphs and texture must lie inside, counts must not be negative, ranges must ascend, the line
// metrics lie within +-32767 font pixels, and the texture's texture-set slot, the renderer's own
// word, must be 0.
const char* checkFontResource(const void* data, u32 size);
