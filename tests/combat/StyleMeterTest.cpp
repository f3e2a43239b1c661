/*
 * Feeds hits, frame times and player damage to the style meter and checks its score, rank, badge
 * and texts. A hit changes the score at once, while the rank, the grade text and the pulse follow
 * on the next tick, which also ages the recent hits and runs the badge's time down. That is why
 * many tests tick by 0 before they look at the rank. Drawing is checked through the recorded list
 * of 2D sprites. The first group uses the built-in settings; the second opens a script state and
 * loads settings from it.
 */
#include "combat/StyleMeter.h"

#include "combat/AttackerObject.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatHost.h"
#include "combat/CombatTarget.h"
#include "render/Draw2D.h"
#include "script/ScriptState.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The meter asks for player control through a plain function, so the answer has to live outside
// the fixture. The setup puts it back to true.
bool controlEnabled = true;
bool playerControl()
{
    return controlEnabled;
}

class StyleMeterTest : public testing::Test {
protected:
    void SetUp() override
    {
        controlEnabled = true;
        combatHost::setCombatInput(playerControl);
        // Twelve distinct attacks are two more than the recent list holds, enough to push old ones
        // out.
        for (int i = 0; i < 12; ++i) {
            attacks[i].name = "move" + std::to_string(i);
            attacks[i].style = 10.0f;
        }
        // The list is shared, so sprites left by earlier drawing would otherwise be counted in
        // this test.
        drawn2D().clear();
        setDrawn2DRecording(true);
    }
    void TearDown() override
    {
        setDrawn2DRecording(false);
        drawn2D().clear();
        combatHost::setCombatInput(nullptr);
    }

    HitRecord hitWith(const CombatAttackData* attack, AttackerObject* attacker = nullptr)
    {
        HitRecord hit;
        hit.attack = attack;
        hit.attacker = attacker;
        return hit;
    }
    // Score points straight from attacks of the given style values, one new attack each.
    void scoreWith(std::initializer_list<f32> styles)
    {
        // Counts down from the last attack, so attacks[0] stays unused and can be landed later at
        // full value. At most twelve values fit, and each one replaces the attack's style.
        int i = 11;
        for (f32 style : styles) {
            attacks[i].style = style;
            meter.addHit(hitWith(&attacks[i--]));
        }
    }
    std::vector<Drawn2D> sprites()
    {
        std::vector<Drawn2D> out;
        for (const Drawn2D& d : drawn2D())
            if (d.kind == Drawn2D::SPRITE)
                out.push_back(d);
        // Emptied on every read, so the next call returns only what was drawn since.
        drawn2D().clear();
        return out;
    }

    StyleMeter meter;
    CombatAttackData attacks[12];
};

TEST_F(StyleMeterTest, RepeatedAttackIsWorthLessUntilAnotherKindLands)
{
    // 10, then 0.4 and 0.16 of it, then a different attack at full value.
    const CombatAttackData* order[] = {&attacks[0], &attacks[0], &attacks[0], &attacks[1]};
    const f32 expected[] = {10.0f, 14.0f, 15.6f, 25.6f};
    for (int i = 0; i < 4; ++i) {
        // Each earlier hit of the same attack in the recent list multiplies the value by 0.4: 10 +
        // 4 + 1.6, then 10 for the new attack, makes 25.6.
        meter.addHit(hitWith(order[i]));
        EXPECT_NEAR(meter.getScore(), expected[i], 1e-4f) << "hit " << i;
    }
    ASSERT_EQ(meter.getRecentHits().size(), 4u);
    EXPECT_EQ(meter.getRecentHits().back().attack, &attacks[1]);

    // A repeat does not refresh the badge; a new attack does.
    meter.tick(1.0f);
    meter.addHit(hitWith(&attacks[0]));
    // The display starts at the styleTime of 8 and the tick took one second. The repeat leaves it
    // at 7, and the new attack below sets it back to 8.
    EXPECT_FLOAT_EQ(meter.getDisplayTime(), 7.0f);
    meter.addHit(hitWith(&attacks[2]));
    EXPECT_FLOAT_EQ(meter.getDisplayTime(), 8.0f);
}

TEST_F(StyleMeterTest, RisingChainValueStartsANewChainAtFullValue)
{
    AttackerObject attacker;
    attacker.chainHits = 1;
    meter.addHit(hitWith(&attacks[0], &attacker)); // 1 > 0: new chain
    attacker.chainHits = 2;
    meter.addHit(hitWith(&attacks[0], &attacker)); // a rise: full value again
    // The second hit would be worth only 4 as a repeat; the rise from 1 to 2 cancels the
    // reduction.
    EXPECT_FLOAT_EQ(meter.getScore(), 20.0f);
    meter.addHit(hitWith(&attacks[0], &attacker)); // same value: two repeats, 0.16
    // The new chain does not clear the history: both earlier hits count, so 10 * 0.4 * 0.4 = 1.6
    // is added.
    EXPECT_NEAR(meter.getScore(), 21.6f, 1e-4f);
    attacker.chainHits = 0;
    meter.addHit(hitWith(&attacks[0], &attacker)); // a drop is no new chain: three repeats
    EXPECT_NEAR(meter.getScore(), 21.6f + 10.0f * 0.064f, 1e-4f);
    attacker.chainHits = 1;
    meter.addHit(hitWith(&attacks[0], &attacker)); // rises above the last seen (0)
    // The comparison is with the last value seen, not the highest. 1 is below the earlier 2 but
    // above 0, so the full 10 is added to 22.24.
    EXPECT_NEAR(meter.getScore(), 31.6f + 0.64f, 1e-4f);
}

TEST_F(StyleMeterTest, HitWithoutAttackDataCountsAsNothing)
{
    meter.addHit(hitWith(nullptr));
    EXPECT_EQ(meter.getScore(), 0.0f);
    // The hit is still recorded, as an entry with no attack.
    ASSERT_EQ(meter.getRecentHits().size(), 1u);
    EXPECT_EQ(meter.getRecentHits()[0].attack, nullptr);
    meter.addHit(hitWith(nullptr));
    meter.addHit(hitWith(&attacks[0]));
    EXPECT_EQ(meter.getScore(), 10.0f) << "hits without data are no repeats of a real attack";
}

TEST_F(StyleMeterTest, RecentHitsKeepTenDroppingTheOldestAndAgeOutAtTenSeconds)
{
    for (CombatAttackData& attack : attacks)
        attack.style = 1.0f;
    // This hit is half a second older than the next nine, which makes it the one to go when the
    // eleventh arrives.
    meter.addHit(hitWith(&attacks[0]));
    meter.tick(0.5f);
    for (int i = 1; i < 10; ++i)
        meter.addHit(hitWith(&attacks[i]));
    meter.tick(0.5f);
    meter.addHit(hitWith(&attacks[10]));
    const auto& recent = meter.getRecentHits();
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front().attack, &attacks[1]) << "the oldest went first";
    EXPECT_EQ(recent.back().attack, &attacks[10]);

    // attacks[0] is no longer recent: worth its full value again.
    attacks[0].style = 5.0f;
    const f32 before = meter.getScore();
    meter.addHit(hitWith(&attacks[0]));
    // Full value shows that repeats are counted from the recent list alone. This hit in turn
    // pushes out attacks[1], the oldest by now.
    EXPECT_FLOAT_EQ(meter.getScore(), before + 5.0f);

    meter.tick(9.5f); // attacks 1..9 reach 10 s
    // Attacks 2 to 9 are now 0.5 + 9.5 = 10 seconds old and drop out. Attacks 10 and 0 are at 9.5
    // and stay.
    ASSERT_EQ(meter.getRecentHits().size(), 2u);
    EXPECT_EQ(meter.getRecentHits()[0].attack, &attacks[10]);
}

TEST_F(StyleMeterTest, ScoreCapsAt99AndRankRiseSetsTextPulseAndBest)
{
    // 95 + 20 = 115 is cut to 99, which keeps the rank, one for every ten points, at 9.
    scoreWith({95.0f, 20.0f});
    EXPECT_EQ(meter.getScore(), 99.0f);
    // A tick of no length works out the rank without using up any display time.
    meter.tick(0.0f);
    EXPECT_EQ(meter.getRank(), 9);
    EXPECT_STREQ(meter.getGradeText(), "HOLY COW YOU ARE THE BEST!");
    // The pulse is set after the tick has applied its limit, so 8 / 2 = 4 is visible until the
    // next tick cuts it to 1.5.
    EXPECT_FLOAT_EQ(meter.getPulseTime(), 4.0f) << "styleTime / 2";
    EXPECT_EQ(meter.getBestRank(), 0) << "the best rank follows on the next frame";
    meter.tick(0.1f);
    EXPECT_EQ(meter.getBestRank(), 9);
    EXPECT_EQ(StyleMeter::levelBestStyle(), 9);
    EXPECT_FLOAT_EQ(meter.getPulseTime(), 1.5f) << "kept within 1.5 by the tick";

    meter.reset();
    EXPECT_EQ(meter.getScore(), 0.0f);
    EXPECT_EQ(meter.getRank(), 0);
    EXPECT_EQ(meter.getBestRank(), 0);
    EXPECT_TRUE(meter.getRecentHits().empty());
    // The level's best is kept outside the single meter, so reset has to clear it as well.
    EXPECT_EQ(StyleMeter::levelBestStyle(), 0);
}

TEST_F(StyleMeterTest, NegativeStyleNeverTakesTheScoreBelowZero)
{
    scoreWith({15.0f, -40.0f});
    // 15 - 40 would be -25.
    EXPECT_EQ(meter.getScore(), 0.0f);
    meter.tick(0.0f);
    EXPECT_EQ(meter.getRank(), 0);
}

TEST_F(StyleMeterTest, PlayerDamageLosesTheStyleOnlyAboveFifty)
{
    struct Case {
        f32 score;
        bool control;
        bool loses;
    };
    // Exactly 50 is still kept, 50.5 is lost, and 80 survives because the player has no control at
    // that moment.
    const Case cases[] = {{50.0f, true, false}, {50.5f, true, true}, {80.0f, false, false}};
    for (const Case& c : cases) {
        // A new meter for each case, because a lost one ignores hits until its badge has run out.
        StyleMeter fresh;
        controlEnabled = c.control;
        attacks[11].style = c.score;
        fresh.addHit(hitWith(&attacks[11]));
        fresh.onPlayerDamaged();
        EXPECT_EQ(fresh.isLost(), c.loses) << c.score;
        EXPECT_EQ(fresh.getScore(), c.loses ? 0.0f : c.score) << c.score;
        EXPECT_EQ(fresh.getRecentHits().empty(), c.loses) << c.score;
        // A loss replaces the remaining time with its own 3 seconds; damage that changes nothing
        // leaves the full 8.
        EXPECT_FLOAT_EQ(fresh.getDisplayTime(), c.loses ? 3.0f : 8.0f) << c.score;
    }
}

TEST_F(StyleMeterTest, LossBadgeShowsThreeSecondsShrinkingOverTheLastHalf)
{
    scoreWith({60.0f});
    meter.tick(0.0f);
    ASSERT_EQ(meter.getRank(), 6);
    meter.onPlayerDamaged();
    meter.addHit(hitWith(&attacks[0]));
    EXPECT_EQ(meter.getScore(), 0.0f) << "hits are ignored while lost";

    // 3 - 0.5 = 2.5 is still above 1.5, where the shrinking begins.
    meter.tick(0.5f); // display 2.5
    EXPECT_EQ(meter.getRank(), 0);
    EXPECT_STREQ(meter.getGradeText(), "Tragic!");
    meter.draw();
    auto drawn = sprites();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].halfX, 0.15f) << "full size before the last 1.5 s";
    EXPECT_FLOAT_EQ(drawn[0].halfY, 0.06f);
    EXPECT_FLOAT_EQ(drawn[0].colour[3], 1.0f) << "the loss badge does not fade";
    EXPECT_FLOAT_EQ(drawn[0].x, 0.7f);
    EXPECT_FLOAT_EQ(drawn[0].y, 0.8f);

    meter.tick(1.75f); // display 0.75: half way through the shrink
    meter.draw();
    drawn = sprites();
    ASSERT_EQ(drawn.size(), 1u);
    // 0.75 / 1.5 = 0.5, so both half sizes are halved: 0.15 to 0.075 and 0.06 to 0.03.
    EXPECT_NEAR(drawn[0].halfX, 0.075f, 1e-5f);
    EXPECT_NEAR(drawn[0].halfY, 0.03f, 1e-5f);

    meter.tick(0.75f); // display reaches 0
    // The loss ends in the same tick that brings the time to 0, so the very next hit counts.
    EXPECT_FALSE(meter.isLost());
    meter.draw();
    EXPECT_TRUE(sprites().empty());
    meter.addHit(hitWith(&attacks[0]));
    EXPECT_EQ(meter.getScore(), 10.0f) << "hits count again";
}

TEST_F(StyleMeterTest, BadgeFadesAndScoreDropsTheFrameAfterTheDisplayRunsOut)
{
    scoreWith({25.0f});
    meter.tick(0.0f);
    meter.tick(2.0f); // display 6
    meter.draw();
    auto drawn = sprites();
    ASSERT_EQ(drawn.size(), 1u);
    // The alpha is the display time over 4, held between 0.3 and 1. Six seconds would give 1.5, so
    // it stays at 1.
    EXPECT_FLOAT_EQ(drawn[0].colour[3], 1.0f);

    meter.tick(4.0f); // display 2: alpha 2 / 4
    meter.draw();
    drawn = sprites();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].colour[3], 0.5f);

    meter.tick(1.9f); // display 0.1: alpha held at 0.3
    meter.draw();
    drawn = sprites();
    ASSERT_EQ(drawn.size(), 1u);
    // 0.1 / 4 = 0.025 is raised to the lower limit of 0.3; the badge vanishes from there instead
    // of fading out fully.
    EXPECT_FLOAT_EQ(drawn[0].colour[3], 0.3f);

    meter.tick(0.2f); // past zero: hidden, the score kept this frame
    meter.draw();
    EXPECT_TRUE(sprites().empty());
    // The time has just passed zero in this tick. The score, the rank and the negative time are
    // cleared only by the next one.
    EXPECT_EQ(meter.getScore(), 25.0f);
    meter.tick(0.1f);
    EXPECT_EQ(meter.getScore(), 0.0f);
    EXPECT_EQ(meter.getDisplayTime(), 0.0f);
    EXPECT_EQ(meter.getRank(), 0);
}

TEST_F(StyleMeterTest, WithoutPlayerControlTheBadgeNeitherRunsDownNorDraws)
{
    scoreWith({25.0f});
    meter.tick(0.0f);
    controlEnabled = false;
    // Longer than the whole 8 seconds, so any running down would show.
    meter.tick(20.0f);
    EXPECT_FLOAT_EQ(meter.getDisplayTime(), 8.0f);
    EXPECT_EQ(meter.getScore(), 25.0f);
    meter.draw();
    EXPECT_TRUE(sprites().empty());
    controlEnabled = true;
    meter.draw();
    // The badge comes back without another tick: draw asks for control itself, and the rank was
    // kept.
    EXPECT_EQ(sprites().size(), 1u);
}

TEST_F(StyleMeterTest, RankZeroWithoutLossDrawsNothing)
{
    // 5 points are below the first ten, so the rank is 0 and there is no grade to show.
    scoreWith({5.0f});
    meter.tick(0.0f);
    meter.draw();
    EXPECT_TRUE(sprites().empty());
}

// Every test gets a new script state, so tables set by one do not reach the next.
class StyleMeterConfigTest : public testing::Test {
protected:
    void SetUp() override { createScriptState(); }
    void TearDown() override { closeScriptState(); }
};

TEST_F(StyleMeterConfigTest, ReadsSettingsAndLanguageTextsWithDefaults)
{
    // The script runner returns the error text, so an empty string means it ran.
    ASSERT_EQ(runScript(g_luaState, R"(
style_config = { badgePos = { 0.25, 0.5 }, styleTime = 4, halfDims = { 0.2, 0.3 } }
dialogueLines = { sec_menus = { stylestring2 = { text = "Nimble!" }, style_loss = { text = "Oops!" } } }
)"),
              "");
    StyleMeter meter;
    meter.loadConfig();
    const StyleMeterConfig& config = meter.getConfig();
    EXPECT_EQ(config.badgePos[0], 0.25f);
    EXPECT_EQ(config.badgePos[1], 0.5f);
    EXPECT_EQ(config.styleTime, 4.0f);
    EXPECT_FLOAT_EQ(config.halfDims[1], 0.3f);
    EXPECT_EQ(config.halfDimsChange[0], 0.005f) << "a missing key keeps its default";
    EXPECT_EQ(config.sinFrequency, 2.5f);
    // The line names count from 1 and the array from 0: stylestring2 fills entry 1.
    EXPECT_EQ(config.gradeTexts[1], "Nimble!");
    EXPECT_EQ(config.gradeTexts[0], "Fearsome!") << "a missing line takes the built-in text";
    EXPECT_EQ(config.lossText, "Oops!");
    for (int i = 0; i < StyleMeterConfig::kRanks; ++i) {
        EXPECT_EQ(config.badges[i], nullptr) << "no resources loaded";
        EXPECT_EQ(config.lines[i], nullptr);
    }

    // A rank rise with no spoken line loaded starts no voice.
    CombatAttackData attack;
    attack.style = 95.0f;
    HitRecord hit;
    hit.attack = &attack;
    meter.addHit(hit);
    meter.tick(0.0f);
    EXPECT_EQ(meter.getRank(), 9);
    EXPECT_EQ(meter.getVoice(), nullptr);
    // Half of the loaded styleTime of 4, which shows that the script's value is used and not the
    // default of 8.
    EXPECT_FLOAT_EQ(meter.getPulseTime(), 2.0f);
}

TEST_F(StyleMeterConfigTest, LanguageSwitchRepointsTheShownGradeText)
{
    ASSERT_EQ(
        runScript(
            g_luaState,
            R"(dialogueLines = { sec_menus = { stylestring3 = { text = "Keen beyond all measure!" } } })"),
        "");
    StyleMeter meter;
    meter.loadConfig();
    CombatAttackData attack;
    attack.style = 25.0f;
    HitRecord hit;
    hit.attack = &attack;
    meter.addHit(hit);
    meter.tick(0.0f);
    // 25 points give rank 2, whose text is stylestring3.
    ASSERT_STREQ(meter.getGradeText(), "Keen beyond all measure!");

    ASSERT_EQ(
        runScript(
            g_luaState,
            R"(dialogueLines = { sec_menus = { stylestring3 = { text = "Quick beyond all reason!" } } })"),
        "");
    // No tick follows before the check, so loading the settings must itself point the shown text
    // at the new strings.
    meter.loadConfig();
    EXPECT_STREQ(meter.getGradeText(), "Quick beyond all reason!")
        << "not the freed text of the old settings";
}

TEST_F(StyleMeterConfigTest, NoTableKeepsEveryDefault)
{
    StyleMeter meter;
    // The state is open but holds neither table, so each lookup has to fall back on its own.
    meter.loadConfig();
    EXPECT_EQ(meter.getConfig().badgePos[1], 0.8f);
    EXPECT_EQ(meter.getConfig().styleTime, 8.0f);
    EXPECT_EQ(meter.getConfig().lossText, "Tragic!");
}

} // namespace
