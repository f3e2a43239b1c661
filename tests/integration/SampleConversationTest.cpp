// The sample level's conversation with the keeper, end to end: the program on the built sample
// data, headless, counting frames. Accept on the welcome dialog's first button starts it; each
// answer is two presses of Accept (input 3), the first showing the chosen response alone.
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

namespace {

namespace fs = std::filesystem;

void linkSampleData()
{
    for (const fs::directory_entry& entry : fs::directory_iterator(BROLKHAVEN_SAMPLE_BUILD))
        fs::create_symlink(entry.path(), entry.path().filename());
}

// Accept held for six frames as a pad reports it: down from the first frame on, its previous
// value and its latch set from the second, so that it is one press.
std::string heldAccept()
{
    std::string bytes = padRecording(6, 0.0f, 0.0f, PAD_X);
    for (size_t frame = 1; frame < 6; ++frame) {
        InputRecordFrame record;
        std::memcpy(&record, bytes.data() + frame * sizeof record, sizeof record);
        record.previous[PAD_X] = 1.0f;
        record.latch[PAD_X] = 1;
        std::memcpy(bytes.data() + frame * sizeof record, &record, sizeof record);
    }
    return bytes;
}

// Idle until the dialog takes input (about frame 495), Accept on its first button, then `answers`
// times two Accepts, the first showing the chosen response alone and the second answering.
std::string keeperRecording(int answers)
{
    std::string recording = padRecording(500, 0.0f, 0.0f, -1);
    recording += heldAccept();
    for (int press = 0; press < 2 * answers; ++press) {
        recording += padRecording(20, 0.0f, 0.0f, -1);
        recording += heldAccept();
    }
    recording += padRecording(200, 0.0f, 0.0f, -1);
    return recording;
}

bool isText(u32 p)
{
    return red(p) > 200 && green(p) > 200 && blue(p) > 200;
}

TEST(SampleConversation, TheKeepersAnswersArePrintedInOrder)
{
    TempDir dir;
    linkSampleData();
    writeWholeFile("keeper.rec", keeperRecording(2));
    const int exitCode =
        runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", "680", "-capture", "frame.tga", "-playback",
                                        "keeper.rec", "levels/sample"});
    EXPECT_EQ(exitCode, 0) << readWholeFile("stdout.txt");
    const std::string printed = readWholeFile("stdout.txt");
    const size_t talk = printed.find("sample: chose Talk to the keeper\n");
    const size_t asked = printed.find("sample: asked the keeper about the yard\n");
    const size_t thanked = printed.find("sample: thanked the keeper\n");
    ASSERT_NE(talk, std::string::npos) << printed;
    ASSERT_NE(asked, std::string::npos) << printed;
    ASSERT_NE(thanked, std::string::npos) << printed;
    EXPECT_LT(talk, asked);
    EXPECT_LT(asked, thanked);
    EXPECT_EQ(printed.find("sample: said farewell"), std::string::npos) << printed;
}

TEST(SampleConversation, TheFirstStatementShowsWithItsVisibleResponses)
{
    TempDir dir;
    linkSampleData();
    writeWholeFile("keeper.rec", keeperRecording(0));
    const int exitCode =
        runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", "600", "-capture", "frame.tga", "-playback",
                                        "keeper.rec", "levels/sample"});
    EXPECT_EQ(exitCode, 0) << readWholeFile("stdout.txt");
    const TgaImage frame = readTga("frame.tga");
    ASSERT_EQ(frame.width, 800);
    // The print-text rows at scale 1.5, left of the level's own lines (which start at x 120): the
    // statement's pen 105 rows from the top, the two visible responses' 150 and 195, the cursor
    // on the first.
    EXPECT_GT(frame.count(40, 70, 75, 35, isText), 150) << "the keeper's first words";
    EXPECT_GT(frame.count(80, 115, 35, 35, isText), 100) << "the first visible response";
    EXPECT_GT(frame.count(80, 160, 35, 35, isText), 100) << "the second visible response";
    EXPECT_GT(frame.count(40, 115, 35, 35, isText), 50) << "the cursor";
    EXPECT_EQ(frame.count(40, 205, 75, 35, isText), 0) << "no third row: the hidden response takes none";
}

} // namespace
