// PLACEHOLDERS: removed when the attack handlers land. Each body does nothing or answers the
// neutral value; the state table names these functions, so the control links until then.
#include "combat/CombatControl.h"

// Gives the attack entry points bodies that leave the control, its records and their arguments
// untouched. No call here depends on an earlier one: the handlers keep no state, and those that
// answer return false on every call.
void CombatControl::enterAttack(s32 trigger)
{
    (void)trigger;
}

void CombatControl::enterStrong(s32 trigger)
{
    (void)trigger;
}

void CombatControl::enterMana(s32 trigger)
{
    (void)trigger;
}

void CombatControl::playComboMove(s32 step)
{
    (void)step;
}

void CombatControl::playMoveAnim(const MoveRef& move, u32 blend, f32 blendTime)
{
    (void)move;
    (void)blend;
    (void)blendTime;
}

bool CombatControl::startComboMove(const char* typeName, const char* moveName)
{
    (void)typeName;
    (void)moveName;
    return false;
}

bool CombatControl::hasMovesOfKind(s32 kind) const
{
    (void)kind;
    return false;
}

void CombatControl::faceAttackTarget(bool useStoredDirection)
{
    (void)useStoredDirection;
}

void CombatControl::updateAttack(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::updateStrong(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::updateMana(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::updateLanding(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

// False reads as not over yet: a caller that requests the idle state only on true stays in its
// move.
bool CombatControl::startRecovery()
{
    return false;
}

bool CombatControl::finishMove()
{
    return false;
}

// next is left unwritten on false, so a caller may read it only after true.
bool CombatControl::advanceChain(s32 kind, MoveRef& next)
{
    (void)kind;
    (void)next;
    return false;
}

// step keeps the caller's value: one that came in as 0 is still 0 after the call.
bool CombatControl::advanceCombo(s32& step)
{
    (void)step;
    return false;
}
