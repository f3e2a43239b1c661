#include "ai/AICommand.h"
#include "ai/AIMover.h"

// Placeholder bodies: the group attack and its slot mover are filled in next.

namespace aiCommands {
AICommand* makeGroupAttack(const LuaRef&, AIBrain&)
{
    return nullptr;
}
} // namespace aiCommands

void AISlotMover::updateGoal() {}
void AISlotMover::checkArrival() {}
