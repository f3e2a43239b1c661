#include "tests/render/RenderFixture.h"

#include "platform/gfx/Gpu.h"
#include "render/Frame.h"

namespace {

using namespace gfx;

TEST_F(RenderTest, AFrameIsDrawnIntoTheFrameTargetAndCopiedOntoTheBackBuffer)
{
    beginFrame();
    const f32 orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    gfx::clear(orange, 1);
    EXPECT_EQ(targetPixel(10, 10), 0xFFFF8000u);
    EXPECT_NE(backBufferPixel(10, 10), 0xFFFF8000u); // not yet presented
    endFrame();
    EXPECT_EQ(backBufferPixel(10, 10), 0xFFFF8000u);
    EXPECT_EQ(backBufferPixel(639, 479), 0xFFFF8000u);
}

} // namespace
