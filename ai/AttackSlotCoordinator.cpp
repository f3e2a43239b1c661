/*
 * Keeps a five-place ring round one character and decides whose turn it is to attack. update moves
 * the turn off an empty slot, then refreshes the radius, the clock and the centre; slotPoint, and
 * through it nearestSlot and route, work from that centre and radius. claim and release keep the
 * slots, the characters' own claim fields and occupiedCount in step. setReady and startAttacker
 * pass the turn on through advance, and startAttacker also restarts the clock and moves on the
 * sequence from which staggerDelay takes its wait.
 */
#include "ai/AttackSlotCoordinator.h"

#include "ai/stats/AIStats.h"
#include "body/Critter.h"
#include "combat/Combat.h"
#include "core/DebugOption.h"
#include "core/Random.h"
#include "physics/PhysicsFrame.h"
#include "scene/CameraStack.h"
#include "scene/SceneContext.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr f32 kSlotAngle = 1.25664f; // 72 degrees
constexpr f32 kStillSpeedSq = 0.0001f;
constexpr f32 kSettledDistanceSq = 0.01f;
constexpr f32 kCenterCatchUp = 0.2f;
constexpr f32 kSnapRadii = 3.0f;
constexpr f32 kOuterPointSlackSq = 0.2f * 0.2f;

// Slot i lies i x 72 degrees from +Y toward +X: (sin, cos). Filled by the first coordinator.
struct SlotDirection {
    f32 x, y;
};
SlotDirection slotDirections[AttackSlotCoordinator::kSlotCount];
bool slotDirectionsFilled = false;

void fillSlotDirections()
{
    if (slotDirectionsFilled)
        return;
    for (s32 i = 0; i < AttackSlotCoordinator::kSlotCount; ++i)
        slotDirections[i] = {std::sin(f32(i) * kSlotAngle), std::cos(f32(i) * kSlotAngle)};
    slotDirectionsFilled = true;
}

// Shown nowhere: kept for the debug menu's sake.
DebugOption* showGroupTargetOption = nullptr;
DebugOption* showCameraDistanceOption = nullptr;

struct SlotOptionRegistrar {
    SlotOptionRegistrar()
    {
        registerDebugOption(showGroupTargetOption, "_AI_/show group target", 0, 0, 2);
        registerDebugOption(showCameraDistanceOption, "_AI_/show camera distance", 0, 0, 2);
    }
} slotOptionRegistrar;

f32 distanceSqXY(const Vec3& a, const Vec3& b)
{
    const f32 dx = a.x - b.x;
    const f32 dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool validSlot(s32 slot)
{
    return slot >= 0 && slot < AttackSlotCoordinator::kSlotCount;
}

// The game's current camera (the top of the application's camera stack); null for none.
const CameraObject* currentCamera()
{
    const SceneContext* scene = sceneContext();
    return scene && scene->cameraStack ? scene->cameraStack->top() : nullptr;
}

} // namespace

// One wrap is enough for valid slots, whose raw difference lies between -4 and 4: 4 - 0 = 4
// becomes -1, and 0 - 4 = -4 becomes 1. Slots two places apart give 2 on either side, since 3 - 0
// = 3 first becomes -2, so route goes towards rising indices for them.
s32 circularSlotDifference(s32 a, s32 b)
{
    s32 d = a - b;
    if (d > 2)
        d -= AttackSlotCoordinator::kSlotCount;
    if (d < -2)
        d += AttackSlotCoordinator::kSlotCount;
    return d == -2 ? 2 : d;
}

AttackSlotCoordinator::AttackSlotCoordinator(Combat& owner) : owner(&owner)
{
    fillSlotDirections();
    updateRadius();
}

AttackSlotCoordinator::~AttackSlotCoordinator()
{
    // Clears the claim fields of characters still on the ring, so that none goes on naming a slot
    // that no longer exists.
    for (s32 i = 0; i < kSlotCount; ++i)
        release(i);
    leaderLink.reset();
}

void AttackSlotCoordinator::update(f32 dt)
{
    // The occupant may have left since the last call, and nobody can start from an empty slot.
    if (!slots[order[orderIndex]].occupant)
        advance();
    updateRadius();
    if (sinceLastStart < kMaxSinceLastStart)
        sinceLastStart += dt;
    updateCenter();
}

// With a move radius of 2, a resting centre stays put while the owner is within 2, starts to
// follow beyond that, and jumps onto the owner beyond 6. Once following, it goes on even inside
// the radius, until the owner stands still within 0.1 of it or the jump applies.
void AttackSlotCoordinator::updateCenter()
{
    const Vec3 p = owner->position();
    Vec3 v = {0.0f, 0.0f, 0.0f};
    if (const Critter* body = owner->body())
        if (const PhysicsFrame* frame = body->getPhysicsFrame())
            v = frame->velocity;
    const f32 r = AIGeneralSettings::instance().groupAttackPlayerMoveRadius;
    const f32 dSq = distanceSqXY(center, p);

    if (dSq > kSnapRadii * kSnapRadii * r * r ||
        (vec3LengthSq(v) < kStillSpeedSq && dSq < kSettledDistanceSq)) {
        center = p;
        centerMoving = false;
    } else if (centerMoving) {
        // Closes a fifth of the gap on each call, so a gap of 5 becomes 4, then 3.2. The settled
        // test above ends the chase.
        center = center - kCenterCatchUp * (center - p);
    } else if (dSq > r * r) {
        centerMoving = true;
    }
}

// Clamps outside the camera range and interpolates inside it: with distances 5 to 15 and radii 2
// to 4, a camera 10 away gives 3. No camera counts as distance 0.
void AttackSlotCoordinator::updateRadius()
{
    const AIGeneralSettings& settings = AIGeneralSettings::instance();
    const CameraObject* camera = currentCamera();
    const f32 c = camera ? vec3Length(camera->position() - owner->position()) : 0.0f;
    const f32 nearest = settings.groupAttackRadiusMinCameraDistance;
    const f32 farthest = settings.groupAttackRadiusMaxCameraDistance;
    const f32 low = settings.groupAttackRadiusMin;
    const f32 high = settings.groupAttackRadiusMax;
    // Equal camera distances (their defaults are both 0) leave nothing to interpolate over.
    if (c < nearest)
        radius = low;
    else if (c > farthest)
        radius = high;
    else if (farthest > nearest)
        radius = low + (c - nearest) / (farthest - nearest) * (high - low);
    else
        radius = low;
}

Vec3 AttackSlotCoordinator::slotPoint(s32 slot, f32 atRadius) const
{
    const SlotDirection& d = slotDirections[validSlot(slot) ? slot : 0];
    return {center.x + atRadius * d.x, center.y + atRadius * d.y, center.z};
}

s32 AttackSlotCoordinator::nearestSlot(const Vec3& point, s32 excluded, const Combat* claimant) const
{
    s32 best = -1;
    f32 bestSq = 0.0f;
    for (s32 i = 0; i < kSlotCount; ++i) {
        // The claimant's own slot counts as free, so a character can keep the one it holds.
        if (i == excluded || (claimant && slots[i].occupant && slots[i].occupant != claimant))
            continue;
        const f32 dSq = distanceSqXY(slotPoint(i, radius), point);
        if (best < 0 || dSq < bestSq) {
            best = i;
            bestSq = dSq;
        }
    }
    return best;
}

s32 AttackSlotCoordinator::chooseSlot(const Combat& character) const
{
    return nearestSlot(character.position(), -1, &character);
}

void AttackSlotCoordinator::claim(Combat& character, s32 slot)
{
    // The old claim goes first. If it is for this same slot, the slot is empty by the check below,
    // which then finds only other characters, and occupiedCount stays right. Claiming a slot again
    // therefore clears its ready mark.
    release(character);
    if (!validSlot(slot))
        return;
    // A slot another character holds is taken over: its holder is left without a claim.
    if (slots[slot].occupant)
        release(slot);
    character.attackSlotOwner = owner;
    character.attackSlotIndex = slot;
    slots[slot].occupant = &character;
    slots[slot].ready = 0;
    ++occupiedCount;
}

void AttackSlotCoordinator::releaseClaim(Combat& character)
{
    Combat* holder = character.attackSlotOwner;
    // Goes through the holder's own slots so that their count stays right; the fields are cleared
    // below even if the holder has none.
    if (holder && holder->attackSlots && character.attackSlotIndex >= 0)
        holder->attackSlots->release(character.attackSlotIndex);
    character.attackSlotOwner = nullptr;
    character.attackSlotIndex = -1;
}

void AttackSlotCoordinator::release(s32 index)
{
    if (!validSlot(index) || !slots[index].occupant)
        return;
    Combat* held = slots[index].occupant;
    if (held->attackSlotOwner == owner && held->attackSlotIndex == index) {
        held->attackSlotOwner = nullptr;
        held->attackSlotIndex = -1;
    }
    slots[index].occupant = nullptr;
    slots[index].ready = 0;
    --occupiedCount;
}

void AttackSlotCoordinator::setReady(s32 slot, s32 ready)
{
    if (!validSlot(slot))
        return;
    slots[slot].ready = ready;
    if (ready != 1 && isCurrentSlot(slot))
        advance();
}

void AttackSlotCoordinator::startAttacker(s32 slot)
{
    Combat* occupant = validSlot(slot) ? slots[slot].occupant : nullptr;
    // Must come before advance, which passes over the leader when it looks for the next turn.
    leaderLink.set(occupant ? occupant->gameObject() : nullptr);
    sinceLastStart = 0.0f;
    if (validSlot(slot)) {
        slots[slot].ready = 0;
        if (isCurrentSlot(slot))
            advance();
    }

    const s32 sequenced = AIGeneralSettings::instance().groupAttackNumberOfSequencedEnemies;
    // With three sequenced enemies, the starts count 1, 2 and 3, and the third completes the
    // sequence. The start after that opens a new one at 1.
    if (sequenceState == SEQUENCE_RUNNING) {
        ++sequenceCount;
        if (sequenceCount >= sequenced)
            sequenceState = SEQUENCE_COMPLETE;
    } else {
        sequenceCount = 1;
        sequenceState = SEQUENCE_RUNNING;
    }
}

void AttackSlotCoordinator::clearLeader(Combat& character)
{
    if (leaderLink.target() == character.gameObject())
        leaderLink.reset();
}

f32 AttackSlotCoordinator::staggerDelay() const
{
    const AIGeneralSettings& settings = AIGeneralSettings::instance();
    switch (sequenceState) {
    case SEQUENCE_RUNNING:
        return settings.groupAttackSequenceInterval;
    case SEQUENCE_COMPLETE:
        // Takes off the intervals already spent within the sequence: a stagger time of 10, an
        // interval of 2 and three enemies leave 10 - 2 * 2 = 6.
        return std::max(0.0f, settings.groupAttackStaggerTime -
                                  f32(settings.groupAttackNumberOfSequencedEnemies - 1) *
                                      settings.groupAttackSequenceInterval);
    default:
        return 0.0f;
    }
}

bool AttackSlotCoordinator::isCurrentSlot(s32 slot) const
{
    return order[orderIndex] == slot;
}

// Tests at most five positions before it is back at the starting index, so it ends even when
// nobody is ready.
void AttackSlotCoordinator::advance()
{
    const s32 start = orderIndex;
    const fw::GameObjectBase* const leading = leaderLink.target();
    do {
        if (++orderIndex >= kSlotCount) {
            reshuffle();
            orderIndex = 0;
        }
        const Slot& slot = slots[order[orderIndex]];
        if (slot.occupant && slot.occupant->gameObject() != leading && slot.ready)
            return;
    } while (orderIndex != start);
}

void AttackSlotCoordinator::reshuffle()
{
    for (s32 i = 0; i < kSlotCount; ++i) {
        s32 j = i + s32(randomFloat(4.0f));
        if (j >= kSlotCount)
            j -= kSlotCount;
        // Swapping keeps each slot in the order exactly once.
        std::swap(order[i], order[j]);
    }
}

Vec3 AttackSlotCoordinator::route(const Combat& character, s32 slot) const
{
    const Vec3 at = character.position();
    const Vec3 own = slotPoint(slot, radius);
    const s32 nearest = nearestSlot(at, -1, nullptr);
    const s32 d1 = circularSlotDifference(slot, nearest);
    if (d1 == 0)
        return own;
    const s32 second = nearestSlot(at, nearest, nullptr);
    const s32 d2 = circularSlotDifference(second, nearest);

    // Inside the ring: straight out to the slot.
    const Vec3 target = owner->position();
    if (vec3LengthSq(own - target) > vec3LengthSq(at - target))
        return own;

    const f32 outer = radius + kOuterRingOffset;
    const Vec3 nearestOuter = slotPoint(nearest, outer);
    // Opposite signs mean that the second nearest slot lies on the side away from the goal, so the
    // character has not yet passed its nearest slot. It heads for that slot's outer point until it
    // is within 0.2 of it, and only then for the next one.
    if (d1 * d2 < 0 && distanceSqXY(at, nearestOuter) > kOuterPointSlackSq)
        return nearestOuter;

    // Adding 4 modulo 5 steps down without a negative index: slot 0 leads to slot 4.
    const s32 next = (nearest + (d1 > 0 ? 1 : kSlotCount - 1)) % kSlotCount;
    return slotPoint(next, next == slot ? radius : outer);
}
