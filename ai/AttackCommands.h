// The five see-player attack commands on the attack base: seek and destroy (chases, leaps,
// strikes once facing), stand ground (strikes back only once hit), stand ground temporary (still
// until hit, then chases at 0.7 of its speed), attack when approached (strikes whoever comes into
// range) and the projectile attack (keeps to its range beyond the target and shoots).
#pragma once

#include "ai/AIAttackCommand.h"
#include "ai/AIMover.h"

class LuaRef;

class AICommand_Seek_And_Destroy final : public AIAttackCommand {
public:
    AICommand_Seek_And_Destroy(const LuaRef& table, AIBrain& brain);
    void stop() override;
    void update(f32 dt) override;
    s32 getType() const override { return AICOMMAND_SEEK_AND_DESTROY; }
    bool isCharging() const override { return true; }

    AITargetMover mover;
};

class AICommand_Stand_Ground final : public AIAttackCommand {
public:
    AICommand_Stand_Ground(const LuaRef& table, AIBrain& brain);
    void start() override { AICommand::start(); } // never leaps
    void update(f32 dt) override;
    s32 getType() const override { return AICOMMAND_STAND_GROUND; }

    bool provoked = false; // hit once; for good
};

class AICommand_Stand_Ground_Temporary final : public AIAttackCommand {
public:
    AICommand_Stand_Ground_Temporary(const LuaRef& table, AIBrain& brain);
    void stop() override;
    void update(f32 dt) override;
    s32 getType() const override { return AICOMMAND_STAND_GROUND_TEMPORARY; }

    AITargetMover mover;
    bool provoked = false; // hit once; for good
};

class AICommand_Attack_When_Approached final : public AIAttackCommand {
public:
    AICommand_Attack_When_Approached(const LuaRef& table, AIBrain& brain);
    void start() override { AICommand::start(); } // never leaps
    void update(f32 dt) override;
    s32 getType() const override { return AICOMMAND_ATTACK_WHEN_APPROACHED; }
};

// The thrower's mover: it faces the player, led by the player's velocity when the settings say so.
class AIProjectileMover final : public AITargetMover {
public:
    using AITargetMover::AITargetMover;
    void updateFacePoint() override;
};

class AICommand_Projectile_Attack final : public AIAttackCommand {
public:
    AICommand_Projectile_Attack(const LuaRef& table, AIBrain& brain);
    void stop() override;
    void update(f32 dt) override;
    s32 getType() const override { return AICOMMAND_PROJECTILE_ATTACK; }

    AIProjectileMover mover;
    f32 shotTurnTimer = 0.0f; // seconds of turning toward the face point after a shot
};
