#include "world/GOBEffectConsole.h"

// Placeholder bodies: the object is being written.

fw::GameObjectBase* GOBEffectConsole::create(const fw::GameObjectInitData*) { return nullptr; }
GOBEffectConsole::GOBEffectConsole(const ZUvoGameObjectInit& init) : GOBEffect(init) {}
