// PLACEHOLDERS: removed when the ground handlers land. Each body does nothing or answers the
// neutral value; the state table names these functions, so the control links until then.
#include "combat/CombatControl.h"

// Answers the ground, air, jump, guard, down, wake-up and hit handling with bodies that change
// nothing: no timer advances, no record is edited and no state change is requested. Pointers are
// accepted but not followed, and the queries give fixed answers whatever the body is doing, so the
// order of calls makes no difference.
void CombatControl::enterGround() {}

void CombatControl::updateGround(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::updateAir(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::enterAir() {}

// False tells the caller that no jump began; the jump count is not touched.
bool CombatControl::tryJump()
{
    return false;
}

void CombatControl::updateJump(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::enterLanding() {}

void CombatControl::updateFreeCancel(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::updateCustomAnim(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::updateSpawn(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::enterGuard() {}

void CombatControl::updateGuard(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::updateDown(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::enterWakeup() {}

void CombatControl::updateWakeup(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::updateHit(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
}

void CombatControl::enterAirHit() {}

void CombatControl::applyAnchorMotion(const f32* frameTime)
{
    (void)frameTime;
}

// Answers grounded even while the character is in the air.
bool CombatControl::isAirborne() const
{
    return false;
}

void CombatControl::moveOnGround(const f32* stickMagnitude, const Vec3& direction, bool smooth)
{
    (void)stickMagnitude;
    (void)direction;
    (void)smooth;
}

// The stick is not read, so speed, facing and air direction keep their earlier values.
void CombatControl::steerInAir(const f32* stickMagnitude, const Vec3& direction, bool smooth)
{
    (void)stickMagnitude;
    (void)direction;
    (void)smooth;
}

void CombatControl::enterBackdash() {}

// Slot 0 is the value specialGaitAnim uses for no animation; the owner is not consulted.
int CombatControl::getWalkAnim() const
{
    return 0;
}

int CombatControl::getRunAnim() const
{
    return 0;
}
