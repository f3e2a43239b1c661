// The commands that take a character away from its target: the flee command the brain runs in its
// flee slot, and hit and run, which strikes once and then backs off for a while. Both walk away
// through the retreat step: a point "moveDistance" from the target, turned further from the
// straight line away on each blocked or unreachable try, walked to with behaviour 12; a low
// obstacle on the way is jumped, and the walk ends when stuck or past the leash.
#pragma once

#include "ai/AIAttackCommand.h"
#include "ai/AIMover.h"
#include "core/Types.h"
#include "core/Vector.h"

class Combat;
class LuaRef;

// The retreat step's tuning and the direction it tries next, shared by both retreating commands.
class RetreatStep {
public:
    // "moveDistance", "maxTargetAngle", "maxTargetCheckCount" (truncated), "speed" and
    // "safeDistance" (kept squared); attempt 0.
    void readRetreatParams(const LuaRef& table);
    // One step of a live retreat of the character away from the target (nothing when not live).
    void retreatStep(Combat& character, const Combat* target, bool live);
    // Radians from the straight line away for the attempt: 0, -s, +s, -2s, +2s, ... with
    // s = maxTargetAngle / (maxTargetCheckCount / 2); always 0 with fewer than two directions.
    f32 attemptAngle(s32 tried) const;
    // No target, or the target farther than the safe distance in x and y.
    bool outsideSafeDistance(const Combat& character, const Combat* target) const;

    s32 attempt = 0; // the next direction to try
    f32 moveDistance = 10.0f;
    f32 maxTargetAngle = 80.0f; // degrees
    s32 maxTargetCheckCount = 5;
    f32 speed = 1.0f;
    f32 safeDistanceSquared = 64.0f;

private:
    // The next direction, wrapping to the first after the last.
    void nextAttempt();
};

// Type 2: walks away from the target while it is within the safe distance; the brain deletes it
// once it has escaped.
class AICommand_Flee_Target final : public AICommand, public RetreatStep {
public:
    using AICommand::AICommand;

    void readParams(const LuaRef& table) override;
    void stop() override;
    void update(f32 dt) override;
    s32 getType() const override { return AICOMMAND_FLEE_TARGET; }
    // No target, or the target farther than the safe distance in x and y.
    bool hasEscaped() override;

    bool moving = false; // the retreat step is live
};

// An attack command that can also back away through the retreat step.
class AIRetreatAttackCommand : public AIAttackCommand, public RetreatStep {
public:
    explicit AIRetreatAttackCommand(AIBrain& brain);

    // The attack base's keys, then the retreat step's.
    void readParams(const LuaRef& table) override;
    // Clears running; ends a live retreat and the mover's hold.
    void stop() override;
    // The attack base's timers, then the retreat step.
    void update(f32 dt) override;

    bool retreating = false; // the retreat step is live
    AITargetMover mover;
};

// Type 9: approaches and strikes once, retreats, and after "timeBetweenAttacks" seconds from the
// end of the strike approaches again.
class AICommand_Hit_And_Run final : public AIRetreatAttackCommand {
public:
    enum RunPhase : s32 {
        RUN_APPROACH = 0,
        RUN_STRIKING = 1,
        RUN_RETREATING = 2,
    };

    using AIRetreatAttackCommand::AIRetreatAttackCommand;

    void readParams(const LuaRef& table) override;
    // The phase and its timer from the start; no leap roll.
    void start() override;
    void update(f32 dt) override;
    s32 getType() const override { return AICOMMAND_HIT_AND_RUN; }

    s32 runPhase = RUN_APPROACH;
    f32 timeBetweenAttacks = 3.0f; // seconds
    f32 runTimer = 0.0f;

private:
    void holdStill(f32 dt);
    void chase(f32 dt);
};
