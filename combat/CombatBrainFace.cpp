/*
 * Keeps two maker functions, both null until setMakers installs them, and calls them on request
 * for a character's brain and attack slots.
 */
#include "combat/CombatBrainFace.h"

namespace combatBrainHost {
namespace {
MakeBrainFn brainMaker = nullptr;
MakeAttackSlotsFn slotsMaker = nullptr;
} // namespace

// Replaces both makers together; a null argument unsets that one.
void setMakers(MakeBrainFn brain, MakeAttackSlotsFn slots)
{
    brainMaker = brain;
    slotsMaker = slots;
}
MakeBrainFn makeBrainQuery()
{
    return brainMaker;
}
MakeAttackSlotsFn makeAttackSlotsQuery()
{
    return slotsMaker;
}
CombatBrain* makeBrain(Combat& owner)
{
    return brainMaker ? brainMaker(owner) : nullptr;
}
CombatAttackSlots* makeAttackSlots(Combat& owner)
{
    return slotsMaker ? slotsMaker(owner) : nullptr;
}
} // namespace combatBrainHost
