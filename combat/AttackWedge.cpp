// The attack wedge of an attacker object, its striking joints and its target finders.
#include "body/BodyInstance.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterComboSet.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatMaths.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "core/Matrix.h"
#include "gameobject/ZUvoGameObject.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr f32 kFarWidening = 2.0f * 0.75f; // the far half width is r + 1.5 r
constexpr f32 kWideningShare = 0.8f;
constexpr u32 kGatherCount = 8;

// A set without combos gives 0, and so a wedge without depth.
f32 largestComboRange(const CharacterComboSet& set)
{
    f32 depth = 0.0f;
    for (const CharacterComboSet::ComboEntry& entry : set.combos)
        if (entry.combo)
            depth = std::max(depth, entry.combo->range);
    return depth;
}

std::vector<CombatTarget*> gatherAround(fw::GameObjectBase* centre, f32 radius, bool skipDead, bool use3D)
{
    std::vector<CombatTarget*> found;
    const u32 maxCount = kGatherCount;
    gatherCombatTargets(found, centre, radius, skipDead, maxCount, use3D);
    return found;
}

// The gathered target nearest to the point among those that pass the filter; the earlier wins
// ties.
template <typename Filter>
CombatTarget* nearestOf(const std::vector<CombatTarget*>& targets, const Vec3& from, Filter passes)
{
    CombatTarget* best = nullptr;
    f32 bestDistance = 0.0f;
    for (CombatTarget* t : targets) {
        const Vec3 at = combat::positionOf(t->getOwner());
        if (!passes(at))
            continue;
        const f32 d = vec3LengthSq(at - from);
        if (!best || d < bestDistance) {
            best = t;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

// The wedge is sized from the body's radius, so it is rebuilt with the body. A null body leaves
// the old wedge standing, because makeDefaultWedge returns early.
void AttackerObject::setCharacter(Critter* body)
{
    character = body;
    makeDefaultWedge(wedge);
}

void AttackerObject::makeDefaultWedge(AttackWedge& out) const
{
    if (!character)
        return;
    const f32 r = character->getRadius();
    out.halfWidth = r;
    out.farHalfWidth = r + kFarWidening * r;
    out.depth = largestComboRange(moveSet);
    setAttackFrustrum(out, nullptr);
}

// Works out the near corners, relative to the character's position, and the outward side normals.
// They are stored already turned by the present orientation, so a character that turns needs a new
// call. With two or more earlier targets listed, the far width is first fitted to them.
void AttackerObject::setAttackFrustrum(AttackWedge& out, const ObjectRefList* previous) const
{
    if (!character)
        return;
    const Vec3 at = character->getPosition();
    const Quat r = character->getOrientation();
    if (previous && previous->size() >= 2) {
        Vec3 side;
        Vec3 forward;
        quatAxisX(side, r);
        quatAxisY(forward, r);
        struct Lateral {
            f32 distance;
            Vec3 position;
        };
        std::vector<Lateral> living;
        for (const ObjectRef& ref : *previous)
            if (fw::GameObjectBase* object = ref.target()) {
                const Vec3 p = combat::positionOf(object);
                living.push_back({std::fabs(vec3Dot(side, p - at)), p});
            }
        std::stable_sort(living.begin(), living.end(),
                         [](const Lateral& a, const Lateral& b) { return a.distance < b.distance; });
        // Five living targets give k = 4, so the fourth smallest sideways distance sets the width
        // and the largest is disregarded. A single living one gives k = 0 and the width stays as
        // it was.
        const std::size_t k = std::size_t(std::floor(kWideningShare * f32(living.size())));
        if (k >= 1) {
            const Vec3 towards = vec3Normalized(living[k - 1].position - at);
            const f32 angle = clampedAcos(vec3Dot(forward, towards));
            // The sideways distance, at the wedge's depth, of a ray towards that target: 45
            // degrees off forward at depth 3 gives 3.
            out.farHalfWidth = std::tan(angle) * out.depth;
        }
    }
    Vec3 farLeft;
    Vec3 farRight;
    quatRotateVector(out.leftOffset, r, {-out.halfWidth, 0.0f, 0.0f});
    quatRotateVector(farLeft, r, {-out.farHalfWidth, out.depth, 0.0f});
    const Vec3 dl = farLeft - out.leftOffset;
    // Perpendicular to the side edge and pointing out of the wedge. With the widths 0.5 and 1.25,
    // depth 3 and no rotation, dl is (-0.75, 3, 0) and the normal (-3, -0.75, 0). It is not
    // normalised, since isInAttackWedge looks at the sign alone.
    out.leftNormal = {-dl.y, dl.x, 0.0f};
    quatRotateVector(out.rightOffset, r, {out.halfWidth, 0.0f, 0.0f});
    quatRotateVector(farRight, r, {out.farHalfWidth, out.depth, 0.0f});
    const Vec3 dr = farRight - out.rightOffset;
    out.rightNormal = {dr.y, -dr.x, 0.0f};
    drawWedge(out, previous);
}

// A point is inside when it lies behind both outward side planes and not behind the character; a
// point exactly on a side plane is outside. Depth is not tested, so callers bound the distance by
// their gathering radius.
bool AttackerObject::isInAttackWedge(const AttackWedge* shape, const Vec3& point) const
{
    if (!character)
        return false;
    AttackWedge fallback;
    if (!shape) {
        makeDefaultWedge(fallback);
        shape = &fallback;
    }
    const Vec3 g = character->getPosition();
    Vec3 forward;
    quatAxisY(forward, character->getOrientation());
    return vec3Dot(point - (g + shape->leftOffset), shape->leftNormal) < 0.0f &&
           vec3Dot(point - (g + shape->rightOffset), shape->rightNormal) < 0.0f &&
           vec3Dot(forward, point - g) >= 0.0f;
}

// Tests against a fresh default wedge, not the wedge member, which startAttack may have fitted to
// earlier targets.
CombatTarget* AttackerObject::findNearestTarget(f32 radius, bool useWedge) const
{
    if (!character)
        return nullptr;
    const std::vector<CombatTarget*> found = gatherAround(owner.target(), radius, true, true);
    AttackWedge shape;
    if (useWedge)
        makeDefaultWedge(shape);
    return nearestOf(found, character->getPosition(),
                     [&](const Vec3& at) { return !useWedge || isInAttackWedge(&shape, at); });
}

// Appends to out in the order the targets were gathered, without clearing it or sorting by
// distance.
void AttackerObject::collectTargets(f32 radius, bool useWedge, std::vector<CombatTarget*>& out) const
{
    if (!character)
        return;
    AttackWedge shape;
    if (useWedge)
        makeDefaultWedge(shape);
    for (CombatTarget* t : gatherAround(owner.target(), radius, true, true))
        if (!useWedge || isInAttackWedge(&shape, combat::positionOf(t->getOwner())))
            out.push_back(t);
}

CombatTarget* AttackerObject::findTargetAbove(f32 radius) const
{
    if (!character)
        return nullptr;
    const Vec3 at = character->getPosition();
    // The wedge's near half width is the body radius: at height 1 with radius 0.5, targets at 1.5
    // or higher count.
    const f32 threshold = at.z + wedge.halfWidth;
    return nearestOf(gatherAround(owner.target(), radius, false, false), at,
                     [&](const Vec3& p) { return p.z >= threshold; });
}

// Adds the last bone of the region's chain. When the chain, the body or the bone is missing, the
// track is left untouched, so joints and jointCount stay in step.
void AttackerObject::addRegionJoint(AttackTrack& into, u32 regionMask)
{
    const BoneChain* chain = findBoneChain(regionMask);
    if (!chain || chain->count <= 0 || !character)
        return;
    const char* bone = chain->bones[chain->count - 1];
    BodyInstance* primary = character->primaryInstance();
    if (!bone || !primary || !primary->findBone(bone))
        return;
    into.joints.push_back(bone);
    ++into.jointCount;
    // sampleTrack begins by moving jointPos into prevJointPos, so it is seeded here with a real
    // place.
    getJointTransform(bone, into.jointPos, nullptr);
}

bool AttackerObject::getJointTransform(const char* bone, Vec3& position, Quat* orientation) const
{
    return boneWorldTransform(character, bone, position, orientation);
}
