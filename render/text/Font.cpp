#include "render/text/Font.h"

#include "core/Log.h"
#include "core/Matrix.h"
#include "core/Quat.h"
#include "core/ResourceFile.h"
#include "core/ResourceImage.h"
#include "core/ResourceManager.h"
#include "render/Frame.h"
#include "render/PrimBatch.h"
#include "render/Texture.h"

#include <algorithm>
#include <bit>
#include <cmath>

const char* const kDefaultFontName = "interface/Plain Regular28";

const FontGlyph Font::kEmptyGlyph = {};

namespace {

constexpr s32 kMaxFontMetric = 32767;

const ResourceTag kFontTag = makeResourceTag("font");

const Font* g_defaultFont = nullptr; // not owned: the resource manager's data

bool insideArea(const void* at, u64 bytes, const u8* start, const u8* end, u32 alignment)
{
    const auto* p = static_cast<const u8*>(at);
    return p >= start && p <= end && u64(end - p) >= bytes &&
           reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

// Fonts are read in place with no further checks, so each one is checked as its file loads; the
// default font is forgotten when the file that holds it goes.
class FontLoadHook final : public CheckedResourceLoadHook {
public:
    FontLoadHook() : CheckedResourceLoadHook(kFontTag, "font", checkFontResource) {}
    void onUnload(void* data, u32 size) override
    {
        const auto* start = static_cast<const u8*>(data);
        const auto* cached = reinterpret_cast<const u8*>(g_defaultFont);
        if (cached >= start && cached < start + size)
            g_defaultFont = nullptr;
        Font::releaseTexture(static_cast<const Font*>(data));
    }
};
FontLoadHook g_fontLoadHook;

// The screen's width and height as the text frame uses them: whole pixels.
void viewportSize(f32& width, f32& height)
{
    const f32* viewport = gfx::getViewportRect();
    width = std::trunc(viewport[2]);
    height = std::trunc(viewport[3]);
}

} // namespace

int utf8Step(const char* p, const char* end, u16* code)
{
    const auto* bytes = reinterpret_cast<const u8*>(p);
    // A continuation byte exists when it lies before end, or before the zero byte of a terminated text.
    auto has = [&](int i) { return end ? p + i < end : bytes[i] != 0; };
    if (!has(0))
        return 0;
    const u8 b0 = bytes[0];
    if (b0 < 0x80) {
        *code = b0;
        return 1;
    }
    if (!has(1))
        return 0;
    if (b0 < 0xE0) {
        *code = u16(((b0 & 0x1F) << 6) | (bytes[1] ^ 0x80));
        return 2;
    }
    if (!has(2))
        return 0;
    *code = u16((b0 << 12) | ((bytes[1] ^ 0x80) << 6) | (bytes[2] ^ 0x80));
    return 3;
}

const FontGlyph* Font::findGlyph(const Font* font, u16 code)
{
    if (!font)
        return &kEmptyGlyph;
    const FontRange* ranges = font->ranges.get();
    for (s32 i = 0; ranges && i < font->rangeCount; ++i) {
        const s32 d = s32(code) - s32(ranges[i].firstCode);
        if (d < 0)
            break;
        if (d < ranges[i].glyphCount)
            return ranges[i].glyphs.get() + d;
    }
    return &kEmptyGlyph;
}

gfx::TextureRecord* Font::getTexture(const Font* font)
{
    return font ? font->texture.get() : nullptr;
}

void Font::releaseTexture(const Font* font)
{
    gfx::TextureRecord* texture = getTexture(font);
    if (!texture || !texture->hasSet())
        return;
    gfx::releaseTextureSet(*texture);
    auto& live = gfx::liveTextures();
    live.erase(std::remove(live.begin(), live.end(), texture), live.end());
}

s32 Font::textLineHeight(const Font* font)
{
    return font ? font->ascent + font->descent : 0;
}

f32 Font::getTextWidth(const char* text, const Font* font)
{
    f32 width = 0.0f;
    if (!text || !font)
        return width;
    u16 code;
    for (int n; (n = utf8Step(text, nullptr, &code)) > 0; text += n)
        width += f32(findGlyph(font, code)->advance);
    return width;
}

f32 Font::getTextWidthN(const char* text, s32 count, const Font* font)
{
    f32 width = 0.0f;
    if (!text || !font)
        return width;
    u16 code;
    for (int n; count > 0 && (n = utf8Step(text, nullptr, &code)) > 0; text += n, --count)
        width += f32(findGlyph(font, code)->advance);
    return width;
}

void Font::addGlyphQuad(const FontGlyph* glyph, const Vec3& origin, const Vec3& xAxis, const Vec3& yAxis)
{
    const f32 x0 = glyph->xOffset, y0 = glyph->yOffset;
    const f32 x1 = x0 + f32(glyph->width), y1 = y0 + f32(glyph->height);
    const Vec3 corners[4] = {origin + x0 * xAxis + y0 * yAxis, origin + x1 * xAxis + y0 * yAxis,
                             origin + x1 * xAxis + y1 * yAxis, origin + x0 * xAxis + y1 * yAxis};
    const f32 uv[4][2] = {{glyph->texU0, glyph->texV0},
                          {glyph->texU1, glyph->texV0},
                          {glyph->texU1, glyph->texV1},
                          {glyph->texU0, glyph->texV1}};
    PrimBatch::addQuadUV(&corners[0].x, uv[0], &corners[1].x, uv[1], &corners[2].x, uv[2], &corners[3].x,
                         uv[3]);
}

TextPen Font::drawText(const char* text, TextPen pen, const Font* font, f32 scale)
{
    if (!text || !font)
        return pen;
    const Vec3 xAxis = {scale, 0.0f, 0.0f}, yAxis = {0.0f, scale, 0.0f};
    u16 code;
    for (int n; (n = utf8Step(text, nullptr, &code)) > 0; text += n) {
        const FontGlyph* glyph = findGlyph(font, code);
        addGlyphQuad(glyph, {pen.x, pen.y, 0.0f}, xAxis, yAxis);
        pen.x += f32(glyph->advance) * scale;
    }
    return pen;
}

Vec3 Font::drawTextSpan(const char* begin, const char* end, const Vec3& origin, const Vec3& xAxis,
                        const Vec3& yAxis, const Font* font)
{
    Vec3 pen = origin;
    if (!begin || !font)
        return pen;
    u16 code;
    for (int n; begin < end && (n = utf8Step(begin, end, &code)) > 0; begin += n) {
        const FontGlyph* glyph = findGlyph(font, code);
        addGlyphQuad(glyph, pen, xAxis, yAxis);
        pen = pen + f32(glyph->advance) * xAxis;
    }
    return pen;
}

Vec3 Font::drawTextSpan16(const u16* begin, const u16* end, const Vec3& origin, const Vec3& xAxis,
                          const Vec3& yAxis, const Font* font)
{
    Vec3 pen = origin;
    if (!begin || !font)
        return pen;
    for (; begin < end; ++begin) {
        const FontGlyph* glyph = findGlyph(font, *begin);
        addGlyphQuad(glyph, pen, xAxis, yAxis);
        pen = pen + f32(glyph->advance) * xAxis;
    }
    return pen;
}

namespace {

// A float's bits. The memos below compare their keys bit for bit, one float at a time in
// registers, so a negative zero or a NaN keys an entry of its own.
u32 bitsOf(f32 x)
{
    return std::bit_cast<u32>(x);
}

// The viewport's width and height as stored: a memo keyed on them costs two compares a hit and no
// rounding.
struct ViewportKey {
    u32 width = 0;
    u32 height = 0;

    static ViewportKey current()
    {
        return {bitsOf(gfx::g_frame.viewport[2]), bitsOf(gfx::g_frame.viewport[3])};
    }
    bool operator==(const ViewportKey&) const = default;
};

// The 2D frame is a function of the viewport's whole-pixel size alone, and the frame draws it at
// least twice: the last one built is kept and put back while the viewport stays the same.
struct Screen2DView {
    bool built = false;
    ViewportKey viewport;
    // The frame's counts when each part was last put in place.
    u32 projectionSerial = 0;
    u32 viewSerial = 0;
    // Aligned, so each copy out is a few wide moves.
    alignas(16) Matrix44 projection;
    alignas(16) Matrix44 camera;
    alignas(16) Matrix44 view;
    alignas(16) f32 viewPlanes[gfx::kViewVolumePlanes][4];
    alignas(16) f32 worldPlanes[gfx::kViewVolumePlanes][4];
};

Screen2DView g_screen2DView;

// The last text transform built, by its inputs; every 2D begin asks for the same one.
struct TextTransformKey {
    u32 scaleX = 0;
    u32 scaleY = 0;
    u32 fx = 0;
    u32 fy = 0;
    ViewportKey viewport;

    bool operator==(const TextTransformKey&) const = default;
};

struct TextTransformMemo {
    bool built = false;
    TextTransformKey key;
    alignas(16) Matrix44 world;
};

TextTransformMemo g_textTransform;

} // namespace

void Font::begin2D()
{
    const ViewportKey viewport = ViewportKey::current();
    Screen2DView& cached = g_screen2DView;
    gfx::FrameState& frame = gfx::g_frame;
    // Bit for bit what building it again would leave, device calls included. A part still in place
    // since it was last put there is only told to the device again.
    if (cached.built && cached.viewport == viewport) {
        if (cached.projectionSerial == frame.projectionSerial) {
            gfx::resendProjection();
        } else {
            gfx::setProjection(cached.projection);
            std::copy(&cached.viewPlanes[0][0], &cached.viewPlanes[0][0] + gfx::kViewVolumePlanes * 4,
                      &frame.viewPlanes.planes[0][0]);
            frame.viewPlanes.count = gfx::kViewVolumePlanes;
            cached.projectionSerial = frame.projectionSerial;
        }
        if (cached.viewSerial == frame.viewSerial) {
            gfx::resendView();
        } else {
            frame.cameraOrientation = kQuatIdentity;
            frame.camera = cached.camera;
            gfx::setView(cached.view);
            std::copy(&cached.worldPlanes[0][0], &cached.worldPlanes[0][0] + gfx::kViewVolumePlanes * 4,
                      &frame.worldPlanes.planes[0][0]);
            frame.worldPlanes.count = gfx::kViewVolumePlanes;
            cached.viewSerial = frame.viewSerial;
        }
        return;
    }
    f32 width, height;
    viewportSize(width, height);
    const f32 cx = std::floor(width * 0.5f), cy = std::floor(height * 0.5f);
    gfx::setOrtho(-0.5f - cx, cx - 0.5f, -0.5f - cy, cy - 0.5f, 1.0f, -1.0f);
    gfx::setCamera(kQuatIdentity, {0.0f, 0.0f, 0.0f});
    cached.built = true;
    cached.viewport = viewport;
    cached.projection = frame.projection;
    cached.camera = frame.camera;
    cached.view = frame.view;
    std::copy(&frame.viewPlanes.planes[0][0], &frame.viewPlanes.planes[0][0] + gfx::kViewVolumePlanes * 4,
              &cached.viewPlanes[0][0]);
    std::copy(&frame.worldPlanes.planes[0][0], &frame.worldPlanes.planes[0][0] + gfx::kViewVolumePlanes * 4,
              &cached.worldPlanes[0][0]);
    cached.projectionSerial = frame.projectionSerial;
    cached.viewSerial = frame.viewSerial;
}

void Font::setTextTransform(TextPen scale)
{
    setTextTransformAt(scale, 0.0f, 0.0f);
}

void Font::setTextTransformAt(TextPen scale, f32 fx, f32 fy)
{
    const TextTransformKey key = {bitsOf(scale.x), bitsOf(scale.y), bitsOf(fx), bitsOf(fy),
                                  ViewportKey::current()};
    TextTransformMemo& memo = g_textTransform;
    if (!memo.built || !(memo.key == key)) {
        f32 width, height;
        viewportSize(width, height);
        mat44FromDiagonal(memo.world, scale.x, scale.y, 1.0f, 1.0f);
        memo.world.setRow(3, {width * fx, height * fy, 0.0f});
        memo.built = true;
        memo.key = key;
    }
    gfx::setWorld(memo.world);
}

TextPen Font::getScreenSize()
{
    TextPen size;
    viewportSize(size.x, size.y);
    return size;
}

const Font* Font::getDefault()
{
    if (!g_defaultFont)
        g_defaultFont = static_cast<const Font*>(ResourceManager::find(kDefaultFontName, kFontTag));
    return g_defaultFont;
}

void Font::setDefault(const Font* font)
{
    g_defaultFont = font;
}

void Font::setDefaultByName(const char* name)
{
    g_defaultFont = name ? static_cast<const Font*>(ResourceManager::find(name, kFontTag)) : nullptr;
}

const char* checkFontResource(const void* data, u32 size)
{
    const auto* start = static_cast<const u8*>(data);
    const u8* end = start + size;
    if (size < sizeof(Font))
        return "the resource is smaller than the font header";
    const auto* font = static_cast<const Font*>(data);
    // The text code adds the line metrics to each other and to positions in 32-bit numbers.
    for (s32 metric : {font->lineHeight, font->ascent, font->descent, font->lineSpacingMetric, font->lineGap})
        if (metric < -kMaxFontMetric || metric > kMaxFontMetric)
            return "a line metric lies outside +-32767 font pixels";
    if (font->rangeCount < 0)
        return "negative range count";
    const FontRange* ranges = font->ranges.get();
    if (font->rangeCount > 0 &&
        (!ranges || !insideArea(ranges, u64(font->rangeCount) * sizeof(FontRange), start, end, 4)))
        return "the range records lie outside the resource";
    for (s32 i = 0; i < font->rangeCount; ++i) {
        const FontRange& range = ranges[i];
        if (range.glyphCount < 0)
            return "negative glyph count";
        if (i > 0 && range.firstCode <= ranges[i - 1].firstCode)
            return "the ranges are not in ascending order";
        if (range.glyphCount > 0 &&
            (range.glyphs.isNone() ||
             !insideArea(range.glyphs.get(), u64(range.glyphCount) * sizeof(FontGlyph), start, end, 4)))
            return "glyph records lie outside the resource";
    }
    if (gfx::TextureRecord* texture = font->texture.get()) {
        if (!insideArea(texture, sizeof(gfx::TextureRecord), start, end, 4))
            return "the texture lies outside the resource";
        if (texture->textureSet.value != 0) // the renderer's word: 0 until it makes the texture
            return "the texture's texture-set slot is not 0";
        if (!gfx::textureRecordFits(*texture, u32(end - reinterpret_cast<const u8*>(texture))))
            return "the texture lies outside the resource";
    }
    return nullptr;
}
