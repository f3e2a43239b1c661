// The text line emitters: one line of text laid out glyph by glyph along two axes in space, for the
// formatted text printer and the debug labels. The glyphs go to the primitive batcher through the
// font's run drawer.
#pragma once

#include "core/Vector.h"

struct Font;

// Lays out the UTF-8 bytes [begin, end) from start, each glyph advancing along right (one font
// unit long; up likewise), and stores the cursor after the last glyph in out (start for an empty
// line). A sequence cut short by end is not drawn and nothing past end is read. Returns out.
Vec3* drawTextLineUtf8(Vec3* out, const Font* font, const Vec3& up, const Vec3& right, const char* begin,
                       const char* end, const Vec3& start);
// The same over 16-bit text, one character code a unit.
Vec3* drawTextLineUtf16(Vec3* out, const Font* font, const Vec3& up, const Vec3& right, const u16* begin,
                        const u16* end, const Vec3& start);
