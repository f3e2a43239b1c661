// The polygon trail drawn headless: its ribbon reaches the screen through its render item, with the
// trail's colours in the vertex layout's byte order.
#include "core/Scheduler.h"
#include "render/Frame.h"
#include "render/particles/PolyTrail.h"
#include "tests/render/RenderFixture.h"
#include "tests/render/SurfaceShaders.h"
#include "tools/resbuild/LevelWriter.h"

#include <gtest/gtest.h>

namespace {

using TrailPixels = RenderTest;

// A vertical segment from y = 100 to y = 380 swept from x = 100 to x = 540 over the overlay
// projection, lit without lights: the basic type shows the vertex colour doubled.
TEST_F(TrailPixels, ARedTrailDrawsRed)
{
    const f32 white[3] = {1, 1, 1};
    resbuild::SurfaceShaderSpec recipe =
        resbuild::flatShaderSpec(0, white, 1.0f, 0.0f, kAutomaticCode, kShaderLighting | kShaderCullNone);
    recipe.thirdColour = {0, 0, 0};
    BuiltShader shader(recipe);

    Scheduler scheduler;
    scheduler.secondsPerTick = 1.0f / 60.0f;
    PolyTrail trail(&scheduler);
    trail.halfLength = 140.0f;
    trail.maxAge = 0.0f;
    const f32 red[3] = {0.5f, 0.0f, 0.0f};
    std::copy(red, red + 3, trail.startColour);
    std::copy(red, red + 3, trail.endColour);
    trail.setLights(&shader.shader());
    for (const f32 x : {100.0f, 320.0f, 540.0f}) {
        Matrix44 segment;
        mat44Identity(segment);
        segment.setRow(2, {0, 1, 0});
        segment.setRow(3, {x, 240, 0});
        trail.setSourceFromWorld(segment);
        trail.sample();
    }

    const f32 black[4] = {0, 0, 0, 1};
    beginOverlayFrame(black);
    trail.draw(0x4);
    EXPECT_TRUE(colourNear(targetPixel(200, 240), 0xFFFF0000, 3)) << "red, not blue";
    EXPECT_TRUE(colourNear(targetPixel(450, 200), 0xFFFF0000, 3));
    EXPECT_EQ(targetPixel(50, 240), 0xFF000000u) << "before the oldest sample";
    EXPECT_EQ(targetPixel(320, 40), 0xFF000000u) << "beyond the segment's end";
    gfx::endFrame();
}

} // namespace
