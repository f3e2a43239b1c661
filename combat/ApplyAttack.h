// applyAttack turns a freshly built hit record into the hit a target receives: it rolls the
// critical hit and the dizzy boost, strikes the splash targets of an area attack directly, and
// sets the record's knockback and facing by the attack's hit types. The caller then delivers the
// record with CombatTarget::deliverHit. Damage is the receivers' business.
#pragma once

#include "combat/AttackerObject.h"
#include "core/Types.h"

#include <vector>

struct CombatAttackData;
struct CombatTuning;
struct HitRecord;
class CombatTarget;

// The pushback of the attack's "atklvl" 1..5 ("lvl" L, or "launch_lvl" L with hit type 3); 0 for
// level 0 and for any level outside 0..5.
f32 pushbackStrength(const CombatAttackData& attack, const f32 table[10]);

// The record's attack, attacker, target, hit id, hit point and hit direction are set. splash
// (may be null) receives the owners of the splash targets; wedge is the attacker's, or null.
HitRecord& applyAttack(const CombatTuning& settings, HitRecord& record, ObjectRefList* splash,
                       CombatTarget& target, const AttackWedge* wedge);

// The program's two rolls, 0..99 each; tests replace the source to pin them. Unset: rand() % 100.
using AttackRollFn = s32 (*)();
void setAttackRollSource(AttackRollFn source);
