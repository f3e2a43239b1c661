// The fighting control's special moves: the grab step every carry, catch and throw goes through,
// the special-move handler (catch windows, spins, chained steps, carrying), the walk up to a grab
// target, the release of a carry that is cut short, and the hits a thrown character deals on its
// flight. Throwing what is carried is in CombatControlThrow.cpp.
#include "combat/CombatControl.h"

#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "body/AnimChannel.h"
#include "body/BodyInstance.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterComboSet.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatCarry.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHitList.h"
#include "combat/CombatHost.h"
#include "combat/CombatMaths.h"
#include "combat/CombatOwner.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "combat/CombatWorld.h"
#include "combat/SpinTracker.h"
#include "core/Quat.h"
#include "core/ResourceManager.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoLocation.h"
#include "physics/PhysicsFrame.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Hit types the special moves read.
constexpr int kCatchWindow = 1;
constexpr int kPushThrow = 3;
constexpr int kCarry = 4;
constexpr int kLaunchThrow = 6;
constexpr int kThrowGrab = 10;
constexpr int kSpin = 12;
constexpr int kCatchMove = 14;
constexpr int kAutoChain = 15;
constexpr int kPickUp = 16;
constexpr int kPickUpAttached = 17;
constexpr int kAirMove = 26;

constexpr s32 kSpecialKind = 10;
constexpr s32 kPlainRelease = 60;
constexpr f32 kHeldMarker = 0.5f; // the carried target is held at and above this marker value
constexpr f32 kStepBlendTime = 0.2f;
constexpr u32 kBlendImmediate = 5;
constexpr u32 kBlendSpin = 3;
constexpr f32 kTransitionSpeed = 0.5f;
constexpr f32 kTransitionSlack = 0.2f;

// The coins a "spin_catch" spills.
constexpr const char kSpinCatch[] = "spin_catch";
constexpr const char kCoinSound[] = "sounds/coin_shake_01";
constexpr s32 kCoinPickup = 3;
constexpr s32 kBlueCoinPickup = 10;
constexpr const char kCoinEffect[] = "fx/fx_pickup_coin";
constexpr const char kBlueCoinEffect[] = "fx/fx_pickup_coin_blue";
constexpr f32 kBlueCoinChance = 0.1f;
constexpr f32 kCoinRise = 0.5f;

bool has(const CombatAttackData* attack, int hitType)
{
    return attack && attack->hasHitType(hitType);
}

Critter* bodyOf(ZUvoCritter* character)
{
    return static_cast<Critter*>(character);
}

void faceHorizontally(ZUvoCritter* body, const Vec3& direction)
{
    Quat q;
    if (body && yawFacing(direction, q))
        body->setOrigin(body->getPosition(), q);
}

bool channelLoops(ZUvoCritter* body)
{
    return body && (bodyOf(body)->getChannelFlags(0, 0) & PLAY_LOOP) != 0;
}

f32 markerValue(const MarkerState* marker)
{
    return marker ? marker->current[POSE_WEIGHT] : 0.0f;
}

s32 throwKindOf(const CombatAttackData* attack)
{
    if (has(attack, kLaunchThrow))
        return kLaunchThrow;
    return has(attack, kPushThrow) ? kPushThrow : kPlainRelease;
}

// The running special set of the attacker, or null.
const SpecialMove* specialSet(const AttackerObject* attacker)
{
    if (!attacker)
        return nullptr;
    const auto& moves = attacker->moveSet.specialMoves;
    const s32 index = attacker->moveSet.currentMove;
    if (index < 0 || std::size_t(index) >= moves.size())
        return nullptr;
    return moves[std::size_t(index)].move;
}

const AttackRef* stepOf(const AttackerObject* attacker, const MoveRef& ref)
{
    if (!attacker || ref.set < 0 || std::size_t(ref.set) >= attacker->moveSet.specialMoves.size())
        return nullptr;
    const SpecialMove* move = attacker->moveSet.specialMoves[std::size_t(ref.set)].move;
    if (!move || ref.step < 0 || std::size_t(ref.step) >= move->attacks.size())
        return nullptr;
    return &move->attacks[std::size_t(ref.step)];
}

// The step of the running special set that plays the attack.
const AttackRef* stepPlaying(const AttackerObject* attacker, const CombatAttackData* attack)
{
    const SpecialMove* move = specialSet(attacker);
    if (!move || !attack)
        return nullptr;
    for (const AttackRef& step : move->attacks)
        if (step.name == attack->name)
            return &step;
    return nullptr;
}

const CombatAttackData* stepAttack(const CombatControl& control, const AttackRef* step)
{
    const AttackerObject* attacker = control.ownerAttacker();
    if (!attacker || !step)
        return nullptr;
    const CharacterData* data = control.owner ? control.owner->characterData() : nullptr;
    const s32 texgroup = data ? data->texgroup : 0;
    return findAttackData(attacker->characterKey.c_str(), step->name.c_str(), nullptr, texgroup);
}

// The step the running special set has just advanced to starts: a carry step is a grab of the
// target given (under serial, or a new one for 0), any other step plays. The caller has reset the
// motion already (a catch resets it once, before it looks for the next step).
void startStep(CombatControl& control, const MoveRef& next, CombatTarget* grabbed, u32 serial)
{
    const CombatAttackData* attack = stepAttack(control, stepOf(control.ownerAttacker(), next));
    if (has(attack, kCarry) && grabbed)
        control.grabTarget(attack, grabbed, serial != 0 ? serial : nextHitId());
    else
        control.playMoveAnim(next, kBlendImmediate, kStepBlendTime);
}

// finishMove, then idle once the move is over; true when the frame ends there.
bool endSpecial(CombatControl& control)
{
    if (!control.finishMove())
        return false;
    control.requestIdleState();
    return true;
}

// The running special set lists the character key among those it may catch.
bool catchListHolds(const CombatControl& control, const char* key)
{
    const SpecialMove* move = specialSet(control.ownerAttacker());
    if (!move || !key)
        return false;
    return std::find(move->targets.begin(), move->targets.end(), key) != move->targets.end();
}

f32 verticalSpeedOf(const CombatControl& control)
{
    if (control.mover.active)
        return control.mover.velocity.z;
    const PhysicsFrame* frame = control.character ? control.character->getPhysicsFrame() : nullptr;
    return frame ? frame->velocity.z : 0.0f;
}

// A catch window takes a falling fighter that is not shrunk, that the set may catch, that its
// own catch test lets go, and that stands within reach.
bool canCatch(const CombatControl& control, const CombatAttackData& attack, CombatTarget& candidate)
{
    const CombatControl* other = candidate.getCombatControl();
    const CombatOwner* fighter = other ? other->owner : nullptr;
    if (!fighter || !fighter->isFightingCharacter() || fighter->isShrunk() || !other->character)
        return false;
    if (!(verticalSpeedOf(*other) < 0.0f) || !catchListHolds(control, fighter->baseCharacterKey()))
        return false;
    if (!isCatchableInFlight(candidate))
        return false;
    const ZUvoSpecies* species = other->character->species;
    const f32 heightOffset = species ? species->anchorZ : 0.0f;
    return catchWithinReach(control.character->getPosition(), other->character->getPosition(), heightOffset,
                            control.owner->reachRadius(), attack.feather, attack.distance);
}

// "spin_catch" counts the catch; half of the time the caught character spills 2 or 3 coins
// around the catcher, one in ten blue, each with its shake sound.
void spillCatchCoins(const CombatControl& control)
{
    combatHost::countSpecialMove();
    if (os::crtRand() % 2 != 0)
        return;
    const s32 coins = 2 + os::crtRand() % 2;
    const Vec3 at = control.character->getPosition();
    const Vec3 from = at + Vec3{0.0f, 0.0f, kCoinRise};
    const Quat q = control.character->getOrientation();
    zym::Cell* cell = control.character->getCurrentCell();
    const auto* sound =
        static_cast<const SoundDefinition*>(ResourceManager::find(kCoinSound, kSoundDefinitionTag));
    for (s32 i = 0; i < coins; ++i) {
        const Vec3 local = {crtRandomRange(1.0f, 2.5f), crtRandomRange(-1.0f, 1.0f),
                            crtRandomRange(-1.0f, 1.0f)};
        Vec3 direction;
        quatRotateVector(direction, q, local);
        const bool blue = crtRandomRange(0.0f, 1.0f) < kBlueCoinChance;
        combatWorld::spawnPickup(q, direction, from, cell, blue ? kBlueCoinPickup : kCoinPickup,
                                 blue ? kBlueCoinEffect : kCoinEffect);
        if (SoundVoice* voice = SoundVoices::start(nullptr, sound, kVoiceFlag3D)) {
            if (voice->is3D())
                voice->setPosition(at);
            voice->play(0.0f);
            voice->release();
        }
    }
}

void ignoreEachOther(ZUvoCritter* a, ZUvoCritter* b)
{
    PhysicsFrame* first = a ? a->getPhysicsFrame() : nullptr;
    PhysicsFrame* second = b ? b->getPhysicsFrame() : nullptr;
    if (!first || !second)
        return;
    first->addIgnoredObject(b);
    second->addIgnoredObject(a);
}

// The targets whose owners the sphere of radius at point touches (their own collision radius
// added), that the list has not struck yet, in group order (characters, then the rest); never
// the centre object's own.
void gatherTouchingTargets(std::vector<CombatTarget*>& out, fw::GameObjectBase* centre, const Vec3& point,
                           f32 radius, const CombatHitList& struck)
{
    GameObjectManager::ObjectList members;
    for (s32 group : {kCharacterTargetGroup, kOtherTargetGroup}) {
        members.clear();
        if (!GameObjectManager::instance().copyGroup(group, members))
            continue;
        for (fw::GameObjectBase* object : members) {
            CombatTarget* target = combatTargetOf(object);
            fw::GameObjectBase* targetOwner = target ? target->getOwner() : nullptr;
            if (!targetOwner || targetOwner == centre || struck.contains(target))
                continue;
            if (std::find(out.begin(), out.end(), target) != out.end())
                continue;
            const ZUvoCritter* body = targetOwner->getCritter();
            const f32 reach = radius + (body ? body->getRadius() : 0.0f);
            if (vec3LengthSq(combat::positionOf(targetOwner) - point) <= reach * reach)
                out.push_back(target);
        }
    }
}

void setPoint(f32 (&out)[3], const Vec3& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

} // namespace

CombatTarget* CombatControl::heldTarget() const
{
    const AttackerObject* attacker = ownerAttacker();
    return attacker ? combatTargetOf(attacker->getCarried()) : nullptr;
}

f32 CombatControl::heldMarkerValue() const
{
    const AttackerObject* attacker = ownerAttacker();
    return attacker ? std::max(markerValue(attacker->attackMarker), markerValue(attacker->carryMarker))
                    : 0.0f;
}

// ---- the grab step ----

void CombatControl::grabTarget(const CombatAttackData* attack, CombatTarget* target, u32 hitSerial)
{
    AttackerObject* attacker = ownerAttacker();
    // An absent attack (a missing "lostcarry") applies no move.
    if (!attack || !target || !attacker)
        return;
    fw::GameObjectBase* targetObject = target->getOwner();
    const AttackRef* step = has(attack, kThrowGrab) ? stepPlaying(attacker, attack) : nullptr;
    CombatControl* victim = has(attack, kCarry) ? target->getCombatControl() : nullptr;
    if (victim) {
        // The held link: the special handler carries on while it is set; a throw clears it.
        attacker->carried.set(targetObject);
        const Vec3 here = character ? character->getPosition() : Vec3{0.0f, 0.0f, 0.0f};
        const Vec3 there = combat::positionOf(targetObject);
        if (!has(attack, kPickUp) && !has(attack, kPickUpAttached)) {
            faceHorizontally(character, horizontalUnit(there - here));
            victim->savedPosition = there;
            faceHorizontally(victim->character, horizontalUnit(here - there));
            if (owner)
                owner->setCollisionFlags(true, true);
        } else {
            if (owner)
                owner->setCollisionFlags(false, true);
            ignoreEachOther(character, victim->character);
            combatGlobals().addGrabPair(owner ? owner->gameObject() : nullptr, targetObject);
        }
    } else if (combatWorld::isCarriableProp(targetObject)) {
        if (has(attack, kCarry))
            attacker->carried.set(targetObject);
        combatWorld::runPropOnDeathScript(targetObject);
        combatWorld::setObjectPhysicsInWorld(targetObject, false, true);
    }
    if (step && step->animIndex >= 0) {
        playAnim(step->animIndex, has(attack, kSpin) ? kBlendSpin : kBlendImmediate, kStepBlendTime, 0.0f);
        attacker->startAttack(step->name.c_str(), attack, -1, 0, bodyOf(character));
    }
    HitRecord hit = makeHitRecord(*attack, attacker, target);
    hit.hitId = hitSerial;
    if (has(target->current.attack, kSpin))
        hit.attackLevel = spinGrabLevel(spinTracker().fraction);
    Vec3 forward = {0.0f, 1.0f, 0.0f};
    if (character)
        quatAxisY(forward, character->getOrientation());
    hit.facing[0] = -forward.x;
    hit.facing[1] = -forward.y;
    setPoint(hit.hitPoint, combat::positionOf(targetObject));
    target->deliverHit(hit);
}

// ---- the special-move handler ----

void CombatControl::updateSpecial(const f32* dt, CombatStateRecord*)
{
    const CombatAttackData* a = ownerAttack();
    if (has(a, kCarry) && !heldTarget()) {
        requestIdleState();
        return;
    }
    if (has(a, kCatchMove)) {
        if (stateTime >= a->time) {
            if (endSpecial(*this))
                return;
        } else if (has(a, kCatchWindow) && catchInWindow(*a)) {
            return;
        }
    } else if (has(a, kSpin) && channelLoops(character)) {
        if (spinStep(*a, *dt))
            return;
    } else if (!has(a, kAirMove) && !channelLoops(character) && (!character || character->isAnimDone(0))) {
        chainOrFinish(a);
        return;
    }
    // A step that started (a grab delivers its hit) may have moved this control on already.
    if (stateChanged)
        return;
    stateTime += *dt;
    if (AttackerObject* attacker = ownerAttacker())
        attacker->update(*dt);
    a = ownerAttack();
    if (!has(a, kPickUp))
        applyAnchorMotion(dt);
    keepCarrying(a);
}

bool CombatControl::catchInWindow(const CombatAttackData& attack)
{
    AttackerObject* attacker = ownerAttacker();
    if (!attacker || !owner || !character)
        return false;
    CombatTarget* caught = attacker->findTargetAbove(combatGlobals().tuning.vertRadius);
    if (!caught || !canCatch(*this, attack, *caught))
        return false;
    resetMotion();
    MoveRef next;
    if (!advanceChain(kSpecialKind, next))
        return endSpecial(*this);
    if (const AttackRef* step = stepOf(attacker, next); step && step->name == kSpinCatch)
        spillCatchCoins(*this);
    startStep(*this, next, caught, 0);
    return stateChanged;
}

bool CombatControl::spinStep(const CombatAttackData& attack, f32 dt)
{
    CombatButtonState& input = combatButtonState();
    SpinTracker& spin = spinTracker();
    CombatTarget* held = heldTarget();
    if (input.releasePressed) {
        MoveRef next;
        if (!advanceChain(kSpecialKind, next))
            return endSpecial(*this);
        const AttackerObject* attacker = ownerAttacker();
        resetMotion();
        startStep(*this, next, held, attacker ? attacker->hitId : 0);
        return stateChanged;
    }
    spin.time += dt;
    const CombatControl* carried = held ? held->getCombatControl() : nullptr;
    const f32 rate = spinPlayRate(spin.fraction, carried != nullptr) * combatGlobals().tuning.animBaseSpeed;
    if (character)
        bodyOf(character)->setChannelSpeed(0, 0, rate);
    if (carried && carried->character)
        bodyOf(carried->character)->setChannelSpeed(0, 0, rate);
    const bool tooSlow = spin.minimumApplies != 0.0f && spin.fraction < spin.minimum;
    const bool tooLong = attack.time != 0.0f && spin.time > attack.time;
    if (!tooSlow && !tooLong)
        return false;
    resetMotion();
    return endSpecial(*this);
}

void CombatControl::chainOrFinish(const CombatAttackData* attack)
{
    const AttackerObject* attacker = ownerAttacker();
    MoveRef next;
    if ((has(attack, kAutoChain) || specialQueued) && advanceChain(kSpecialKind, next)) {
        // A queued press is spent on the step it chains to.
        specialQueued = 0;
        resetMotion();
        startStep(*this, next, heldTarget(), attacker ? attacker->hitId : 0);
        return;
    }
    endSpecial(*this);
}

void CombatControl::keepCarrying(const CombatAttackData* attack)
{
    CombatTarget* held = has(attack, kCarry) ? heldTarget() : nullptr;
    if (!held)
        return;
    // A character that left CS_THROW (a hit freed it) is no longer carried here.
    if (held->getCombatControl() && held->getCombatState() != CS_THROW)
        return;
    if (heldMarkerValue() >= kHeldMarker) {
        if (AttackerObject* attacker = ownerAttacker())
            attacker->holdAtCarryMarker(held);
        return;
    }
    throwCarried(held, CS_SPECIAL, throwKindOf(attack));
    setState(CS_GROUND, false, 0);
    setState(CS_FREECANCEL, true, 0);
}

// ---- the walk up to a grab ----

void CombatControl::updateMoveTrans(const f32*, CombatStateRecord*)
{
    if (!character)
        return;
    moveToward(movePoint);
    setMoveSpeed(kTransitionSpeed, false);
    const Vec3 at = character->getPosition();
    const f32 distanceSq = vec3LengthSq(at - movePoint);
    // Past the point the step from the last position turns away from it.
    const Vec3 toPoint = horizontalUnit(movePoint - savedPosition);
    const Vec3 moved = horizontalUnit(at - savedPosition);
    if (vec3Dot(moved, toPoint) < 0.0f)
        setState(CS_GROUND, true, 0);
    else
        savedPosition = at;
    // The squared distance against the reach itself, not its square.
    const f32 reach = owner ? owner->reachRadius() : 0.0f;
    if (distanceSq > reach + kTransitionSlack || transitionNextState != CS_SPECIAL)
        return;
    AttackerObject* attacker = ownerAttacker();
    if (attacker && canSpecialMoveReachTarget(thrownAttack, *attacker)) {
        resetMotion();
        const u32 serial = nextHitId();
        grabTarget(thrownAttack, combatTargetOf(thrownLink.target()), serial);
        setState(CS_SPECIAL, false, 0);
    } else {
        setState(CS_GROUND, true, 0);
    }
}

// ---- a carry cut short ----

bool CombatControl::releaseHeldOnInterrupt()
{
    if (!findStateRecord(CS_SPECIAL) || !has(ownerAttack(), kCarry) || heldMarkerValue() < kHeldMarker)
        return false;
    AttackerObject* attacker = ownerAttacker();
    fw::GameObjectBase* heldObject = attacker->getCarried();
    attacker->carried.reset();
    if (CombatControl* held = combat::combatControlOf(heldObject)) {
        held->setState(CS_HIT, false, 0);
        if (held->owner)
            held->owner->removeFromWorld();
    } else if (heldObject) {
        combatWorld::dropProp(heldObject);
    }
    return true;
}

// ---- a thrown character's flight ----

void CombatControl::startThrownHits(CombatControl* thrower, const CombatAttackData* attack)
{
    const u32 serial = nextHitId();
    if (AttackerObject* attacker = ownerAttacker())
        attacker->hitId = serial;
    if (character)
        savedPosition = character->getPosition();
    thrownAttack = attack;
    thrownLink.set(thrower && thrower->owner ? thrower->owner->gameObject() : nullptr);
    hitList->clear();
    records.emplace_back(CS_NONE, &CombatControl::updateThrownHits);
}

void CombatControl::updateThrownHits(const f32*, CombatStateRecord*)
{
    const AttackerObject* self = ownerAttacker();
    if (!character || !self || !thrownAttack)
        return;
    savedPosition = character->getPosition();
    std::vector<CombatTarget*> touched;
    gatherTouchingTargets(touched, owner ? owner->gameObject() : nullptr, savedPosition, mover.radius,
                          *hitList);
    const CombatTarget* own = ownerTarget();
    const AttackerObject* lastHitter = own ? own->current.attacker : nullptr;
    AttackerObject* thrower = combat::attackerOf(thrownLink.target());
    for (CombatTarget* t : touched) {
        if (t->current.hitId == self->hitId || (lastHitter && t->team == lastHitter->team))
            continue;
        HitRecord hit = makeHitRecord(*thrownAttack, thrower, t);
        hit.hitId = self->hitId;
        // Bit 0: every blow of a thrown body is a critical one.
        hit.flags |= kHitCritical;
        const Vec3 toward = horizontalUnit(savedPosition - combat::positionOf(t->getOwner()));
        hit.facing[0] = toward.x;
        hit.facing[1] = toward.y;
        setPoint(hit.hitPoint, savedPosition);
        hitList->add(t);
        t->deliverHit(hit);
    }
}
