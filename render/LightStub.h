// Stand-in for the renderer's light record (Light), until lights are built with the materials:
// the fields and the attenuation that the scene's light selection reads, with their initial
// values. The lights work replaces this header and its users then name Light.
#pragma once

#include "core/Vector.h"

constexpr u8 kLightEnabled = 0x01;
constexpr u8 kLightNoStaticReceivers = 0x04;
constexpr u8 kLightNoDynamicReceivers = 0x08;

struct LightStub {
    // 1 / (d² k) for the squared distance d² from the position to p; the largest float when d² is
    // not above 2^-32.
    f32 attenuation(const Vec3& p) const
    {
        const Vec3 d = p - position;
        const f32 squared = vec3Dot(d, d);
        return squared > 0x1p-32f ? 1.0f / (squared * attenuationCoefficient) : 3.4028235e38f;
    }

    Vec3 colour = {1.0f, 1.0f, 1.0f};
    f32 intensity = 1.0f;
    Vec3 vector = {0.0f, 0.0f, 0.0f};
    f32 attenuationCoefficient = 1.0f; // k of the inverse-square falloff
    Vec3 position = {0.0f, 0.0f, 0.0f};
    f32 range = 1.8446743e19f;
    u32 type = 0; // 0 ambient, 1 point, 2 directional
    u8 flags = 0; // kLight* bits
};
