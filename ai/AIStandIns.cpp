/*
 * Keeps the control driver running on an active character and books attack slots around an owner.
 * A booking is stored at both ends, in the coordinator's array and in the character's
 * attackSlotOwner and attackSlotIndex, so claim, release and the destructor change the two
 * together.
 */
#include "ai/AIStandIns.h"

#include "combat/Combat.h"

namespace aiStandIns {

void AIBrain::startDriver()
{
    // An active brain comes here on each update, so the test prevents a second start while the
    // driver runs.
    if (!owner.ComplexObject::contains(kControlDriverBehavior))
        owner.ComplexObject::startById(kControlDriverBehavior);
}

void AIBrain::update(f32)
{
    if (active)
        startDriver();
}

void AIBrain::setActive(bool on)
{
    active = on;
    if (on)
        startDriver();
    else if (owner.controlMode() == kControlModePlayer)
        owner.ComplexObject::killById(kControlDriverBehavior); // the player's translator steps it
    // A character that dies keeps its driver: its dead state still runs to its removal.
}

fw::GameObjectBase* AIBrain::target()
{
    Combat* player = Combat::findPlayerCombat();
    return player ? player->gameObject() : nullptr;
}

AttackSlotCoordinator::~AttackSlotCoordinator()
{
    for (Combat*& held : slots) {
        if (held && held->attackSlotOwner == &owner) {
            held->attackSlotOwner = nullptr;
            held->attackSlotIndex = -1;
        }
        held = nullptr;
    }
}

void AttackSlotCoordinator::release(s32 index)
{
    if (index < 0 || index >= kSlotCount || !slots[index])
        return;
    Combat* held = slots[index];
    // The character's fields are cleared only if they still name this owner; a booking with
    // another one stays intact.
    if (held->attackSlotOwner == &owner) {
        held->attackSlotOwner = nullptr;
        held->attackSlotIndex = -1;
    }
    slots[index] = nullptr;
    --claimed;
}

s32 AttackSlotCoordinator::claim(Combat& character)
{
    // Tests for any owner, not just this one, so a character holds one slot at a time across
    // coordinators.
    if (character.attackSlotOwner)
        return -1;
    for (s32 i = 0; i < kSlotCount; ++i) {
        if (slots[i])
            continue;
        slots[i] = &character;
        ++claimed;
        character.attackSlotOwner = &owner;
        character.attackSlotIndex = i;
        return i;
    }
    return -1;
}

CombatBrain* makeBrain(Combat& owner)
{
    return new AIBrain(owner);
}

CombatAttackSlots* makeAttackSlots(Combat& owner)
{
    return new AttackSlotCoordinator(owner);
}

void install()
{
    combatBrainHost::setMakers(makeBrain, makeAttackSlots);
}

} // namespace aiStandIns
