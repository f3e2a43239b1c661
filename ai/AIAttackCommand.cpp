#include "ai/AIAttackCommand.h"

// Placeholder bodies: the attack base is filled in next.

void AIAttackCommand::readParams(const LuaRef& table)
{
    AICommand::readParams(table);
}
void AIAttackCommand::start()
{
    running = true;
}
void AIAttackCommand::update(f32) {}
void AIAttackCommand::getTargetPosition(Vec3& out)
{
    AICommand::getTargetPosition(out);
}
bool AIAttackCommand::inAttackRange()
{
    return false;
}
bool AIAttackCommand::tryAttack()
{
    return false;
}
void AIAttackCommand::rollLeap() {}
void AIAttackCommand::updateTimers(f32) {}
bool AIAttackCommand::tryLeap()
{
    return false;
}
void AIAttackCommand::specialGuard() {}
bool startLeap(Combat&, Combat&, f32, s32& status)
{
    status = LEAP_UNTRIED;
    return false;
}
