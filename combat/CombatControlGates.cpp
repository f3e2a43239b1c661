#include "combat/CombatControl.h"

// Placeholder answers until the gates are written: nothing is allowed.

bool CombatControl::isAttacking() const
{
    return false;
}
bool CombatControl::canAcceptAttack(s32) const
{
    return false;
}
bool CombatControl::canJump() const
{
    return false;
}
bool CombatControl::canBackdash() const
{
    return false;
}
bool CombatControl::canBurst() const
{
    return false;
}
bool CombatControl::canAttack() const
{
    return false;
}
bool CombatControl::canMove() const
{
    return false;
}
bool CombatControl::isInterruptible() const
{
    return false;
}
bool CombatControl::canGuard() const
{
    return false;
}
bool CombatControl::canCancelAttack() const
{
    return false;
}
bool CombatControl::isJugglable() const
{
    return false;
}
