// Special-move input: a press of the special button chooses the special that fits the moment
// (the move selector) and starts it, or, while a special runs, queues a follow-up.
#include "combat/CombatControl.h"

#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterComboSet.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatOwner.h"
#include "combat/CombatTarget.h"
#include "combat/MoveSelector.h"
#include "combat/SpinTracker.h"

#include <cmath>

namespace {

// Hit-type flags of the chosen special's attack data.
constexpr int kHitGrab = 4;
constexpr int kHitSpinCharge = 12;
constexpr int kHitNoQueue = 15;
constexpr int kHitCharge = 19;
constexpr int kHitNeedsFreeHands = 22;
constexpr int kHitLockOn = 23;
constexpr int kHitHoldCharge = 24;
constexpr int kHitAirSpecial = 26;
constexpr int kHitAbsorbedByGuard = 34;
constexpr int kHitWave = 35;
constexpr int kHitFaceTarget = 42;

constexpr u32 kGuardMachine = 3;
constexpr u32 kGuardAbsorbedPhase = 5;

constexpr u32 kBlendAirSpecial = 4;
constexpr f32 kAirSpecialBlendTime = 0.135f;
constexpr u32 kBlendSpecial = 5;
constexpr f32 kSpecialBlendTime = 0.2f;

// A grab takes a target standing from this far below the owner to this far above.
constexpr f32 kGrabLowest = -1.0f;
constexpr f32 kGrabHighest = 0.3f;

bool carries(const CombatAttackData* data, int flag)
{
    return data && data->hasHitType(flag);
}

s32 phaseOf(const CombatControl& c)
{
    const AttackerObject* attacker = c.ownerAttacker();
    return attacker ? attacker->phase : 0;
}

Vec3 positionOf(const CombatControl& c)
{
    if (c.character)
        return c.character->getPosition();
    return combat::positionOf(c.owner ? c.owner->gameObject() : nullptr);
}

// The body turns at once to face the point across the ground; a point straight above or below
// leaves it as it is.
void faceTowards(CombatControl& c, const Vec3& point)
{
    if (!c.character)
        return;
    const Vec3 d = point - c.character->getPosition();
    if (d.x * d.x + d.y * d.y <= 0.0f)
        return;
    const f32 yaw = std::atan2(-d.x, d.y);
    c.character->setOrientation({0.0f, 0.0f, std::sin(yaw * 0.5f), std::cos(yaw * 0.5f)});
}

// A special runs already: a second press queues a follow-up, unless its move takes none.
void queueSpecial(CombatControl& c)
{
    const CombatAttackData* running = c.ownerAttack();
    if (!running || running->hasHitType(kHitNoQueue) || running->hasHitType(kHitSpinCharge))
        return;
    if (running->hasHitType(kHitGrab)) {
        if (!c.character || !c.character->isAnimDone(0))
            c.specialQueued = 1;
        return;
    }
    const s32 phase = phaseOf(c);
    if (phase >= 0 && phase <= 2)
        c.specialQueued = 1;
}

// Out of an attack between its swings, once it has struck, standing idle, airborne without an
// attack, or in free cancel.
bool specialMayStart(const CombatControl& c)
{
    const AttackerObject* attacker = c.ownerAttacker();
    const s32 phase = phaseOf(c);
    if (c.state == CS_ATTACK && (phase == 1 || phase == 3))
        return true;
    if (attacker && attacker->hitFrames != 0)
        return true;
    if (c.state == CS_GROUND && phase == 0)
        return true;
    if (c.state == CS_AIR && !c.ownerAttack())
        return true;
    return c.isFreeCancel();
}

// The chosen chain becomes the current special at its first step; that step's attack data for
// the owner's texture group (null when it has none).
const CombatAttackData* startSpecialChain(CombatControl& c, AttackerObject& attacker, s32 chain)
{
    CharacterComboSet& set = attacker.moveSet;
    if (chain < 0 || std::size_t(chain) >= set.specialMoves.size())
        return nullptr;
    set.currentMove = chain;
    CharacterComboSet::MoveEntry& entry = set.specialMoves[std::size_t(chain)];
    entry.value = 0;
    if (!entry.move || entry.move->attacks.empty())
        return nullptr;
    const CharacterData* data = c.owner ? c.owner->characterData() : nullptr;
    const s32 texgroup = data ? data->texgroup : 0;
    return findAttackData(attacker.characterKey.c_str(), entry.move->attacks[0].name.c_str(), nullptr,
                          texgroup);
}

// The target stands within the grab's band of height.
bool grabHeightFits(const CombatControl& c, CombatTarget& target)
{
    const f32 height = combat::positionOf(target.getOwner()).z - positionOf(c).z;
    return height <= kGrabHighest && height >= kGrabLowest;
}

void startSpecial(CombatControl& c, const CombatAttackData* data, s32 chain, CombatTarget* target)
{
    const MoveRef step{chain, 0};
    // A guard machine takes the special into its own counter.
    if (carries(data, kHitAbsorbedByGuard) && c.customStateFn && c.customMove.kind == kGuardMachine) {
        c.customMove.subState = kGuardAbsorbedPhase;
        c.customMove.firstFrame = 1;
        return;
    }
    if (c.state == CS_AIR && carries(data, kHitAirSpecial)) {
        c.playMoveAnim(step, kBlendAirSpecial, kAirSpecialBlendTime);
        c.setState(CS_AIRSPECIAL, false);
        return;
    }
    if (carries(data, kHitGrab)) {
        if (target && grabHeightFits(c, *target)) {
            c.grabTarget(data, target, ++combatGlobals().hitSerialCounter);
            c.setState(CS_SPECIAL, false);
        }
        return;
    }
    if (carries(data, kHitFaceTarget) && target)
        faceTowards(c, combat::positionOf(target->getOwner()));
    c.playMoveAnim(step, kBlendSpecial, kSpecialBlendTime);
    c.setState(CS_SPECIAL, false);
}

} // namespace

void CombatControl::processAttackInput(s32 request)
{
    AttackerObject* attacker = ownerAttacker();
    if (state == CS_SPECIAL) {
        queueSpecial(*this);
        return;
    }
    if (!specialMayStart(*this))
        return;

    stateTime = 0.0f;
    startMoveTracking();
    if (!attacker || attacker->moveSet.specialMoves.empty())
        return;
    const CombatAttackData* chosen = nullptr;
    s32 chain = -1;
    CombatTarget* target = nullptr;
    if (!selectSpecialMove(combatGlobals(), &chosen, &chain, &target, kMoveKindSpecial, *attacker, request,
                           nullptr, 0))
        return;
    if ((carries(chosen, kHitNeedsFreeHands) || carries(chosen, kHitWave)) && owner && owner->heldObject())
        return;

    if (state != CS_AIR)
        resetMotion();
    specialQueued = 0;
    if (state == CS_ATTACK) {
        attacker->reset();
        requestIdleState();
    }

    const CombatAttackData* data = startSpecialChain(*this, *attacker, chain);
    if (!data)
        data = chosen; // no record of the owner's texture group: the one chosen
    if (carries(data, kHitCharge) || carries(data, kHitHoldCharge)) {
        ButtonRecord& held = combatButtonState().special;
        held.heldTime = 0.0f;
        held.pressStamp = 0;
    }
    startSpecial(*this, data, chain, target);
    if (carries(data, kHitLockOn) && owner)
        owner->setLockOnTarget(target ? target->getOwner() : nullptr);
}
