// The renderer's record of one light: ambient, point or directional, with its colour, intensity,
// position or direction, inverse-square attenuation and range.
#pragma once

#include "core/Types.h"

namespace gfx {

constexpr u32 kLightAmbient = 0;
constexpr u32 kLightPoint = 1;
constexpr u32 kLightDirectional = 2;

constexpr u8 kLightEnabled = 0x01;
constexpr u8 kLightNotStatic = 0x04;  // does not light static receivers
constexpr u8 kLightNotDynamic = 0x08; // does not light dynamic receivers
constexpr u8 kLightNegative = 0x10;
constexpr u8 kLightChanged = 0x20; // set on every move or change of power; cleared by the light's users

struct Light {
    void init();
    void setDirection(f32 x, f32 y, f32 z);
    void setPosition(f32 x, f32 y, f32 z);
    void setEnabled(bool enabled);
    void setColour(f32 r, f32 g, f32 b);
    void setIntensity(f32 value);
    f32 attenuation(const f32 point[3]) const;
    f32 attenuationAtDistance(f32 distance) const;

    f32 colour[3];
    f32 intensity;
    f32 vector[3]; // direction (directional) or position (point) as the vertex program takes it
    f32 attenuationK;
    f32 position[3];
    f32 range;
    u32 type;
    u8 flags;
};

} // namespace gfx
