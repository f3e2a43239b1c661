/*
 * Turns positions and sizes given as fractions of the viewport into pixels around its centre, and
 * hands them to PrimBatch as quads, triangles and lines. Each drawing function sets the render
 * state first and adds geometry after it, since the state applies to what follows. Sprite sizes
 * are half extents, while bar sizes are full ones. While recording is on, sprites, wipes, texts
 * and flushes are also appended to one shared list, in call order and with the caller's own
 * values; bars, outlines, plain textures and billboards are not.
 */
#include "render/Draw2D.h"

#include "render/Frame.h"
#include "render/PrimBatch.h"
#include "render/Texture.h"
#include "render/text/Font.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"

#include <algorithm>
#include <cmath>

namespace {

// The batch calls receive &p.x as the start of a pair of floats, so y has to follow x directly.
struct Point {
    f32 x, y;
};

Point operator+(Point a, Point b)
{
    return {a.x + b.x, a.y + b.y};
}

constexpr f32 kNoRotation = 1.1754944e-38f; // the smallest normal float
constexpr u32 kBatchClamp = 0x101;
constexpr u32 kBatchDepthTest = 0x1000;
constexpr u32 kBatchBillboard = 0x10;

// Corners in the batcher's order around a quad: lower left, lower right, upper right, upper left.
constexpr Point kDefaultUV[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
constexpr Point kMirroredUV[4] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
constexpr Point kFlippedUV[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
// u and v exchanged: the lower right corner gets {0, 1} where the default gives {1, 0}.
constexpr Point kTransposedUV[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

// The viewport in whole pixels.
Point screenSize()
{
    const f32* viewport = gfx::getViewportRect();
    return {std::trunc(viewport[2]), std::trunc(viewport[3])};
}

// Input y runs downwards and output y upwards, with the origin in the middle. On a 640 by 480
// viewport, (0.25, 0.25) becomes (160 - 320, 360 - 240) = (-160, 120).
Point screenPoint(f32 x, f32 y)
{
    const Point s = screenSize();
    return {s.x * x - s.x * 0.5f, s.y * (1.0f - y) - s.y * 0.5f};
}

// The result is measured from the centre outwards, so a size of 0.5 on a 640 pixel viewport gives
// 320 and covers the full width.
Point halfExtents(const f32 size[2])
{
    const Point s = screenSize();
    return {s.x * size[0], s.y * size[1]};
}

// The blend, alpha-test and clamp bits of sprite flags as batch flags.
u32 spriteBatchFlags(u32 flags)
{
    // The two blend and alpha-test bits move up six places together; clamp becomes two batch bits.
    // Snap, mirror, flip and depth test are not carried over, so callers handle those themselves.
    return (flags & (kSpriteAdditive | kSpriteNoAlphaTest)) << 6 | (flags & kSpriteClamp ? kBatchClamp : 0);
}

void setState(u32 flags, const f32 colour[4], gfx::TextureRecord* texture)
{
    PrimBatch::setRenderState(flags, colour, texture, 0.0f);
}

void quad(const Point corners[4], const Point uv[4])
{
    PrimBatch::addQuadUV2D(&corners[0].x, &corners[1].x, &corners[2].x, &corners[3].x, &uv[0].x, &uv[1].x,
                           &uv[2].x, &uv[3].x);
}

void triangle(Point a, Point b, Point c, Point uvA, Point uvB, Point uvC)
{
    PrimBatch::addTriUV2D(&a.x, &b.x, &c.x, &uvA.x, &uvB.x, &uvC.x);
}

void line(Point a, Point b)
{
    PrimBatch::addLine(&a.x, &b.x);
}

void frameLines(Point lowerLeft, Point upperRight)
{
    const Point lowerRight = {upperRight.x, lowerLeft.y}, upperLeft = {lowerLeft.x, upperRight.y};
    line(lowerLeft, lowerRight);
    line(lowerRight, upperRight);
    line(upperRight, upperLeft);
    line(upperLeft, lowerLeft);
}

// Same corner order as the UV tables, so corner i belongs to uv[i].
void spriteCorners(Point c, Point h, Point corners[4])
{
    corners[0] = {c.x - h.x, c.y - h.y};
    corners[1] = {c.x + h.x, c.y - h.y};
    corners[2] = {c.x + h.x, c.y + h.y};
    corners[3] = {c.x - h.x, c.y + h.y};
}

// Keeps the sprite in the drawn record while recording is on (defined with the record below).
void recordSprite(gfx::TextureRecord* texture, f32 x, f32 y, const f32 size[2], u32 flags,
                  const f32 colour[4]);

// Turns the corners around the origin and only then moves them to the centre. The extents are
// already pixels, so a viewport that is not square does not skew the sprite. The angle is in
// radians and turns clockwise: at a quarter turn (h, 0) goes to (0, -h). The flags go to the batch
// as given, without spriteBatchFlags.
void rotatedSprite(const f32 size[2], gfx::TextureRecord* texture, f32 x, f32 y, f32 angle, u32 flags,
                   const f32 colour[4], const Point uv[4])
{
    recordSprite(texture, x, y, size, flags, colour);
    const Point c = screenPoint(x, y), h = halfExtents(size);
    setState(flags, colour, texture);
    Point corners[4];
    spriteCorners({0, 0}, h, corners);
    const bool turn = std::fabs(angle) > kNoRotation;
    const f32 cosA = std::cos(angle), sinA = std::sin(angle);
    for (Point& p : corners) {
        if (turn)
            p = {p.x * cosA + p.y * sinA, -p.x * sinA + p.y * cosA};
        p = c + p;
    }
    quad(corners, uv);
}

// The wipe's edge point in the sprite's unit square for quarter q at local progress t with split s,
// and the number of corners the sweep has passed.
Point wipeEdge(int q, f32 t, f32 s, int& passed)
{
    // A quarter runs from the middle of one side to a corner, reached at t = s, and on to the
    // middle of the next side. With q = 0 and s = 0.5, t = 0.25 gives {0.5, 1} with no corner
    // passed, and t = 0.75 gives {1, 0.5} with one passed.
    passed = q + (t >= s ? 1 : 0);
    const f32 before = t / s, after = 1.0f - (t - s) / (1.0f - s);
    const bool first = t < s;
    switch (q) {
    case 0:
        return first ? Point{before, 1} : Point{1, after};
    case 1:
        return first ? Point{1, -before} : Point{after, -1};
    case 2:
        return first ? Point{-before, -1} : Point{-1, -after};
    default:
        return first ? Point{-1, before} : Point{-after, 1};
    }
}

// The sweep passes these corners of the unit square in order, from the top centre.
constexpr Point kWipeCorners[4] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
// Both the sweep's first point and its last, so the two fans of drawWipe2D close the full square.
constexpr Point kWipeStart = {0, 1};

// Triangles fanning from the sprite centre through the unit-square points.
void wipeFan(Point c, Point h, const Point* points, int count)
{
    // x is mirrored on the way to the screen, for position and texel alike: the point {1, 1} lands
    // on the upper left corner and takes texel {0, 1}. The sweep therefore runs anticlockwise on
    // screen.
    auto screen = [&](Point p) { return Point{c.x - p.x * h.x, c.y + p.y * h.y}; };
    auto texel = [](Point p) { return Point{(1.0f - p.x) * 0.5f, (1.0f + p.y) * 0.5f}; };
    for (int i = 0; i + 1 < count; ++i)
        triangle(c, screen(points[i]), screen(points[i + 1]), {0.5f, 0.5f}, texel(points[i]),
                 texel(points[i + 1]));
}

// The position is the lower left corner of the full bar, and size its full width and height.
void bar(const f32 size[2], const f32 position[2], const f32 colour[4], f32 fill, bool vertical, bool framed,
         gfx::TextureRecord* texture)
{
    const Point s = screenSize();
    const f32 x0 = s.x * position[0] - s.x * 0.5f, y0 = s.y * (1.0f - position[1]) - s.y * 0.5f;
    const f32 w = s.x * size[0], h = s.y * size[1];
    setState(0, colour, texture);
    // A vertical bar stays attached to its upper end: with h = 100 and fill = 0.25 it starts at y0
    // + 75 and is 25 high. The texture range is cut at fill too, so the picture is cropped and not
    // squeezed.
    if (vertical)
        PrimBatch::addRect(x0, y0 + (1.0f - fill) * h, w, fill * h, 0.0f, 1.0f, 0.0f, fill);
    else
        PrimBatch::addRect(x0, y0, fill * w, h, 0.0f, fill, 0.0f, 1.0f);
    // The frame surrounds the full bar, not just the filled part. It comes second so that it lies
    // over the fill, and it shares the fill's alpha.
    if (framed) {
        const f32 black[4] = {0.0f, 0.0f, 0.0f, colour[3]};
        setState(0, black, nullptr);
        frameLines({x0, y0}, {x0 + w, y0 + h});
    }
}

bool recordingDrawn = false;

// A null colour, as flush2D passes, leaves the colour as initialised.
Drawn2D drawnOf(Drawn2D::Kind kind, f32 x, f32 y, u32 flags, const f32 colour[4])
{
    Drawn2D drawn{};
    drawn.kind = kind;
    drawn.x = x;
    drawn.y = y;
    drawn.flags = flags;
    if (colour)
        std::copy(colour, colour + 4, drawn.colour);
    return drawn;
}

// Keeps the fractions and flags as the caller gave them, before conversion to pixels and snapping.
void recordSprite(gfx::TextureRecord* texture, f32 x, f32 y, const f32 size[2], u32 flags,
                  const f32 colour[4])
{
    if (!recordingDrawn)
        return;
    Drawn2D drawn = drawnOf(Drawn2D::SPRITE, x, y, flags, colour);
    drawn.texture = texture;
    drawn.halfX = size[0];
    drawn.halfY = size[1];
    drawn2D().push_back(std::move(drawn));
}

} // namespace

// Switching does not empty the list: entries stay until a user of drawn2D() removes them.
void setDrawn2DRecording(bool on)
{
    recordingDrawn = on;
}

std::vector<Drawn2D>& drawn2D()
{
    static std::vector<Drawn2D> list;
    return list;
}

void drawSprite2D(const u32& flags, const f32 size[2], gfx::TextureRecord* texture, f32 x, f32 y,
                  const f32 colour[4])
{
    recordSprite(texture, x, y, size, flags, colour);
    Point c = screenPoint(x, y);
    // Only the centre is snapped; the corners still fall between pixels when a half extent is not
    // whole.
    if (flags & kSpriteSnap)
        c = {std::floor(c.x), std::floor(c.y)};
    setState(spriteBatchFlags(flags) | (flags & kSpriteDepthTest ? kBatchDepthTest : 0), colour, texture);
    Point corners[4];
    spriteCorners(c, halfExtents(size), corners);
    // Mirroring wins when both mirror and flip are set.
    quad(corners, flags & kSpriteMirrorX ? kMirroredUV : flags & kSpriteFlipY ? kFlippedUV : kDefaultUV);
}

// The caller's UV rectangle decides the orientation, so the mirror and flip flags have no effect
// here, and neither has depth test.
void drawSpriteUV2D(const u32& flags, const f32 uvUpperRight[2], const f32 uvLowerLeft[2],
                    gfx::TextureRecord* texture, f32 x, f32 y, const f32 size[2], const f32 colour[4])
{
    recordSprite(texture, x, y, size, flags, colour);
    Point c = screenPoint(x, y);
    if (flags & kSpriteSnap)
        c = {std::floor(c.x), std::floor(c.y)};
    setState(spriteBatchFlags(flags), colour, texture);
    Point corners[4];
    spriteCorners(c, halfExtents(size), corners);
    const Point uv[4] = {{uvLowerLeft[0], uvLowerLeft[1]},
                         {uvUpperRight[0], uvLowerLeft[1]},
                         {uvUpperRight[0], uvUpperRight[1]},
                         {uvLowerLeft[0], uvUpperRight[1]}};
    quad(corners, uv);
}

void drawSpriteRotated2D(const f32 size[2], gfx::TextureRecord* texture, f32 x, f32 y, const f32& angle,
                         const u32& flags, const f32 colour[4])
{
    rotatedSprite(size, texture, x, y, angle, flags, colour, kTransposedUV);
}

void drawSpriteRotatedT2D(const f32 size[2], gfx::TextureRecord* texture, f32 x, f32 y, const f32& angle,
                          const u32& flags, const f32 colour[4])
{
    rotatedSprite(size, texture, x, y, angle, flags, colour, kDefaultUV);
}

// Draws the sprite as two fans that meet at the sweep's edge, one in each colour. With fraction
// 0.3 and s = 0.5, q is 1, t is 0.2 and the edge {1, -0.4} with one corner passed: the swept fan
// has two triangles and the rest four.
void drawWipe2D(f32 fraction, const f32 size[2], f32 x, f32 y, gfx::TextureRecord* texture,
                const f32 sweptColour[4], const f32 restColour[4], const u32& flags, const bool& hands)
{
    recordSprite(texture, x, y, size, flags, sweptColour);
    // The clamp matters at fraction 1, where q would be 4. It becomes 3 with t = 1, all four
    // corners are passed and the rest shrinks to a triangle without area.
    const int q = std::clamp(int(std::floor(fraction * 4.0f)), 0, 3);
    const f32 t = (fraction - f32(q) / 4.0f) * 4.0f;
    // Where the corner falls within a quarter, from the ratio of the two sizes: {0.1, 0.2} gives
    // 0.5. The clamp keeps both s and 1 - s above zero, as wipeEdge divides by each.
    const f32 s = std::clamp(size[0] / std::max(size[1], 0.0001f), 0.001f, 0.999f);
    int passed;
    const Point edge = wipeEdge(q, t, s, passed);
    const Point c = screenPoint(x, y), h = halfExtents(size);

    // Six is the most either fan can need: the start, the edge and four corners.
    Point points[6];
    int count = 0;
    points[count++] = kWipeStart;
    for (int i = 0; i < passed; ++i)
        points[count++] = kWipeCorners[i];
    points[count++] = edge;
    setState(spriteBatchFlags(flags), sweptColour, texture);
    wipeFan(c, h, points, count);

    // The second fan goes on from the edge through the corners not yet passed, back to the start.
    count = 0;
    points[count++] = edge;
    for (int i = passed; i < 4; ++i)
        points[count++] = kWipeCorners[i];
    points[count++] = kWipeStart;
    setState(spriteBatchFlags(flags), restColour, texture);
    wipeFan(c, h, points, count);

    if (hands) {
        const f32 shade[4] = {0.0f, 0.0f, 0.0f, 0.5f};
        setState(0, shade, nullptr);
        // The hands mirror x just as wipeFan does, or they would miss the border between the fans.
        line(c, {c.x - kWipeStart.x * h.x, c.y + kWipeStart.y * h.y});
        line(c, {c.x - edge.x * h.x, c.y + edge.y * h.y});
    }
}

void drawBar2D(const f32 size[2], const f32 position[2], const f32 colour[4], f32 fill, const bool& vertical,
               const bool& framed, gfx::TextureRecord* texture)
{
    bar(size, position, colour, fill, vertical, framed, texture);
}

void drawSolidBar2D(const f32 size[2], const f32 position[2], const f32 colour[4], f32 fill,
                    const bool& vertical, const bool& framed)
{
    bar(size, position, colour, fill, vertical, framed, nullptr);
}

void drawText2D(const Font* font, const char* text, f32 x, f32 y, const f32 colour[4], f32 scale,
                const u32& flags)
{
    // Recorded before the checks below, so a text that cannot be drawn is still listed, with a
    // null text stored as an empty one.
    if (recordingDrawn) {
        Drawn2D drawn = drawnOf(Drawn2D::TEXT, x, y, flags, colour);
        drawn.size = scale;
        drawn.text = text ? text : "";
        drawn.font = font;
        drawn2D().push_back(std::move(drawn));
    }
    if (!font)
        font = Font::getDefault();
    if (!text || !font)
        return;
    Point p = screenPoint(x, y);
    // Centring wins when both alignment flags are set.
    if (flags & (kTextCentre | kTextRight)) {
        const f32 width = Font::getTextWidth(text, font) * scale;
        p.x -= flags & kTextCentre ? width * 0.5f : width;
    }
    // Snapping comes after alignment, because half a text width need not be a whole pixel.
    if (!(flags & kTextNoSnap))
        p = {std::floor(p.x), std::floor(p.y)};
    gfx::TextureRecord* texture = Font::getTexture(font);
    auto draw = [&](Point at) { Font::drawText(text, {at.x, at.y}, font, scale); };
    // The black copies go first so that the coloured text covers them, and they share its alpha. A
    // shadow is one copy a pixel right and down, an outline four copies a pixel to each side; with
    // both flags only the shadow is drawn.
    if (flags & (kTextShadow | kTextOutline)) {
        const f32 black[4] = {0.0f, 0.0f, 0.0f, colour[3]};
        setState(0, black, texture);
        if (flags & kTextShadow) {
            draw(p + Point{1, -1});
        } else {
            for (Point offset : {Point{-1, 0}, Point{1, 0}, Point{0, -1}, Point{0, 1}})
                draw(p + offset);
        }
    }
    setState(0, colour, texture);
    draw(p);
}

f32 getTextWidth2D(const Font* font, const char* text, f32 scale)
{
    if (!text)
        return 0.0f;
    return Font::getTextWidth(text, font ? font : Font::getDefault()) * scale;
}

void drawBillboard3D(gfx::TextureRecord* texture, const Vec3& centre, const Vec3& xAxis, const Vec3& yAxis,
                     f32 size, const f32 colour[4])
{
    const f32 lowerLeft[2] = {0, 0}, upperRight[2] = {1, 1};
    drawBillboardUV3D(texture, centre, xAxis, yAxis, size, lowerLeft, upperRight, colour);
}

void drawBillboardUV3D(gfx::TextureRecord* texture, const Vec3& centre, const Vec3& xAxis, const Vec3& yAxis,
                       f32 size, const f32 uvLowerLeft[2], const f32 uvUpperRight[2], const f32 colour[4])
{
    setState(kBatchBillboard, colour, texture);
    // size reaches from the centre to a side, so unit axes and size 2 give a quad 4 units wide.
    const Vec3 x = xAxis * size, y = yAxis * size;
    const Vec3 corners[4] = {centre - x - y, centre + x - y, centre + x + y, centre - x + y};
    const f32 uv[4][2] = {{uvLowerLeft[0], uvLowerLeft[1]},
                          {uvUpperRight[0], uvLowerLeft[1]},
                          {uvUpperRight[0], uvUpperRight[1]},
                          {uvLowerLeft[0], uvUpperRight[1]}};
    PrimBatch::addQuadUV(&corners[0].x, uv[0], &corners[1].x, uv[1], &corners[2].x, uv[2], &corners[3].x,
                         uv[3]);
}

void drawOutline2D(f32 x, f32 y, const f32 size[2], const f32 colour[4])
{
    const Point c = screenPoint(x, y), h = halfExtents(size);
    setState(0, colour, nullptr);
    frameLines({c.x - h.x, c.y - h.y}, {c.x + h.x, c.y + h.y});
}

void drawTexture2D(gfx::TextureRecord* texture, f32 x, f32 y, const f32 colour[4])
{
    if (!texture)
        return;
    // Half the texture's own size, independent of the viewport: a 64 by 32 texture covers 64 by 32
    // pixels.
    const Point c = screenPoint(x, y), h = {texture->width * 0.5f, texture->height * 0.5f};
    setState(0, colour, texture);
    Point corners[4];
    spriteCorners(c, h, corners);
    quad(corners, kDefaultUV);
}

// The flush is recorded as well, so the list shows which entries came before it.
void flush2D()
{
    if (recordingDrawn)
        drawn2D().push_back(drawnOf(Drawn2D::FLUSH, 0.0f, 0.0f, 0, nullptr));
    PrimBatch::flush();
}

// Never returns null: a missing key gives an empty string. found tells that apart from an entry
// whose text really is empty. A text that was found belongs to the Lua state, so it must not be
// freed or kept beyond the life of its table entry.
const char* getTextByKey(const char* key, bool* found)
{
    const char* text = nullptr;
    if (g_luaState && key && *key) {
        LuaRef table;
        table.setGlobals();
        // The table stays in the globals, so its string outlives this reference.
        if (table.descend(key))
            text = table.getString("text", nullptr);
    }
    if (found)
        *found = text != nullptr;
    return text ? text : "";
}
