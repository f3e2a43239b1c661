/*
 * Checks single coins: creation by type id, the cap on live coins, being taken by the player,
 * payment into the purse and flight under physics. Coins made by spawnPickupObject carry the
 * collection behaviour, while those made straight from the factory do not and stay put. A taken
 * coin passes through a dying stage before deletion, so tests that run past it watch through weak
 * references. The purse is a static in the fixture that SetUp resets.
 */
#include "world/pickups/GOBPickupCoin.h"

#include "PickupFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using pickuptest::kStep;
using pickuptest::PickupArena;
using pickuptest::purse;

class CoinTest : public PickupArena {};

TEST_F(CoinTest, BothTypeIdsMakeACoinNamedAsThePickupBase)
{
    for (s32 type : {GOBPickupCoin::kTypeId, GOBPickupCoin::kSecondTypeId}) {
        fw::GameObjectInitData record;
        record.typeId = type;
        record.position = {1.0f, 2.0f, 3.0f};
        fw::GameObjectBase* made =
            GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
        ASSERT_NE(made, nullptr) << type;
        EXPECT_STREQ(made->getTypeName(), "GOBPickup");
        GOBPickup* pickup = GOBPickup::of(made);
        ASSERT_NE(pickup, nullptr);
        // The coin is converted to the base pointer first, so that two pointers of the same type
        // are compared.
        EXPECT_EQ(static_cast<fw::GameObjectBase*>(pickup->asCoin()), made);
        EXPECT_EQ(pickup->asFairyDust(), nullptr);
        EXPECT_EQ(pickup->asCoin()->value, 3u);
        // Without its collection behaviour it never moves.
        run(10);
        EXPECT_EQ(pickup->mover.position.z, 3.0f);
    }
}

TEST_F(CoinTest, TheTwentyFirstCoinDeletesTheOldest)
{
    std::vector<GOBPickupCoin*> made;
    // No step runs between the spawns, so the displaced coin is only marked for deletion and
    // made[0] can still be read below.
    for (int i = 0; i < kLiveCoinCapacity + 1; ++i)
        made.push_back(stillCoin({f32(i) + 10.0f, 0.0f, 1.0f}));
    const auto& live = GOBPickupCoin::liveCoins();
    ASSERT_EQ(live.size(), size_t(kLiveCoinCapacity));
    // The live list is kept oldest first, so once made[0] is dropped its front is the second coin.
    EXPECT_EQ(live.front(), made[1]);
    EXPECT_EQ(live.back(), made.back());
    EXPECT_TRUE(made[0]->pendingDelete);
    run(1);
    EXPECT_EQ(GameObjectManager::instance().groupSize(GOBPickup::kGroup), kLiveCoinCapacity);
}

// The player one unit away takes nothing; closer, the coin is taken on the first frame whose
// subtraction brings the delay to zero (2 s at 30 frames a second: the 60th, give or take the
// float sum), paid once, and deleted 3 s later.
TEST_F(CoinTest, ACoinWithinReachIsTakenOnceItsDelayIsOver)
{
    const Vec3 at = playerAt();
    // The two coins sit on either side of the limit, 1.0 and 0.99, and their different values show
    // which one was paid.
    GOBPickupCoin* far = stillCoin(at + Vec3{1.0f, 0.0f, 0.0f}, 7);
    GOBPickupCoin* near = stillCoin(at + Vec3{0.0f, 0.99f, 0.0f}, 5);
    const WeakObjectRef<GOBPickupCoin> nearRef(near);
    const WeakObjectRef<GOBPickupCoin> farRef(far);
    int frames = 0;
    while (!near->dying && frames < 100) {
        step();
        ++frames;
    }
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 61);
    EXPECT_EQ(purse(), 5u);
    EXPECT_FALSE(far->dying) << "exactly 1.0 away is out of reach";
    // 3 s are 90 frames: 88 leave the coin in place, and 3 more carry it past its deletion even if
    // rounding shifts the end by a frame.
    run(int(3.0f / kStep) - 2);
    EXPECT_NE(nearRef.target(), nullptr) << "the taken coin stays while its effect ends";
    run(3);
    EXPECT_EQ(nearRef.target(), nullptr);
    EXPECT_NE(farRef.target(), nullptr);
    EXPECT_EQ(purse(), 5u) << "paid once";
}

TEST_F(CoinTest, ThePurseSaturates)
{
    // Two below the limit, so adding 10 would pass it. The arena's purse row adds in 64 bits and
    // then limits the sum, which keeps it from wrapping.
    purse() = 0xFFFFFFFFull - 2;
    stillCoin(playerAt(), 10);
    // Covers the 60 or 61 frames of the pickup delay.
    run(62);
    EXPECT_EQ(purse(), 0xFFFFFFFFull);
}

// Real physics: a coin thrown from above the floor bounces and comes to lie on it.
TEST_F(CoinTest, AThrownCoinFallsAndBouncesOnTheFloor)
{
    GOBPickupCoin* coin =
        spawnPickupObject({5.0f, 5.0f, 2.0f}, cell(0), 3, "fx/fx_plain", {1.0f, 0.0f, 2.0f}, kQuatIdentity);
    ASSERT_NE(coin, nullptr);
    EXPECT_STREQ(coin->effect.effectName, "fx/fx_plain");
    EXPECT_FLOAT_EQ(coin->mover.acceleration.z, -9.8f);
    f32 lowest = 100.0f;
    bool rose = false;
    f32 previousZ = coin->mover.position.z;
    f32 previousVz = coin->mover.velocity.z;
    for (int i = 0; i < 90; ++i) {
        step();
        lowest = std::min(lowest, coin->mover.position.z);
        // Vertical speed turning from down to up within one frame is the bounce. The coin is
        // thrown upwards, so its first climb does not count.
        if (previousVz < 0.0f && coin->mover.velocity.z > 0.0f)
            rose = true;
        previousZ = coin->mover.position.z;
        previousVz = coin->mover.velocity.z;
    }
    (void)previousZ;
    EXPECT_TRUE(rose) << "it bounced";
    EXPECT_GT(lowest, -0.05f) << "never through the floor";
    EXPECT_GT(coin->mover.position.x, 5.5f);
}

TEST_F(CoinTest, WithoutAPlayerTheCoinKeepsMoving)
{
    GOBPickupCoin* coin =
        spawnPickupObject({0.0f, 0.0f, 3.0f}, nullptr, 3, nullptr, {0, 0, 0}, kQuatIdentity);
    GameObjectManager::instance().deleteObject(player->gameObject());
    // 70 frames outlast the 2 s delay, so the coin gets as far as looking for a player and finds
    // none.
    run(70);
    EXPECT_FALSE(coin->dying);
    EXPECT_LT(coin->mover.position.z, 3.0f);
}

} // namespace
