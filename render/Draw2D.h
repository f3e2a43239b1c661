// The 2D drawing functions of the HUD, the menus, the front end and the loading screens, on the
// primitive batcher: sprites at normalised screen positions, sprites with a texture rectangle,
// rotated sprites, a sweeping wipe, progress bars, and text with alignment, drop shadow or outline;
// and the texts themselves, looked up by key in the script globals. Main thread only, inside a
// frame, with the overlay projection set (left -W/2, right W/2, bottom -H/2, top H/2).
//
// A normalised position (x, y) runs from 0 at the left to 1 at the right and from 0 at the top to 1
// at the bottom; it becomes the screen point (W x - W/2, H (1 - y) - H/2), W and H the viewport
// size in whole pixels. A normalised size (sx, sy) is a pair of half extents W sx, H sy unless a
// function says otherwise. Colours are four floats r, g, b, a. A null texture draws plain colour.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

#include <string>
#include <vector>

namespace gfx {
struct TextureRecord;
}
struct Font;

// Sprite flags.
constexpr u32 kSpriteAdditive = 0x1;    // batch flag 0x40
constexpr u32 kSpriteNoAlphaTest = 0x2; // batch flag 0x80
constexpr u32 kSpriteClamp = 0x4;       // sampler flags 0x101
constexpr u32 kSpriteMirrorX = 0x8;     // drawSprite2D only
constexpr u32 kSpriteFlipY = 0x10;      // drawSprite2D only
constexpr u32 kSpriteSnap = 0x20;       // the centre floored to whole pixels
constexpr u32 kSpriteDepthTest = 0x40;  // drawSprite2D only: batch flag 0x1000

// Text flags.
constexpr u32 kTextCentre = 0x1;
constexpr u32 kTextRight = 0x2; // kTextCentre wins when both are set
constexpr u32 kTextShadow = 0x4;
constexpr u32 kTextOutline = 0x8; // ignored with kTextShadow
constexpr u32 kTextNoSnap = 0x10;

// Texture coordinate (0, 0) at the lower-left corner of a sprite on screen, (1, 1) at the upper right.
void drawSprite2D(const u32& flags, const f32 size[2], gfx::TextureRecord* texture, f32 x, f32 y,
                  const f32 colour[4]);
// The texture rectangle from uvLowerLeft at the lower-left corner to uvUpperRight at the upper right.
void drawSpriteUV2D(const u32& flags, const f32 uvUpperRight[2], const f32 uvLowerLeft[2],
                    gfx::TextureRecord* texture, f32 x, f32 y, const f32 size[2], const f32 colour[4]);
// Turned about the centre by angle radians, clockwise for a positive angle; flags are batch flags.
// This one maps the texture transposed, drawSpriteRotatedT2D in the default orientation.
void drawSpriteRotated2D(const f32 size[2], gfx::TextureRecord* texture, f32 x, f32 y, const f32& angle,
                         const u32& flags, const f32 colour[4]);
void drawSpriteRotatedT2D(const f32 size[2], gfx::TextureRecord* texture, f32 x, f32 y, const f32& angle,
                          const u32& flags, const f32 colour[4]);
// The sprite split at a sweep from its top centre, counter-clockwise: fraction (0..1) of the turn in
// sweptColour, the rest in restColour; hands adds the two lines from the centre.
void drawWipe2D(f32 fraction, const f32 size[2], f32 x, f32 y, gfx::TextureRecord* texture,
                const f32 sweptColour[4], const f32 restColour[4], const u32& flags, const bool& hands);
// A bar with its lower-left corner at position, size its full extents, filled to fill (0..1) from
// the left, or from the top when vertical; framed adds a frame of lines in black at the colour's alpha.
void drawBar2D(const f32 size[2], const f32 position[2], const f32 colour[4], f32 fill, const bool& vertical,
               const bool& framed, gfx::TextureRecord* texture);
void drawSolidBar2D(const f32 size[2], const f32 position[2], const f32 colour[4], f32 fill,
                    const bool& vertical, const bool& framed);
// UTF-8 text on one line from (x, y), with the default font when font is null; nothing for a null
// text or without a font.
void drawText2D(const Font* font, const char* text, f32 x, f32 y, const f32 colour[4], f32 scale,
                const u32& flags);
// Pixels: the font's width of the text times scale; 0 for a null text or without a font.
f32 getTextWidth2D(const Font* font, const char* text, f32 scale);

// Helpers no screen calls at present. A camera-facing quad in world space centred on centre and
// spanned by the axes times size (batch flags 0x10), with the whole texture or a rectangle of it;
// an outline of four lines about a normalised centre and half size; a texture at its own pixel
// size centred on a normalised point (nothing for a null texture); and the batcher's flush.
void drawBillboard3D(gfx::TextureRecord* texture, const Vec3& centre, const Vec3& xAxis, const Vec3& yAxis,
                     f32 size, const f32 colour[4]);
void drawBillboardUV3D(gfx::TextureRecord* texture, const Vec3& centre, const Vec3& xAxis, const Vec3& yAxis,
                       f32 size, const f32 uvLowerLeft[2], const f32 uvUpperRight[2], const f32 colour[4]);
void drawOutline2D(f32 x, f32 y, const f32 size[2], const f32 colour[4]);
void drawTexture2D(gfx::TextureRecord* texture, f32 x, f32 y, const f32 colour[4]);
void flush2D();

// What the sprites, texts and flushes above were asked, in order, kept while the record is on (off
// by default): what a screen drew, readable without a window or pixels. Every sprite kind (plain,
// with a texture rectangle, rotated, wipe with its swept colour) keeps its texture,
// centre, half size, flags and colour; a text its font as given, text, position, scale, flags and
// colour.
struct Drawn2D {
    enum Kind { SPRITE, TEXT, FLUSH } kind;
    const gfx::TextureRecord* texture;
    f32 x, y;
    f32 halfX, halfY;
    u32 flags;
    f32 colour[4];
    f32 size; // a text's scale
    std::string text;
    const Font* font;
};
void setDrawn2DRecording(bool on);
std::vector<Drawn2D>& drawn2D();

// The string field "text" of the script table at the dotted key below the script globals (a
// number is given as its text), or "" when the path breaks, the field is missing or there is no
// script state; found, when given, tells whether a string was obtained. The text belongs to the
// script state: use it at once.
const char* getTextByKey(const char* key, bool* found = nullptr);
