/*
 * Checks the particle batches and the transforms handed to the device. The particle fixture opens
 * a cleared frame with a one-unit-per-pixel projection, and the tests then draw records and read
 * back the draw count, the vertices left in the shared particle buffer, or a pixel. The expected
 * values follow from ramps over a particle's age and from its position, velocity and scale. The
 * last two tests compare the matrices kept by the frame with those the device has received, first
 * while drawing is suspended and then when a 2D pass begins twice.
 */
#include "tests/render/RenderFixture.h"

#include "platform/gfx/Gpu.h"
#include "render/Frame.h"
#include "render/Material.h"
#include "render/text/Font.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace gfx;

// White, opaque, size 1, with ramps from time 0 to 1 whose ends are equal. A test can change one
// field and know the rest has no effect on its result.
ParticleDrawParams plainParams()
{
    ParticleDrawParams params = {};
    params.startColour[0] = params.startColour[1] = params.startColour[2] = 1.0f;
    params.endColour[0] = params.endColour[1] = params.endColour[2] = 1.0f;
    params.colourTimes[1] = params.alphaTimes[1] = params.sizeTimes[1] = 1.0f;
    params.alpha[0] = params.alpha[1] = 1.0f;
    params.size[0] = params.size[1] = 1.0f;
    return params;
}

ParticleRecord particle(const Vec3& position, const Vec3& velocity, f32 age, f32 scale)
{
    ParticleRecord record = {};
    record.position = position;
    record.velocity = velocity;
    record.age = age;
    record.scale = scale;
    return record;
}

class ParticleTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        beginFrame();
        const f32 black[4] = {0, 0, 0, 1};
        gfx::clear(black, 3); // colour and depth
        // The origin falls in the middle of the 640 x 480 target, so a particle at (0, 0) covers
        // pixel (320, 240).
        setOrtho(-320, 320, -240, 240, 10000, -10000);
    }
    void TearDown() override
    {
        endFrame();
        RenderTest::TearDown();
    }
    u32 drawsFor(s32 count)
    {
        std::vector<ParticleRecord> particles(std::size_t(count), particle({0, 0, 0}, {0, 0, 0}, 0, 1));
        // The counter keeps running through the frame, so the result is the difference around the
        // call.
        const u32 before = g_gpuDevice->stats().draws;
        const ParticleDrawParams params = plainParams();
        drawParticleBatch(count, particles.data(), params);
        return g_gpuDevice->stats().draws - before;
    }
    // Gives the vertices of the latest batch, four to a particle, so those of the second particle
    // begin at index 4. A later batch replaces them.
    const BatchVertex* lastBatch()
    {
        void* memory = nullptr;
        g_particleVertexBuffer->lock(0, 0, &memory, gpu::LOCK_READONLY);
        g_particleVertexBuffer->unlock();
        return static_cast<const BatchVertex*>(memory);
    }
};

TEST_F(ParticleTest, GoInBatchesOf512)
{
    EXPECT_EQ(drawsFor(1000), 2u); // 512 and 488
    EXPECT_EQ(drawsFor(512), 1u);  // one full batch; the empty one draws nothing
    EXPECT_EQ(drawsFor(0), 0u);
}

TEST_F(ParticleTest, PastEveryRampTheyTakeTheEndValues)
{
    ParticleDrawParams params = plainParams();
    params.startColour[0] = params.startColour[1] = params.startColour[2] = 0.0f;
    params.endColour[0] = 1.0f, params.endColour[1] = 0.5f, params.endColour[2] = 0.0f;
    params.alpha[0] = 0.0f;
    params.size[1] = 3.0f;
    // The offset moves the particle along its velocity, x = 10 + 2 * 0.5 = 11. The age of 5 is
    // well past the ramp end of 1, so it selects the end values.
    params.timeOffset = 0.5f;
    const ParticleRecord record = particle({10, 20, 0}, {2, 0, 0}, 5.0f, 2.0f);
    drawParticleBatch(1, &record, params);
    const BatchVertex* vertex = lastBatch();
    EXPECT_EQ(vertex[0].colour, 0xFF0080FFu); // red in the low byte, then green, blue, alpha
    // Centre (11, 20) after half a second at 2 units per second; size 3 x 2 along the camera axes.
    EXPECT_FLOAT_EQ(vertex[0].position[0], 11 - 6);
    EXPECT_FLOAT_EQ(vertex[0].position[1], 20 - 6);
    // Vertex 2 is the corner diagonally opposite vertex 0, so these two give the whole extent of
    // the quad.
    EXPECT_FLOAT_EQ(vertex[2].position[0], 11 + 6);
    EXPECT_FLOAT_EQ(vertex[2].position[1], 20 + 6);
    EXPECT_FLOAT_EQ(vertex[2].uv0[0], 1.0f);
    EXPECT_FLOAT_EQ(vertex[3].uv1[1], 1.0f);
    EXPECT_FLOAT_EQ(vertex[0].normal[2], 1.0f);
}

TEST_F(ParticleTest, ReadTheRecordsInPlaceAtTheirOwnStride)
{
    // The second record differs in position and scale; a wrong stride would read its fields from
    // the wrong words.
    ParticleRecord records[2] = {particle({-50, 0, 0}, {0, 0, 0}, 0, 1),
                                 particle({70, 30, 0}, {0, 0, 0}, 0, 2)};
    records[1].depthKey = 123.0f; // words the drawing does not read
    records[1].pad = -1.0f;
    drawParticleBatch(2, records, plainParams());
    const BatchVertex* vertex = lastBatch();
    // Size 1 times scale 2 puts each edge 2 units from the centre.
    EXPECT_FLOAT_EQ(vertex[4].position[0], 70 - 2);
    EXPECT_FLOAT_EQ(vertex[4].position[1], 30 - 2);
    EXPECT_FLOAT_EQ(vertex[6].position[0], 70 + 2);
}

TEST_F(ParticleTest, ARedParticleDrawsRed)
{
    // Through a white texture, which turns the material's lighting on: the vertex colour shows.
    const u32 texel = 0xFFFFFFFF;
    makeSmallTexture(textures[0], 1, 1, &texel);
    ParticleDrawParams params = plainParams();
    params.texture = &textures[0].record;
    // Start and end are both pure red, so the particle's age has no influence on the colour.
    params.startColour[1] = params.startColour[2] = 0.0f;
    params.endColour[1] = params.endColour[2] = 0.0f;
    // With scale 20 the quad reaches 20 units to each side, enough to cover the pixel read below.
    const ParticleRecord record = particle({0, 0, 0}, {0, 0, 0}, 0, 20);
    drawParticleBatch(1, &record, params);
    EXPECT_EQ(targetPixel(320, 240) & 0xFFFFFF, 0xFF0000u); // the pixel reads 0xAARRGGBB
}

TEST_F(ParticleTest, RampsInterpolateAndChannelsTakeFloorOf256)
{
    ParticleDrawParams params = plainParams();
    params.startColour[0] = params.startColour[1] = params.startColour[2] = 0.0f;
    params.endColour[0] = 1.0f;
    params.endColour[1] = 0.5f;
    // The ramp runs from 1 to 3, so age 2 gives (2 - 1) / (3 - 1) = 0.5: red reaches half of 1.0
    // and green half of 0.5.
    params.colourTimes[0] = 1.0f;
    params.colourTimes[1] = 3.0f;
    const ParticleRecord record = particle({0, 0, 0}, {0, 0, 0}, 2.0f, 1.0f); // halfway along the colour ramp
    drawParticleBatch(1, &record, params);
    const u32 colour = lastBatch()[0].colour;
    EXPECT_EQ(colour & 0xFF, 128u);     // 0.5 x 256
    EXPECT_EQ(colour >> 8 & 0xFF, 64u); // 0.25 x 256
}

TEST_F(ParticleTest, TheTextureTurnsAboutItsCentre)
{
    const u32 texel = 0xFFFFFFFF;
    makeSmallTexture(textures[0], 1, 1, &texel);
    ParticleDrawParams params = plainParams();
    params.texture = &textures[0].record;
    params.textureAngle = 3.14159265f / 2;
    const ParticleRecord record = particle({0, 0, 0}, {0, 0, 0}, 0, 10);
    drawParticleBatch(1, &record, params);
    const f32* m = g_particleMaterial.stages[0].textureMatrix;
    ASSERT_NE(m, nullptr);
    // Multiplies the row (u, v, 0, 1) by the matrix, with the translation in elements 12 and 13; c
    // selects the resulting u or v.
    auto apply = [m](f32 u, f32 v, int c) { return u * m[c] + v * m[4 + c] + m[12 + c]; };
    EXPECT_NEAR(apply(0.5f, 0.5f, 0), 0.5f, 1e-6);
    EXPECT_NEAR(apply(0.5f, 0.5f, 1), 0.5f, 1e-6);
    // Half a unit along u from the centre becomes half a unit along v, so (1, 0.5) goes to (0.5,
    // 1).
    EXPECT_NEAR(apply(1.0f, 0.5f, 0), 0.5f, 1e-6); // a quarter turn
    EXPECT_NEAR(apply(1.0f, 0.5f, 1), 1.0f, 1e-6);
    EXPECT_NE(targetPixel(320, 240) & 0xFFFFFF, 0u); // drawn where the camera looks
}

TEST_F(RenderTest, TheCombinedMatrixFollowsEvenWhileDrawingIsSuspended)
{
    Matrix44 world;
    mat44FromTranslation(world, {1, 2, 3});
    // Suspends the passing of transforms to the device; the flag is lowered again before anything
    // is read back.
    g_device->deviceLost = true;
    setWorld(world);
    g_device->deviceLost = false;
    Matrix44 expected, worldView;
    // Row vectors are used, so the order is world, then view, then projection.
    mat44Multiply(worldView, world, g_frame.view);
    mat44Multiply(expected, worldView, g_frame.projection);
    EXPECT_TRUE(mat44NearlyEqual(g_worldViewProjection, expected, 1e-6f));
    float sent[16];
    g_gpuDevice->getTransform(gpu::TS_WORLD, sent);
    // Element 12 is the x translation, which would be 1 had the world matrix been sent.
    EXPECT_NE(sent[12], 1.0f); // not passed on while suspended
}

// A second 2D begin with nothing changed in between still hands the device the 2D projection and
// view, as the first did: the device may have been given others behind the frame's back.
TEST_F(RenderTest, ARepeatedTwoDimensionalBeginTellsTheDeviceAgain)
{
    setViewport(0, 0, 640, 480);
    Font::begin2D();
    float projection[16], view[16];
    g_gpuDevice->getTransform(gpu::TS_PROJECTION, projection);
    g_gpuDevice->getTransform(gpu::TS_VIEW, view);
    // A copy, since the second begin may write the global again.
    const Matrix44 combined = g_worldViewProjection;

    Matrix44 other;
    // Set directly on the device, so the frame's own matrices do not change and comparing against
    // them would show nothing to send.
    mat44FromTranslation(other, {4, 5, 6});
    g_device->setProjection(other);
    g_device->setView(other);
    Font::begin2D();

    float sent[16];
    g_gpuDevice->getTransform(gpu::TS_PROJECTION, sent);
    // The same inputs must give the same bits, so an exact comparison is enough here.
    EXPECT_EQ(std::memcmp(sent, projection, sizeof sent), 0);
    g_gpuDevice->getTransform(gpu::TS_VIEW, sent);
    EXPECT_EQ(std::memcmp(sent, view, sizeof sent), 0);
    EXPECT_EQ(std::memcmp(&g_worldViewProjection, &combined, sizeof combined), 0);
}

} // namespace
