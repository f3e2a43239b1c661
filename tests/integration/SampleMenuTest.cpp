// The sample level's welcome dialog, end to end: the program on the built sample data, headless,
// counting frames. The dialog opens as play begins (about frame 390), slides in for a second and
// is popped by the level's three-second timer when nobody has closed it (about frame 570).
#include "input/PadState.h"
#include "tests/support/InputRecording.h"
#include "tests/support/Program.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tga.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

void linkSampleData()
{
    for (const fs::directory_entry& entry : fs::directory_iterator(BROLKHAVEN_SAMPLE_BUILD))
        fs::create_symlink(entry.path(), entry.path().filename());
}

int near(u32 p, int r, int g, int b, int tolerance)
{
    return std::abs(red(p) - r) <= tolerance && std::abs(green(p) - g) <= tolerance &&
           std::abs(blue(p) - b) <= tolerance;
}

// The panel's teal inside its gold frame, in the 800 x 600 frame.
int panelTexels(const TgaImage& frame)
{
    return frame.count(200, 130, 400, 330, [](u32 p) { return near(p, 0x10, 0x50, 0x5A, 12); });
}

// The two labels' rows: "Talk to the keeper" above "Close", each in the middle third of the frame.
constexpr int kFirstLabelY = 325, kSecondLabelY = 372, kLabelRows = 36;
bool isSelectedGold(u32 p)
{
    return near(p, 255, 191, 26, 40);
}
bool isLabelBlue(u32 p)
{
    return near(p, 179, 217, 255, 40);
}

TEST(SampleMenu, ARunEndingWhileTheDialogIsUpShowsThePanelAndBothLabels)
{
    TempDir dir;
    linkSampleData();
    const int exitCode = runProgram(
        BROLKHAVEN_PROGRAM, {"-headless", "-frames", "480", "-capture", "frame.tga", "levels/sample"});
    EXPECT_EQ(exitCode, 0) << readWholeFile("stdout.txt");
    const std::string printed = readWholeFile("stdout.txt");
    EXPECT_NE(printed.find("sample: menu selects 0\n"), std::string::npos) << printed;

    const TgaImage frame = readTga("frame.tga");
    ASSERT_EQ(frame.width, 800);
    EXPECT_GT(panelTexels(frame), 40000) << "the panel behind the dialog";
    EXPECT_GT(frame.count(230, kFirstLabelY, 340, kLabelRows, isSelectedGold), 300)
        << "the first label, selected";
    EXPECT_EQ(frame.count(230, kFirstLabelY, 340, kLabelRows, isLabelBlue), 0);
    EXPECT_GT(frame.count(330, kSecondLabelY, 140, kLabelRows, isLabelBlue), 150) << "the second label";
    EXPECT_EQ(frame.count(330, kSecondLabelY, 140, kLabelRows, isSelectedGold), 0);
}

// The stick held down from the start moves the selection to "Close" as soon as the dialog takes
// input; Space (Accept) then chooses it, which closes the dialog before the timer would.
TEST(SampleMenu, TheStickDownThenAcceptChoosesCloseAndTheDialogGoes)
{
    TempDir dir;
    linkSampleData();
    std::string recording = padRecording(495, 0.0f, -1.0f, -1);
    recording += padRecording(5, 0.0f, 0.0f, -1);
    recording += padRecording(6, 0.0f, 0.0f, PAD_X);
    recording += padRecording(100, 0.0f, 0.0f, -1);
    writeWholeFile("choose.rec", recording);
    const int exitCode =
        runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", "560", "-capture", "frame.tga", "-playback",
                                        "choose.rec", "levels/sample"});
    EXPECT_EQ(exitCode, 0) << readWholeFile("stdout.txt");
    const std::string printed = readWholeFile("stdout.txt");
    const size_t selects = printed.find("sample: menu selects 1\n");
    const size_t chose = printed.find("sample: chose Close\n");
    const size_t closed = printed.find("sample: the welcome dialog closed\n");
    ASSERT_NE(selects, std::string::npos) << printed;
    ASSERT_NE(chose, std::string::npos) << printed;
    ASSERT_NE(closed, std::string::npos) << printed;
    EXPECT_LT(selects, chose);
    EXPECT_LT(chose, closed);
    EXPECT_EQ(printed.find("sample: chose Talk to the keeper"), std::string::npos) << printed;

    const TgaImage frame = readTga("frame.tga");
    ASSERT_EQ(frame.width, 800);
    EXPECT_LT(panelTexels(frame), 100) << "no panel once it closed";
}

} // namespace
