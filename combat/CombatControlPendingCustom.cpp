// PLACEHOLDERS: removed when the custom handlers land. Each body does nothing or answers the
// neutral value; the state table names these functions, so the control links until then.
#include "combat/CombatControl.h"

void CombatControl::setSpeciesHooks(s32 request)
{
    (void)request;
}

bool CombatControl::leaveGuard()
{
    return false;
}

void CombatControl::doSpecialInput(s32 kind, s32 request)
{
    (void)kind;
    (void)request;
}

bool CombatControl::burstCancel(s32 frameLimit)
{
    (void)frameLimit;
    return false;
}

void CombatControl::updateBackdash(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::updateAirHit(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::updateFloat(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::updateThrow(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::enterDizzy() {}

void CombatControl::updateDizzy(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::updateHitStopCollision(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::snapToGround() {}

// The earlier hit-stop entry, kept until the custom handlers bring the whole one.
void CombatControl::enterHitStopCollision()
{
    if (findStateRecord(CS_HITSTOPCOL))
        return;
    records.emplace_back(CS_HITSTOPCOL, &CombatControl::updateHitStopCollision);
    mover.reset();
    mover.start(character, KM_COLLIDE | KM_GROUND);
}
