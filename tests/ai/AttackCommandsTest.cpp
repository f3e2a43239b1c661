// The five attack commands on real fighting characters under the fixed step: who waits to be hit,
// who chases and how fast, who turns before the strike, and where a thrower goes and looks.
#include "ai/AttackCommands.h"

#include "ai/NavBehaviors.h"
#include "body/Critter.h"
#include "combat/CombatState.h"
#include "physics/PhysicsFrame.h"
#include "tests/ai/AttackWorld.h"

namespace {

using aitest::kNavigateToTarget;
using aitest::kStanding;
using aitest::kStep;

// Each test gives one enemy a command, then either steps whole frames or calls the command
// directly when a result must be read before anything moves. A case that places new characters
// calls fresh() first, which destroys the old ones, so references to them end with their round.
// The general settings and the species flag outlast fresh() and are reset in AttackWorld's
// TearDown.
class AttackCommands : public aitest::AttackWorld {
protected:
    // One update of the command in the character's hit reaction, then back on its feet.
    static void hit(Combat& c, AICommand& command)
    {
        // The update has to come while the control is still in CS_HIT, or the command would not
        // see the reaction. Only the command is stepped here; physics and the control's tick do
        // not run.
        c.control()->setState(CS_HIT, false);
        command.update(kStep);
        c.control()->setState(CS_GROUND, true);
    }
    // The speed the navigate-to-target behaviour was started with; -1 without one.
    static f32 navigationSpeed(Combat& c)
    {
        // The cast also gives null for a behaviour of another type under this id, which then
        // counts as none.
        auto* follow = dynamic_cast<navToTarget*>(c.ComplexObject::firstById(kNavigateToTarget));
        return follow ? follow->speed : -1.0f;
    }
};

TEST_F(AttackCommands, StandGroundStrikesOnlyOnceHitAttackWhenApproachedAtOnce)
{
    struct Case {
        const char* name;
        s32 type;
        bool hit;
        bool attacks;
    };
    const Case cases[] = {
        {"stand ground, never hit", AICOMMAND_STAND_GROUND, false, false},
        {"stand ground, hit once", AICOMMAND_STAND_GROUND, true, true},
        {"attack when approached", AICOMMAND_ATTACK_WHEN_APPROACHED, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        // At 1.0 the player is inside the enemy's attack radius of 1.5, so a strike needs no
        // approach.
        player(0.0f, 1.0f);
        Combat& c = enemy(0.0f, 0.0f);
        AICommand& command = give(c, k.type);
        if (k.hit) {
            hit(c, command);
            command.stop();
            command.start(); // the provocation outlasts a stop and a start
        }
        EXPECT_EQ(attackStarts(c, 120).empty(), !k.attacks);
        EXPECT_FALSE(runs(c, kNavigateToTarget)) << "neither ever moves";
    }
}

TEST_F(AttackCommands, StandGroundTemporaryWaitsForAHitThenChasesAtSevenTenths)
{
    struct Case {
        const char* name;
        s32 type;
        bool hit;
        f32 speed; // of the navigation; -1: none
    };
    const Case cases[] = {
        {"temporary, never hit", AICOMMAND_STAND_GROUND_TEMPORARY, false, -1.0f},
        {"temporary, hit", AICOMMAND_STAND_GROUND_TEMPORARY, true, 0.7f},
        {"seek and destroy", AICOMMAND_SEEK_AND_DESTROY, false, 1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        player(0.0f, 6.0f);
        Combat& c = enemy(0.0f, 0.0f);
        // The fixture asks for 1 s of steering before a navigation; zero removes that wait, so the
        // behaviour can be running when it is read after 30 frames.
        c.aiStats.timeBetweenNavigations.set(0.0f);
        AICommand& command = give(c, k.type);
        const Vec3 start = c.position();
        if (k.hit)
            hit(c, command);
        run(30);
        EXPECT_NEAR(navigationSpeed(c), k.speed, 1e-5f);
        // The length is squared, so 0.01 stands for a move of 0.1. The case without navigation has
        // speed -1 and must stay within that.
        EXPECT_EQ(vec3LengthSq(c.position() - start) > 0.01f, k.speed > 0.0f);
    }
}

TEST_F(AttackCommands, SeekAndDestroyTurnsBeforeItStrikesTheTemporaryOneAtOnce)
{
    struct Case {
        const char* name;
        s32 type;
        int earliest; // the frame of the first attack
        int latest;
    };
    // A half turn takes a quarter of a second or more.
    const Case cases[] = {
        {"seek and destroy", AICOMMAND_SEEK_AND_DESTROY, 10, 40},
        {"stand ground temporary", AICOMMAND_STAND_GROUND_TEMPORARY, 1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        player(0.0f, 1.0f);
        Combat& c = enemy(0.0f, 0.0f);
        face(c, 180.0f);
        AICommand& command = give(c, k.type);
        if (k.type == AICOMMAND_STAND_GROUND_TEMPORARY) {
            hit(c, command);
            // hit() has run one update of the command, which may have changed the heading, so the
            // enemy's back is turned to the player again.
            face(c, 180.0f);
        }
        // Frames count from 1, so a window of 1 to 1 means the strike begins in the very first
        // frame.
        const std::vector<int> starts = attackStarts(c, 60);
        ASSERT_FALSE(starts.empty());
        EXPECT_GE(starts.front(), k.earliest);
        EXPECT_LE(starts.front(), k.latest);
    }
}

TEST_F(AttackCommands, AThrowerTooCloseHeadsForItsStandPointOneOnItsTargetStays)
{
    AIGeneralSettings::instance().rangedAttackMinimumDistanceFromTarget = 3.0f;
    struct Case {
        const char* name;
        f32 distance; // the thrower stands this far along +y from its target
        bool moves;
        // Compared only where moves is true.
        f32 goalY;
    };
    const Case cases[] = {
        {"closer than the minimum", 2.0f, true, -10.0f},
        {"within 1.0", 0.9f, false, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        species->isProjectile = true;
        player(0.0f, 0.0f);
        Combat& c = enemy(0.0f, k.distance);
        // The thrower is at y = 2 and its target at y = 0; the stand point expected is this range
        // of 10 past the target, 0 - 10 = -10, so it crosses to the far side.
        c.aiStats.projectileTargetRange.set(10.0f);
        auto& command = give<AICommand_Projectile_Attack>(c, AICOMMAND_PROJECTILE_ATTACK);
        command.update(kStep);
        EXPECT_EQ(command.mover.isActive(), k.moves);
        if (k.moves) {
            EXPECT_NEAR(command.mover.goal().y, k.goalY, 1e-4f) << "the stand point beyond the target";
        }
        EXPECT_FALSE(c.control()->isAttacking());
    }
}

TEST_F(AttackCommands, AThrowerShootsInRangeThenTurnsTowardThePlayerWhileItsShotRuns)
{
    AIGeneralSettings& settings = AIGeneralSettings::instance();
    settings.rangedAttackMinimumDistanceFromTarget = 3.0f;
    settings.rangedAttackAnimTurnTime = 0.3f;
    species->isProjectile = true;
    // A distance of 5 lies between the minimum of 3 and the range of 10, so the thrower can shoot
    // from where it stands.
    player(0.0f, 5.0f);
    Combat& c = enemy(0.0f, 0.0f);
    c.aiStats.projectileTargetRange.set(10.0f);
    auto& command = give<AICommand_Projectile_Attack>(c, AICOMMAND_PROJECTILE_ATTACK);
    frame();
    ASSERT_TRUE(c.control()->isAttacking());
    EXPECT_FLOAT_EQ(command.shotTurnTimer, 0.3f);
    EXPECT_FALSE(command.mover.isActive());
    // The timer still holds its full 0.3 after the frame that began the shot; these 30 steps have
    // to use it up.
    run(30);
    EXPECT_LE(command.shotTurnTimer, 0.0f);
}

TEST_F(AttackCommands, TheThrowersFacePointLeadsThePlayerWhenTheSettingsSaySo)
{
    species->isProjectile = true;
    Combat& hero = player(0.0f, 5.0f);
    Combat& c = enemy(0.0f, 0.0f);
    auto& command = give<AICommand_Projectile_Attack>(c, AICOMMAND_PROJECTILE_ATTACK);
    PhysicsFrame* frame = hero.body()->getPhysicsFrame();
    ASSERT_NE(frame, nullptr);
    struct Case {
        bool predict;
        Vec3 expected;
    };
    // The velocity (2, 0, 10) over the lead of 0.7 s, its height scaled by 0.1.
    const Case cases[] = {{false, {0.0f, 5.0f, kStanding}}, {true, {1.4f, 5.0f, kStanding + 0.7f}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.predict);
        AIGeneralSettings::instance().rangedAttackUseVelocityPrediction = k.predict;
        // Both rows get the same velocity, so the first shows that it is ignored with prediction
        // off.
        frame->velocity = {2.0f, 0.0f, 10.0f};
        command.mover.updateFacePoint();
        const Vec3 at = command.mover.facePoint();
        // With prediction, x is 0 + 2 x 0.7 = 1.4, y stays 5, and z rises by 10 x 0.1 x 0.7 = 0.7.
        EXPECT_NEAR(at.x, k.expected.x, 1e-4f);
        EXPECT_NEAR(at.y, k.expected.y, 1e-4f);
        EXPECT_NEAR(at.z, k.expected.z, 1e-4f);
    }
}

TEST_F(AttackCommands, TheMakersBuildEachTypeWithItsParameters)
{
    player(0.0f, 5.0f);
    Combat& c = enemy(0.0f, 0.0f);
    const s32 types[] = {AICOMMAND_SEEK_AND_DESTROY, AICOMMAND_STAND_GROUND, AICOMMAND_STAND_GROUND_TEMPORARY,
                         AICOMMAND_ATTACK_WHEN_APPROACHED, AICOMMAND_PROJECTILE_ATTACK};
    for (s32 type : types) {
        SCOPED_TRACE(type);
        // give() deletes the command it replaces, so this reference is good for one round only.
        auto& command =
            give<AIAttackCommand>(c, type, "{ attackInterval = 1.5, attackRandomStaggerTime = 0.25 }");
        EXPECT_EQ(command.getType(), type);
        EXPECT_FLOAT_EQ(command.attackInterval, 1.5f);
        EXPECT_FLOAT_EQ(command.attackRandomStaggerTime, 0.25f);
        // Read straight after start(), before any update, so no chase needs to be under way.
        EXPECT_EQ(command.isCharging(), type == AICOMMAND_SEEK_AND_DESTROY);
    }
}

} // namespace
