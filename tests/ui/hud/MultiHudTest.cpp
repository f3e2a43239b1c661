// The castle-smash HUD read back through the 2D draw record: notices, standing targets, blast
// markers, the effect decay, the rebuild meter, the wind text and the flip clock, drawn over a
// camera on the stack from the mode's record as a test sets it.
#include "ui/hud/MultiHud.h"

#include "core/Random.h"
#include "gameobject/GameObjectManager.h"
#include "render/Draw2D.h"
#include "render/Frame.h"
#include "render/text/UIUnits.h"
#include "tests/script/ScriptFixture.h"
#include "tests/ui/hud/SmashHudFixture.h"
#include "world/smash/GOBMultiWeapon.h"
#include "world/smash/SmashRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Width over height of the 640 x 480 screen. It turns a size in screen widths into one in screen
// heights: 0.05 of the width is 32 pixels, or 0.05 x 4/3 of the height.
constexpr f32 A = 4.0f / 3.0f;

// A weapon made from a record that names no definition: nothing is set up or drawn.
class ShownWeapon final : public GOBMultiWeapon {
public:
    ShownWeapon() : GOBMultiWeapon(ZUvoGameObjectInit(fw::GameObjectInitData{}, nullptr)) {}
};

// The options and clocks a test may set, back to a two-player castle match of three rounds.
void resetRecord(smash::SmashRecord& r)
{
    // The record is shared by the whole program, so this runs both before and after a test. It
    // leaves the match active; TearDown switches that off afterwards.
    r.active = true;
    r.state = smash::MS_PLAY;
    r.stateTime = 0.0f;
    r.gameType = 0;
    r.timeLimit = 60;
    r.rounds = 3;
    r.viewsSwapped = 0;
    r.wind = Vec3{0.0f, 0.0f, 0.0f};
    r.pirateEffect = 0.0f;
    for (int s = 0; s < smash::kSides; ++s) {
        r.character[s] = u32(s);
        r.score[s] = r.roundWins[s] = 0;
        r.tripleTime[s] = r.hitFlash[s] = r.oilEffect[s] = 0.0f;
    }
}

// Sets up a match in the shared record, lets the HUD draw from it and reads the draws back by
// position. There is no per-frame helper: tests call update and draw separately, because notices
// and markers age in the first while the clock's digits flip in the second.
class MultiHudTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        const f32 viewport[4] = {0.0f, 0.0f, 640.0f, 480.0f};
        gfx::setViewportRect(viewport);
        computeUIUnits(640.0f, 480.0f);
        // The notices look their words up in this table, so a test can tell by the text which kind
        // of notice was drawn.
        ASSERT_EQ(run("dialogueLines = { sec_menus = { menus_159 = { text = 'Target down' }, "
                      "menus_160 = { text = 'Missed one' }, menus_161 = { text = 'Their tower' }, "
                      "menus_162 = { text = 'Tower rebuilt' } } }"),
                  "");
        // Done before the load so that the HUD starts on a known match, whatever an earlier test
        // left in the record.
        resetRecord(smash::smashRecord());
        hud.load();
        drawn2D().clear();
        setDrawn2DRecording(true);
    }
    void TearDown() override
    {
        setDrawn2DRecording(false);
        drawn2D().clear();
        resetRecord(smash::smashRecord());
        smash::smashRecord().active = false;
        ScriptFixture::TearDown();
    }

    std::vector<Drawn2D> drawOnly()
    {
        return recordDrawn([&] { hud.draw(); });
    }
    // The texts of one row, in drawing order. The small tolerance allows for rounding, as the
    // tests work out a row's height by their own sums.
    static std::vector<std::string> textsNear(const std::vector<Drawn2D>& drawn, f32 y)
    {
        std::vector<std::string> out;
        for (const Drawn2D& d : drawn)
            if (d.kind == Drawn2D::TEXT && std::abs(d.y - y) < 1e-4f)
                out.push_back(d.text);
        return out;
    }

    // Declared before the HUD, so the camera is on the stack before the HUD exists and is still
    // there when it is destroyed.
    CameraOnStack view;
    MultiHud hud;
};

TEST_F(MultiHudTest, NothingIsDrawnWithoutACurrentCamera)
{
    // The notice added next gives the HUD something to show, so an empty result is due to the
    // missing camera.
    view.cameras.clear();
    hud.addNotice(1, 0);
    EXPECT_TRUE(drawOnly().empty());
}

TEST_F(MultiHudTest, FiveNoticesLiveThreeAndAHalfSecondsAndASixthIsDropped)
{
    for (int i = 0; i < MultiHud::kNotices; ++i)
        EXPECT_TRUE(hud.addNotice(2, 0)) << i;
    EXPECT_FALSE(hud.addNotice(1, 1));
    EXPECT_FALSE(hud.addNotice(0, 0)) << "kind 0 is a free slot, not a notice";
    // Just short of 3.5 s the five slots are still taken. The next 0.1 s frees them together, as
    // they were added together.
    hud.update(3.4f);
    EXPECT_FALSE(hud.addNotice(1, 1));
    hud.update(0.1f);
    for (const MultiHudNotice& n : hud.notices)
        EXPECT_EQ(n.kind, 0u);
    EXPECT_TRUE(hud.addNotice(1, 1));
}

// Each half has its own stack, starting at 0.27 with 0.1 between rows. Kind 2 is shown on its own
// side, but kind 1 on the opposite one, so the fallen target of side 0 takes the second row on the
// right.
TEST_F(MultiHudTest, SplitNoticesStackInTheHalfOfTheirKindAndSide)
{
    hud.addNotice(2, 0);
    hud.addNotice(2, 1);
    hud.addNotice(2, 0);
    hud.addNotice(1, 0); // a target of side 0 down: told in the right half
    hud.update(1.0f);    // fully faded in
    const auto drawn = drawOnly();
    const Drawn2D* first = textAt(drawn, 0.22f, 0.27f);
    const Drawn2D* second = textAt(drawn, 0.22f, 0.37f);
    const Drawn2D* right = textAt(drawn, 0.78f, 0.27f);
    const Drawn2D* target = textAt(drawn, 0.78f, 0.37f);
    // Checked together before use, since textAt answers null when no text stands at the place.
    ASSERT_TRUE(first && second && right && target);
    EXPECT_EQ(first->text, "Tower rebuilt");
    EXPECT_EQ(second->text, "Tower rebuilt");
    EXPECT_EQ(right->text, "Tower rebuilt");
    EXPECT_EQ(target->text, "Target down");
    // The same words are tinted by half: green is 0.8 on the left and 0.7 on the right.
    EXPECT_FLOAT_EQ(first->colour[1], 0.8f);
    EXPECT_FLOAT_EQ(right->colour[1], 0.7f);
    EXPECT_FLOAT_EQ(target->colour[0], 1.0f);
    EXPECT_FLOAT_EQ(target->colour[1], 0.5f);
    EXPECT_FLOAT_EQ(first->colour[3], 1.0f);
    EXPECT_EQ(first->flags, kTextCentre | kTextShadow);
}

TEST_F(MultiHudTest, OnePlayerNoticesStackDownTheMiddleInTheDefaultFont)
{
    // Game type 2 is the one-player match. The HUD is loaded again so that it starts under this
    // type.
    smash::smashRecord().gameType = 2;
    hud.load();
    hud.addNotice(1, 1);
    hud.addNotice(1, 0);
    // The fade in takes half a second, so this leaves an alpha of 0.5.
    hud.update(0.25f); // half faded in
    const auto drawn = drawOnly();
    // One column for both sides, from 0.5 down in steps of 0.06. The side no longer picks the
    // place but the words: 1 gives "Target down" and 0 "Missed one".
    const Drawn2D* first = textAt(drawn, 0.5f, 0.5f);
    const Drawn2D* second = textAt(drawn, 0.5f, 0.56f);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text, "Target down");
    EXPECT_EQ(second->text, "Missed one");
    EXPECT_EQ(first->font, nullptr);
    EXPECT_NEAR(first->colour[3], 0.5f, 1e-5f);
}

TEST_F(MultiHudTest, StandingTargetsCountPerSideAndNeverGoBelowZero)
{
    // Both sides start at 2. Side 0 goes up to 3; side 1 goes down to 1, then 0, and the third
    // decrement must leave it there, since an unsigned count would wrap round to a huge number.
    hud.setStandingTargets(2);
    hud.incStandingTargets(0);
    hud.decStandingTargets(1);
    hud.decStandingTargets(1);
    hud.decStandingTargets(1);
    hud.incStandingTargets(2);  // no such side
    hud.decStandingTargets(-1); // no such side
    EXPECT_EQ(hud.standingTargets[0], 3u);
    EXPECT_EQ(hud.standingTargets[1], 0u);
    const auto drawn = drawOnly();
    const Drawn2D* left = textAt(drawn, 0.45f, 0.125f);
    const Drawn2D* right = textAt(drawn, 0.55f, 0.125f);
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->text, "3");
    EXPECT_EQ(right->text, "0");
    EXPECT_EQ(left->font, hud.bodyFont);

    smash::smashRecord().gameType = 1; // the timed game counts no towers
    EXPECT_EQ(textAt(drawOnly(), 0.45f, 0.125f), nullptr);
}

TEST_F(MultiHudTest, ABlastMarkerStartsWholeAndUnturnedFromOneRandomDraw)
{
    // Fixed seed words, so that several generators can be started in the same state and compared.
    u32 words[Random::kWords];
    for (int i = 0; i < Random::kWords; ++i)
        words[i] = u32(i) * 2654435761u + 12345u;
    // The game draws from one generator while its twin is moved on by hand. Equal indexes
    // afterwards prove how many values were taken.
    Random game(words), twin(words);
    Random* before = setGlobalRandom(&game);
    MinimapMarker marker;
    // A stale age, to show that the marker is really reset and does not just happen to be zero.
    marker.age = 5.0f;
    initBlastMarker(marker, 1, Vec3{1.0f, 2.0f, 3.0f});
    const u32 drawnAfter = game.index;
    // The previous generator is put back before the checks, as game is a local and must not stay
    // installed after the test.
    setGlobalRandom(before);
    twin.next();
    EXPECT_EQ(drawnAfter, twin.index) << "exactly one value drawn";
    // A third generator from the same words repeats the one draw, which gives the exact angle to
    // expect from the full turn in radians.
    Random again(words);
    before = setGlobalRandom(&again);
    const f32 expected = randomRange(0.0f, 6.2831855f);
    setGlobalRandom(before);
    EXPECT_EQ(marker.kind, 2u);
    EXPECT_EQ(marker.side, 1u);
    EXPECT_FLOAT_EQ(marker.position.y, 2.0f);
    EXPECT_FLOAT_EQ(marker.size, 1.0f);
    EXPECT_FLOAT_EQ(marker.age, 0.0f);
    EXPECT_FLOAT_EQ(marker.rotation, expected);
    EXPECT_GE(marker.rotation, 0.0f);
    EXPECT_LT(marker.rotation, 6.2831855f);
}

// Markers last until an age of 1.25, but kind 2 ages one and a half times as fast as kind 1, so it
// is gone after about 0.83 s.
TEST_F(MultiHudTest, EightMarkersLiveAndAgeOutAtOneAndAQuarterSeconds)
{
    MinimapMarker blast;
    initBlastMarker(blast, 0, Vec3{0.0f, 0.0f, 0.0f});
    // A copy that differs in kind alone. It is added first and takes slot 0, with the seven blasts
    // in the slots after it.
    MinimapMarker own = blast;
    own.kind = 1;
    EXPECT_TRUE(hud.addMarker(own));
    for (int i = 1; i < MultiHud::kMarkers; ++i)
        EXPECT_TRUE(hud.addMarker(blast)) << i;
    EXPECT_FALSE(hud.addMarker(blast)) << "a ninth is dropped";
    hud.update(0.8f); // kind 2 at 1.2 s of its 1.25
    EXPECT_EQ(hud.markers[1].kind, 2u);
    hud.update(0.05f); // kind 2 past 1.25 (1.5 x 0.85), kind 1 at 0.85
    EXPECT_EQ(hud.markers[0].kind, 1u);
    for (int i = 1; i < MultiHud::kMarkers; ++i)
        EXPECT_EQ(hud.markers[i].kind, 0u) << i;
    // 0.8 + 0.05 + 0.4 = 1.25, the end for kind 1 as well.
    hud.update(0.4f);
    EXPECT_EQ(hud.markers[0].kind, 0u);
}

TEST_F(MultiHudTest, EffectsDecayAtTheirRatesAndStopAtExactlyZero)
{
    smash::SmashRecord& r = smash::smashRecord();
    r.pirateEffect = 1.0f;
    r.oilEffect[0] = 1.0f;
    // Less than the 0.0333 that half a second takes off, so the effect would go negative if it
    // were not stopped at 0.
    r.oilEffect[1] = 0.01f;
    r.hitFlash[1] = 1.0f;
    hud.update(0.5f);
    EXPECT_FLOAT_EQ(r.pirateEffect, 1.0f - 0.0333f * 0.5f);
    EXPECT_FLOAT_EQ(r.oilEffect[0], 1.0f - 0.0666f * 0.5f);
    EXPECT_EQ(r.oilEffect[1], 0.0f);
    // The flash falls by 1.5 a second: 1 - 0.75 leaves 0.25, and the second update would go to
    // -0.5 without the stop.
    EXPECT_FLOAT_EQ(r.hitFlash[1], 0.25f);
    EXPECT_EQ(r.hitFlash[0], 0.0f);
    hud.update(0.5f);
    EXPECT_EQ(r.hitFlash[1], 0.0f) << "exactly 0, not below";
    // A load also ends the effects still running in the record, so a new match does not begin
    // under old ones.
    hud.load();
    EXPECT_EQ(r.pirateEffect, 0.0f);
    EXPECT_EQ(r.oilEffect[0], 0.0f);
}

TEST_F(MultiHudTest, TheHitFlashCoversTheHalfItStruck)
{
    smash::smashRecord().hitFlash[1] = 0.5f;
    const auto drawn = drawOnly();
    const Drawn2D* flash = spriteAt(drawn, 0.75f, 0.5f);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->texture, nullptr);
    // Centre 0.75 and half-width 0.25 cover 0.5 to 1.0, the right half of the screen, as a plain
    // quad without a texture.
    EXPECT_FLOAT_EQ(flash->halfX, 0.25f);
    // 0.1625, not the 0.325 that 0.65 times the flash of 0.5 would give: the flash dims faster
    // than its value falls.
    EXPECT_FLOAT_EQ(flash->colour[3], 0.65f * 0.25f);
    EXPECT_EQ(spriteAt(drawn, 0.25f, 0.5f), nullptr);
}

// What the meter must look like at one score: whether there is a fill at all, its height as a
// share of 0.297, and its alpha.
struct MeterCase {
    u32 score;
    bool filled;
    f32 fraction;
    f32 alpha;
};

// At no score the frame stands alone. The fill then goes by a curve and not in proportion: 500
// gives 0.394 of the height, a little over half of the 0.775 reached at 1000.
TEST_F(MultiHudTest, TheRebuildMeterFillsFromTheBottomWithTheScore)
{
    const MeterCase cases[] = {
        {0, false, 0.0f, 0.0f},
        {500, true, 0.05f + 0.725f * 0.475f, 2.0f / 3.0f},
        {1000, true, 0.775f, 1.0f},
        {4000, true, 0.775f, 1.0f}, // the meter is full from 1000 on
    };
    for (const MeterCase& c : cases) {
        smash::smashRecord().score[0] = c.score;
        const auto drawn = drawOnly();
        ASSERT_NE(spriteAt(drawn, 0.08f, 0.75f), nullptr) << "the frame, " << c.score;
        const f32 bottom = 0.75f + 0.147f;
        const Drawn2D* fill = nullptr;
        // Looked up by x alone because its y changes with the score. At 0.0796 it is 0.0004 from
        // the frame's 0.08, well outside the tolerance, so the two are not confused.
        for (const Drawn2D& d : drawn)
            if (d.kind == Drawn2D::SPRITE && std::abs(d.x - (0.08f - 0.0184f + 0.018f)) < 1e-5f)
                fill = &d;
        ASSERT_EQ(fill != nullptr, c.filled) << c.score;
        if (!fill)
            continue;
        EXPECT_NEAR(fill->halfY * 2.0f, 0.297f * c.fraction, 1e-5f) << c.score;
        // Centre plus half-height must stay at 0.897 for each fill, which shows that it grows
        // upwards.
        EXPECT_NEAR(fill->y + fill->halfY, bottom, 1e-5f) << "rests on the bottom edge, " << c.score;
        EXPECT_NEAR(fill->colour[3], c.alpha, 1e-5f) << c.score;
    }
}

TEST_F(MultiHudTest, TheSplitWindSpeedMirrorsWithTheViews)
{
    smash::smashRecord().wind = Vec3{2.0f, 0.0f, 0.0f};
    const f32 y = 0.41f - 0.01f + 0.018f;
    const auto unswapped = textsNear(drawOnly(), y);
    ASSERT_EQ(unswapped.size(), 1u);
    // A wind of 2.0 is written as ten times its value, with a space in front to fill three places.
    EXPECT_EQ(unswapped[0], " 20");
    const f32 offset = 0.9f * 0.0335f;
    const auto findX = [&](const std::vector<Drawn2D>& drawn) {
        for (const Drawn2D& d : drawn)
            if (d.kind == Drawn2D::TEXT && std::abs(d.y - y) < 1e-4f)
                return d.x;
        // Off the screen, so a text that was not found fails the position check instead of passing
        // by chance.
        return -1.0f;
    };
    // 0.52915 here. With the views swapped only the offset of 0.03015 changes sign, which gives
    // 0.46885; the two small constants keep theirs.
    EXPECT_NEAR(findX(drawOnly()), 0.5f + 0.004f + offset - 0.005f, 1e-5f);
    smash::smashRecord().viewsSwapped = 1;
    EXPECT_NEAR(findX(drawOnly()), 0.5f + 0.004f - offset - 0.005f, 1e-5f);
}

TEST_F(MultiHudTest, TheShotMeterShowsHalfTheSelectedWeaponsCharge)
{
    // Two weapons on the same side. The idle one has the larger charge, so a meter that read the
    // wrong one would be full instead of half.
    ShownWeapon idle, held;
    idle.side = held.side = 1;
    held.isControlled = true;
    held.drawAmount = 1.0f;
    idle.drawAmount = 2.0f;
    GameObjectManager& manager = GameObjectManager::instance();
    manager.addToGroup(GOBMultiWeapon::kGroupWeapons, &held);
    manager.addToGroup(GOBMultiWeapon::kGroupWeapons, &idle);
    const auto drawn = drawOnly();
    // Taken out before the first check: the weapons are locals, and a failed ASSERT returns at
    // once, which would leave the manager with pointers to dead objects.
    manager.removeFromGroup(GOBMultiWeapon::kGroupWeapons, &held);
    manager.removeFromGroup(GOBMultiWeapon::kGroupWeapons, &idle);
    ASSERT_NE(spriteAt(drawn, 0.75f, 0.85f), nullptr) << "side 1's frame";
    EXPECT_EQ(spriteAt(drawn, 0.25f, 0.85f), nullptr) << "side 0 has no weapon";
    // The fill starts at the frame's left edge, 0.64125 plus a margin of 0.0005, so its centre
    // lies half its own width further right.
    const Drawn2D* fill = spriteAt(drawn, 0.75f - 0.10875f + 0.0005f + 0.5f * 0.10875f, 0.8459f);
    ASSERT_NE(fill, nullptr);
    EXPECT_FLOAT_EQ(fill->halfX, 0.5f * 0.10875f);
}

// The clock's tiles after the three flips from loading: which digits are written.
struct ClockCase {
    f32 stateTime; // of a 120 s limit
    // From left to right; empty when no time is left.
    std::vector<std::string> digits;
};

class MultiHudClock : public MultiHudTest, public testing::WithParamInterface<ClockCase> {};

// Game type 1 with a 120 s limit. What is shown is the time left in minutes and seconds, without
// leading zeros.
TEST_P(MultiHudClock, ShowsOnlyTheDigitsFromTheFirstThatIsNotZero)
{
    smash::smashRecord().gameType = 1;
    smash::smashRecord().timeLimit = 120;
    smash::smashRecord().stateTime = GetParam().stateTime;
    // About 0.8467. A row on its own, so the clock's digits are picked out from the other texts by
    // height.
    const f32 y = 0.9f - 1.1f * 0.05f * A + 0.02f;
    // Loading leaves every digit at the start of a flip: two more flip frames, then the value.
    for (int flip = 0; flip < 2; ++flip)
        EXPECT_TRUE(textsNear(drawOnly(), y).empty()) << "flip " << flip;
    EXPECT_EQ(textsNear(drawOnly(), y), GetParam().digits);
    EXPECT_EQ(textsNear(drawOnly(), y), GetParam().digits) << "a settled digit stays";
}

// 59 s leaves 61, shown as 1:01, and 61.5 left shows the same because fractions are cut off. 9 s
// left is a lone digit, and at or past the limit no digit is written.
INSTANTIATE_TEST_SUITE_P(Remaining, MultiHudClock,
                         testing::Values(ClockCase{59.0f, {"1", "0", "1"}}, ClockCase{58.5f, {"1", "0", "1"}},
                                         ClockCase{111.0f, {"9"}}, ClockCase{120.0f, {}},
                                         ClockCase{130.0f, {}}));

// A shot in flight counts as playing, so the clock's tile stays up in that state too and goes once
// the round is over.
TEST_F(MultiHudTest, TheClockShowsOnlyWhilePlaying)
{
    smash::smashRecord().gameType = 1;
    smash::smashRecord().state = smash::MS_ROUND_OVER;
    EXPECT_EQ(spriteAt(drawOnly(), 0.518f, 0.9f - 1.02f * 0.05f * A), nullptr);
    smash::smashRecord().state = smash::MS_SHOT;
    EXPECT_NE(spriteAt(drawOnly(), 0.518f, 0.9f - 1.02f * 0.05f * A), nullptr);
}

struct ArrowCase {
    s32 from, to; // remaining seconds before and after
    bool arrows;
};

class MultiHudArrows : public MultiHudTest, public testing::WithParamInterface<ArrowCase> {};

// The arrows start when the tens digit changes to an even one: 50 to 49 goes from 5 to 4, while 40
// to 39 goes to 3. At 60 to 59 the clock turns from 1:00 to 0:59, so the new digit is 5. From 48
// to 47 the tens do not move.
TEST_P(MultiHudArrows, StartWhenTheTensTurnEven)
{
    smash::SmashRecord& r = smash::smashRecord();
    r.gameType = 2;
    r.timeLimit = 100;
    hud.load();
    r.stateTime = f32(100 - GetParam().from);
    // Lets the flips left over from loading run out, so that what follows comes from the change of
    // time alone.
    for (int i = 0; i < 4; ++i)
        drawOnly();
    EXPECT_EQ(hud.arrowTime, 0.0f) << "the first flip after loading starts none";
    r.stateTime = f32(100 - GetParam().to);
    drawOnly();
    EXPECT_EQ(hud.arrowTime != 0.0f, GetParam().arrows);
    hud.update(3.9f);
    EXPECT_EQ(hud.arrowTime != 0.0f, GetParam().arrows);
    // 4.1 s in all. The time is back at exactly 0, the value that stands for no arrows.
    hud.update(0.2f);
    EXPECT_EQ(hud.arrowTime, 0.0f) << "gone after 4 s";
}

INSTANTIATE_TEST_SUITE_P(TensFlips, MultiHudArrows,
                         testing::Values(ArrowCase{50, 49, true}, ArrowCase{30, 29, true},
                                         ArrowCase{10, 9, true}, ArrowCase{40, 39, false},
                                         ArrowCase{60, 59, false}, ArrowCase{48, 47, false}));

// The same change from 50 to 49 that starts arrows in game type 2, here in type 1.
TEST_F(MultiHudTest, TheSplitClockStartsNoArrows)
{
    smash::SmashRecord& r = smash::smashRecord();
    r.gameType = 1;
    r.timeLimit = 100;
    r.stateTime = 50.0f;
    for (int i = 0; i < 4; ++i)
        drawOnly();
    r.stateTime = 51.0f;
    drawOnly();
    EXPECT_EQ(hud.arrowTime, 0.0f);
}

TEST_F(MultiHudTest, UnloadDropsTheArtAndTheTextureTableAnswersOnlyWhileLoaded)
{
    hud.textures[MultiHud::kCrossButtonTexture - 1] = nullptr;
    // Textures are numbered from 1 and stored one lower, so 0 and one past the last number are the
    // nearest values outside and answer null.
    EXPECT_EQ(hud.texture(0), nullptr);
    EXPECT_EQ(hud.texture(MultiHud::kTextures + 1), nullptr);
    hud.unload();
    EXPECT_FALSE(hud.loaded);
    EXPECT_EQ(hud.titleFont, nullptr);
    // Character 0 has a portrait in the table, but after the unload there is none to hand out.
    EXPECT_EQ(hud.getPortrait(0), nullptr);
}

} // namespace
