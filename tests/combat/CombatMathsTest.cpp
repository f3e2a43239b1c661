/*
 * Checks the small calculations behind combat: time scales, random spread, launch velocities,
 * angles and the test for catching a target in flight. The functions are called directly with
 * hand-worked inputs, and many cases aim at zero time, zero length or rounding, where a division
 * or acos would give no usable number. Game speed and tuning are global, so tests that change them
 * put them back. The in-flight tests share a fixture that starts out as a valid launch and then
 * spoil one condition at a time.
 */
#include "combat/CombatMaths.h"

#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHost.h"
#include "combat/CombatKnockback.h"
#include "platform/os/Os.h"
#include "tests/combat/CombatFighters.h"
#include "tests/combat/TestCombatOwner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

void expectVector(const Vec3& v, Vec3 expected, const char* what)
{
    EXPECT_NEAR(v.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(v.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(v.z, expected.z, 1e-4f) << what;
}

TEST(CombatMaths, TimeScalesKeepThePlayerBrisk)
{
    combattest::TestOwner playerOwner;
    playerOwner.player = true;
    CombatControl player;
    player.owner = &playerOwner;
    combattest::TestOwner otherOwner;
    otherOwner.mode = 2;
    CombatControl other;
    other.owner = &otherOwner;
    struct Case {
        f32 speed, player, playerAnim, other;
    };
    // For others the scale is one over the speed: 0.5 gives 2. The player gets less than that when
    // the game is slowed, 1.65 and 1.9 for animations, but the same 0.5 at double speed.
    const Case cases[] = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.5f, 1.65f, 1.9f, 2.0f}, {2.0f, 0.5f, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        combatHost::setGameSpeed(c.speed);
        EXPECT_FLOAT_EQ(timeScaleForPlayer(&player), c.player) << c.speed;
        EXPECT_FLOAT_EQ(animTimeScaleForPlayer(&player), c.playerAnim) << c.speed;
        EXPECT_FLOAT_EQ(timeScaleForPlayer(&other), c.other) << c.speed;
        // A null control is accepted and scaled like a character that is not the player.
        EXPECT_FLOAT_EQ(animTimeScaleForPlayer(nullptr), c.other) << c.speed;
    }
    combatHost::setGameSpeed(1.0f);
}

TEST(CombatMaths, RandomSpreadTakesTwoDraws)
{
    CombatGlobals& globals = combatGlobals();
    const f32 saved = globals.tuning.randKoTime;
    globals.tuning.randKoTime = 2.0f;
    // A fixed seed makes the two draws repeatable; the first sets the size and the second the
    // sign.
    os::crtSrand(1);
    // The generator gives 41, then 18467: odd, so the value is negated.
    EXPECT_FLOAT_EQ(randomSpread(globals), -41.0f * 2.0f / 32767.0f);
    globals.tuning.randKoTime = saved;
}

TEST(CombatMaths, BallisticStartVelocities)
{
    // Four units in 2 seconds give 2 along x, and 0.5 * 10 * 2 gives 10 upwards. The length 3 of
    // the up vector has no effect.
    expectVector(launchVelocityUp(2.0f, 10.0f, {0, 0, 0}, {4, 0, 0}, {0, 0, 3}), {2, 0, 10},
                 "up not made perpendicular");
    expectVector(launchVelocityUp(2.0f, 10.0f, {1, 1, 1}, {1, 1, 1}, {0, 0, 3}), {0, 0, 10}, "no path");
    const Vec3 still = launchVelocityUp(0.0f, 10.0f, {0, 0, 0}, {4, 0, 0}, {0, 0, 1});
    expectVector(still, {0, 0, 0}, "no time: no along-path division");

    expectVector(launchVelocity({0, 0, 0}, {4, 0, 0}, {0, 0, 1}, 2.0f, 10.0f), {0, 0, 10},
                 "up across the path");
    // The up vector is split against the path: its x part decides the sense along the path, its z
    // part carries the upward 10.
    expectVector(launchVelocity({0, 0, 0}, {4, 0, 0}, {1, 0, 1}, 2.0f, 10.0f), {2, 0, 10},
                 "along and across");
    expectVector(launchVelocity({0, 0, 0}, {4, 0, 0}, {-1, 0, 1}, 2.0f, 10.0f), {-2, 0, 10},
                 "an up against the path flies back along it");
    expectVector(launchVelocity({3, 3, 3}, {3, 3, 3}, {0, 0, 1}, 2.0f, 10.0f), {0, 0, 10},
                 "a zero path keeps its upward term");
    const Vec3 instant = launchVelocity({0, 0, 0}, {4, 0, 0}, {1, 0, 1}, 0.0f, 10.0f);
    EXPECT_FALSE(std::isnan(instant.x) || std::isinf(instant.x)) << "no flight time: nothing divided";
}

TEST(CombatMaths, AnglesOfDirections)
{
    f32 yaw = 1.0f;
    f32 pitch = 1.0f;
    // Both angles start at 1, so the zeros prove that they are written even for a vector without
    // direction.
    yawPitchOf({0, 0, 0}, yaw, pitch);
    EXPECT_EQ(yaw, 0.0f);
    EXPECT_EQ(pitch, 0.0f);
    yawPitchOf({-1, 0, 1}, yaw, pitch);
    EXPECT_FLOAT_EQ(yaw, 1.5707964f) << "heading atan2(-x, y)";
    // Equal parts across and up make 45 degrees.
    EXPECT_FLOAT_EQ(pitch, 0.7853982f);
    // Turning the forward axis by the two angles gives back the normalised input, so both
    // functions agree on their signs.
    expectVector(rotateByYawPitch({0, 1, 0}, yaw, pitch), {-0.7071068f, 0, 0.7071068f}, "forward follows");
    // Rounding can push a cosine just past 1, where plain acos returns NaN.
    EXPECT_EQ(clampedAcos(1.0000002f), 0.0f);
    EXPECT_FLOAT_EQ(clampedAcos(-1.5f), 3.1415927f);
}

// A launched or distance-knocked target in the air, with a control whose state time the test sets.
class InFlight : public testing::Test {
protected:
    class Flyer : public CombatTarget {
    public:
        bool isTargetable() override { return true; }
        bool isCatchable() override { return true; }
    };
    void SetUp() override
    {
        target.attach(&fighter, "flyer", 1);
        fighter.control.state = CS_AIRHIT;
        auto launch = std::make_unique<ThrowCarriedPayload>();
        // At level 2 the flight lasts 0.5 * 2 = 1 second, so the catch share of 0.4 falls at 0.4
        // seconds.
        launch->timePerLvl = 0.5f;
        launch->catchMintime = 0.4f;
        property.type = 6;
        property.data = std::move(launch);
        target.current.attack = &attack;
        target.current.knockbackType = 6;
        // The record only points at the property and the attack; both are members of the fixture
        // and live as long as the target does.
        target.current.knockbackData = &property;
        target.current.attackLevel = 2; // one second of flight
    }
    FighterControlObject fighter;
    Flyer target;
    CombatAttackData attack;
    CombatAttackProperties property;
};

TEST_F(InFlight, ALaunchIsCatchableOnceItsShareHasFlown)
{
    fighter.control.stateTime = 0.39f;
    EXPECT_FALSE(isCatchableInFlight(target));
    // Exactly 0.4 already counts, so the limit is inclusive.
    fighter.control.stateTime = 0.4f;
    EXPECT_TRUE(isCatchableInFlight(target));
    fighter.control.state = CS_HIT;
    EXPECT_FALSE(isCatchableInFlight(target)) << "only in CS_AIRHIT";
    // Restored so that the level set next is the only condition that fails.
    fighter.control.state = CS_AIRHIT;
    target.current.attackLevel = 0;
    EXPECT_FALSE(isCatchableInFlight(target)) << "no flight time: nothing divided, not catchable";
}

TEST_F(InFlight, ADistanceKnockIsCatchableAnyTimeInTheAir)
{
    // The launch payload stays in place, yet its 0.4 share is not applied to type 3: zero time in
    // the air is enough.
    target.current.knockbackType = 3;
    fighter.control.stateTime = 0.0f;
    EXPECT_TRUE(isCatchableInFlight(target));
    target.current.knockbackType = 0;
    EXPECT_FALSE(isCatchableInFlight(target));
    target.current.knockbackType = 3;
    target.current.attack = nullptr;
    EXPECT_FALSE(isCatchableInFlight(target)) << "no attack in the last record";
}

} // namespace
