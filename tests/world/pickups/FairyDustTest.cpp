/*
 * Checks a dust mote from spawn to deletion: the cap on live motes, homing and collection, the
 * worth of each kind, fading, bouncing, the sound guards and the meters the dust ends up in. A
 * test spawns through FairyDust::spawn and then either runs whole frames or fetches the mote's
 * behaviour by id and drives it directly, which skips the waiting time. Weak references are held
 * across frames because a raw mote pointer dangles once the object is deleted. The dust cap comes
 * from the global level table, so tests that need uncapped dust clear it themselves.
 */
#include "world/pickups/FairyDust.h"

#include "PickupFixture.h"
#include "combat/CombatGlobals.h"
#include "platform/os/Os.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pickuptest::highlights;
using pickuptest::kStep;
using pickuptest::PickupArena;

class FairyDustTest : public PickupArena {};

TEST_F(FairyDustTest, TheTwentyFifthMoteEvictsTheOldest)
{
    // Weak references turn null on deletion, which lets the test tell a mote that is merely marked
    // as evicted from one that is gone.
    std::vector<WeakObjectRef<OBJFairyDust>> made(kLiveMoteCapacity + 1);
    for (int i = 0; i < kLiveMoteCapacity; ++i) {
        made[i].set(FairyDust::spawn({20.0f, f32(i), 1.0f}, kQuatIdentity, nullptr, kMotePlain, 1.0f));
        step(); // each one older than the next
    }
    // No step follows this spawn, so the eviction can be seen as a flag while the oldest mote
    // still exists.
    made.back().set(FairyDust::spawn({20.0f, 30.0f, 1.0f}, kQuatIdentity, nullptr, kMotePlain, 1.0f));
    ASSERT_NE(made[0].target(), nullptr);
    EXPECT_TRUE(made[0].target()->evicted);
    EXPECT_FALSE(made[1].target()->evicted);
    run(2);
    EXPECT_EQ(made[0].target(), nullptr) << "finished on its next step, deleted on its next update";
    EXPECT_EQ(motes().size(), size_t(kLiveMoteCapacity));
}

// A mote spilled beside the player is not drawn in during its first 0.6 s, then homes in and is
// collected; its worth goes into the player's dust with the multiplier.
TEST_F(FairyDustTest, AMoteHomesFromSixTenthsOfASecondAndAddsItsWorth)
{
    player->fairyDustFactor = 1.5f;
    player->dustPouch.fairyDust = 0.0f;
    OBJFairyDust* mote =
        FairyDust::spawn(playerAt() + Vec3{0.8f, 0.0f, 0.0f}, kQuatIdentity, cell(0), kMotePlain, 1.0f);
    ASSERT_NE(mote, nullptr);
    // A spawned mote starts with a random hop; zeroing velocity and acceleration keeps it 0.8 from
    // the player until homing alone moves it.
    mote->mover.velocity = {0.0f, 0.0f, 0.0f};
    mote->mover.acceleration = {0.0f, 0.0f, 0.0f};
    const WeakObjectRef<OBJFairyDust> ref(mote);
    auto* behavior = static_cast<FairyDustBehavior*>(mote->firstById(OBJFairyDust::kBehaviorDust));
    ASSERT_NE(behavior, nullptr);
    // 0.6 s at 30 frames a second is 18 frames; stopping one short keeps float rounding from
    // crossing the threshold before the check.
    const int before = int(0.6f / kStep) - 1;
    run(before);
    EXPECT_FALSE(behavior->homing) << behavior->sinceStart;
    int frames = 0;
    // The bound of 60 keeps the loop finite if the mote is never collected; the check after it
    // demands fewer than 20.
    while (!mote->expiring && frames < 60) {
        step();
        ++frames;
    }
    EXPECT_TRUE(mote->expiring);
    EXPECT_LT(frames, 20);
    EXPECT_FLOAT_EQ(player->dustPouch.fairyDust, 1.5f);
    EXPECT_EQ(highlights(), 1);
    EXPECT_FLOAT_EQ(mote->burstTimer > 0.0f ? 1.0f : 0.0f, 1.0f) << "the burst follows the player";
    run(int(1.0f / kStep) + 2);
    EXPECT_EQ(ref.target(), nullptr) << "deleted once the burst is over";
}

struct WorthCase {
    s32 kind;
    f32 amount;
    f32 added; // with a multiplier of 1.5
};
// Only the valued kind uses its amount: 3 x 1.5 = 4.5. A plain mote counts as 1 whatever its
// amount, giving 1.5, and a pester fairy as 100, giving 150.
const WorthCase kWorths[] = {
    {kMotePlain, 3.0f, 1.5f}, {kMoteValued, 3.0f, 4.5f}, {kMotePester, 3.0f, 150.0f}};

TEST_F(FairyDustTest, EachKindIsWorthItsShareTimesTheMultiplier)
{
    combatGlobals().trollPowerLevels.clear(); // no cap
    player->fairyDustFactor = 1.5f;
    for (const WorthCase& c : kWorths) {
        // Emptied for each case, so the expected figure is that one mote's worth and not a running
        // sum.
        player->dustPouch.fairyDust = 0.0f;
        OBJFairyDust* mote = FairyDust::spawn({30.0f, 0.0f, 1.0f}, kQuatIdentity, nullptr, c.kind, c.amount);
        ASSERT_NE(mote, nullptr);
        // The pester behaviour is stored under an id of its own, so looking it up under the dust
        // id would not find it.
        auto* behavior = static_cast<FairyDustBehavior*>(mote->firstById(
            c.kind == kMotePester ? OBJFairyDust::kBehaviorPester : OBJFairyDust::kBehaviorDust));
        ASSERT_NE(behavior, nullptr);
        // No frame runs before collect(), so the player's last position is filled in by hand.
        mote->lastPlayerPos = playerAt();
        behavior->collect();
        EXPECT_FLOAT_EQ(player->dustPouch.fairyDust, c.added) << c.kind;
        EXPECT_TRUE(mote->expiring);
    }
}

// A homing mote that started on the player's spot has arrived: its scale is finite, and it is
// collected at once.
TEST_F(FairyDustTest, AMoteHomingFromTheSpotItselfTakesTheArrivalScale)
{
    OBJFairyDust* mote = FairyDust::spawn(playerAt(), kQuatIdentity, cell(0), kMotePlain, 1.0f);
    ASSERT_NE(mote, nullptr);
    auto* behavior = static_cast<FairyDustBehavior*>(mote->firstById(OBJFairyDust::kBehaviorDust));
    mote->lastPlayerPos = playerAt();
    // Homing is forced on, which skips the 0.6 s wait and puts the single update below straight
    // into the approach.
    behavior->homing = 1;
    // Zero is the edge case: a scale formed as a ratio to this distance would not be finite.
    behavior->startDistance = 0.0f;
    behavior->speed = 1.0f;
    behavior->update(kStep);
    EXPECT_TRUE(mote->expiring);
    EXPECT_TRUE(std::isfinite(mote->dustEffect.scale));
    EXPECT_FLOAT_EQ(player->dustPouch.fairyDust, 1.0f);
}

TEST_F(FairyDustTest, APlainMoteFadesAfterItsLifetimeAndAPesterFairyNever)
{
    OBJFairyDust* plain = FairyDust::spawn({-20.0f, 0.0f, 1.0f}, kQuatIdentity, cell(1), kMotePlain, 1.0f);
    ASSERT_NE(plain, nullptr);
    EXPECT_GE(plain->lifetime, 6.0f);
    EXPECT_LE(plain->lifetime, 7.5f);
    EXPECT_EQ(plain->mover.radius, 0.09f);
    const WeakObjectRef<OBJFairyDust> ref(plain);
    // For a lifetime of 6 s this is 180 + 20 frames: 15 for the fade and 5 to spare. The lifetime
    // is read before the run, while the mote still exists.
    run(int(plain->lifetime / kStep) + 20); // a scale of 1 shrinks by 2 a second: half a second
    EXPECT_EQ(ref.target(), nullptr);

    OBJFairyDust* pester = FairyDust::spawn({-20.0f, 0.0f, 1.0f}, kQuatIdentity, cell(1), kMotePester, 1.0f);
    ASSERT_NE(pester, nullptr);
    // A lifetime of zero stands for no fading; the check reads the stored value and runs no
    // frames.
    EXPECT_EQ(pester->lifetime, 0.0f);
    EXPECT_EQ(pester->mover.radius, 0.5f);
}

// Real physics: a spilled mote hops, bounces on the floor, rises and comes to hover above it.
TEST_F(FairyDustTest, ASpilledMoteBouncesThenHoversAboveTheFloor)
{
    OBJFairyDust* mote = FairyDust::spawn({-10.0f, -10.0f, 0.5f}, kQuatIdentity, nullptr, kMotePlain, 1.0f);
    ASSERT_NE(mote, nullptr);
    const f32 vx = mote->mover.velocity.x;
    EXPECT_GE(std::fabs(vx), 1.25f);
    EXPECT_LE(std::fabs(vx), 3.0f);
    auto* behavior = static_cast<FairyDustBehavior*>(mote->firstById(OBJFairyDust::kBehaviorDust));
    // 150 frames are 5 s, less than the shortest lifetime of 6 s, so the raw mote and behaviour
    // pointers stay valid for the checks below.
    run(150);
    EXPECT_EQ(behavior->phase, 2u);
    EXPECT_GT(mote->mover.position.z, 0.0f);
    EXPECT_LT(mote->mover.position.z, 1.0f);
}

TEST_F(FairyDustTest, TheSoundGuardsLetOneVoiceThroughPerInterval)
{
    FairyDust::playIn({0, 0, 0});
    EXPECT_FLOAT_EQ(FairyDust::soundCooldowns()[0], FairyDust::kCollectSoundInterval);
    // The collect guard starts at 0.05 s, so 0.03 s leaves 0.02. A restart by the second playIn
    // would show as 0.05 again.
    FairyDust::updateSoundCooldowns(0.03f);
    FairyDust::playIn({0, 0, 0}); // the same guard: nothing, the guard not restarted
    EXPECT_NEAR(FairyDust::soundCooldowns()[0], 0.02f, 1e-6f);
    FairyDust::playOut({0, 0, 0});
    EXPECT_FLOAT_EQ(FairyDust::soundCooldowns()[1], FairyDust::kSpillSoundInterval);
    // Far longer than either interval: the guards must stop at exactly zero and not run negative.
    FairyDust::updateSoundCooldowns(1.0f);
    EXPECT_EQ(FairyDust::soundCooldowns()[0], 0.0f);
    EXPECT_EQ(FairyDust::soundCooldowns()[1], 0.0f);
}

TEST(RandomSpread, SymmetricDrawsStayOutsideTheInnerBand)
{
    // A fixed seed makes the 2000 draws the same on every run.
    os::crtSrand(3);
    for (int i = 0; i < 2000; ++i) {
        const f32 x = randomSpread(true, 1.25f, 3.0f);
        EXPECT_GE(std::fabs(x), 1.25f);
        EXPECT_LE(std::fabs(x), 3.0f);
        // Without symmetry the draw is a plain range and stays positive; with it, the sign varies
        // and the magnitude keeps to the range.
        const f32 y = randomSpread(false, 6.0f, 7.5f);
        EXPECT_GE(y, 6.0f);
        EXPECT_LE(y, 7.5f);
    }
}

// The meters: nothing while not enabled; dust capped at the last level's count (none with an
// empty table) with the HUD's highlight; health capped at 1.0; other kinds nothing.
TEST_F(FairyDustTest, PlayerMetersAddByKind)
{
    DustPouch meters;
    PlayerMeters::add(meters, 5.0f, kPlayerMeterFairyDust);
    EXPECT_EQ(meters.fairyDust, 0.0f);
    meters.spillsDust = true;
    // The last entry sets the cap, so 0 + 150 is cut to 100. With the table cleared below, the
    // next 150 brings it to 250.
    combatGlobals().trollPowerLevels = {TrollPowerLevel{30}, TrollPowerLevel{100}};
    PlayerMeters::add(meters, 150.0f, kPlayerMeterFairyDust);
    EXPECT_EQ(meters.fairyDust, 100.0f);
    EXPECT_EQ(highlights(), 1);
    combatGlobals().trollPowerLevels.clear();
    PlayerMeters::add(meters, 150.0f, kPlayerMeterFairyDust);
    EXPECT_EQ(meters.fairyDust, 250.0f);
    PlayerMeters::add(meters, 0.7f, kPlayerMeterHealth);
    PlayerMeters::add(meters, 0.7f, kPlayerMeterHealth);
    // The health kind fills specialCharge: 0.7 + 0.7 = 1.4 is held at 1.0.
    EXPECT_EQ(meters.specialCharge, 1.0f);
    PlayerMeters::add(meters, 3.0f, 2);
    EXPECT_EQ(meters.fairyDust, 250.0f);
    // One highlight for each of the two dust additions that counted; the disabled one, health and
    // the unknown kind raise none.
    EXPECT_EQ(highlights(), 2);
}

} // namespace
