#include "tests/platform/GpuFixture.h"

#include <cstring>

namespace {

using namespace gpu;

TEST_F(GpuTest, ClearFillsTheViewportWithTheColourWord)
{
    ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0xFFFF8000, 1.0f, 0), GPU_OK);
    EXPECT_EQ(pixel(0, 0), 0xFFFF8000u);
    EXPECT_EQ(pixel(kSize - 1, kSize - 1), 0xFFFF8000u);
}

TEST_F(GpuTest, ClearRectanglesCountFromTheTopLeftAndStayInsideTheViewport)
{
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const Viewport viewport = {0, 0, 32, 64, 0.0f, 1.0f};
    device->setViewport(&viewport);
    const Rect rect = {16, 0, 48, 8}; // right half falls outside the viewport
    ASSERT_EQ(device->clear(1, &rect, CLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), GPU_OK);
    EXPECT_EQ(pixel(16, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(31, 7), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(32, 0), 0xFF000000u);
    EXPECT_EQ(pixel(16, 8), 0xFF000000u);
    EXPECT_EQ(pixel(15, 0), 0xFF000000u);
}

TEST_F(GpuTest, ClearIgnoresTheColourWriteMask)
{
    device->setRenderState(RS_COLORWRITEENABLE, 0);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF102030, 1.0f, 0);
    EXPECT_EQ(pixel(5, 5), 0xFF102030u);
    // ... while draws honour it.
    drawQuad(0xFFFFFFFF);
    EXPECT_EQ(pixel(5, 5), 0xFF102030u);
    device->setRenderState(RS_COLORWRITEENABLE, 8); // alpha only
    device->clear(0, nullptr, CLEAR_TARGET, 0x00102030, 1.0f, 0);
    drawQuad(0xFFFFFFFF);
    EXPECT_EQ(pixel(5, 5), 0xFF102030u);
}

TEST_F(GpuTest, DiffuseColourReachesTheTarget)
{
    device->setTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->setTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    device->setTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    device->setTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
    device->clear(0, nullptr, CLEAR_TARGET, 0, 1.0f, 0);
    drawQuad(0xFF20C040);
    EXPECT_TRUE(colourNear(pixel(10, 10), 0xFF20C040, 1));
}

} // namespace
