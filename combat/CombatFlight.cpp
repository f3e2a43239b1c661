#include "combat/Combat.h"

// Placeholders of the flight section; flight, swoops, foot dust and the ragdoll time replace them.
void Combat::flightStep(f32) {}
void Combat::startSwoop(const CombatAttackData*) {}
void Combat::footDustStep(f32) {}
void Combat::setFootDust(s32) {}
void Combat::lateUpdate(f32) {}
void Combat::setRagdoll(f32) {}
