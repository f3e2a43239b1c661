// The particle renderer's settings: the blend-mode table, the texture turn, the depth sort and
// the parameters it hands the device.
#include "render/particles/ParticleRenderer.h"
#include "render/Frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The table runs in order on one renderer, so each row starts from the mode the row before it
// left. 7 and -1 lie outside 0 to 6 and expect 6 only because {6, 6} came just before them; moving
// those rows would change the value they must expect.
TEST(ParticleRenderer, BlendModesThreeAndFourTradePlaces)
{
    struct Case {
        s32 value;
        s32 stored;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 3}, {5, 5}, {6, 6}, {7, 6}, {-1, 6}};
    ParticleRenderer renderer;
    EXPECT_EQ(renderer.blendMode, 4) << "a renderer whose node never set one";
    for (const Case& c : cases) {
        renderer.setBlendMode(c.value);
        EXPECT_EQ(renderer.blendMode, c.stored) << "value " << c.value << " (out of range keeps the last)";
    }
}

// The spin and the fixed angle add up: 0.25 turns a second for 1 s is 90 degrees, and the fixed 90
// makes 180 degrees, which is pi.
TEST(ParticleRenderer, TextureTurnsBySpinAndFixedAngle)
{
    ParticleRenderer renderer;
    renderer.setRps(0.25f);
    renderer.setRot(90.0f);
    renderer.setTime(1.0f);
    EXPECT_NEAR(renderer.rotation, std::numbers::pi_v<f32>, 1e-5f);
    renderer.setTime(5.0f); // 1.25 turns: the whole turn drops out
    EXPECT_NEAR(renderer.rotation, std::numbers::pi_v<f32>, 1e-5f);
}

std::vector<ParticleRecord> recordsAtZ(std::initializer_list<f32> zs)
{
    std::vector<ParticleRecord> out;
    f32 tag = 0.0f;
    for (const f32 z : zs) {
        ParticleRecord p{};
        p.position = {0.0f, 0.0f, z};
        // Numbers the records in the order given, so that a test can tell whether any of them
        // moved.
        p.pad = tag++;
        out.push_back(p);
    }
    return out;
}

// A view looking down -z: the larger z, the nearer the camera.
TEST(ParticleRenderer, DepthSortDrawsTheFarthestFirstOnlyWhenAsked)
{
    // Both matrices are global state, so the test sets them itself. With two identities a record's
    // z is also its z in view space.
    mat44Identity(gfx::g_frame.world);
    mat44Identity(gfx::g_frame.view);
    ParticleRenderer renderer;
    std::vector<ParticleRecord> records = recordsAtZ({1.0f, -5.0f, 3.0f, -2.0f});
    EXPECT_FALSE(renderer.wantsUpdate());
    renderer.update(records.data(), records.data() + records.size());
    EXPECT_EQ(records[0].pad, 0.0f) << "without the depth sort nothing moves";
    EXPECT_EQ(records[1].pad, 1.0f);

    renderer.flags = kParticleDepthSort;
    EXPECT_TRUE(renderer.wantsUpdate());
    renderer.update(records.data(), records.data() + records.size());
    const f32 expected[] = {-5.0f, -2.0f, 1.0f, 3.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(records[std::size_t(i)].position.z, expected[i]) << "record " << i;
    // The key is the distance in front of the camera, here -z. The four records have the keys 5,
    // 2, -1 and -3 in the order drawn, so the sort runs by falling key.
    EXPECT_EQ(records[0].depthKey, 5.0f);
}

TEST(ParticleRenderer, HandsTheDeviceItsRampsAndSizeFactor)
{
    ParticleRenderer renderer;
    renderer.setColours({1.0f, 0.5f, 0.0f}, {0.2f, 0.1f, 0.0f});
    renderer.setColourAges(0.0f, 2.0f);
    renderer.setAlphas(1.0f, 0.0f);
    renderer.setAlphaAges(0.5f, 1.5f);
    renderer.setSizes(0.3f, 0.1f);
    renderer.setSizeAges(0.0f, 1.0f);
    renderer.setBlendMode(3);
    renderer.drawTimeOffset = 0.25f;
    gfx::ParticleDrawParams params;
    renderer.drawParams(params);
    EXPECT_EQ(params.texture, nullptr);
    EXPECT_EQ(params.startColour[1], 0.5f);
    EXPECT_EQ(params.endColour[0], 0.2f);
    EXPECT_EQ(params.colourTimes[1], 2.0f);
    EXPECT_EQ(params.alpha[1], 0.0f);
    EXPECT_EQ(params.alphaTimes[0], 0.5f);
    EXPECT_EQ(params.size[0], 0.3f);
    // Mode 3 became 4 when it was set; the stored number goes to the device without being swapped
    // back.
    EXPECT_EQ(params.blendMode, 4u);
    EXPECT_EQ(params.timeOffset, 0.25f);
    EXPECT_FLOAT_EQ(renderer.sizeFactor(), 0.3f);
}

} // namespace
