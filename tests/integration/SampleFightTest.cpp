// The sample level's sparring, as `make play` runs it headless: the hero swings his combo at the
// practice goblin (the attack button, pad slot 0, pressed twice a second from a recording played
// back one frame a tick) until the goblin falls; the goblin's death script says he is beaten, his
// body fades and is removed, and six seconds after his fall a new goblin fades in at his spot. The
// combo's last punch is a finishing blow, which completes the level's first quest, and his punches
// score style, whose badge shows on the HUD.
#include "tests/integration/SampleRun.h"
#include "tests/support/InputRecording.h"
#include "tests/support/Program.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tga.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using samplerun::expectCleanRun;
using samplerun::linkSampleData;

constexpr const char* kBeaten = "sample: the practice goblin is beaten\n";
constexpr const char* kBack = "sample: the practice goblin is back\n";

// Play has begun well before frame 600 (SamplePlay's strike test presses there). Twelve presses
// half a second apart: the goblin falls to the first combo, and the pressing is over long before
// a new goblin could come back into reach.
constexpr int kFirstPress = 600;
constexpr int kPressEvery = 30;
constexpr int kPresses = 12;
constexpr int kPressFrames = 6;
// With the presses above the combo's third blow fells the goblin at frame 672 or so: he is gone
// five seconds later (about frame 975) and back a second after that (about 1035), fading in over
// 0.85 s. The first run stops in the empty second, the second once the new goblin stands whole.
constexpr int kFramesUntilGone = 1005;
constexpr int kFramesUntilBack = 1150;

std::string pressingRecording(int frames)
{
    std::vector<ButtonPress> presses;
    for (int i = 0; i < kPresses; ++i)
        presses.push_back({kFirstPress + i * kPressEvery, 0, kPressFrames});
    return buttonRecording(frames, presses);
}

// The goblin's hide and face, an orange no other surface of the sample has (the hall's sparks
// and the yard's crate are far left of his spot, the yellow block behind him is too green).
bool isGoblin(u32 p)
{
    return red(p) > 150 && green(p) > 40 && green(p) < 140 && blue(p) < 40 && red(p) > green(p) + 70;
}

// Where the goblin stands, ahead of the hero and to his right, seen from the follow camera behind
// the hero; and the view right of the hero and lower down, which holds his spot and everywhere he
// may be knocked to or fall.
const int kSpotX = 420, kSpotY = 270, kSpotW = 100, kSpotH = 130;
const int kRightX = 420, kRightY = 240, kRightW = 380, kRightH = 360;

// The program on the sample level for that many frames, with the presses played back or
// without input; its output, its log and its last frame.
samplerun::Run runSample(int frames, bool pressing)
{
    return samplerun::runSample("levels/sample", frames, pressing ? pressingRecording(frames) : "");
}

// The whole fight: the goblin is struck, beaten (once) and back (once, after the beating), and the
// last frame shows the new goblin standing at his spot.
TEST(SampleFight, TheBeatenGoblinIsRemovedAndANewOneComesBack)
{
    TempDir dir;
    linkSampleData();
    const samplerun::Run run = runSample(kFramesUntilBack, true);
    expectCleanRun(run);
    EXPECT_NE(run.logged.find("combat: practice_goblin struck by "), std::string::npos) << run.logged;
    const size_t beaten = run.printed.find(kBeaten);
    const size_t back = run.printed.find(kBack);
    ASSERT_NE(beaten, std::string::npos) << run.printed << run.logged;
    ASSERT_NE(back, std::string::npos) << run.printed;
    EXPECT_LT(beaten, back) << run.printed;
    EXPECT_EQ(run.printed.find(kBeaten, beaten + 1), std::string::npos) << "beaten once";
    EXPECT_EQ(run.printed.find(kBack, back + 1), std::string::npos) << "back once";
    EXPECT_GT(run.frame.count(kSpotX, kSpotY, kSpotW, kSpotH, isGoblin), 3000)
        << "the new goblin at his spot";
}

// Stopped after the fallen goblin's removal and before the new one's coming: he has been beaten,
// nobody is back yet, and no goblin colour is left at his spot or anywhere he might lie.
TEST(SampleFight, BetweenTheRemovalAndTheReturnNoGoblinIsSeen)
{
    TempDir dir;
    linkSampleData();
    const samplerun::Run run = runSample(kFramesUntilGone, true);
    expectCleanRun(run);
    EXPECT_NE(run.printed.find(kBeaten), std::string::npos) << run.printed << run.logged;
    EXPECT_EQ(run.printed.find(kBack), std::string::npos) << run.printed;
    EXPECT_EQ(run.frame.count(kRightX, kRightY, kRightW, kRightH, isGoblin), 0) << "nothing of him left";
}

// Without input nobody strikes the goblin: he stands at his spot for as long as the whole fight
// lasts, and neither of his lines is printed.
TEST(SampleFight, WithoutInputTheGoblinStandsAndNothingIsSaid)
{
    TempDir dir;
    linkSampleData();
    const samplerun::Run run = runSample(kFramesUntilBack, false);
    expectCleanRun(run);
    EXPECT_EQ(run.logged.find("struck by"), std::string::npos) << run.logged;
    EXPECT_EQ(run.printed.find(kBeaten), std::string::npos) << run.printed;
    EXPECT_EQ(run.printed.find(kBack), std::string::npos) << run.printed;
    EXPECT_GT(run.frame.count(kSpotX, kSpotY, kSpotW, kSpotH, isGoblin), 3500) << "the goblin at his spot";
}

// The combo's third punch is a finishing blow: the one that fells the goblin completes the level's
// first quest, "Land 1 finishing blow", and the quest banner's gold "WELL DONE" shows at the top of
// the screen for the next seconds. The combo's punches score 20 style points, rank 2: the style
// meter's violet badge shows at the HUD's lower right, centred at (0.7, 0.8) of the screen. Without
// input neither shows.
constexpr int kFramesWithTheBanner = 760;
bool isBannerGold(u32 p)
{
    return red(p) > 200 && green(p) > 150 && blue(p) < 80;
}
const int kBannerX = 240, kBannerY = 0, kBannerW = 320, kBannerH = 110;
bool isBadgeViolet(u32 p)
{
    return red(p) > 90 && red(p) < 160 && green(p) < 80 && blue(p) > 180;
}
const int kBadgeX = 440, kBadgeY = 444, kBadgeW = 240, kBadgeH = 72;

TEST(SampleFight, TheFinishingBlowCompletesTheFirstQuestAndTheStyleBadgeShows)
{
    for (const bool pressing : {true, false}) {
        SCOPED_TRACE(pressing ? "pressing" : "without input");
        TempDir dir;
        linkSampleData();
        const samplerun::Run run = runSample(kFramesWithTheBanner, pressing);
        expectCleanRun(run);
        const int gold = run.frame.count(kBannerX, kBannerY, kBannerW, kBannerH, isBannerGold);
        // The jump prompt's yellow text shares the top of the screen, far fewer pixels than the
        // banner's letters.
        const int violet = run.frame.count(kBadgeX, kBadgeY, kBadgeW, kBadgeH, isBadgeViolet);
        if (pressing) {
            EXPECT_GT(gold, 1500) << "the quest banner";
            EXPECT_GT(violet, 8000) << "the style badge";
        } else {
            EXPECT_LT(gold, 600) << "no banner";
            EXPECT_EQ(violet, 0) << "no style badge";
        }
    }
}

} // namespace
