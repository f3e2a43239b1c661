// The sample level's help box, the keeper's second words and the puppet show after them, end to
// end: the program on the built sample data, headless, counting frames. The help box types itself
// out as the level starts; Accept on the welcome dialog's first button starts the conversation,
// each answer is two presses of Accept (input 3), and the last answer leaves the level for the
// movie with its subtitles on.
#include "input/InputManager.h"
#include "input/PadState.h"
#include "tests/support/InputRecording.h"
#include "tests/support/Program.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tga.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void linkSampleData()
{
    for (const fs::directory_entry& entry : fs::directory_iterator(BROLKHAVEN_SAMPLE_BUILD))
        fs::create_symlink(entry.path(), entry.path().filename());
}

// Accept on the dialog once it takes input (about frame 495), then `answers` times two Accepts
// 26 frames apart, each held for six frames.
constexpr int kDialogAccept = 500;
constexpr int kPressSpacing = 26;

// The presses as a pad reports them: each frame's previous values those of the frame before, and
// a button's latch set while it stays down, so that a held button is one press.
std::string keeperRecording(int answers, int frames)
{
    std::vector<ButtonPress> presses = {{kDialogAccept, PAD_X, 6}};
    for (int press = 1; press <= 2 * answers; ++press)
        presses.push_back({kDialogAccept + press * kPressSpacing, PAD_X, 6});
    std::string bytes = buttonRecording(frames, presses);
    for (size_t at = 0; at + sizeof(InputRecordFrame) <= bytes.size(); at += sizeof(InputRecordFrame)) {
        InputRecordFrame record;
        std::memcpy(&record, bytes.data() + at, sizeof record);
        record.latch[PAD_X] = record.previous[PAD_X] > 0.0f ? 1 : 0;
        std::memcpy(bytes.data() + at, &record, sizeof record);
    }
    return bytes;
}

TgaImage captureAfter(int frames, int answers)
{
    writeWholeFile("keeper.rec", keeperRecording(answers, frames));
    const int exitCode =
        runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", std::to_string(frames), "-capture", "frame.tga",
                                        "-playback", "keeper.rec", "levels/sample"});
    EXPECT_EQ(exitCode, 0) << readWholeFile("stdout.txt");
    return readTga("frame.tga");
}

// Each run in a folder of its own that holds the built sample data.
class SampleStory : public ::testing::Test {
protected:
    void SetUp() override { linkSampleData(); }
    TempDir dir;
};

bool isWhite(u32 p)
{
    return red(p) > 200 && green(p) > 200 && blue(p) > 200;
}

TEST_F(SampleStory, TheHelpBoxTypesItsRedTaggedNameOverItsFrame)
{
    const TgaImage frame = captureAfter(600, 0);
    ASSERT_EQ(frame.width, 800);
    // The box lies low on the screen, 190 pixels below the middle: its slate background, its
    // stone edge, and over the background the red name its colour tag gives.
    const auto slate = [](u32 p) { return red(p) < 60 && green(p) < 70 && blue(p) > red(p) && blue(p) < 80; };
    const auto stone = [](u32 p) { return red(p) > 120 && red(p) < 160 && red(p) > blue(p) + 10; };
    const auto red_ = [](u32 p) { return red(p) > 180 && green(p) < 90 && blue(p) < 90; };
    EXPECT_GT(frame.count(150, 530, 400, 40, slate), 8000) << "the box's background";
    EXPECT_GT(frame.count(90, 480, 620, 12, stone), 2000) << "the frame's top edge";
    EXPECT_GT(frame.count(105, 495, 170, 35, red_), 150) << "the red-tagged name";
}

TEST_F(SampleStory, TheHelpBoxIsGoneAfterItsFourSeconds)
{
    const TgaImage frame = captureAfter(800, 0);
    ASSERT_EQ(frame.width, 800);
    const auto red_ = [](u32 p) { return red(p) > 180 && green(p) < 90 && blue(p) < 90; };
    EXPECT_EQ(frame.count(105, 495, 170, 35, red_), 0);
}

TEST_F(SampleStory, TheSecondStatementShowsWithItsOneResponse)
{
    // The first answer (the second and third presses) leads on to the yard.
    const TgaImage frame = captureAfter(570, 1);
    ASSERT_EQ(frame.width, 800);
    // The print-text rows at scale 1.5: the statement's pen 105 rows from the top, reaching well
    // past where the first statement ends, its one response's 150, the cursor on it.
    EXPECT_GT(frame.count(450, 70, 300, 35, isWhite), 400) << "the keeper's second words";
    EXPECT_GT(frame.count(80, 115, 300, 35, isWhite), 600) << "the response";
    EXPECT_GT(frame.count(40, 115, 35, 35, isWhite), 50) << "the cursor";
    // Left of the level's title, which the HUD shows from x 256 on in the level's first four
    // seconds.
    EXPECT_EQ(frame.count(40, 160, 210, 35, isWhite), 0) << "no second response";
}

TEST_F(SampleStory, ThePuppetShowPlaysWithItsWhiteSubtitleLowOnTheScreen)
{
    const TgaImage frame = captureAfter(700, 2);
    ASSERT_EQ(frame.width, 800);
    const std::string printed = readWholeFile("stdout.txt");
    EXPECT_NE(printed.find("sample: thanked the keeper\n"), std::string::npos) << printed;
    // The movie fills the screen: its blue sky above, the curtains at both sides.
    const auto sky = [](u32 p) { return blue(p) > 110 && red(p) < 60 && green(p) < 80; };
    const auto curtain = [](u32 p) { return red(p) > 90 && green(p) < 40 && blue(p) < 50; };
    EXPECT_GT(frame.count(200, 50, 400, 200, sky), 70000) << "the sky";
    EXPECT_GT(frame.count(0, 50, 60, 200, curtain), 10000) << "the left curtain";
    // The first subtitle's one line, white, centred in the lowest fifth; nothing white above.
    EXPECT_GT(frame.count(150, 470, 500, 50, isWhite), 1000) << "the subtitle";
    EXPECT_EQ(frame.count(0, 0, 800, 400, isWhite), 0) << "the subtitle only low on the screen";
}

TEST_F(SampleStory, AfterThePuppetShowTheLevelStartsAgain)
{
    // Past the movie's four seconds: the level list leads from the movie back to the level. The
    // movie's sound track is closed with it, before the program's exit.
    writeWholeFile("keeper.rec", keeperRecording(2, 1000));
    const int exitCode = runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", "1000", "-playback", "keeper.rec",
                                                         "levels/sample"});
    const std::string printed = readWholeFile("stdout.txt");
    EXPECT_EQ(exitCode, 0) << printed;
    const size_t thanked = printed.find("sample: thanked the keeper\n");
    const size_t movie = printed.find("GameFlow: entered \"movie\"\n");
    ASSERT_NE(thanked, std::string::npos) << printed;
    ASSERT_NE(movie, std::string::npos) << printed;
    EXPECT_LT(thanked, movie);
    EXPECT_NE(printed.find("sample: the level-start thread woke\n", movie), std::string::npos) << printed;
}

} // namespace
