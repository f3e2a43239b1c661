// The visual effects an attack shows of its own, besides the struck target's: the entries of its
// property-40 list, each a basic effect placed by its location (the attack point, the ground
// under it, the attacker, its head, centre or spine).
#pragma once

#include "core/Vector.h"
#include "gameobject/GameObjectBase.h"

struct CombatAttackData;

// Every entry of the attack's property-40 list, in list order, at the attack point or about the
// attacking character; a location-4 entry on a body without head bones ends the list there.
void spawnAttackEffects(const CombatAttackData& attack, const Vec3& attackPoint,
                        fw::GameObjectBase* attacker);
