#include "tests/render/RenderFixture.h"

#include "app/Application.h"
#include "platform/gfx/Gpu.h"
#include "platform/window/Window.h"
#include "render/DeviceStubs.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace gfx;

std::vector<gpu::DisplayMode> modes(std::initializer_list<std::pair<u32, u32>> sizes)
{
    std::vector<gpu::DisplayMode> out;
    for (const auto& size : sizes)
        out.push_back({size.first, size.second, 60, gpu::FMT_X8R8G8B8});
    return out;
}

DisplaySettings windowed()
{
    DisplaySettings settings;
    settings.setAppFlag(kAppFlagWindowed, true);
    return settings;
}

std::string g_caption;
int answerYes(const char* text, const char* caption, std::uint32_t flags)
{
    g_caption = caption;
    std::fprintf(stderr, "%s\n%s\n", caption, text);
    return (flags & win::MB_YESNO) ? win::IDYES : win::IDOK;
}
int answerNo(const char* text, const char* caption, std::uint32_t flags)
{
    std::fprintf(stderr, "%s\n%s\n", caption, text);
    return (flags & win::MB_YESNO) ? win::IDNO : win::IDOK;
}

TEST(DisplayModes, OnlyTheAllowedModesAreListedOnceInAscendingOrder)
{
    gpu::resetHeadlessAdapter();
    gpu::headlessAdapter().modes =
        modes({{1024, 768}, {640, 480}, {720, 480}, {1280, 720}, {1024, 768}, {1600, 1200}, {800, 600}});
    startRenderer(windowed());
    ASSERT_EQ(g_device->displayModeCount(), 4u);
    const u32 expected[4][2] = {{640, 480}, {800, 600}, {1024, 768}, {1600, 1200}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(getDisplayMode(i).width, expected[i][0]);
        EXPECT_EQ(getDisplayMode(i).height, expected[i][1]);
        EXPECT_EQ(getDisplayMode(i).standardAspect, 1);
    }
    EXPECT_EQ(getDisplayMode(9).width, 1600u); // past the end: the last one
    EXPECT_EQ(getDisplayMode(-1).width, 640u); // before the start: the first one
    stopRenderer();
    gpu::resetHeadlessAdapter();
}

TEST(DisplayModes, WithoutAnAllowedModeThePlayerIsAskedInTheGamesLanguage)
{
    gpu::resetHeadlessAdapter();
    gpu::headlessAdapter().modes = modes({{720, 480}, {1280, 720}});
    win::setMessageBoxHook(answerYes);
    testApplication().language = 3;
    DisplaySettings settings; // full screen asked for
    startRenderer(settings);
    EXPECT_EQ(g_caption, "Keine unterstützte Bildschirmauflösung gefunden!");
    EXPECT_TRUE(g_device->windowed);
    EXPECT_TRUE(g_displaySettings.appFlag(kAppFlagWindowed));
    EXPECT_EQ(g_device->displayModeCount(), 5u);
    EXPECT_EQ(getDisplayMode(4).width, 1600u);
    EXPECT_NE(g_gpuDevice, nullptr);
    stopRenderer();
    win::setMessageBoxHook(nullptr);
    testApplication();
    gpu::resetHeadlessAdapter();
}

TEST(DisplayModesDeathTest, ANoToTheWindowQuestionEndsTheProgram)
{
    EXPECT_EXIT(
        {
            gpu::resetHeadlessAdapter();
            gpu::headlessAdapter().modes = modes({{720, 480}});
            win::setMessageBoxHook(answerNo);
            startRenderer(windowed());
        },
        testing::ExitedWithCode(0),
        "No Supported Video Modes Found!(.|\n)*Cannot find a compatible display mode.");
}

TEST(DisplayModesDeathTest, AnUnusableBackBufferFormatEndsTheProgram)
{
    EXPECT_EXIT(
        {
            gpu::resetHeadlessAdapter();
            gpu::headlessAdapter().deviceTypes = false;
            startRenderer(windowed());
        },
        testing::ExitedWithCode(0), "Cannot find a compatible display mode.");
}

} // namespace
