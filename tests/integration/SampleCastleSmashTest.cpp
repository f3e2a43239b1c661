// A castle-smash match from the sample's front end, end to end: the program on the built sample
// data, headless, with no level named and player 1's pad played back, counting frames. On the
// main menu the stick, tapped down twice, passes "Credits" to "Castle smash", which Cross chooses:
// the match set-up state ("netmatch") opens its menu, and Cross, once the state takes it (1.5 s
// in), starts the match on the first field with the set-up's first values. The field loads, the
// match runs its intro, overview, round intro and countdown, and play begins; Cross held for a
// second draws side 0's catapult and its release throws the rock (the shot); once the rock is
// finished the turn waits for Cross, whose press and release hand the turn over and play goes on.
// The mode logs each state it enters ("castle smash state <n>"). The last frame shows the split
// screen: in each half the field seen from behind that side's weapon with the other side's castle
// across it, the divider between them and, at its top, both sides' portraits and round markers.
#include "input/PadState.h"
#include "tests/integration/SampleRun.h"
#include "tests/support/InputRecording.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using SampleRun = samplerun::Run;

constexpr int kMenuFrames = 480;    // the main menu is up
constexpr int kTapFrames = 6;       // each tap of the stick down
constexpr int kSecondTap = 500;     // "Credits" is selected by the first tap, "Castle smash" by this
constexpr int kChoosePress = 520;   // Cross on "Castle smash", for ten frames
constexpr int kLaunchPress = 680;   // Cross in the set-up state, past its 1.5 s guard, for ten frames
// Play begins some 14 s after the field starts (the intro's 2.25 s and its line, the overview's
// 5.6 s, the round intro's 2.5 s and the countdown's 3 s), about frame 1600.
constexpr int kDrawFrom = 2100;     // Cross held in play: the catapult draws back
constexpr int kDrawFrames = 60;     // for a second; its release throws
// The rock is finished when it lands, or at the latest 8 s after the throw, when it breaks.
constexpr int kTurnPress = 2760;    // Cross once the rock is finished: the turn's press
constexpr int kTurnFrames = 30;     // and its release
constexpr int kFrames = 2900;

std::string castleSmashRecording()
{
    std::string recording = buttonRecording(kMenuFrames, {});
    recording += stickRecording(kTapFrames, 0.0f, -1.0f);
    recording += buttonRecording(kSecondTap - kMenuFrames - kTapFrames, {});
    recording += stickRecording(kTapFrames, 0.0f, -1.0f);
    const int from = kSecondTap + kTapFrames;
    recording += buttonRecording(kFrames - from, {{kChoosePress - from, PAD_X, 10},
                                                  {kLaunchPress - from, PAD_X, 10},
                                                  {kDrawFrom - from, PAD_X, kDrawFrames},
                                                  {kTurnPress - from, PAD_X, kTurnFrames}});
    return recording;
}

bool near(u32 p, int r, int g, int b, int tolerance)
{
    return std::abs(red(p) - r) <= tolerance && std::abs(green(p) - g) <= tolerance &&
           std::abs(blue(p) - b) <= tolerance;
}

// The castles' stone, lit or in shade: the plain castle's warm grey or the prison castle's slate,
// far from the grass's green and the sky's deeper blue.
bool isStone(u32 p)
{
    const int r = red(p), g = green(p), b = blue(p);
    return r > 60 && r < 230 && std::abs(r - g) < 20 && std::abs(r - b) < 40;
}
// The grass of the first field, lit or in shade.
bool isGrass(u32 p)
{
    return green(p) > red(p) + 20 && green(p) > blue(p) + 30;
}
// The HUD's pictures (levels/multiplayer/field/hud.lua): the divider's gold, the first portrait's
// blue (character 0), the second's green (character 1) and the empty round marker's grey ring.
bool isDividerGold(u32 p)
{
    return near(p, 0xC8, 0x96, 0x40, 20);
}
bool isPortraitBlue(u32 p)
{
    return near(p, 0x30, 0x60, 0xD0, 25);
}
bool isPortraitGreen(u32 p)
{
    return near(p, 0x30, 0xA0, 0x40, 25);
}
bool isMarkerGrey(u32 p)
{
    return near(p, 0x80, 0x80, 0x80, 16);
}

// The place of the first "castle smash state <n>" line at or after `from`; npos when none.
std::size_t stateLine(const std::string& log, int state, std::size_t from)
{
    return log.find("castle smash state " + std::to_string(state) + "\n", from);
}

// The main menu's third button, "Castle smash", under "Credits": two taps of the stick select
// it and Cross chooses it, which leaves the menu for the match set-up state.
TEST(SampleCastleSmash, TheMainMenusCastleSmashLeadsToTheMatchSetUp)
{
    constexpr int kFramesAfterChoice = 600;
    TempDir dir;
    samplerun::linkSampleData();
    const SampleRun run = samplerun::runSample("", kFramesAfterChoice, castleSmashRecording());
    EXPECT_EQ(run.exitCode, 0) << run.printed;
    EXPECT_FALSE(run.crashed);
    EXPECT_NE(run.printed.find("menus: castle smash\n"), std::string::npos) << run.printed;
    EXPECT_EQ(run.printed.find("menus: credits\n"), std::string::npos) << run.printed;
    const std::size_t menu = run.logged.find("GameFlow: entered \"menustate\"");
    ASSERT_NE(menu, std::string::npos) << run.logged;
    EXPECT_NE(run.logged.find("GameFlow: entered \"netmatch\"", menu), std::string::npos) << run.logged;
}

TEST(SampleCastleSmash, FromTheFrontEndAMatchIsPlayedThroughAShotAndATurn)
{
    TempDir dir;
    samplerun::linkSampleData();
    const SampleRun run = samplerun::runSample("", kFrames, castleSmashRecording());
    samplerun::expectCleanRun(run);
    EXPECT_NE(run.printed.find("menus: castle smash\n"), std::string::npos) << run.printed;
    EXPECT_NE(run.printed.find("menus: castle smash set-up\n"), std::string::npos) << run.printed;

    const std::string& log = run.logged;
    const std::size_t menu = log.find("GameFlow: entered \"menustate\"");
    const std::size_t setup = log.find("GameFlow: entered \"netmatch\"", menu);
    const std::size_t play = log.find("GameFlow: entered \"game play\"", setup);
    ASSERT_NE(menu, std::string::npos) << log;
    ASSERT_NE(setup, std::string::npos) << log;
    ASSERT_NE(play, std::string::npos) << log;
    // Play, side 0's shot, the turn's press and release, and play again, in that order.
    const std::size_t playing = stateLine(log, 6, play);
    ASSERT_NE(playing, std::string::npos) << log;
    const std::size_t shot = stateLine(log, 10, playing);
    ASSERT_NE(shot, std::string::npos) << log;
    const std::size_t pressed = stateLine(log, 11, shot);
    ASSERT_NE(pressed, std::string::npos) << log;
    const std::size_t released = stateLine(log, 12, pressed);
    ASSERT_NE(released, std::string::npos) << log;
    EXPECT_NE(stateLine(log, 6, released), std::string::npos) << log;

    const TgaImage& frame = run.frame;
    EXPECT_GT(frame.count(0, 300, 300, 300, isGrass), 5000) << "the field in the left half";
    EXPECT_GT(frame.count(500, 300, 300, 300, isGrass), 5000) << "and in the right half";
    // Each side looks from behind its weapon across the field at the other side's castle, which
    // stands along the horizon; the regions leave out the weapon in the middle of each half, whose
    // loaded rock is grey too.
    EXPECT_GT(frame.count(0, 200, 165, 200, isStone), 3000) << "a castle in the left half";
    EXPECT_GT(frame.count(635, 200, 165, 200, isStone), 3000) << "and in the right half";
    EXPECT_GT(frame.count(390, 300, 20, 200, isDividerGold), 2000) << "the divider";
    EXPECT_GT(frame.count(312, 50, 80, 80, isPortraitBlue), 600) << "side 0's portrait";
    EXPECT_GT(frame.count(408, 50, 80, 80, isPortraitGreen), 600) << "side 1's portrait";
    EXPECT_GT(frame.count(326, 66, 24, 48, isMarkerGrey), 40) << "side 0's round markers";
    EXPECT_GT(frame.count(450, 66, 24, 48, isMarkerGrey), 40) << "side 1's round markers";
}

} // namespace
