/*
 * Checks the registered debug options against the globals that the renderer reads: the direction
 * recomputed on a change, the value ranges, and the identity of the records. Options are
 * process-wide state, so each test registers them first, and the two that change values register
 * again at the end.
 */
#include "render/RenderOptions.h"

#include "core/DebugOption.h"

#include <gtest/gtest.h>

namespace {

using namespace gfx;

TEST(RenderOptions, TheShadowDirectionIsTheNormalisedDirectionOptions)
{
    registerRendererOptions();
    updateShadowDirection(0);
    // The components keep the ratio 0.62 : 0.22 : 1, whose length is about 1.197, so z is 1 /
    // 1.197 = 0.8354.
    EXPECT_NEAR(g_shadowDirection.x, 0.5180f, 1e-4);
    EXPECT_NEAR(g_shadowDirection.y, 0.1838f, 1e-4);
    EXPECT_NEAR(g_shadowDirection.z, 0.8354f, 1e-4);
    findDebugOption("render/shadows/direction X")->setValue(0);
    findDebugOption("render/shadows/direction Y")->setValue(0);
    EXPECT_NEAR(g_shadowDirection.z, 1.0f, 1e-6); // each change recomputes it
    findDebugOption("render/shadows/direction Z")->setValue(0);
    EXPECT_EQ(g_shadowDirection.x, 0.0f); // length 0: left as it is
    EXPECT_EQ(g_shadowDirection.z, 0.0f);
    registerRendererOptions();
    updateShadowDirection(0);
}

TEST(RenderOptions, RangesWrapAtTheirExclusiveLimits)
{
    registerRendererOptions();
    DebugOption* renderOnly = findDebugOption("render/winpc/renderonly");
    renderOnly->setValue(999);
    renderOnly->increment();
    EXPECT_EQ(renderOnly->value, 0);
    DebugOption* distance = findDebugOption("render/shadows/single max distance");
    EXPECT_EQ(distance->value, 10);
    distance->setValue(5);
    distance->decrement();
    // The range runs from 5 up to but excluding 30, so a step below 5 lands on 29.
    EXPECT_EQ(distance->value, 29);
    distance->increment();
    EXPECT_EQ(distance->value, 5);
    registerRendererOptions();
}

TEST(RenderOptions, SitesShareTheRecordOfTheirPath)
{
    registerRendererOptions();
    // Pointers are compared, so a second record under the same path would fail even with equal
    // values.
    EXPECT_EQ(g_optionDebug, findDebugOption("render/winpc/debug"));
    EXPECT_EQ(g_optionDebug->value, 1);
    EXPECT_EQ(g_optionPasses[4], findDebugOption("render/pass/5 transparent glow"));
    EXPECT_EQ(g_optionShadowDirection[0]->minimum, -100);
    EXPECT_EQ(g_clearColours[1][3], 1.0f);
}

} // namespace
