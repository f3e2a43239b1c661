// The story HUD in pixels: the gauge in the top-left corner, the counters in the top right, a quest
// message at the top, the button prompt at the bottom left and the help line across the top, each
// drawn with art of its own colour on the 640 x 480 headless target.
#include "ui/hud/Hud.h"

#include "combat/CombatAttackData.h"
#include "combat/CombatTarget.h"
#include "combat/StyleMeter.h"
#include "tests/ui/hud/OverlayPixelFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr u32 kClear = 0x00000000;
constexpr u32 kRed = 0xFFFF0000;
constexpr u32 kBlue = 0xFF0000FF;
constexpr u32 kGreen = 0xFF00FF00;
constexpr u32 kYellow = 0xFFFFFF00;
constexpr u32 kCyan = 0xFF00FFFF;
constexpr u32 kMagenta = 0xFFFF00FF;
constexpr u32 kOrange = 0xFFFF8000;
constexpr u32 kPurple = 0xFF8000FF;
constexpr u32 kWhite = 0xFFFFFFFF;
constexpr u32 kBlack = 0xFF000000;
constexpr u32 kGold = 0xFFE6CC80;       // (0.9, 0.8, 0.5)
constexpr u32 kHelpYellow = 0xFFFFFF80; // (1, 1, 0.5)
constexpr u32 kHelpBand = 0xFF333333;   // black at 0.6 over the grey
constexpr u32 kTeal = 0xFF40C0A0;

HudFrameInputs frameInputs;
void answerInputs(HudFrameInputs& in)
{
    in = frameInputs;
}

class HudPixelTest : public OverlayPixelTest {
protected:
    void SetUp() override
    {
        OverlayPixelTest::SetUp();
        ASSERT_EQ(runScript(g_luaState, R"(dialogueLines = {
            sec_menus = { menus_24 = { text = "Open" }, menus_311 = { text = "Now entering" },
                          loc_yard = { text = "The Old Yard" } },
            sec_levellist = { title_yard = { text = "Keeper of the Yard" } },
            sec_sample = { help_jump = { text = "Press <X> to jump" } } })"),
                  "");
        frameInputs = HudFrameInputs{};
        frameInputs.frameTime = 1.0f / 60.0f;
        frameInputs.levelPath = "levels/sample";
        hudHost::setFrameInputs(answerInputs);
        ASSERT_TRUE(hud.load());
        // Art nobody looks at is transparent, so only the elements under test leave colour.
        gfx::TextureRecord* clear = solid(0, kClear);
        for (gfx::TextureRecord*& t : hud.textures)
            t = clear;
        hud.textures[kHudMeterFill] = solid(1, kRed);
        hud.textures[kHudMeterBase] = solid(2, kBlue);
        hud.textures[kHudCoinIcon] = solid(3, kGreen);
        hud.textures[kHudPickupIconFirst + 3] = solid(4, kYellow); // the key
        hud.textures[kHudSquare] = solid(5, kCyan);
        hud.textures[kHudCross] = solid(6, kMagenta);
        hud.textures[kHudQuestIconFirst] = solid(7, kOrange);
        hud.textures[kHudCamera3x] = solid(8, kPurple);
        hud.bodyFont = hud.titleFont = font.font();
    }
    void TearDown() override
    {
        hud.unload();
        hudHost::setFrameInputs(nullptr);
        OverlayPixelTest::TearDown();
    }

    // The player holds `dust` of a power level of 100, and the gauge was just poked.
    void gaugeAt(f32 dust)
    {
        frameInputs.hasPlayer = true;
        frameInputs.powerLevelOneDust = 100.0f;
        frameInputs.dustMeter = dust;
        hud.meterShown = dust;
        hud.meterTimer = 1.0f;
    }
    // The coin counter slid in with 1,234 coins, the key counter at 2 of 3 and the 3x camera icon.
    void countersShown()
    {
        frameInputs.coinTotal = 1234;
        hud.coinSlide = 1.0f;
        hud.setPuzzlePickupCounter(true, true, 3, "item_key", "", "", "");
        hud.pickupCount = 2;
        hud.pickupFade = 1.0f;
        frameInputs.cameraZoom = 0.5f;
        hud.cameraIconFade = 1.0f;
    }

    Hud hud;
};

// The gauge's centre (0.063, 0.0904) in pixels; its half size is 41.6 pixels both ways.
constexpr int kGaugeX = 40, kGaugeY = 43;

TEST_F(HudPixelTest, TheGaugeSweepsItsFillOverItsBaseInTheTopLeftCorner)
{
    struct Case {
        f32 dust;
        u32 upperLeft, lowerLeft, right;
    } cases[] = {
        {25.0f, kRed, kBlue, kBlue}, // a quarter turn from the top, counter-clockwise
        {50.0f, kRed, kRed, kBlue},
        {100.0f, kRed, kRed, kRed},
    };
    for (const Case& c : cases) {
        clearGrey();
        gaugeAt(c.dust);
        hud.draw();
        capture();
        EXPECT_TRUE(colourNear(pixel(kGaugeX - 20, kGaugeY - 20), c.upperLeft, 8)) << c.dust;
        EXPECT_TRUE(colourNear(pixel(kGaugeX - 20, kGaugeY + 20), c.lowerLeft, 8)) << c.dust;
        EXPECT_TRUE(colourNear(pixel(kGaugeX + 20, kGaugeY), c.right, 8)) << c.dust;
        EXPECT_EQ(pixel(kGaugeX, kGaugeY + 45), kOverlayGrey) << "below the gauge, " << c.dust;
        EXPECT_EQ(pixel(kGaugeX + 45, kGaugeY), kOverlayGrey) << "right of the gauge, " << c.dust;
    }
}

TEST_F(HudPixelTest, TheCountersSitTopRightAndTheCoinsMoveBelowThePuzzleCounter)
{
    countersShown();
    hud.draw();
    capture();
    // The key at (0.925, 0.075), the camera icon at (0.9, 0.9).
    EXPECT_TRUE(colourNear(at(0.925f, 0.075f), kYellow));
    EXPECT_TRUE(colourNear(at(0.9f, 0.9f), kPurple));
    // The coins 1.45 times as far down: icon centre y 1.45 x 0.23 - 0.12 = 0.2135.
    EXPECT_TRUE(colourNear(at(0.895f, 0.2135f), kGreen));
    EXPECT_EQ(ink(kGreen, 520, 0, 639, 70).count, 0) << "the coin icon clears the key";
    // "2 / 3" right-aligned on x 0.87 (pixel 556.8) about y 0.105; "1,234" right-aligned on x 0.85.
    const Ink count = ink(kGold, 400, 35, 639, 60);
    ASSERT_GT(count.count, 0);
    EXPECT_LE(count.right, 557);
    EXPECT_GE(count.right, 548);
    EXPECT_GE(count.left, 500);
    const Ink coins = ink(kGold, 400, 95, 639, 125);
    ASSERT_GT(coins.count, 0);
    EXPECT_LE(coins.right, 544);
    EXPECT_GE(coins.right, 536);

    // Without the puzzle counter the coins take its place at the top: icon centre y 0.11.
    clearGrey();
    hud.pickupFade = 0.0f;
    hud.draw();
    capture();
    EXPECT_TRUE(colourNear(at(0.895f, 0.11f), kGreen));
    EXPECT_EQ(ink(kYellow, 520, 0, 639, 130).count, 0);
    EXPECT_EQ(ink(kGreen, 520, 80, 639, 140).count, 0);
}

TEST_F(HudPixelTest, AQuestMessageShowsAtTheTopAndAPromptAtTheBottomLeft)
{
    hud.addMessage(HUD_MSG_QUEST_PRTROLLSS, 0, 1, 3, 0.0f);
    hud.update(1.0f); // fully in: the envelope holds from 0.5 s to 3 s
    hud.showButtonPrompt(3, nullptr, false, false);
    hud.promptFade = 1.0f;
    hud.promptPulsePhase = 0.0f;
    hud.draw();
    capture();
    // The quest icon at (0.56, 0.09), its "1 / 3" right-aligned on x 0.485 (pixel 310.4).
    EXPECT_TRUE(colourNear(at(0.56f, 0.09f), kOrange));
    const Ink progress = ink(kGold, 200, 30, 639, 60);
    ASSERT_GT(progress.count, 0);
    EXPECT_LE(progress.right, 311);
    EXPECT_GE(progress.right, 302);
    // The square at (0.05, 0.92), its text "Open" from x 0.1 (pixel 64) on the line y 0.94.
    EXPECT_TRUE(colourNear(at(0.05f, 0.92f), kCyan));
    const Ink text = ink(kWhite, 40, 400, 200, 479);
    ASSERT_GT(text.count, 0);
    EXPECT_GE(text.left, 64);
    EXPECT_LE(text.left, 66);
    EXPECT_LE(text.bottom, 452);
    EXPECT_GE(text.bottom, 446);
}

TEST_F(HudPixelTest, TheHelpLineBandsTheTopCentresItsTextAndIconAndHidesGaugeAndCoins)
{
    gaugeAt(50.0f);
    countersShown();
    hud.setHelpString("help_jump");
    hud.draw();
    capture();
    // The band: (0.5, 0.0525), half size (0.5, 0.041), the whole width from y 6 to 44.
    EXPECT_TRUE(colourNear(pixel(2, 10), kHelpBand));
    EXPECT_TRUE(colourNear(pixel(637, 40), kHelpBand));
    EXPECT_EQ(pixel(2, 48), kOverlayGrey);
    // "Press <X> to jump": the cross in place of its token between the two pieces, the whole
    // line centred on x 320.
    const Ink words = ink(kHelpYellow, 0, 0, 639, 60);
    const Ink cross = ink(kMagenta, 0, 0, 639, 60);
    ASSERT_GT(words.count, 0);
    ASSERT_GT(cross.count, 0);
    EXPECT_NEAR((words.left + words.right) / 2.0, 320.0, 4.0);
    EXPECT_NEAR(cross.centreX(), 312, 2);
    EXPECT_NEAR((cross.top + cross.bottom) / 2.0, 24.0, 2.0);
    EXPECT_EQ(ink(kHelpYellow, cross.left, 0, cross.right, 60).count, 0) << "no text under the icon";
    EXPECT_GT(ink(kHelpYellow, words.left, 0, cross.left - 1, 60).count, 0);
    EXPECT_GT(ink(kHelpYellow, cross.right + 1, 0, words.right, 60).count, 0);
    // Nothing of the gauge, the coins or their count; the key counter stays, below the band.
    EXPECT_EQ(ink(kRed, 0, 0, 639, 479).count, 0);
    EXPECT_EQ(ink(kBlue, 0, 0, 639, 479).count, 0);
    EXPECT_EQ(ink(kGreen, 0, 0, 639, 479).count, 0);
    EXPECT_EQ(ink(kGold, 400, 95, 639, 125).count, 0);
    EXPECT_TRUE(colourNear(pixel(592, 55), kYellow));
}

TEST_F(HudPixelTest, TheLevelTitleLiesBetweenBarsOfItsWidthAndSubtitlesCentreAtTheBottom)
{
    hud.showLevelTitle("title_yard", "loc_yard");
    hud.titleTimer = 1.5f; // title and location both fully in
    hud.draw();
    capture();
    // "Keeper of the Yard": 18 glyphs, 180 pixels; bars of half width 90 + 0.1 of the screen.
    for (f32 y : {0.33f, 0.17f}) {
        const Ink bar = ink(kWhite, 0, int(y * 480.0f) - 3, 639, int(y * 480.0f) + 3);
        ASSERT_GT(bar.count, 0) << y;
        EXPECT_NEAR(bar.left, 320 - 154, 2) << y;
        EXPECT_NEAR(bar.right, 320 + 154, 2) << y;
        EXPECT_LE(bar.bottom - bar.top, 2) << y;
    }
    const Ink title = ink(kWhite, 0, 90, 639, 150);
    ASSERT_GT(title.count, 0);
    EXPECT_NEAR(title.centreX(), 318, 2);
    EXPECT_NEAR(title.bottom, 135, 1); // the baseline y 0.28, ink one pixel below it
    EXPECT_GT(ink(kWhite, 0, 380, 639, 395).count, 0) << "the location's heading at y 0.82";
    EXPECT_GT(ink(kWhite, 0, 415, 639, 430).count, 0) << "the location at y 0.89";

    // Two subtitle lines, outlined and centred, at y 0.84 and 0.9 over the title's end.
    clearGrey();
    hud.titleTimer = 0.0f;
    hud.setSubtitle("the keeper of the yard waits by the gate where the lanterns burn low tonight", nullptr);
    ASSERT_FALSE(hud.subtitleLines[1].empty());
    hud.subtitleFade = 1.0f;
    hud.draw();
    capture();
    for (f32 y : {0.84f, 0.9f}) {
        const Ink line = ink(kWhite, 0, int(y * 480.0f) - 8, 639, int(y * 480.0f) + 2);
        ASSERT_GT(line.count, 0) << y;
        EXPECT_NEAR(line.centreX(), 318, 3) << y;
        EXPECT_EQ(pixel(line.left - 1, line.bottom - 1), kBlack) << "its outline, " << y;
    }
    EXPECT_EQ(ink(kWhite, 0, 0, 639, 380).count, 0);
}

// A hit worth 20 style points gives rank 2: its badge shows at (0.7, 0.8), 0.3 of the screen wide,
// while no subtitle shows; under a subtitle the HUD leaves it out.
TEST_F(HudPixelTest, TheStyleBadgeShowsLowerRightWhileNoSubtitleDoes)
{
    StyleMeter& meter = StyleMeter::instance();
    meter.reset();
    CombatAttackData attack;
    attack.style = 20.0f;
    HitRecord hit;
    hit.attack = &attack;
    meter.addHit(hit);
    meter.tick(0.0f);
    ASSERT_EQ(meter.getRank(), 2);
    meter.editConfig().badges[2] = solid(9, kTeal);
    meter.editConfig().halfDimsChange[0] = meter.editConfig().halfDimsChange[1] = 0.0f; // no pulse

    hud.draw();
    capture();
    const Ink badge = ink(kTeal, 0, 0, 639, 479);
    ASSERT_GT(badge.count, 0);
    EXPECT_NEAR(badge.centreX(), 448, 2);
    EXPECT_NEAR((badge.top + badge.bottom) / 2, 384, 2);
    EXPECT_NEAR(badge.right - badge.left, 192, 3);

    clearGrey();
    hud.setSubtitle("the keeper waits", nullptr);
    hud.subtitleFade = 1.0f;
    hud.draw();
    capture();
    EXPECT_EQ(ink(kTeal, 0, 0, 639, 479).count, 0) << "under a subtitle";

    meter.editConfig() = StyleMeterConfig();
    meter.reset();
}

} // namespace
