/*
 * Drives characters away from a target through one shared step, RetreatStep, which two kinds of
 * command inherit and call from update with a flag that says whether the retreat is live. While
 * behaviour 12 runs, the step only watches the walk; otherwise it tries a single direction per
 * call and moves to the next when that fails. The flee command sets its flag by distance, hit and
 * run by a phase that goes from approach to strike to retreat and back. Both run the step before
 * changing the flag, so a retreat begun in one update takes its first step in the next.
 */
#include "ai/RetreatCommands.h"

#include "ai/AIBrain.h"
#include "ai/MovementCommands.h"
#include "ai/stats/AIStats.h"
#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "combat/CombatState.h"
#include "core/Quat.h"
#include "core/Truncate.h"
#include "gameobject/behavior/MoveToPoint.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "script/LuaRef.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr u32 kRayFilter = 0x2010;
constexpr f32 kDestinationShare = 0.9f; // of the clear ray's length
constexpr f32 kFeetDrop = 0.3f;         // the obstacle probe's height below the centre
constexpr f32 kStuckSpeedSq = 0.001f;
constexpr f32 kDegreesToRadians = 3.14159265358979f / 180.0f;

bool rayHits(const Vec3& from, const Vec3& to)
{
    const PhysicsWorld* world = currentPhysicsWorld();
    RayHit hit{};
    return world && world->castRay(from, to, kRayFilter, nullptr, hit);
}

f32 distanceSqXY(const Vec3& a, const Vec3& b)
{
    const f32 dx = a.x - b.x;
    const f32 dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Outside the leash round the home point; a leash of 0 leaves the character outside it anywhere but
// at home itself.
bool beyondLeash(const Combat& character)
{
    const f32 leash = character.aiStats.doNotGoFurtherThan.get();
    return character.distSqToStoredPoint() > leash * leash;
}

// A body standing on ground is handed one step of its fall every frame, so there only its motion
// along the ground counts; in the air the fall is motion too.
f32 movingSpeedSq(const PhysicsFrame& frame)
{
    const Vec3 v = frame.getVelocity();
    return frame.onGround != 0 ? v.x * v.x + v.y * v.y : vec3LengthSq(v);
}

// While behaviour 12 walks the character: a low obstacle right ahead on the mesh is jumped; a walk
// that jumps nothing and no longer moves the body is ended, on the ground as in the air.
void watchWalk(Combat& character)
{
    CombatControl* control = character.control();
    const Critter* body = character.body();
    const PhysicsFrame* frame = body ? body->getPhysicsFrame() : nullptr;
    const bool grounded = control && control->getEffectiveState() != CS_AIR;
    if (character.currentTriangle() && grounded) {
        Vec3 forward{};
        quatAxisY(forward, character.gameObject()->getOrientation());
        const Vec3 feet = character.position() - Vec3{0.0f, 0.0f, kFeetDrop};
        // The axis is one unit long, so the probe looks one unit ahead. Returning after a jump
        // skips the stuck test, which could otherwise end the walk of a body that the obstacle has
        // already brought to rest.
        if (rayHits(feet, feet + forward) && control->tryJumpIfAllowed())
            return;
    }
    // The limit is on the squared speed, so it stands for about 0.032. A character without a
    // physics frame is not judged stuck.
    if (frame && movingSpeedSq(*frame) < kStuckSpeedSq)
        character.stopMovement();
}

} // namespace

// ---- the retreat step ----

void RetreatStep::readRetreatParams(const LuaRef& table)
{
    moveDistance = table.getFloat("moveDistance", 10.0f);
    maxTargetAngle = table.getFloat("maxTargetAngle", 80.0f);
    maxTargetCheckCount = truncateToS32(table.getFloat("maxTargetCheckCount", 5.0f));
    speed = table.getFloat("speed", 1.0f);
    const f32 safeDistance = table.getFloat("safeDistance", 8.0f);
    safeDistanceSquared = safeDistance * safeDistance;
    attempt = 0;
}

f32 RetreatStep::attemptAngle(s32 tried) const
{
    // Fewer than two directions leave no step between them: straight away only.
    const s32 halfCount = maxTargetCheckCount / 2;
    if (halfCount <= 0)
        return 0.0f;
    // The integer division pairs the tries, and odd ones turn the negative way. With 5 directions
    // and 80 degrees halfCount is 2 and the step 40 degrees, so tries 0 to 4 give 0, -40, 40, -80
    // and 80. An even count leaves out the last positive turn: 4 directions end at -80.
    const f32 angle = f32((tried + 1) / 2) * maxTargetAngle * kDegreesToRadians / f32(halfCount);
    return tried % 2 != 0 ? -angle : angle;
}

void RetreatStep::nextAttempt()
{
    attempt += 1;
    if (attempt >= maxTargetCheckCount)
        attempt = 0;
}

bool RetreatStep::outsideSafeDistance(const Combat& character, const Combat* target) const
{
    // Height is left out, and a target at exactly the safe distance is still too close.
    return !target || distanceSqXY(character.position(), target->position()) > safeDistanceSquared;
}

// Past the leash a running walk is stopped and no new one is started. Each call tries at most one
// direction, which spreads the rays and path searches of a hard retreat over several updates.
void RetreatStep::retreatStep(Combat& character, const Combat* target, bool live)
{
    if (!live)
        return;
    const bool beyond = beyondLeash(character);
    if (character.runsBehavior(MoveToPoint::kBehaviorId)) {
        if (beyond)
            character.stopMovement();
        watchWalk(character);
        // A walk was found, so the search after it begins again with the line straight away.
        attempt = 0;
        return;
    }
    const CombatControl* control = character.control();
    // Without a target there is nothing to walk away from.
    if (beyond || !control || !control->canMove() || !target)
        return;

    const Vec3 position = character.position();
    Vec3 away = position - target->position();
    const f32 length = std::sqrt(vec3LengthSq(away));
    // The length is measured from the character, not from the target: with a target 4 away and a
    // moveDistance of 10 the factor is 2.5 and the end lies 10 further on. A target at the same
    // position leaves a zero vector instead of a division by zero.
    if (length > 0.0f)
        away = away * (moveDistance / length);
    const f32 angle = attemptAngle(attempt);
    if (std::fabs(angle) >= FLT_MIN) {
        // A rotation about z, built from half the angle: for -40 degrees, z is sin(-20) = -0.342
        // and w is cos(-20) = 0.940.
        const Quat turn = {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
        Vec3 turned{};
        quatRotateVector(turned, turn, away);
        away = turned;
    }
    const Vec3 end = position + away;
    const Vec3 destination = position + away * kDestinationShare;
    // The ray goes first, so a blocked direction costs no path search. It covers the full distance
    // while the walk stops at nine tenths of it, which leaves a margin before anything just beyond
    // the end.
    if (rayHits(position, end) || !character.ComplexObject::computePath(nullptr, destination)) {
        nextAttempt();
        return;
    }
    // The same direction stays first for the next retreat.
    aiCommands::startWalk(character, MoveToPoint::kBehaviorId, destination,
                          character.aiStats.speedScale.get() * speed);
}

// ---- flee ----

void AICommand_Flee_Target::readParams(const LuaRef& table)
{
    AICommand::readParams(table);
    readRetreatParams(table);
    moving = false;
}

void AICommand_Flee_Target::stop()
{
    running = false;
    // Movement is stopped only when this command's own retreat is live, so a stop at another time
    // leaves the character's movement alone.
    if (moving) {
        owner().stopMovement();
        moving = false;
    }
}

bool AICommand_Flee_Target::hasEscaped()
{
    return outsideSafeDistance(owner(), brain->getTarget());
}

void AICommand_Flee_Target::update(f32)
{
    // Runs before the player test, so a live retreat goes on being watched even when no player is
    // found.
    retreatStep(owner(), brain->getTarget(), moving);
    if (!Combat::findPlayerCombat())
        return;
    if (hasEscaped()) {
        if (moving) {
            owner().stopMovement();
            moving = false;
        }
        // Coming back within the safe distance makes the retreat live again, with its tries from
        // the start.
        return;
    }
    if (!moving) {
        attempt = 0;
        moving = true;
    }
}

// ---- the retreat attack ----

AIRetreatAttackCommand::AIRetreatAttackCommand(AIBrain& brain) : AIAttackCommand(brain), mover(brain, 1.0f) {}

void AIRetreatAttackCommand::readParams(const LuaRef& table)
{
    AIAttackCommand::readParams(table);
    readRetreatParams(table);
    retreating = false;
}

void AIRetreatAttackCommand::stop()
{
    running = false;
    if (retreating) {
        owner().stopMovement();
        retreating = false;
    }
    mover.deactivate();
}

void AIRetreatAttackCommand::update(f32 dt)
{
    updateTimers(dt);
    retreatStep(owner(), brain->getTarget(), retreating);
}

// ---- hit and run ----

void AICommand_Hit_And_Run::readParams(const LuaRef& table)
{
    AIRetreatAttackCommand::readParams(table);
    timeBetweenAttacks = table.getFloat("timeBetweenAttacks", 3.0f);
}

void AICommand_Hit_And_Run::start()
{
    running = true;
    runPhase = RUN_APPROACH;
    runTimer = 0.0f;
}

void AICommand_Hit_And_Run::holdStill(f32 dt)
{
    mover.deactivate();
    mover.update(dt);
}

void AICommand_Hit_And_Run::chase(f32 dt)
{
    mover.activate();
    mover.update(dt);
}

void AICommand_Hit_And_Run::update(f32 dt)
{
    // The timers and the retreat go on without a player; only the phases below stand still.
    AIRetreatAttackCommand::update(dt);
    if (!Combat::findPlayerCombat())
        return;
    const CombatControl* control = owner().control();
    // Read before tryAttack, so a strike begun in this update is first looked at in the next one,
    // under RUN_STRIKING.
    const bool attacking = control && control->isAttacking();
    switch (runPhase) {
    case RUN_APPROACH:
        if (attacking) {
            holdStill(dt);
        } else if (inAttackRange() && tryAttack()) {
            runPhase = RUN_STRIKING;
            holdStill(dt);
        } else {
            chase(dt);
        }
        break;
    case RUN_STRIKING:
        // The end of the attack is the only way out of this phase, and a missing control counts as
        // not attacking.
        if (!attacking) {
            if (!retreating) {
                attempt = 0;
                retreating = true;
            }
            runPhase = RUN_RETREATING;
        }
        break;
    case RUN_RETREATING:
        runTimer += dt;
        // Time alone ends the retreat, however far the character has got. The limit must be
        // exceeded: with 3 seconds and updates of 0.5, the sixth brings the timer to 3.0 and the
        // seventh starts the new approach.
        if (runTimer > timeBetweenAttacks) {
            runTimer = 0.0f;
            runPhase = RUN_APPROACH;
            if (retreating) {
                owner().stopMovement();
                retreating = false;
            }
        }
        break;
    default:
        break;
    }
}

namespace aiCommands {

AICommand* makeFleeTarget(const LuaRef& table, AIBrain& brain)
{
    return makeCommand<AICommand_Flee_Target>(table, brain);
}

AICommand* makeHitAndRun(const LuaRef& table, AIBrain& brain)
{
    return makeCommand<AICommand_Hit_And_Run>(table, brain);
}

} // namespace aiCommands
