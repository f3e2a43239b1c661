// The ice dragon's shots: the falling ice around the player, the head shot's speed by the battle's
// phase and the boss stage, the breath puff in front of the jaw, and the shots' hit callback.
#include "tests/combat/IceDragonArena.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace dragontest;

// Adds nothing to the arena; the separate name groups the tests that look at one launch or one hit
// at a time.
class IceDragonLaunches : public DragonArena {};

TEST_F(IceDragonLaunches, FallingIceLandsWithinThreeQuartersOfThePlayerAndAimsAtHim)
{
    IceDragonControl& d = dragon();
    Fighter& hero = player(3.0f, 4.0f);
    const Vec3 at = hero.body->getPosition();
    // Guards the bounds below against passing for nothing: a launch that always fell on the
    // player's own spot would keep within 0.75 as well. With even draws, 200 tries that all stay
    // under 0.6 are out of reach in practice, about 0.8 to the power of 200.
    f32 widest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        const ProjectileLaunch launch = d.makeFallingIceLaunch();
        EXPECT_LE(std::fabs(launch.position.x - at.x), 0.75f);
        EXPECT_LE(std::fabs(launch.position.y - at.y), 0.75f);
        // The random offset is horizontal only. Height and aim point are the player's own, so the
        // aim can be compared exactly while the landing spot cannot.
        EXPECT_FLOAT_EQ(launch.position.z, at.z);
        EXPECT_EQ(launch.aimPoint.x, at.x);
        EXPECT_EQ(launch.aimPoint.y, at.y);
        EXPECT_EQ(launch.aimPoint.z, at.z);
        widest = std::fmax(widest, std::fabs(launch.position.x - at.x));
    }
    EXPECT_GT(widest, 0.6f) << "the draws spread over the whole square";
    const ProjectileLaunch launch = d.makeFallingIceLaunch();
    EXPECT_EQ(launch.flags, 0u) << "it falls under its gravity from rest";
    EXPECT_FLOAT_EQ(launch.gravity.z, -17.0f);
    EXPECT_FLOAT_EQ(launch.values[kLaunchValueRadius], 0.45f);
    EXPECT_FLOAT_EQ(launch.values[kLaunchValueFlightTime], 0.0f);
    EXPECT_FLOAT_EQ(launch.values[kLaunchValueLifetime], 10.0f);
    EXPECT_EQ(launch.onHit, &projectileHitDragonScaled);
    EXPECT_FLOAT_EQ(launch.scale, 1.0f);
}

// The shot covers 8 units in k seconds: 0.85 (0.675 in phase 2) times the boss stage's factor.
struct HeadShotCase {
    s32 bossStage;
    s32 phase;
    f32 seconds;
};

// The arena already brings the test base class, so the parameter comes through WithParamInterface;
// TestWithParam would bring that base in a second time.
class IceDragonHeadShot : public DragonArena, public testing::WithParamInterface<HeadShotCase> {};

TEST_P(IceDragonHeadShot, CoversEightUnitsInItsTime)
{
    const HeadShotCase& c = GetParam();
    IceDragonControl& d = dragon();
    Fighter& hero = player(0.0f, 10.0f);
    // Stage and phase go in before the launch is made, because the launch fixes its speed and
    // lifetime from them at that moment.
    combatGlobals().bossStage = c.bossStage;
    d.phase = c.phase;
    const ProjectileLaunch launch = IceDragonControl::makeHeadShotLaunch(d);

    EXPECT_NEAR(launch.values[kLaunchValueLifetime], c.seconds, 1e-5f);
    // Speed and lifetime are tied by the distance: at 0.81 seconds the shot flies at 8 / 0.81,
    // about 9.88 units a second. A change to one without the other changes the shot's reach.
    EXPECT_NEAR(vec3Length(launch.direction) * launch.values[kLaunchValueLifetime], 8.0f, 1e-4f);
    EXPECT_EQ(launch.flags, kLaunchUseVelocity);
    Vec3 head;
    Quat unused;
    IceDragonControl::markerPlacement(*d.character, "head", head, unused);
    EXPECT_NEAR(launch.position.y, head.y + 1.5f, 1e-5f) << "1.5 ahead of the head";
    // The way to the player is measured from the launch point, which is already ahead of the head.
    // Measured from the head itself, the direction would be slightly off whenever the two heights
    // differ.
    const Vec3 toPlayer = vec3Normalized(hero.body->getPosition() - launch.position);
    EXPECT_NEAR(vec3Dot(vec3Normalized(launch.direction), toPlayer), 1.0f, 1e-5f);
    EXPECT_EQ(launch.aimPoint.y, hero.body->getPosition().y);
    Vec3 facing;
    // A shot's forward is its y axis, so the orientation has to turn that axis onto the player as
    // well as the velocity.
    quatAxisY(facing, launch.orientation);
    EXPECT_NEAR(vec3Dot(facing, toPlayer), 1.0f, 1e-4f);
}

// The stage factor grows by 0.05 a stage and is held between 1 and 1.2: stage 2 gives 0.85 * 1.1,
// stage 4 in phase 2 gives 0.675 * 1.2 = 0.81, stage 9 gives the same 0.81, and stage -3 counts as
// 0. Phase 3 is back at 0.85, so the shorter time belongs to phase 2 alone and not to every later
// phase.
INSTANTIATE_TEST_SUITE_P(Stages, IceDragonHeadShot,
                         testing::Values(HeadShotCase{4, 2, 0.81f}, HeadShotCase{0, 0, 0.85f},
                                         HeadShotCase{2, 1, 0.85f * 1.1f}, HeadShotCase{0, 2, 0.675f},
                                         HeadShotCase{9, 2, 0.81f}, HeadShotCase{-3, 3, 0.85f}));

TEST_F(IceDragonLaunches, AHeadShotWithoutAPlayerLeavesAlongTheHead)
{
    IceDragonControl& d = dragon();
    const ProjectileLaunch launch = IceDragonControl::makeHeadShotLaunch(d);
    // No player was placed, so there is nothing to aim at. A direction that is not finite ends the
    // test here, before the length checks that would make no sense of it.
    ASSERT_TRUE(vec3IsFinite(launch.direction));
    EXPECT_NEAR(vec3Length(launch.direction) * launch.values[kLaunchValueLifetime], 8.0f, 1e-4f);
    EXPECT_GT(launch.direction.y, 0.0f) << "ahead, as the dragon faces";
    // Without a player the aim point is made up: it lies on the shot's way at the full 8 units it
    // covers.
    EXPECT_NEAR(vec3Length(launch.aimPoint - launch.position), 8.0f, 1e-4f);
}

TEST_F(IceDragonLaunches, ABreathPuffStartsOneUnitBeforeTheJawAndBlowsFiveInAShortSecond)
{
    IceDragonControl& d = dragon();
    Vec3 jaw;
    Quat unused;
    IceDragonControl::markerPlacement(*d.character, "head_jaw", jaw, unused);
    const ProjectileLaunch launch = IceDragonControl::makeBreathLaunch(d);

    // This and the next check together fix the start as the jaw plus one unit along the flight
    // direction, so the offset tilts down with the breath.
    EXPECT_NEAR(vec3Length(launch.position - jaw), 1.0f, 1e-5f);
    EXPECT_NEAR(vec3Dot(vec3Normalized(launch.position - jaw), vec3Normalized(launch.direction)), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(launch.values[kLaunchValueLifetime], 0.8f);
    // 5 units in 0.8 seconds make a speed of 6.25, the value the puffs in the later tests fly
    // with.
    EXPECT_NEAR(vec3Length(launch.direction) * 0.8f, 5.0f, 1e-4f) << "it ends 5 units further";
    EXPECT_NEAR(vec3Length(launch.aimPoint - launch.position), 5.0f, 1e-4f);
    EXPECT_EQ(launch.flags, kLaunchNoCollision | kLaunchUseVelocity);
    EXPECT_FLOAT_EQ(launch.values[kLaunchValueRadius], 0.5f);
    // The jaw faces ahead; the breath leaves it tilted 20 degrees down.
    EXPECT_GT(launch.direction.y, 0.0f);
    // The arcsine of z over the length is the pitch of the flight: -20 degrees is about -0.349
    // radians, a drop of roughly 2.14 units a second at speed 6.25.
    EXPECT_NEAR(std::asin(launch.direction.z / vec3Length(launch.direction)), -20.0f * 3.14159265f / 180.0f, 1e-4f);
}

// ---- the hit callback ----

ProjectileView g_shot;
// Answers the hit callback's question about a shot with whatever g_shot holds, for any object that
// is not null. A test can so choose the velocity, attack, firer and serial without flying
// anything, but it must fill g_shot first, as the values stay from one call to the next.
bool viewShot(fw::GameObjectBase* projectile, ProjectileView& out)
{
    if (!projectile)
        return false;
    out = g_shot;
    return true;
}

TEST_F(IceDragonLaunches, AShotTouchingItsOwnOwnersTargetDeliversNothing)
{
    IceDragonControl& d = dragon();
    Fighter& hero = player(0.0f, 3.0f);
    combatWorld::hooks().projectileView = viewShot;
    const CombatAttackData* spit = findAttackData("icedragon", "projectile_spit", nullptr, 0);
    ASSERT_NE(spit, nullptr);
    fw::GameObjectBase* shot = owner.get(); // any object stands for the shot

    // The hero is firer and target at once here. The callback answers false and records no hit;
    // below only the firer changes, and the same touch counts.
    g_shot = {{0.0f, 2.5f, kStanding}, {0.0f, 8.0f, 0.0f}, spit, &hero, 0};
    EXPECT_FALSE(projectileHitDragonScaled(shot, &hero.target));
    EXPECT_TRUE(hero.target.taken.empty());

    g_shot.firer = owner.get();
    EXPECT_TRUE(projectileHitDragonScaled(shot, nullptr)) << "a wall ends it";
    EXPECT_TRUE(projectileHitDragonScaled(shot, &hero.target));
    ASSERT_EQ(hero.target.taken.size(), 1u);
    const HitRecord& hit = hero.target.taken[0];
    // The spit's base damage of 10 is scaled first and then cut to a whole number, not rounded: a
    // scale of 1.25 would give 12.
    EXPECT_EQ(hit.damage, s32(10.0f * d.attackDamageScale()));
    EXPECT_EQ(hit.attacker, nullptr) << "the dragon's actor has no attacker part";
    // The knockback follows the shot's velocity, 8 * 0.085 = 0.68 along y, while the facing is the
    // reversed flight direction at unit length.
    EXPECT_FLOAT_EQ(hit.knockback[1], 8.0f * 0.085f);
    EXPECT_FLOAT_EQ(hit.facing[1], -1.0f) << "against the flight";
    EXPECT_EQ(hit.ranged, 1);
}

TEST_F(IceDragonLaunches, ThePuffsOfOneBreathStrikeATargetOnce)
{
    IceDragonControl& d = dragon();
    Fighter& hero = player(0.0f, 3.0f);
    combatWorld::hooks().projectileView = viewShot;
    const CombatAttackData* breath = findAttackData("icedragon", "attack_icebreath", nullptr, 0);
    // One serial stands for one whole breath. Puffs that share it count as a single strike on a
    // target, so a new breath must draw a new serial or it would do nothing to a target already
    // struck.
    const u32 serial = nextHitId();
    g_shot = {{0.0f, 2.5f, kStanding}, {0.0f, 6.25f, -1.0f}, breath, owner.get(), serial};
    EXPECT_TRUE(projectileHitDragonScaled(owner.get(), &hero.target));
    EXPECT_FALSE(projectileHitDragonScaled(owner.get(), &hero.target)) << "the next puff, same breath";
    ASSERT_EQ(hero.target.taken.size(), 1u);
    EXPECT_EQ(hero.target.taken[0].hitId, serial);

    g_shot.hitId = nextHitId();
    EXPECT_TRUE(projectileHitDragonScaled(owner.get(), &hero.target)) << "a new breath";
    EXPECT_EQ(hero.target.taken.size(), 2u);
    (void)d;
}

TEST_F(IceDragonLaunches, TheDragonsOwnPartsTakeNoneOfItsShots)
{
    IceDragonControl& d = dragon();
    player(0.0f, 3.0f);
    combatWorld::hooks().projectileView = viewShot;
    // The firer is left null so that the refusal has to come from the target being the dragon
    // itself, not from a match with the shot's firer.
    g_shot = {{0.0f, 2.5f, kStanding}, {0.0f, 8.0f, 0.0f},
              findAttackData("icedragon", "projectile_spit", nullptr, 0), nullptr, 0};
    const f32 before = d.health;
    EXPECT_FALSE(projectileHitDragonScaled(owner.get(), &d));
    EXPECT_EQ(d.health, before);
}

// A whole breath puff, flown by the simple projectile: launched with the swing's serial, it
// strikes the player with that serial.
TEST_F(IceDragonLaunches, AFlyingPuffCarriesTheBreathsSerial)
{
    IceDragonControl& d = dragon();
    Fighter& hero = player(0.0f, 3.0f);
    ProjectileLaunch launch = IceDragonControl::makeBreathLaunch(d);
    // Replaces the tilted start at the jaw by a level flight straight at the hero: 1.5 units at
    // 6.25 a second take 0.24 seconds, well inside the 0.8 second lifetime.
    launch.position = {0.0f, 1.5f, kStanding};
    launch.direction = {0.0f, 6.25f, 0.0f};
    // The serial has to be in the launch before the spawn, since the launch is what carries it to
    // the projectile and on to the hit.
    launch.hitSerial = nextHitId();
    const CombatAttackData* breath = findAttackData("icedragon", "attack_icebreath", nullptr, 0);
    ASSERT_NE(combatWorld::spawnProjectile(nullptr, owner.get(), breath, d.character, launch), nullptr);
    const int frames = runUntil(60, [&] { return !hero.target.taken.empty(); });
    ASSERT_LE(frames, 60);
    EXPECT_EQ(hero.target.taken[0].hitId, launch.hitSerial);
}

} // namespace
