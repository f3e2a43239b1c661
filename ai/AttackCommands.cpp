/*
 * Decides, frame by frame, whether an attacking character strikes, leaps, turns, chases or stands.
 * Each update runs the base class's step or timers first, gives up without a player or a control,
 * and then picks one action. The commands with a mover pass it the outcome through chase or
 * holdStill, and their stop deactivates it, which also ends a navigation it began. The two without
 * a mover only try to strike.
 */
#include "ai/AttackCommands.h"

#include "ai/AIBrain.h"
#include "ai/stats/AIStats.h"
#include "body/Critter.h"
#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "combat/CombatState.h"
#include "physics/PhysicsFrame.h"

namespace {

constexpr f32 kFullSpeed = 1.0f;
// A factor on the character's own speedScale: a scale of 2 chases at 1.4.
constexpr f32 kTemporarySpeed = 0.7f;
constexpr f32 kTurnToStrike = 400.0f;
constexpr f32 kCloseEnoughSq = 1.0f; // a thrower this near its target stays where it is
constexpr f32 kAimLead = 0.7f;       // seconds: the aim lead of a full-range shot
constexpr f32 kVerticalLead = 0.1f;

bool wasHit(const CombatControl& control)
{
    const s32 state = control.getEffectiveState();
    return state == CS_HIT || state == CS_AIRHIT;
}

// The chasers' first two steps: while an attack runs, or once a leap starts (the next one rolled
// at once), the mover holds still. True when one of them took the frame.
bool attackingOrLeaping(AIAttackCommand& command, const CombatControl& control, AIMover& mover, f32 dt)
{
    // Tested first, so no leap is tried while an attack is still running.
    if (control.isAttacking()) {
        mover.holdStill(dt);
        return true;
    }
    if (command.tryLeap()) {
        command.rollLeap();
        mover.holdStill(dt);
        return true;
    }
    return false;
}

bool facesItsTarget(AIMover& mover)
{
    // The mover refreshes its facing only in an update while active, and holdStill leaves it
    // inactive, so it is done by hand here. The point comes first because checkFacing measures
    // against it.
    mover.updateFacePoint();
    mover.checkFacing();
    return mover.isFacing();
}

} // namespace

// ---- seek and destroy ----

AICommand_Seek_And_Destroy::AICommand_Seek_And_Destroy(const LuaRef& table, AIBrain& brain)
    : AIAttackCommand(brain), mover(brain, kFullSpeed)
{
    readParams(table);
}

void AICommand_Seek_And_Destroy::stop()
{
    running = false;
    mover.deactivate();
}

void AICommand_Seek_And_Destroy::update(f32 dt)
{
    AIAttackCommand::update(dt);
    CombatControl* control = owner().control();
    if (!Combat::findPlayerCombat() || !control)
        return;
    if (attackingOrLeaping(*this, *control, mover, dt))
        return;
    // In range the order is turn, then strike. If the character faces its target but tryAttack
    // refuses, it goes on chasing instead of waiting.
    if (inAttackRange()) {
        if (!facesItsTarget(mover)) {
            control->steerTowardIfFree(targetPoint(), kTurnToStrike);
            mover.holdStill(dt);
        } else if (tryAttack()) {
            rollLeap();
            mover.holdStill(dt);
        } else {
            mover.chase(dt);
        }
    } else {
        mover.chase(dt);
    }
}

// ---- stand ground ----

AICommand_Stand_Ground::AICommand_Stand_Ground(const LuaRef& table, AIBrain& brain) : AIAttackCommand(brain)
{
    readParams(table);
}

void AICommand_Stand_Ground::update(f32 dt)
{
    updateTimers(dt);
    const CombatControl* control = owner().control();
    if (!Combat::findPlayerCombat() || !control)
        return;
    // The flag is set before the range test, so the character can strike back in the very frame in
    // which the hit is seen.
    if (wasHit(*control))
        provoked = true;
    if (provoked && inAttackRange())
        tryAttack();
}

// ---- stand ground temporary ----

AICommand_Stand_Ground_Temporary::AICommand_Stand_Ground_Temporary(const LuaRef& table, AIBrain& brain)
    : AIAttackCommand(brain), mover(brain, kTemporarySpeed)
{
    readParams(table);
}

void AICommand_Stand_Ground_Temporary::stop()
{
    running = false;
    mover.deactivate();
}

void AICommand_Stand_Ground_Temporary::update(f32 dt)
{
    AIAttackCommand::update(dt);
    const CombatControl* control = owner().control();
    if (!Combat::findPlayerCombat() || !control)
        return;
    if (wasHit(*control))
        provoked = true;
    // Returning here also keeps it from leaping or striking before the first hit.
    if (!provoked) {
        mover.holdStill(dt);
        return;
    }
    // No facing test before the strike: once provoked it attacks as soon as it is in range.
    if (control->isAttacking() || tryLeap() || (inAttackRange() && tryAttack()))
        mover.holdStill(dt);
    else
        mover.chase(dt);
}

// ---- attack when approached ----

AICommand_Attack_When_Approached::AICommand_Attack_When_Approached(const LuaRef& table, AIBrain& brain)
    : AIAttackCommand(brain)
{
    readParams(table);
}

void AICommand_Attack_When_Approached::update(f32 dt)
{
    updateTimers(dt);
    if (!Combat::findPlayerCombat() || !owner().control())
        return;
    // The result is not needed: with no mover there is nothing to hold or send after the target.
    if (inAttackRange())
        tryAttack();
}

// ---- projectile attack ----

void AIProjectileMover::updateFacePoint()
{
    // Aims at the player directly, where the base mover asks the active command for its target
    // position. Without a player the last point stays.
    const Combat* player = Combat::findPlayerCombat();
    if (!player)
        return;
    facePoint_ = player->position();
    if (!AIGeneralSettings::instance().rangedAttackUseVelocityPrediction)
        return;
    const Critter* body = player->body();
    if (const PhysicsFrame* frame = body ? body->getPhysicsFrame() : nullptr) {
        const Vec3 v = frame->velocity;
        // The lead is velocity times 0.7, with z first cut to a tenth: a velocity of (10, 0, 10)
        // moves the point by (7, 0, 0.7).
        facePoint_ = facePoint_ + Vec3{v.x, v.y, v.z * kVerticalLead} * kAimLead;
    }
}

AICommand_Projectile_Attack::AICommand_Projectile_Attack(const LuaRef& table, AIBrain& brain)
    : AIAttackCommand(brain), mover(brain, kFullSpeed)
{
    readParams(table);
}

void AICommand_Projectile_Attack::stop()
{
    running = false;
    mover.deactivate();
}

void AICommand_Projectile_Attack::update(f32 dt)
{
    AIAttackCommand::update(dt);
    Combat& self = owner();
    CombatControl* control = self.control();
    if (!Combat::findPlayerCombat() || !control)
        return;
    // Has to run before attackingOrLeaping, which returns for as long as the attack lasts; after
    // it, the shooter would never turn during its shot. The timer runs down whether or not an
    // attack is running, and the face point is refreshed here because the mover is held still.
    if (shotTurnTimer > 0.0f) {
        shotTurnTimer -= dt;
        if (control->isAttacking()) {
            mover.updateFacePoint();
            control->moveTowardWithTurnRate(mover.facePoint(), kTurnToStrike);
        }
    }
    if (attackingOrLeaping(*this, *control, mover, dt))
        return;
    if (inAttackRange()) {
        if (facesItsTarget(mover)) {
            if (tryAttack()) {
                rollLeap();
                // Only a shot that started opens the turning time, and each new one sets it
                // afresh.
                shotTurnTimer = AIGeneralSettings::instance().rangedAttackAnimTurnTime;
            }
        } else {
            control->steerTowardIfFree(targetPoint(), kTurnToStrike);
        }
        // Unlike seek and destroy, a thrower in range stays put even when tryAttack refuses.
        mover.holdStill(dt);
    } else {
        const Combat* target = brain->getTarget();
        // Both sides are squared: at 0.5 away, 0.25 is not above 1 and it stays; at 3 away, 9 is
        // and it chases. Without a target it stays too.
        if (target && vec3LengthSq(target->position() - self.position()) > kCloseEnoughSq)
            mover.chase(dt);
        else
            mover.holdStill(dt);
    }
}

// ---- makers ----

namespace aiCommands {
// The brain must outlive the command made here: the mover keeps a pointer to it, and its
// destructor may still reach the character through it to end a navigation.
AICommand* makeSeekAndDestroy(const LuaRef& table, AIBrain& brain)
{
    return new AICommand_Seek_And_Destroy(table, brain);
}
AICommand* makeStandGround(const LuaRef& table, AIBrain& brain)
{
    return new AICommand_Stand_Ground(table, brain);
}
AICommand* makeStandGroundTemporary(const LuaRef& table, AIBrain& brain)
{
    return new AICommand_Stand_Ground_Temporary(table, brain);
}
AICommand* makeAttackWhenApproached(const LuaRef& table, AIBrain& brain)
{
    return new AICommand_Attack_When_Approached(table, brain);
}
AICommand* makeProjectileAttack(const LuaRef& table, AIBrain& brain)
{
    return new AICommand_Projectile_Attack(table, brain);
}
} // namespace aiCommands
