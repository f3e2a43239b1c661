/*
 * Drives Light through its setters and checks the fields, flags and falloff they leave. The type
 * has to be set first, because the setters treat each type differently: a position or direction
 * that does not suit it is ignored, and a point light turns its intensity into range and falloff.
 */
#include "render/Light.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

using namespace gfx;

namespace {

Light makeLight(u32 type)
{
    Light light;
    light.init();
    light.type = type;
    return light;
}

} // namespace

TEST(LightTest, InitialValues)
{
    Light light = makeLight(kLightAmbient);
    EXPECT_EQ(light.colour[0], 1.0f);
    EXPECT_EQ(light.attenuationK, 1.0f);
    u32 bits;
    // Compares the bit pattern, so the exact float is pinned without rounding a decimal constant.
    std::memcpy(&bits, &light.range, 4);
    EXPECT_EQ(bits, 0x5F7FFFFFu);
    EXPECT_EQ(light.flags, 0);
}

TEST(LightTest, NegativePointLightReachesTheColour)
{
    Light light = makeLight(kLightPoint);
    light.setIntensity(-2.0f);
    EXPECT_TRUE(light.flags & kLightNegative);
    EXPECT_TRUE(light.flags & kLightEnabled);
    EXPECT_TRUE(light.flags & kLightChanged);
    // The size of the intensity goes into the falloff: 10000 / 2 = 5000. The sign is kept only as
    // a flag, and intensity stays 1.
    EXPECT_NEAR(light.attenuationK, 5000.0f, 0.01f);
    EXPECT_FLOAT_EQ(light.range, std::sqrt(18.0f));
    EXPECT_EQ(light.intensity, 1.0f);
    // The negative flag set above flips each channel as it is stored. Zero becomes -0.0, which
    // equals 0.0, so only signbit can tell them apart.
    light.setColour(1.0f, 0.5f, 0.0f);
    EXPECT_EQ(light.colour[0], -1.0f);
    EXPECT_EQ(light.colour[1], -0.5f);
    EXPECT_TRUE(std::signbit(light.colour[2]));
    // Falloff v x 0.0001 / d^2 falls to 1/90000 at the range.
    EXPECT_NEAR(light.attenuationAtDistance(light.range), 1.0f / 90000.0f, 1e-9f);
}

TEST(LightTest, DimLightsAreDisabled)
{
    Light light = makeLight(kLightDirectional);
    light.setIntensity(2.0f);
    EXPECT_EQ(light.intensity, 2.0f);
    // Too dim to count: the light is disabled with range 0, but the earlier intensity of 2 stays.
    light.setIntensity(0.0005f);
    EXPECT_FALSE(light.flags & kLightEnabled);
    EXPECT_EQ(light.range, 0.0f);
    EXPECT_EQ(light.intensity, 2.0f);

    Light black = makeLight(kLightAmbient);
    black.setEnabled(true);
    black.setColour(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(black.flags, 0); // disabled, changed untouched
}

TEST(LightTest, PositionAndDirectionOnlyForTheirTypes)
{
    Light directional = makeLight(kLightDirectional);
    directional.setPosition(1, 2, 3);
    EXPECT_EQ(directional.position[0], 0.0f);
    EXPECT_EQ(directional.flags, 0);
    directional.setDirection(0, 0, -1);
    EXPECT_EQ(directional.vector[2], -1.0f);
    EXPECT_TRUE(directional.flags & kLightChanged);

    Light point = makeLight(kLightPoint);
    point.setDirection(1, 0, 0);
    EXPECT_EQ(point.vector[0], 0.0f);
    point.setPosition(1, 2, 3);
    // For a point light setPosition fills both vector and position.
    EXPECT_EQ(point.vector[1], 2.0f);
    EXPECT_EQ(point.position[2], 3.0f);
}

TEST(LightTest, Attenuation)
{
    Light light = makeLight(kLightPoint);
    light.setIntensity(1.0f); // k = 10000
    light.setPosition(1, 0, 0);
    const f32 own[3] = {1, 0, 0};
    // At distance zero the result is FLT_MAX instead of a division by zero.
    EXPECT_EQ(light.attenuation(own), FLT_MAX);
    const f32 away[3] = {1, 0, 10};
    EXPECT_NEAR(light.attenuation(away), 1.0f / (100.0f * 10000.0f), 1e-10f);
    EXPECT_EQ(light.attenuationAtDistance(0.0f), FLT_MAX);
    EXPECT_NEAR(light.attenuationAtDistance(10.0f), 1e-6f, 1e-10f);
}
