// The fighting control's stick movement: skids by the turn's angle and side, the player's time
// scale, air steering against the flight and after a wall, the sleeping float's steering, the
// backdash launch, and the locomotion slots.
#include "combat/CombatControl.h"

#include "combat/CharacterCustomStates.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHost.h"
#include "combat/CombatMaths.h"
#include "core/Quat.h"

#include "tests/combat/MovementFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using controltest::Fighter;
using controltest::kStep;

constexpr f32 kPi = 3.14159265358979f;

// A direction turned by degrees from +y toward -x (a turn to the left), scaled by length.
Vec3 turned(f32 degrees, f32 length = 1.0f)
{
    // For 90 degrees, a is about 1.571 and the result is (-length, 0, 0). A negative angle gives a
    // positive x, which is a turn to the right.
    const f32 a = degrees * kPi / 180.0f;
    return {-std::sin(a) * length, std::cos(a) * length, 0.0f};
}

using StickMovement = controltest::MovementWorld;

// The direction is the stick's second one, given after a run along +y, so the angle passed to
// turned() is the angle of the turn itself.
struct SkidCase {
    const char* what;
    Vec3 direction;
    s32 skid; // the slot played, 0 none
};

// The rows at 15 and 16 degrees pin the threshold from both sides. The lengths 0.5 and 5 catch a
// dot product taken without normalising: half a stick straight on would give 0.5, the cosine of 60
// degrees, and would pass for a sharp turn.
const SkidCase kSkids[] = {
    {"15 degrees do not skid", turned(15.0f), 0},
    {"16 degrees to the left", turned(16.0f), ANIM_SKID_LEFT},
    {"16 degrees to the right", turned(-16.0f), ANIM_SKID_RIGHT},
    {"straight back", turned(180.0f), ANIM_SKID},
    {"half a stick straight on: the turn, not the length", turned(0.0f, 0.5f), 0},
    {"half a stick at 14 degrees", turned(14.0f, 0.5f), 0},
    {"a long direction at 120 degrees", turned(120.0f, 5.0f), ANIM_SKID_LEFT},
    {"a long direction at 10 degrees", turned(10.0f, 5.0f), 0},
};

class Skid : public StickMovement, public testing::WithParamInterface<SkidCase> {};

TEST_P(Skid, FollowsTheTurnsAngleAndSide)
{
    const SkidCase& c = GetParam();
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    const f32 stick = 1.0f;
    // A skid needs speed left by an earlier call, so this run comes first; from a standstill even
    // a full reversal is an ordinary run.
    ctl.moveOnGround(&stick, {0.0f, 1.0f, 0.0f}, false); // running ahead
    ASSERT_EQ(f.playing(), ANIM_RUN);
    ctl.moveOnGround(&stick, c.direction, false);
    // Lock and slot are checked together: a skid must raise the lock, and a row without one must
    // leave the run playing.
    EXPECT_EQ(ctl.locomotionLocked, c.skid != 0) << c.what;
    if (c.skid != 0) {
        EXPECT_EQ(f.playing(), c.skid) << c.what;
    } else {
        EXPECT_EQ(f.playing(), ANIM_RUN) << c.what;
    }
    // The first frame without a sharp turn ends the skid.
    ctl.moveOnGround(&stick, turned(0.0f), false);
    EXPECT_FALSE(ctl.locomotionLocked) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Turns, Skid, testing::ValuesIn(kSkids));

TEST_F(StickMovement, AStandingFighterDoesNotSkidAndOnlyTheGroundSkids)
{
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    const f32 stick = 1.0f;
    // The same reversal skids in the table above, but here it is the first call and there is no
    // speed to lose.
    ctl.moveOnGround(&stick, turned(180.0f), false);
    EXPECT_FALSE(ctl.locomotionLocked) << "the speed was 0";
    EXPECT_EQ(f.playing(), ANIM_RUN);
    ctl.setState(CS_GUARD, false, 0);
    // With bit 8 the next call sets the guarding fighter running. If he stood still, the reversal
    // would not skid for want of speed, and the guard's own rule would go unproved.
    f.data.attributes = 1u << 8; // moves while guarding
    ctl.moveOnGround(&stick, turned(0.0f), false);
    ctl.moveOnGround(&stick, turned(180.0f), false);
    EXPECT_FALSE(ctl.locomotionLocked) << "a guard run never skids";
}

TEST_F(StickMovement, TheStickTurnsTheFighterAndAtRestStopsTheTurn)
{
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    const f32 stick = 1.0f;
    // The stick points right while the fighter faces +y, so a turn is left pending, yet
    // airDirection takes the new direction at once, on the ground too.
    ctl.moveOnGround(&stick, {1.0f, 0.0f, 0.0f}, false);
    EXPECT_FALSE(ctl.facingReached);
    EXPECT_EQ(ctl.airDirection.x, 1.0f);
    const f32 none = 0.0f;
    // The resting stick comes with a zero direction, which must not replace the stored one:
    // airDirection.x is still 1 at the end of the test.
    ctl.moveOnGround(&none, {0.0f, 0.0f, 0.0f}, false);
    EXPECT_TRUE(ctl.facingReached) << "the pending turn is dropped";
    EXPECT_EQ(ctl.speed, 0.0f);
    // Not free to act: the facing stays.
    ctl.setState(CS_DOWN, false, 0);
    ctl.moveOnGround(&stick, {-1.0f, 0.0f, 0.0f}, false);
    EXPECT_EQ(ctl.airDirection.x, 1.0f);
}

TEST_F(StickMovement, ThePlayersStickRunsAtThePlayersTimeScaleButNotInAHitStop)
{
    Fighter& f = standing();
    f.owner.player = true;
    CombatControl& ctl = f.ctl();
    // At half the game speed the scale is 1.65, so half a stick gives a speed of 0.825 and the
    // turn rate is 1188 instead of 720.
    combatHost::setGameSpeed(0.5f); // the player's scale is 2 x 0.825
    const f32 stick = 0.5f;
    ctl.moveOnGround(&stick, {0.0f, 1.0f, 0.0f}, false);
    EXPECT_FLOAT_EQ(ctl.speed, 0.5f * 1.65f);
    EXPECT_FLOAT_EQ(ctl.turnRate, 720.0f * 1.65f);
    // A non-null hitStopAttack marks the hit stop. The assertion matters because a failed lookup
    // would leave null, and the next call would run outside a hit stop.
    combatGlobals().hitStopAttack = findAttackData("ctl_fighter", "attack_1", nullptr, 0);
    ASSERT_NE(combatGlobals().hitStopAttack, nullptr);
    ctl.speed = 0.0f;
    ctl.moveOnGround(&stick, {0.0f, 1.0f, 0.0f}, false);
    EXPECT_FLOAT_EQ(ctl.turnRate, 720.0f);
    // The pointer is global, so it is cleared here to keep the hit stop from reaching later
    // fighters.
    combatGlobals().hitStopAttack = nullptr;
}

struct SteerCase {
    const char* what;
    Vec3 direction;
    // The table's angles agree with (1 + cosine) / 2: 0 degrees gives 1, 90 degrees 0.5 and 180
    // degrees 0.
    f32 share; // of the stick's speed kept
};

// In the last row the length 3 must drop out before the angle is judged; a raw product of -3 would
// push the share below 0.
const SteerCase kSteers[] = {
    {"along the flight", {0.0f, 1.0f, 0.0f}, 1.0f},
    {"sideways halves it", {1.0f, 0.0f, 0.0f}, 0.5f},
    {"straight back stops it", {0.0f, -1.0f, 0.0f}, 0.0f},
    {"a long stick straight back", {0.0f, -3.0f, 0.0f}, 0.0f},
};

class Steer : public StickMovement, public testing::WithParamInterface<SteerCase> {};

TEST_P(Steer, AgainstTheFlightBrakes)
{
    const SteerCase& c = GetParam();
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    ctl.setState(CS_AIR, false, 0);
    ctl.setAirDirection({0.0f, 1.0f, 0.0f});
    const f32 stick = 0.8f;
    ctl.steerInAir(&stick, c.direction, false);
    EXPECT_FLOAT_EQ(ctl.speed, 0.8f * c.share) << c.what;
    const Vec3 unit = vec3Normalized(c.direction);
    // The stick's direction is stored at unit length even when the speed falls to 0, as it does in
    // the rows straight back.
    EXPECT_FLOAT_EQ(ctl.airDirection.y, unit.y) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Directions, Steer, testing::ValuesIn(kSteers));

TEST_F(StickMovement, AirSteeringHeldBackByAWallWindsDown)
{
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    ctl.setState(CS_AIR, false, 0);
    ctl.setAirDirection({0.0f, 1.0f, 0.0f});
    // The wind-down is a rate per second, so the frame's length has to be in place before the
    // first steering call.
    ctl.frameTime = kStep;
    ctl.speed = 1.0f;
    const f32 stick = 1.0f;
    // The body stands still: far slower than three quarters of its air limit.
    ctl.steerInAir(&stick, {0.0f, 1.0f, 0.0f}, true);
    EXPECT_FLOAT_EQ(ctl.speed, 1.0f - 10.0f * kStep);
    // Five more calls make six, 0.1 s in all, which takes off the whole 1.0. The dead zone turns
    // any rounding remainder into an exact 0, hence EXPECT_EQ.
    for (int i = 0; i < 5; ++i)
        ctl.steerInAir(&stick, {0.0f, 1.0f, 0.0f}, true);
    EXPECT_EQ(ctl.speed, 0.0f) << "0.1 s at 10 per second, and the dead zone";
    // Free to rise again: from 0 the limit is tiny and the ratio full.
    ctl.steerInAir(&stick, {0.0f, 1.0f, 0.0f}, true);
    // The rise is limited too: one step at 6.667 per second gives about 0.11, not the full stick's
    // 1.
    EXPECT_FLOAT_EQ(ctl.speed, 6.667f * kStep);
}

TEST_F(StickMovement, NoSteeringOutOfABackdash)
{
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    ctl.setState(CS_BACKDASH, false, 0);
    ctl.speed = 0.3f;
    const f32 stick = 1.0f;
    ctl.steerInAir(&stick, {1.0f, 0.0f, 0.0f}, false);
    EXPECT_EQ(ctl.speed, 0.3f);
    // The block outlasts the state itself, because the backdash is still found as the state before
    // the air. Air entered from the ground can be steered, as the Steer cases show.
    ctl.setState(CS_AIR, false, 0); // previousState is the backdash now
    ctl.steerInAir(&stick, {1.0f, 0.0f, 0.0f}, false);
    EXPECT_EQ(ctl.speed, 0.3f);
}

TEST_F(StickMovement, TheSleepingFloatTakesTheStickInItsMoveAndTurnsItsMover)
{
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    ctl.startCustomState(customStateFloatAsleep);
    ASSERT_EQ(ctl.getEffectiveState(), CS_CUSTOMSTATE);
    ctl.speed = 0.2f;
    const f32 stick = 0.7f;
    ctl.steerInAir(&stick, {1.0f, 0.0f, 0.0f}, true);
    f32 stored = 0.0f;
    // subState holds the bits of a float, so they are copied out unchanged; a numeric conversion
    // would give another value.
    std::memcpy(&stored, &ctl.customMove.subState, sizeof stored);
    EXPECT_EQ(stored, 0.7f);
    EXPECT_EQ(ctl.speed, 0.2f) << "nothing else changes";
    Vec3 forward{};
    quatAxisY(forward, ctl.mover.orientation);
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
}

TEST_F(StickMovement, ABackdashLaunchesBackAndUpAndLeavesNoJump)
{
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    ctl.jumpCount = 1;
    // This one call goes through CS_BACKDASH and ends in CS_AIR; the record keeps the dash's id
    // after the state has moved on.
    ctl.setState(CS_BACKDASH, true, 0);
    EXPECT_EQ(ctl.state, CS_AIR);
    ASSERT_EQ(ctl.records.size(), 1u);
    EXPECT_EQ(ctl.records[0].id, CS_BACKDASH);
    EXPECT_EQ(ctl.jumpCount, 2) << "no jump left during the dash";
    EXPECT_FALSE(ctl.tryJump());
    EXPECT_TRUE(f.owner.dash);
    ASSERT_TRUE(ctl.mover.active);
    // Back is -y for a fighter facing +y; the lift of 0.5 is normalised in.
    const f32 k = 5.5f / std::sqrt(1.25f);
    EXPECT_NEAR(ctl.mover.velocity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ctl.mover.velocity.y, -k, 1e-4f);
    EXPECT_NEAR(ctl.mover.velocity.z, 0.5f * k, 1e-4f);
    EXPECT_EQ(ctl.mover.acceleration.z, -13.0f);
    EXPECT_EQ(ctl.mover.radius, f.body->getRadius());
    EXPECT_EQ(f.frame()->settings.gravityCoefficient, 0.0f) << "gravity off during the dash";
    // The mover stops itself after 0.15 s and gives the body its gravity back.
    f32 dt = kStep;
    // Eight steps are about 0.133 s, short of the limit; the ninth reaches 0.15 s.
    for (int i = 0; i < 8; ++i)
        ctl.mover.update(dt);
    EXPECT_TRUE(ctl.mover.active);
    ctl.mover.update(dt);
    EXPECT_FALSE(ctl.mover.active);
    EXPECT_EQ(f.frame()->settings.gravityCoefficient, 1.0f);

    // The exit clears the dash flag; without character data there is no dash.
    ctl.setState(CS_GROUND, true, 0);
    EXPECT_FALSE(f.owner.dash);
    // enterBackdash is called directly here, so the state stays CS_GROUND only if the method turns
    // back before it changes anything.
    f.owner.view.data = nullptr;
    ctl.enterBackdash();
    EXPECT_EQ(ctl.state, CS_GROUND);
    EXPECT_FALSE(ctl.mover.active);
}

struct GaitCase {
    const char* what;
    bool owned;
    bool fighting;
    f32 pushRamp;
    bool guardRun; // attribute 8, guarding
    s32 walk;
    s32 run;
};

// 0.19 and 0.2 stand on either side of the push threshold. Pushing goes before the fighting
// character's plain run and replaces the walk as well.
const GaitCase kGaits[] = {
    {"without an owner", false, true, 0.0f, false, ANIM_WALK, ANIM_RUN},
    {"a fighting character runs slower instead of walking", true, true, 0.0f, false, ANIM_RUN, ANIM_RUN},
    {"another owner walks", true, false, 0.0f, false, ANIM_WALK, ANIM_RUN},
    {"pushing", true, true, 0.2f, false, ANIM_PUSH_RUN, ANIM_PUSH_RUN},
    {"not yet pushing", true, false, 0.19f, false, ANIM_WALK, ANIM_RUN},
    {"guard running", true, true, 0.0f, true, ANIM_GUARD_RUN, ANIM_GUARD_RUN},
};

class Gait : public StickMovement, public testing::WithParamInterface<GaitCase> {};

TEST_P(Gait, SlotsFollowTheOwner)
{
    const GaitCase& c = GetParam();
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    f.owner.fighting = c.fighting;
    f.owner.ramp = c.pushRamp;
    if (c.guardRun) {
        f.data.attributes = 1u << 8;
        ctl.setState(CS_GUARD, false, 0);
    }
    if (!c.owned)
        ctl.owner = nullptr;
    EXPECT_EQ(ctl.getWalkAnim(), c.walk) << c.what;
    EXPECT_EQ(ctl.getRunAnim(), c.run) << c.what;
    // Backward and strafing steps follow the run slot in every row, even where the walk has a slot
    // of its own.
    EXPECT_EQ(ctl.getBackwardAnim(), c.run) << c.what;
    EXPECT_EQ(ctl.getStrafeNegativeAnim(), c.run) << c.what;
    // The row without an owner cleared this pointer, so it is put back before the world is taken
    // down. The checks above are EXPECTs, so a failed one still reaches this line.
    ctl.owner = &f.owner;
}

INSTANTIATE_TEST_SUITE_P(Owners, Gait, testing::ValuesIn(kGaits));

} // namespace
