// The base of every attack command: when the character may strike (the cool-down, a random
// stagger, range and facing), the attack press, the leap attacks ("attack_leap_antic",
// "superjump_antic"), the turn toward the target after a leap or a shot, and the special guard of
// shield carriers. For projectile throwers the target position becomes a stand point at range.
#pragma once

#include "ai/AICommand.h"

class AIAttackCommand : public AICommand {
public:
    using AICommand::AICommand;

    // The statistic overrides, then "attackInterval" and "attackRandomStaggerTime", the thrower
    // flag and range; the attack phase 2 (no stagger before the first attack).
    void readParams(const LuaRef& table) override;
    // The brain's one-shot leap, else a leap roll.
    void start() override;
    // The timers, then the turn toward the target while the turn timer runs.
    void update(f32 dt) override;
    // A thrower's stand point beyond its target, at its range; then the leash.
    void getTargetPosition(Vec3& out) override;

    virtual bool isCharging() const { return false; }
    virtual bool inAttackRange();
    // Steers at the target, passes the stagger and presses the attack; true when it started.
    virtual bool tryAttack();

    void rollLeap();
    // The cool-down and stagger countdowns, then the special guard.
    void updateTimers(f32 dt);
    bool tryLeap();
    void specialGuard();
    // The command's target position (getTargetPosition), the own position without a target.
    Vec3 targetPoint();

    s32 attackPhase = 2;
    f32 cooldown = 0.0f;
    f32 stagger = 0.0f;
    f32 attackInterval = 0.0f;
    f32 attackRandomStaggerTime = 0.0f;
    bool isProjectile = false;
    f32 range = 5.0f;
    f32 turnTimer = 0.0f;
    bool leap = false;
};

// The leap start's outcome, in the order its tests run.
enum LeapStatus : s32 {
    LEAP_STARTED = 0,
    LEAP_NOT_ACCEPTED = 1,
    LEAP_TOO_CLOSE = 2,
    LEAP_NO_DATA = 3,
    LEAP_NOT_FACING = 4,
    LEAP_REFUSED = 5,
    LEAP_TOO_FAR = 6,
    LEAP_UNTRIED = 7,
    LEAP_CROWDED = 8,
};

class Combat;
bool startLeap(Combat& character, Combat& target, f32 distSq, s32& status);
