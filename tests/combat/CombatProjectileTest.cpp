// The fighter's shots: the launcher's aim and flight time, the lead and miss of its aim point, the
// hit callback, and a shot flown by the simple projectile to its target.
#include "ai/stats/AIStats.h"
#include "combat/Combat.h"
#include "combat/IceDragonControl.h"
#include "core/Random.h"
#include "gameobject/GameObjectFactory.h"
#include "tests/combat/CombatCharacterFixture.h"
#include "world/projectiles/ProjectileHooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using controltest::kStanding;
using controltest::kStep;

// With this as the accuracy distance, a target's distance fraction is its distance divided by 10:
// 5 away gives 0.5.
constexpr f32 kFullDistance = 10.0f;

class CombatProjectile : public combattest::CharacterWorld {
protected:
    void SetUp() override
    {
        CharacterWorld::SetUp();
        // The settings are one shared instance, so a copy is kept and put back in TearDown;
        // otherwise one test's accuracy values would change the aim in the next.
        saved = AIGeneralSettings::instance();
        aim() = AIGeneralSettings();
        aim().rangedAttackAccuracyRangeDistance = kFullDistance;
    }
    void TearDown() override
    {
        aim() = saved;
        CharacterWorld::TearDown();
    }
    // Returned by reference, so that assigning to aim() writes the shared settings themselves.
    static AIGeneralSettings& aim() { return AIGeneralSettings::instance(); }

    // A shooter at the origin facing +y whose brain fights target.
    Combat& shooter(fw::GameObjectBase* target)
    {
        // The target may be null; the brain then has nobody to fight, which is the launcher's case
        // without a target.
        Combat& c = character({0.0f, 0.0f, kStanding});
        c.controlMode_ = kControlModeAI;
        giveBrain(c, target);
        return c;
    }
    // The object's forward is the Y axis of its orientation, the same axis along which the lobbed
    // shot is expected.
    static Vec3 forwardOf(Combat& c)
    {
        Vec3 forward;
        quatAxisY(forward, c.gameObject()->getOrientation());
        return forward;
    }

    AIGeneralSettings saved;
};

struct FlightTimeCase {
    f32 x;
    f32 expected;
};

class CombatFlightTime : public testing::TestWithParam<FlightTimeCase> {};

// The distance fraction times the table entry of its fifths, never shorter than a tenth.
TEST_P(CombatFlightTime, ByTheDistanceFraction)
{
    // Worked through: 0.5 takes the entry 0.3 and gives 0.15, and 0.3 takes 0.2 and gives 0.06.
    // Below a tenth the fraction counts as 0.1, so 0.05 and 0 both give 0.1 x 0.1 = 0.01.
    EXPECT_NEAR(Combat::flightTime(GetParam().x), GetParam().expected, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Fractions, CombatFlightTime,
                         testing::Values(FlightTimeCase{1.0f, 0.7f}, FlightTimeCase{0.5f, 0.15f},
                                         FlightTimeCase{0.05f, 0.01f}, FlightTimeCase{0.3f, 0.06f},
                                         FlightTimeCase{0.0f, 0.01f}));

// Where the target stands decides the arc: in front it is aimed at the target with the flight time
// of its distance; behind, or without a target, the shot is lobbed 5 ahead in 0.5 s.
struct LaunchCase {
    // The name becomes part of the test's name, where GoogleTest accepts letters, digits and
    // underscores only, so it is written without spaces.
    const char* name;
    bool hasTarget;
    Vec3 targetAt;
    bool aimed;
    f32 flightTime;
};

// At 25 the fraction would be 2.5; it is held at 1, which gives 0.7. The position in the last row
// is not used, because no target is made for it.
const LaunchCase kLaunchCases[] = {
    {"HalfTheAccuracyDistance", true, {0.0f, 5.0f, kStanding}, true, 0.15f},
    {"BeyondTheAccuracyDistance", true, {0.0f, 25.0f, kStanding}, true, 0.7f},
    {"Behind", true, {0.0f, -5.0f, kStanding}, false, 0.5f},
    {"NoTarget", false, {0.0f, 0.0f, 0.0f}, false, 0.5f},
};

class CombatLaunch : public CombatProjectile, public testing::WithParamInterface<LaunchCase> {};

TEST_P(CombatLaunch, AimsTheArc)
{
    const LaunchCase& l = GetParam();
    // Without a target the pointer stays null, and it is followed only in the aimed branch below.
    controltest::Fighter* target = l.hasTarget ? &fighter(l.targetAt.x, l.targetAt.y, 1) : nullptr;
    Combat& c = shooter(target);
    const Vec3 origin = c.position();
    ProjectileLaunch launch;
    Combat::launchProjectile(launch, c.gameObject());

    EXPECT_FLOAT_EQ(launch.values[1], l.flightTime);
    EXPECT_FLOAT_EQ(launch.values[0], 0.2f);
    EXPECT_FLOAT_EQ(launch.values[2], 10.0f);
    EXPECT_EQ(launch.onHit, &Combat::projectileHit);
    EXPECT_FLOAT_EQ(launch.scale, 1.0f);
    EXPECT_FLOAT_EQ(launch.position.y, origin.y);
    if (l.aimed) {
        // The expected point is read back from the body rather than from the case. It can be
        // compared exactly because the default settings add no miss and no lead.
        const Vec3 at = target->body->getPosition();
        EXPECT_FLOAT_EQ(launch.aimPoint.x, at.x);
        EXPECT_FLOAT_EQ(launch.aimPoint.y, at.y);
        EXPECT_FLOAT_EQ(launch.gravity.y, 0.0f);
        // The direction keeps the full offset to the target and is not normalised: for the first
        // row its y is 5.
        EXPECT_FLOAT_EQ(launch.direction.y, at.y - origin.y);
    } else {
        // For a shooter at the origin facing +y this is the point (0, 5).
        const Vec3 ahead = origin + forwardOf(c) * 5.0f;
        EXPECT_FLOAT_EQ(launch.aimPoint.x, ahead.x);
        EXPECT_FLOAT_EQ(launch.aimPoint.y, ahead.y);
        EXPECT_FLOAT_EQ(launch.gravity.y, 1.0f);
    }
    EXPECT_FLOAT_EQ(launch.gravity.z, -9.8f);
}

INSTANTIATE_TEST_SUITE_P(Targets, CombatLaunch, testing::ValuesIn(kLaunchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CombatProjectile, WithoutAnAccuracyDistanceEveryTargetIsFar)
{
    // Dividing by this distance would give infinity. The fraction has to come out as 1 instead, so
    // a target only 2 away gets the longest flight time, and the aim point stays finite.
    aim().rangedAttackAccuracyRangeDistance = 0.0f;
    controltest::Fighter& target = fighter(0.0f, 2.0f, 1);
    Combat& c = shooter(&target);
    const ProjectileLaunchRecord record = Combat::fillLaunchRecord(c.gameObject());
    EXPECT_FLOAT_EQ(record.flightTime, 0.7f);
    EXPECT_TRUE(std::isfinite(record.targetPoint.x));
}

TEST_F(CombatProjectile, TheAimLeadsAMovingTargetAndMissesWithinTheAccuracyRange)
{
    controltest::Fighter& target = fighter(0.0f, 5.0f, 1);
    // With 0.5 s of flight the lead is 2 x 0.5 = 1 sideways. Upward it is a tenth of 10 x 0.5,
    // which is 0.5, so a jumping target is led far less in height.
    target.frame()->velocity = {2.0f, 0.0f, 10.0f};
    const Vec3 at = target.body->getPosition();

    // Accuracy range 0: the point is the position exactly, predicted or not.
    EXPECT_EQ(Combat::leadAimPoint(&target, 0.5f, 1.0f).x, at.x);
    aim().rangedAttackUseVelocityPrediction = true;
    const Vec3 led = Combat::leadAimPoint(&target, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(led.x, at.x + 1.0f);
    EXPECT_FLOAT_EQ(led.y, at.y);
    EXPECT_FLOAT_EQ(led.z, at.z + 0.5f) << "a tenth of the vertical velocity";

    aim().rangedAttackAccuracyRange = 2.0f;
    // A generator of the test's own makes the fifty misses repeatable. It is a local object, so
    // the previous generator must be set again before the function returns.
    Random seeded;
    Random* previous = setGlobalRandom(&seeded);
    f32 farthest = 0.0f;
    for (int i = 0; i < 50; ++i) {
        const Vec3 p = Combat::leadAimPoint(&target, 0.5f, 0.5f);
        EXPECT_EQ(p.z, led.z) << "the miss is horizontal";
        // The miss is measured from the led point, not from the target's position, so the lead
        // does not count as part of it.
        farthest = std::max(farthest, std::hypot(p.x - led.x, p.y - led.y));
    }
    setGlobalRandom(previous);
    EXPECT_LT(farthest, 1.0f) << "range 2 x scale 1 x spread 0.5";
    // A miss of exactly 0 in all fifty shots would also stay under the limit, so this check proves
    // that the range has an effect.
    EXPECT_GT(farthest, 0.0f);
}

// ---- the hit callback ----

// What the shot reads of itself in these tests.
ProjectileView g_shot;
// Stands in for the projectile view hook: any object that is not null reads as g_shot, so a test
// changes the shot by assigning to g_shot.
bool viewShot(fw::GameObjectBase* projectile, ProjectileView& out)
{
    if (!projectile)
        return false;
    out = g_shot;
    return true;
}

TEST_F(CombatProjectile, AHitNeedsATargetableTargetAndAttackData)
{
    combatWorld::hooks().projectileView = viewShot;
    controltest::Fighter& dummy = fighter(0.0f, 3.0f, 1);
    Combat& archer = shooter(&dummy);
    const CombatAttackData* arrow = attackNamed("arrow");
    // The values are the shot's position, its velocity, its attack and its shooter. The attack
    // starts as null for the refusal tested first.
    g_shot = {{0.0f, 2.5f, kStanding}, {0.0f, 8.0f, 0.0f}, nullptr, archer.gameObject()};
    fw::GameObjectBase* projectile = archer.gameObject(); // any object stands for the shot

    EXPECT_TRUE(Combat::projectileHit(projectile, nullptr)) << "no target: nothing to do";
    EXPECT_FALSE(Combat::projectileHit(projectile, &dummy.target)) << "no attack data";
    g_shot.attack = arrow;
    // With no hit points the target is not targetable, so the shot is refused although the attack
    // data is now there.
    dummy.target.hitPoints = 0;
    EXPECT_FALSE(Combat::projectileHit(projectile, &dummy.target)) << "not targetable";
    // None of the three calls above may leave a hit record, not even the one that returned true.
    EXPECT_TRUE(dummy.target.taken.empty());

    dummy.target.hitPoints = 10;
    EXPECT_TRUE(Combat::projectileHit(projectile, &dummy.target));
    ASSERT_EQ(dummy.target.taken.size(), 1u);
    const HitRecord& hit = dummy.target.taken[0];
    EXPECT_EQ(hit.attacker, static_cast<AttackerObject*>(&archer));
    EXPECT_EQ(hit.attack, arrow);
    EXPECT_EQ(hit.ranged, 1) << "a shot's hit plays no recoil of its own";
    EXPECT_NE(hit.hitId, 0u);
    EXPECT_FLOAT_EQ(hit.hitPoint[1], 2.5f);
}

// A fighter's shot that lands while the ice dragon is in one of its attack states from the
// breath to the bite raises that state's hit flag; other states keep none, and a shot that
// delivers nothing raises nothing.
TEST_F(CombatProjectile, AShotThatLandsRaisesTheDragonsHitFlagOfItsAttackState)
{
    combatWorld::hooks().projectileView = viewShot;
    controltest::Fighter& dummy = fighter(0.0f, 3.0f, 1);
    Combat& archer = shooter(&dummy);
    g_shot = {{0.0f, 2.5f, kStanding}, {0.0f, 8.0f, 0.0f}, attackNamed("arrow"), archer.gameObject()};
    fw::GameObjectBase* projectile = archer.gameObject();
    EXPECT_TRUE(Combat::projectileHit(projectile, &dummy.target))
        << "without a dragon the hit lands all the same";

    // The dragon is never handed to the callback; constructing it is enough for projectileHit to
    // find it. The hit above therefore has to come before this line.
    IceDragonControl dragon;
    // Collects the states whose flag is 1, in rising order of their numbers. hitFlagFor gives null
    // for a state without a flag, so the pointer is tested before it is read.
    const auto raised = [&] {
        std::vector<s32> states;
        for (s32 state = IceDragonControl::kFirstAttackState; state <= IceDragonControl::kLastAttackState;
             ++state)
            if (const s32* flag = dragon.hitFlagFor(state); flag && *flag == 1)
                states.push_back(state);
        return states;
    };
    // These states have no flag. The shots still land, and the check after the loop shows that no
    // other state's flag went up in their place.
    for (s32 state :
         {IceDragonControl::kStateNeutral, IceDragonControl::kStatePound, IceDragonControl::kStateSpit}) {
        dragon.state = state;
        EXPECT_TRUE(Combat::projectileHit(projectile, &dummy.target));
        EXPECT_EQ(dragon.hitFlagFor(state), nullptr) << state;
    }
    EXPECT_TRUE(raised().empty());

    // The dragon is put in an attack state before the shots that deliver nothing, so an empty
    // result is due to the shot and not to the state.
    dragon.state = IceDragonControl::kStateSwipe;
    dummy.target.hitPoints = 0;
    EXPECT_FALSE(Combat::projectileHit(projectile, &dummy.target)) << "not targetable";
    EXPECT_TRUE(raised().empty());
    dummy.target.hitPoints = 10;
    // The callback returns true here although nothing was struck, so its return value alone does
    // not tell that a flag should go up.
    EXPECT_TRUE(Combat::projectileHit(projectile, nullptr)) << "no target";
    EXPECT_TRUE(raised().empty());

    for (s32 state :
         {IceDragonControl::kStateSwipe, IceDragonControl::kStateBreath, IceDragonControl::kStateBite}) {
        dragon.state = state;
        EXPECT_TRUE(Combat::projectileHit(projectile, &dummy.target));
    }
    // A raised flag stays up when the dragon changes state, so all three are found at the end. The
    // order is that of the state numbers, not the order in which the shots were fired.
    EXPECT_EQ(raised(), (std::vector<s32>{IceDragonControl::kStateBreath, IceDragonControl::kStateSwipe,
                                          IceDragonControl::kStateBite}));
}

TEST_F(CombatProjectile, AShotOfAnObjectThatIsNoFighterKnocksByItsOwnSpeed)
{
    combatWorld::hooks().projectileView = viewShot;
    controltest::Fighter& dummy = fighter(0.0f, 3.0f, 1);
    controltest::Fighter& thrower = fighter(0.0f, 0.0f, 0);
    // The thrower is a plain test fighter and not a Combat. It serves both as the shot and as the
    // shooter.
    g_shot = {{0.0f, 2.5f, kStanding}, {0.0f, 8.0f, 0.0f}, attackNamed("arrow"), &thrower};
    EXPECT_TRUE(Combat::projectileHit(&thrower, &dummy.target));
    ASSERT_EQ(dummy.target.taken.size(), 1u);
    const HitRecord& hit = dummy.target.taken[0];
    EXPECT_EQ(hit.attacker, nullptr) << "only a fighting character strikes";
    // The shot's speed of 8 along +y, times 0.085, gives a knockback of 0.68 the same way, while
    // the facing points back along -y.
    EXPECT_FLOAT_EQ(hit.knockback[1], 8.0f * 0.085f);
    EXPECT_FLOAT_EQ(hit.facing[1], -1.0f) << "toward where the shot came from";
}

// Once the start-up's hooks are in, a "corwy" shot (hit types 22 and 36) takes the fighting
// character's own launcher; another character's, or a shot without type 36, keeps its launcher.
TEST_F(CombatProjectile, TheCorwyShotsTakeTheFightersOwnLauncher)
{
    projectileHooks::install();
    ASSERT_EQ(runScript(g_luaState, R"(combatattackdata_list = {
        { char = "corwy", name = "shot", hittype = { 22, 36 } },
        { char = "corwy", name = "plain_shot", hittype = { 22 } } })"),
              "");
    CombatAttackData::loadList("corwy", 0);
    controltest::Fighter& f = fighter(0.0f, 0.0f, 0);
    // Each of the last two rows changes one condition of the first: the attack without type 36,
    // then another character's key with the same attack.
    struct Case {
        const char* key;
        const char* attack;
        bool own;
    } cases[] = {{"corwy", "shot", true}, {"corwy", "plain_shot", false}, {"ctl_fighter", "shot", false}};
    for (const Case& c : cases) {
        f.attacker.characterKey = c.key;
        f.attacker.attack = findAttackData("corwy", c.attack, nullptr, 0);
        ASSERT_NE(f.attacker.attack, nullptr) << c.attack;
        // Set anew for each row: the first row ends with the fighter's own launcher, which would
        // otherwise still be there when the second expects the default.
        f.attacker.launcher = defaultLauncher;
        f.attacker.chooseLauncher();
        EXPECT_EQ(f.attacker.launcher, c.own ? &Combat::launchProjectile : &defaultLauncher)
            << c.key << " " << c.attack;
    }
    f.attacker.attack = nullptr;
    // install() filled hooks that all tests share, so they are set back to empty ones.
    combatWorld::hooks() = combatWorld::Hooks{};
}

// ---- a whole shot ----

TEST_F(CombatProjectile, AShotAtHalfTheAccuracyDistanceLandsInAboutItsFlightTime)
{
    // The hooks and the projectile's type must both be in place before spawnProjectile, which
    // relies on them to create the shot.
    projectileHooks::install();
    GameObjectFactory::registerType(ProjectileSimple::kTypeId, ProjectileSimple::create);
    controltest::Fighter& dummy = fighter(0.0f, 5.0f, 1);
    Combat& archer = shooter(&dummy);
    ProjectileLaunch launch;
    Combat::launchProjectile(launch, archer.gameObject());
    // The frame limits below rest on this value: 0.15 s is nine frames of a sixtieth. The shot can
    // land a little earlier, because the target's body has a width.
    ASSERT_FLOAT_EQ(launch.values[1], 0.15f);
    fw::GameObjectBase* shot = combatWorld::spawnProjectile("fx/arrow", archer.gameObject(),
                                                            attackNamed("arrow"), archer.body(), launch);
    ASSERT_NE(ProjectileSimple::of(shot), nullptr);

    int frames = 0;
    // The limit of 60 frames ends the loop when the shot misses, and the assertion after it then
    // fails instead of the test hanging.
    while (dummy.target.taken.empty() && frames < 60) {
        GameObjectManager::instance().updateAll(kStep);
        ++frames;
    }
    ASSERT_EQ(dummy.target.taken.size(), 1u);
    EXPECT_GE(frames, 6) << "it flies to the target";
    EXPECT_LE(frames, 9) << "0.15 s";
    EXPECT_EQ(dummy.target.taken[0].attacker, static_cast<AttackerObject*>(&archer));
    // Forty more frames give a shot that is still alive the time to strike again, which would show
    // as a second record.
    for (int i = 0; i < 40; ++i)
        GameObjectManager::instance().updateAll(kStep);
    EXPECT_EQ(dummy.target.taken.size(), 1u) << "a shot that hit strikes once";
    combatWorld::hooks() = combatWorld::Hooks{};
}

} // namespace
