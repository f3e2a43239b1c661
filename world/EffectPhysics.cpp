#include "world/EffectPhysics.h"

// Placeholder bodies: the effect physics helpers are being written.

void setObjectPhysicsInWorld(NodeGraphInstance*, bool, bool) {}
void rescalePhysicsSystem(PhysicsSystemEntry&, f32) {}
void rescaleEffectPhysics(NodeGraphInstance*, f32) {}
