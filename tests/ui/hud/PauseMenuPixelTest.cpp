// The pause menu in pixels over a grey frame: the dim, the title between its mirrored flourishes,
// the entries with the selected one highlighted, and the quest scroll with a done quest ticked and
// struck through, on the 640 x 480 headless target.
#include "ui/hud/PauseMenu.h"

#include "tests/ui/hud/OverlayPixelFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr u32 kRed = 0xFFFF0000;
constexpr u32 kBlue = 0xFF0000FF;
constexpr u32 kGreen = 0xFF00FF00;
constexpr u32 kTan = 0xFFD2B48C;
constexpr u32 kWhite = 0xFFFFFFFF;
constexpr u32 kBlack = 0xFF000000;
constexpr u32 kDim = 0xFF202020;       // black at 0.75 over the grey
constexpr u32 kTitle = 0xFFF5AD4A;     // (0.96, 0.68, 0.29)
constexpr u32 kSelected = 0xFF45E345;  // (0.27, 0.89, 0.27)
constexpr u32 kHeading = 0xFF331A33;   // (0.2, 0.1, 0.2)
constexpr u32 kStruckTan = 0xFF9E8769; // black at 0.25 over the tan

// Baselines in pixels: entries at y 0.2, 0.28 and 0.36; quest rows from 0.5905, 0.065 apart.
constexpr f32 kEntryRows[3] = {96.0f, 134.4f, 172.8f};
f32 questRow(int i)
{
    return (0.5905f + 0.065f * f32(i)) * 480.0f;
}
const char* const kQuests[3] = {"Ring the bell", "Find the key", "Open the gate"};

class PauseMenuPixelTest : public OverlayPixelTest {
protected:
    void SetUp() override
    {
        OverlayPixelTest::SetUp();
        ASSERT_EQ(runScript(g_luaState, R"(dialogueLines = { sec_menus = {
            menus_39 = { text = "Story paused" }, menus_40 = { text = "Quests" },
            menus_41 = { text = "Quit" }, menus_42 = { text = "Resume" }, menus_304 = { text = "Restart" } } })"),
                  "");
        PauseMenuHost& host = pauseMenuHost();
        host = PauseMenuHost{};
        host.questPlace = [](s32& world, s32& level) {
            world = 1;
            level = 2;
        };
        host.questCount = [](s32, s32) { return 3; };
        host.questSavedDone = [](s32, s32, s32 i) { return i == 1; };
        host.questTexts = [](s32 i, std::string& quest, std::string& marker) {
            quest = kQuests[i];
            marker = std::to_string(i + 1) + ".";
        };
        menu().reset();
        menu().openMenu(); // takes the default font: the block font
        menu().flourish = leftRight(0, kRed, kBlue);
        menu().scrollSide = menu().scrollMiddle = solid(1, kTan);
        menu().questCheck = solid(2, kGreen);
        menu().fade = 1.0f;
        pauseMenuState::pointerOffEntries = true; // no pointer over the entries
    }
    void TearDown() override
    {
        menu().reset();
        pauseMenuHost() = PauseMenuHost{};
        pauseMenuState::pointerOffEntries = false;
        OverlayPixelTest::TearDown();
    }

    static PauseMenu& menu() { return PauseMenu::instance(); }
    // The ink of one colour on the text line whose baseline is at row y.
    Ink line(u32 colour, f32 y, int x0 = 0, int x1 = 639) const
    {
        return ink(colour, x0, int(y) - 10, x1, int(y) + 3);
    }
};

TEST_F(PauseMenuPixelTest, TheDimCoversTheFrameUnderTheTitleBetweenItsMirroredFlourishes)
{
    menu().draw();
    capture();
    EXPECT_TRUE(colourNear(pixel(10, 240), kDim));
    EXPECT_TRUE(colourNear(pixel(630, 470), kDim));
    // Flourishes at x 0.383 and 0.617, y 0.095, half width 0.117: the left one mirrored, so the
    // texture's red half faces the title on both sides.
    EXPECT_TRUE(colourNear(pixel(208, 35), kBlue, 8));
    EXPECT_TRUE(colourNear(pixel(282, 35), kRed, 8));
    EXPECT_TRUE(colourNear(pixel(358, 35), kRed, 8));
    EXPECT_TRUE(colourNear(pixel(432, 35), kBlue, 8));
    EXPECT_TRUE(colourNear(pixel(160, 35), kDim)) << "left of the flourishes";
    // "Story paused" centred on x 0.5 on the baseline y 0.114.
    const Ink title = line(kTitle, 0.114f * 480.0f);
    ASSERT_GT(title.count, 0);
    EXPECT_NEAR(title.centreX(), 320, 3);
    EXPECT_NEAR(title.right - title.left, 12 * 12 - 6, 6); // twelve glyphs at scale 1.2
}

TEST_F(PauseMenuPixelTest, TheSelectedEntryIsDrawnGreenAndTheOthersWhite)
{
    for (s32 selected = 0; selected < 3; ++selected) {
        clearGrey();
        menu().mainSelection = selected;
        menu().draw();
        capture();
        // Centred on x 320, less the two pixels a unit of scale that the glyphs' ink sits left of
        // their advance.
        for (int entry = 0; entry < 3; ++entry) {
            const Ink green = line(kSelected, kEntryRows[entry]);
            const Ink white = line(kWhite, kEntryRows[entry]);
            if (entry == selected) {
                EXPECT_GT(green.count, 0) << selected;
                EXPECT_EQ(white.count, 0) << selected;
                EXPECT_NEAR(green.centreX(), 317, 2) << selected;
            } else {
                EXPECT_EQ(green.count, 0) << selected << " " << entry;
                EXPECT_GT(white.count, 0) << selected << " " << entry;
                EXPECT_NEAR(white.centreX(), 318, 2) << selected << " " << entry;
            }
        }
    }
}

TEST_F(PauseMenuPixelTest, TheQuestScrollTicksAndStrikesTheDoneQuestAndNumbersTheOthers)
{
    menu().draw();
    capture();
    // The scroll: sides at x 0.128 and 0.872, three middles between, y 0.659 +- 0.279.
    EXPECT_TRUE(colourNear(pixel(60, 420), kTan));
    EXPECT_TRUE(colourNear(pixel(320, 420), kTan));
    EXPECT_TRUE(colourNear(pixel(580, 420), kTan));
    EXPECT_TRUE(colourNear(pixel(320, 470), kDim)) << "below the scroll";
    const Ink heading = line(kHeading, 0.495f * 480.0f);
    ASSERT_GT(heading.count, 0);
    EXPECT_NEAR(heading.centreX(), 320, 3);

    for (int i = 0; i < 3; ++i) {
        const f32 row = questRow(i);
        // The quest's text from x 0.25 (pixel 160) at scale 0.6: six pixels a character.
        const Ink text = line(kBlack, row, 150, 400);
        ASSERT_GT(text.count, 0) << i;
        EXPECT_NEAR(text.left, 160, 2) << i;
        EXPECT_NEAR(text.right, 160 + 6 * int(std::string(kQuests[i]).size()) - 3, 2) << i;
        const Ink marker = line(kBlack, row, 90, 101);
        const Ink tick = ink(kGreen, 90, int(row) - 8, 140, int(row) - 2);
        if (i != 1) {
            EXPECT_GT(marker.count, 0) << "an open quest has its number, " << i;
            EXPECT_EQ(tick.count, 0) << i;
            continue;
        }
        // Done: the tick at (0.18, row - 0.01) over the number's place, and the line through the
        // text reaching 0.0075 of the width (4.8 pixels) past its end.
        EXPECT_EQ(marker.count, 0);
        ASSERT_GT(tick.count, 0);
        EXPECT_NEAR(tick.centreX(), 115, 2);
        const Ink struck = ink(kStruckTan, text.right + 1, int(row) - 8, text.right + 8, int(row));
        EXPECT_GT(struck.count, 0) << "the line through the done quest";
        EXPECT_GE(struck.right, text.right + 4);
        EXPECT_EQ(ink(kStruckTan, 150, int(questRow(0)) - 8, 400, int(questRow(0))).count, 0)
            << "no line through an open quest";
    }
}

} // namespace
