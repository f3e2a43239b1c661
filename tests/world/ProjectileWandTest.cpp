// The wand on real physics: its shots' homing gain, a straight flight without a target and its
// lifetime, hits on the fighting objects it touches (each once, with its own serial number), its
// charges, a wand without a holder, and the attacker's wand attack that fires it once.
#include "world/projectiles/ProjectileWand.h"

#include "combat/CombatWorld.h"
#include "tests/world/ProjectileFixture.h"
#include "world/projectiles/ProjectileHooks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using projectiletest::kStanding;
using projectiletest::kStep;

constexpr const char* kWandAttacks = R"(
    table.insert(combatattackdata_list, { char = "generic", name = "sun_wand", atklvl = 1, damage = 1.0 })
    table.insert(combatattackdata_list, { char = "generic", name = "gnome_wand", atklvl = 2, damage = 1.0 })
    table.insert(combatattackdata_list,
                 { char = "wielder", name = "zap", atklvl = 1, damage = 1.0, hittype = { 22 } })
)";

class WandTest : public projectiletest::ProjectileArena {
protected:
    void SetUp() override
    {
        ProjectileArena::SetUp();
        ASSERT_EQ(runScript(g_luaState, kWandAttacks), "");
        CombatAttackData::loadList("generic", 0);
        CombatAttackData::loadList("wielder", 0);
        GameObjectFactory::registerType(ProjectileWand::kTypeId, ProjectileWand::create);
        projectileHooks::install();
    }
    void TearDown() override
    {
        combatWorld::hooks() = combatWorld::Hooks{};
        ProjectileArena::TearDown();
    }
    static ProjectileBehavior_Base* shotOf(ProjectileWand& wand)
    {
        BehaviorBase* b = wand.firstById(ProjectileBehavior_Sun::kBehaviorId);
        if (!b)
            b = wand.firstById(WandBehavior_Gnome::kBehaviorId);
        return static_cast<ProjectileBehavior_Base*>(b);
    }
    static int shots(const ProjectileWand& wand)
    {
        return wand.countById(ProjectileBehavior_Sun::kBehaviorId) +
               wand.countById(WandBehavior_Gnome::kBehaviorId);
    }
};

// The homing gain per frame: 0.65 on target, growing over three seconds off target to 3.25.
TEST_F(WandTest, WandGainsGrowFromAFifthOfTheSpeedToHalfOverThreeSecondsOffTarget)
{
    struct Case {
        f32 offTarget;
        f32 gain;
    };
    const Case cases[] = {{0.0f, 0.65f}, {0.75f, 1.3f}, {1.5f, 1.95f}, {3.0f, 3.25f}, {7.0f, 3.25f}};
    for (const Case& c : cases)
        EXPECT_NEAR(ProjectileBehavior_Base::turnGain(c.offTarget), c.gain, 1e-5f) << c.offTarget << " s off";
}

// A target dead ahead keeps the shot on target at its speed; one behind it makes the time off
// target grow, so the turn hardens; the shot never exceeds 6.5.
TEST_F(WandTest, AShotHomesOnItsTargetAndTurnsHarderTheLongerItIsOffTarget)
{
    arena::Fighter& holder = add(0.0f, 0.0f, 0);
    arena::Fighter& ahead = add(0.0f, 12.0f, 1);
    ProjectileWand* wand = ProjectileWand::spawn(ProjectileWand::kSunWand, &holder);
    ASSERT_NE(wand, nullptr);
    wand->fire();
    ProjectileBehavior_Base* shot = shotOf(*wand);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->target.target(), &ahead);
    EXPECT_NEAR(shot->mover.velocity.y, 6.5f, 1e-4f);
    EXPECT_FLOAT_EQ(shot->mover.velocity.z, 0.0f) << "level";
    for (int i = 0; i < 10; ++i) {
        shot->steer(kStep);
        EXPECT_FLOAT_EQ(shot->offTargetTime, 0.0f);
        EXPECT_NEAR(vec3Length(shot->mover.velocity), 6.5f, 1e-3f);
    }

    // The same shot with its target moved behind it.
    ahead.body->setOrigin({0.0f, -6.0f, kStanding}, kQuatIdentity);
    shot->steer(kStep);
    EXPECT_NEAR(shot->offTargetTime, kStep, 1e-6f);
    const f32 turnedFirst = shot->mover.velocity.y;
    for (int i = 0; i < 5; ++i)
        shot->steer(kStep);
    EXPECT_GT(shot->offTargetTime, 5.0f * kStep);
    EXPECT_LT(shot->mover.velocity.y, turnedFirst) << "turned round towards the target";
    EXPECT_LE(vec3Length(shot->mover.velocity), 6.5f + 1e-3f);
}

// Without a target the shot flies straight and level at 6.5 per second and ends after 10 s; a
// dead target is not steered to.
TEST_F(WandTest, AShotWithoutATargetFliesStraightUntilItsLifetimeEnds)
{
    arena::Fighter& holder = add(0.0f, 0.0f, 0);
    ProjectileWand* wand = ProjectileWand::spawn(ProjectileWand::kGnomeWand, &holder);
    ASSERT_NE(wand, nullptr);
    EXPECT_NEAR(wand->position.x, ProjectileWand::kWristOffset, 1e-5f) << "beside the wrist";
    wand->fire();
    ProjectileBehavior_Base* shot = shotOf(*wand);
    ASSERT_NE(shot, nullptr);
    EXPECT_STREQ(shot->getName(), "WandBehavior_Gnome");
    EXPECT_EQ(shot->target.target(), nullptr);
    const Vec3 start = shot->mover.position;
    run(60);
    ASSERT_EQ(shots(*wand), 1);
    EXPECT_NEAR(shot->mover.position.y - start.y, 6.5f, 0.05f) << "a second's flight";
    EXPECT_NEAR(shot->mover.position.z, start.z, 1e-4f);
    EXPECT_NEAR(shot->mover.position.x, start.x, 1e-4f);
    run(9 * 60 - 5);
    EXPECT_EQ(shots(*wand), 1) << "still inside its 10 s";
    run(10);
    EXPECT_EQ(shots(*wand), 0);
}

// Two fighting objects in the shot's last frame both take a hit, each with its own serial number
// and the wand's attack; the holder is never struck; the shot ends.
TEST_F(WandTest, AShotHitsEveryFighterItTouchesOnceAndEnds)
{
    arena::Fighter& holder = add(0.0f, 0.0f, 0);
    // Either side of the shot's line (x = 0.175), close enough that the homing has no time to
    // bend it towards one of them.
    arena::Fighter& left = add(-0.325f, 1.2f, 1);
    arena::Fighter& right = add(0.675f, 1.2f, 1);
    ProjectileWand* wand = ProjectileWand::spawn(ProjectileWand::kSunWand, &holder);
    ASSERT_NE(wand, nullptr);
    wand->fire();
    for (int i = 0; i < 120 && shots(*wand) > 0; ++i)
        run(1);
    EXPECT_EQ(shots(*wand), 0);
    ASSERT_EQ(left.target.taken.size(), 1u);
    ASSERT_EQ(right.target.taken.size(), 1u);
    EXPECT_TRUE(holder.target.taken.empty());
    const HitRecord& a = left.target.taken[0];
    const HitRecord& b = right.target.taken[0];
    EXPECT_NE(a.hitId, b.hitId);
    s32 texgroup = 0;
    EXPECT_EQ(a.attack, findAttackData("generic", "sun_wand", nullptr, texgroup));
    EXPECT_EQ(a.attacker, &holder.attacker);
    EXPECT_EQ(a.ranged, 1);
    EXPECT_GT(a.knockback[1], 0.0f) << "the shot's velocity";
}

// A wand with one charge fires once and goes once that shot has ended; one without charges fires
// on; a wand whose holder is gone fires nothing.
TEST_F(WandTest, ChargesAndAMissingHolder)
{
    arena::Fighter& holder = add(0.0f, 0.0f, 0);
    ProjectileWand* unlimited = ProjectileWand::spawn(ProjectileWand::kSunWand, &holder);
    ProjectileWand* single = ProjectileWand::spawn(ProjectileWand::kSunWand, &holder);
    ProjectileWand* plain = ProjectileWand::spawn(7, &holder);
    ASSERT_TRUE(unlimited && single && plain);
    EXPECT_EQ(ProjectileWand::spawn(ProjectileWand::kSunWand, nullptr), nullptr);
    single->charges = 1;
    single->fire();
    single->fire();
    EXPECT_EQ(shots(*single), 1) << "spent";
    EXPECT_FALSE(single->pendingDelete) << "its last shot still flies";
    EXPECT_EQ(single->effectInstance(), nullptr);
    const WeakObjectRef<fw::GameObjectBase> spent(single);
    run(11 * 60);
    EXPECT_EQ(spent.target(), nullptr) << "gone once that shot ended";
    for (int i = 0; i < 3; ++i)
        unlimited->fire();
    EXPECT_EQ(shots(*unlimited), 3);
    EXPECT_FALSE(unlimited->pendingDelete);
    plain->fire();
    EXPECT_EQ(shots(*plain), 0) << "another wand type never fires";

    unlimited->holder.reset();
    unlimited->charges = 1;
    unlimited->fire();
    EXPECT_EQ(shots(*unlimited), 3);
    EXPECT_FALSE(unlimited->pendingDelete) << "no shot, no charge spent";
}

// The attacker's wand attack (hit type 22) fires the wand its character holds once, in the
// attack's active window, instead of its own shot.
TEST_F(WandTest, TheAttackersWandAttackFiresTheHeldWandOnce)
{
    arena::Fighter& holder = add(0.0f, 0.0f, 0);
    holder.attacker.characterKey = "wielder";
    ProjectileWand* wand = ProjectileWand::spawn(ProjectileWand::kSunWand, &holder);
    ASSERT_NE(wand, nullptr);
    EXPECT_EQ(holder.attacker.wand.target(), wand);
    ASSERT_TRUE(start(holder, "zap"));
    holder.drive(0.0f, {0.0f, 0.6f, 0.0f});
    holder.attacker.update(kStep);
    EXPECT_EQ(shots(*wand), 0) << "not yet active";
    for (int i = 0; i < 5; ++i) {
        holder.drive(1.0f, {0.0f, 0.6f, 0.0f});
        holder.attacker.update(kStep);
    }
    EXPECT_EQ(shots(*wand), 1);
    EXPECT_EQ(holder.attacker.projectileSpawned, 1);
}

} // namespace
