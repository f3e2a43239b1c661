#include "ai/AttackSlotCoordinator.h"

// Placeholder bodies: the coordinator is filled in next.

AttackSlotCoordinator::AttackSlotCoordinator(Combat& owner) : owner(&owner) {}
AttackSlotCoordinator::~AttackSlotCoordinator() = default;
void AttackSlotCoordinator::update(f32) {}
s32 AttackSlotCoordinator::chooseSlot(Combat&) const
{
    return -1;
}
void AttackSlotCoordinator::claim(Combat&, s32) {}
void AttackSlotCoordinator::release(Combat&) {}
void AttackSlotCoordinator::setReady(s32, s32) {}
void AttackSlotCoordinator::startAttacker(s32) {}
void AttackSlotCoordinator::clearLeader(Combat&) {}
f32 AttackSlotCoordinator::staggerDelay() const
{
    return 0.0f;
}
bool AttackSlotCoordinator::isCurrentSlot(s32 slot) const
{
    return order[orderIndex] == slot;
}
Vec3 AttackSlotCoordinator::route(Combat&, s32) const
{
    return center;
}
Vec3 AttackSlotCoordinator::slotPoint(s32, f32) const
{
    return center;
}
void AttackSlotCoordinator::updateRadius() {}
void AttackSlotCoordinator::release(s32) {}
void AttackSlotCoordinator::advance() {}
void AttackSlotCoordinator::reshuffle() {}
s32 circularSlotDifference(s32 a, s32 b)
{
    return a - b;
}
