/*
 * Runs a fighter's attacks from their start to the targets struck. startAttack picks the attack,
 * its markers, wedge and joints; update then follows the m_attack marker through the phases,
 * samples the swing's path and, in phase 2, spawns effects, fires a ranged attack or sweeps for
 * targets. Melee hits go through strike, which completes the record, delivers it and lists the
 * target in struck. The hit id marks one swing: it keeps a target from being struck twice, and a
 * new id permits it again. Sweeps share a per-tick snapshot of the fighters, while the chain
 * counters run on their own timer.
 */
#include "combat/AttackerObject.h"

#include "body/AnimTrack.h"
#include "body/BodyInstance.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/ApplyAttack.h"
#include "combat/AttackEffects.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatDataLoading.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatMaths.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "combat/CombatWorld.h"
#include "combat/IceDragonControl.h"
#include "core/Scheduler.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "physics/OverlapVolume.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// Hit types that change the attacker's own steps.
constexpr int kCarryAttack = 4;
constexpr int kOneTarget = 7;
constexpr int kInputPattern = 12;
constexpr int kShot = 22;
constexpr int kWave = 35;
constexpr int kEffects = 40;
constexpr int kDirectHit = 42;

// From this weight up the marker counts as on, below it as off; both edges of the window use the
// same value.
constexpr f32 kMarkerHigh = 0.5f;

// The combat debug display of the attackers' frames and wedges.
constexpr const char* kFrustrumOption = "1combat/frustrum data";
constexpr u32 kAxisColours[3] = {0xFFFF4040, 0xFF40FF40, 0xFF4040FF};
constexpr u32 kWedgeColour = 0xFFFFC040;
constexpr u32 kGroundColour = 0xFFFFFFFF;
constexpr f32 kGroundProbeDepth = 1000.0f;
constexpr f32 kListedMarkerSize = 0.25f;
// An attack at or below this damage does not sweep for targets. update deals with ranged and
// exclusive-target attacks before it makes this test.
constexpr f32 kMinimumDamage = 0.0001f;
constexpr u32 kLineOfSightFilter = 0x2010;

// The limb masks a swing may follow, in the order their joints join the track.
constexpr u32 kRegionMasks[] = {0x200, 0x22, 0x44, 0x88, 0x110};

// The object groups whose members can be struck.
constexpr s32 kFighterGroups[] = {9, 10};

f32 markerValue(const MarkerState& marker)
{
    return marker.current[POSE_WEIGHT];
}

Vec3 markerOffset(const MarkerState& marker)
{
    return {marker.current[POSE_TRANSLATION], marker.current[POSE_TRANSLATION + 1],
            marker.current[POSE_TRANSLATION + 2]};
}

bool isZero(const Vec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

f32 characterRadiusOf(fw::GameObjectBase* object)
{
    const ZUvoCritter* body = object ? object->getCritter() : nullptr;
    return body ? body->getRadius() : 0.0f;
}

// The result serves as an identity to compare with the bodies a sweep found; it is not read
// through here.
const phys::Collidable* phantomOf(fw::GameObjectBase* object)
{
    const ZUvoCritter* body = object ? object->getCritter() : nullptr;
    const PhysicsFrame* frame = body ? body->physicsFrame : nullptr;
    return frame ? reinterpret_cast<const phys::Collidable*>(frame->phantom) : nullptr;
}

const CombatTuning& tuning()
{
    return combatGlobals().tuning;
}

// One candidate of the sweep: the target and the object of the rigid body it was found through.
struct SweepCandidate {
    CombatTarget* target;
    fw::GameObjectBase* object; // null for a target found through its character
    bool part = false;          // found through a tagged collision part: struck where the swing is
};

// Slack on the fighters' reach: what they may move between the frame their places were taken and
// the sweep that reads them.
constexpr f32 kFighterReachSlack = 1.0f;

// The fighters of groups 9 and 10 as the sweeps of one tick see them: their targets, phantoms,
// places and reach, taken once per tick (or when the groups change size) instead of once per
// attacker. Entries hold weak references, so a fighter deleted meanwhile is skipped.
class FighterSnapshot {
public:
    struct Entry {
        explicit Entry(fw::GameObjectBase* owner) : object(owner) {}
        ObjectRef object;
        CombatTarget* target = nullptr;
        const Critter* character = nullptr;
        const phys::Collidable* phantom = nullptr;
        Vec3 position = {0.0f, 0.0f, 0.0f};
        f32 reach = 0.0f; // how far from its place its phantom reaches, with the slack
    };

    // One static snapshot serves all attackers. A later call may rebuild it in place, so entries
    // and index pointers must not be kept across ticks.
    static FighterSnapshot& forTick(u32 tick)
    {
        static FighterSnapshot snapshot;
        snapshot.refresh(tick);
        return snapshot;
    }

    // A deque because index points into it: appending to a deque leaves earlier elements where
    // they are, while a growing vector would move them and leave the pointers dangling.
    std::deque<Entry> entries;
    // The places and reaches again, side by side and ascending in x, for the sweeps' first pass.
    std::vector<f32> xs, ys, zs, reaches;
    std::vector<const Entry*> index; // the entries in the same order
    f32 farthestReach = 0.0f;

private:
    void refresh(u32 now)
    {
        GameObjectManager& manager = GameObjectManager::instance();
        s32 sizes[2];
        for (int g = 0; g < 2; ++g)
            sizes[g] = manager.groupSize(kFighterGroups[g]);
        if (built && tick == now && sizes[0] == groupSizes[0] && sizes[1] == groupSizes[1])
            return;
        built = true;
        tick = now;
        groupSizes[0] = sizes[0];
        groupSizes[1] = sizes[1];
        entries.clear();
        xs.clear();
        ys.clear();
        zs.clear();
        reaches.clear();
        index.clear();
        for (s32 group : kFighterGroups) {
            members.clear();
            manager.copyGroup(group, members);
            for (fw::GameObjectBase* object : members)
                add(object);
        }
        sortByX();
    }

    // Sorts index and rewrites the number arrays from it, so that position i means the same
    // fighter in all five. The binary search in anyStrikableInReach needs xs ascending. entries
    // itself keeps the group order, which collectSweptTargets walks.
    void sortByX()
    {
        std::sort(index.begin(), index.end(),
                  [](const Entry* a, const Entry* b) { return a->position.x < b->position.x; });
        farthestReach = 0.0f;
        for (std::size_t i = 0; i < index.size(); ++i) {
            xs[i] = index[i]->position.x;
            ys[i] = index[i]->position.y;
            zs[i] = index[i]->position.z;
            reaches[i] = index[i]->reach;
            farthestReach = std::max(farthestReach, index[i]->reach);
        }
    }

    // Objects without a combat target are left out. The four number arrays and index grow by one
    // element together, which sortByX relies on when it indexes them all by index.size().
    void add(fw::GameObjectBase* object)
    {
        CombatTarget* target = combatTargetOf(object);
        if (!target)
            return;
        Entry& entry = entries.emplace_back(object);
        entry.target = target;
        const ZUvoCritter* body = object->getCritter();
        entry.character = static_cast<const Critter*>(body);
        entry.phantom = phantomOf(object);
        entry.position = combat::positionOf(object);
        // A ratio below 1 is raised to 1, so it cannot shrink the reach. A base radius of 0.5 with
        // ratio 2 gives 1.0, and with the slack 2.0, provided the body's radius and the strikable
        // reach are no larger.
        const f32 aspect = body && body->species ? std::max(body->species->collisionAspectRatio, 1.0f) : 1.0f;
        const f32 radius = body && body->species ? body->species->baseCollisionRadius : 0.0f;
        entry.reach = std::max({radius * aspect, body ? body->getRadius() : 0.0f, object->strikableReach()}) +
                      kFighterReachSlack;
        xs.push_back(entry.position.x);
        ys.push_back(entry.position.y);
        zs.push_back(entry.position.z);
        reaches.push_back(entry.reach);
        index.push_back(&entry);
    }

    bool built = false;
    u32 tick = 0;
    s32 groupSizes[2] = {-1, -1};
    GameObjectManager::ObjectList members;
};

// Squared distance from p to the nearest point of the segment. For a segment from (0, 0, 0) to (4,
// 0, 0) and p at (6, 0, 0), t is 1.5, clamped to 1, and the result is 4. A segment of no length
// measures to a, as happens on an attack's first sample.
f32 segmentDistanceSq(const Vec3& p, const Vec3& a, const Vec3& b)
{
    const Vec3 ab = b - a;
    const f32 length = vec3LengthSq(ab);
    f32 t = length > 0.0f ? vec3Dot(p - a, ab) / length : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return vec3LengthSq(p - (a + ab * t));
}

// Whether any fighter the swing may still strike stands within reach of its path: without one the
// overlap query could only find bodies the candidate checks would pass over. A first pass over the
// places alone bounds the path by a sphere about its middle; only fighters inside it are looked at.
bool anyStrikableInReach(const FighterSnapshot& fighters, const Critter* self, u32 team, u32 hitId,
                         const Vec3& from, const Vec3& to, f32 radius)
{
    const Vec3 mid = (from + to) * 0.5f;
    // A swing from (0, 0, 0) to (2, 0, 0) with radius 0.5 has its middle at (1, 0, 0) and a bound
    // of 1.5. A fighter with reach 2 is then passed over when more than 3.5 from that middle.
    const f32 bound = radius + 0.5f * vec3Length(to - from);
    const std::size_t n = fighters.xs.size();
    // The largest reach widens the x range, so the search cannot start past a fighter whose place
    // is far off but whose body still reaches the swing.
    const f32 widest = bound + fighters.farthestReach;
    const std::size_t first = std::size_t(
        std::lower_bound(fighters.xs.begin(), fighters.xs.end(), mid.x - widest) - fighters.xs.begin());
    for (std::size_t i = first; i < n && fighters.xs[i] <= mid.x + widest; ++i) {
        const f32 dx = fighters.xs[i] - mid.x, dy = fighters.ys[i] - mid.y, dz = fighters.zs[i] - mid.z;
        const f32 reach = bound + fighters.reaches[i];
        if (dx * dx + dy * dy + dz * dz > reach * reach)
            continue;
        const FighterSnapshot::Entry& e = *fighters.index[i];
        // The weak reference is tested before e.target is read: target is a plain pointer and
        // cannot tell by itself that its owner has been deleted.
        if (e.character == self || !e.object.target() || e.target->team == team ||
            e.target->current.hitId == hitId)
            continue;
        // The sphere was only a coarse bound; this measures against the swing's actual path.
        const f32 exact = radius + e.reach;
        if (segmentDistanceSq(e.position, from, to) <= exact * exact)
            return true;
    }
    return false;
}

// The fighting targets whose character the shape's bodies hold, or who own such a body of their
// own (a prop's), in the order the bodies were found; the attacker's own character is left out.
void collectSweptTargets(const BodyList& bodies, const FighterSnapshot& fighters, const Critter* self,
                         std::vector<SweepCandidate>& out)
{
    for (u32 i = 0; i < bodies.count; ++i) {
        // A tagged collision part stands for the current ice dragon, wherever its owner stands.
        if (CombatTarget* part = collisionPartTarget(bodies.bodies[i])) {
            const bool listed = std::any_of(out.begin(), out.end(),
                                            [part](const SweepCandidate& c) { return c.target == part; });
            if (!listed)
                out.push_back({part, nullptr, true});
            continue;
        }
        for (const FighterSnapshot::Entry& e : fighters.entries) {
            fw::GameObjectBase* object = e.object.target();
            if (!object)
                continue;
            const bool phantom = e.phantom && e.phantom == bodies.bodies[i];
            // An entry with a character is matched by its phantom alone. Owning the body directly
            // is asked only of objects without one.
            if (!phantom && (e.character || !object->ownsStrikableBody(bodies.bodies[i])))
                continue;
            // The body belongs to the attacker, so the search for its owner stops here instead of
            // trying further entries.
            if (self && e.character == self)
                break;
            const bool listed = std::any_of(out.begin(), out.end(),
                                            [&e](const SweepCandidate& c) { return c.target == e.target; });
            // A phantom match leaves the object null; resolveHits chooses the way it computes the
            // hit point by that.
            if (!listed)
                out.push_back({e.target, phantom ? nullptr : object});
            break;
        }
    }
}

} // namespace

void AttackTrack::reset()
{
    *this = AttackTrack();
}

AttackerObject::AttackerObject()
{
    // This object owns the body list from here until its destructor releases it.
    shapeQuery = createBodyList();
    reset();
}

AttackerObject::~AttackerObject()
{
    // The carried object is deleted along with its carrier. The reference is cleared first, so the
    // deletion runs with nothing marked as carried.
    if (fw::GameObjectBase* held = carried.target()) {
        carried.reset();
        GameObjectManager::instance().deleteObject(held);
    }
    releaseBodyList(shapeQuery);
}

// The first wedge covers props and owners without a body. The second is needed because the depth
// comes from the longest combo range, which is known only after reloadMoves. A prop loads no
// combat data and gets no character key or moves.
void AttackerObject::init(fw::GameObjectBase* ownerObject, Critter* body, const char* key, u32 side,
                          s32 textureGroup, bool isProp)
{
    owner.set(ownerObject);
    character = body;
    makeDefaultWedge(wedge);
    if (!isProp) {
        loadCharacterCombatData(key);
        characterKey = key ? key : "";
        if (body) {
            reloadMoves(characterKey.c_str(), textureGroup);
            makeDefaultWedge(wedge);
        }
    }
    team = side;
}

// The animations are bound to the set just built, so the two calls keep this order. The wedge is
// not rebuilt here; a caller whose combo ranges change has to do that, as init does.
void AttackerObject::reloadMoves(const char* characterName, s32 textureGroup)
{
    if (!character)
        return;
    buildCharacterComboSet(moveSet, characterName, textureGroup);
    bindComboAnimations(moveSet, character, characterName, textureGroup);
}

void AttackerObject::reset()
{
    // Must come before endAttack, which clears the attack whose list tells which effect weights to
    // lower.
    endPropertyEffects();
    makeDefaultWedge(wedge);
    endAttack();
    previousStruck.clear();
}

// Ends the attack for good and forgets the struck targets. It leaves the effect weights alone, so
// reset lowers them first.
void AttackerObject::endAttack()
{
    hitId = 0;
    phase = 0;
    time = 0.0f;
    frames = 0;
    attackMarker = nullptr;
    carryMarker = nullptr;
    attack = nullptr;
    hitFrames = 0;
    effectsSpawned = 0;
    costPaid = 0;
    projectileSpawned = 0;
    struck.clear();
    // An index into struck, so it has to return to 0 when struck is emptied.
    swingFirstStruck = 0;
    swingHitId = 0;
    exclusiveTarget.reset();
}

// Clears the way for a new attack but keeps struck, from which startAttack takes the earlier
// targets to fit the wedge.
void AttackerObject::clearAttack()
{
    endPropertyEffects();
    hitId = 0;
    phase = 0;
    frames = 0;
    attackMarker = nullptr;
    carryMarker = nullptr;
    attack = nullptr;
    hitFrames = 0;
    if (shapeQuery)
        shapeQuery->count = 0;
    // Makes the next sampleTrack begin a new path at the marker's present place instead of
    // sweeping there from the last attack's end.
    markerPrimed = 0;
    effectsSpawned = 0;
    activated = 0;
    costPaid = 0;
    exclusiveTarget.reset();
}

// Fails without a name or body, and then also drops the character; it fails too for an unknown
// attack and for a carry attack whose body has no m_carry marker. In that last case attack is
// already set but phase is still 0, so update advances its counters and does nothing more.
bool AttackerObject::startAttack(const char* name, const CombatAttackData* attackData, s32 animIndex,
                                 u32 animFlags, Critter* body)
{
    if (!name || !*name || !body) {
        attack = nullptr;
        character = nullptr;
        return false;
    }
    // Has to run while attack still names the old attack, since lowering its effect weights reads
    // that attack's list.
    clearAttack();
    s32 texgroup = 0;
    attack = attackData ? attackData : findAttackData(characterKey.c_str(), name, nullptr, texgroup);
    if (!attack)
        return false;
    character = body;
    if (animIndex != -1)
        body->playAnimIndex(animIndex, animFlags, nullptr, 0);

    // A missing m_attack marker does not fail the start, but the phase then stays at 1 and update
    // neither samples nor strikes.
    attackMarker = body->BodyInstanceList::findMarker("m_attack");
    if (attackMarker || attack->hasHitType(kCarryAttack)) {
        if (attack->hasHitType(kCarryAttack)) {
            carryMarker = body->BodyInstanceList::findMarker("m_carry");
            if (!carryMarker)
                return false;
            // tickChain stands still during a carry attack without hit type 12, so the chain then
            // keeps this full time until the attack is over.
            chainTime = tuning().comboMaxTime;
        } else {
            carryMarker = nullptr;
        }
    }
    hitId = nextHitId();
    // Phase 4 is for a marker that is already on at the start: it waits for the marker to drop,
    // goes to 1 and opens a window at the next rise. Otherwise that leftover window would strike
    // at once.
    phase = startInActive && attackMarker && markerValue(*attackMarker) >= kMarkerHigh ? 4 : 1;
    startInActive = 0;

    // Copies the earlier targets that still exist; references to deleted objects are dropped here.
    previousStruck.clear();
    for (const ObjectRef& ref : struck)
        if (fw::GameObjectBase* object = ref.target())
            previousStruck.emplace_back(object);
    track.reset();
    // With earlier targets the wedge is not reset: setAttackFrustrum works on the widths and depth
    // it already holds.
    if (previousStruck.empty())
        makeDefaultWedge(wedge);
    else
        setAttackFrustrum(wedge, &previousStruck);
    for (u32 region : kRegionMasks)
        if (attack->hitRegions & region)
            addRegionJoint(track, attack->hitRegions & region);

    chooseLauncher();
    startPropertyEffects(*attack);
    return true;
}

// Phase 1 waits for the marker, 2 is the striking window, 3 follows it and 4 waits out a marker
// that was on from the start. A call makes one step at most: from phase 1, marker values 0.2, 0.7,
// 0.7, 0.1, 0.9 give the phases 1, 2, 2, 3, 2, and the last step takes a new hit id.
void AttackerObject::advancePhase()
{
    if (!attackMarker)
        return;
    const f32 v = markerValue(*attackMarker);
    if (phase == 1 && v >= kMarkerHigh) {
        phase = 2;
        frames = 1;
        activated = 1;
    } else if (phase == 2 && v < kMarkerHigh) {
        phase = 3;
        frames = 1;
    } else if (phase == 3 && v >= kMarkerHigh) {
        frames = 1;
        phase = 2;
        // A second window is a new swing: it may strike the same targets again.
        hitId = nextHitId();
        // The list gathers bodies over the frames of a window, so the new window begins with an
        // empty one.
        if (shapeQuery)
            shapeQuery->count = 0;
    } else if (phase == 4 && v < kMarkerHigh) {
        phase = 1;
    }
}

// Needs a character and an attack marker, which update checks first. The marker's offset is
// scaled, turned by the body and added to its position, then raised by the scaled anchor height.
// With scale 2, offset (0, 1, 0), anchor 0.5 and no rotation at the origin, the marker lies at (0,
// 2, 1).
void AttackerObject::sampleTrack()
{
    const f32 scale = character->species ? character->species->scale : 1.0f;
    const f32 anchorZ = character->species ? character->species->anchorZ : 0.0f;
    track.prevMarkerPos = track.markerPos;
    Vec3 offset;
    quatRotateVector(offset, character->getOrientation(), markerOffset(*attackMarker) * scale);
    track.markerPos = character->getPosition() + offset;
    track.markerPos.z += scale * anchorZ;
    // The first sample has no earlier place, so both ends of the path are made equal.
    if (!markerPrimed) {
        track.prevMarkerPos = track.markerPos;
        markerPrimed = 1;
    }
    if (track.jointCount > 0 && track.jointIndex < track.jointCount) {
        track.prevJointPos = track.jointPos;
        getJointTransform(track.joints[std::size_t(track.jointIndex)], track.jointPos, &track.jointRotation);
    } else {
        // Zero stands for having no joint: resolveHits tests for it and uses the character's
        // position instead.
        track.jointPos = {0.0f, 0.0f, 0.0f};
        track.prevJointPos = {0.0f, 0.0f, 0.0f};
    }
}

void AttackerObject::update(f32 dt)
{
    time += dt;
    ++frames;
    // Zero means nothing has been struck yet; strike sets it to 1, and from then on it counts
    // frames.
    if (hitFrames != 0)
        ++hitFrames;
    if (!attack || phase == 0)
        return;
    advancePhase();
    // Tested after advancePhase, so the phase keeps following the marker even when a one-target
    // attack has struck and does no more sampling or striking.
    if (attack->hasHitType(kOneTarget) && !struck.empty())
        return;
    if (!attackMarker || !character)
        return;
    // Sampled outside the window as well, so that when phase 2 begins the previous marker place is
    // the last frame's and the first sweep covers one frame's travel.
    sampleTrack();
    if (phase != 2)
        return;
    // Once per attack: a second window of the same attack does not show the effects again.
    if (attack->hasHitType(kEffects) && !effectsSpawned) {
        spawnAttackEffects(*attack, track.markerPos, owner.target());
        effectsSpawned = 1;
    }
    if (spawnRangedAttack())
        return;
    if (attack->hasHitType(kOneTarget) && attack->hasHitType(kDirectHit)) {
        strikeExclusiveTarget();
        return;
    }
    const f32 scale = character->species ? character->species->scale : 1.0f;
    const PoseSample& m = attackMarker->current;
    // The marker's scale carries the size of the strike: the larger of x and y is the radius, z
    // the height, and the sweep uses the larger of the two. A scale of (0.3, 0.5, 0.4) on a
    // species of scale 2 gives 1.0 and 0.8, so 1.0 is swept.
    const f32 radius = std::max(m[POSE_SCALE], m[POSE_SCALE + 1]) * scale;
    const f32 height = m[POSE_SCALE + 2] * scale;
    if (attack->damage > kMinimumDamage)
        resolveHits(std::max(radius, height));
}

// Steps 9 and 10 of the update: true when the attack is a ranged one, which never sweeps.
bool AttackerObject::spawnRangedAttack()
{
    if (!projectileSpawned && attack->hasHitType(kWave)) {
        if (const CombatAttackProperties* wave = findAttackProperties(*attack, kWave)) {
            const ValuesPayload* data = wave->as<ValuesPayload>();
            s32 texgroup = attack->texgroup;
            const CombatAttackData* secondary =
                data ? findAttackData(characterKey.c_str(), data->text.c_str(), nullptr, texgroup) : nullptr;
            // Stays null unless the attack's effect list has a location-6 entry; the first such
            // entry names the spawn point.
            const char* spawnPoint = nullptr;
            if (const CombatAttackProperties* effects = findAttackProperties(*attack, kEffects))
                if (const EffectListPayload* list = effects->as<EffectListPayload>())
                    for (const EffectListPayload::Entry& entry : list->entries)
                        if (entry.loc == 6) {
                            spawnPoint = entry.name.c_str();
                            break;
                        }
            projectile.set(
                combatWorld::spawnWave(spawnPoint, owner.target(), data, secondary, track.markerPos));
        }
        projectileSpawned = 1;
        return true;
    }
    if (!attack->hasHitType(kShot))
        return false;
    // Still true after the shot has gone, so the rest of the window does not turn into a sweep.
    if (projectileSpawned)
        return true;
    const CombatAttackProperties* shot = findAttackProperties(*attack, kShot);
    const TextPairPayload* data = shot ? shot->as<TextPairPayload>() : nullptr;
    // A carried object comes first, then a wand, then the launcher. If none of them can be used,
    // projectileSpawned stays 0 and the choice is made again on the next frame of the window.
    if (fw::GameObjectBase* held = carried.target()) {
        combatWorld::throwCarriedProp(held);
        projectileSpawned = 1;
    } else if (fw::GameObjectBase* heldWand = wand.target()) {
        // A character with a wand shoots it instead of the attack's own shot.
        combatWorld::fireWand(heldWand);
        projectileSpawned = 1;
    } else if (launcher && data) {
        s32 texgroup = moveSet.texgroup;
        const CombatAttackData* shotAttack =
            findAttackData(characterKey.c_str(), data->second.c_str(), nullptr, texgroup);
        ProjectileLaunch launch;
        launcher(launch, owner.target());
        projectile.set(
            combatWorld::spawnProjectile(data->first.c_str(), owner.target(), shotAttack, character, launch));
        projectileSpawned = 1;
    }
    return true;
}

// Strikes the chosen target without a distance or line-of-sight test; mayStrike still holds it to
// one hit per swing.
void AttackerObject::strikeExclusiveTarget()
{
    fw::GameObjectBase* object = exclusiveTarget.target();
    CombatTarget* t = combatTargetOf(object);
    if (!t || !t->isCharacter() || !mayStrike(*t))
        return;
    HitRecord record = makeHitRecord(*hitAttack(), this, t);
    record.hitId = hitId;
    const Vec3 p = combat::positionOf(t->getOwner());
    const Vec3 towards = vec3Normalized(character->getPosition() - p);
    // Half the target's radius from its position, on the attacker's side. With radius 1, the
    // target at the origin and the attacker at (4, 0, 0), the point is (0.5, 0, 0) and the
    // direction (1, 0, 0), from target to attacker.
    const Vec3 point = p + towards * (characterRadiusOf(t->getOwner()) * 0.5f);
    std::copy(&point.x, &point.x + 3, record.hitPoint);
    std::copy(&towards.x, &towards.x + 3, record.hitDirection);
    strike(*t, record);
}

// The attack whose data the hit carries. For a carry attack it is the one named second in the
// property's text pair, looked up anew for each hit; if the property, the name or that attack is
// missing, the current attack serves. The current attack must not be null.
const CombatAttackData* AttackerObject::hitAttack() const
{
    if (attack->hasHitType(kCarryAttack))
        if (const CombatAttackProperties* carry = findAttackProperties(*attack, kCarryAttack))
            if (const TextPairPayload* names = carry->as<TextPairPayload>();
                names && !names->second.empty()) {
                s32 texgroup = attack->texgroup;
                if (const CombatAttackData* followUp =
                        findAttackData(characterKey.c_str(), names->second.c_str(), nullptr, texgroup))
                    return followUp;
            }
    return attack;
}

// struck can hold targets of earlier swings, so the first strike under a new hit id notes where
// its own entries begin. With two targets listed from the first window, the second window's start
// at index 2.
void AttackerObject::followSwing()
{
    if (swingHitId == hitId)
        return;
    swingHitId = hitId;
    swingFirstStruck = struck.size();
}

bool AttackerObject::struckInSwing(u32 swingId, const fw::GameObjectBase* object) const
{
    // Until the first strike under a new id, swingHitId still holds the old one, so the answer is
    // no. Id 0 means no attack is running.
    if (!object || swingId == 0 || swingId != swingHitId)
        return false;
    for (std::size_t i = swingFirstStruck; i < struck.size(); ++i)
        if (struck[i].target() == object)
            return true;
    return false;
}

// The two hit checks complement each other: a target's current record names a single hit, while
// the struck list remembers this swing's targets even after another hit has replaced that record.
bool AttackerObject::mayStrike(CombatTarget& t) const
{
    return t.isTargetable() && t.current.hitId != hitId && t.team != team &&
           !struckInSwing(hitId, t.getOwner());
}

void AttackerObject::strike(CombatTarget& t, HitRecord& record)
{
    // Before applyAttack: its splash targets join struck as part of this swing.
    followSwing();
    applyAttack(tuning(), record, &struck, t, &wedge);
    t.deliverHit(record);
    if (hitFrames == 0)
        hitFrames = 1;
    // Listed after delivery. Later uses are the one-target test in update and the fitting of the
    // next attack's wedge.
    struck.emplace_back(t.getOwner());
}

void AttackerObject::resolveHits(f32 radius)
{
    // The query's list keeps what the window's earlier frames found; the hit ids keep those
    // from being struck twice.
    if (!shapeQuery)
        return;
    const FighterSnapshot& fighters = FighterSnapshot::forTick(
        character->BodyInstanceList::scheduler ? character->BodyInstanceList::scheduler->currentTick : 0u);
    // A dragon's collision parts reach far from its place: while they are in the world, the
    // query itself decides.
    const bool partsInWorld = IceDragonControl::current && IceDragonControl::current->partsTagged;
    if (!partsInWorld &&
        !anyStrikableInReach(fighters, character, team, hitId, track.prevMarkerPos, track.markerPos, radius))
        return;
    // Covers the path from the last marker place to this one, so a fast swing does not jump over a
    // target between two frames.
    overlapSphereOrCapsule(track.prevMarkerPos, track.markerPos, radius, shapeQuery);
    if (shapeQuery->count == 0)
        return;
    std::vector<SweepCandidate> candidates;
    collectSweptTargets(*shapeQuery, fighters, character, candidates);
    const Vec3 origin = character->getPosition();
    // A one-target attack strikes the first candidate that passes the checks, so the order
    // decides: smallest sideways distance first, ties in the order found. Facing +y from the
    // origin, a target at (0.2, 3, 0) goes before a nearer one at (-1, 1, 0).
    if (attack->hasHitType(kOneTarget)) {
        Vec3 side;
        quatAxisX(side, character->getOrientation());
        std::stable_sort(
            candidates.begin(), candidates.end(), [&](const SweepCandidate& a, const SweepCandidate& b) {
                return std::fabs(vec3Dot(side, combat::positionOf(a.target->getOwner()) - origin)) <
                       std::fabs(vec3Dot(side, combat::positionOf(b.target->getOwner()) - origin));
            });
    }
    PhysicsWorld* physics = currentPhysicsWorld();
    for (const SweepCandidate& c : candidates) {
        CombatTarget& t = *c.target;
        fw::GameObjectBase* targetOwner = t.getOwner();
        // The checks pass over a candidate or keep it, whatever their order: the ray goes last.
        if (!mayStrike(t))
            continue;
        // While an exclusive target exists the others are passed over; once it is gone, any
        // candidate may be struck again.
        if (exclusiveTarget.target() && combatTargetOf(exclusiveTarget.target()) != &t)
            continue;
        if (t.isCharacter() && physics) {
            RayHit blocked;
            // The ray runs from the attacker to the marker, not to the target: an obstacle between
            // the body and its swing stops hits on characters. Other targets are not tested.
            if (physics->castRay(origin, track.markerPos, kLineOfSightFilter, nullptr, blocked))
                continue;
        }
        HitRecord record = makeHitRecord(*hitAttack(), this, &t);
        // makeHitRecord sets no hit id, so the swing's id is put in here.
        record.hitId = hitId;
        const Vec3 j = isZero(track.prevJointPos) ? origin : track.prevJointPos;
        const Vec3 p = combat::positionOf(targetOwner);
        Vec3 point = track.markerPos;
        Vec3 direction;
        if (!targetOwner || c.part) {
            // Without an owner, or for a collision part, the point stays at the marker and the
            // direction runs back along the marker's path.
            direction = vec3Normalized(track.prevMarkerPos - track.markerPos);
        } else {
            if (c.object)
                point = p + vec3Normalized(j - p) * (characterRadiusOf(targetOwner) * 0.5f);
            else
                point = p + (j - p) * radius;
            // Runs back along the joint's path, or from the hit point to the attacker when no
            // joint is tracked.
            direction = isZero(track.jointPos) ? vec3Normalized(origin - point)
                                               : vec3Normalized(track.prevJointPos - track.jointPos);
        }
        std::copy(&point.x, &point.x + 3, record.hitPoint);
        std::copy(&direction.x, &direction.x + 3, record.hitDirection);
        strike(t, record);
        if (attack->hasHitType(kOneTarget) && hitFrames != 0)
            return;
    }
}

// Runs down the chain's time and, when it passes zero, drops the hits, the spare count and the
// attack level together. With 0.1 left, a step of 0.25 ends the chain and leaves the time at 0,
// not below.
void AttackerObject::tickChain(f32 dt)
{
    if (levelDisabled || chainTime <= 0.0f)
        return;
    if (attack && attack->hasHitType(kCarryAttack) && !attack->hasHitType(kInputPattern))
        return;
    chainTime -= dt;
    if (chainTime < 0.0f) {
        chainTime = 0.0f;
        chainHits = 0;
        chainSpare = 0;
        attackLevel = 0;
    }
}

void AttackerObject::registerStruck(fw::GameObjectBase* object)
{
    lastStruck.set(object);
    // Any struck object is remembered as the last, but only one with an attacker object of its own
    // adds to the chain and renews its time.
    if (combat::attackerOf(object)) {
        ++chainHits;
        chainTime = tuning().comboMaxTime;
    }
}

void AttackerObject::setAttackLevel(u32 level)
{
    attackLevel = level;
    // Setting level 0 leaves the running time alone, so a chain of hits can still run out by
    // itself.
    if (level != 0)
        chainTime = tuning().comboMaxTime;
}

// Without an attack level this does nothing, so it cannot prolong a chain that rests on hits
// alone.
void AttackerObject::refreshChain()
{
    if (attackLevel != 0)
        chainTime = tuning().comboMaxTime;
}

CombatTarget* AttackerObject::getLastStruckTarget() const
{
    return combatTargetOf(lastStruck.target());
}

// Without a character the result is the zero vector.
Vec3 AttackerObject::getMarkerPosition(const char* name) const
{
    Vec3 at = {0.0f, 0.0f, 0.0f};
    if (character)
        Critter::getCharacterMarkerPosition(at, *character, name, nullptr);
    return at;
}

void AttackerObject::debugDraw() const
{
    if (!character || !debugOptionOn(kFrustrumOption))
        return;
    const Vec3 at = character->getPosition();
    const Quat r = character->getOrientation();
    Vec3 x, y, z;
    quatAxisX(x, r);
    quatAxisY(y, r);
    quatAxisZ(z, r);
    queueCombatDebugLine(at, at + x, kAxisColours[0]);
    queueCombatDebugLine(at, at + y, kAxisColours[1]);
    queueCombatDebugLine(at, at + z, kAxisColours[2]);
    // And the ground below it.
    Vec3 ground, normal;
    if (castDownRay(at, {0.0f, 0.0f, -kGroundProbeDepth}, ground, normal))
        queueCombatDebugLine(at, ground, kGroundColour);
}

// Recomputes the far corners from the widths and depth, because the wedge stores just its near
// offsets and normals. For that reason setAttackFrustrum calls it after the widths are settled.
void AttackerObject::drawWedge(const AttackWedge& shape, const ObjectRefList* listed) const
{
    if (!character || !debugOptionOn(kFrustrumOption))
        return;
    const Vec3 at = character->getPosition();
    const Quat r = character->getOrientation();
    Vec3 farLeft, farRight;
    quatRotateVector(farLeft, r, {-shape.farHalfWidth, shape.depth, 0.0f});
    quatRotateVector(farRight, r, {shape.farHalfWidth, shape.depth, 0.0f});
    const Vec3 nearLeft = at + shape.leftOffset;
    const Vec3 nearRight = at + shape.rightOffset;
    queueCombatDebugLine(nearLeft, at + farLeft, kWedgeColour);
    queueCombatDebugLine(nearRight, at + farRight, kWedgeColour);
    queueCombatDebugLine(at + farLeft, at + farRight, kWedgeColour);
    queueCombatDebugLine(nearLeft, nearRight, kWedgeColour);
    if (listed)
        for (const ObjectRef& ref : *listed)
            if (fw::GameObjectBase* object = ref.target())
                drawDebugMarker(combat::positionOf(object), kListedMarkerSize, kWedgeColour);
}

namespace combat {

Vec3 positionOf(fw::GameObjectBase* object)
{
    Vec3 at = {0.0f, 0.0f, 0.0f};
    // The cast is valid only after this check. Null and objects of other kinds report the origin,
    // which callers cannot tell from a real place there.
    if (object && object->isZUvoObject())
        static_cast<zuvo::ZUvoGameObject*>(object)->getPosition(at);
    return at;
}

// A disabled level reads as 0 while the stored level is kept.
u32 getAttackLevel(const AttackerObject* attacker)
{
    return !attacker || attacker->levelDisabled ? 0u : attacker->attackLevel;
}

AttackerObject* attackerOf(fw::GameObjectBase* object)
{
    GameObject* game = GameObject::of(object);
    return game ? game->getAttackerObject() : nullptr;
}

// Points at the meter itself, not a copy: spendMoveCost writes through it. Null when the object
// has no game object or that has no meter.
f32* meterOf(fw::GameObjectBase* object)
{
    GameObject* game = GameObject::of(object);
    return game ? game->getMeter() : nullptr;
}

} // namespace combat

// The record keeps the address of attack, so the attack data must outlive it. The hit id, point
// and direction are left for the caller to fill in.
HitRecord makeHitRecord(const CombatAttackData& attack, AttackerObject* attacker, CombatTarget* target)
{
    HitRecord record;
    record.dizzy = attack.dizzy;
    record.attack = &attack;
    record.attackLevel = attack.atklvl;
    record.attacker = attacker;
    record.target = target;
    // Level 0 leaves the value as it is; level 2 triples it, so 10 becomes 30.
    if (const u32 level = combat::getAttackLevel(attacker))
        record.dizzy *= f32(level + 1);
    return record;
}
