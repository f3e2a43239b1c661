/*
 * Resolves one hit: it rolls the critical and dizzy flags, collects splash targets for area
 * attacks, then sets facing and knockback by hit type. Launch, distance and pull are tested in
 * that order and each returns, so the airborne and wedge rules reach only the remaining attacks.
 * The struck target's result goes into the caller's record, which is returned. Outside the launch
 * and distance helpers, splash targets are delivered here through a separate copy of it.
 */
#include "combat/ApplyAttack.h"

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatKind.h"
#include "combat/CombatKnockback.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "core/Log.h"
#include "core/RTTI.h"
#include "gameobject/ZUvoGameObject.h"
#include "platform/os/Os.h"

namespace {

constexpr int kDistanceKnockback = 3;
constexpr int kPull = 5;
constexpr int kLaunch = 6;
constexpr int kArea = 9;
constexpr int kFromAttacker = 25;

constexpr s32 kDizzyRollAbove = 80;
constexpr u32 kSplashMaxCount = 8;
constexpr f32 kAirborneLift = 2.25f;
constexpr int kLaunchStrengthBase = 5;

AttackRollFn& rollSource()
{
    static AttackRollFn source = nullptr;
    return source;
}

s32 roll()
{
    return rollSource() ? rollSource()() : os::crtRand() % 100;
}

Vec3 unitOrZero(const Vec3& v)
{
    // A zero vector comes back unchanged, which avoids dividing by zero when two positions
    // coincide.
    const f32 length = vec3Length(v);
    return length != 0.0f ? v * (1.0f / length) : v;
}

void setFacingAndKnockback(HitRecord& record, const Vec3& facing, const Vec3& knockback)
{
    record.facing[0] = facing.x;
    record.facing[1] = facing.y;
    record.knockback[0] = knockback.x;
    record.knockback[1] = knockback.y;
    record.knockback[2] = knockback.z;
}

bool isPlayerCharacterSpecies(fw::GameObjectBase* object)
{
    const Species* species = Species::ofObject(object);
    return species && species->isPlayerCharType;
}

// The splash targets of an area attack around the struck target, in gathered order; none the
// swing has already struck.
std::vector<CombatTarget*> keptSplashTargets(const HitRecord& record, CombatTarget& target,
                                             fw::GameObjectBase* attackerOwner)
{
    const AttackerObject* attacker = record.attacker;
    std::vector<CombatTarget*> gathered;
    fw::GameObjectBase* centre = target.getOwner();
    const f32 radius = record.attack->distance;
    const bool skipDead = true;
    const u32 maxCount = kSplashMaxCount;
    const bool use3D = true;
    // The count limit is given to the gather, before the filters below, so rejected targets are
    // not replaced and fewer than eight may remain.
    gatherCombatTargets(gathered, centre, radius, skipDead, maxCount, use3D);

    std::vector<CombatTarget*> kept;
    const Vec3 c = combat::positionOf(centre);
    const ZUvoCritter* attackerBody = attackerOwner ? attackerOwner->getCritter() : nullptr;
    for (CombatTarget* t : gathered) {
        fw::GameObjectBase* owner = t->getOwner();
        const ZUvoCritter* body = owner ? owner->getCritter() : nullptr;
        // Bodies are compared, not owners: if the attacker has no critter, candidates without one
        // are skipped too.
        if (body == attackerBody)
            continue;
        // Either sign of an earlier strike is enough: the target's current hit has this id, or the
        // attacker lists its owner for the swing.
        if (!t->isTargetable() || t->current.hitId == record.hitId ||
            (attacker && attacker->struckInSwing(record.hitId, owner)))
            continue;
        if (vec3LengthSq(combat::positionOf(owner) - c) > radius * radius)
            continue;
        kept.push_back(t);
    }
    return kept;
}

std::vector<SplashPair> pairsOf(const std::vector<CombatTarget*>& targets)
{
    // Each pair holds an index into the given vector, so the pairs are meaningful only alongside
    // that same, unreordered vector.
    std::vector<SplashPair> pairs;
    for (u32 i = 0; i < targets.size(); ++i)
        pairs.push_back({0.0f, i});
    return pairs;
}

KnockbackSource sourceOf(fw::GameObjectBase* attackerOwner, const AttackerObject& attacker)
{
    KnockbackSource source;
    source.position = combat::positionOf(attackerOwner);
    source.orientation = attackerOwner->getOrientation();
    source.bodyRadius = attacker.wedge.halfWidth;
    return source;
}

void deliverSplash(HitRecord& splash, CombatTarget& t, const Vec3& facing, const Vec3& knockback)
{
    // One record serves all splash targets in turn, so target, facing and knockback must be
    // rewritten before each delivery; other fields are not reset here.
    splash.target = &t;
    setFacingAndKnockback(splash, facing, knockback);
    t.deliverHit(splash);
}

} // namespace

void setAttackRollSource(AttackRollFn source)
{
    rollSource() = source;
}

f32 pushbackStrength(const CombatAttackData& attack, const f32 table[10])
{
    const s32 level = attack.atklvl;
    if (level < 1 || level > 5)
        return 0.0f;
    // Levels 1 to 5 read entries 0 to 4, or 5 to 9 with the distance type: level 3 reads entry 2
    // or entry 7.
    return table[(attack.hasHitType(kDistanceKnockback) ? kLaunchStrengthBase : 0) + level - 1];
}

HitRecord& applyAttack(const CombatTuning& settings, HitRecord& record, ObjectRefList* splash,
                       CombatTarget& target, const AttackWedge* wedge)
{
    (void)settings;
    AttackerObject* attacker = record.attacker;
    fw::GameObjectBase* attackerOwner = attacker ? attacker->getOwner() : nullptr;
    fw::GameObjectBase* targetOwner = target.getOwner();
    const CombatAttackData* attack = record.attack;
    // Every hit of an attack is logged, a hazard's without an attacker too.
    if (attack)
        logPrintf("combat: %s struck by %s (hit %u)\n", target.name.c_str(), attack->name.c_str(),
                  record.hitId);
    // Leaving here keeps the record untouched and uses up no rolls; the code below relies on both
    // owners being present.
    if (!attackerOwner || !targetOwner)
        return record;

    Vec3 p = {record.hitPoint[0], record.hitPoint[1], record.hitPoint[2]};
    Vec3 q = combat::positionOf(targetOwner);
    // This hit type replaces both reference points: p becomes the target's position instead of the
    // hit point, and q the attacker's instead of the target's.
    if (attack && attack->hasHitType(kFromAttacker)) {
        p = combat::positionOf(targetOwner);
        q = combat::positionOf(attackerOwner);
    }
    const CombatControl* control = target.getCombatControl();
    const bool airborne = control && control->isJugglable();

    bool boosted = false;
    if (attack) {
        // A chance of 0.25 succeeds on rolls 0 to 24, which is 25 of 100.
        if (attack->critchance * 100.0f > f32(roll()))
            record.flags |= kHitCritical;
        // A second, independent roll, drawn whether or not the first gave a critical, so a
        // replacement source must supply two values per attack, critical first. Rolls 81 to 99
        // succeed.
        boosted = roll() > kDizzyRollAbove;
    }
    // A sleeping target gets the boost whatever the roll, even when the record has no attack.
    if (!boosted && control && control->findStateRecord(CS_SLEEP))
        boosted = true;
    if (boosted)
        record.flags |= kHitDizzyBoost;

    // Copied after the flags are set and before any knockback is written, so splash hits share the
    // main hit's critical and dizzy results instead of rolling their own.
    HitRecord copy = record;
    std::vector<CombatTarget*> kept;
    if (attack && attack->hasHitType(kArea)) {
        kept = keptSplashTargets(record, target, attackerOwner);
        if (splash)
            for (CombatTarget* t : kept)
                splash->emplace_back(t->getOwner());
    }

    const Vec3 attackerAt = combat::positionOf(attackerOwner);
    const f32 pushback = attack ? pushbackStrength(*attack, pushbackStrengthTable) : 0.0f;
    if (attack && attack->hasHitType(kLaunch)) {
        applyLaunchKnockback(sourceOf(attackerOwner, *attacker), combat::positionOf(targetOwner), kept,
                             record, pairsOf(kept));
        return record;
    }
    if (attack && attack->hasHitType(kDistanceKnockback)) {
        applyDistanceKnockback(sourceOf(attackerOwner, *attacker), record, combat::positionOf(targetOwner),
                               kept, pairsOf(kept));
        return record;
    }
    if (attack && attack->hasHitType(kPull)) {
        const Vec3 d = p - q;
        setFacingAndKnockback(record, d, unitOrZero(d) * pushback);
        for (CombatTarget* t : kept) {
            // The vector runs from the splash target to q, so these targets are drawn toward that
            // point.
            const Vec3 u = q - combat::positionOf(t->getOwner());
            deliverSplash(copy, *t, u, unitOrZero(u) * pushback);
        }
        return record;
    }

    Vec3 forward;
    quatAxisY(forward, attackerOwner->getOrientation());
    if (airborne) {
        // A juggled target gets a flat unit push away from the attacker plus a fixed lift,
        // regardless of pushback strength. A target 3 along x and 4 along y from the attacker gets
        // (0.6, 0.8, 2.25). Player characters keep the knockback already in the record.
        if (!isPlayerCharacterSpecies(targetOwner)) {
            Vec3 d = q - attackerAt;
            d.z = 0.0f;
            d = unitOrZero(d);
            record.knockback[0] = d.x;
            record.knockback[1] = d.y;
            record.knockback[2] = kAirborneLift;
        }
    } else if (attack) {
        Vec3 k = q - attackerAt;
        // Inside the wedge the push aims at the point one wedge depth straight ahead of p. With p
        // (0, 2, 0), forward (0, 1, 0), depth 3 and q (1, 1, 0), k is (-1, 4, 0), which also moves
        // the target toward the centre line.
        if (wedge && attacker->isInAttackWedge(wedge, q))
            k = (p + forward * wedge->depth) - q;
        // Facing is the reverse of the push, so the target looks back against the direction it is
        // driven.
        setFacingAndKnockback(record, -k, unitOrZero(k) * pushback);
    }
    // Splash is delivered even when the struck target is airborne, since that case changes only
    // the main record.
    if (attack && wedge) {
        for (CombatTarget* t : kept) {
            const Vec3 at = combat::positionOf(t->getOwner());
            // Both side normals point outward, so a negative result for each means the target lies
            // between the sides; one exactly on a side counts as outside. Depth is not tested.
            const bool inside = vec3Dot(at - (p + wedge->leftOffset), wedge->leftNormal) < 0.0f &&
                                vec3Dot(at - (p + wedge->rightOffset), wedge->rightNormal) < 0.0f;
            const Vec3 k = inside ? (p + forward * wedge->depth) - at : at - p;
            deliverSplash(copy, *t, -k, unitOrZero(k) * pushback);
        }
    } else if (attack) {
        // Without a wedge every splash target is pushed away from the impact.
        for (CombatTarget* t : kept) {
            const Vec3 k = combat::positionOf(t->getOwner()) - p;
            deliverSplash(copy, *t, -k, unitOrZero(k) * pushback);
        }
    }
    return record;
}
