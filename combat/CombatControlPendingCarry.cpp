// PLACEHOLDERS: removed when the carry handlers land. Each body does nothing or answers the
// neutral value; the state table names these functions, so the control links until then.
#include "combat/CombatControl.h"

void CombatControl::updateSpecial(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::grabTarget(const CombatAttackData* attack, CombatTarget* target, u32 hitSerial)
{
    (void)attack;
    (void)target;
    (void)hitSerial;
}

void CombatControl::updateMoveTrans(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

bool CombatControl::releaseHeldOnInterrupt()
{
    return false;
}

void CombatControl::startThrownHits(CombatControl* thrower, const CombatAttackData* attack)
{
    (void)thrower;
    (void)attack;
}

void CombatControl::updateThrownHits(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::throwCarried(CombatTarget* held, s32 carrierState, s32 throwKind)
{
    (void)held;
    (void)carrierState;
    (void)throwKind;
}
