/*
 * Drives one attacker through a cycle of four phases and keeps it in step with the ring round its
 * target. Each update runs the phase step first, then the mover, then writes the ready mark that
 * the ring reads when it passes the turn on. AISlotMover claims the slot and sets the walking
 * goal, while waitingStep checks the ring's turn and clock and reports the start. With attacksAI
 * set, the claim is dropped and the wait for a turn is skipped.
 */
#include "ai/GroupAttack.h"

#include "ai/AIBrain.h"
#include "ai/AttackSlotCoordinator.h"
#include "combat/Combat.h"
#include "combat/CombatControl.h"

namespace {

constexpr s32 kMoveToDestinationBehavior = 12;
constexpr f32 kSlotArrivalSq = 0.25f; // within 0.5 of the slot's own point
constexpr f32 kRunInSpeed = 1.0f;

f32 distanceSqXY(const Vec3& a, const Vec3& b)
{
    const f32 dx = a.x - b.x;
    const f32 dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

AttackSlotCoordinator* attackSlotsOf(Combat* character)
{
    // The cast gives null for another kind of attack slots, so callers must test the result.
    return character ? dynamic_cast<AttackSlotCoordinator*>(character->attackSlots.get()) : nullptr;
}

bool beyondLeash(const Combat& character, const Vec3& point)
{
    const f32 r = character.aiStats.doNotGoFurtherThan.get();
    return r > 0.0f && vec3LengthSq(point - character.homePoint) > r * r;
}

namespace aiCommands {
AICommand* makeGroupAttack(const LuaRef& table, AIBrain& brain)
{
    auto* command = new AICommand_Group_Attack(brain);
    command->readParams(table);
    return command;
}
} // namespace aiCommands

void AICommand_Group_Attack::start()
{
    running = true;
    mover.activate();
    groupPhase = GROUP_TO_SLOT;
}

void AICommand_Group_Attack::stop()
{
    running = false;
}

void AICommand_Group_Attack::getTargetPosition(Vec3& out)
{
    const Combat* claimOwner = owner().attackSlotOwner;
    if (groupPhase != GROUP_RUNNING_IN || !claimOwner) {
        AIAttackCommand::getTargetPosition(out);
        return;
    }
    out = claimOwner->position();
    if (beyondLeash(owner(), out))
        out = owner().homePoint;
}

void AICommand_Group_Attack::update(f32 dt)
{
    updateTimers(dt);
    if (!Combat::findPlayerCombat())
        return;
    Combat& self = owner();
    Combat* target = brain->getTarget();
    const bool attacksAI = brain->attacksAI != 0;
    if (attacksAI) {
        AttackSlotCoordinator::releaseClaim(self);
        if (self.attackSlots)
            self.attackSlots->step(dt);
    }

    CombatControl* control = self.control();
    switch (groupPhase) {
    case GROUP_TO_SLOT:
        if (mover.isDone())
            groupPhase = GROUP_WAITING;
        break;
    case GROUP_WAITING:
        waitingStep(target);
        break;
    case GROUP_RUNNING_IN:
        runInStep(target);
        break;
    case GROUP_ATTACKING:
        // The strike is over. Until the leader mark is cleared, advance would pass this character
        // over.
        if (!control || !control->isAttacking()) {
            if (AttackSlotCoordinator* ring = attackSlotsOf(target))
                ring->clearLeader(self);
            groupPhase = GROUP_TO_SLOT;
        }
        break;
    default:
        break;
    }

    if (control && control->isAttacking())
        mover.deactivate();
    else
        mover.activate();
    mover.update(dt);

    // Without a claim there is no slot to mark, so this returns before markReady.
    if (target && beyondLeash(self, target->position())) {
        AttackSlotCoordinator::releaseClaim(self);
        return;
    }
    if (!attacksAI)
        markReady();
}

void AICommand_Group_Attack::markReady()
{
    Combat& self = owner();
    AttackSlotCoordinator* ring = attackSlotsOf(self.attackSlotOwner);
    const s32 slot = self.attackSlotIndex;
    if (!ring || slot < 0)
        return;
    // Waiting only sets the mark. In the other phases setReady clears it and also passes the turn
    // on if it was this slot's, so a character still walking does not hold up the rest.
    if (groupPhase == GROUP_WAITING)
        ring->slots[slot].ready = 1;
    else
        ring->setReady(slot, 0);
}

void AICommand_Group_Attack::waitingStep(Combat* target)
{
    if (!mover.isDone())
        groupPhase = GROUP_TO_SLOT;
    if (brain->attacksAI) {
        groupPhase = GROUP_RUNNING_IN;
        return;
    }
    Combat& self = owner();
    AttackSlotCoordinator* ring = attackSlotsOf(target);
    const s32 slot = self.attackSlotIndex;
    if (!ring || !self.attackSlotOwner || slot < 0)
        return;
    // With a delay of 1.5 seconds, the character whose turn it is may go after 1.5 and the others
    // after 3.
    const f32 delay = ring->staggerDelay();
    // Out of turn, a character may still go once twice the delay has passed without a start.
    if (!ring->isCurrentSlot(slot) && !(ring->sinceLastStart > 2.0f * delay))
        return;
    if (delay != 0.0f && !(ring->sinceLastStart > delay))
        return;
    // Restarts the ring's clock at once, so characters updated later in the same frame are
    // measured against the new start.
    ring->startAttacker(slot);
    groupPhase = GROUP_RUNNING_IN;
}

void AICommand_Group_Attack::runInStep(Combat* target)
{
    if (!target)
        return;
    Combat& self = owner();
    const Vec3 at = target->position();
    const f32 r = self.aiStats.attackRadius.get();
    if (distanceSqXY(self.position(), at) < r * r) {
        if (!inAttackRange())
            return;
        if (self.runsBehavior(kMoveToDestinationBehavior))
            self.stopMovement();
        // A failed try leaves the phase as it is, so the next update tries again.
        if (tryAttack()) {
            groupPhase = GROUP_ATTACKING;
            self.stopMovement();
        }
        return;
    }
    CombatControl* control = self.control();
    if (control && control->canMove()) {
        control->moveToward(at);
        control->setMoveSpeed(kRunInSpeed, false);
        return;
    }
    self.stopMovement();
    groupPhase = GROUP_TO_SLOT;
}

void AISlotMover::updateGoal()
{
    Combat* target = brain->getTarget();
    if (!target)
        return;
    Combat& self = owner();
    AttackSlotCoordinator* ring = attackSlotsOf(target);
    s32 slot = -1;
    if (ring) {
        // The choice is made afresh on each call, so the slot can change as the character or the
        // ring moves. Claiming also clears the ready mark, which markReady sets again while the
        // character waits.
        slot = ring->chooseSlot(self);
        ring->claim(self, slot);
    }
    // The claim made above is not undone here; the command's update releases it under the same
    // test.
    if (beyondLeash(self, target->position())) {
        goal_ = slotPoint = self.homePoint;
        return;
    }
    if (slot >= 0) {
        // The goal may be a point on the way round the ring, while slotPoint is the slot itself.
        // Arrival is measured against slotPoint, so reaching a point on the way does not count.
        slotPoint = ring->slotPoint(slot, ring->radius);
        goal_ = ring->route(self, slot);
        return;
    }
    // Reached when the target has no ring or other characters hold all five slots.
    goal_ = slotPoint = target->position();
}

void AISlotMover::checkArrival()
{
    arrived = distanceSqXY(owner().position(), slotPoint) < kSlotArrivalSq;
}
