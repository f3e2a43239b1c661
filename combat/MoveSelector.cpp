/*
 * Chooses which special move of a kind an attacker performs, and on whom. Each move is paired with
 * each target slot, and a pair must pass the input check, the prerequisites, the meters and the
 * rule of the attack's hit type to become a candidate. Among the candidates of the highest
 * priority one is drawn at random. When nothing qualifies the answer is null and the out
 * parameters are left as they were.
 */
#include "combat/MoveSelector.h"

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterComboSet.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatMaths.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "core/DebugOption.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Hit-type bits of the move's attack that pick its mechanic.
constexpr int kHitVertical = 1;
constexpr int kHitCarry = 4;
constexpr int kHitTargetList = 14;
constexpr int kHitRangeWindow = 18;
constexpr int kHitCharge = 19;
constexpr int kHitPower = 21;
constexpr int kHitNoTarget = 24;
constexpr int kHitMana = 36;
constexpr int kHitDistanceLimited = 42;

constexpr f32 kNearbyRadius = 2.5f;
constexpr f32 kDebugMarkerSize = 0.25f;
constexpr u32 kDebugMarkerColour = 0xffff00ffu;

struct MoveCandidate {
    const SpecialMove* move = nullptr;
    // Index in the list that was searched, which is the kind's own list only when no hit-type
    // filter was given.
    s32 moveIndex = 0;
    CombatTarget* target = nullptr;
    const CombatAttackData* data = nullptr;
};

// One target slot: the target (null for the no-target slot) and its linked base name.
struct Slot {
    CombatTarget* target = nullptr;
    std::string name;
};

struct KindRow {
    s32 kind;
    s32 button;
};
constexpr KindRow kKinds[] = {
    {kMoveKindSpecial, kMoveButtonSpecial},
    {kMoveKindStrong, kMoveButtonStrong},
    {kMoveKindMana, kMoveButtonMana},
};

const KindRow* kindRow(s32 kind)
{
    for (const KindRow& row : kKinds)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

// Height is ignored, so a target on a ledge counts by its horizontal distance alone.
f32 groundDistance(const Vec3& a, const Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

bool listHolds(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// What one call works with: the attacker, its place and reach, and the kind's button.
struct Selection {
    AttackerObject& attacker;
    CombatControl* control = nullptr;
    f32 scale = 1.0f;
    f32 reachBase = 0.0f;
    Vec3 position{};
    s32 button = 0;
    // Null when the owner has no meter; the meter checks are then skipped.
    const f32* meter = nullptr;
};

// The candidates of the move in the slot's rule; appends at most one.
void tryMechanics(const Selection& s, const MoveCandidate& base, const Slot& slot, f32 reach,
                  std::vector<MoveCandidate>& out)
{
    const CombatAttackData& data = *base.data;
    const SpecialMove& move = *base.move;
    auto accept = [&](CombatTarget* target) {
        MoveCandidate c = base;
        c.target = target;
        out.push_back(c);
    };
    const Vec3 targetPos = combat::positionOf(slot.target ? slot.target->getOwner() : nullptr);

    // The first matching hit type decides and the later ones are not looked at, so the order of
    // the branches is part of the rule. This branch ignores the slot: with two targets and the
    // no-target slot, a move can be entered three times and weighs that much more in the draw.
    if (data.hasHitType(kHitNoTarget)) {
        accept(nullptr);
    } else if (data.hasHitType(kHitCharge)) {
        const CombatAttackProperties* charge = findAttackProperties(data, kHitCharge);
        const ValuesPayload* values = charge ? charge->as<ValuesPayload>() : nullptr;
        const ButtonRecord* held = combatButtonState().recordFor(u32(s.button));
        // With chargeTime 0.5 and a value of 2 the button must have been held for at least 1.0. A
        // missing payload or button record yields no candidate.
        if (values && held && combatGlobals().tuning.chargeTime * values->values[0] <= held->heldTime)
            accept(slot.target);
    } else if (data.hasHitType(kHitTargetList)) {
        // A vertical attack needs the slot's name in the list, so an empty list refuses it; for
        // the others an empty list admits any slot, even the one without a target.
        if (data.hasHitType(kHitVertical) ? listHolds(move.targets, slot.name)
                                          : move.targets.empty() || listHolds(move.targets, slot.name))
            accept(slot.target);
    } else if (data.hasHitType(kHitRangeWindow)) {
        const CombatAttackProperties* window = findAttackProperties(data, kHitRangeWindow);
        const ValuesPayload* values = window ? window->as<ValuesPayload>() : nullptr;
        if (!values)
            return;
        const f32 minRange = values->values[0];
        const f32 maxRange = values->values[1];
        // This branch searches for its own target instead of using the slot's, so the candidate
        // may carry a target that is in no slot.
        CombatTarget* found =
            findAutoTarget(Vec3{0.0f, 0.0f, 0.0f}, combatGlobals().tuning, s.attacker, s.position, maxRange);
        if (!found || !found->isTargetable())
            return;
        // Measured in three dimensions from the edge of the attacker: with radius 0.5 and a target
        // 3 away, d is 2.5. A window of 1 to 2 refuses that, while a maximum of 0 or less sets no
        // upper limit.
        const f32 d = vec3Length(combat::positionOf(found->getOwner()) - s.position) - s.reachBase;
        if (d >= minRange && (maxRange <= 0.0f || d <= maxRange))
            accept(found);
    } else if (data.hasHitType(kHitDistanceLimited)) {
        const CombatAttackProperties* limit = findAttackProperties(data, kHitDistanceLimited);
        const ValuesPayload* values = limit ? limit->as<ValuesPayload>() : nullptr;
        // Radius 0.5, value 2 and scale 1.2 allow (0.5 + 2) * 1.2 = 3.0 along the ground.
        if (values && slot.target &&
            groundDistance(s.position, targetPos) <= (s.reachBase + values->values[0]) * s.scale)
            accept(slot.target);
    } else if (!data.hasHitType(kHitCarry)) {
        // Without the carry type no distance is tested here, and the no-target slot is accepted
        // too.
        accept(slot.target);
    } else if (data.hasHitType(kHitVertical)) {
        // Only the height difference is limited here, not the horizontal distance, and the target
        // must be named in the move's list.
        if (slot.target && listHolds(move.targets, slot.name) &&
            std::abs(targetPos.z - s.position.z) <= (data.feather + data.distance + s.reachBase) * s.scale)
            accept(slot.target);
    } else if (slot.target && slot.target->isCatchable()) {
        if ((move.targets.empty() || listHolds(move.targets, slot.name)) &&
            groundDistance(s.position, targetPos) <= reach)
            accept(slot.target);
    }
}

// The meters a power or mana move needs; true when the move may be paid for.
bool metersAllow(const Selection& s, const CombatAttackData& data, const SpecialMove& move)
{
    if (!s.meter)
        return true;
    // Only whole points count: a meter of 2.9 pays for a cost of 2 but not of 3.
    const f32 meter = std::floor(*s.meter);
    if (data.hasHitType(kHitPower)) {
        // A power move is refused while an attack level is running, unless levels are disabled for
        // the attacker.
        if (s.attacker.attackLevel > 0 && !s.attacker.levelDisabled)
            return false;
        const std::vector<TrollPowerLevel>& levels = combatGlobals().trollPowerLevels;
        // The second entry of the level table holds the meter needed to begin; a table without one
        // refuses the move.
        if (levels.size() < 2 || meter < f32(levels[1].count))
            return false;
    }
    if (data.hasHitType(kHitMana) && !debugOptionOn("1combat/free fairy cost") && f32(move.cost) > meter)
        return false;
    return true;
}

std::vector<Slot> gatherSlots(AttackerObject& attacker, CombatTarget* forcedTarget)
{
    std::vector<CombatTarget*> targets;
    // A forced target replaces the search entirely, but the no-target slot is still added below,
    // so the result is never empty.
    if (forcedTarget) {
        targets.push_back(forcedTarget);
    } else {
        attacker.collectTargets(kNearbyRadius, true, targets);
        if (CombatTarget* above = attacker.findTargetAbove(combatGlobals().tuning.vertRadius))
            targets.push_back(above);
    }
    std::vector<Slot> slots;
    for (CombatTarget* target : targets) {
        if (debugOptionOn("1combat/combat data"))
            drawDebugMarker(combat::positionOf(target->getOwner()), kDebugMarkerSize, kDebugMarkerColour);
        slots.push_back({target, resolveLinkedCharacter(target->name)});
    }
    slots.push_back({}); // no target
    return slots;
}

} // namespace

const char* selectSpecialMove(CombatGlobals& globals, const CombatAttackData** outData, s32* outMoveIndex,
                              CombatTarget** outTarget, s32 kind, AttackerObject& attacker, s32 filter,
                              CombatTarget* forcedTarget, s32 part)
{
    (void)globals;
    const KindRow* row = kindRow(kind);
    if (!row)
        return nullptr;

    Selection s{attacker};
    s.button = row->button;
    fw::GameObjectBase* owner = attacker.getOwner();
    CombatTarget* self = combatTargetOf(owner);
    s.control = self ? self->getCombatControl() : nullptr;
    // The scale stays 1 unless the whole chain down to the species exists.
    if (s.control && s.control->character && s.control->character->species)
        s.scale = s.control->character->species->scale;
    if (attacker.character) {
        s.reachBase = attacker.character->getRadius();
        s.position = attacker.character->position;
    } else {
        s.position = combat::positionOf(owner);
    }
    s.meter = combat::meterOf(owner);

    const std::vector<Slot> slots = gatherSlots(attacker, forcedTarget);
    const CharacterComboSet& set = attacker.moveSet;
    const std::vector<SpecialMove*> moves =
        filter == kNoHitTypeFilter ? movesOfKindList(set, kind) : movesWithHitType(set, kind, filter);

    std::vector<MoveCandidate> candidates;
    for (std::size_t j = 0; j < moves.size(); ++j) {
        const SpecialMove& move = *moves[j];
        // Moves with too few attacks drop out here, which keeps the indexing by part in the return
        // valid, and that of attacks[0] as well.
        if (part < 0 || std::size_t(part) >= move.attacks.size())
            continue;
        const CombatAttackData* data = findAttackData(
            attacker.characterKey.c_str(), move.attacks[std::size_t(part)].name.c_str(), nullptr, 0);
        if (!data)
            continue;
        // With distance 1.5, radius 0.5 and scale 2 the reach is 4.
        const f32 reach = (data->distance + s.reachBase) * s.scale;
        const MoveCandidate base{&move, s32(j), nullptr, data};
        for (const Slot& slot : slots) {
            if (!CombatControl::checkSpecialMoveInputs(move, s.button))
                continue;
            const s32 targetState = slot.target ? slot.target->getCombatState() : s32(CS_NONE);
            if (!CombatControl::checkSpecialMovePrereqs(s.control, slot.target, move, data, &attacker,
                                                        targetState, s.button))
                continue;
            if (!metersAllow(s, *data, move))
                continue;
            tryMechanics(s, base, slot, reach, candidates);
        }
    }
    if (candidates.empty())
        return nullptr;

    s32 top = candidates.front().move->priority;
    for (const MoveCandidate& c : candidates)
        top = std::max(top, c.move->priority);
    // Holds pointers into candidates, which must not grow from here on.
    std::vector<const MoveCandidate*> best;
    for (const MoveCandidate& c : candidates)
        if (c.move->priority == top)
            best.push_back(&c);
    // The list cannot be empty, since top was taken from one of the candidates; a random value of
    // 7 with three left picks index 1.
    const MoveCandidate& chosen = *best[std::size_t(os::crtRand()) % best.size()];

    if (outMoveIndex) {
        if (filter == kNoHitTypeFilter) {
            *outMoveIndex = chosen.moveIndex;
        } else {
            // The candidate's index counts within the filtered list, so the move is looked up
            // again by the name of its first attack.
            const FoundMove found =
                findMoveByAttackName(set, kind, chosen.move->attacks[0].name.c_str(), false);
            *outMoveIndex = found.move;
        }
    }
    if (outTarget)
        *outTarget = chosen.target;
    if (outData)
        *outData = chosen.data;
    // Points into the move's own string, so it lasts only as long as that move and its name stay
    // unchanged.
    return chosen.move->attacks[std::size_t(part)].name.c_str();
}
