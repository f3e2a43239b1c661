/*
 * Starts the renderer on a headless adapter with chosen modes and checks which resolutions it
 * offers and what it does when none fits. Adapter, message box hook and settings must be ready
 * before startRenderer, because the modes are listed and the question is asked during that call.
 * Adapter and hook are global, so tests that stay in this process put them back; those that end
 * the program run in a child process.
 */
#include "tests/render/RenderFixture.h"

#include "app/Application.h"
#include "platform/gfx/Gpu.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace gfx;

// Order and repeats are kept, so sorting and removing duplicates is left to the code under test.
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
    // Goes to stderr because the death tests match their pattern against it; caption and text
    // stand on lines of their own, hence the line break in the pattern.
    std::fprintf(stderr, "%s\n%s\n", caption, text);
    return (flags & win::MB_YESNO) ? win::IDNO : win::IDOK;
}

// A headless screen of these modes and a desktop of no size: nothing is offered scaled.
void screenWithoutDesktop(std::initializer_list<std::pair<u32, u32>> sizes)
{
    gpu::resetHeadlessAdapter();
    gpu::headlessAdapter().modes = modes(sizes);
    gpu::headlessAdapter().desktop = {0, 0, 60, gpu::FMT_X8R8G8B8};
}

TEST(DisplayModes, OnlyTheAllowedModesAreListedOnceInAscendingOrder)
{
    // Seven entries become four: 720 x 480 and 1280 x 720 are not allowed sizes, and the second
    // 1024 x 768 is dropped.
    screenWithoutDesktop({{1024, 768}, {640, 480}, {720, 480}, {1280, 720}, {1024, 768}, {1600, 1200}, {800, 600}});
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
    screenWithoutDesktop({{720, 480}, {1280, 720}});
    win::setMessageBoxHook(answerYes);
    testApplication().language = 3;
    DisplaySettings settings; // full screen asked for
    startRenderer(settings);
    EXPECT_EQ(g_caption, "Keine unterstützte Bildschirmauflösung gefunden!");
    // Yes turns the full-screen request into a window, in the device and in the stored settings,
    // and five sizes are offered although the screen lists no allowed one.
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

int g_boxes = 0;
// Counts boxes and answers No, which ends the program when the resolution question is asked, so an
// unexpected question could not pass unnoticed.
int countBox(const char*, const char*, std::uint32_t)
{
    ++g_boxes;
    return win::IDNO;
}

// A single-mode screen that has none of the game's resolutions: the game's five come scaled on a
// full-screen window at the desktop's size, and the game starts full screen without a question.
TEST(DisplayModes, ASingleModeScreenOffersEveryAllowedModeScaledWithoutTheQuestion)
{
    gpu::resetHeadlessAdapter();
    gpu::headlessAdapter().modes = modes({{1280, 800}});
    gpu::headlessAdapter().desktop = {1280, 800, 60, gpu::FMT_X8R8G8B8};
    g_boxes = 0;
    win::setMessageBoxHook(countBox);
    DisplaySettings settings; // full screen asked for
    settings.setSize(800, 600);
    startRenderer(settings);
    // Taken out right after the start, since a failing ASSERT below returns early and would leave
    // it installed.
    win::setMessageBoxHook(nullptr);
    EXPECT_EQ(g_boxes, 0);
    EXPECT_FALSE(g_device->windowed);
    EXPECT_FALSE(g_displaySettings.appFlag(kAppFlagWindowed));
    ASSERT_EQ(g_device->displayModeCount(), 5u);
    for (u32 i = 0; i < 5; ++i) {
        EXPECT_EQ(getDisplayMode(s32(i)).width, kAllowedDisplayModes[i][0]);
        EXPECT_EQ(getDisplayMode(s32(i)).height, kAllowedDisplayModes[i][1]);
    }
    ASSERT_NE(g_gpuDevice, nullptr);
    EXPECT_EQ(g_device->backBufferDesc.width, 800u) << "the back buffer keeps the resolution";
    EXPECT_EQ(g_device->backBufferDesc.height, 600u);
    stopRenderer();
    gpu::resetHeadlessAdapter();
}

TEST(DisplayModesDeathTest, ANoToTheWindowQuestionEndsTheProgram)
{
    // Windowed settings do not avoid the question. The pattern wants the question's caption first
    // and the final message after it.
    EXPECT_EXIT(
        {
            screenWithoutDesktop({{720, 480}});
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
