// The ice dragon's wing blast: the player's speed factor facing the dragon or turned away, its
// effect on the player's locomotion, the slopes opened in the last stage and closed again, and the
// brace the player is put in.
#include "combat/CharacterCustomStates.h"
#include "core/Heading.h"
#include "tests/combat/IceDragonArena.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace dragontest;

constexpr f32 kPi = 3.14159265f;

class IceDragonWingBlast : public DragonArena {
protected:
    // Puts the dragon in the middle of a wing blast. No value occurs twice in the tables, so a
    // result tells which table and which entry it came from. A test may change the state and the
    // advance count afterwards.
    IceDragonControl& blowingDragon()
    {
        IceDragonControl& d = dragon();
        d.wingBlastFacingScales = {0.3f, 0.2f, 0.1f};
        d.wingBlastBackScales = {1.4f, 1.6f, 1.8f};
        d.wingBlastCharacterForces = {4.0f, 6.0f, 8.0f};
        d.state = IceDragonControl::kStateWingBlast;
        d.advanceCount = 1;
        return d;
    }
    // Turns the fighter about the vertical, in degrees. At 0 he looks along y, as the dragon does,
    // so standing ahead of it he shows it his back.
    static void face(Fighter& f, f32 yawDegrees)
    {
        Quat q;
        quatFromHeadingPitchRoll(q, yawDegrees * kPi / 180.0f, 0.0f, 0.0f);
        f.body->setOrientation(q);
    }
};

struct SpeedCase {
    const char* name;
    s32 state;
    s32 advanceCount;
    f32 yawDegrees; // the player stands 3 ahead of the dragon: 0 turns his back to it
    f32 factor;
};

// The entry is the advance count less one, held to the table: counts 0 and 1 take the first, 2 the
// second, 5 the third. Facing blends between the two tables, so sideways gives (0.3 + 1.4) / 2 =
// 0.85. In other states the factor is 1 whatever the facing.
const SpeedCase kSpeedCases[] = {
    {"BackToTheDragon", IceDragonControl::kStateWingBlast, 1, 0.0f, 1.4f},
    {"FacingTheDragon", IceDragonControl::kStateWingBlast, 1, 180.0f, 0.3f},
    {"Sideways", IceDragonControl::kStateWingBlast, 1, 90.0f, (0.3f + 1.4f) * 0.5f},
    {"SecondAdvanceFacing", IceDragonControl::kStateWingBlast, 2, 180.0f, 0.2f},
    {"LaterAdvancesKeepTheThird", IceDragonControl::kStateWingBlast, 5, 0.0f, 1.8f},
    {"NoAdvanceYet", IceDragonControl::kStateWingBlast, 0, 0.0f, 1.4f},
    {"Neutral", IceDragonControl::kStateNeutral, 1, 180.0f, 1.0f},
    {"Swiping", IceDragonControl::kStateSwipe, 1, 0.0f, 1.0f},
};

class IceDragonWingBlastSpeed : public IceDragonWingBlast, public testing::WithParamInterface<SpeedCase> {};

TEST_P(IceDragonWingBlastSpeed, ScalesThePlayersSpeedByHisFacing)
{
    const SpeedCase& c = GetParam();
    IceDragonControl& d = blowingDragon();
    d.state = c.state;
    d.advanceCount = c.advanceCount;
    Fighter& hero = player(0.0f, 3.0f);
    face(hero, c.yawDegrees);
    // The function is static and gets only the player's body; it has to find the dragon by itself,
    // which is why a missing dragon or owner needs an answer too.
    EXPECT_NEAR(IceDragonControl::wingBlastSpeedScale(hero.body.get()), c.factor, 1e-5f);

    // The combat control's locomotion takes it.
    hero.ctl().setMoveSpeed(0.5f, false);
    // The factor is applied inside setMoveSpeed, so a caller passes the plain speed: 0.5 facing
    // the dragon becomes 0.5 * 0.3 = 0.15. Scaling it beforehand would count the blast twice.
    EXPECT_NEAR(hero.ctl().speed, 0.5f * c.factor, 1e-5f);
}

// Test names may hold only letters, digits and underscores and must differ, so each case's name
// has to be a plain word of its own.
INSTANTIATE_TEST_SUITE_P(Facings, IceDragonWingBlastSpeed, testing::ValuesIn(kSpeedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IceDragonWingBlast, WithoutADragonOrItsOwnerTheFactorIsOne)
{
    Fighter& hero = player(0.0f, 3.0f);
    // Asked before the test has called for a dragon, so the order of these checks matters.
    EXPECT_EQ(IceDragonControl::wingBlastSpeedScale(hero.body.get()), 1.0f);
    IceDragonControl& d = blowingDragon();
    // The dragon stays in its wing blast state, so the factor of 1 comes from the lost owner
    // alone.
    d.setOwner(nullptr);
    EXPECT_EQ(IceDragonControl::wingBlastSpeedScale(hero.body.get()), 1.0f);
    EXPECT_EQ(IceDragonControl::wingBlastSpeedScale(nullptr), 1.0f);
}

TEST_F(IceDragonWingBlast, OutsideTheBattleTheLocomotionKeepsItsSpeed)
{
    blowingDragon();
    // The dragon still blows and the hero faces it, which would give 0.15 during the battle; the
    // flag alone keeps the speed at 0.5.
    dragonBattleActive = false;
    Fighter& hero = player(0.0f, 3.0f);
    face(hero, 180.0f);
    hero.ctl().setMoveSpeed(0.5f, false);
    EXPECT_FLOAT_EQ(hero.ctl().speed, 0.5f);
}

TEST_F(IceDragonWingBlast, TheEndDoesNothingWhenTheSlopesWereNotOpened)
{
    IceDragonControl& d = blowingDragon();
    Fighter& hero = player(0.0f, 3.0f);
    phys::CharacterProxy* proxy = hero.frame()->proxy;
    ASSERT_NE(proxy, nullptr);
    proxy->setMaxSlope(0.7f);
    // A saved slope of 0 means that nothing was saved. The end must leave the proxy alone then, or
    // it would write that 0 over the player's real limit.
    ASSERT_EQ(d.savedMaxSlope, 0.0f);
    d.wingBlastEnd();
    EXPECT_FLOAT_EQ(proxy->info().maxSlope, 0.7f);
}

TEST_F(IceDragonWingBlast, TheLastStageOpensEverySlopeUntilTheBlastEnds)
{
    IceDragonControl& d = blowingDragon();
    Fighter& hero = player(0.0f, 3.0f);
    phys::CharacterProxy* proxy = hero.frame()->proxy;
    proxy->setMaxSlope(0.7f);

    // The progress counts from 0, so 2 is the third stage and 3 the last.
    d.battleProgress = 2;
    d.wingBlastBegin();
    EXPECT_FLOAT_EQ(proxy->info().maxSlope, 0.7f) << "only the last stage opens them";
    EXPECT_EQ(d.savedMaxSlope, 0.0f);

    d.battleProgress = 3;
    d.wingBlastBegin();
    // Half of pi is a vertical wall, so no slope is too steep. The former limit is kept in
    // savedMaxSlope for wingBlastEnd to put back.
    EXPECT_FLOAT_EQ(proxy->info().maxSlope, kPi * 0.5f);
    EXPECT_FLOAT_EQ(d.savedMaxSlope, 0.7f);
    d.wingBlastEnd();
    EXPECT_FLOAT_EQ(proxy->info().maxSlope, 0.7f);
}

TEST_F(IceDragonWingBlast, FromTheThirdStageTheBlastBracesThePlayer)
{
    IceDragonControl& d = blowingDragon();
    Fighter& hero = player(0.0f, 3.0f);
    d.battleProgress = 1;
    d.wingBlastBegin();
    EXPECT_EQ(hero.ctl().customStateFn, nullptr);

    d.battleProgress = 2;
    d.wingBlastBegin();
    EXPECT_EQ(hero.ctl().state, CS_CUSTOMSTATE);
    EXPECT_EQ(hero.ctl().customStateFn, customStateFlail);
    EXPECT_EQ(hero.ctl().customMove.kind, 4u);
    EXPECT_EQ(hero.ctl().customMove.firstFrame, 1);
    EXPECT_EQ(hero.ctl().customMove.subState, 0u);
}

TEST_F(IceDragonWingBlast, ThePushRunsAlongTheGroundAwayFromTheDragon)
{
    IceDragonControl& d = blowingDragon();
    // The hero stands to the dragon's side, so a push along x shows that it follows the line
    // between the two and not the dragon's facing, which is y.
    Fighter& hero = player(3.0f, 0.0f);
    run(10); // the hero settles on the floor
    ASSERT_TRUE(hero.frame()->onGround);
    // A count of 1 takes the second force, 6, though the speed factors use their first entry at
    // the same count. The two tables are not indexed alike.
    d.advanceCount = 1;
    d.wingBlastPush();
    const Vec3 v = hero.frame()->velocity;
    EXPECT_NEAR(v.x, 6.0f, 1e-4f) << "the force of the second entry";
    EXPECT_NEAR(v.y, 0.0f, 1e-4f);

    Fighter& flying = player(-3.0f, 0.0f);
    // Ground flag and velocity are written by hand and no frame runs before the push, so the
    // physics gets no chance to set them anew.
    flying.frame()->onGround = 0;
    flying.frame()->velocity = {0.0f, 0.0f, 1.0f};
    d.wingBlastPush();
    EXPECT_EQ(flying.frame()->velocity.x, 0.0f) << "nobody is pushed in the air";
}

} // namespace
