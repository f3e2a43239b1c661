// How a fighting character answers the hits it accepts: the choice between super armour, a
// status (charm or sleep), a launch, a float, a juggle, a knock-down and a recoil on the spot;
// the recoil animation; the charm record; and the enter actions of the reaction states (down,
// float, juggle, sleep, guard break, being thrown, death) with the per-frame handlers of sleep
// and death.
#include "combat/CombatControl.h"

#include "body/BodyInstance.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterComboSet.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHost.h"
#include "combat/CombatKind.h"
#include "combat/CombatMaths.h"
#include "combat/CombatOwner.h"
#include "combat/CombatTarget.h"
#include "combat/HitEffects.h"
#include "core/Quat.h"
#include "physics/PhysicsFrame.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Hit types read here.
constexpr int kKnockDown = 2;
constexpr int kLaunch = 3;
constexpr int kCarryAttack = 4;
constexpr int kFloat = 6;
constexpr int kThrowGrab = 10;
constexpr int kSpinBlend = 12;
constexpr int kCarriesSomething = 16;
constexpr int kCatchMarkers = 39;
constexpr int kCharm = 45;
constexpr int kCharmDropsTarget = 47;
constexpr int kBreaksArmour = 48;
constexpr int kSleep = 53;
constexpr int kNoRecoilAnim = 55;

// Character-data attributes.
constexpr u32 kHeavy = 1u << 0; // no airborne or knock-down reactions
constexpr u32 kNoStunIcons = 1u << 1;
constexpr u32 kNoLyingDown = 1u << 9; // also immune to charm and sleep

// Standard animation slots of the reactions.
constexpr s32 kRecoilHeavy = 56; // "bp_recoil_02"
constexpr s32 kRecoilLight = 57; // "bp_recoil_01"
constexpr s32 kRecoilStun = 58;  // "bp_recoil_01_stun"
constexpr s32 kIdleStun = 20;    // "bp_idle_stun"
constexpr s32 kYawn = 69;        // "yawn"

constexpr s32 kHeavyRecoilLevel = 3; // attack levels above it recoil heavily
constexpr f32 kBlendTime = 0.2f;
constexpr f32 kArmourRecoil = 1.35f; // the attacker slides back by this much of the knockback
constexpr f32 kHitStopDelay = 0.05f;
constexpr f32 kMinDamage = 0.0001f;
constexpr s32 kAirborneLevel = 5;    // a guard break or sleep meeting a character in the air
constexpr s32 kThrowKindNone = 60;   // a lost carry is thrown as neither a hit type 6 nor 3 throw
constexpr f32 kAirMoverTime = 0.45f; // seconds a float's or juggle's mover runs at most
constexpr u32 kFloatSteps = KM_COLLIDE | KM_GROUND | KM_BOUNCE | KM_WIDE | KM_SNAP; // 0x1f

// The fall of a juggle: 9.8 plus a step per juggle so far; a player-type species always 12.5.
constexpr f32 kJuggleGravity = 9.8f;
constexpr f32 kJuggleStep = 0.15f;
constexpr f32 kJuggleStepPowered = 0.3f;
constexpr f32 kPlayerTypeGravity = 12.5f;

// A dead enemy lies, then fades, then goes.
constexpr f32 kFadeStart = 2.0f;
constexpr f32 kFadeEnd = 5.0f;
constexpr f32 kFadeLength = 3.0f;

bool hasHitType(const CombatAttackData* attack, int bit)
{
    return attack && attack->hasHitType(bit);
}

bool hasAttribute(const CharacterData* data, u32 bit)
{
    return data && (data->attributes & bit) != 0;
}

// While the player's own attacker has an enabled power level the reactions cross-fade.
bool playerPowerActive()
{
    return combat::getAttackLevel(combat::attackerOf(combatGlobals().player.target())) != 0;
}

u32 reactionBlend()
{
    return playerPowerActive() ? 4u : 5u;
}

Vec3 knockbackOf(const HitRecord& hit)
{
    return {hit.knockback[0], hit.knockback[1], hit.knockback[2]};
}

Vec3 hitPointOf(const HitRecord& hit)
{
    return {hit.hitPoint[0], hit.hitPoint[1], hit.hitPoint[2]};
}

f32 draw01()
{
    return f32(os::crtRand()) / f32(os::kCrtRandMax);
}

Critter* bodyOf(ZUvoCritter* character)
{
    return static_cast<Critter*>(character);
}

bool isPlayerCharType(const ZUvoCritter* character)
{
    const Species* species = character ? Species::of(character->species) : nullptr;
    return species && species->isPlayerCharType;
}

// The character turns at once to face along the horizontal direction (non-zero): a turn about Z
// from the yaw-0 facing, +Y.
void faceAlong(ZUvoCritter* character, f32 x, f32 y)
{
    if (!character)
        return;
    const f32 half = 0.5f * headingOf({x, y, 0.0f});
    const Quat turn = {0.0f, 0.0f, std::sin(half), std::cos(half)};
    character->setOrientation(turn);
    if (PhysicsFrame* frame = character->getPhysicsFrame())
        frame->setOrientation(turn);
}

f32 propertyValue(const CombatAttackData* attack, s32 type, int index, bool& found)
{
    const CombatAttackProperties* record = attack ? findAttackProperties(*attack, type) : nullptr;
    const ValuesPayload* values = record ? record->as<ValuesPayload>() : nullptr;
    found = values != nullptr;
    return values ? values->values[index] : 0.0f;
}

// The charm record's two words are floats: the elapsed time and the duration.
f32 wordAsFloat(u32 word)
{
    f32 value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

u32 floatAsWord(f32 value)
{
    u32 word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// The end of a reaction that did not hand over to a status: a death deferred to CS_DOWN is
// called off once the character is on the ground, then the hit's flash and the hit stop.
void closeHitReaction(CombatControl& control, const HitRecord& hit)
{
    if (!control.isAirborne() && control.deathState == CS_DOWN)
        control.deathState = 0;
    const CombatAttackData* attack = hit.attack;
    if (!attack)
        return;
    if (attack->damage > kMinDamage)
        playHitEffects(&hit, control.ownerTarget(), hit.attacker, hitPointOf(hit));
    if (attack->hitstop > 0)
        combatGlobals().startHitStop(attack, kHitStopDelay);
}

// A character hit while its own move carries something lets go of it: the carried thing is
// thrown before the reaction starts. True when it was.
bool dropCarriedOnHit(CombatControl& control)
{
    AttackerObject* self = control.ownerAttacker();
    if (!self || !hasHitType(self->attack, kCarriesSomething))
        return false;
    fw::GameObjectBase* held = control.owner->heldObject();
    CombatTarget* heldTarget = combatTargetOf(held);
    const CombatControl* heldControl = combat::combatControlOf(held);
    if (!heldTarget || (heldControl && heldControl->getEffectiveState() != CS_THROW))
        return false;
    const u32 serial = nextHitId();
    const s32 noGroup = 0;
    control.grabTarget(findAttackData("generic", "lostcarry", nullptr, noGroup), heldTarget, serial);
    control.throwCarried(heldTarget, CS_HIT, kThrowKindNone);
    return true;
}

// The knockback mover takes the body along a ballistic fall (a float or a juggle), afresh: a
// motion still running gives the body its gravity back first, and nothing of it (its landing
// above all) carries over.
void startAirMover(CombatControl& control, const Vec3& velocity, f32 gravity)
{
    KnockbackMover& mover = control.mover;
    if (mover.active)
        mover.stop(control.character);
    mover.reset();
    mover.start(control.character, kFloatSteps);
    mover.velocity = velocity;
    mover.acceleration = {0.0f, 0.0f, -gravity};
    mover.timeLimit = kAirMoverTime;
    if (control.character)
        mover.radius = control.character->getRadius();
}

// A guard break or a sleep that meets the character in the air juggles it instead, at level 5
// so that a knock-down following from that hit lasts five times as long.
bool juggleIfAirborne(CombatControl& control)
{
    CombatTarget* target = control.ownerTarget();
    if (!target || !control.isAirborne())
        return false;
    control.owner->setAirJuggleCount(control.owner->airJuggleCount() + 1);
    target->current.attackLevel = kAirborneLevel;
    control.setState(CS_JUGGLE, true, 0);
    return true;
}

} // namespace

// ---- the hit reaction ----

namespace {

// A hit from the sleep or charm source wakes the character: the status ends at its next update.
// A hit from no one is nobody's.
void wakeIfFromSource(CombatControl& control, const CombatTarget& target)
{
    CombatStateRecord* status = control.findStateRecord(CS_CHARMED);
    if (!status)
        status = control.findStateRecord(CS_SLEEP);
    const AttackerObject* from = target.current.attacker;
    if (status && from && from == target.stored.attacker)
        status->remove = true;
}

// Charm and sleep attacks on a character that can take them. True when the hit put the character
// to sleep, which ends the reaction; a charm lets it go on.
bool applyStatusAttack(CombatControl& control, CombatTarget& target, const CharacterData* data)
{
    HitRecord& hit = target.current;
    const CombatAttackData* attack = hit.attack;
    if (!attack || !data || (data->attributes & kNoLyingDown))
        return false;
    if (attack->hasHitType(kCharm)) {
        bool found = false;
        f32 seconds = propertyValue(attack, kCharm, 0, found);
        if (!found)
            return false;
        if (attack->hasHitType(kCharmDropsTarget)) {
            control.owner->setBrainHasTarget(true);
            seconds = propertyValue(attack, kCharm, 1, found);
        }
        control.applyCharm(seconds);
        return false;
    }
    if (!attack->hasHitType(kSleep))
        return false;
    control.setState(CS_SLEEP, true, 0);
    playHitEffects(&hit, &target, hit.attacker, hitPointOf(hit));
    return true;
}

// The recoil on the spot: pushed by the knockback, the recoil animation from a random point of its
// first half; only a recoil that plays sets CS_HIT.
void recoil(CombatControl& control, const HitRecord& hit, bool lostCarry, f32 playSpeed)
{
    applyImpulseUnlessBlocked(control.character, knockbackOf(hit));
    if (!control.playAnim(control.chooseRecoilAnim(hit, lostCarry), reactionBlend(), kBlendTime, playSpeed))
        return;
    control.randomizeAnimStart(0.0f, 0.5f, 50.0f, true);
    control.setState(CS_HIT, false, 0);
}

// The first reaction that fits an attack: launch, float, juggle, knock-down, else the recoil.
void reactToAttack(CombatControl& control, HitRecord& hit, bool heavy, bool lostCarry)
{
    const CombatAttackData& attack = *hit.attack;
    if (attack.hasHitType(kLaunch) && !heavy) {
        control.airTime = 0.0f;
        control.setState(CS_AIRHIT, true, 0);
    } else if (attack.hasHitType(kFloat) && !heavy) {
        control.setState(CS_FLOAT, true, 0);
    } else if (control.isAirborne() && !heavy && !isPlayerCharType(control.character)) {
        control.owner->setAirJuggleCount(control.owner->airJuggleCount() + 1);
        if (hit.attacker)
            hit.attacker->chainHits = 0;
        control.setState(CS_JUGGLE, true, 0);
    } else {
        control.resetMotion();
        if (attack.hasHitType(kKnockDown) && !heavy)
            control.setState(CS_DOWN, true, 0);
        else
            recoil(control, hit, lostCarry, attack.stun);
    }
}

} // namespace

void CombatControl::enterHitReaction()
{
    CombatTarget* target = ownerTarget();
    if (!target)
        return;
    HitRecord& hit = target->current;
    const CombatAttackData* attack = hit.attack;
    const CharacterData* data = owner->characterData();
    wakeIfFromSource(*this, *target);

    const bool forced = (hit.flags & kHitCritical) != 0;
    if (attack && owner->hasSuperArmour() && !attack->hasHitType(kBreaksArmour) && !forced) {
        if (hit.attacker && !hit.ranged)
            applyImpulseUnlessBlocked(hit.attacker->character, knockbackOf(hit) * -kArmourRecoil);
        closeHitReaction(*this, hit);
        return;
    }
    if (applyStatusAttack(*this, *target, data))
        return;
    if (hit.facing[0] != 0.0f || hit.facing[1] != 0.0f)
        faceAlong(character, hit.facing[0], hit.facing[1]);
    if (!attack) {
        recoil(*this, hit, false, 1.0f);
        playHitEffects(&hit, target, hit.attacker, hitPointOf(hit));
        return;
    }
    const bool heavy = hasAttribute(data, kHeavy);
    if (heavy)
        hit.knockback[2] = 0.0f;
    const bool lostCarry = dropCarriedOnHit(*this);
    reactToAttack(*this, hit, heavy, lostCarry);
    closeHitReaction(*this, hit);
}

s32 CombatControl::chooseRecoilAnim(const HitRecord& hit, bool lostCarry)
{
    if (!lostCarry && hasHitType(hit.attack, kNoRecoilAnim))
        return -1;
    if (!character)
        return -1;
    if (combat::ownerIsDizzy(owner) && character->hasAnim(kRecoilStun))
        return kRecoilStun;
    if (!character->hasAnim(kRecoilLight))
        return kRecoilHeavy;
    if (!character->hasAnim(kRecoilHeavy))
        return kRecoilLight;
    if (hit.flags & kHitCritical)
        return kRecoilHeavy;
    if (!hit.attack)
        return kRecoilLight;
    return hit.attack->atklvl > kHeavyRecoilLevel ? kRecoilHeavy : kRecoilLight;
}

// Every instance of the body plays the clip, so all of them move to the new start and speed.
void CombatControl::randomizeAnimStart(f32 minStart, f32 maxStart, f32 speedSpreadPercent, bool applySpeed)
{
    if (!character)
        return;
    Critter* body = bodyOf(character);
    body->setNormalizedTimeAll(0, minStart + draw01() * (maxStart - minStart));
    if (!applySpeed)
        return;
    const f32 factor = 1.0f + (draw01() - 0.5f) * speedSpreadPercent / 100.0f;
    if (BodyInstance* primary = body->findById(0))
        body->setChannelSpeedAll(0, primary->currentEntryOf(0).speed * factor);
}

// ---- the charm ----

void CombatControl::applyCharm(f32 seconds)
{
    if (CombatStateRecord* charm = findStateRecord(CS_CHARMED)) {
        charm->remove = false;
        charm->scratch2 = floatAsWord(seconds);
        return;
    }
    CombatStateRecord charm(CS_CHARMED, &CombatControl::updateCharmed);
    charm.scratch1 = floatAsWord(0.0f);
    charm.scratch2 = floatAsWord(seconds);
    records.push_back(charm);
    if (owner)
        showStatusIcon(ICON_CHARMED, iconTests::notCharmed, owner->gameObject(), nullptr, false);
}

void CombatControl::updateCharmed(const f32* dt, CombatStateRecord* self)
{
    const f32 elapsed = wordAsFloat(self->scratch1) + *dt;
    self->scratch1 = floatAsWord(elapsed);
    // A record already told to go (its source struck) ends now as if its time had run out, so
    // that the brain is given its target back.
    if (!self->remove && elapsed < wordAsFloat(self->scratch2) && getEffectiveState() != CS_SLEEP)
        return;
    self->remove = true;
    if (owner && owner->brainHasTarget())
        owner->setBrainHasTarget(false);
}

// ---- the reaction entries ----

void CombatControl::enterDown()
{
    resetMotion();
    CombatTarget* target = ownerTarget();
    if (!target || !owner->isFightingCharacter() || !target->current.attack) {
        setState(CS_GROUND, true, 0);
        return;
    }
    stateTime = 0.0f;
    HitRecord& hit = target->current;
    const CombatGlobals& globals = combatGlobals();
    hit.downTime = (globals.tuning.baseKoTime + randomSpread(globals)) * f32(hit.attackLevel);
    const CharacterData* data = owner->characterData();
    if (hasAttribute(data, kHeavy)) {
        setState(CS_GROUND, true, 0);
        return;
    }
    if (hasAttribute(data, kNoLyingDown)) {
        setState(CS_WAKEUP, true, 0);
        return;
    }
    if (!playAnim(ANIM_KNOCKDOWN_1, 5, kBlendTime, 0.0f)) {
        setState(CS_GROUND, true, 0);
        return;
    }
    setState(CS_DOWN, false, 0);
    if (!hasAttribute(data, kNoStunIcons)) {
        showStatusIcon(ICON_STUN, iconTests::notDown, owner->gameObject(), nullptr, false);
        showStatusIcon(ICON_TRIANGLE, iconTests::notDown, owner->gameObject(), nullptr, false);
    }
}

void CombatControl::enterFloat()
{
    stateTime = 0.0f;
    playAnim(kRecoilHeavy, 5, kBlendTime, 0.0f);
    setState(CS_FLOAT, false, 0);
    CombatTarget* target = ownerTarget();
    if (!target)
        return;
    const HitRecord& hit = target->current;
    if (hit.knockbackType != u32(kFloat) || !hit.knockbackData)
        return;
    const ThrowCarriedPayload* launch = hit.knockbackData->as<ThrowCarriedPayload>();
    if (!launch)
        return;
    startAirMover(*this, knockbackOf(hit), launch->gravity);
    if (hasHitType(hit.attack, kCatchMarkers))
        showStatusIcon(ICON_AIR_HIT, iconTests::notInAirHit, owner->gameObject(), nullptr, false);
}

void CombatControl::enterJuggle()
{
    CombatTarget* target = ownerTarget();
    const s32 juggles = owner ? owner->airJuggleCount() : 0;
    f32 gravity = kJuggleGravity + (playerPowerActive() ? kJuggleStepPowered : kJuggleStep) * f32(juggles);
    if (isPlayerCharType(character))
        gravity = kPlayerTypeGravity;
    startAirMover(*this, target ? knockbackOf(target->current) : Vec3{0.0f, 0.0f, 0.0f}, gravity);
    playAnim(getFallUpAnim(), 5, kBlendTime, 0.0f);
    if (target && hasHitType(target->current.attack, kCatchMarkers))
        showStatusIcon(ICON_AIR_HIT, iconTests::notInAirHit, owner->gameObject(), nullptr, false);
}

void CombatControl::enterSleep()
{
    resetMotion();
    stateTime = 0.0f;
    if (juggleIfAirborne(*this))
        return;
    if (CombatTarget* target = ownerTarget())
        copyHitRecord(target->stored, target->current);
    if (!playAnim(kYawn, 4, kBlendTime, 0.0f))
        playAnim(kIdleStun, 2, kBlendTime, 0.0f);
    setState(CS_SLEEP, false, 0);
    if (owner)
        showStatusIcon(ICON_ASLEEP, iconTests::notAsleep, owner->gameObject(), nullptr, false);
}

void CombatControl::updateSleep(const f32* dt, CombatStateRecord* self)
{
    // A sleep without its property-53 time lasts no time at all: it ends at this update. A sleep
    // whose source has struck ends now too; staying in CS_SLEEP without its record would leave
    // the character with no handler.
    const CombatTarget* target = ownerTarget();
    bool found = false;
    const f32 duration = propertyValue(target ? target->stored.attack : nullptr, kSleep, 0, found);
    if (self->remove || stateTime >= duration) {
        requestIdleState();
        return;
    }
    Critter* body = bodyOf(character);
    if (body && body->isAnimDone(0) && !(body->getChannelFlags(0, 0) & PLAY_LOOP))
        playAnim(kIdleStun, 2, kBlendTime, 0.0f);
    stateTime += *dt;
}

void CombatControl::enterGuardBreak()
{
    if (juggleIfAirborne(*this))
        return;
    const CombatTarget* target = ownerTarget();
    if (target) {
        const HitRecord& hit = target->current;
        playAnim(chooseRecoilAnim(hit, false), 4, kBlendTime, hit.attack ? hit.attack->stun : 0.0f);
    }
    setState(CS_GUARDBREAK, false, 0);
}

void CombatControl::enterThrow()
{
    const CombatTarget* target = ownerTarget();
    const HitRecord* hit = target ? &target->current : nullptr;
    if (!hit || !hasHitType(hit->attack, kCarryAttack) || !hasHitType(hit->attack, kThrowGrab) ||
        !hit->attacker)
        return;
    const CombatAttackData& attack = *hit->attack;
    const FoundMove found =
        findMoveByAttackName(hit->attacker->moveSet, kMoveKindSpecial, attack.name.c_str(), false);
    if (!found.entry || found.part < 0 || std::size_t(found.part) >= found.entry->move->hits.size())
        return;
    const AttackRef& victim = found.entry->move->hits[std::size_t(found.part)];
    s32 anim = victim.animIndex;
    if (anim < 1)
        anim = character ? bodyOf(character)->findAnimIndex(victim.name.c_str()) : 0;
    if (anim < 1) // slot 0 is empty: the body has no such animation
        return;
    const CombatControl* thrower = combat::combatControlOf(hit->attacker->getOwner());
    const bool byPlayer = thrower && thrower->owner && thrower->owner->controlMode() == 1;
    const f32 playSpeed = byPlayer ? animTimeScaleForPlayer(thrower) : 1.0f;
    playAnim(anim, attack.hasHitType(kSpinBlend) ? 3u : 5u, kBlendTime, playSpeed);
    if (owner)
        owner->setCollisionFlags(true, true);
    setState(CS_THROW, false, 0);
}

void CombatControl::enterDead(s32 delay, s32 completingState)
{
    if (delay != 0)
        deathDelay = delay;
    if (completingState != 0)
        deathState = completingState;
    if (delay != 0 || completingState != 0)
        return;
    const s32 effective = getEffectiveState();
    if (deathState == 0 && effective == CS_AIRHIT) {
        deathState = CS_DOWN; // it dies once it lies in CS_DOWN
        return;
    }
    if (deathState != 0 && deathState != effective)
        return;

    stateTime = 0.0f;
    resetMotion();
    snapToGround();
    if (AttackerObject* self = ownerAttacker())
        self->setAttackLevel(0);

    if (character && character->hasAnim(ANIM_DEATH)) {
        s32 anim = ANIM_DEATH;
        if (!isPlayerCharType(character)) {
            const CombatTarget* target = ownerTarget();
            const CombatAttackData* attack = target ? target->current.attack : nullptr;
            // Killed in its thrower's hands: it dies as it hangs there.
            if (hasHitType(attack, kCarryAttack) && !attack->hasHitType(kLaunch) &&
                !attack->hasHitType(kFloat))
                anim = -1;
            else if (effective == CS_DOWN)
                anim = ANIM_KNOCKDOWN_1;
        }
        if (anim >= 0)
            playAnim(anim, reactionBlend(), kBlendTime, 1.0f);
    }
    deathState = 0;
    if (owner)
        owner->setCollisionFlags(true, true);
    setState(CS_DEAD, false, 0);
}

void CombatControl::updateDead(const f32* dt, CombatStateRecord* self)
{
    (void)self;
    const s32 mode = owner ? owner->controlMode() : 0;
    if (mode == 1)
        return;
    if (mode == 3 && !combatHost::combatInputEnabled() && !owner->brainKeepsBody()) {
        owner->removeFromWorld();
        return;
    }
    stateTime += *dt;
    applyAnchorMotion(dt);
    if (stateTime >= kFadeStart && stateTime <= kFadeEnd && character)
        character->alpha = std::clamp(character->alpha - *dt / kFadeLength, 0.0f, 1.0f);
    if (stateTime > kFadeEnd && owner)
        owner->removeFromWorld();
}
