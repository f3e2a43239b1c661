// The simple projectile on real physics: its start velocity, straight piercing flight, the ground
// it follows and the ledges that end it, the touches and walls its callback decides on, and its
// owner, whom it never touches.
#include "world/projectiles/ProjectileSimple.h"

#include "combat/CombatTarget.h"
#include "tests/world/ProjectileFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using projectiletest::Block;
using projectiletest::kStanding;

// Every call of the callback, in order (null for a wall), and what it answers.
std::vector<CombatTarget*> g_touches;
bool g_answer = true;

bool recordTouch(fw::GameObjectBase* projectile, CombatTarget* target)
{
    EXPECT_NE(ProjectileSimple::of(projectile), nullptr);
    g_touches.push_back(target);
    return g_answer;
}

class SimpleProjectile : public projectiletest::ProjectileArena {
protected:
    void SetUp() override
    {
        ProjectileArena::SetUp();
        g_touches.clear();
        g_answer = true;
    }

    // From the shooter's centre along +y at speed, unless the params say otherwise.
    static ProjectileParams along(f32 speed)
    {
        ProjectileParams p;
        p.position = {0.0f, 0.0f, kStanding};
        p.velocity = {0.0f, speed, 0.0f};
        p.radius = 0.2f;
        p.lifetime = 5.0f;
        p.flags = kProjectileUseVelocity;
        p.onHit = recordTouch;
        return p;
    }
    ProjectileSimple* shoot(arena::Fighter& owner, const ProjectileParams& p, const char* attackName = "bolt")
    {
        return ProjectileSimple::spawn("fx/no_such_effect", &owner, attack(attackName), nullptr, p);
    }
    int touchesOf(const CombatTarget* target) const
    {
        int n = 0;
        for (const CombatTarget* t : g_touches)
            n += t == target;
        return n;
    }
};

// An arc aimed at the first of two targets in a row: a piercing attack flies it flat and on through
// both; a plain one rises and falls onto the first, ends at that touch and then only fades.
TEST_F(SimpleProjectile, APiercingShotFliesStraightThroughEveryTargetAPlainOneStopsAtTheFirst)
{
    arena::Fighter& shooter = add(0.0f, 0.0f, 0);
    arena::Fighter& first = add(0.0f, 3.0f, 1);
    arena::Fighter& second = add(0.0f, 6.0f, 1);
    ProjectileParams p = along(0.0f);
    p.flags = 0;
    p.acceleration = {0.0f, 0.0f, -9.8f};
    p.target = {0.0f, 3.0f, kStanding}; // the first target
    p.flightTime = 0.3f;

    ProjectileSimple* lance = shoot(shooter, p, "lance");
    ASSERT_NE(lance, nullptr);
    EXPECT_NEAR(lance->mover.velocity.y, 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(lance->mover.velocity.z, 0.0f) << "no lift without gravity";
    EXPECT_FLOAT_EQ(lance->mover.acceleration.z, 0.0f);
    run(42);
    EXPECT_GE(touchesOf(&first.target), 1);
    EXPECT_GE(touchesOf(&second.target), 1);
    EXPECT_EQ(touchesOf(&shooter.target), 0);
    EXPECT_FALSE(lance->ending) << "it goes on through every target";
    EXPECT_NEAR(lance->position.z, kStanding, 1e-4f) << "straight";
    EXPECT_GT(lance->position.y, 6.5f);

    g_touches.clear();
    ProjectileSimple* bolt = shoot(shooter, p);
    ASSERT_NE(bolt, nullptr);
    EXPECT_NEAR(bolt->mover.velocity.z, 9.8f * 0.3f * 0.5f, 1e-4f) << "lifted to land on the target";
    run(20);
    EXPECT_EQ(g_touches, std::vector<CombatTarget*>{&first.target});
    EXPECT_TRUE(bolt->ending);
    run(20);
    EXPECT_EQ(g_touches.size(), 1u) << "a fading projectile tests no more touches";
}

// A callback that answers false lets the projectile fly on, past a target and at a wall alike;
// at a wall that counts it ends.
TEST_F(SimpleProjectile, ATouchTheCallbackRefusesLeavesItFlying)
{
    build({{{0.0f, 6.0f, 1.0f}, {2.0f, 0.25f, 1.0f}}}); // a wall across the path at y = 5.75
    arena::Fighter& shooter = add(0.0f, 0.0f, 0);
    arena::Fighter& target = add(0.0f, 3.0f, 1);
    g_answer = false;
    ProjectileSimple* shot = shoot(shooter, along(10.0f));
    ASSERT_NE(shot, nullptr);
    run(45);
    EXPECT_GE(touchesOf(&target.target), 1);
    EXPECT_GE(touchesOf(nullptr), 1) << "the wall was offered";
    EXPECT_FALSE(shot->ending);
    EXPECT_LT(shot->mover.position.y, 5.75f) << "stopped at the wall, its radius away";

    g_touches.clear();
    g_answer = true;
    ProjectileParams high = along(10.0f);
    high.position.z = 1.6f; // over the target's head, into the wall
    ProjectileSimple* counted = shoot(shooter, high);
    ASSERT_NE(counted, nullptr);
    run(45);
    EXPECT_EQ(g_touches, std::vector<CombatTarget*>{nullptr});
    EXPECT_TRUE(counted->ending);
}

// Started inside its owner, the projectile never offers the owner to its callback.
TEST_F(SimpleProjectile, ItNeverTouchesItsOwner)
{
    arena::Fighter& shooter = add(0.0f, 0.0f, 0);
    ProjectileParams p = along(0.5f);
    p.radius = 0.4f;
    ASSERT_NE(shoot(shooter, p), nullptr);
    run(30);
    EXPECT_TRUE(g_touches.empty());
    EXPECT_EQ(liveShots(), 1);
}

// With neither a start velocity nor a flight time above 0.001 it starts at rest: only its
// acceleration, turned by its rotation in x and y, moves it.
TEST_F(SimpleProjectile, WithoutFlightTimeOnlyTheAccelerationMovesIt)
{
    arena::Fighter& shooter = add(0.0f, 0.0f, 0);
    for (f32 flightTime : {0.001f, 0.0f, -1.0f}) {
        ProjectileParams p = along(0.0f);
        p.flags = kProjectileNoCollision;
        p.velocity = {5.0f, 5.0f, 5.0f}; // not used without the flag
        p.target = {0.0f, 10.0f, kStanding};
        p.flightTime = flightTime;
        p.rotation = {0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)}; // a quarter turn about z
        p.acceleration = {2.0f, 0.0f, 1.0f};
        p.position = {0.0f, 0.0f, 3.0f}; // clear of every body
        ProjectileSimple* shot = shoot(shooter, p);
        ASSERT_NE(shot, nullptr);
        EXPECT_FLOAT_EQ(vec3Length(shot->mover.velocity), 0.0f) << flightTime;
        run(60);
        const f32 along = 0.5f * 1.0f * 1.0f; // half a t squared after one second
        EXPECT_NEAR(shot->mover.position.x, 0.0f, 1e-3f) << flightTime;
        EXPECT_NEAR(shot->mover.position.y, 2.0f * along, 1e-2f) << "x turned onto y";
        EXPECT_NEAR(shot->mover.position.z, 3.0f + along, 1e-2f) << "z unturned";
    }
}

TEST_F(SimpleProjectile, AnOwnerWithoutACollisionOwnerShootsNothing)
{
    struct Plain final : GameObject {
        const char* getTypeName() const override { return "Plain"; }
        void getPosition(Vec3& out) const override { out = {0.0f, 0.0f, 0.0f}; }
        Quat getOrientation() const override { return kQuatIdentity; }
        zym::Cell* getCell() const override { return nullptr; }
    } plain;
    EXPECT_EQ(ProjectileSimple::spawn("fx/bolt", &plain, nullptr, nullptr, along(1.0f)), nullptr);
    EXPECT_EQ(ProjectileSimple::spawn("fx/bolt", nullptr, nullptr, nullptr, along(1.0f)), nullptr);
    EXPECT_EQ(liveShots(), 0);
}

// A ground-following projectile starts on the ground below its launch point and rides it; a drop
// of more than 1.0 off the platform's edge ends it, a smaller one does not.
struct LedgeCase {
    f32 platformTop;
    bool ends;
};

class GroundFollowing : public SimpleProjectile, public testing::WithParamInterface<LedgeCase> {};

TEST_P(GroundFollowing, ADropOfMoreThanOneEndsIt)
{
    const f32 top = GetParam().platformTop;
    build({{{0.0f, 0.0f, top * 0.5f}, {3.0f, 3.0f, top * 0.5f}}}); // y from -3 to 3
    arena::Fighter& shooter = add(5.0f, 0.0f, 0);
    ProjectileParams p = along(5.0f);
    p.flags = kProjectileFollowGround | kProjectileUseVelocity;
    p.position = {0.0f, 0.0f, top + 0.3f};
    ProjectileSimple* shot = shoot(shooter, p);
    ASSERT_NE(shot, nullptr);
    EXPECT_NEAR(shot->position.z, top, 1e-3f) << "on the ground below the launch point";
    run(30); // 2.5 along, still on the platform
    EXPECT_FALSE(shot->ending);
    EXPECT_NEAR(shot->position.z, top, 1e-3f);
    const s32 id = shot->objectId;
    bool ended = false;
    for (int i = 0; i < 30 && !ended; ++i) { // off its edge
        run(1);
        ended = !GameObjectManager::instance().findObject(id) || shot->ending;
    }
    EXPECT_EQ(ended, GetParam().ends);
}

INSTANTIATE_TEST_SUITE_P(Drops, GroundFollowing,
                         testing::Values(LedgeCase{1.5f, true}, LedgeCase{0.8f, false}));

} // namespace
