/*
 * Passes one line of text to the font's span drawers, which take right before up, the reverse of
 * the order here, and stores the returned cursor in out.
 */
#include "render/TextLine.h"

#include "render/text/Font.h"

Vec3* drawTextLineUtf8(Vec3* out, const Font* font, const Vec3& up, const Vec3& right, const char* begin,
                       const char* end, const Vec3& start)
{
    *out = Font::drawTextSpan(begin, end, start, right, up, font);
    return out;
}

Vec3* drawTextLineUtf16(Vec3* out, const Font* font, const Vec3& up, const Vec3& right, const u16* begin,
                        const u16* end, const Vec3& start)
{
    *out = Font::drawTextSpan16(begin, end, start, right, up, font);
    return out;
}
