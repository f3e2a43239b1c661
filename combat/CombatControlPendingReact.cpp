// PLACEHOLDERS: removed when the react handlers land. Each body does nothing or answers the
// neutral value; the state table names these functions, so the control links until then.
#include "combat/CombatControl.h"

void CombatControl::enterHitReaction() {}

s32 CombatControl::chooseRecoilAnim(const HitRecord& hit, bool lostCarry)
{
    (void)hit;
    (void)lostCarry;
    return -1;
}

void CombatControl::applyCharm(f32 seconds)
{
    (void)seconds;
}

void CombatControl::updateCharmed(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::randomizeAnimStart(f32 minStart, f32 maxStart, f32 speedSpreadPercent, bool applySpeed)
{
    (void)minStart;
    (void)maxStart;
    (void)speedSpreadPercent;
    (void)applySpeed;
}

void CombatControl::enterDown() {}

void CombatControl::enterFloat() {}

void CombatControl::enterJuggle() {}

void CombatControl::enterSleep() {}

void CombatControl::updateSleep(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::enterGuardBreak() {}

void CombatControl::enterThrow() {}

void CombatControl::enterDead(s32 delay, s32 completingState)
{
    (void)delay;
    (void)completingState;
}

void CombatControl::updateDead(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}
