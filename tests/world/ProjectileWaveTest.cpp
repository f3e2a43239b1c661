// The wave projectile on real physics: whom it strikes and how often, how it grows without an
// effect and when it ends, and the combat hook that releases it.
#include "world/projectiles/ProjectileWave.h"

#include "combat/AttackerObject.h"
#include "combat/CombatAttackProperties.h"
#include "tests/world/ProjectileFixture.h"
#include "world/projectiles/ProjectileHooks.h"

#include <gtest/gtest.h>

namespace {

using projectiletest::kStanding;
using projectiletest::kStep;

class WaveProjectile : public projectiletest::ProjectileArena {
protected:
    ProjectileWave* release(arena::Fighter* owner, f32 duration, f32 maxRadius)
    {
        return ProjectileWave::spawn(owner, "", {0.0f, 0.0f, kStanding}, nullptr, duration, maxRadius,
                                     attack("bolt"));
    }
};

// A target inside the growing sphere is struck once for the wave's hit id, and again only after
// another hit has taken its place; the owner and its side are never struck.
TEST_F(WaveProjectile, ItStrikesEachTargetOnceAndSparesItsOwnerAndItsSide)
{
    arena::Fighter& owner = add(0.0f, 0.0f, 0);
    arena::Fighter& ally = add(-2.0f, 0.0f, 0);
    arena::Fighter& enemy = add(2.0f, 0.0f, 1);
    ProjectileWave* wave = release(&owner, 1.0f, 4.0f);
    ASSERT_NE(wave, nullptr);
    run(40);
    ASSERT_EQ(enemy.target.taken.size(), 1u);
    const HitRecord& hit = enemy.target.taken[0];
    EXPECT_EQ(hit.hitId, wave->hitId);
    EXPECT_EQ(hit.attack, attack("bolt"));
    EXPECT_EQ(hit.attacker, &owner.attacker);
    EXPECT_NEAR(hit.hitDirection[0], -1.0f, 1e-5f) << "toward the wave's centre";
    EXPECT_NEAR(hit.hitPoint[0], 2.0f - 0.25f, 1e-4f) << "half the character's radius in";
    EXPECT_TRUE(owner.target.taken.empty());
    EXPECT_TRUE(ally.target.taken.empty());

    enemy.target.current.hitId = 0; // another hit meanwhile
    run(1);
    EXPECT_EQ(enemy.target.taken.size(), 2u);
    run(5);
    EXPECT_EQ(enemy.target.taken.size(), 2u);
}

// Without an effect the radius grows evenly from 0.1 to its largest over the duration; past it the
// wave fades for 0.05 s and goes.
TEST_F(WaveProjectile, WithoutAnEffectItGrowsEvenlyAndEndsAtItsLimits)
{
    arena::Fighter& owner = add(0.0f, 0.0f, 0);
    ProjectileWave* wave = release(&owner, 1.0f, 3.0f);
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(wave->radius, ProjectileWave::kStartRadius);
    run(30);
    EXPECT_NEAR(wave->radius, 0.1f + 3.0f * 0.5f, 1e-3f);
    EXPECT_FALSE(wave->ending);
    int frames = 30;
    while (!wave->ending && frames < 120) {
        run(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 59, 1) << "0.1 + 3 t passes 3 just before the duration is up";
    EXPECT_GT(wave->radius, 3.0f);
    EXPECT_LT(wave->radius, 3.0f + 3.0f * kStep + 1e-4f);
    const s32 id = wave->objectId;
    run(4);
    EXPECT_EQ(GameObjectManager::instance().findObject(id), nullptr);
}

// A wave of no duration ends at its first update and strikes no one, even at its centre; so does
// one whose duration is too small to grow by (its radius overflows).
TEST_F(WaveProjectile, ANonPositiveOrVanishingDurationEndsItAtOnce)
{
    arena::Fighter& owner = add(0.0f, 0.0f, 0);
    arena::Fighter& enemy = add(0.2f, 0.0f, 1);
    for (f32 duration : {0.0f, -1.0f, 1e-40f}) {
        ProjectileWave* wave = release(&owner, duration, 3.0f);
        ASSERT_NE(wave, nullptr);
        run(1);
        EXPECT_TRUE(wave->ending) << duration;
    }
    EXPECT_TRUE(enemy.target.taken.empty());
}

// Once its owner is gone the wave strikes no one but still grows and ends.
TEST_F(WaveProjectile, AWaveWhoseOwnerIsGoneStrikesNoOne)
{
    add(0.0f, 0.0f, 0);
    arena::Fighter& enemy = add(2.0f, 0.0f, 1);
    ProjectileWave* wave = release(fighters[0].get(), 1.0f, 4.0f);
    ASSERT_NE(wave, nullptr);
    fighters.erase(fighters.begin());
    EXPECT_EQ(wave->getOwner(), nullptr);
    run(60);
    EXPECT_TRUE(enemy.target.taken.empty());
    EXPECT_TRUE(wave->ending);
}

// The attacker's wave: its record gives the duration and the largest radius, the attack marker the
// centre; without a record there is no wave.
TEST_F(WaveProjectile, TheCombatHookSizesTheWaveFromTheAttacksRecord)
{
    arena::Fighter& owner = add(0.0f, 0.0f, 0);
    ValuesPayload record;
    record.values[0] = 0.75f;
    record.values[1] = 2.5f;
    ProjectileWave* wave = ProjectileWave::of(
        projectileHooks::spawnWave(nullptr, &owner, &record, attack("bolt"), {1.0f, 2.0f, 3.0f}));
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(wave->duration, 0.75f);
    EXPECT_FLOAT_EQ(wave->maxRadius, 2.5f);
    EXPECT_FLOAT_EQ(wave->position.y, 2.0f);
    EXPECT_FALSE(wave->effectActive);
    EXPECT_EQ(wave->getOwner(), &owner);
    EXPECT_EQ(projectileHooks::spawnWave("fx/wave", &owner, nullptr, attack("bolt"), {}), nullptr);
}

} // namespace
