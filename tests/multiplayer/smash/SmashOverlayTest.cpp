// The castle-smash state overlay read back through the 2D draw record: the captions each state
// draws, where, and with which pictures (the HUD's art as solid textures on the headless device).
#include "multiplayer/smash/MultiSmashGame.h"

#include "render/Draw2D.h"
#include "tests/ui/hud/OverlayPixelFixture.h"
#include "ui/hud/MultiHud.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Scroll half sizes are checked as multiples of this factor, so 0.1 * A is about 0.133.
constexpr f32 A = 4.0f / 3.0f;

// The part of a recorded text that the caption tests compare; font and colour are checked on the
// Drawn2D itself.
struct Shown {
    std::string text;
    f32 x, y;
};

// Expected captions take the name from the game's lookup, so the tests hold whatever the
// characters are called.
std::string name(u32 character)
{
    return getCharacterDisplayName(character);
}

// Each test sets the state in the shared record, calls draw() and compares what was recorded. The
// record, the HUD and retryCount are global and outlive a test, so SetUp assigns what the overlay
// tests rely on and TearDown takes it back.
class SmashOverlayTest : public OverlayPixelTest {
protected:
    void SetUp() override
    {
        OverlayPixelTest::SetUp();
        // Replaces the whole dialogueLines table, so a test that edits a line does not affect the
        // next. runScript answers with an empty string on success; a failure here skips the test
        // body, but TearDown still runs.
        ASSERT_EQ(runScript(g_luaState, R"(dialogueLines = { sec_menus = {
            menus_290 = { text = "Knock the targets" }, menus_291 = { text = "Round %d" },
            menus_292 = { text = "of %d" }, menus_293 = { text = "Get ready" },
            menus_294 = { text = "%s wins!" }, menus_297 = { text = "Press" },
            menus_298 = { text = "Try again" } } })"),
                  "");
        smash::SmashRecord& r = record();
        // Read before the state is overwritten just below, so TearDown can restore it.
        saved = r.state;
        r.active = true;
        r.state = smash::MS_NONE;
        r.stateTime = 0.0f;
        r.gameType = 0;
        r.rounds = 3;
        r.character[0] = 0;
        r.character[1] = 1;
        r.roundWins[0] = r.roundWins[1] = 0;
        r.lastRoundWinner = -1;
        r.viewsSwapped = 0;
        // Every picture gets its own index and colour, so the tests can tell by pointer which one
        // was drawn.
        r.victoryScroll = solid(0, 0xFFFFD700);
        r.defeatScroll = solid(1, 0xFF404040);
        MultiHud& hud = MultiHud::instance();
        hud.load();
        // Texture ids count from 1 and the array from 0. The pictures go in after load(), so they
        // are what the HUD holds whatever loading put there.
        hud.textures[MultiHud::kCrossButtonTexture - 1] = solid(2, 0xFF0000FF);
        hud.textures[MultiHud::kTriangleButtonTexture - 1] = solid(3, 0xFF00FF00);
        hud.textures[MultiHud::kCircleButtonTexture - 1] = solid(4, 0xFFFF0000);
        hud.textures[MultiHud::kSquareButtonTexture - 1] = solid(5, 0xFFFF00FF);
        MultiSmashGame::retryCount = 0;
        setDrawn2DRecording(true);
    }
    void TearDown() override
    {
        setDrawn2DRecording(false);
        // The recorded entries hold texture pointers, so they are dropped before the HUD and the
        // base class release their pictures.
        drawn2D().clear();
        MultiHud::instance().unload();
        smash::SmashRecord& r = record();
        r.active = false;
        r.state = saved;
        // The record outlives this test's textures and must not keep pointers to them.
        r.victoryScroll = r.defeatScroll = nullptr;
        MultiSmashGame::retryCount = 0;
        OverlayPixelTest::TearDown();
    }

    static smash::SmashRecord& record() { return smash::smashRecord(); }

    // Clears the record before and after, so the result holds exactly one pass of the overlay.
    // Flush entries are left out, which makes index 0 the first thing visibly drawn.
    std::vector<Drawn2D> draw()
    {
        drawn2D().clear();
        MultiSmashGame::instance().drawOverlay();
        std::vector<Drawn2D> out;
        for (const Drawn2D& d : drawn2D())
            if (d.kind != Drawn2D::FLUSH)
                out.push_back(d);
        drawn2D().clear();
        return out;
    }
    // Keeps the drawing order, which expectTexts compares index by index.
    static std::vector<Shown> texts(const std::vector<Drawn2D>& drawn)
    {
        std::vector<Shown> out;
        for (const Drawn2D& d : drawn)
            if (d.kind == Drawn2D::TEXT)
                out.push_back({d.text, d.x, d.y});
        return out;
    }
    // Returns the first sprite centred within 1e-4 of the point, or null. The pointer leads into
    // the given vector, so it must be looked up again once that vector is assigned anew.
    static const Drawn2D* spriteAt(const std::vector<Drawn2D>& drawn, f32 x, f32 y)
    {
        for (const Drawn2D& d : drawn)
            if (d.kind == Drawn2D::SPRITE && std::abs(d.x - x) < 1e-4f && std::abs(d.y - y) < 1e-4f)
                return &d;
        return nullptr;
    }
    static void expectTexts(const std::vector<Shown>& actual, const std::vector<Shown>& expected)
    {
        // Stops this helper before the loop could index past the shorter list; the calling test
        // still goes on.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(actual[i].text, expected[i].text) << i;
            EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5f) << expected[i].text;
            EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5f) << expected[i].text;
        }
    }

    // The default covers a SetUp that stops at its script check before anything was saved.
    u32 saved = smash::MS_NONE;
};

TEST_F(SmashOverlayTest, TheOnePlayerTitleCardShowsOnlyInTheTargetGame)
{
    record().state = smash::MS_OVERVIEW;
    record().stateTime = 2.0f;
    EXPECT_TRUE(draw().empty());
    record().gameType = 2;
    const auto drawn = draw();
    expectTexts(texts(drawn), {{"Knock the targets", 0.5f, 0.45f}});
    EXPECT_FLOAT_EQ(drawn[0].colour[3], 1.0f);
    EXPECT_EQ(drawn[0].font, MultiHud::instance().titleFont);
}

TEST_F(SmashOverlayTest, TheRoundIntroNamesTheRoundAndTheWinsSoFar)
{
    record().state = smash::MS_ROUND_INTRO;
    record().stateTime = 5.0f;
    record().rounds = 1;
    EXPECT_TRUE(draw().empty()) << "a one-round match announces nothing";
    record().rounds = 5;
    record().roundWins[0] = 1;
    record().roundWins[1] = 2;
    // The round number is the wins so far plus one: 1 + 2 + 1 = 4. Each caption appears once per
    // half, at 0.23 to either side of the middle, while the win counts show one side each.
    expectTexts(texts(draw()), {{"Round 4", 0.27f, 0.34f},
                                {"Round 4", 0.73f, 0.34f},
                                {"of 5", 0.27f, 0.4f},
                                {"of 5", 0.73f, 0.4f},
                                {name(0) + ": 1", 0.27f, 0.57f},
                                {name(1) + ": 2", 0.73f, 0.57f}});
}

struct CountCase {
    f32 stateTime;
    const char* shown;
};

class SmashOverlayCountdown : public SmashOverlayTest, public testing::WithParamInterface<CountCase> {};

TEST_P(SmashOverlayCountdown, CountsThreeTwoOneOverBothHalves)
{
    record().state = smash::MS_COUNTDOWN;
    record().stateTime = GetParam().stateTime;
    const std::string n = GetParam().shown;
    expectTexts(
        texts(draw()),
        {{"Get ready", 0.27f, 0.34f}, {"Get ready", 0.73f, 0.34f}, {n, 0.27f, 0.5f}, {n, 0.73f, 0.5f}});
    // The same moment drawn again for game type 2, where one centred caption replaces the pair.
    record().gameType = 2;
    expectTexts(texts(draw()), {{"Get ready", 0.5f, 0.34f}, {n, 0.5f, 0.5f}});
}

INSTANTIATE_TEST_SUITE_P(Seconds, SmashOverlayCountdown,
                         testing::Values(CountCase{0.0f, "4"}, CountCase{0.5f, "3"}, CountCase{1.5f, "2"},
                                         CountCase{2.5f, "1"}, CountCase{9.0f, "1"}));

TEST_F(SmashOverlayTest, TheRoundWinnerIsNamedOverADimmedScreenWithTheCrossPrompt)
{
    record().state = smash::MS_ROUND_OVER;
    record().lastRoundWinner = 1;
    const auto drawn = draw();
    const std::string banner = name(1) + " wins!";
    expectTexts(texts(drawn), {{banner, 0.25f, 0.36f}, {banner, 0.75f, 0.36f}, {"Press", 0.42f, 0.71f}});
    const Drawn2D* dim = spriteAt(drawn, 0.5f, 0.5f);
    ASSERT_NE(dim, nullptr);
    // A sprite without a texture is a plain fill; at alpha 0.4 it darkens the screen and leaves it
    // visible.
    EXPECT_EQ(dim->texture, nullptr);
    EXPECT_FLOAT_EQ(dim->colour[3], 0.4f);
    const Drawn2D* icon = spriteAt(drawn, 0.37f, 0.64f);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->texture, MultiHud::instance().texture(MultiHud::kCrossButtonTexture));
    EXPECT_FLOAT_EQ(icon->halfY, 0.0595f);
}

TEST_F(SmashOverlayTest, TheLosersScrollIsLeftAndBothLargerAfterASide1Win)
{
    record().state = smash::MS_MATCH_OVER;
    record().lastRoundWinner = 0;
    auto drawn = draw();
    const Drawn2D* left = spriteAt(drawn, 0.25f, 0.45f);
    const Drawn2D* right = spriteAt(drawn, 0.75f, 0.45f);
    ASSERT_TRUE(left && right);
    // The left scroll belongs to side 0 and the right one to side 1, so a win for side 0 puts
    // victory on the left.
    EXPECT_EQ(left->texture, record().victoryScroll);
    EXPECT_EQ(right->texture, record().defeatScroll);
    EXPECT_FLOAT_EQ(left->halfX, 0.1f * A);

    record().lastRoundWinner = 1;
    drawn = draw();
    // Assigning drawn replaced the entries the old pointers led to, so both are looked up again.
    left = spriteAt(drawn, 0.25f, 0.45f);
    right = spriteAt(drawn, 0.75f, 0.45f);
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->texture, record().defeatScroll);
    EXPECT_EQ(right->texture, record().victoryScroll);
    // After a side 1 win the half width grows from 0.1 * A to 0.14 * A, and the half height is
    // half of that.
    EXPECT_FLOAT_EQ(left->halfX, 0.14f * A);
    EXPECT_FLOAT_EQ(right->halfY, 0.07f * A);
    expectTexts(texts(drawn), {{"Press", 0.65f, 0.915f}});
}

TEST_F(SmashOverlayTest, AfterFiveLostAttemptsTheLeavePromptShowsTheButtonTheModeReads)
{
    record().state = smash::MS_MATCH_OVER;
    record().gameType = 2;
    record().lastRoundWinner = 0;
    auto drawn = draw();
    EXPECT_EQ(spriteAt(drawn, 0.5f, 0.45f)->texture, record().victoryScroll);
    expectTexts(texts(drawn), {{"Press", 0.42f, 0.66f}});

    // In game type 2 a win for side 1 is the player's loss, which shows the defeat scroll and the
    // retry text.
    record().lastRoundWinner = 1;
    // One short of the limit: at 4 there is no leave prompt, at 5 it appears below the retry text.
    MultiSmashGame::retryCount = 4;
    drawn = draw();
    EXPECT_EQ(spriteAt(drawn, 0.5f, 0.45f)->texture, record().defeatScroll);
    expectTexts(texts(drawn), {{"Try again", 0.42f, 0.66f}});
    EXPECT_EQ(spriteAt(drawn, 0.35f, 0.75f), nullptr);

    MultiSmashGame::retryCount = 5;
    drawn = draw();
    expectTexts(texts(drawn), {{"Try again", 0.42f, 0.66f}, {"Press", 0.4f, 0.77f}});
    const Drawn2D* leave = spriteAt(drawn, 0.35f, 0.75f);
    ASSERT_NE(leave, nullptr);
    // Ties the picture to the input: if the mode read another button for leaving, the triangle
    // prompt would mislead, and this stops the test first.
    ASSERT_EQ(kLeaveButton, PAD_TRIANGLE);
    EXPECT_EQ(leave->texture, MultiHud::instance().texture(MultiHud::kTriangleButtonTexture));
}

TEST_F(SmashOverlayTest, TheTurnPromptNamesThePlayerWhoseViewComesNext)
{
    record().state = smash::MS_TURN_PRESS;
    std::string turn = name(1) + "'s Turn";
    expectTexts(texts(draw()), {{turn, 0.25f, 0.36f}, {turn, 0.75f, 0.36f}, {"Press", 0.42f, 0.71f}});
    // The prompt names character 1 - viewsSwapped: 1 while the views are unswapped, 0 once they
    // are swapped.
    record().viewsSwapped = 1;
    turn = name(0) + "'s Turn";
    expectTexts(texts(draw()), {{turn, 0.25f, 0.36f}, {turn, 0.75f, 0.36f}, {"Press", 0.42f, 0.71f}});
    record().state = smash::MS_TURN_RELEASE;
    expectTexts(texts(draw()), {{"Ready....GO!", 0.25f, 0.36f}, {"Ready....GO!", 0.75f, 0.36f}});
}

TEST_F(SmashOverlayTest, PlayStatesAndAnInactiveModeDrawNothing)
{
    // The casts give the list a single element type, u32, which the braces need to form an
    // initializer list.
    for (u32 state : {u32(smash::MS_NONE), u32(smash::MS_INTRO), u32(smash::MS_PLAY), u32(smash::MS_SHOT)}) {
        record().state = state;
        EXPECT_TRUE(draw().empty()) << state;
    }
    // This state does draw while the mode is active, so an empty result here can only come from
    // the active flag.
    record().state = smash::MS_TURN_RELEASE;
    record().active = false;
    EXPECT_TRUE(draw().empty());
}

// Table texts are data: a long one is cut to 31 characters, a missing one draws empty, and one
// that asks for other arguments than it is given prints its conversion as text.
TEST_F(SmashOverlayTest, TableTextsAreFormattedSafelyIntoTheCaptionBuffer)
{
    ASSERT_EQ(runScript(g_luaState,
                        "dialogueLines.sec_menus.menus_294 = { text = '%s has won a round of this "
                        "long match' } dialogueLines.sec_menus.menus_291 = { text = 'Round %s%n' } "
                        "dialogueLines.sec_menus.menus_292 = nil"),
              "");
    record().state = smash::MS_ROUND_OVER;
    record().lastRoundWinner = 0;
    const auto banner = texts(draw());
    ASSERT_FALSE(banner.empty());
    const std::string full = name(0) + " has won a round of this long match";
    // The tail after the name is 35 characters long by itself, so the caption is cut whatever the
    // name is.
    EXPECT_EQ(banner[0].text, full.substr(0, 31));

    record().state = smash::MS_ROUND_INTRO;
    const auto intro = texts(draw());
    // Guards the index below: entries 0 and 1 are the round caption for the two halves, and entry
    // 2 is the first of the missing line, still drawn but empty.
    ASSERT_GE(intro.size(), 4u);
    EXPECT_EQ(intro[0].text, "Round %s%n");
    EXPECT_EQ(intro[2].text, "");
}

} // namespace
