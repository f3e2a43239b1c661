#include "world/GOBEffectAnimated.h"

// Placeholder bodies: the object is being written.

fw::GameObjectBase* GOBEffectAnimated::create(const fw::GameObjectInitData*) { return nullptr; }
GOBEffectAnimated::GOBEffectAnimated(const ZUvoGameObjectInit& init) : GOBEffect(init) {}
void GOBEffectAnimated::hitCharacter(fw::GameObjectBase*) {}
