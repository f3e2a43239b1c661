/*
 * Checks the display settings as plain data, with no device: a key picks a row of the video
 * standard table, init takes its values, configure also settles letterbox and widescreen, and the
 * setters keep the dependent heights in step.
 */
#include "render/DisplaySettings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DisplaySettings, KeysOutsideTheTableAreNtsc)
{
    // Key 10 is still a row and 11 is not, so the upper edge of the table is covered.
    for (u32 key : {0u, 1u, 11u, 1000u}) {
        DisplaySettings settings;
        settings.init(key);
        EXPECT_STREQ(settings.standard->name, "NTSC") << key;
        EXPECT_EQ(settings.bufferWidth, 640u);
        EXPECT_EQ(settings.visibleHeight, 480u);
    }
    EXPECT_STREQ(DisplaySettings::standardName(3), "PAL");
    EXPECT_STREQ(DisplaySettings::standardName(10), "DTV 1080i");
}

struct ConfigureCase {
    u32 key;
    bool letterbox;
    bool widescreen;
    u32 visibleHeight;
    f32 aspect[2];
    u8 widescreenFlag;
    u8 letterboxFlag;
};

// Letterbox and widescreen exclude each other and widescreen is applied last.
const ConfigureCase kConfigureCases[] = {
    {10, true, true, 1080, {17280, 17280}, 1, 0}, {3, true, false, 432, {2304, 1920}, 0, 1},
    {3, false, false, 576, {2304, 1920}, 0, 0},   {8, false, true, 480, {7680, 7677}, 1, 0},
    {9, false, false, 720, {2880, 3840}, 0, 0}, // 720p is widescreen by default; clearing takes 4:3
    {1, false, true, 480, {7680, 5760}, 1, 0},
};

class DisplaySettingsConfigure : public testing::TestWithParam<ConfigureCase> {};

TEST_P(DisplaySettingsConfigure, GivesTheVisibleHeightAndAspect)
{
    const ConfigureCase& c = GetParam();
    DisplaySettings settings;
    settings.configure(c.key, c.letterbox, c.widescreen);
    // Letterboxing leaves three quarters of the height: key 3 shows 576 lines without it and 432
    // with it.
    EXPECT_EQ(settings.visibleHeight, c.visibleHeight);
    EXPECT_EQ(settings.aspect[0], c.aspect[0]);
    EXPECT_EQ(settings.aspect[1], c.aspect[1]);
    EXPECT_EQ(settings.widescreen, c.widescreenFlag);
    EXPECT_EQ(settings.letterbox, c.letterboxFlag);
}

INSTANTIATE_TEST_SUITE_P(Table, DisplaySettingsConfigure, testing::ValuesIn(kConfigureCases));

TEST(DisplaySettings, InitTakesTheRowAndTheWidescreenPairForWidescreenRows)
{
    DisplaySettings settings;
    settings.init(9);
    EXPECT_EQ(settings.width, 1280u);
    EXPECT_EQ(settings.letterboxHeight, 540u);
    EXPECT_EQ(settings.code, 6u);
    // The widescreen value: the same key configured without widescreen gives 2880 in the table
    // above.
    EXPECT_EQ(settings.aspect[0], 11520.0f);
    EXPECT_EQ(settings.interlaced, 0);
    EXPECT_EQ(settings.lastWord, 1u);
}

TEST(DisplaySettings, HeightCarriesTheLetterboxHeightAndWidthTheBufferWidth)
{
    DisplaySettings settings;
    settings.setHeight(600);
    EXPECT_EQ(settings.letterboxHeight, 450u);
    EXPECT_EQ(settings.visibleHeight, 600u);
    // The height is set again after the flag, and the visible height is then the letterbox one:
    // 600 * 3 / 4 = 450, and 768 * 3 / 4 = 576 after setSize.
    settings.setLetterbox(true);
    settings.setHeight(600);
    EXPECT_EQ(settings.visibleHeight, 450u);
    settings.setSize(1024, 768);
    EXPECT_EQ(settings.bufferWidth, 1024u);
    EXPECT_EQ(settings.width, 1024u);
    EXPECT_EQ(settings.visibleHeight, 576u);
}

TEST(DisplaySettings, OnlyTheSixthApplicationFlagStartsSet)
{
    DisplaySettings settings;
    // Flags are counted from 1, not from 0.
    for (int flag = 1; flag <= 8; ++flag)
        EXPECT_EQ(settings.appFlag(flag), flag == 6) << flag;
}

} // namespace
