// The game on its bundled sample data, as `make play` runs it without a display: headless, through
// the legal screen, the intro and the loading screen into the sample level, for a fixed number of
// frames, leaving a capture of its last frame.
#include "input/PadState.h"
#include "tests/integration/SampleRun.h"
#include "tests/support/InputRecording.h"
#include "tests/support/Program.h"
#include "tests/support/SoundMix.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using samplerun::afterWelcome;
using samplerun::kWelcomeDelay;

// A frame count of the hero's runs, put back by the welcome dialog.
std::string framesAfterWelcome(int frames)
{
    return std::to_string(frames + kWelcomeDelay);
}

const char* const kSampleBuild = BROLKHAVEN_SAMPLE_BUILD;

bool isText(u32 p)
{
    return red(p) > 200 && green(p) > 200 && blue(p) > 200;
}

void linkSampleData()
{
    for (const fs::directory_entry& entry : fs::directory_iterator(kSampleBuild))
        fs::create_symlink(entry.path(), entry.path().filename());
}

// The yard's floor rising to its mound, bright green where the yard's lamp lights its slope, in
// the given part of the view.
void expectLitMound(const TgaImage& frame, int x, int y, int w, int h)
{
    const auto litMound = [](u32 p) {
        return green(p) > 170 && green(p) > red(p) + 15 && green(p) > blue(p) + 40;
    };
    EXPECT_GT(frame.count(x, y, w, h, litMound), 600) << "the lit mound";
}

// The door's dark wood, lit by the hall's lamp or not.
bool isDoorWood(u32 p)
{
    return red(p) > 40 && red(p) < 140 && red(p) > green(p) + 15 && green(p) > blue(p) + 8 && blue(p) < 70;
}

// Through the first doorway the far one is shut: its door fills the view of the yard, where the
// lit mound would show, and none of the mound's green shows there.
void expectShutDoor(const TgaImage& frame)
{
    const auto litMound = [](u32 p) {
        return green(p) > 170 && green(p) > red(p) + 15 && green(p) > blue(p) + 40;
    };
    EXPECT_GT(frame.count(305, 235, 65, 40, isDoorWood), 1500) << "the door across the far doorway";
    EXPECT_EQ(frame.count(305, 235, 65, 40, litMound), 0) << "no mound behind it";
}

// Orange sparks leaping from the hall's floor between the pillars, left of the far doorway's
// view.
void expectSparks(const TgaImage& frame)
{
    const auto sparkOrange = [](u32 p) {
        return red(p) > 200 && green(p) > 80 && green(p) < 160 && blue(p) < 80;
    };
    EXPECT_GT(frame.count(255, 265, 45, 45, sparkOrange), 100) << "the sparks between the pillars";
}

// The chain's gold links, lit by the hall's lamp, a yellow nothing else in the level has.
bool isChainGold(u32 p)
{
    return red(p) > 230 && green(p) > 180 && green(p) < 225 && blue(p) < 70;
}

// The chain hangs in the hall beyond the pillars, seen through the first doorway between the
// sparks and the far doorway: its links run down from its anchor above that doorway's lintel to
// halfway down the opening, well above the hall's floor, and none of them lies on it.
void expectHangingChain(const TgaImage& frame)
{
    const int hanging = frame.count(295, 165, 25, 60, isChainGold);
    EXPECT_GT(hanging, 80) << "the links hanging below the anchor";
    EXPECT_EQ(frame.count(0, 0, 800, 600, isChainGold), hanging)
        << "none lower down, on the floor or elsewhere";
}

const auto glowGreen = [](u32 p) { return green(p) > red(p) + 50 && green(p) > blue(p) + 50; };
const auto glowBlue = [](u32 p) { return blue(p) > red(p) + 30 && blue(p) > green(p) + 10; };

// The yard's far wall seen from behind the hero where the wall stops him: the lantern at the
// wall's right, a placed effect object playing the effect with its default 0, lights the tiles
// above him blue; its left, where the lantern of the effect node fed 1 hangs (and the yard's lamp
// shines), is lit green. The unlit stone there is a grey olive, neither.
void expectLanterns(const TgaImage& frame)
{
    EXPECT_GT(frame.count(320, 60, 160, 110, glowBlue), 5000) << "the blue lantern above him";
    EXPECT_GT(frame.count(0, 0, 200, 140, glowGreen), 5000) << "green light on the wall's left";
    EXPECT_EQ(frame.count(0, 0, 200, 140, glowBlue), 0) << "no blue at the left";
    EXPECT_EQ(frame.count(320, 60, 160, 110, glowGreen), 0) << "no green above him";
}

// The far wall's plain stone, a grey of the yard's lights, beside the hero.
bool isFarWall(u32 p)
{
    return std::abs(red(p) - green(p)) < 40 && std::abs(green(p) - blue(p)) < 40 && red(p) > 80 &&
           red(p) < 170;
}

// The hero's tunic, a magenta nothing else in the level has.
bool isTunic(u32 p)
{
    return red(p) > 170 && blue(p) > 120 && green(p) < 60 && red(p) > blue(p) + 20;
}

// Where the follow camera shows the hero: in the middle of the view, seen whole from his head
// down to his feet, the camera behind him and a little above.
const int kHeroX = 360, kHeroY = 200, kHeroW = 80, kHeroH = 200;

TEST(SamplePlay, TheSampleLevelIsReachedDrawnWithItsTextsAndLeftCleanly)
{
    TempDir dir;
    linkSampleData();
    // 900 frames at 60 a second: five seconds of legal screen, the loading screen, and the level
    // for longer than its script's three-second timer and the half-second sleep of the script
    // thread that the timer starts.
    const int exitCode = runProgram(
        BROLKHAVEN_PROGRAM, {"-headless", "-frames", "900", "-capture", "frame.tga", "levels/sample"});
    const std::string said = readWholeFile("stdout.txt");
    EXPECT_EQ(exitCode, 0) << said;
    EXPECT_EQ(said.find("sample: the plate was pressed"), std::string::npos)
        << "nobody walked over the plate";
    EXPECT_EQ(said.find("sample: the hero is back at the start"), std::string::npos)
        << "standing still, clear of the blade, the hero never falls";
    // The dip's thread names the level and the language, then what each fade answers (its length
    // in ticks at 60 a second), in that order.
    const size_t named = said.find("sample: level levels/sample, language eng\n");
    const size_t out = said.find("sample: fadeOut(0.5) gives 30 ticks\n");
    const size_t in = said.find("sample: fadeIn(0.5) gives 30 ticks\n");
    EXPECT_NE(named, std::string::npos) << said;
    EXPECT_NE(out, std::string::npos) << said;
    EXPECT_NE(in, std::string::npos) << said;
    EXPECT_TRUE(named < out && out < in) << said;
    // The thread the level begins as it starts lives on into play and wakes from its sleep.
    EXPECT_NE(said.find("sample: the level-start thread woke\n"), std::string::npos) << said;
    const std::string logged = readWholeFile("log.txt");
    EXPECT_NE(logged.find("GameFlow: entered \"game play\""), std::string::npos) << logged;
    EXPECT_NE(logged.find("behaviour pools: 21 reserved, 94 instances"), std::string::npos) << logged;
    // The sentry's template, its group and its round's two markers moved these counts, then the
    // blade's template and group and the checkpoint's marker.
    // The door's, the lever's and the teleport region's templates, their group and the region's
    // marker moved them again, and the crate's template, its group and its coins' marker once more.
    EXPECT_NE(logged.find("level objects: 9 game objects, 7 template groups, 11 markers"), std::string::npos)
        << logged;
    // The practice goblin stands there, and without input nobody strikes him.
    EXPECT_EQ(logged.find("struck by"), std::string::npos) << logged;
    EXPECT_NE(logged.find("combat data: sample_hero: 4 attacks, 1 combo, 1 special move\n"),
              std::string::npos)
        << logged;
    EXPECT_FALSE(fs::exists("crashlog.txt")) << readWholeFile("crashlog.txt");
    EXPECT_NE(said.find("Frame capture written to " + fs::absolute("frame.tga").string()), std::string::npos)
        << said;

    const TgaImage frame = readTga("frame.tga");
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    // The greeting at the top and, below it, the line the level script's timer adds and the line
    // of the script thread the timer starts, printed once the thread has slept.
    EXPECT_GT(frame.count(100, 25, 620, 45, isText), 1000) << "the greeting";
    EXPECT_GT(frame.count(100, 75, 620, 45, isText), 1000) << "the timer's line";
    EXPECT_GT(frame.count(100, 125, 620, 45, isText), 1000) << "the script thread's line";
    // Four seconds in, a second timer's thread dipped the screen to black and back and then added
    // its line: the rooms around it are lit again (the checks below).
    EXPECT_GT(frame.count(100, 170, 620, 45, isText), 1000) << "the dip's line";
    EXPECT_EQ(frame.count(0, 250, 800, 350, isText), 0) << "no text lower down";
    // The rooms seen from the camera behind the hero: the gate's green floor across the bottom and
    // round him, the hall's left blue pillar through the first doorway (its right one stands
    // behind him), the red block at the left and the sky above the walls.
    const auto floorGreen = [](u32 p) { return green(p) > red(p) + 15 && green(p) > blue(p) + 30; };
    const auto pillarBlue = [](u32 p) { return blue(p) > red(p) + 80 && blue(p) > green(p) + 40; };
    const auto blockRed = [](u32 p) { return red(p) > green(p) + 60 && red(p) > blue(p) + 60; };
    const auto skyBlue = [](u32 p) { return blue(p) > 180 && green(p) > 130 && blue(p) > red(p) + 60; };
    EXPECT_GT(frame.count(0, 500, 800, 100, floorGreen), 40000) << "the floor";
    // Left of him the blade stands on it: the floor below the blade, beside his feet.
    EXPECT_GT(frame.count(250, 372, 120, 28, floorGreen), 2500) << "the floor left of him";
    EXPECT_GT(frame.count(330, 400, 140, 100, floorGreen), 12000) << "the floor below him";
    EXPECT_GT(frame.count(210, 150, 70, 150, pillarBlue), 3000) << "the pillar";
    // The hall's lamp stands between its door and the pillars and lights their fronts, which are
    // a darker blue where no light falls.
    const auto litBlue = [](u32 p) { return blue(p) > 200 && green(p) > 120 && red(p) < 140; };
    EXPECT_GT(frame.count(210, 150, 70, 150, litBlue), 2000) << "the lamp on the pillar";
    EXPECT_GT(frame.count(0, 250, 120, 170, blockRed), 5000) << "the block";
    EXPECT_GT(frame.count(0, 0, 800, 60, skyBlue), 20000) << "the sky";
    // The hall's floor beyond the doorway, left of the hero, is textured: light flagstones with
    // dark joints.
    const auto stone = [](u32 p) { return red(p) > 130 && red(p) < 210 && red(p) > blue(p) + 10; };
    const auto joint = [](u32 p) { return red(p) < 100 && green(p) < 100 && blue(p) < 100; };
    EXPECT_GT(frame.count(215, 290, 150, 35, stone), 2500) << "the flagstones";
    EXPECT_GT(frame.count(215, 290, 150, 35, joint), 50) << "their joints";
    // The keeper stands in the gate left of the doors in its violet robe, with teal head and hands;
    // the timer has it wave, and its right arm stands above the shoulder and left of the head,
    // where the bind pose and the walk have nothing (their arms hang from the shoulders).
    const auto robeViolet = [](u32 p) {
        return blue(p) > green(p) + 60 && red(p) > green(p) + 40 && blue(p) > red(p);
    };
    const auto skinTeal = [](u32 p) {
        return green(p) > red(p) + 60 && blue(p) > red(p) + 60 && green(p) < blue(p) + 30 &&
               blue(p) < green(p) + 30;
    };
    EXPECT_GT(frame.count(80, 220, 70, 140, robeViolet), 2500) << "the keeper's robe";
    EXPECT_GT(frame.count(80, 220, 70, 140, skinTeal), 400) << "the keeper's head and hands";
    EXPECT_GT(frame.count(65, 200, 35, 35, skinTeal) + frame.count(65, 200, 35, 35, robeViolet), 200)
        << "the keeper's right arm raised";
    // Walls all round below the sky: no sky colour beside the doorway (where the lit pillar's blue
    // is much like it) or under it.
    EXPECT_EQ(frame.count(0, 100, 205, 500, skyBlue) + frame.count(440, 100, 360, 500, skyBlue) +
                  frame.count(205, 335, 240, 265, skyBlue),
              0)
        << "walls all round below it";
    expectShutDoor(frame);
    expectSparks(frame);
    expectHangingChain(frame);
    // The hero stands at the start spot in the middle of the view in his magenta tunic, over legs
    // that reach the floor; and a crimson banner hangs on the wall right of the doors.
    const int tunic = frame.count(kHeroX, kHeroY, kHeroW, kHeroH, isTunic);
    EXPECT_GT(tunic, 2500) << "the hero in the middle";
    EXPECT_EQ(frame.count(0, 0, 800, 600, isTunic), tunic) << "the tunic nowhere else";
    const auto heroLegs = [](u32 p) { return red(p) > 60 && red(p) < 110 && green(p) < 70 && blue(p) < 50; };
    EXPECT_GT(frame.count(375, 355, 50, 25, heroLegs), 400) << "his legs down to the floor";
    const auto crimson = [](u32 p) {
        return red(p) > 110 && green(p) < 35 && blue(p) < 60 && red(p) > 2 * blue(p);
    };
    EXPECT_GT(frame.count(470, 90, 75, 135, crimson), 3500) << "the banner";
}

// The blade's teal, which no light of the gate changes.
bool isBladeTeal(u32 p)
{
    return red(p) < 60 && green(p) > 140 && blue(p) > 130 && std::abs(green(p) - blue(p)) < 25;
}

// Left of the hero, between the red block and the doorway's view: the blade on its post.
const int kBladeX = 210, kBladeY = 290, kBladeW = 130, kBladeH = 110;
// The strip at the right of that where its far end shows while it points along the gate (+x).
const int kBladeEndX = 300, kBladeEndW = 30;

struct SampleCapture {
    int exitCode = -1;
    TgaImage frame;
};

SampleCapture captureAfter(int frames, const char* name)
{
    SampleCapture run;
    run.exitCode = runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", std::to_string(frames), "-capture",
                                                   name, "levels/sample"});
    run.frame = readTga(name);
    return run;
}

// The level script swings the blade a quarter turn about its post in a second and back, again and
// again: at frame 900 it stands broadside to the camera, pointing along the gate towards the
// hero, and half a second later it has turned away from him, its far end drawn in towards the
// post.
TEST(SamplePlay, TheBladeSwingsAboutItsPost)
{
    TempDir dir;
    linkSampleData();
    const SampleCapture before = captureAfter(900, "before.tga");
    const SampleCapture after = captureAfter(930, "after.tga");
    ASSERT_EQ(before.exitCode, 0) << readWholeFile("stdout.txt");
    ASSERT_EQ(after.exitCode, 0) << readWholeFile("stdout.txt");
    ASSERT_EQ(before.frame.width, 800);
    ASSERT_EQ(after.frame.width, 800);
    const int broadside = before.frame.count(kBladeX, kBladeY, kBladeW, kBladeH, isBladeTeal);
    const int turned = after.frame.count(kBladeX, kBladeY, kBladeW, kBladeH, isBladeTeal);
    EXPECT_GT(broadside, 3000) << "the blade broadside";
    EXPECT_GT(turned, 1000) << "the blade still there";
    EXPECT_LT(turned, broadside - 500) << "seen at a slant";
    EXPECT_GT(before.frame.count(kBladeEndX, kBladeY, kBladeEndW, kBladeH, isBladeTeal), 100)
        << "its far end";
    EXPECT_EQ(after.frame.count(kBladeEndX, kBladeY, kBladeEndW, kBladeH, isBladeTeal), 0)
        << "its far end swung in";
}

// With the stick held left from the start, the hero walks sideways from the start spot into the
// swinging blade beside him: it strikes him as hard as he has hit points, he falls, and once the
// level has brought him back at its checkpoint, the start spot, the checkpoint's "onReSpawn"
// script begins the level's threads again and prints its line. Released by then, the stick
// leaves him standing there, in the middle of the view again.
TEST(SamplePlay, HeldLeftTheHeroWalksIntoTheBladeAndIsBroughtBackAtTheStart)
{
    TempDir dir;
    linkSampleData();
    constexpr int kFrames = 1000, kHeld = 600;
    writeWholeFile("left.rec", stickReleasedRecording(kFrames, kHeld, -1.0f, 0.0f));
    const int exitCode =
        runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", std::to_string(kFrames), "-capture",
                                        "frame.tga", "-playback", "left.rec", "levels/sample"});
    const std::string said = readWholeFile("stdout.txt");
    EXPECT_EQ(exitCode, 0) << said;
    EXPECT_FALSE(fs::exists("crashlog.txt")) << readWholeFile("crashlog.txt");
    const size_t back = said.find("sample: the hero is back at the start\n");
    EXPECT_NE(back, std::string::npos) << said;
    EXPECT_EQ(said.find("sample: the hero is back at the start\n", back + 1), std::string::npos) << "once";
    // The fall's clean-up ended the level's script threads; the checkpoint's script began them again
    // as he came back: the purse's thread, among them, says again what the purse holds.
    const std::string purse = "sample: the purse holds 0\n";
    const size_t first = said.find(purse);
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_NE(said.find(purse, first + 1), std::string::npos) << said;
    // The blade's blow is logged as every attack's hit is: no one swung it, so it has no hit id.
    const std::string logged = readWholeFile("log.txt");
    EXPECT_NE(logged.find("combat: sample_hero struck by unblockable_hit (hit 0)\n"), std::string::npos)
        << logged;

    const TgaImage frame = readTga("frame.tga");
    ASSERT_EQ(frame.width, 800);
    EXPECT_GT(frame.count(kHeroX, kHeroY, kHeroW, kHeroH, isTunic), 2500) << "the hero back in the middle";
}

// With player 1's stick held forward from the first frame on (a recording played back, one frame
// a tick), the hero runs from the start spot away from the camera, over the pressure plate,
// through both doorways and across the yard until its far wall stops him: the camera has
// followed him there, so he is seen in the middle of the view before the wall and its lanterns'
// light, the gate is out of sight, and his run's script and the plate's have printed their lines.
// Held on into the wall he slides along it towards the corner, the camera turning after him, so
// the capture comes soon after he reaches it.
TEST(SamplePlay, TheHeroRunsThroughTheRoomsWhileTheStickIsHeldForward)
{
    TempDir dir;
    linkSampleData();
    writeWholeFile("forward.rec", afterWelcome(padRecording(1000, 0.0f, 1.0f, PAD_TRIGGER_LEFT1)));
    const int exitCode =
        runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", framesAfterWelcome(720), "-capture",
                                        "frame.tga", "-playback", "forward.rec", "levels/sample"});
    EXPECT_EQ(exitCode, 0) << readWholeFile("stdout.txt");
    const std::string logged = readWholeFile("log.txt");
    EXPECT_NE(logged.find("GameFlow: entered \"game play\""), std::string::npos) << logged;
    const std::string printed = readWholeFile("stdout.txt");
    EXPECT_NE(printed.find("sample_hero: run\n"), std::string::npos) << printed;
    // On his way to the hall he runs over the gate's pressure plate, whose script says so.
    EXPECT_NE(printed.find("sample: the plate was pressed\n"), std::string::npos) << printed;

    const TgaImage frame = readTga("frame.tga");
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    // The gate's keeper and banner are left behind, out of sight.
    const auto robeViolet = [](u32 p) {
        return blue(p) > green(p) + 60 && red(p) > green(p) + 40 && blue(p) > red(p);
    };
    const auto crimson = [](u32 p) {
        return red(p) > 110 && green(p) < 35 && blue(p) < 60 && red(p) > 2 * blue(p);
    };
    EXPECT_EQ(frame.count(0, 0, 800, 600, robeViolet) + frame.count(0, 0, 800, 600, crimson), 0)
        << "the gate out of sight";
    const int tunic = frame.count(kHeroX, kHeroY, kHeroW, kHeroH, isTunic);
    EXPECT_GT(tunic, 2500) << "the hero in the middle";
    EXPECT_EQ(frame.count(0, 0, 800, 600, isTunic), tunic) << "the tunic nowhere else";
    EXPECT_GT(frame.count(280, 200, 80, 150, isFarWall), 8000) << "the far wall left of him";
    EXPECT_GT(frame.count(440, 200, 170, 150, isFarWall), 20000) << "and right of him";
    expectLanterns(frame);
}

// What the hall's coins tell the level script as the hero takes them (the name follows).
constexpr const char* kCoinTaken = "sample: the hero took a coin of ";
// The fairy dust's pick-up tone ("sounds/fairydust_in", fx.res), none of the music's notes, and
// the windows of 1/20 s in which the mix is searched for it.
constexpr f64 kDustTone = 1975.0;
constexpr std::size_t kDustWindow = kCapturedMixRate / 20;

// Held on longer, forward and with the lever's button (the left shoulder, Q), the run ends in the
// yard's right far corner, where the teleport region sends the hero under a blue fade to the
// yard's left: the lever's line comes first (it raised the door he then ran through), then the
// region's. Still held forward, he runs on there into the yard's left far corner: the view
// follows him, the green lantern's light on the wall at the right, the yard's blue one out of
// sight, and none of his tunic anywhere but in the middle.
TEST(SamplePlay, TheLeverOpensTheDoorAndTheRegionSendsTheHeroToTheYardsLeft)
{
    TempDir dir;
    linkSampleData();
    writeWholeFile("forward.rec", afterWelcome(padRecording(1300, 0.0f, 1.0f, PAD_TRIGGER_LEFT1)));
    const int exitCode =
        runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", framesAfterWelcome(1100), "-capture",
                                        "frame.tga", "-playback", "forward.rec", "levels/sample"});
    const std::string said = readWholeFile("stdout.txt");
    EXPECT_EQ(exitCode, 0) << said;
    EXPECT_FALSE(fs::exists("crashlog.txt")) << readWholeFile("crashlog.txt");
    const size_t raised = said.find("sample: the lever raised the door\n");
    const size_t sent = said.find("sample: the hero was sent to the yard's left\n");
    ASSERT_NE(raised, std::string::npos) << said;
    ASSERT_NE(sent, std::string::npos) << said;
    EXPECT_LT(raised, sent) << said;
    EXPECT_EQ(said.find("sample: the lever raised the door\n", raised + 1), std::string::npos) << "once";
    // On his way through the hall he runs through its line of five coins, which each tell the
    // level script as he takes them; the middle one is a dinar, and the coin pattern names those
    // after it "pickup_coin", the name its node keeps.
    int coins = 0;
    for (size_t at = said.find(kCoinTaken); at != std::string::npos; at = said.find(kCoinTaken, at + 1))
        ++coins;
    EXPECT_EQ(coins, 5) << said;
    EXPECT_NE(said.find("sample: the hero took a coin of pickup_coin\n"), std::string::npos) << said;
    EXPECT_NE(said.find("sample: the purse holds 0\n"), std::string::npos) << said;

    const TgaImage frame = readTga("frame.tga");
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    const int tunic = frame.count(kHeroX, kHeroY, kHeroW, kHeroH, isTunic);
    EXPECT_GT(tunic, 2500) << "the hero in the middle";
    EXPECT_EQ(frame.count(0, 0, 800, 600, isTunic), tunic) << "the tunic nowhere else";
    EXPECT_GT(frame.count(400, 0, 400, 200, glowGreen), 20000) << "the green lantern's light at the right";
    EXPECT_EQ(frame.count(0, 0, 400, 200, glowGreen), 0) << "none at the left";
    // Its light would tint thousands of pixels; a white text line's edge over the green light may
    // come out bluish in a few.
    EXPECT_LT(frame.count(0, 0, 800, 600, glowBlue), 20) << "the blue lantern out of sight";
    // The mound's lit slope between him and the camera, across the bottom of the view.
    expectLitMound(frame, 0, 420, 480, 180);
}

// The crate's light wood as the yard's green lamp lights it: red and green high and close, with
// some blue, which neither the goblins' yellow and orange (next to no blue) nor the lit floor and
// walls (far more blue, or far less red) have.
bool isCrateWood(u32 p)
{
    return red(p) > 200 && green(p) > 200 && blue(p) >= 60 && blue(p) <= 110 &&
           std::abs(int(red(p)) - int(green(p))) < 30;
}

// The same run with the attack button tapped from the moment the hero, sent to the yard's left,
// runs into the crate standing in its far corner: the crate breaks at the first blow that reaches
// it, its "onDeath" throws five coins out of it, and the hero, standing there, takes them: the
// purse, empty as the level starts, grows. The crate's three motes of fairy dust fly into him, and
// the mix holds their pick-up tone. The last frame shows nothing of the crate.
TEST(SamplePlay, TheHeroBreaksTheCrateAndTakesItsCoins)
{
    TempDir dir;
    linkSampleData();
    constexpr int kFrames = 1300;
    std::vector<ButtonPress> presses = {{0, PAD_TRIGGER_LEFT1, kFrames}};
    for (int at = 945; at < kFrames - 10; at += 20)
        presses.push_back({at, PAD_SQUARE, 4});
    writeWholeFile("crate.rec", afterWelcome(buttonRecording(kFrames, presses, 0.0f, 1.0f)));
    const int exitCode = runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", framesAfterWelcome(kFrames),
                                                         "-capture", "frame.tga", "-playback", "crate.rec",
                                                         "-soundcapture", "mix.wav", "levels/sample"});
    const std::string said = readWholeFile("stdout.txt");
    EXPECT_EQ(exitCode, 0) << said;
    EXPECT_FALSE(fs::exists("crashlog.txt")) << readWholeFile("crashlog.txt");
    int coins = 0;
    for (size_t at = said.find(kCoinTaken); at != std::string::npos; at = said.find(kCoinTaken, at + 1))
        ++coins;
    EXPECT_EQ(coins, 5) << said;
    const size_t sent = said.find("sample: the hero was sent to the yard's left\n");
    const size_t broke = said.find("sample: the crate broke\n");
    ASSERT_NE(sent, std::string::npos) << said;
    ASSERT_NE(broke, std::string::npos) << said;
    EXPECT_LT(sent, broke) << said;
    EXPECT_EQ(said.find("sample: the crate broke\n", broke + 1), std::string::npos) << "once";
    const size_t start = said.find("sample: the purse holds 0\n");
    const size_t grown = said.find("sample: the purse holds ", broke);
    ASSERT_NE(start, std::string::npos) << said;
    ASSERT_NE(grown, std::string::npos) << said;
    EXPECT_GT(std::atoi(said.c_str() + grown + std::strlen("sample: the purse holds ")), 0) << said;

    const std::vector<f32> mix = readMix("mix.wav");
    ASSERT_FALSE(mix.empty());
    f64 loudest = 0.0;
    for (std::size_t from = 0; from + kDustWindow <= mix.size(); from += kDustWindow)
        loudest = std::max(loudest, f64(amplitudeAt(mix, from, kDustWindow, kDustTone)));
    EXPECT_GT(loudest, 0.1) << "the motes' pick-up tone";

    const TgaImage frame = readTga("frame.tga");
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    EXPECT_EQ(frame.count(0, 0, 800, 600, isCrateWood), 0) << "nothing of the crate";
}

// The walker's pale pink smock, lit or not: bluer than green and redder than blue, which nothing
// else in the level is (the hero's skin and the orange blocks lack the blue, the keeper's robe is
// bluer than red, the hero's tunic and the banner have next to no green).
bool isSmock(u32 p)
{
    return blue(p) > green(p) + 15 && red(p) > blue(p) + 15 && green(p) > 50;
}

// Where the walker stands at the yard's marker 3, seen through both doorways left of the hero
// and of the mound's middle: its smock from the shoulders to the knees. Back there at its route's
// end it faces the camera, its front lit pale by the yard's lights, so less of it counts as the
// smock's pink than of its back.
// Seen from behind the hero standing by the lever at the hall's entrance, through the raised
// door.
const int kMarkerX = 300, kMarkerY = 225, kMarkerW = 60, kMarkerH = 60;
// How long the stick and the lever's button are held to bring the hero to the lever.
constexpr int kToTheLeverFrames = 490;

// The walker's greeting (data/sample/loc/eng/levels/sample.res.lua): three notes, none of the
// music's, with rests between them.
constexpr f64 kGreetingNotes[] = {277.18, 349.23, 466.16};
constexpr std::size_t kNoteWindow = kCapturedMixRate / 20;

// Where a note sounds in the mix: its first and last window of 1/20 s in which it is loud, and how
// many such windows there are; first is -1 when it never is. The theme under it and the other
// notes' edges stay far below the threshold.
struct Heard {
    int first = -1, last = -1, windows = 0;
};

Heard whereHeard(const std::vector<f32>& mix, f64 frequency)
{
    Heard heard;
    for (std::size_t from = 0, i = 0; from + kNoteWindow <= mix.size(); from += kNoteWindow, ++i)
        if (amplitudeAt(mix, from, kNoteWindow, frequency) > 0.1) {
            heard.first = heard.first < 0 ? int(i) : heard.first;
            heard.last = int(i);
            ++heard.windows;
        }
    return heard;
}

// Sent off as the level starts, the walker finds its way from its corner of the gate over the
// level's navigation mesh to its marker in the yard: round the red block, through the doorway
// beside its jamb, between the hall's pillars and through the far doorway, where the straight way
// would have stopped it at the block and then the jamb. The level script's thread says it arrived
// and sends it round the yard's route of markers 4, 5 and 6: each marker's "onArrive" says the
// walker passed it as it leaves it, so the last one's never runs. The route ends back at marker 3's
// place, and its end has the walker sing its greeting: the mix holds its three notes in order,
// each for most of its length and with a rest before the next. The walker's smock shows through
// the far doorway at the marker and nowhere else: nothing of it is left in the gate or on the way.
TEST(SamplePlay, TheWalkerFindsItsWayToTheYardWalksItsRouteAndSpeaks)
{
    TempDir dir;
    linkSampleData();
    // The hero first runs to the lever at the hall's entrance with its button held and stops
    // there: the far door opens for the walker, and the camera behind him sees through it.
    writeWholeFile("lever.rec", afterWelcome(padRecording(kToTheLeverFrames, 0.0f, 1.0f, PAD_TRIGGER_LEFT1) +
                                             stickRecording(1500 - kToTheLeverFrames, 0.0f, 0.0f)));
    const int exitCode = runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", framesAfterWelcome(1500),
                                                         "-capture", "frame.tga", "-playback", "lever.rec",
                                                         "-soundcapture", "mix.wav", "levels/sample"});
    const std::string said = readWholeFile("stdout.txt");
    EXPECT_EQ(exitCode, 0) << said;
    EXPECT_FALSE(fs::exists("crashlog.txt")) << readWholeFile("crashlog.txt");
    const size_t yardLine = said.find("sample: the walker reached the yard\n");
    const size_t passed4 = said.find("sample: the walker passed marker 4\n");
    const size_t passed5 = said.find("sample: the walker passed marker 5\n");
    const size_t spoken = said.find("sample: the walker has spoken\n");
    ASSERT_NE(yardLine, std::string::npos) << said;
    ASSERT_NE(passed4, std::string::npos) << said;
    ASSERT_NE(passed5, std::string::npos) << said;
    ASSERT_NE(spoken, std::string::npos) << said;
    EXPECT_TRUE(yardLine < passed4 && passed4 < passed5 && passed5 < spoken) << said;
    EXPECT_EQ(said.find("sample: the walker passed marker 6"), std::string::npos) << "the last marker's";
    EXPECT_EQ(said.find("sample: the walker passed marker 4\n", passed4 + 1), std::string::npos) << "once";

    const std::vector<f32> mix = readMix("mix.wav");
    ASSERT_FALSE(mix.empty());
    Heard previous;
    for (const f64 note : kGreetingNotes) {
        const Heard heard = whereHeard(mix, note);
        ASSERT_GE(heard.first, 0) << note << " Hz never heard";
        EXPECT_GE(heard.windows, 5) << note << " Hz: most of a note of 0.3 s or more";
        EXPECT_LE(heard.last - heard.first + 1, 10) << note << " Hz: one note, not two";
        if (previous.first >= 0) {
            EXPECT_GE(heard.first, previous.last + 3) << note << " Hz: after the last note and a rest";
        }
        previous = heard;
    }

    const TgaImage frame = readTga("frame.tga");
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    const int yard = frame.count(kMarkerX, kMarkerY, kMarkerW, kMarkerH, isSmock);
    EXPECT_GT(yard, 100) << "the walker at its marker";
    EXPECT_EQ(frame.count(0, 0, 800, 600, isSmock), yard) << "none of it anywhere else";
}

// The goblins' hide and face, an orange no other surface of the sample has.
bool isGoblin(u32 p)
{
    return red(p) > 150 && green(p) > 40 && green(p) < 140 && blue(p) < 40 && red(p) > green(p) + 70;
}

constexpr const char* kSentryTurned = "sample: the sentry turned\n";
constexpr const char* kSentryCame = "sample: the sentry came to the hero\n";

int timesSaid(const std::string& said, const char* line)
{
    int times = 0;
    for (size_t at = said.find(line); at != std::string::npos; at = said.find(line, at + 1))
        ++times;
    return times;
}

struct SampleRunOutput {
    int exitCode = -1;
    std::string said, logged;
};

// Long enough for the sentry to walk its round more than once, and after the hero's walk into the
// hall for it to come to him.
constexpr int kSentryRunFrames = 1500;
// The stick held forward and a little left that many frames from the first: play begins at about
// frame 410, and the hero runs from the start spot through the first doorway into the hall,
// bearing left as the camera turns after him, to its left wall short of the pillars, where he
// stops, at about (-4.5, 7.4).
constexpr int kHeldFrames = 560;
constexpr f32 kStickLeft = -0.18f;
constexpr f32 kStickForward = 1.0f;
// Beside the hero in the hall, right of him as the camera behind him sees it, clear of the sparks
// further down the view: where the sentry fights him.
const int kHallX = 415, kHallY = 290, kHallW = 95, kHallH = 110;

// The yard seen through both doorways left of the hero, between the hall's sparks at the left and
// the yard's orange block at the right: the sentry's round lies outside the view, behind the far
// doorway's wall.
const int kThroughX = 300, kThroughY = 165, kThroughW = 105, kThroughH = 100;

// The sample without input, long enough for the sentry to walk its round more than once.
SampleRunOutput runWithoutInput()
{
    SampleRunOutput run;
    run.exitCode = runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", std::to_string(kSentryRunFrames),
                                                   "-capture", "frame.tga", "levels/sample"});
    run.said = readWholeFile("stdout.txt");
    run.logged = readWholeFile("log.txt");
    return run;
}

// Left alone at the start spot the hero is too far for the sentry to hear: it never comes for him
// and stays out of the camera's sight.
TEST(SamplePlay, TheSentryLeavesTheHeroAtTheStartAlone)
{
    TempDir dir;
    linkSampleData();
    const SampleRunOutput run = runWithoutInput();
    EXPECT_EQ(run.exitCode, 0) << run.said;
    EXPECT_FALSE(fs::exists("crashlog.txt")) << readWholeFile("crashlog.txt");
    EXPECT_EQ(run.said.find(kSentryCame), std::string::npos) << run.said;
    EXPECT_EQ(run.logged.find("combat: sample_hero struck by"), std::string::npos) << run.logged;

    const TgaImage frame = readTga("frame.tga");
    ASSERT_EQ(frame.width, 800);
    EXPECT_EQ(frame.count(kThroughX, kThroughY, kThroughW, kThroughH, isGoblin), 0) << "the sentry unseen";
}

// Meanwhile it walks its round up and down the yard, turning at both ends.
TEST(SamplePlay, TheSentryWalksItsRoundTurningAtBothEnds)
{
    TempDir dir;
    linkSampleData();
    const SampleRunOutput run = runWithoutInput();
    EXPECT_EQ(run.exitCode, 0) << run.said;
    EXPECT_GE(timesSaid(run.said, kSentryTurned), 3) << run.said;
}

// Walked forward from the start spot into the hall and left standing there, left of the far
// doorway (the stick held, then released), the hero is within the sentry's hearing: it leaves its
// round, comes through the far doorway round its wall and over the hall's floor to him, and the
// level's thread says it came to him. It strikes him, and the last frame shows its orange in the
// hall.
TEST(SamplePlay, TheSentryHearsTheHeroInTheHallAndComesToHim)
{
    TempDir dir;
    linkSampleData();
    // The lever's button held as he passes the lever opens the far door for the sentry.
    writeWholeFile("hall.rec",
                   afterWelcome(padRecording(kHeldFrames, kStickLeft, kStickForward, PAD_TRIGGER_LEFT1) +
                                stickRecording(kSentryRunFrames - kHeldFrames, 0.0f, 0.0f)));
    const int exitCode =
        runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", framesAfterWelcome(kSentryRunFrames),
                                        "-capture", "frame.tga", "-playback", "hall.rec", "levels/sample"});
    const std::string said = readWholeFile("stdout.txt");
    EXPECT_EQ(exitCode, 0) << said;
    EXPECT_FALSE(fs::exists("crashlog.txt")) << readWholeFile("crashlog.txt");
    const size_t turned = said.find(kSentryTurned);
    const size_t came = said.find(kSentryCame);
    ASSERT_NE(turned, std::string::npos) << said;
    ASSERT_NE(came, std::string::npos) << said;
    EXPECT_LT(turned, came) << "on its round first";
    EXPECT_EQ(said.find(kSentryCame, came + 1), std::string::npos) << "said once";

    const TgaImage frame = readTga("frame.tga");
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    // He has left the gate: its keeper is out of sight.
    const auto robeViolet = [](u32 p) {
        return blue(p) > green(p) + 60 && red(p) > green(p) + 40 && blue(p) > red(p);
    };
    EXPECT_EQ(frame.count(0, 0, 800, 600, robeViolet), 0) << "he has left the gate";
    // It fights him there: its swipe lands, again and again, and knocks him about the hall.
    const std::string logged = readWholeFile("log.txt");
    EXPECT_NE(logged.find("combat: sample_hero struck by attack_1"), std::string::npos) << logged;
    // The last frame shows the sentry in the hall beside him, where its round in the yard never
    // shows it.
    EXPECT_GT(frame.count(kHallX, kHallY, kHallW, kHallH, isGoblin), 100) << "the sentry in the hall";
}

// The hit sounds' one tone (data/sample/fx.res.lua), 2730 Hz, played up to a third of an octave
// lower: the band of it a hit may sound in.
constexpr f64 kThudTop = 2730.0;
constexpr f64 kThudBottom = 2160.0;
constexpr int kSamplesPerFrame = kCapturedMixRate / 60;
constexpr int kBandWindow = kSamplesPerFrame * 3;

// The loudest the mix is anywhere in the thud's band over the window from a frame on.
f64 thudAt(const std::vector<f32>& mix, int frame)
{
    f64 loudest = 0.0;
    for (f64 f = kThudBottom; f <= kThudTop; f += 15.0)
        loudest = std::max(loudest, amplitudeAt(mix, std::size_t(frame) * kSamplesPerFrame, kBandWindow, f));
    return loudest;
}

// The hit ids of the log's "combat: practice_goblin struck by attack_1 (hit N)" lines, in order.
std::vector<int> goblinHits(const std::string& log)
{
    std::vector<int> ids;
    const std::string prefix = "combat: practice_goblin struck by attack_1 (hit ";
    for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
        int id = 0;
        if (std::sscanf(log.c_str() + at + prefix.size(), "%d)", &id) == 1)
            ids.push_back(id);
    }
    return ids;
}

// Pressing the attack button (pad slot 0, the keyboard's left arrow) twice a second apart while
// the hero stands at the start spot, he swings at the practice goblin ahead and to his right:
// each swing strikes the goblin once, with a hit id of its own, and the first blow's thud is
// heard right after the first press and not before it.
TEST(SamplePlay, EachPressOfTheAttackButtonStrikesThePracticeGoblinOnce)
{
    TempDir dir;
    linkSampleData();
    constexpr int kFirstPress = 600, kSecondPress = 660;
    writeWholeFile("attack.rec", buttonRecording(900, {{kFirstPress, 0, 6}, {kSecondPress, 0, 6}}));
    const int exitCode =
        runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", "900", "-playback", "attack.rec",
                                        "-soundcapture", "mix.wav", "levels/sample"});
    EXPECT_EQ(exitCode, 0) << readWholeFile("stdout.txt");
    EXPECT_FALSE(fs::exists("crashlog.txt")) << readWholeFile("crashlog.txt");
    const std::string logged = readWholeFile("log.txt");
    ASSERT_NE(logged.find("GameFlow: entered \"game play\""), std::string::npos) << logged;
    const std::vector<int> hits = goblinHits(logged);
    ASSERT_EQ(hits.size(), 2u) << logged;
    EXPECT_NE(hits[0], hits[1]) << "a swing of its own each";

    const std::vector<f32> mix = readMix("mix.wav");
    ASSERT_GE(mix.size(), std::size_t(kSecondPress) * kSamplesPerFrame);
    f64 before = 0.0, after = 0.0;
    for (int frame = kFirstPress - 120; frame < kFirstPress; frame += 3)
        before = std::max(before, thudAt(mix, frame));
    // The blow lands as the swing's marker rises, within a third of a second of the press.
    for (int frame = kFirstPress; frame < kFirstPress + 20; frame += 3)
        after = std::max(after, thudAt(mix, frame));
    EXPECT_LT(before, 0.005) << "no thud before the press";
    EXPECT_GT(after, 0.02) << "the thud after it";
}

// The first frames show the legal screen's picture over black; the intro then releases its file,
// and the run still ends cleanly.
TEST(SamplePlay, TheLegalScreenShowsItsPictureUpright)
{
    TempDir dir;
    linkSampleData();
    // Well inside the five seconds the picture holds, and late enough for its file to be in.
    const int exitCode = runProgram(BROLKHAVEN_PROGRAM,
                                    {"-headless", "-frames", "60", "-capture", "legal.tga", "levels/sample"});
    EXPECT_EQ(exitCode, 0) << readWholeFile("stdout.txt");
    const TgaImage frame = readTga("legal.tga");
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    // A gold border four texels wide, the title's yellow letters in the upper half and the light
    // caption below them; the dusk gradient runs from dark blue at the top to purple at the bottom.
    const auto gold = [](u32 p) { return red(p) > 150 && green(p) > 110 && blue(p) < 90; };
    const auto yellow = [](u32 p) { return red(p) > 200 && green(p) > 170 && blue(p) < 170; };
    const auto caption = [](u32 p) { return red(p) > 210 && green(p) > 210 && blue(p) > 210; };
    EXPECT_GT(frame.count(0, 0, 800, 12, gold), 8000) << "the top border";
    EXPECT_GT(frame.count(0, 588, 800, 12, gold), 8000) << "the bottom border";
    EXPECT_GT(frame.count(40, 150, 720, 100, yellow), 10000) << "the title, high up";
    EXPECT_EQ(frame.count(40, 330, 720, 240, yellow), 0) << "no title low down";
    EXPECT_GT(frame.count(100, 340, 600, 90, caption), 3000) << "the caption under the title";
    const u32 top = frame.at(400, 40), bottom = frame.at(400, 560);
    EXPECT_GT(blue(top), red(top) + 20) << "dark blue at the top";
    EXPECT_GT(red(bottom), red(top) + 30) << "purple at the bottom";
}

// The hero's centre rests this high above a floor at 0 (his species' radius and anchor).
constexpr f32 kHeroStanding = 0.35f;

struct Landing {
    f32 x = 0, y = 0, z = 0;
    int airSteps = 0;
};

// The landings a "-loglandings" run logged, in order.
std::vector<Landing> landingsIn(const std::string& log)
{
    std::vector<Landing> landings;
    const std::string prefix = "physics frame: landed at (";
    for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
        Landing l;
        if (std::sscanf(log.c_str() + at + prefix.size(), "%f, %f, %f) after %d steps", &l.x, &l.y, &l.z,
                        &l.airSteps) == 4)
            landings.push_back(l);
    }
    return landings;
}

// Held forward from the start spot, the hero runs over the yard's mound toward its far wall and
// leaves its crest at a run: gravity builds up his fall, so he is back on the floor within a
// second (60 steps), not sinking at one step's worth of gravity a step. The recording says
// "forward" in every way a file can, in range and out of it (infinite, huge, NaN where the
// stick is at rest): playback reads each value into its range, so the run is the plain one.
TEST(SamplePlay, RunningOverTheMoundTheHeroIsBackOnTheFloorWithinASecond)
{
    TempDir dir;
    linkSampleData();
    const f32 kNan = std::nanf("");
    const f32 forward[][2] = {{0.0f, 1.0f}, {kNan, INFINITY}, {0.0f, 1e30f}, {kNan, 1.0f}};
    std::string recording;
    for (int i = 0; i < 1100; ++i)
        recording += padRecording(1, forward[i % 4][0], forward[i % 4][1], PAD_TRIGGER_LEFT1);
    writeWholeFile("forward.rec", afterWelcome(recording));
    const int exitCode =
        runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", framesAfterWelcome(1100), "-loglandings",
                                        "-playback", "forward.rec", "levels/sample"});
    EXPECT_EQ(exitCode, 0) << readWholeFile("stdout.txt");
    const std::string logged = readWholeFile("log.txt");
    ASSERT_NE(logged.find("GameFlow: entered \"game play\""), std::string::npos) << logged;
    EXPECT_EQ(logged.find("nan"), std::string::npos) << logged;
    // The mound's crest lies at y 18; he comes down beyond it, before the far wall at y 24.
    const std::vector<Landing> landings = landingsIn(logged);
    const Landing* pastTheCrest = nullptr;
    for (const Landing& l : landings)
        if (l.y > 18.0f && !pastTheCrest)
            pastTheCrest = &l;
    ASSERT_NE(pastTheCrest, nullptr) << logged;
    EXPECT_LE(pastTheCrest->airSteps, 60) << logged;
    // The fighting control logs the landing on the step its proxy meets the floor, within the
    // floor's contact margin.
    EXPECT_NEAR(pastTheCrest->z, kHeroStanding, 0.05f) << "feet on the floor";
    EXPECT_LT(pastTheCrest->y, 23.0f) << "down before the far wall";
}

} // namespace
