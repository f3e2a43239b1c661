// The freeze on fighters of the fighting world: its freeze-in, hold and release by the clock, the
// struggle meter and its presses, the hits that end or refresh it, and what it gives back.
#include "combat/CombatCharacterFreeze.h"
#include "combat/CombatHost.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "gameobject/behavior/BehaviorSet.h"
#include "tests/combat/ControlFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using controltest::Fighter;
using controltest::kStanding;
using controltest::kStep;

// Starts the freeze behaviour on fighters through a command, steps the world and follows the
// freeze through freeze-in, hold, release and removal. The fighter's current hit serial ties the
// two together: the freeze goes on only while that serial matches the one it holds. The tests
// check what a freeze takes, namely animation speed, a hold on the control and, for the player,
// combat input, and that it gives back only what it took. Times are counted in steps of 1/60 s
// from the start of the freeze.
constexpr f32 kNear = 1e-4f;

// A random source in the middle of its range: the start yaw is pi and a shake adds no swing.
s32 middleRandom()
{
    return 16384;
}

class FreezeWorld : public controltest::ControlWorld {
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        // Commands create the behaviour through the factory, so it must be registered before any
        // test calls freeze.
        registerCombatFreezeBehavior();
        setFreezeRandomSource(middleRandom);
        combatHost::setCombatInput(nullptr);
        combatHost::setPlayerControlSetter(nullptr);
    }
    void TearDown() override
    {
        // The input hooks, the random source and the factory entry are shared by the whole process
        // and outlive the fixture, so each is put back before the world goes.
        combatHost::setCombatInput(nullptr);
        combatHost::setPlayerControlSetter(nullptr);
        setFreezeRandomSource(nullptr);
        BehaviorFactory::registry().registerCreate(kCombatFreezeBehavior, nullptr);
        ControlWorld::TearDown();
    }

    // A freezing hit of that serial held by the fighter, and the freeze it starts.
    CombatCharacterFreeze* freeze(Fighter& f, f32 seconds, u32 serial)
    {
        // The fighter must hold the same serial as the freeze, or the next update would take it
        // for another hit and end the freeze at once.
        f.target.current.hitId = serial;
        HitRecord hit;
        hit.hitId = serial;
        BehaviorCommand command(kCombatFreezeBehavior, nullptr, 1);
        command.addFloat(seconds);
        // The values are read by position: seconds first, then the hit. The record is a local of
        // this helper, so the freeze can use it only while starting, and what it keeps is the
        // serial.
        command.addPointer(&hit);
        return static_cast<CombatCharacterFreeze*>(f.startBehavior(command).target());
    }

    // One frame of the world, then every fighter's behaviours.
    void step()
    {
        frame();
        for (auto& f : fighters)
            static_cast<BehaviorSet&>(*f).update(kStep);
    }
    void steps(int count)
    {
        for (int i = 0; i < count; ++i)
            step();
    }
    // Returns how many steps it took, or limit + 1 if the condition never held, so a timeout fails
    // the range checks that use the count.
    template <typename Test> int stepsUntil(int limit, Test done)
    {
        for (int i = 1; i <= limit; ++i) {
            step();
            if (done())
                return i;
        }
        return limit + 1;
    }

    static f32 channelSpeed(Fighter& f, int channel)
    {
        return f.body->primaryInstance()->currentEntryOf(channel).speed;
    }
    // A zero latch marks the press as new. The update that counts a press uses it up, so a slot
    // still held down does not count again until this is called once more.
    static void press(int slot)
    {
        PadState& pad = InputManager::instance()->pad(0);
        pad.value[slot] = 1.0f;
        pad.latch[slot] = 0;
    }
};

TEST_F(FreezeWorld, FreezesInHoldsForItsTimeAndRemovesItselfLater)
{
    Fighter& hero = fighter();
    CombatCharacterFreeze* ice = freeze(hero, 4.0f, 77);
    ASSERT_NE(ice, nullptr);
    EXPECT_STREQ(ice->getTypeName(), "CombatCharacterFreeze");
    EXPECT_STREQ(ice->getCategory(), "gameobjectbehavior");
    EXPECT_FLOAT_EQ(ice->duration, 4.0f);
    EXPECT_EQ(ice->hitSerial, 77u);

    // The freeze-in slows channel 0 towards a stop.
    steps(15);
    EXPECT_FALSE(ice->iceActive);
    // The speed falls evenly from 1 to 0 over 0.5 s. The first update takes no time off, so 15
    // steps use 14/60 s: 2 * (0.5 - 0.2333) is about 0.533.
    EXPECT_NEAR(channelSpeed(hero, 0), 2.0f * (0.5f - 14 * kStep), kNear);
    EXPECT_EQ(hero.ctl().frozen, 0);

    const int frozenAt = 15 + stepsUntil(30, [&] { return ice->iceActive; });
    EXPECT_GE(frozenAt, 30);
    EXPECT_LE(frozenAt, 31);
    EXPECT_EQ(hero.ctl().frozen, 1);
    for (int channel = 0; channel < kAnimChannels; ++channel)
        EXPECT_EQ(channelSpeed(hero, channel), 0.0f) << channel;
    EXPECT_STREQ(ice->iceEffect.effectName, CombatCharacterFreeze::kIceEffect);
    EXPECT_EQ(ice->iceEffect.placed, 1) << "placed at the character, in its cell";
    Vec3 at;
    hero.getPosition(at);
    EXPECT_NEAR(ice->iceEffect.position.x, at.x, kNear);
    EXPECT_NEAR(ice->iceEffect.position.y, at.y, kNear);
    EXPECT_NEAR(ice->iceEffect.position.z, at.z + species->anchorZ, kNear);

    const int releasedAt = frozenAt + stepsUntil(300, [&] { return ice->ending; });
    // The 4 s run from the start of the freeze and include the freeze-in: 240 steps in all, not
    // 240 after the ice appears.
    EXPECT_GE(releasedAt, 240);
    EXPECT_LE(releasedAt, 242);
    EXPECT_FALSE(ice->iceActive);
    EXPECT_EQ(hero.ctl().frozen, 0);
    for (int channel = 0; channel < kAnimChannels; ++channel)
        EXPECT_EQ(channelSpeed(hero, channel), 1.0f) << channel;

    const int removedAt = releasedAt + stepsUntil(300, [&] { return !hero.contains(kCombatFreezeBehavior); });
    // The behaviour stays for another 3 s, or 180 steps, after the release, so the fighter still
    // contains it while it no longer holds anything.
    EXPECT_GE(removedAt - releasedAt, 180);
    EXPECT_LE(removedAt - releasedAt, 182);
    EXPECT_EQ(hero.ctl().frozen, 0) << "the stop at removal gives nothing back twice";
}

TEST_F(FreezeWorld, CommandValuesOfAnotherTypeAreSkippedAsAbsent)
{
    HitRecord hit;
    hit.hitId = 9;
    struct Case {
        const char* name;
        void (*fill)(BehaviorCommand&, HitRecord&);
        f32 duration;
        u32 serial;
    };
    // A value of the wrong type still takes up its place: with text for the time, the hit is found
    // in second position and the time is 0. A whole number is accepted as seconds, and a missing
    // hit gives serial 0.
    const Case cases[] = {
        {"number and hit", [](BehaviorCommand& c, HitRecord& h) { c.addFloat(2.5f), c.addPointer(&h); }, 2.5f,
         9},
        {"whole number", [](BehaviorCommand& c, HitRecord& h) { c.addInt(3), c.addPointer(&h); }, 3.0f, 9},
        {"text for the time", [](BehaviorCommand& c, HitRecord& h) { c.addString("x"), c.addPointer(&h); },
         0.0f, 9},
        {"text for the hit", [](BehaviorCommand& c, HitRecord&) { c.addFloat(2.0f), c.addString("x"); }, 2.0f,
         0},
        {"nothing", [](BehaviorCommand&, HitRecord&) {}, 0.0f, 0},
    };
    Fighter& hero = fighter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviorCommand command(kCombatFreezeBehavior, nullptr, 1);
        c.fill(command, hit);
        auto* ice = static_cast<CombatCharacterFreeze*>(hero.startBehavior(command).target());
        ASSERT_NE(ice, nullptr);
        EXPECT_FLOAT_EQ(ice->duration, c.duration);
        EXPECT_EQ(ice->hitSerial, c.serial);
        // Removed so that the next case starts a new freeze and does not meet the one already
        // running.
        hero.remove(ice);
    }
}

TEST_F(FreezeWorld, OnlyThePlayerLosesPlayerControlAndGetsItBack)
{
    Fighter& hero = fighter();
    hero.owner.player = true;
    CombatCharacterFreeze* ice = freeze(hero, 2.0f, 5);
    stepsUntil(40, [&] { return ice->iceActive; });
    EXPECT_FALSE(combatHost::combatInputEnabled());
    stepsUntil(200, [&] { return ice->ending; });
    EXPECT_TRUE(combatHost::combatInputEnabled());

    // A script took control away; freezing a computer fighter neither clears nor restores it.
    combatHost::setPlayerControlEnabled(false);
    Fighter& goblin = fighter(3.0f, 0.0f, 1);
    CombatCharacterFreeze* other = freeze(goblin, 2.0f, 6);
    stepsUntil(40, [&] { return other->iceActive; });
    EXPECT_EQ(goblin.ctl().frozen, 1);
    // Control is switched on in the middle of the hold to show that a computer fighter's freeze
    // does not clear it on later updates, then off again to show that the release does not restore
    // it.
    combatHost::setPlayerControlEnabled(true);
    steps(5);
    EXPECT_TRUE(combatHost::combatInputEnabled());
    combatHost::setPlayerControlEnabled(false);
    stepsUntil(200, [&] { return other->ending; });
    EXPECT_FALSE(combatHost::combatInputEnabled());
}

TEST_F(FreezeWorld, EndingInTheFreezeInGivesBackSpeedOnly)
{
    Fighter& hero = fighter();
    hero.owner.player = true;
    combatHost::setPlayerControlEnabled(false);
    hero.ctl().frozen = 1; // another holder's
    CombatCharacterFreeze* ice = freeze(hero, 4.0f, 5);
    // 10 steps are well inside the 30 of the freeze-in, so only the animation speed has been
    // changed when the other hit arrives.
    steps(10);
    EXPECT_LT(channelSpeed(hero, 0), 1.0f);
    hero.target.current.hitId = 6; // a hit of another kind
    step();
    EXPECT_TRUE(ice->ending);
    EXPECT_EQ(channelSpeed(hero, 0), 1.0f);
    EXPECT_EQ(hero.ctl().frozen, 1) << "a hold this freeze never raised stays";
    // The fighter is the player, yet input stays off: this freeze had not taken it, so it does not
    // hand it back.
    EXPECT_FALSE(combatHost::combatInputEnabled());
    EXPECT_EQ(ice->iceEffect.placed, 0) << "no ice before the freeze sets in";
    EXPECT_STREQ(ice->iceEffect.effectName, "");
}

TEST_F(FreezeWorld, AnotherHitEndsTheFreezeAndAFreezingHitRefreshesIt)
{
    Fighter& hero = fighter();
    CombatCharacterFreeze* ice = freeze(hero, 4.0f, 5);
    steps(60);
    hero.target.current.hitId = 8;
    step();
    EXPECT_TRUE(ice->ending);
    EXPECT_EQ(hero.ctl().frozen, 0);

    Fighter& goblin = fighter(3.0f, 0.0f, 1);
    CombatCharacterFreeze* again = freeze(goblin, 4.0f, 11);
    steps(180); // 3 s in
    // Both sides change before the next step: the fighter's serial and, through refresh, the one
    // the freeze compares it with. Changing only the first would end the freeze, as for the hero
    // above.
    goblin.target.current.hitId = 12;
    again->refresh(12);
    steps(120); // past the first hit's 4 s
    EXPECT_FALSE(again->ending);
    EXPECT_EQ(goblin.ctl().frozen, 1);
    const int more = stepsUntil(200, [&] { return again->ending; });
    // The refresh at 3 s starts a new 4 s, or 240 steps. 120 of them have passed, so about 120 are
    // left.
    EXPECT_GE(more, 119);
    EXPECT_LE(more, 122);
}

TEST_F(FreezeWorld, ControlHoldsCountPerCharacter)
{
    Fighter& a = fighter();
    Fighter& b = fighter(3.0f, 0.0f, 1);
    CombatCharacterFreeze* first = freeze(a, 4.0f, 5);
    CombatCharacterFreeze* second = freeze(b, 4.0f, 6);
    steps(40);
    EXPECT_EQ(a.ctl().frozen, 1);
    EXPECT_EQ(b.ctl().frozen, 1);
    a.target.current.hitId = 7;
    step();
    EXPECT_TRUE(first->ending);
    EXPECT_FALSE(second->ending);
    EXPECT_EQ(a.ctl().frozen, 0);
    EXPECT_EQ(b.ctl().frozen, 1);

    // A hold someone else already let go is not taken below zero.
    b.ctl().frozen = 0;
    b.target.current.hitId = 9;
    step();
    EXPECT_TRUE(second->ending);
    EXPECT_EQ(b.ctl().frozen, 0);
}

TEST_F(FreezeWorld, PressesFillTheStruggleMeterAndShakeTheIce)
{
    Fighter& hero = fighter();
    // 20 s are far more than the test uses, so only the struggle can end this freeze.
    CombatCharacterFreeze* ice = freeze(hero, 20.0f, 5);
    steps(40);
    ASSERT_TRUE(ice->iceActive);
    Vec3 at;
    hero.getPosition(at);
    EXPECT_NEAR(ice->iceEffect.position.x, at.x, kNear);
    EXPECT_NEAR(ice->iceEffect.position.y, at.y, kNear);

    // Two listed slots down together count in two updates: the first that counts ends the scan.
    press(0);
    press(4);
    step();
    EXPECT_FLOAT_EQ(ice->struggle, 1.0f);
    // The start yaw pi turned to minus pi: the ice shakes along -y by 0.085.
    hero.getPosition(at);
    EXPECT_NEAR(ice->iceEffect.position.x, at.x, kNear);
    EXPECT_NEAR(ice->iceEffect.position.y, at.y - 0.085f, kNear);
    step();
    EXPECT_FLOAT_EQ(ice->struggle, 2.0f);
    step();
    // Both presses are used up although the slots still read 1, so the meter falls at 0.5 per
    // second: 2 - 0.5/60 is about 1.992.
    EXPECT_NEAR(ice->struggle, 2.0f - 0.5f * kStep, kNear);
    hero.getPosition(at);
    EXPECT_NEAR(ice->iceEffect.position.y, at.y, kNear) << "no press, no shake";

    // A slot outside the list counts nothing.
    press(2);
    step();
    EXPECT_LT(ice->struggle, 2.0f);

    // Fresh presses to 10, then the next update breaks free and clears the held serial.
    ice->struggle = 0.0f;
    // One new press in each update keeps the meter from decaying in between, so it reaches exactly
    // 10.
    for (int i = 0; i < 10; ++i) {
        press(i % 2 == 0 ? 3 : 7);
        step();
    }
    EXPECT_FLOAT_EQ(ice->struggle, 10.0f);
    // The update that reaches 10 does not yet release. The full meter is acted on one update
    // later, which is why one more step follows.
    EXPECT_FALSE(ice->ending);
    step();
    EXPECT_TRUE(ice->ending);
    EXPECT_EQ(hero.target.current.hitId, 0u);
    EXPECT_EQ(hero.ctl().frozen, 0);
}

TEST_F(FreezeWorld, TheStruggleMeterDecaysToZeroAtMost)
{
    Fighter& hero = fighter();
    CombatCharacterFreeze* ice = freeze(hero, 20.0f, 5);
    steps(40);
    ice->struggle = 5.0f;
    steps(240);
    // 240 steps are 4 s, and 5 - 4 * 0.5 = 3.
    EXPECT_NEAR(ice->struggle, 3.0f, 1e-3f);
    ice->struggle = 0.2f;
    // 0.2 is gone after 0.4 s. The full second would bring the meter to -0.3 if it were not
    // stopped at zero.
    steps(60);
    EXPECT_EQ(ice->struggle, 0.0f);
}

} // namespace
