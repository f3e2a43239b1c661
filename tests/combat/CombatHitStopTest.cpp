/*
 * Drives the hit stop, the shake and the player's regeneration through the update of the global
 * combat state, one frame at a time. Each test starts from reset globals with a player fighter in
 * place; frame() runs one update of 1/60 s and returns the game speed it leaves behind. Shakes are
 * sent to a list that the tests count and read. The globals and host hooks outlive each test, so
 * what a test sets there has to be put back.
 */
#include "body/AnimNameTable.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHost.h"
#include "combat/CombatTarget.h"
#include "gameobject/GameObjectManager.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ShakeCall {
    f32 values[6];
};
// The list is static because recordShake is a plain function with no object to hold it. SetUp
// empties it before each test.
std::vector<ShakeCall>& shakes()
{
    static std::vector<ShakeCall> calls;
    return calls;
}
void recordShake(f32 a, f32 b, f32 c, f32 d, f32 e, f32 f)
{
    shakes().push_back({{a, b, c, d, e, f}});
}

// A fighter of the fighters' group: its combat target answers its control.
class Fighter : public objecttest::PlainGameObject {
public:
    class Target : public CombatTarget {
    public:
        bool isTargetable() override { return true; }
        bool isCatchable() override { return false; }
    };
    Fighter() { target.attach(this, "fighter", 1); }
    CombatTarget* getCombatTarget() override { return &target; }
    bool queryInterface(s32 id, void*& out) override
    {
        if (id != kInterfaceCombatControl)
            return PlainGameObject::queryInterface(id, out);
        // The cast matters because the caller gets a bare void pointer: it must hold the address
        // of the ZUvoCritterControl part, which may differ from that of the whole control.
        out = static_cast<ZUvoCritterControl*>(&control);
        return true;
    }
    Target target;
    CombatControl control;
};

class HitStop : public testing::Test {
protected:
    void SetUp() override
    {
        globals.resetForLevel();
        globals.tuning = CombatTuning();
        // Set after the tuning has gone back to its defaults, which would wipe it. This is the
        // speed of the frozen frames in all tests below.
        globals.tuning.hitstopSpeed = 0.2f;
        globals.shakeDelay = 0.0f;
        globals.player.set(&player);
        combatHost::setShake(recordShake);
        shakes().clear();
        attack.hitstop = 2;
        attack.hitstopout = 2;
    }
    void TearDown() override
    {
        // The player belongs to the test object and dies with it, while the globals live on, so
        // the link is cut first.
        globals.player.reset();
        globals.resetForLevel();
        globals.tuning = CombatTuning();
        combatHost::setShake(nullptr);
    }
    // One frame's game speed after the update.
    f32 frame()
    {
        globals.update(1.0f / 60.0f);
        return combatHost::gameSpeed();
    }

    // A reference to the shared state, not a copy: what a test changes here is what the combat
    // code sees.
    CombatGlobals& globals = combatGlobals();
    Fighter player;
    CombatAttackData attack;
};

TEST_F(HitStop, FrozenFramesEaseOutAndTail)
{
    ASSERT_TRUE(globals.startHitStop(&attack, 0.0f));
    // Two frozen frames, the ease-out from 0 by halves, then two frames of tail at the base speed.
    const f32 expected[] = {0.2f, 0.2f, 0.2f, 0.25f * 1.0f + 0.75f * 0.2f, 1.0f};
    // The third frame is the start of the ease-out, still at 0.2. Half way through, full speed
    // weighs 0.25, which gives 0.25 + 0.15 = 0.4.
    for (f32 speed : expected) {
        EXPECT_FLOAT_EQ(frame(), speed);
        EXPECT_EQ(globals.hitStopAttack, &attack);
    }
    EXPECT_FLOAT_EQ(frame(), 1.0f);
    EXPECT_EQ(globals.hitStopAttack, nullptr) << "ends once the tail has counted down";
    EXPECT_TRUE(shakes().empty()) << "a delay of 0 never starts the shake";
}

TEST_F(HitStop, EaseOutFramesDivideAsAFloat)
{
    struct Case {
        s32 hitstop, hitstopout;
        int easedFrames; // frames below the base speed after the frozen ones
    };
    // An ease-out of 0 still costs one slowed frame. With 4 the progress runs 0, 1/4, 1/2, 3/4, so
    // four frames stay below full speed; with 3 it runs 0, 1/3, 2/3.
    const Case cases[] = {{0, 0, 1}, {0, 4, 4}, {1, 3, 3}};
    for (const Case& c : cases) {
        globals.resetForLevel();
        attack.hitstop = c.hitstop;
        attack.hitstopout = c.hitstopout;
        ASSERT_TRUE(globals.startHitStop(&attack, 0.0f));
        for (int i = 0; i < c.hitstop; ++i)
            EXPECT_FLOAT_EQ(frame(), 0.2f);
        int eased = 0;
        // The limit of 100 keeps the test from hanging if the speed never gets back to 1.
        while (frame() < 1.0f && eased < 100)
            ++eased;
        EXPECT_EQ(eased, c.easedFrames) << c.hitstop << " " << c.hitstopout;
    }
}

TEST_F(HitStop, RefusedUnlessTheGameRunsAtFullSpeed)
{
    EXPECT_FALSE(globals.startHitStop(nullptr, 0.0f));
    ASSERT_TRUE(globals.startHitStop(&attack, 0.0f));
    // This update brings the speed down to 0.2, which is the reason for the second start being
    // refused.
    frame();
    CombatAttackData other;
    EXPECT_FALSE(globals.startHitStop(&other, 0.0f)) << "the game runs slowed";
    EXPECT_EQ(globals.hitStopAttack, &attack);
}

TEST_F(HitStop, WithoutAPlayerTheSpeedIsFull)
{
    ASSERT_TRUE(globals.startHitStop(&attack, 0.0f));
    // The player goes after the hit stop has begun, so the first frame would have been a frozen
    // one.
    globals.player.reset();
    EXPECT_EQ(frame(), 1.0f);
}

TEST_F(HitStop, DelayHoldsTheSpeedThenSendsTheFightersIntoCollision)
{
    Fighter fighter;
    // The fighter is local to this test, so it has to leave the group again before it goes out of
    // scope.
    GameObjectManager::instance().addToGroup(12, &fighter);
    attack.hittype = u64(1) << 3;
    ASSERT_TRUE(globals.startHitStop(&attack, 0.00005f));
    ASSERT_EQ(shakes().size(), 1u) << "a delay up to 0.0001 shakes at once";
    const f32 expected[6] = {2 * 0.025f, 0.03f, 0.015f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(shakes()[0].values[i], expected[i]) << i << ": distance knockback swaps c and d";
    // Starting the hit stop does not touch the fighters yet; the record appears with the first
    // frozen frame.
    EXPECT_EQ(fighter.control.findStateRecord(CS_HITSTOPCOL), nullptr);
    EXPECT_FLOAT_EQ(frame(), 0.2f);
    EXPECT_NE(fighter.control.findStateRecord(CS_HITSTOPCOL), nullptr);
    EXPECT_TRUE(fighter.control.hitStopMover.active) << "the second mover; the first stays free";
    EXPECT_FALSE(fighter.control.mover.active);
    GameObjectManager::instance().removeFromGroup(12, &fighter);

    globals.resetForLevel();
    ASSERT_TRUE(globals.startHitStop(&attack, 0.05f));
    EXPECT_EQ(frame(), 1.0f) << "the delay keeps the base speed";
    EXPECT_EQ(frame(), 1.0f);
    EXPECT_FLOAT_EQ(frame(), 0.2f) << "three frames of 1/60 s use up 0.05 s";
    // The list is not emptied by the level reset: one shake from the first hit stop and one from
    // the delayed second.
    EXPECT_EQ(shakes().size(), 2u);
}

TEST_F(HitStop, LevelResetEndsItAndKeepsTheBossStage)
{
    registerAnimName("attack_1", 0.0f);
    ASSERT_NE(AnimNameTable::find("attack_1"), 0);
    // These fields get values other than their reset ones, so the checks can tell what the reset
    // clears from what it keeps.
    globals.bossStage = 3;
    globals.regenTimer = 2.0f;
    globals.hitStopTail = 2;
    ASSERT_TRUE(globals.startHitStop(&attack, 0.0f));
    frame();
    Fighter held;
    globals.addGrabPair(&player, &held);
    globals.addGrabPair(&player, &held);
    EXPECT_EQ(globals.grabPairs.size(), 1u) << "a pair is listed once";
    globals.resetForLevel();
    EXPECT_EQ(globals.hitStopAttack, nullptr);
    EXPECT_EQ(globals.hitStopFrames, -1.0f);
    EXPECT_EQ(globals.hitStopTail, 0);
    EXPECT_EQ(globals.regenTimer, 0.0f);
    EXPECT_EQ(combatHost::gameSpeed(), 1.0f);
    EXPECT_TRUE(globals.grabPairs.empty());
    EXPECT_EQ(globals.bossStage, 3);
    EXPECT_EQ(AnimNameTable::find("attack_1"), 0) << "the run-time names go with the level";
}

TEST_F(HitStop, DelayedShakeStartsOnceItsTimeRunsOut)
{
    // A delay of 0 means that no shake is waiting, so even an update of a whole second starts
    // none.
    globals.setDelayedShake(1.0f, 2.0f, 3.0f, 4.0f, 0.0f);
    globals.update(1.0f);
    EXPECT_TRUE(shakes().empty());
    globals.setDelayedShake(1.0f, 2.0f, 3.0f, 4.0f, 0.03f);
    // The first frame leaves about 0.013 s of the 0.03 s and the second uses it up. The third,
    // further down, shows that the shake is sent once.
    frame();
    EXPECT_TRUE(shakes().empty());
    frame();
    ASSERT_EQ(shakes().size(), 1u);
    // The second and fourth values change places on the way: 1, 2, 3, 4 arrive as 1, 4, 3, 2,
    // followed by two zeros.
    const f32 expected[6] = {1.0f, 4.0f, 3.0f, 2.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shakes()[0].values[i], expected[i]);
    frame();
    EXPECT_EQ(shakes().size(), 1u);
}

TEST_F(HitStop, NothingWhileTheFlowIsSuspended)
{
    ASSERT_TRUE(globals.startHitStop(&attack, 0.0f));
    combatHost::setFlowSuspended([] { return true; });
    frame();
    // The count is still the attack's full two frames, so the suspended update did not use one up.
    EXPECT_EQ(globals.hitStopFrames, 2.0f);
    // The hook is global and would keep later tests suspended.
    combatHost::setFlowSuspended(nullptr);
}

class Regeneration : public HitStop {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, as it puts the tuning back to its defaults and would
        // undo the values below.
        HitStop::SetUp();
        globals.tuning.baseHp = 100;
        globals.tuning.regenHp = 60;
        globals.tuning.regenTime = 0.5f;
        player.target.maxHitPoints = 100;
        player.target.hitPoints = 50;
        player.target.timeSinceHit = 10.0f;
    }
};

TEST_F(Regeneration, WaitsThenGainsEveryFrame)
{
    player.control.state = CS_GROUND;
    globals.regenTimer = 0.5f;
    // The wait of 0.5 s is 30 frames: 29 leave the points alone and the 30th brings the first
    // gain.
    for (int i = 0; i < 29; ++i)
        frame();
    EXPECT_EQ(player.target.hitPoints, 50);
    frame();
    EXPECT_EQ(player.target.hitPoints, 51) << "60 a second at 60 frames a second";
    frame();
    EXPECT_EQ(player.target.hitPoints, 52);
    // The first frame reaches 100 and the second would make it 101, so two frames are needed to
    // see the limit.
    player.target.hitPoints = 99;
    frame();
    frame();
    EXPECT_EQ(player.target.hitPoints, 100) << "never above base_hp";
}

TEST_F(Regeneration, NoneWhileDownSoonAfterAHitOrBelowHalfAPoint)
{
    struct Case {
        s32 state;
        f32 sinceHit;
        s32 regenHp;
        s32 hitPoints; // after the frame
    };
    // The gain per frame is rounded: 29 / 60 is below half a point and gives nothing, 31 / 60 is
    // above and gives one. An attack lowers the rate, since 49 / 60 would otherwise round up to
    // one. A hit exactly 1.5 s ago still blocks.
    const Case cases[] = {
        {CS_DOWN, 10.0f, 60, 50},   {CS_SLEEP, 10.0f, 60, 50},  {CS_GROUND, 1.5f, 60, 50},
        {CS_GROUND, 10.0f, 29, 50}, {CS_GROUND, 10.0f, 31, 51}, {CS_ATTACK, 10.0f, 60, 51},
        {CS_ATTACK, 10.0f, 49, 50},
    };
    for (const Case& c : cases) {
        player.control.state = c.state;
        player.target.timeSinceHit = c.sinceHit;
        player.target.hitPoints = 50;
        globals.tuning.regenHp = c.regenHp;
        // With no wait left, a gain that is allowed shows in this very frame.
        globals.regenTimer = 0.0f;
        frame();
        EXPECT_EQ(player.target.hitPoints, c.hitPoints) << stateName(c.state) << " " << c.regenHp;
        // Being down, asleep or freshly hit starts the 0.5 s wait again. A gain too small to count
        // leaves the timer at 0.
        EXPECT_EQ(globals.regenTimer,
                  c.hitPoints == 50 && (c.state == CS_DOWN || c.state == CS_SLEEP || c.sinceHit <= 1.5f)
                      ? 0.5f
                      : 0.0f);
    }
}

} // namespace
