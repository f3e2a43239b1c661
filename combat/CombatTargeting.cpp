/*
 * Finds combat targets by place, by ownership, by touched body and by aim. The searches by place
 * and ownership copy a group's object list from the manager and turn each object into its target
 * with combatTargetOf. findAutoTarget gathers candidates around the attacker, scores them and
 * picks the lowest score. collectCombatTargets starts from the bodies of a physics query instead
 * and tries tagged collision parts before ordinary bodies. Targets are handed out as plain
 * pointers that the caller does not own.
 */
#include "combat/CombatTargeting.h"

#include "body/CollisionParts.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatTarget.h"
#include "combat/IceDragonControl.h"
#include "core/Quat.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "physics/OverlapVolume.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "platform/physics/Collidable.h"

#include <algorithm>

namespace {

constexpr s32 kTargetGroups[] = {kCharacterTargetGroup, kOtherTargetGroup};
constexpr f32 kMinAimLengthSquared = 0.1f;
// Added to a distance off the aiming line in the main scoring, but to a squared distance in the
// fallback: there a prop 2 units away scores 4 + 5 = 9, level with a character 3 units away.
constexpr f32 kNonCharacterPenalty = 5.0f;

f32 distanceSquared(const Vec3& a, const Vec3& b, bool use3D)
{
    const Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + (use3D ? d.z * d.z : 0.0f);
}

u32 gather(CombatTargetList& out, fw::GameObjectBase* centreObject, const Vec3& centre, f32 radius,
           bool skipDead, u32 maxCount, bool use3D)
{
    // Room for a finder's usual count; a caller asking for "all" must not reserve that many.
    out.reserve(out.size() + std::min(maxCount, kMaxGatheredTargets));
    u32 count = 0;
    GameObjectManager::ObjectList members;
    for (s32 group : kTargetGroups) {
        // One list serves both groups; emptying it keeps the members of group 9 from being visited
        // again with group 10.
        members.clear();
        if (!GameObjectManager::instance().copyGroup(group, members))
            continue;
        for (fw::GameObjectBase* object : members) {
            CombatTarget* target = combatTargetOf(object);
            if (!target)
                continue;
            fw::GameObjectBase* owner = target->getOwner();
            if (centreObject && owner == centreObject)
                continue;
            if (skipDead && target->isDead())
                continue;
            // Squares are compared, which spares a root. With radius 5, an owner offset by (3, 4,
            // 2) gives 25 over x and y and is kept, but 29 with use3D and is left out.
            if (distanceSquared(centre, combat::positionOf(owner), use3D) > radius * radius)
                continue;
            out.push_back(target);
            if (++count >= maxCount)
                return count;
        }
    }
    return count;
}

// The game object that a body found by a query stands for, and the character whose shape it is
// (null for a rigid body); null, null for a body of no object.
fw::GameObjectBase* objectOfBody(const phys::Collidable* body, const ZUvoCritter*& character)
{
    character = nullptr;
    if (!body)
        return nullptr;
    if (body->type() == phys::COLLIDABLE_RIGID_BODY) {
        if (!body->hasProperty(PROPERTY_SCENE_OBJECT))
            return nullptr;
        const GameObject* owner = PhysicsWorld::sceneObjectOwner(body->getProperty(PROPERTY_SCENE_OBJECT));
        return const_cast<GameObject*>(owner);
    }
    // Any other body is taken for a character shape and looked up by walking both groups; a shape
    // whose character is in neither gives null.
    GameObjectManager::ObjectList members;
    for (s32 group : kTargetGroups) {
        members.clear();
        if (!GameObjectManager::instance().copyGroup(group, members))
            continue;
        for (fw::GameObjectBase* object : members) {
            const ZUvoCritter* critter = object ? object->getCritter() : nullptr;
            const PhysicsFrame* frame = critter ? critter->physicsFrame : nullptr;
            // The cast serves an address comparison only; the phantom is not read through it.
            if (frame && reinterpret_cast<const phys::Collidable*>(frame->phantom) == body) {
                character = critter;
                return object;
            }
        }
    }
    return nullptr;
}

// The first target of the group that answers the test.
template <typename Test> CombatTarget* firstInGroup(s32 group, Test test)
{
    GameObjectManager::ObjectList members;
    if (!GameObjectManager::instance().copyGroup(group, members))
        return nullptr;
    for (fw::GameObjectBase* member : members) {
        CombatTarget* target = combatTargetOf(member);
        if (target && test(*target))
            return target;
    }
    return nullptr;
}

Vec3 unitOrZero(const Vec3& v)
{
    // A zero vector comes back unchanged, which avoids a division by zero; its dot product with
    // anything is then 0.
    const f32 length = vec3Length(v);
    return length != 0.0f ? v * (1.0f / length) : v;
}

Vec3 forwardOf(const AttackerObject& attacker)
{
    // Without a character the world's +y stands in for the facing.
    Vec3 forward = {0.0f, 1.0f, 0.0f};
    if (attacker.character) {
        Quat q;
        attacker.character->getOrientation(q);
        quatAxisY(forward, q);
    }
    return forward;
}

// A candidate's score with its place in the candidate list, so sorting the scores leaves that list
// as it was gathered.
struct Scored {
    f32 score;
    u32 index;
};

} // namespace

u32 gatherCombatTargets(CombatTargetList& out, fw::GameObjectBase* centre, f32 radius, bool skipDead,
                        u32 maxCount, bool use3D)
{
    return gather(out, centre, combat::positionOf(centre), radius, skipDead, maxCount, use3D);
}

u32 gatherCombatTargetsAt(CombatTargetList& out, const Vec3& centre, f32 radius, bool skipDead, u32 maxCount,
                          bool use3D)
{
    return gather(out, nullptr, centre, radius, skipDead, maxCount, use3D);
}

CombatTarget* findCharacterTargetOf(fw::GameObjectBase* object)
{
    if (!object)
        return nullptr;
    return firstInGroup(kCharacterTargetGroup, [object](CombatTarget& t) { return t.belongsTo(object); });
}

CombatTarget* findHolderTargetOf(fw::GameObjectBase* object)
{
    if (!object)
        return nullptr;
    return firstInGroup(kOtherTargetGroup, [object](CombatTarget& t) { return t.isHeldBy(object); });
}

CombatTarget* findAutoTarget(const Vec3& direction, const CombatTuning& settings, AttackerObject& attacker,
                             const Vec3& origin, f32 radius)
{
    const Vec3 aim = vec3Dot(direction, direction) < kMinAimLengthSquared ? forwardOf(attacker) : direction;
    const Vec3 f = unitOrZero(aim);
    const f32 reach = radius != 0.0f ? radius : settings.autoTargetRadius;

    CombatTargetList candidates;
    // The radius is measured from the attacker's owner, while the scores below are measured from
    // origin; the two points may differ.
    gatherCombatTargets(candidates, attacker.getOwner(), reach, true, kMaxGatheredTargets, true);
    if (candidates.size() < 2)
        return attacker.findNearestTarget(reach, false);

    // The horizontal axis at right angles to the aim, so |e . side| is the distance off the aiming
    // line, height ignored. Aim (0, 1, 0) gives side (1, 0, 0): a target at (2, 9, 0) scores 2 and
    // beats a nearer one at (3, 1, 0) with 3. A vertical aim gives a zero side, which leaves only
    // the penalty to tell candidates apart.
    const Vec3 side = unitOrZero(vec3Cross(f, Vec3{0.0f, 0.0f, 1.0f}));
    std::vector<Scored> scores;
    scores.reserve(candidates.size());
    for (u32 i = 0; i < candidates.size(); ++i) {
        CombatTarget& t = *candidates[i];
        if (!t.isTargetable() && !t.isCatchable())
            continue;
        if (t.team == attacker.team)
            continue;
        const Vec3 e = combat::positionOf(t.getOwner()) - origin;
        // Drops what lies behind. A target exactly abeam, or standing on origin itself, gives 0
        // and stays.
        if (vec3Dot(unitOrZero(e), f) < 0.0f)
            continue;
        const f32 penalty = t.isCharacter() ? 0.0f : kNonCharacterPenalty;
        scores.push_back({std::abs(vec3Dot(e, side)) + penalty, i});
    }
    // The filters above do not apply here: all gathered candidates are scored, by squared distance
    // from origin.
    if (scores.empty()) {
        for (u32 i = 0; i < candidates.size(); ++i) {
            CombatTarget& t = *candidates[i];
            const Vec3 e = combat::positionOf(t.getOwner()) - origin;
            scores.push_back({vec3Dot(e, e) + (t.isCharacter() ? 0.0f : kNonCharacterPenalty), i});
        }
    }
    // Stable, so equal scores keep the gathering order, characters of group 9 before group 10. The
    // list cannot be empty here, as at least two candidates were gathered and the fallback scores
    // them all.
    std::stable_sort(scores.begin(), scores.end(),
                     [](const Scored& a, const Scored& b) { return a.score < b.score; });
    return candidates[scores.front().index];
}

fw::GameObjectBase* collisionOwnerOf(fw::GameObjectBase* object)
{
    if (!object)
        return nullptr;
    return object->getCritter() || combatTargetOf(object) ? object : nullptr;
}

CombatTarget* collisionPartTarget(const phys::Collidable* body)
{
    IceDragonControl* dragon = IceDragonControl::current;
    if (!body || !dragon || collisionPartIndex(*body, PROPERTY_COLLISION_PART) < 0)
        return nullptr;
    return dragon;
}

void collectCombatTargets(std::vector<SweptTarget>& out, const BodyList& bodies,
                          const fw::GameObjectBase* skip)
{
    for (u32 i = 0; i < bodies.count; ++i) {
        const ZUvoCritter* character = nullptr;
        CombatTarget* part = collisionPartTarget(bodies.bodies[i]);
        fw::GameObjectBase* object = part ? part->getOwner() : objectOfBody(bodies.bodies[i], character);
        // A part whose owner is skip fails this test and is dropped by the next one.
        if (part && object != skip) {
            const bool listed = std::any_of(
                out.begin(), out.end(), [part](const SweptTarget& found) { return found.target == part; });
            if (!listed)
                out.push_back({part, nullptr});
            continue;
        }
        if (!object || object == skip)
            continue;
        CombatTarget* target = combatTargetOf(object);
        if (!target)
            continue;
        // The search covers the whole of out, including entries the caller brought along. An
        // object touched through several bodies keeps its first entry, and with it the character
        // that entry was found through.
        const bool listed = std::any_of(
            out.begin(), out.end(), [target](const SweptTarget& found) { return found.target == target; });
        if (!listed)
            out.push_back({target, character});
    }
}
