// The targets near a place: every combat target within a radius of an object or a point (area
// attacks, throws, the finders of the attacker object), the target that belongs to or holds an
// object, and the one target an attack aimed in a direction should go for. Candidates come from
// the game-object manager's fighting groups, 9 then 10, each in its list order.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

#include <vector>

class AttackerObject;
class CombatTarget;
struct CombatTuning;
struct BodyList;
class ZUvoCritter;
namespace phys {
class Collidable;
}

namespace fw {
class GameObjectBase;
}

using CombatTargetList = std::vector<CombatTarget*>;

// The object groups that hold fighting targets: characters first, then props and the rest.
constexpr s32 kCharacterTargetGroup = 9;
constexpr s32 kOtherTargetGroup = 10;
// At most this many targets a finder gathers.
constexpr u32 kMaxGatheredTargets = 8;

// Appends the targets whose owners lie within radius of the centre object (the edge counts as
// inside; over x and y only unless use3D), never the centre's own target and, with skipDead, no
// dead one. The search ends as soon as maxCount have been appended by this call, so group 10 can
// be crowded out. The answer is how many were appended.
u32 gatherCombatTargets(CombatTargetList& out, fw::GameObjectBase* centre, f32 radius, bool skipDead,
                        u32 maxCount, bool use3D);
// The same around a point; nothing is excluded for being the centre.
u32 gatherCombatTargetsAt(CombatTargetList& out, const Vec3& centre, f32 radius, bool skipDead, u32 maxCount,
                          bool use3D);

// The object whose bodies stand for the object in hit queries: the object itself when it has a
// character body or a combat target; null for any other object (and for null).
fw::GameObjectBase* collisionOwnerOf(fw::GameObjectBase* object);

// One target a body query found: the character whose shape it was found through, null for a
// target found through a rigid body.
struct SweptTarget {
    CombatTarget* target;
    const ZUvoCritter* character; // not owned
};
// The target a touched body stands for by itself: a tagged collision part (physics property 10)
// is the current ice dragon's; null for every other body, and while no dragon lives.
CombatTarget* collisionPartTarget(const phys::Collidable* body);

// Appends, in the list's body order and once each, the combat targets that own the bodies: a
// tagged collision part gives the current ice dragon's target, a character shape the target of
// the fighter of groups 9 and 10 whose shape it is, a rigid body bound to a scene object the
// target of that object's game object. The bodies of skip (may be null) are passed over.
void collectCombatTargets(std::vector<SweptTarget>& out, const BodyList& bodies,
                          const fw::GameObjectBase* skip);

// The first target of group 9 that belongs to the object; null for none or a null object.
CombatTarget* findCharacterTargetOf(fw::GameObjectBase* object);
// The first target of group 10 that the object holds; null for none or a null object.
CombatTarget* findHolderTargetOf(fw::GameObjectBase* object);

// The target an attack aimed along direction (the attacker's own facing when shorter than
// sqrt(0.1)) goes for: among targetable or catchable targets of another team ahead of origin, the
// one nearest the aiming line (non-characters 5 further); when none qualifies, the nearest of all
// by straight distance. A radius of 0 means the settings' "auto_target_radius". With fewer than two
// candidates the attacker's nearest target answers. Null when there is nothing.
CombatTarget* findAutoTarget(const Vec3& direction, const CombatTuning& settings, AttackerObject& attacker,
                             const Vec3& origin, f32 radius);
