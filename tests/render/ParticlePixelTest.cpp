// Particles drawn headless through a running system: camera-facing quads of the renderer's
// colour and size where the particles are at the moment drawn.
#include "core/Scheduler.h"
#include "render/Frame.h"
#include "render/particles/ParticleRenderer.h"
#include "scene/ParticleSystem.h"
#include "tests/render/RenderFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ParticlePixels = RenderTest;

// Two textured particles over the overlay projection: one still, one moving right at 100 pixels a second,
// drawn a quarter second after the last update.
TEST_F(ParticlePixels, ParticlesDrawAsQuadsWhereTheyAreWhenDrawn)
{
    Scheduler scheduler;
    auto owned = std::make_unique<ParticleSystem>(&scheduler);
    ParticleSystem& system = *owned;
    ParticleSystemThing thing(std::move(owned));
    system.initComponents(10, 1);
    // Through a white texture, as the sample's sparks draw: the renderer's colour shows.
    const std::uint32_t white = 0xFFFFFFFF;
    makeSmallTexture(textures[0], 1, 1, &white);
    ParticleRenderer renderer;
    renderer.setTexture(&textures[0].record);
    renderer.setColours({1.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 0.0f});
    renderer.setSizes(20.0f, 20.0f); // half widths of 20 pixels
    renderer.setBlendMode(0);        // opaque
    system.setRenderer(&renderer);
    ParticleRange r = system.allocate(system.block, 2);
    ASSERT_EQ(r.count(), 2);
    r.first[0].position = {160.0f, 240.0f, 0.0f};
    r.first[1].position = {400.0f, 240.0f, 0.0f};
    r.first[1].velocity = {100.0f, 0.0f, 0.0f};
    system.time = 0.25f;

    const f32 black[4] = {0, 0, 0, 1};
    beginOverlayFrame(black);
    thing.draw(0x4);
    EXPECT_TRUE(colourNear(targetPixel(160, 240), 0xFFFF8000, 3)) << "orange: red in the low byte";
    EXPECT_TRUE(colourNear(targetPixel(175, 255), 0xFFFF8000, 3)) << "inside the half width";
    EXPECT_EQ(targetPixel(190, 240), 0xFF000000u) << "past the quad";
    EXPECT_TRUE(colourNear(targetPixel(425, 240), 0xFFFF8000, 3)) << "moved 25 pixels";
    EXPECT_EQ(targetPixel(390, 240), 0xFF000000u) << "no longer at its stored place";
    renderer.enabled = false;
    gfx::clear(black, 3);
    thing.draw(0x4);
    EXPECT_EQ(targetPixel(160, 240), 0xFF000000u) << "a disabled renderer draws nothing";
    gfx::endFrame();
}

} // namespace
