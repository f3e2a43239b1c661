// The ice dragon's attacks: each attack state's start and per-frame step, the melee hit test, the
// ground pound, the breath, spit and falling-ice shots, and the wing blast.
#include "combat/IceDragonControl.h"

void IceDragonControl::startBreath() {}
void IceDragonControl::startSwipe() {}
void IceDragonControl::startWingBlast() {}
void IceDragonControl::startBite() {}
void IceDragonControl::startPound() {}
void IceDragonControl::startSpit() {}
void IceDragonControl::roar(const bool*) {}
void IceDragonControl::stepBreath(f32) {}
void IceDragonControl::stepSwipe(f32) {}
void IceDragonControl::stepWingBlast(f32) {}
void IceDragonControl::stepRoar(f32) {}
void IceDragonControl::stepBite(f32) {}
void IceDragonControl::stepPound(f32) {}
void IceDragonControl::stepSpit(f32) {}
void IceDragonControl::playAttackAnim(s32, bool, f32, f32, bool) {}
void IceDragonControl::meleeHitTest(const CombatAttackData*) {}
void IceDragonControl::hitTakenEffects(CombatTarget*, const Vec3&) {}
void IceDragonControl::blockEffects(CombatTarget*, const Quat&) {}
void IceDragonControl::wingBlastBegin() {}
void IceDragonControl::wingBlastEnd() {}
void IceDragonControl::wingBlastPush() {}
f32 IceDragonControl::wingBlastSpeedScale(ZUvoCritter*) { return 1.0f; }
