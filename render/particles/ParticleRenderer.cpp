/*
 * Turns the stored look settings into device draw parameters, orders particle records by depth and
 * works out the texture angle. The setters and setTime write plain fields that drawParams copies
 * out during draw, so a change shows at the next draw. update reorders the records themselves, so
 * it has to run before the draw that relies on that order.
 */
#include "render/particles/ParticleRenderer.h"

#include "render/Frame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

s32 ParticleRenderer::draw(const ParticleRecord* first, const ParticleRecord* end, f32 timeOffset, f32)
{
    // Stored first, because drawParams reads the offset from the field.
    drawTimeOffset = timeOffset;
    gfx::ParticleDrawParams params;
    drawParams(params);
    gfx::drawParticleBatch(s32(end - first), first, params);
    return 0;
}

void ParticleRenderer::update(ParticleRecord* first, ParticleRecord* end)
{
    if (!wantsUpdate())
        return;
    Matrix44 v;
    // Column 2 of the product gives view depth. The loop leaves out the translation m[3][2], which
    // would shift all keys equally and not change the order.
    mat44Multiply(v, gfx::g_frame.world, gfx::g_frame.view);
    for (ParticleRecord* p = first; p != end; ++p)
        p->depthKey = -(p->position.x * v.m[0][2] + p->position.y * v.m[1][2] + p->position.z * v.m[2][2]);
    // View depths of -10 and -2 give keys 10 and 2, so the farther particle comes first.
    std::sort(first, end,
              [](const ParticleRecord& a, const ParticleRecord& b) { return a.depthKey > b.depthKey; });
}

void ParticleRenderer::setTime(f32 time)
{
    // Whole turns are dropped before scaling, which keeps the angle small at long times: 2.25
    // turns with rot 90 gives 1.5708 + 1.5708 radians.
    rotation = std::fmod(time * rps, 1.0f) * 6.2831855f + rot * (std::numbers::pi_v<f32> / 180.0f);
}

void ParticleRenderer::setColours(const Vec3& first, const Vec3& second)
{
    for (int k = 0; k < 3; ++k) {
        colour1[k] = first[k];
        colour2[k] = second[k];
    }
}

void ParticleRenderer::setColourAges(f32 first, f32 second)
{
    colorAge1 = first;
    colorAge2 = second;
}

void ParticleRenderer::setAlphas(f32 first, f32 second)
{
    alpha1 = first;
    alpha2 = second;
}

void ParticleRenderer::setAlphaAges(f32 first, f32 second)
{
    alphaAge1 = first;
    alphaAge2 = second;
}

void ParticleRenderer::setSizes(f32 first, f32 second)
{
    size1 = first;
    size2 = second;
}

void ParticleRenderer::setSizeAges(f32 first, f32 second)
{
    sizeAge1 = first;
    sizeAge2 = second;
}

void ParticleRenderer::setBlendMode(s32 value)
{
    static constexpr s32 kStored[] = {0, 1, 2, 4, 3, 5, 6};
    if (value >= 0 && value < s32(std::size(kStored)))
        blendMode = kStored[value];
}

void ParticleRenderer::drawParams(gfx::ParticleDrawParams& out) const
{
    out.texture = texture;
    for (int k = 0; k < 3; ++k) {
        out.startColour[k] = colour1[k];
        out.endColour[k] = colour2[k];
    }
    out.colourTimes[0] = colorAge1;
    out.colourTimes[1] = colorAge2;
    out.alpha[0] = alpha1;
    out.alpha[1] = alpha2;
    out.alphaTimes[0] = alphaAge1;
    out.alphaTimes[1] = alphaAge2;
    out.size[0] = size1;
    out.size[1] = size2;
    out.sizeTimes[0] = sizeAge1;
    out.sizeTimes[1] = sizeAge2;
    out.textureAngle = rotation;
    out.blendMode = u32(blendMode);
    out.timeOffset = drawTimeOffset;
}
