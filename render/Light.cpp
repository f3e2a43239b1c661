/*
 * Sets up a light and turns a single power value into the intensity, falloff and range its type
 * needs. The setters depend on type, which init leaves as ambient, so type must be assigned before
 * a direction, position or intensity is given.
 */
#include "render/Light.h"

#include <cfloat>
#include <cmath>

namespace gfx {

namespace {

constexpr f32 kUnlimitedRange = 1.8446743e19f; // bits 0x5F7FFFFF

} // namespace

void Light::init()
{
    colour[0] = colour[1] = colour[2] = 1.0f;
    intensity = 1.0f;
    vector[0] = vector[1] = vector[2] = 0.0f;
    attenuationK = 1.0f;
    position[0] = position[1] = position[2] = 0.0f;
    range = kUnlimitedRange;
    type = kLightAmbient;
    flags = 0;
}

void Light::setDirection(f32 x, f32 y, f32 z)
{
    if (type != kLightDirectional)
        return;
    vector[0] = x;
    vector[1] = y;
    vector[2] = z;
    flags |= kLightChanged;
}

void Light::setPosition(f32 x, f32 y, f32 z)
{
    if (type != kLightPoint)
        return;
    // Both copies are needed: attenuation measures from position, while the shader constants are
    // filled from vector.
    position[0] = vector[0] = x;
    position[1] = vector[1] = y;
    position[2] = vector[2] = z;
    flags |= kLightChanged;
}

void Light::setEnabled(bool enabled)
{
    if (enabled)
        flags |= kLightEnabled;
    else
        flags &= u8(~kLightEnabled);
}

void Light::setColour(f32 r, f32 g, f32 b)
{
    // Black switches the light off, but another colour does not switch it on again. The sign comes
    // from the last setIntensity, so that call goes first.
    if (r == 0.0f && g == 0.0f && b == 0.0f)
        flags &= u8(~kLightEnabled);
    const f32 sign = (flags & kLightNegative) ? -1.0f : 1.0f;
    colour[0] = sign * r;
    colour[1] = sign * g;
    colour[2] = sign * b;
}

void Light::setIntensity(f32 value)
{
    if (value < 0.0f) {
        flags |= kLightNegative;
        value = -value;
    } else {
        flags &= u8(~kLightNegative);
    }
    // Below 2^-10 the light counts as off: its range becomes 0 and its intensity keeps the old
    // value.
    if (value < 0.0009765625f) {
        flags &= u8(~kLightEnabled);
        flags |= kLightChanged;
        range = 0.0f;
        return;
    }
    switch (type) {
    case kLightAmbient:
    case kLightDirectional:
        intensity = value;
        range = kUnlimitedRange;
        break;
    case kLightPoint:
        intensity = 1.0f;
        // A point light carries its power in the falloff, not in intensity. A value of 100 gives k
        // = 100 and range 30, where attenuation is 1 / (900 * 100), about 0.000011; that figure at
        // the range is the same for every power.
        attenuationK = 1.0f / (value * 0.0001f);
        range = std::sqrt(9.0f * value);
        break;
    default:
        break;
    }
    flags |= kLightEnabled | kLightChanged;
}

f32 Light::attenuation(const f32 point[3]) const
{
    const f32 dx = point[0] - position[0], dy = point[1] - position[1], dz = point[2] - position[2];
    const f32 squared = dx * dx + dy * dy + dz * dz;
    // Near the light the quotient would grow without bound or divide by zero, so the largest float
    // is returned.
    if (squared > 2.3283064e-10f) // 2^-32
        return 1.0f / (squared * attenuationK);
    return FLT_MAX;
}

f32 Light::attenuationAtDistance(f32 distance) const
{
    if (distance > 1.5258789e-05f) // 2^-16
        return 1.0f / (attenuationK * distance * distance);
    return FLT_MAX;
}

} // namespace gfx
