/*
 * Drives a Hud frame by frame without a screen and checks two things: the state it keeps after an
 * update and the 2D draws it records. A test edits the shared frameInputs, the HUD reads them back
 * through a host callback, and frame() runs update before draw and returns what was drawn. Time
 * has two sources, the dt given to update and the frameTime in the inputs, so a test with its own
 * step length sets both. The rest of the set-up, from viewport to script environment, is built and
 * taken down around each test by the fixture.
 */
#include "ui/hud/Hud.h"

#include "render/Draw2D.h"
#include "render/Frame.h"
#include "render/text/UIUnits.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/Fonts.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// What the HUD is told about the game. The callback copies it whenever it is asked, so a field
// changed between two frames is seen by the next one. SetUp puts it back to defaults, so one
// test's player or dust does not reach the next.
HudFrameInputs frameInputs;
void answerInputs(HudFrameInputs& in)
{
    in = frameInputs;
}

// Unlike the frame inputs this is not reset by SetUp. It is read only through answerBoss, so a
// test that installs that callback assigns a whole meter as well.
hudHost::BossMeter bossMeter;
void answerBoss(hudHost::BossMeter& meter)
{
    meter = bossMeter;
}

// A quest icon that is only ever compared with null: the message queue asks whether it loaded.
gfx::TextureRecord* const kLoadedIcon = reinterpret_cast<gfx::TextureRecord*>(alignof(void*) * 4);

// The base of the HUD tests in this file. The host callbacks and the draw record outlive a single
// test, so what SetUp installs or switches on, TearDown removes again.
class HudTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        // The script fixture goes up first and comes down last, so the HUD is loaded and used
        // wholly within its lifetime.
        ScriptFixture::SetUp();
        const f32 viewport[4] = {0.0f, 0.0f, 640.0f, 480.0f};
        gfx::setViewportRect(viewport);
        // Same size as the viewport above. Expected positions below are fractions of this screen,
        // such as 10 pixels being 10 / 640 of the width.
        computeUIUnits(640.0f, 480.0f);
        frameInputs = HudFrameInputs{};
        frameInputs.frameTime = kFrame;
        hudHost::setFrameInputs(answerInputs);
        hud.load();
        // Emptied before recording starts, so no earlier entries count as drawn by the test.
        drawn2D().clear();
        setDrawn2DRecording(true);
    }
    void TearDown() override
    {
        setDrawn2DRecording(false);
        drawn2D().clear();
        hudHost::setFrameInputs(nullptr);
        hudHost::setBossMeter(nullptr);
        for (gfx::TextureRecord*& t : hud.textures)
            t = nullptr; // the test icons are no textures: the draw must never see them
        ScriptFixture::TearDown();
    }

    // One frame: the update, then the draw; what the draw drew.
    std::vector<Drawn2D> frame(f32 dt = kFrame)
    {
        // dt reaches the update alone. Fades that advance in the draw go by frameInputs.frameTime
        // instead.
        hud.update(dt);
        return drawOnly();
    }
    std::vector<Drawn2D> drawOnly()
    {
        // Draws without an update, for looking at a state without moving its timers. Fades that
        // the draw itself advances still take a step.
        drawn2D().clear();
        hud.draw();
        std::vector<Drawn2D> out;
        // Flushes are left out, so the size of the result is the number of sprites and texts, in
        // the order they were drawn.
        for (const Drawn2D& d : drawn2D())
            if (d.kind != Drawn2D::FLUSH)
                out.push_back(d);
        drawn2D().clear();
        return out;
    }
    static std::vector<std::string> texts(const std::vector<Drawn2D>& drawn)
    {
        std::vector<std::string> out;
        for (const Drawn2D& d : drawn)
            if (d.kind == Drawn2D::TEXT)
                out.push_back(d.text);
        return out;
    }
    // Counts by kind, since kind 0 marks a free slot. Messages still waiting out their delay are
    // counted too.
    int slotsUsed() const
    {
        int n = 0;
        for (const HudMessage& m : hud.messages)
            n += m.kind != 0;
        return n;
    }

    static constexpr f32 kFrame = 1.0f / 60.0f;
    Hud hud;
};

// No quest icon is set here, so this also shows that the complete banner is stored without one,
// unlike the progress messages below.
TEST_F(HudTest, ASixthMessageIsDroppedWhileFiveSlotsAreBusy)
{
    // The third argument ends up in count, so the stored messages are numbered 0 to 4 and the
    // dropped one would have been 5.
    for (int i = 0; i < 6; ++i)
        hud.addMessage(HUD_MSG_QUEST_COMPLETE, 0, i, 0, 0.0f);
    EXPECT_EQ(slotsUsed(), 5);
    for (const HudMessage& m : hud.messages)
        EXPECT_NE(m.count, 5);
}

// The boss posts its bar in every frame of a battle: one slot is kept for the run, held fully shown,
// and the bar stays 3.0 s after the last post.
TEST_F(HudTest, TheBossBarPostedEveryFrameKeepsOneSlotAndOutlivesItsLastPostByThreeSeconds)
{
    // Needed for the quest notice further down: progress for quest 0 is refused while this entry
    // is null.
    hud.textures[kHudQuestIconFirst] = kLoadedIcon;
    // 30 seconds in all, far beyond the life of a single message. Once the bar has reached 0.5,
    // each post takes elapsed back there and the update adds 0.25.
    for (int i = 0; i < 120; ++i) {
        hud.addMessage(HUD_MSG_BOSS_METER, 0, 0, 0, 0.0f);
        hud.update(0.25f);
    }
    EXPECT_EQ(slotsUsed(), 1);
    EXPECT_FLOAT_EQ(hud.messages[0].elapsed, 0.75f); // held at 0.5 before this frame's step
    hud.addMessage(HUD_MSG_QUEST_PRTROLLSS, 0, 1, 2, 0.0f);
    hud.addMessage(HUD_MSG_BOSS_METER, 0, 0, 0, 0.0f);
    EXPECT_EQ(slotsUsed(), 2) << "the quest notice finds a slot during the battle";
    EXPECT_FLOAT_EQ(hud.messages[0].elapsed, 0.5f);
    // A message ends at 3.5. From 0.5, eleven steps reach 0.5 + 2.75 = 3.25 and the bar still
    // stands; the twelfth reaches 3.5 and frees the slot.
    for (int step = 0; step < 11; ++step)
        hud.update(0.25f);
    EXPECT_EQ(hud.messages[0].kind, HUD_MSG_BOSS_METER);
    hud.update(0.25f);
    EXPECT_EQ(hud.messages[0].kind, 0);
}

TEST_F(HudTest, QuestMessagesAddedTogetherShowOneAfterAnother)
{
    hud.textures[kHudQuestIconFirst + 2] = kLoadedIcon;
    for (int i = 1; i <= 3; ++i)
        hud.addMessage(HUD_MSG_QUEST_PRTROLLSS, 2, i, 3, 0.0f);
    ASSERT_EQ(slotsUsed(), 3);
    EXPECT_FLOAT_EQ(hud.messages[0].delay, 0.0f);
    EXPECT_FLOAT_EQ(hud.messages[1].delay, 3.5f);
    EXPECT_FLOAT_EQ(hud.messages[2].delay, 7.0f);

    // Quarter-second steps: the first goes at 3.5 s as the second starts, the third starts at 7 s.
    for (int step = 0; step < 14; ++step)
        hud.update(0.25f);
    EXPECT_EQ(hud.messages[0].kind, 0);
    EXPECT_EQ(hud.messages[1].kind, HUD_MSG_QUEST_PRTROLLSS);
    EXPECT_FLOAT_EQ(hud.messages[1].delay, 0.0f);
    // The step that uses up the delay adds nothing to elapsed, so the second message starts from
    // zero and gets its full time.
    EXPECT_FLOAT_EQ(hud.messages[1].elapsed, 0.0f);
    EXPECT_GT(hud.messages[2].delay, 0.0f);
    for (int step = 0; step < 14; ++step)
        hud.update(0.25f);
    EXPECT_EQ(hud.messages[1].kind, 0);
    EXPECT_FLOAT_EQ(hud.messages[2].delay, 0.0f);
}

// A progress message needs a quest from 0 to 4 and a loaded icon for it. Quest 4 is the last that
// fits; 5 and -1 are the nearest values outside.
TEST_F(HudTest, ProgressWithoutItsIconOrOutsideTheFiveQuestsIsNotStored)
{
    hud.textures[kHudQuestIconFirst + 4] = kLoadedIcon;
    hud.addMessage(HUD_MSG_QUEST_PRTROLLSS, 1, 1, 2, 0.0f); // icon 1 did not load
    hud.addMessage(HUD_MSG_QUEST_PRTROLLSS, 5, 1, 2, 0.0f);
    hud.addMessage(HUD_MSG_QUEST_PRTROLLSS, -1, 1, 2, 0.0f);
    EXPECT_EQ(slotsUsed(), 0);
    hud.addMessage(HUD_MSG_QUEST_PRTROLLSS, 4, 1, 2, 0.0f);
    EXPECT_EQ(slotsUsed(), 1);
}

TEST_F(HudTest, AQuestCompleteBannerRunsAShowingProgressMessageTenTimesFaster)
{
    hud.textures[kHudQuestIconFirst] = kLoadedIcon;
    // insertMessage puts both in with the delay given, so they run at the same time instead of
    // queueing.
    hud.insertMessage(HUD_MSG_QUEST_PRTROLLSS, 0, 1, 2, 0.0f);
    hud.insertMessage(HUD_MSG_QUEST_COMPLETE, 0, 0, 0, 0.0f);
    hud.update(0.1f);
    // 0.1 s counts as 1.0 for the progress message, which therefore clears out of the banner's
    // way, while the banner itself ages by the plain 0.1.
    EXPECT_FLOAT_EQ(hud.messages[0].elapsed, 1.0f);
    EXPECT_FLOAT_EQ(hud.messages[1].elapsed, 0.1f);
}

TEST_F(HudTest, TheBossBarFollowsTheBossHealthOnlyWhileItsBarIsOn)
{
    hudHost::setBossMeter(answerBoss);
    bossMeter = hudHost::BossMeter{true, 30.0f, 120.0f, nullptr, nullptr};
    hud.addMessage(HUD_MSG_BOSS_METER, 0, 0, 0, 0.0f);
    std::vector<Drawn2D> drawn = frame();
    ASSERT_EQ(drawn.size(), 2u); // fill, then frame
    // 30 of 120 is a quarter. Both quads are cut to it, running from 0.30 to 0.40: a centre of
    // 0.35 and a half-width of 0.05.
    for (const Drawn2D& d : drawn) {
        EXPECT_NEAR(d.x, 0.35f, 1e-6f);
        EXPECT_NEAR(d.halfX, 0.05f, 1e-6f);
    }
    // The message still holds its slot here; it is the host's answer alone that stops the drawing.
    bossMeter.shown = false;
    EXPECT_TRUE(frame().empty());
}

// A prompt has to be requested again for each frame. The draw uses the request up, so a draw that
// finds none begins the fade out.
TEST_F(HudTest, APromptFadesOutAQuarterSecondAfterItsLastRequest)
{
    // Frames of 1/64 s, exact in binary: the fade falls by 1/16 a frame.
    frameInputs.frameTime = 1.0f / 64.0f;
    // 32 frames would make up the 0.5 s; the other eight show that the fade stays at 1.
    for (int i = 0; i < 40; ++i) { // 0.5 s of requests brings it fully in
        hud.showButtonPrompt(3, nullptr, false, false);
        EXPECT_TRUE(hud.isPromptActive());
        frame(1.0f / 64.0f);
    }
    ASSERT_FLOAT_EQ(hud.promptFade, 1.0f);
    // The first draw without a request starts the fade; the prompt is still drawn, lower down.
    std::vector<Drawn2D> drawn = drawOnly();
    ASSERT_EQ(drawn.size(), 2u);
    // One step has taken the fade from 1 to 15/16, and the prompt sinks by 0.2 times the missing
    // sixteenth: 0.0125 below 0.92.
    EXPECT_NEAR(drawn[0].y, 0.92f + 0.2f / 16.0f, 1e-6f);
    // Not active any more although still visible: the active state follows the request, not the
    // fade.
    EXPECT_FALSE(hud.isPromptActive());
    // Starts at 1 because the draw above was already the first fading frame. Fifteen more follow,
    // and the limit of 100 ends the loop if the prompt never goes.
    int frames = 1;
    while (hud.shownPrompt != 0 && frames < 100) {
        frame(1.0f / 64.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 16); // 0.25 s
    EXPECT_TRUE(frame().empty());
}

TEST_F(HudTest, APassThroughPromptLeavesTheGameInputAlone)
{
    // The last argument is the pass-through flag. It keeps isPromptActive false while the prompt
    // is drawn as usual.
    hud.showButtonPrompt(7, "Open", false, true);
    EXPECT_FALSE(hud.isPromptActive());
    std::vector<std::string> shown = texts(frame());
    EXPECT_EQ(shown, std::vector<std::string>{"Open"});
}

// 30 frames of 1/60 s make one cycle of 0.5 s, and 70 percent of them is 21. The prompt is
// requested again each frame, so the gaps come from the blinking and not from a missing request.
TEST_F(HudTest, AMashPromptBlinksSeventyPercentOfEachHalfSecondCycle)
{
    int shown = 0;
    for (int i = 0; i < 30; ++i) { // one cycle at rate 1
        hud.showButtonPrompt(12, nullptr, true, false);
        hud.update(kFrame);
        shown += texts(drawOnly()).size();
    }
    EXPECT_EQ(shown, 21);
}

// One text and the lines it must be split into. Three lines are listed in each case, with empty
// strings for unused ones, because the test compares the HUD's whole line array.
struct SubtitleCase {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
};

std::string repeated(char c, int n)
{
    return std::string(size_t(n), c);
}

class SubtitleSplit : public HudTest, public testing::WithParamInterface<SubtitleCase> {};

// Up to 62 characters stay on one line. A longer text breaks at the last space between positions
// 61 and 46, and that space is dropped; with no space there it is cut after 46 characters, so 63
// become 46 and 17. The third line takes 62 characters at most and the rest is lost, as with the
// last 8 of the 70 in the long case.
TEST_P(SubtitleSplit, BreaksAtASpaceFromPosition61DownTo46)
{
    const SubtitleCase& c = GetParam();
    hud.setSubtitle(c.text.c_str(), nullptr);
    std::vector<std::string> lines;
    for (const auto& line : hud.subtitleLines)
        lines.push_back(line.c_str());
    EXPECT_EQ(lines, c.lines);
}

// A space straight after these 50 characters stands at position 50, inside the range searched for
// a break.
const std::string k50 = repeated('a', 50);
INSTANTIATE_TEST_SUITE_P(Hud, SubtitleSplit,
                         testing::Values(SubtitleCase{"SixtyTwoCharactersAreOneLine",
                                                      repeated('a', 62),
                                                      {repeated('a', 62), "", ""}},
                                         SubtitleCase{"SixtyThreeAreSplitAtTheLastSpace",
                                                      k50 + " " + repeated('b', 12),
                                                      {k50, repeated('b', 12), ""}},
                                         SubtitleCase{"NoSpaceFrom46OnBreaksAfter46",
                                                      repeated('c', 63),
                                                      {repeated('c', 46), repeated('c', 17), ""}},
                                         SubtitleCase{"ALongTextFillsThreeLines",
                                                      k50 + " " + k50 + " " + repeated('d', 70),
                                                      {k50, k50, repeated('d', 62)}},
                                         SubtitleCase{"NullIsEmpty", "", {"", "", ""}}),
                         caseName<SubtitleCase>);

// The speaker's lifetime controls the subtitle: no call tells the HUD to stop, the object is just
// destroyed.
TEST_F(HudTest, ASubtitleShowsWhileItsSpeakerLivesAndFadesWhenItGoes)
{
    auto speaker = std::make_unique<objecttest::PlainObject>();
    hud.setSubtitle("Hello there", speaker.get());
    // A third of a second, enough for the fade to reach 1 and, in the loop further down, to fall
    // back to 0.
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_FLOAT_EQ(hud.subtitleFade, 1.0f);
    std::vector<Drawn2D> drawn = drawOnly();
    ASSERT_EQ(texts(drawn), std::vector<std::string>{"Hello there"});
    EXPECT_NEAR(drawn[0].y, 0.87f, 1e-6f);
    speaker.reset();
    for (int i = 0; i < 20; ++i)
        frame();
    // The text is kept through the fade out and cleared at its end, so both the stored line and
    // the draw are checked.
    EXPECT_TRUE(hud.subtitleLines[0].empty());
    EXPECT_TRUE(texts(drawOnly()).empty());
}

// Adds a font of fixed character width, so the place of each part of a line can be worked out by
// hand.
class HudTextTest : public HudTest {
protected:
    // Every character 10 pixels wide.
    FontResource font{letterFont(10, testGlyph(' ', 10), {'<', '>', 'X', 'P'})};
};

TEST_F(HudTextTest, AButtonTokenBecomesItsIconAndTheLineStaysCentred)
{
    const f32 colour[4] = {1.0f, 1.0f, 0.5f, 0.75f};
    // Called directly, outside Hud::draw, so the record is read here as it stands; drawOnly would
    // clear it first.
    hud.drawTextWithButtons(0.5f, 0.065f, "Press <X> to jump", colour, 1.0f, font.font(), kTextOutline);
    std::vector<Drawn2D> drawn;
    for (const Drawn2D& d : drawn2D())
        if (d.kind != Drawn2D::FLUSH)
            drawn.push_back(d);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].text, "Press ");
    EXPECT_EQ(drawn[2].text, " to jump");
    const Drawn2D& icon = drawn[1];
    ASSERT_EQ(icon.kind, Drawn2D::SPRITE);
    // The icon is drawn 0.056 wide but takes up 0.05 of the line, so it reaches slightly into the
    // text on both sides.
    EXPECT_NEAR(icon.halfX, 0.028f, 1e-6f);
    // The icon fades with the text but is not tinted by it: alpha is the text's 0.75, while blue
    // stays 1.0 against the text's 0.5.
    EXPECT_FLOAT_EQ(icon.colour[3], 0.75f);
    EXPECT_FLOAT_EQ(icon.colour[2], 1.0f);

    // 14 characters of 10 pixels on a 640-pixel screen and 0.05 for the icon.
    const f32 width = 140.0f / 640.0f + 0.05f;
    // 0.21875 of text and 0.05 of icon make 0.26875, so the line starts at about 0.3656.
    const f32 left = drawn[0].x;
    EXPECT_NEAR(left, 0.5f - width / 2.0f, 1e-5f);
    // Six characters of "Press " lie before the icon, and its centre is half of its 0.05 further
    // on.
    EXPECT_NEAR(icon.x, left + 60.0f / 640.0f + 0.025f, 1e-5f);
    EXPECT_NEAR(icon.y, 0.05f, 1e-6f);
    const f32 right = drawn[2].x + 80.0f / 640.0f;
    EXPECT_NEAR((left + right) / 2.0f, 0.5f, 1e-5f);
}

TEST_F(HudTextTest, TextWithoutTokensIsCentredWhole)
{
    const f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    hud.drawTextWithButtons(0.5f, 0.5f, "abcd", colour, 2.0f, font.font(), 0);
    ASSERT_EQ(drawn2D().size(), 1u);
    // Four characters at scale 2 are 80 pixels wide, so the text starts 40 pixels left of the
    // middle, at 0.4375.
    EXPECT_NEAR(drawn2D()[0].x, 0.5f - 40.0f / 640.0f, 1e-5f);
}

TEST_F(HudTest, AHelpLineHidesTheGaugeAndTheCoins)
{
    // An empty result means the script ran without error. The help text is found under the section
    // for the level, here sec_sample for levels/sample.
    ASSERT_EQ(run("dialogueLines = {sec_sample = {help_jump = {text = 'Jump'}}}"), "");
    frameInputs.hasPlayer = true;
    frameInputs.dustMeter = 50.0f;
    frameInputs.powerLevelOneDust = 100.0f;
    frameInputs.levelPath = "levels/sample";
    // Set by hand to bring out the gauge and the coins, which stay hidden after a load until their
    // values change.
    hud.meterTimer = 1.0f;
    hud.coinTimer = 0.0f;
    for (int i = 0; i < 10; ++i)
        frame();
    const size_t withGauge = drawOnly().size();
    EXPECT_GE(withGauge, 3u); // fill, base and coin at the least
    // Takes effect in the very next draw, with no update between, and replaces what was shown.
    hud.setHelpString("help_jump");
    std::vector<Drawn2D> drawn = drawOnly();
    ASSERT_EQ(texts(drawn), std::vector<std::string>{"Jump"});
    ASSERT_EQ(drawn.size(), 2u); // the band and the line
    EXPECT_FLOAT_EQ(drawn[0].colour[3], 0.6f);
}

// Whole units are divided by four and rounded down: 30 gives 7 and is held to 6, 3 gives none, and
// 12.5 counts as 12 and gives 3.
TEST_F(HudTest, SpentDustReleasesAQuarterOfItsWholeUnitsUpToSix)
{
    struct Case {
        f32 spent;
        int particles;
    };
    for (const Case c : {Case{30.0f, 6}, Case{3.0f, 0}, Case{12.5f, 3}}) {
        // Loaded anew for each case so that particles of the case before are not counted. The
        // shown amount is set after it.
        hud.load();
        frameInputs.hasPlayer = true;
        frameInputs.powerLevelOneDust = 100.0f;
        hud.meterShown = 40.0f;
        frameInputs.dustMeter = 40.0f - c.spent;
        hud.update(kFrame);
        int alive = 0;
        for (const HudDustParticle& p : hud.dust)
            alive += p.alpha != 0.0f;
        EXPECT_EQ(alive, c.particles) << c.spent;
        // A loss shows at once, in contrast to a gain, which climbs over time.
        EXPECT_FLOAT_EQ(hud.meterShown, 40.0f - c.spent);
    }
}

TEST_F(HudTest, TheShownDustClimbsTwentyUnitsASecond)
{
    frameInputs.hasPlayer = true;
    frameInputs.dustMeter = 10.0f;
    hud.update(0.25f);
    EXPECT_FLOAT_EQ(hud.meterShown, 5.0f);
    // A full second would add 20, but the climb stops at the real amount.
    hud.update(1.0f);
    EXPECT_FLOAT_EQ(hud.meterShown, 10.0f);
}

TEST_F(HudTest, APickupCounterShowsItsCountOnlyForATargetAboveOne)
{
    hud.setPuzzlePickupCounter(true, true, 3, "ITEM_Shoe", "shoes", nullptr, nullptr);
    // The item name picks the icon. A name that is not known, as at the end of this test, leaves
    // the counter without one.
    EXPECT_EQ(hud.pickupIcon, kHudPickupIconFirst + 1);
    for (int i = 0; i < 70; ++i)
        frame();
    std::vector<Drawn2D> drawn = drawOnly();
    EXPECT_EQ(texts(drawn), std::vector<std::string>{"0 / 3"});

    hud.setPuzzlePickupCounter(true, true, 1, "item_key", nullptr, nullptr, nullptr);
    // A target of one is drawn as the icon alone, with no "1 / 1" beside it.
    hud.pickupCount = 1;
    drawn = frame();
    ASSERT_EQ(drawn.size(), 1u); // the icon alone
    EXPECT_NEAR(drawn[0].x, 0.925f, 1e-6f);

    hud.setPuzzlePickupCounter(true, true, 3, "item_gem", nullptr, nullptr, nullptr);
    EXPECT_EQ(hud.pickupIcon, kHudNoPickupIcon);
}

TEST_F(HudTest, ANewLevelHidesTheGaugeAndCoinsUntilTheirFirstChange)
{
    frameInputs.hasPlayer = true;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(frame().empty());
    hud.coinTimer = 0.0f;
    // The change from 0 is what counts; the 40 frames then leave time for the coins to appear, and
    // the total is written with a thousands separator.
    frameInputs.coinTotal = 1234;
    for (int i = 0; i < 40; ++i)
        frame();
    EXPECT_EQ(texts(drawOnly()), std::vector<std::string>{"1,234"});
}

TEST_F(HudTest, TheCameraIconFadesPerDrawnFrameAndOnlyForKnownZooms)
{
    frameInputs.cameraZoom = 0.6f;
    EXPECT_TRUE(drawOnly().empty());
    frameInputs.cameraZoom = 0.5f;
    // Ten draws and no update: the icon gains 0.05 in each draw. At the zoom of 0.6 tried before,
    // nothing was drawn.
    for (int i = 0; i < 10; ++i)
        drawOnly();
    EXPECT_FLOAT_EQ(hud.cameraIconFade, 0.5f);
}

TEST_F(HudTest, TheLevelTitleShowsForFourSeconds)
{
    ASSERT_EQ(run("dialogueLines = {sec_levellist = {lvl = {text = 'Sample'}}, "
                  "sec_menus = {menus_311 = {text = 'Location'}, here = {text = 'Harbour'}}}"),
              "");
    hud.showLevelTitle("lvl", "here");
    // Two of the four seconds. The draws do not use up the title's time, so the extra drawOnly
    // below does not shorten it.
    for (int i = 0; i < 120; ++i)
        frame();
    EXPECT_EQ(texts(drawOnly()), (std::vector<std::string>{"Sample", "Location", "Harbour"}));
    for (int i = 0; i < 120; ++i)
        frame();
    EXPECT_FLOAT_EQ(hud.titleTimer, 0.0f);
    EXPECT_TRUE(drawOnly().empty());
}

TEST_F(HudTest, AShakeWithoutDelayStartsAtOnce)
{
    // Static because the callback is a plain function pointer and its lambda cannot capture. -1
    // stands for not called.
    static f32 started = -1.0f;
    hudHost::setShake([](f32 strength, f32, f32, f32, f32, f32) { started = strength; });
    hud.scheduleShake(2.0f, 0.0f);
    // The callback receives three quarters of the strength asked for: 2 becomes 1.5, and 4 becomes
    // 3 below.
    EXPECT_FLOAT_EQ(started, 1.5f);
    started = -1.0f;
    hud.scheduleShake(4.0f, 0.5f);
    hud.update(0.25f);
    EXPECT_FLOAT_EQ(started, -1.0f);
    // The delay is counted down by the updates and the shake starts in the one that brings it to
    // zero.
    hud.update(0.25f);
    EXPECT_FLOAT_EQ(started, 3.0f);
    hudHost::setShake(nullptr);
}

} // namespace

namespace {

TEST_F(HudTest, LowHealthBringsInTheLowRingBuiltForTheScreenOfTheMoment)
{
    // A single shared object, so its state carries over to other tests; the last step here brings
    // it back to rest.
    HealthOverlay& overlay = HealthOverlay::instance();
    frameInputs.hasPlayer = true;
    frameInputs.playerActive = true;
    frameInputs.maximumHealth = 100;
    frameInputs.health = 40;
    // Intensities move by 2 a second, so a quarter second gives 0.5. Health of 40 in 100 calls for
    // the middle ring, 10 for the low one.
    frame(0.25f);
    EXPECT_FLOAT_EQ(overlay.midIntensity, 0.5f);
    EXPECT_FLOAT_EQ(overlay.lowIntensity, 0.0f);

    // Changed after the HUD was loaded. The low ring must take its size from this viewport when it
    // comes in, not from the one at load.
    const f32 wide[4] = {0.0f, 0.0f, 800.0f, 600.0f};
    gfx::setViewportRect(wide);
    frameInputs.health = 10;
    frame(0.25f);
    EXPECT_FLOAT_EQ(overlay.midIntensity, 0.0f);
    EXPECT_FLOAT_EQ(overlay.lowIntensity, 0.5f);
    // The first triangle's outer corner (-0.01, -0.01) in pixels from the centre, y up.
    EXPECT_NEAR(overlay.lowRing[0].position[0][0], -408.0f, 1e-3f);
    // (-0.01 - 0.5) x 800 = -408 and (0.5 + 0.01) x 600 = 306. The 640 x 480 screen would have
    // given -326.4 and 244.8.
    EXPECT_NEAR(overlay.lowRing[0].position[0][1], 306.0f, 1e-3f);
    // Its inner point I2 (0.5, 0.2 x 1.5).
    EXPECT_NEAR(overlay.lowRing[0].position[1][1], 300.0f - 0.3f * 600.0f, 1e-3f);

    frameInputs.playerActive = false; // an inactive player shows no rings
    frame(0.25f);
    EXPECT_FLOAT_EQ(overlay.lowIntensity, 0.0f);
    EXPECT_FLOAT_EQ(overlay.pulseClock, 0.0f);
}

TEST_F(HudTest, APowerLevelSendsSymbolsAlongTheBorderUntilItGoes)
{
    HitSymbols& symbols = HitSymbols::instance();
    frameInputs.hasPlayer = true;
    frameInputs.powerLevel = 1;
    // 0.12 s at 2 a second gives the intensity of 0.24, and each of these four updates releases
    // one symbol.
    for (int i = 0; i < 4; ++i)
        hud.update(0.03f);
    EXPECT_NEAR(symbols.intensity, 0.24f, 1e-5f);
    int alive = 0;
    for (const HitSymbol& s : symbols.symbols) {
        if (s.alpha == 0.0f)
            continue;
        ++alive;
        // The symbols run along a rectangle set in by 0.07 from the screen's edges, so one
        // coordinate must lie on it.
        const bool onBorder = std::fabs(s.x - 0.07f) < 1e-5f || std::fabs(s.x - 0.93f) < 1e-5f ||
                              std::fabs(s.y - 0.07f) < 1e-5f || std::fabs(s.y - 0.93f) < 1e-5f;
        EXPECT_TRUE(onBorder) << s.x << ", " << s.y;
    }
    EXPECT_EQ(alive, 4);
    EXPECT_NE(symbols.symbols[kHitSymbols - 1].alpha, 0.0f); // the highest-numbered free slot first

    frameInputs.powerUse = true; // using the power hides them: the intensity falls by dt
    hud.update(0.2f);
    EXPECT_NEAR(symbols.intensity, 0.04f, 1e-5f);
    // Only 0.04 is left for a step of 0.1: the intensity stops at 0, and reaching it frees the
    // symbols.
    hud.update(0.1f);
    EXPECT_FLOAT_EQ(symbols.intensity, 0.0f);
    for (const HitSymbol& s : symbols.symbols)
        EXPECT_EQ(s.alpha, 0.0f);
}

} // namespace
