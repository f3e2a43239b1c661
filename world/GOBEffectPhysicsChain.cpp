#include "world/GOBEffectPhysicsChain.h"

// Placeholder bodies: the object is being written.

fw::GameObjectBase* GOBEffectPhysicsChain::create(const fw::GameObjectInitData*) { return nullptr; }
GOBEffectPhysicsChain::GOBEffectPhysicsChain(const ZUvoGameObjectInit& init) : GOBEffect(init) {}
