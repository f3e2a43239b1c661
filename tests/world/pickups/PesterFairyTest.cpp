/*
 * Checks the pester fairy, a mote of its own kind that flees the player, drifts home when left
 * alone and pays a hundredfold when caught. Tests place it at a chosen offset from the player and
 * mostly drive its behaviour directly, setting phase and wanderTimer by hand to reach a decision
 * without waiting for it. Direction and drift speed are partly random, so the checks use ranges
 * and not exact vectors.
 */
#include "world/pickups/PesterFairy.h"

#include "PickupFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pickuptest::kStep;
using pickuptest::PickupArena;

class PesterFairyTest : public PickupArena {
protected:
    // A pester fairy placed at the offset from the player, held still so that one step reads the
    // distance it starts at.
    OBJFairyDust* place(const Vec3& offset)
    {
        fw::GameObjectInitData record;
        record.typeId = OBJFairyDust::kPesterTypeId;
        record.position = playerAt() + offset;
        record.cell = cell(0);
        // GOBPickup::of and asFairyDust stand between the factory's result and the mote; a failure
        // at either gives null, which callers assert on.
        GOBPickup* pickup = GOBPickup::of(
            GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr));
        OBJFairyDust* fairy = pickup ? pickup->asFairyDust() : nullptr;
        if (fairy) {
            fairy->mover.velocity = {0.0f, 0.0f, 0.0f};
            fairy->mover.acceleration = {0.0f, 0.0f, 0.0f};
        }
        return fairy;
    }
    static PesterFairyBehavior* behaviorOf(OBJFairyDust& fairy)
    {
        return static_cast<PesterFairyBehavior*>(fairy.firstById(OBJFairyDust::kBehaviorPester));
    }
};

TEST_F(PesterFairyTest, IsAKindTwoMotePlayingItsOwnEffect)
{
    OBJFairyDust* fairy = place({3.0f, 0.0f, 0.0f});
    ASSERT_NE(fairy, nullptr);
    EXPECT_EQ(fairy->kindValue, 2.0f);
    EXPECT_EQ(fairy->lifetime, 0.0f);
    EXPECT_STREQ(fairy->dustEffect.effectName, "fx/fx_pester_fairy");
    ASSERT_NE(behaviorOf(*fairy), nullptr);
}

// One starting distance and the flee speed it must give.
struct FleeCase {
    f32 distance;
    f32 speed; // (1 - 0.2 d) 3.8
};
// At 1.5 units: (1 - 0.3) x 3.8 = 2.66. The speed would reach zero at 5 units, where fleeing ends.
const FleeCase kFlees[] = {{1.5f, 2.66f}, {2.0f, 2.28f}, {3.0f, 1.52f}, {4.0f, 0.76f}};

class PesterFlee : public PesterFairyTest, public testing::WithParamInterface<FleeCase> {};

// Closer than five units a new flee direction points away from the player, turned by at most 45
// degrees, at a speed falling with the distance; the fairy turns to face the player.
TEST_P(PesterFlee, DartsAwayAtASpeedFallingWithDistance)
{
    const FleeCase& c = GetParam();
    OBJFairyDust* fairy = place({0.0f, c.distance, 0.0f});
    ASSERT_NE(fairy, nullptr);
    PesterFairyBehavior* behavior = behaviorOf(*fairy);
    ASSERT_NE(behavior, nullptr);
    // Set by hand to skip the opening hop and bounce; phase 2 is the hover from which the fairy
    // flees and drifts.
    behavior->phase = 2;
    behavior->wanderTimer = 1.5f; // a new direction this step
    behavior->update(kStep);
    const Vec3 v = fairy->mover.velocity;
    EXPECT_NEAR(vec3Length(v), c.speed, 1e-3f);
    const f32 horizontal = std::sqrt(v.x * v.x + v.y * v.y);
    ASSERT_GT(horizontal, 0.0f);
    // The fairy stands on the +y side, so v.y over the horizontal speed is the cosine of its angle
    // to straight away; 0.7853982 is 45 degrees in radians.
    EXPECT_GE(v.y / horizontal, std::cos(0.7853982f) - 1e-4f) << "away from the player, within 45 degrees";
    EXPECT_EQ(behavior->wanderTimer, 0.0f);
    Vec3 forward;
    quatAxisY(forward, fairy->mover.orientation);
    // Facing the player from +y means looking along -y, although the fairy moves the other way.
    EXPECT_LT(forward.y, -0.9f) << "facing the player";
}

INSTANTIATE_TEST_SUITE_P(Distances, PesterFlee, testing::ValuesIn(kFlees));

TEST_F(PesterFairyTest, BeyondFiveUnitsItDriftsBackTowardsHome)
{
    OBJFairyDust* fairy = place({0.0f, 8.0f, 0.0f});
    ASSERT_NE(fairy, nullptr);
    PesterFairyBehavior* behavior = behaviorOf(*fairy);
    behavior->phase = 2;
    // Home is set in this step, so it has to run before home is read and the fairy moved off it.
    step(); // home taken
    const Vec3 home = behavior->home;
    // 4 units from home along x and about 8.9 from the player, so the fairy drifts and does not
    // flee.
    fairy->mover.position = home + Vec3{4.0f, 0.0f, 0.0f};
    behavior->wanderTimer = 3.5f;
    behavior->update(kStep);
    EXPECT_EQ(behavior->wanderTimer, 0.0f);
    // The velocity is eased in, so its sign is read only after the tween's 30 frames and one more.
    run(31); // the drift's tween takes a second
    EXPECT_LT(fairy->mover.velocity.x, 0.0f) << "back towards home";
    const f32 speed = vec3Length(behavior->velocityTween.to);
    EXPECT_GE(speed, 1.0f - 1e-4f);
    EXPECT_LE(speed, 2.0f + 1e-4f);
}

TEST_F(PesterFairyTest, CaughtWithinOneUnitForAHundredTimesTheMultiplier)
{
    player->fairyDustFactor = 1.5f;
    player->dustPouch.fairyDust = 0.0f;
    combatGlobals().trollPowerLevels.clear();
    OBJFairyDust* fairy = place({0.0f, 0.9f, 0.0f});
    ASSERT_NE(fairy, nullptr);
    run(40);
    EXPECT_TRUE(fairy->expiring);
    // A pester fairy counts as 100, so the multiplier of 1.5 gives 150; the level table is cleared
    // above because it could cap that.
    EXPECT_FLOAT_EQ(player->dustPouch.fairyDust, 150.0f);
}

TEST_F(PesterFairyTest, WithoutAPlayerItFinishesWithoutMovingOrTurning)
{
    OBJFairyDust* fairy = place({0.0f, 3.0f, 0.0f});
    ASSERT_NE(fairy, nullptr);
    const Quat before = fairy->mover.orientation;
    const Vec3 at = fairy->mover.position;
    GameObjectManager::instance().deleteObject(player->gameObject());
    // Without the flush the player would only be marked for deletion and could still be found.
    GameObjectManager::instance().flushDeletes();
    PesterFairyBehavior* behavior = behaviorOf(*fairy);
    behavior->update(kStep);
    EXPECT_TRUE(fairy->expiring);
    EXPECT_EQ(fairy->mover.position.y, at.y);
    EXPECT_EQ(fairy->mover.orientation.z, before.z);
}

} // namespace
