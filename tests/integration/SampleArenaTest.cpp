// The sample's ice-dragon arena as `make play PLAY_LEVEL=levels/sample_arena` runs it without a
// display: the level script starts the battle once play has begun, the boss camera takes the
// level's camera and frames the dragon and the hero together, a blow of the hero's on the dragon
// is counted as a head hit, which the level script prints as the battle publishes it, and the
// dragon's collision parts keep the hero out of its body.
#include "input/PadState.h"
#include "tests/integration/SampleRun.h"
#include "tests/support/InputRecording.h"
#include "tests/support/Program.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tga.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kLevel = "levels/sample_arena";
constexpr int kFrames = 1200;

using samplerun::expectCleanRun;
using samplerun::linkSampleData;

// The dragon's pale blue blocks, lit or in shade: a blue nothing else in the arena has (its
// floor, ledge and walls are greys and browns under near-white lamps, its sky a dark violet).
bool isDragon(u32 p)
{
    return blue(p) > 90 && blue(p) > red(p) + 35 && green(p) > red(p) + 15;
}

// The hero's tunic, a magenta nothing else in the arena has.
bool isTunic(u32 p)
{
    return red(p) > 150 && blue(p) > 100 && green(p) < 70 && red(p) > blue(p) + 10;
}

// The program on the arena for kFrames frames, with the recording played back when one is given.
samplerun::Run runArena(const std::string& recording)
{
    return samplerun::runSample(kLevel, kFrames, recording);
}

// Left alone, the hero stands at the start spot while the battle starts: both level variables are
// published at 0, and the last frame, the boss camera's, shows the dragon and the hero together.
TEST(SampleArena, TheBossCameraFramesTheDragonAndTheHero)
{
    TempDir dir;
    linkSampleData();
    const samplerun::Run run = runArena("");
    expectCleanRun(run);
    EXPECT_NE(run.printed.find("sample_arena: the battle begins\n"), std::string::npos) << run.printed;
    EXPECT_NE(run.printed.find("sample_arena: icedragonBattleProgress 0\n"), std::string::npos)
        << run.printed;
    EXPECT_NE(run.printed.find("sample_arena: icedragonHeadHits 0\n"), std::string::npos) << run.printed;
    EXPECT_EQ(run.printed.find("sample_arena: icedragonHeadHits 1\n"), std::string::npos)
        << "nobody struck the dragon\n"
        << run.printed;
    // The boss camera stands behind the hero and to his left, looking past him at the dragon:
    // the dragon in the middle of the view, the hero low down on its left, clear of the dragon.
    // The follow camera of the level's start shows him in the middle, in front of the dragon.
    EXPECT_GT(run.frame.count(300, 180, 260, 280, isDragon), 4000) << "the dragon in the middle";
    EXPECT_GT(run.frame.count(140, 350, 200, 250, isTunic), 1000) << "the hero at the lower left";
    EXPECT_EQ(run.frame.count(360, 0, 440, 600, isTunic), 0) << "nothing of him right of the middle";
}

// Play has begun, and the battle with it, well before this frame. The hero runs at the dragon
// across the floor for a second and a half, which brings him to within reach of it (the dragon's
// own shape stops nobody: its collision parts stand for it), and swings his combo once he stands
// there.
constexpr int kWalkFrom = 600;
constexpr int kWalkUntil = 695;
constexpr int kFirstPress = 720;
constexpr int kPressEvery = 30;
constexpr int kPresses = 8;
constexpr int kPressFrames = 6;

// Walking the hero to the dragon and pressing the attack button: his first blow that lands is the
// battle's first head hit.
TEST(SampleArena, TheHerosBlowOnTheDragonIsAHeadHit)
{
    TempDir dir;
    linkSampleData();
    // The presses' recording counts its frames from its own start.
    std::vector<ButtonPress> presses;
    for (int i = 0; i < kPresses; ++i)
        presses.push_back({kFirstPress - kWalkUntil + i * kPressEvery, PAD_SQUARE, kPressFrames});
    const std::string recording = stickRecording(kWalkFrom, 0.0f, 0.0f) +
                                  stickRecording(kWalkUntil - kWalkFrom, 0.0f, 1.0f) +
                                  buttonRecording(kFrames - kWalkUntil, presses);
    const samplerun::Run run = runArena(recording);
    expectCleanRun(run);
    EXPECT_NE(run.printed.find("sample_arena: icedragonHeadHits 1\n"), std::string::npos)
        << run.printed << run.logged;
}

// Running straight at the dragon until the end, the hero comes up against its trunk and stays
// there: its collision parts keep him out of its body (the level script says when a fighter
// stands within it).
TEST(SampleArena, TheDragonsTrunkStopsTheHero)
{
    TempDir dir;
    linkSampleData();
    const std::string recording =
        stickRecording(kWalkFrom, 0.0f, 0.0f) + stickRecording(kFrames - kWalkFrom, 0.0f, 1.0f);
    const samplerun::Run run = runArena(recording);
    expectCleanRun(run);
    EXPECT_EQ(run.printed.find("sample_arena: a fighter stands inside the dragon\n"), std::string::npos)
        << run.printed;
}

} // namespace
