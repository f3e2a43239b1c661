// The fighting control's movement states on the fixed 1/60 step: the fall off the floor, the
// jump and its hit-stop delay, the landing by air time, the idle fidgets, the spawn fade, the
// guard timer, lying down and getting up, the hit's launch, and the anchor's root motion.
#include "combat/CombatControl.h"

#include "combat/CombatButtonState.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatWorld.h"
#include "gameobject/ZUvoLocation.h"

#include "tests/combat/MovementFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using controltest::Fighter;
using controltest::kStep;

using GroundStates = controltest::MovementWorld;

TEST_F(GroundStates, FallingOffTheFloorIsAirAfterAThirdOfASecondWithOneJumpUsed)
{
    Fighter& f = fighter(0.0f, 0.0f);
    // At a height of 40 nothing holds the fighter up for the whole run, so only the unsupported
    // time can change its state.
    f.frame()->teleport({0.0f, 0.0f, 40.0f}, f.body->getOrientation());
    run(20); // 0.33 s unsupported
    EXPECT_EQ(f.ctl().state, CS_GROUND);
    EXPECT_EQ(f.ctl().jumpCount, 0);
    run(3); // 0.38 s
    EXPECT_EQ(f.ctl().state, CS_AIR);
    EXPECT_EQ(f.ctl().jumpCount, 1) << "the fall counts as a jump";
    EXPECT_EQ(f.playing(), ANIM_JUMP_DOWN);
    // One of the two jumps is left.
    combatGlobals().tuning.baseImpulse = 20000.0f;
    // The fall already took the first jump, so this one brings the count from 1 to 2 and the next
    // call is refused.
    EXPECT_TRUE(f.ctl().tryJump());
    EXPECT_EQ(f.ctl().jumpCount, 2);
    EXPECT_FALSE(f.ctl().tryJump());
}

TEST_F(GroundStates, RunningOffTheFloorsEdgeFallsAfterThatThirdOfASecond)
{
    // The start is 1.5 short of the edge, near enough for the run to get there within the 60 steps
    // allowed below.
    Fighter& f = standing(0.0f, 28.5f); // the floor ends at y = 30
    CombatControl& ctl = f.ctl();
    const f32 stick = 1.0f;
    const Vec3 ahead{0.0f, 1.0f, 0.0f};
    // The stick is pushed again before each check, and the run ends on the first step without
    // support, when the state is still the ground.
    const int off = runUntil(60, [&] {
        ctl.moveOnGround(&stick, ahead, false);
        return !ctl.isSupported();
    });
    // runUntil gives its limit plus one when the condition never comes true, so a fighter that
    // stays on the floor would give 61 here.
    ASSERT_LE(off, 60) << "the fighter reaches the edge";
    EXPECT_EQ(ctl.state, CS_GROUND);
    const int fall = runUntil(60, [&] { return ctl.state == CS_AIR; });
    // 0.35 s is 21 steps of 1/60 s, and the bounds leave one step on either side.
    EXPECT_GE(fall, 20) << "0.35 s unsupported";
    EXPECT_LE(fall, 22);
    EXPECT_EQ(ctl.jumpCount, 1);
}

// One row of the landing table. The air time, the attack and the stick set up the tick; the
// remaining fields are what is expected after it.
struct LandingCase {
    const char* what;
    f32 airTime; // seconds in the air before the supported tick
    bool attack; // a current attack
    bool stick;  // the stick pushed
    s32 landed;  // the state after the supported tick
    s32 settled; // and a few ticks later
    s32 anim;    // the slot playing after the supported tick (0: not checked)
    bool freeCancel;
};

// The rows sit on both sides of two limits: between 0.1 s and 0.2 s a touch starts to count, and
// between 0.2 s and 0.4 s a hop becomes a real landing. A current attack turns the same 0.2 s hop
// into a landing.
const LandingCase kLandings[] = {
    {"a touch after 0.1 s is ignored, then a hop", 0.1f, false, false, CS_AIR, CS_GROUND, 0, false},
    {"a hop of 0.2 s lands straight on the ground", 0.2f, false, false, CS_GROUND, CS_GROUND, ANIM_IDLE,
     false},
    {"an attack's hop of 0.2 s lands", 0.2f, true, false, CS_LANDING, CS_LANDING, ANIM_JUMP_LAND, true},
    {"0.4 s lands and may be cancelled", 0.4f, false, false, CS_LANDING, CS_LANDING, ANIM_JUMP_LAND, true},
    // A running landing keeps no time of its own: its first update hands over to the ground.
    {"0.4 s with the stick pushed lands running", 0.4f, false, true, CS_LANDING, CS_GROUND, ANIM_RUN, false},
};

class Landing : public GroundStates, public testing::WithParamInterface<LandingCase> {};

TEST_P(Landing, DependsOnTheAirTime)
{
    const LandingCase& c = GetParam();
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    if (c.attack) {
        f.attacker.attack = findAttackData("ctl_fighter", "attack_1", nullptr, 0);
        // Without this check a missing attack would turn the row into the plain hop, which expects
        // another state.
        ASSERT_NE(f.attacker.attack, nullptr);
    }
    // Written in both cases because the button state is global: a stick left pushed by one row
    // could otherwise make the next one land running.
    combatButtonState().stickDir[1] = c.stick ? 1.0f : 0.0f;
    ctl.setState(CS_AIR, true, 0);
    ctl.airTime = c.airTime - kStep; // the tick adds its step first
    ctl.jumpCount = 1;
    tickOnly(f);
    EXPECT_EQ(ctl.state, c.landed) << c.what;
    if (c.anim != 0) {
        EXPECT_EQ(f.playing(), c.anim) << c.what;
    }
    EXPECT_EQ(ctl.findStateRecord(CS_FREECANCEL) != nullptr, c.freeCancel) << c.what;
    if (c.landed == CS_LANDING) {
        EXPECT_EQ(ctl.jumpCount, 0) << c.what;
        EXPECT_EQ(ctl.airTime, 0.0f) << c.what;
        // A landing that may be cancelled starts with 3 s of state time, the running one with 0,
        // which is why the latter is over at its first update.
        EXPECT_EQ(ctl.stateTime, c.freeCancel ? 3.0f : 0.0f) << c.what;
    }
    // Four more ticks add about 0.067 s. The ignored touch gets from 0.1 s to at most 0.167 s and
    // has become a hop by then, while a standing landing is still well inside its 0.3 s clip.
    for (int i = 0; i < 4; ++i)
        tickOnly(f);
    EXPECT_EQ(ctl.state, c.settled) << c.what;
}

INSTANTIATE_TEST_SUITE_P(AirTimes, Landing, testing::ValuesIn(kLandings));

TEST_F(GroundStates, TheLandingEndsWithItsClipOrAStickPush)
{
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    ctl.setState(CS_LANDING, true, 0);
    ASSERT_NE(ctl.findStateRecord(CS_FREECANCEL), nullptr);
    EXPECT_TRUE(ctl.isFreeCancel());
    const int frames = runUntil(60, [&] { return ctl.state == CS_GROUND; });
    // 0.3 s is 18 steps. The 3 s of state time given to such a landing do not hold it up; the end
    // of the clip does.
    EXPECT_GE(frames, 17) << "bp_jump_land lasts 0.3 s";
    EXPECT_LE(frames, 20);
    EXPECT_EQ(f.playing(), ANIM_IDLE);

    ctl.setState(CS_LANDING, true, 0);
    const f32 push = 1.0f;
    // No tick runs between this call and the checks: the push itself ends the landing and takes
    // the free-cancel record with it.
    ctl.moveOnGround(&push, {0.0f, 1.0f, 0.0f}, true);
    EXPECT_EQ(ctl.state, CS_GROUND);
    EXPECT_EQ(ctl.findStateRecord(CS_FREECANCEL), nullptr);
}

TEST_F(GroundStates, AJumpRisesFromTheGroundAndIsRefusedWithoutItsData)
{
    combatGlobals().tuning.baseImpulse = 20000.0f;
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    // Asking for CS_JUMP does not leave the control in that state. It ends up in CS_AIR at once,
    // and the jump stays behind as the second record.
    ctl.setState(CS_JUMP, true, 0);
    EXPECT_EQ(ctl.state, CS_AIR);
    ASSERT_EQ(ctl.records.size(), 2u);
    EXPECT_EQ(ctl.records[0].id, CS_AIR);
    EXPECT_EQ(ctl.records[1].id, CS_JUMP);
    EXPECT_EQ(ctl.jumpCount, 1);
    // The upward speed is there before any step has run, so the jump acts on the body within the
    // state change.
    EXPECT_GT(f.frame()->velocity.z, 1.0f);
    const f32 start = f.body->getPosition().z;
    run(10);
    EXPECT_GT(f.body->getPosition().z, start + 0.2f);
    EXPECT_EQ(f.playing(), ANIM_JUMP_UP);
    // It comes down again and stands.
    runUntil(240, [&] { return ctl.state != CS_AIR; });
    // A full jump lasts longer than a hop, so it ends in the landing state and not straight on the
    // ground. The landing also gives the jumps back.
    EXPECT_EQ(ctl.state, CS_LANDING);
    EXPECT_EQ(ctl.jumpCount, 0);

    Fighter& plain = fighter(3.0f, 0.0f);
    run(10);
    plain.data.jumpimpulse = 0.0f;
    EXPECT_FALSE(plain.ctl().tryJump()) << "no jump strength";
    // The strength is put back first, so that the missing character data is the only reason left
    // for the second refusal.
    plain.data.jumpimpulse = 1.0f;
    plain.owner.view.data = nullptr;
    EXPECT_FALSE(plain.ctl().tryJump()) << "no character data";
    EXPECT_EQ(plain.ctl().state, CS_GROUND);
    EXPECT_EQ(plain.ctl().jumpCount, 0);
}

TEST_F(GroundStates, AJumpInAHitStopEndsItAndHappensOnTheThirdTick)
{
    combatGlobals().tuning.baseImpulse = 20000.0f;
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    CombatGlobals& globals = combatGlobals();
    // The hit stop is written straight into the globals, with an attack and six frames to go, so
    // the jump request meets it half done.
    globals.hitStopAttack = findAttackData("ctl_fighter", "attack_3", nullptr, 0);
    ASSERT_NE(globals.hitStopAttack, nullptr);
    globals.hitStopFrames = 6.0f;
    // False here means put off, not dropped: the call ends the hit stop, leaves state and jump
    // count alone, and the jump follows on the third tick.
    EXPECT_FALSE(ctl.tryJump());
    EXPECT_EQ(globals.hitStopFrames, -1.0f) << "the hit stop ends";
    EXPECT_EQ(ctl.state, CS_GROUND);
    EXPECT_EQ(ctl.jumpCount, 0);
    globals.hitStopAttack = nullptr; // as the game-speed step lets it go
    tickOnly(f);
    tickOnly(f);
    EXPECT_EQ(ctl.state, CS_GROUND);
    tickOnly(f);
    EXPECT_EQ(ctl.state, CS_AIR);
    EXPECT_NE(ctl.findStateRecord(CS_JUMP), nullptr);
    EXPECT_EQ(ctl.jumpCount, 1);
    EXPECT_GT(f.frame()->velocity.z, 1.0f);
}

// Kept at namespace scope so that the hook lambdas below can write to it without capturing
// anything. The test clears it before use.
std::vector<std::string> magnetCalls;

TEST_F(GroundStates, ThePlayersJumpThroughItsStateKeepsTheMagnetItPicked)
{
    magnetCalls.clear();
    combatWorld::Hooks& hooks = combatWorld::hooks();
    hooks.jumpMagnetSelectForJump = [](fw::GameObjectBase*) { magnetCalls.push_back("select"); };
    hooks.jumpMagnetClearCurrent = [] { magnetCalls.push_back("clear"); };
    combatGlobals().tuning.baseImpulse = 20000.0f;
    Fighter& f = standing();
    f.owner.player = true;
    f.ctl().setState(CS_JUMP, true, 0);
    EXPECT_EQ(f.ctl().jumpCount, 1);
    // Exactly one entry, in this order of events: a clear after the select would throw away the
    // magnet just picked for this jump.
    EXPECT_EQ(magnetCalls, std::vector<std::string>{"select"});
    // The hooks are global, so they go back to their defaults; otherwise later tests would still
    // write to this list.
    combatWorld::hooks() = combatWorld::Hooks{};
}

// One row of the gravity table: the support, air time and vertical speed to set, and the gravity
// coefficient expected after one tick.
struct GravityCase {
    const char* what;
    bool supported;
    f32 airTime;
    f32 rise; // the body's vertical speed
    f32 gravity;
};

// Species gravity 1, "gravityscaler" 2; the apex floats below a vertical speed of 1
// ("jump_slow_targetspeed") at half the air gravity ("jump_slow_gravscaler").
const GravityCase kGravities[] = {
    {"on the ground the species' own", true, 0.2f, 0.5f, 1.0f},
    {"in the air scaled", false, 0.2f, 3.0f, 2.0f},
    {"the apex floats", false, 0.2f, 0.5f, 1.0f},
    {"falling fast again", false, 0.5f, -1.5f, 2.0f},
    {"not yet at the apex time", false, 0.1f, 0.5f, 2.0f},
};

class JumpGravity : public GroundStates, public testing::WithParamInterface<GravityCase> {};

// Air gravity is 1 * 2 = 2 and the apex halves it to 1, the same number as on the ground. The rows
// expecting 2 are therefore the ones that show the scaler at work.
TEST_P(JumpGravity, FollowsTheSupportAndTheApex)
{
    const GravityCase& c = GetParam();
    Fighter& f = standing();
    f.data.gravityscaler = 2.0f;
    CombatControl& ctl = f.ctl();
    ctl.setState(CS_JUMP, false, 0);
    // Support and vertical speed are set after the state change, so that nothing done on entering
    // the jump can replace the row's values.
    f.frame()->setSupported(c.supported ? 1 : 0);
    f.frame()->velocity.z = c.rise;
    ctl.airTime = c.airTime - kStep;
    ctl.jumpCount = 1;
    tickOnly(f);
    EXPECT_FLOAT_EQ(f.frame()->settings.gravityCoefficient, c.gravity) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Jumps, JumpGravity, testing::ValuesIn(kGravities));

TEST_F(GroundStates, AnIdleFighterFidgetsAfterItsTimerAndGoesBackToIdle)
{
    // A fixed seed makes the timers and the choice of fidget the same on each run.
    crtSeedRandom(7);
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    ctl.setState(CS_GROUND, true, 0);
    EXPECT_EQ(f.playing(), ANIM_IDLE);
    EXPECT_GE(ctl.idleTimer, 1.5f);
    EXPECT_LE(ctl.idleTimer, 2.5f);
    const auto fidgeting = [&] { return f.playing() == 31 || f.playing() == 32; };
    const int first = runUntil(60 * 60, fidgeting);
    ASSERT_LE(first, 60 * 60) << "two fidgets at 15 percent each fire within a minute";
    // 1.5 s is 90 steps, the shortest timer that the range check above allows.
    EXPECT_GE(first, 90) << "not before the timer's 1.5 s";
    // The index has to name the slot that is really playing, not merely some entry of the list.
    EXPECT_EQ(ctl.idleVariants[std::size_t(ctl.idleVariantIndex)], f.playing());
    // The fidget (1 s) plays out, then the idle comes back with a new timer.
    const int back = runUntil(120, [&] { return f.playing() == ANIM_IDLE; });
    EXPECT_GE(back, 55);
    EXPECT_LE(back, 62);
    EXPECT_GE(ctl.idleTimer, 1.5f);
    EXPECT_EQ(ctl.state, CS_GROUND);

    // A body without fidget slots never fidgets.
    ctl.idleVariants.clear();
    // 1801 is the limit plus one: the full half minute went by without a fidget.
    EXPECT_EQ(runUntil(60 * 30, fidgeting), 60 * 30 + 1);
    EXPECT_EQ(f.playing(), ANIM_IDLE);
}

// The control's reset, the Idle behaviour's restart, brings the idle back when the body shows
// another clip; an idle already showing plays on undisturbed, and the control keeps its speed.
TEST_F(GroundStates, AResetShowsTheIdleAgainUnlessItIsShowing)
{
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    ctl.setState(CS_GROUND, true, 0);
    run(20);
    ASSERT_EQ(f.playing(), ANIM_IDLE);
    // A restarted idle would get a new timer, so finding this value unchanged after the reset
    // shows that the clip was left running.
    const f32 timer = ctl.idleTimer;
    ctl.speed = 0.5f;
    ctl.reset();
    EXPECT_EQ(ctl.idleTimer, timer) << "the showing idle is left alone";
    EXPECT_EQ(ctl.speed, 0.5f);

    // Any clip other than the idle would do here; it gives the second reset something to replace.
    ASSERT_TRUE(ctl.playAnim(ANIM_FALLING_ASLEEP, 5, 0.0f, 0.0f));
    ASSERT_EQ(f.playing(), ANIM_FALLING_ASLEEP);
    ctl.reset();
    EXPECT_EQ(f.playing(), ANIM_IDLE);
    EXPECT_EQ(ctl.speed, 0.5f);
}

TEST_F(GroundStates, AnIdleListPlaysItsEntriesInTurn)
{
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    // Without fidget slots, no random fidget can cut into the list and upset the step counts
    // below.
    ctl.idleVariants.clear();
    ctl.idleMode = 4; // next entry, no wrap
    // Each entry starts with the slot, a time in seconds and whether the clip loops. The first
    // leaves after its 0.5 s, the second has no time and ends with its clip, and the third loops
    // without a time and so has no end.
    ctl.idleList = {
        {ANIM_IDLE, 0.5f, true, ""}, {ANIM_FALLING_ASLEEP, 0.0f, false, ""}, {ANIM_IDLE_2, 0.0f, true, ""}};
    ctl.setState(CS_GROUND, true, 0);
    EXPECT_EQ(f.playing(), ANIM_IDLE);
    const int asleep = runUntil(60, [&] { return f.playing() == ANIM_FALLING_ASLEEP; });
    EXPECT_GE(asleep, 30) << "after its 0.5 s";
    EXPECT_LE(asleep, 31);
    // The clip that does not loop is waited for (1 s), then the last entry stays.
    const int next = runUntil(120, [&] { return f.playing() == ANIM_IDLE_2; });
    EXPECT_GE(next, 59);
    EXPECT_LE(next, 62);
    run(120);
    EXPECT_EQ(f.playing(), ANIM_IDLE_2);
    // Two more seconds leave the index on the last entry; a wrap would have brought it back to 0.
    EXPECT_EQ(ctl.idleIndex, 2);
}

TEST_F(GroundStates, TheSpawnFadesInOverItsTimeThenStands)
{
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    // Starting fully transparent makes the alpha equal to the share of the fade time that has
    // passed.
    f.body->alpha = 0.0f;
    ctl.setState(CS_SPAWN, true, 0);
    EXPECT_EQ(ctl.state, CS_SPAWN);
    run(30);
    // The fade is linear: 30 steps are 0.5 s of 0.85 s, an alpha of about 0.588.
    EXPECT_NEAR(f.body->alpha, 0.5f / 0.85f, 1e-3f);
    run(21); // 0.85 s
    EXPECT_NEAR(f.body->alpha, 1.0f, 1e-4f);
    // 51 steps fill the 0.85 s, yet the state is still the spawn; the change to the ground follows
    // within the next two steps.
    EXPECT_EQ(ctl.state, CS_SPAWN);
    EXPECT_LE(runUntil(3, [&] { return ctl.state == CS_GROUND; }), 2);
    EXPECT_EQ(f.body->alpha, 1.0f);
}

TEST_F(GroundStates, AGuardHeldKeepsItsTimerAndANewOneStartsFromZero)
{
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    ctl.speed = 0.5f;
    // A leftover value that a new guard has to clear. It is planted again before each later entry,
    // so that a reset can be told from a timer that was 0 anyway.
    f.owner.guard = 1.0f;
    ctl.enterGuard();
    EXPECT_EQ(ctl.state, CS_GUARD);
    EXPECT_EQ(f.owner.guard, 0.0f) << "a new guard";
    EXPECT_EQ(ctl.speed, 0.0f) << "the guard halts";
    f.owner.guard = 1.0f;
    ctl.enterGuard();
    EXPECT_EQ(f.owner.guard, 1.0f) << "a guard already held";
    tickOnly(f);
    EXPECT_FLOAT_EQ(f.owner.guard, 1.0f - kStep);
    EXPECT_EQ(f.playing(), ANIM_BLOCK);
    // Less than one step of about 0.0167 s, so a plain subtraction would end below zero.
    f.owner.guard = 0.01f;
    tickOnly(f);
    EXPECT_EQ(f.owner.guard, 0.0f) << "floored at 0";

    // Through the state table's enter action from the ground: a new guard too.
    ctl.setState(CS_GROUND, true, 0);
    // Here the reset has to come from the state change alone, as enterGuard is not called by the
    // test.
    f.owner.guard = 1.0f;
    ctl.setState(CS_GUARD, true, 0);
    EXPECT_EQ(f.owner.guard, 0.0f);
    ASSERT_EQ(ctl.records.size(), 1u);
    EXPECT_EQ(ctl.records[0].id, CS_GUARD);

    // A character that keeps moving when guarding is not halted.
    ctl.setState(CS_GROUND, true, 0);
    f.data.attributes = 1u << 8;
    ctl.speed = 0.5f;
    ctl.enterGuard();
    EXPECT_EQ(ctl.speed, 0.5f);
}

TEST_F(GroundStates, DownLastsTheKnockOutTimeThenTheFighterGetsUp)
{
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    // The time is longer than the clip, so the two can be told apart: 1.5 s is 90 steps, while an
    // end with the clip would come after about 60.
    f.owner.koTime = 1.5f;
    // Set above zero so that the check after getting up can see it cleared.
    f.target.dizzyMeter = 0.7f;
    ASSERT_TRUE(ctl.playAnim(ANIM_KNOCKDOWN_1, 5, 0.2f, 0.0f));
    ctl.stateTime = 0.0f;
    ctl.setState(CS_DOWN, false, 0);
    const int down = runUntil(200, [&] { return ctl.state != CS_DOWN; });
    EXPECT_EQ(ctl.state, CS_WAKEUP);
    EXPECT_GE(down, 89) << "the knock-out time, past the 1 s clip";
    EXPECT_LE(down, 91);
    EXPECT_EQ(f.playing(), ANIM_GETUP_1);
    EXPECT_EQ(f.target.dizzyMeter, 0.0f);
    const int up = runUntil(60, [&] { return ctl.state == CS_GROUND; });
    // 0.6 s is 36 steps, counted from the moment the wake-up state was first seen.
    EXPECT_GE(up, 35) << "the 0.6 s get-up clip";
    EXPECT_LE(up, 38);
}

TEST_F(GroundStates, AHitOffTheGroundTurnsIntoAnAirHitAndOnTheGroundEndsWithItsClip)
{
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    ASSERT_TRUE(ctl.playAnim(57, 5, 0.2f, 0.0f)); // bp_recoil_01, 0.4 s
    ctl.airTime = 0.0f;
    ctl.setState(CS_HIT, false, 0);
    const int done = runUntil(60, [&] { return ctl.state != CS_HIT; });
    EXPECT_EQ(ctl.state, CS_GROUND);
    // The 0.4 s clip takes 24 steps. The floor holds the fighter all the while, so the air time
    // never turns this into an air hit.
    EXPECT_GE(done, 23);
    EXPECT_LE(done, 26);

    Fighter& flying = fighter(4.0f, 0.0f);
    // The same hit with nothing underneath: the air time grows from 0 and ends the state long
    // before the clip would.
    flying.frame()->teleport({4.0f, 0.0f, 40.0f}, flying.body->getOrientation());
    ASSERT_TRUE(flying.ctl().playAnim(57, 5, 0.2f, 0.0f));
    flying.ctl().airTime = 0.0f;
    flying.ctl().setState(CS_HIT, false, 0);
    const int launched = runUntil(30, [&] { return flying.ctl().state != CS_HIT; });
    EXPECT_EQ(flying.ctl().state, CS_AIRHIT);
    // 0.15 s is exactly 9 steps of 1/60 s, so no margin is given.
    EXPECT_EQ(launched, 9) << "0.15 s in the air";
}

// The knockback goes in as an impulse, as the same hit's recoil on the ground takes it: weighed
// by the body's mass (80) over a 60th of a second, so 4800 of it add 1 to the velocity.
TEST_F(GroundStates, AnAirHitFromAnAttackerIsPushedByItsKnockbackAsAnImpulse)
{
    Fighter& f = standing();
    Fighter& hitter = fighter(0.0f, -1.0f);
    CombatControl& ctl = f.ctl();
    // A sideways speed that the knockback leaves alone, with no component along it, so the later
    // check can tell adding from overwriting.
    f.frame()->velocity = {0.0f, 1.0f, 0.0f};
    f.target.current.attacker = nullptr;
    f.target.current.knockback[0] = 2400.0f;
    f.target.current.knockback[2] = 9600.0f;
    ctl.setState(CS_AIRHIT, true, 0);
    EXPECT_EQ(f.frame()->velocity.z, 0.0f) << "no attacker: no push";
    EXPECT_TRUE(ctl.isSupported());

    f.target.current.attacker = &hitter.attacker;
    ctl.setState(CS_AIRHIT, true, 0);
    // 2400 / 4800 = 0.5 along x and 9600 / 4800 = 2 along z.
    EXPECT_FLOAT_EQ(f.frame()->velocity.x, 0.5f);
    EXPECT_FLOAT_EQ(f.frame()->velocity.y, 1.0f) << "added to the velocity it had";
    EXPECT_FLOAT_EQ(f.frame()->velocity.z, 2.0f);
    // The push takes the support away within the state change; no step runs before this check.
    EXPECT_FALSE(ctl.isSupported());
    EXPECT_TRUE(ctl.isAirborne());
}

TEST_F(GroundStates, AnchorMotionWithoutFrameTimeAddsNothing)
{
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    ASSERT_TRUE(ctl.playAnim(ANIM_KNOCKDOWN_1, 5, 0.2f, 0.0f));
    run(2);
    // Three different values, so that an overwritten or swapped component would show.
    f.frame()->velocity = {1.0f, 2.0f, 3.0f};
    const f32 none = 0.0f;
    ctl.applyAnchorMotion(&none);
    EXPECT_EQ(f.frame()->velocity.x, 1.0f);
    EXPECT_EQ(f.frame()->velocity.y, 2.0f);
    EXPECT_EQ(f.frame()->velocity.z, 3.0f);
    // A clip without anchor motion adds nothing either.
    const f32 dt = kStep;
    ctl.applyAnchorMotion(&dt);
    EXPECT_EQ(f.frame()->velocity.x, 1.0f);
    EXPECT_EQ(f.frame()->velocity.z, 3.0f);
}

TEST_F(GroundStates, TheAirborneTestReadsTheStateTheMoverAndFlight)
{
    Fighter& f = standing();
    CombatControl& ctl = f.ctl();
    EXPECT_FALSE(ctl.isAirborne());
    // The state is still the ground and the floor still holds the body, so flight alone is enough
    // to count as airborne.
    f.owner.flying = true;
    EXPECT_TRUE(ctl.isAirborne()) << "a flyer that may move";
    f.owner.flying = false;
    ctl.mover.active = true;
    // While the mover is active its own ground flag decides, even though the body has not left the
    // floor.
    ctl.mover.onGround = false;
    EXPECT_TRUE(ctl.isAirborne()) << "carried by its mover";
    ctl.mover.onGround = true;
    EXPECT_FALSE(ctl.isAirborne());
    ctl.mover.active = false;
    // The mover is off again and the body still stands on the floor, so the last check rests on
    // the state alone.
    ctl.setState(CS_AIR, false, 0);
    EXPECT_TRUE(ctl.isAirborne());
}

} // namespace
