// The fixed-function texture stages as fragment programs. The device turns its stage states, alpha
// test, fog and specular switches into a FragmentKey; each distinct key is written once as GLSL by
// fragmentShaderSource and compiled once. Stage arithmetic follows the classic fixed-function definitions:
//   select: a1 or a2; modulate: a1 a2 (x2, x4); add: a1 + a2; add signed: a1 + a2 - 0.5 (x2);
//   subtract: a1 - a2; add smooth: a1 + a2 - a1 a2; blend by an alpha s: a1 s + a2 (1 - s) with s
//   the diffuse, texture, factor or current alpha; premultiplied blend: a1 + a2 (1 - texture alpha);
//   modulate-alpha-add-colour: a1 + a1.a a2; modulate-colour-add-alpha: a1 a2 + a1.a; the inverse
//   forms with (1 - a1.a) and (1 - a1); dot product: 4 (a1 - 0.5) . (a2 - 0.5) in every channel;
//   multiply-add: a0 + a1 a2; lerp: a0 a1 + (1 - a0) a2.
// Every stage result is clamped to 0..1. Current starts as the diffuse colour; a disabled colour
// operation ends the chain; a disabled alpha operation passes the current alpha on. A texture stage
// with nothing bound reads (0, 0, 0, 1).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace gpu {

struct StageKey {
    std::uint8_t colorOp;
    std::uint8_t colorArg0;
    std::uint8_t colorArg1;
    std::uint8_t colorArg2;
    std::uint8_t alphaOp;
    std::uint8_t alphaArg0;
    std::uint8_t alphaArg1;
    std::uint8_t alphaArg2;
    std::uint8_t texCoordIndex;
    std::uint8_t projectedCount; // 0, or the coordinate that divides (3 or 4)
};

enum FragmentFog : std::uint8_t { FRAGFOG_OFF, FRAGFOG_EXP, FRAGFOG_EXP2, FRAGFOG_LINEAR, FRAGFOG_VERTEX };

struct FragmentKey {
    StageKey stages[8];
    std::uint8_t alphaFunc; // 0 for no test, else the comparison
    std::uint8_t fog;       // FragmentFog
    std::uint8_t specular;
    std::uint8_t unused;

    bool operator==(const FragmentKey& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};

std::uint32_t hashFragmentKey(const FragmentKey& key);

// Clears the stages after the first disabled one, so that keys which shade alike compare equal.
void canonicaliseFragmentKey(FragmentKey& key);

// The fragment program of a key. Its uniforms: u_texture[8] (texture units 0..7), u_textureFactor,
// u_alphaRef (0..255), u_fogColor, u_fogParams (start, end, density) and u_fogUsesW (distance from
// the eye rather than depth 0..1).
std::string fragmentShaderSource(const FragmentKey& key);

} // namespace gpu
