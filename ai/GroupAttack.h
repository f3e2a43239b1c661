// The group attack: several enemies fight their target in turns. Each takes a slot on the ring
// round the target (AttackSlotCoordinator), walks there round the ring, waits until the ring's
// order and timing let it go, runs in, strikes once and goes back to its slot.
#pragma once

#include "ai/AIAttackCommand.h"
#include "ai/AIMover.h"

class AttackSlotCoordinator;

class AICommand_Group_Attack final : public AIAttackCommand {
public:
    enum GroupPhase : s32 {
        GROUP_TO_SLOT = 0,
        GROUP_WAITING = 1,
        GROUP_RUNNING_IN = 2,
        GROUP_ATTACKING = 3,
    };

    explicit AICommand_Group_Attack(AIBrain& brain) : AIAttackCommand(brain), mover(brain, 1.0f) {}

    // Running, the mover active, back to the way to the slot.
    void start() override;
    // Only the running flag: the mover and the slot claim stay as they are.
    void stop() override;
    void update(f32 dt) override;
    // While running in: the character whose ring holds this one's slot, leashed; the base's
    // otherwise, and also while running in without a claim (the leash has released it).
    void getTargetPosition(Vec3& out) override;
    s32 getType() const override { return AICOMMAND_GROUP_ATTACK; }

    AISlotMover mover;
    s32 groupPhase = GROUP_TO_SLOT;

private:
    void waitingStep(Combat* target);
    void runInStep(Combat* target);
    // The slot's ready mark, once the character holds one.
    void markReady();
};

// The attack slots of a character; null when it has none of this kind.
AttackSlotCoordinator* attackSlotsOf(Combat* character);
// The leash round the character's home point: its "doNotGoFurtherThan" R is above 0 and the point
// lies more than R from home (3D).
bool beyondLeash(const Combat& character, const Vec3& point);
