// How a particle system's particles look: colour, alpha and size as ramps over each particle's
// age, the texture and its turning, blending, and an optional back-to-front sort. The system hands
// it its run of records at every draw; they go to the device's particle drawing in place, so the
// records are never copied for a draw.
#pragma once

#include "render/particles/ParticleComponent.h"

namespace gfx {
struct TextureRecord;
}

// Bits of ParticleRenderer::flags.
constexpr u32 kParticleZWrites = 1u << 0;
constexpr u32 kParticleLighting = 1u << 1;
constexpr u32 kParticleDepthSort = 1u << 2;

// The stored blend mode of a renderer whose node never set one.
constexpr s32 kParticleDefaultBlendMode = 4;

class ParticleRenderer {
public:
    virtual ~ParticleRenderer() = default;

    // Stores drawTimeOffset and draws the records [first, end) with these settings; answers 0.
    // maxScale is not used.
    virtual s32 draw(const ParticleRecord* first, const ParticleRecord* end, f32 drawTimeOffset,
                     f32 maxScale);
    // With kParticleDepthSort set, sorts the records back to front in the current world x view
    // frame (whole records move; equal depths in any order); otherwise nothing.
    virtual void update(ParticleRecord* first, ParticleRecord* end);
    // rotation = fmod(time x rps, 1) turns plus rot degrees.
    virtual void setTime(f32 time);
    virtual bool wantsUpdate() const { return (flags & kParticleDepthSort) != 0; }
    // The larger of the two sizes: how far a particle may reach past its position.
    virtual f32 sizeFactor() const { return size1 > size2 ? size1 : size2; }

    void setColours(const Vec3& first, const Vec3& second);
    void setColourAges(f32 first, f32 second);
    void setAlphas(f32 first, f32 second);
    void setAlphaAges(f32 first, f32 second);
    void setSizes(f32 first, f32 second);
    void setSizeAges(f32 first, f32 second);
    void setRps(f32 value) { rps = value; }
    void setRot(f32 degrees) { rot = degrees; }
    void setTexture(gfx::TextureRecord* record) { texture = record; }
    void setMaxSizeMode(s32 mode) { maxSizeMode = mode; }
    // The node's value: 3 and 4 trade places, 0..6 otherwise map to themselves; any other value
    // leaves the stored mode as it is.
    void setBlendMode(s32 value);

    // The device's parameters for these settings at the stored drawTimeOffset.
    void drawParams(gfx::ParticleDrawParams& out) const;

    bool enabled = true;
    gfx::TextureRecord* texture = nullptr; // not owned; null draws untextured
    f32 colour1[3] = {1.0f, 1.0f, 1.0f};
    f32 colour2[3] = {1.0f, 1.0f, 1.0f};
    f32 colorAge1 = 0.0f, colorAge2 = 1.0f;
    f32 alpha1 = 1.0f, alpha2 = 1.0f;
    f32 alphaAge1 = 0.0f, alphaAge2 = 1.0f;
    f32 size1 = 1.0f, size2 = 1.0f;
    f32 sizeAge1 = 0.0f, sizeAge2 = 1.0f;
    f32 rotation = 0.0f; // radians, recomputed by setTime
    s32 blendMode = kParticleDefaultBlendMode;
    f32 drawTimeOffset = 0.0f; // seconds from the system's last update to the moment drawn
    u32 flags = 0;             // kParticleZWrites | kParticleLighting | kParticleDepthSort
    s32 maxSizeMode = 0;
    f32 rps = 0.0f; // texture turns per second
    f32 rot = 0.0f; // fixed texture turn, degrees
};
