/*
 * Pins the bit layout of the shader permutation key and the table that turns a coordinate source
 * into its class, using worked values. Keys contain those classes, so a changed table entry
 * changes keys too.
 */
#include "render/ShaderPermutation.h"

#include <gtest/gtest.h>

using namespace gfx;

TEST(ShaderPermutationTest, KeysPackOnlyTheUsedStages)
{
    const u32 projected[4] = {0, 7, 5, 5};
    // Variant 1, two directional lights, one point light and two stages give 1 + 2*4 + 1*16 + 2*64
    // = 153; source 7 has class 3, which at bit 12 adds 12288. Sources past the stage count are
    // ignored.
    EXPECT_EQ(makePermutationKey(SHADER_SKINNED, 2, 1, 2, projected), 12441u);
    const u32 none[4] = {5, 5, 5, 5};
    EXPECT_EQ(makePermutationKey(SHADER_PLAIN, 0, 0, 0, none), 0u);
    // Above 4 stages the first four classes are still packed, so that such layouts keep apart.
    EXPECT_EQ(makePermutationKey(SHADER_PLAIN, 3, 3, 5, none),
              ((5u * 4 + 3) * 4 + 3) * 4 | 4u << 9 | 4u << 12 | 4u << 15 | 4u << 18);
    const u32 uv[4] = {0, 0, 0, 0};
    EXPECT_NE(makePermutationKey(SHADER_PLAIN, 3, 3, 6, uv), makePermutationKey(SHADER_PLAIN, 3, 3, 6, none));
    const u32 four[4] = {2, 3, 4, 11};
    EXPECT_EQ(makePermutationKey(SHADER_PLAIN, 0, 0, 4, four),
              (4u * 64) | 1u << 9 | 2u << 12 | 3u << 15 | 5u << 18);
    // Class -1 fills every bit from its field up.
    const u32 reflected[4] = {9, 0, 0, 0};
    EXPECT_EQ(makePermutationKey(SHADER_PLAIN, 0, 0, 1, reflected), 0xFFFFFE00u | 64u);
}

TEST(ShaderPermutationTest, ClassesAndEntryPoints)
{
    const s32 expected[15] = {0, 0, 1, 2, 3, 4, 2, 3, 4, -1, -1, 5, 2, 2, 2};
    for (u32 source = 0; source < 15; ++source)
        EXPECT_EQ(coordinateClass(source), expected[source]) << source;
    // A source past the table falls back to class 0.
    EXPECT_EQ(coordinateClass(40), 0);
    EXPECT_STREQ(shaderEntryPoint(SHADER_SKINNED), "SkinVS");
    EXPECT_STREQ(shaderEntryPoint(SHADER_PARTICLE), "ParticleVS");
}
