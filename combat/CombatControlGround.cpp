// The fighting control's movement states: standing with its idle list and fidgets, leaving the
// ground, jumping, flying and landing, the landing's free cancel, guarding, custom animations,
// the spawn fade, lying down and getting up, and the first part of a hit reaction (the recoil on
// the spot and the launch into the air); with the root motion of the anchor and the airborne
// test they share. All run inside tick or a state change.
#include "combat/CombatControl.h"

#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "body/AnimChannel.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterComboSet.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHost.h"
#include "combat/CombatMaths.h"
#include "combat/CombatOwner.h"
#include "combat/CombatTarget.h"
#include "core/Quat.h"
#include "core/ResourceManager.h"
#include "gameobject/ZUvoLocation.h"
#include "physics/PhysicsFrame.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr f32 kBlendTime = 0.2f;
constexpr f32 kGuardBlendTime = 0.135f;
constexpr u32 kBlendLoop = 2;         // left alone when it plays already
constexpr u32 kBlendOnce = 4;         // starts afresh
constexpr u32 kBlendOnceAtOnce = 5;   // afresh, without a cross-fade
constexpr f32 kLedgeFallTime = 0.35f; // unsupported this long on the ground: a fall (and a jump)
constexpr f32 kLandingMinAirTime = 0.15f;
constexpr f32 kShortHopAirTime = 0.3f; // an attackless landing sooner than this skips the landing
constexpr f32 kFallingFast = -1.0f;    // a vertical speed below which the fall shows
constexpr f32 kLandingCancelTime = 3.0f;
constexpr f32 kStickAtRestSq = 0.01f;
constexpr f32 kSpawnFadeTime = 0.85f;
constexpr f32 kAnchorMotionShare = 0.4f;
constexpr f32 kPuppetAnchorScale = 0.33f;
constexpr f32 kIdleTimerBase = 1.5f;
constexpr f32 kIdleStartPhaseMax = 0.7f;
constexpr int kFidgetChanceTotal = 30; // percent, shared among the fidgets
constexpr s32 kAnyRequest = 60;
constexpr f32 kJumpSideImpulse = 0.2f;

// idleMode flags.
constexpr u32 kIdleFromAnim = 1;
constexpr u32 kIdleRandom = 2;
constexpr u32 kIdleNext = 4;
constexpr u32 kIdleWrap = 8;

constexpr int kAirMove = 26;                    // hit type: the move belongs to a jump
constexpr u32 kMovesWhileGuarding = 1u << 8;    // character attribute 8
constexpr u32 kGuardEstablished = 1;            // the guard record's scratch1 once entered
constexpr u32 kJumpStarted = 1;                 // the jump record's scratch1 once it jumped
const char kSmallPuppetKey[] = "evil_puppet_2"; // takes a third of its clips' root motion

Critter* bodyOf(ZUvoCritter* character)
{
    return static_cast<Critter*>(character);
}

PhysicsFrame* frameOf(ZUvoCritter* character)
{
    return character ? character->getPhysicsFrame() : nullptr;
}

f32 uniform01()
{
    return crtRandomRange(0.0f, 1.0f);
}

void releaseVoice(SoundVoice*& voice)
{
    if (!voice)
        return;
    if (voice->isPlaying())
        voice->stop();
    voice->release();
    voice = nullptr;
}

// The gravity parameter of the body: the species' own, scaled in the air by the character's
// "gravityscaler".
void applyGravity(ZUvoCritter* character, const CharacterData* data)
{
    PhysicsFrame* frame = frameOf(character);
    if (!frame || !character->species)
        return;
    f32 gravity = character->species->physics.gravityCoefficient;
    if (!frame->onGround && data)
        gravity *= data->gravityscaler;
    frame->settings.gravityCoefficient = gravity;
}

// The attack's move is a step of one of the character's chains: its current combo or move.
bool hasChainStep(const CharacterComboSet& set)
{
    const auto inRange = [](s32 index, std::size_t size) { return index >= 0 && std::size_t(index) < size; };
    return (inRange(set.currentCombo, set.combos.size()) &&
            set.combos[std::size_t(set.currentCombo)].combo) ||
           (inRange(set.currentMove, set.specialMoves.size()) &&
            set.specialMoves[std::size_t(set.currentMove)].move);
}

} // namespace

// ---- standing ----

void CombatControl::enterGround()
{
    stateTime = 0.0f;
    if (idleMode & kIdleFromAnim) {
        if (playAnim(getIdleAnim(), kBlendLoop, kBlendTime, 0.0f))
            bodyOf(character)->setNormalizedTime(0, 0, crtRandomRange(0.0f, kIdleStartPhaseMax));
    } else if (!idleList.empty()) {
        idleIndex = (idleMode & kIdleRandom) ? s32(u32(os::crtRand()) % u32(idleList.size())) : 0;
        const IdleEntry& entry = idleList[std::size_t(idleIndex)];
        playAnim(entry.anim, entry.loop ? kBlendLoop : kBlendOnce, kBlendTime, 0.0f);
    }
    idleTimer = kIdleTimerBase + uniform01();
    if (owner)
        owner->setAirJuggleCount(0);
}

void CombatControl::updateGround(const f32* dt, CombatStateRecord* self)
{
    (void)self;
    if (!character)
        return;
    const CharacterData* data = owner ? owner->characterData() : nullptr;
    applyGravity(character, data);
    const bool supported = isSupported();
    if (!supported && !(owner && owner->flies())) {
        groundTime = 0.0f;
        airTime += *dt;
        if (airTime > kLedgeFallTime) {
            ++jumpCount;
            setState(CS_AIR, true, 0);
            return;
        }
    } else if (supported) {
        jumpCount = 0;
        airTime = 0.0f;
        groundTime += *dt;
    }
    const bool idleAllowed = combatHost::idleActivityAllowed();
    if (speed != 0.0f || !idleAllowed)
        releaseVoice(idleVoice);
    if (idleAllowed && active) {
        if (speed == 0.0f && !(idleMode & kIdleFromAnim))
            stepIdleList(*dt);
        if (fidgetsOn)
            stepFidgets(*dt);
    }
    // The combat debug display of the attack regions; nothing unless its option is on.
    if (const AttackerObject* attacker = ownerAttacker())
        attacker->drawWedge(attacker->wedge, nullptr);
}

void CombatControl::stepIdleList(f32 dt)
{
    if (idleList.empty())
        return;
    if (idleIndex < 0 || std::size_t(idleIndex) >= idleList.size())
        idleIndex = 0;
    stateTime += dt;
    const IdleEntry& current = idleList[std::size_t(idleIndex)];
    if (!(stateTime > current.param))
        return;
    s32 next = idleIndex;
    if (std::size_t(idleIndex) + 1 >= idleList.size()) {
        if (idleMode & kIdleWrap)
            next = 0;
    } else if (current.loop || character->isAnimDone(0)) {
        if (idleMode & kIdleNext)
            next = idleIndex + 1;
        else if (idleMode & kIdleRandom)
            next = s32(u32(os::crtRand()) % u32(idleList.size()));
    }
    if (next == idleIndex)
        return;
    idleIndex = next;
    stateTime = 0.0f;
    const IdleEntry& entry = idleList[std::size_t(next)];
    playAnim(entry.anim, entry.loop ? kBlendLoop : kBlendOnce, kBlendTime, 0.0f);
    releaseVoice(idleVoice);
    if (entry.soundPath.empty())
        return;
    const auto* wave = static_cast<const SoundDefinition*>(
        ResourceManager::find(entry.soundPath.c_str(), kSoundDefinitionTag));
    if (!wave)
        return;
    const Vec3 at = character->getPosition();
    if (entry.loop)
        idleVoice = SoundVoices::startAt(nullptr, wave, kVoiceFlag3D | kVoiceFlagLooping, at, 0.0f);
    else
        SoundVoices::playOneShot(nullptr, wave, kVoiceFlag3D, at);
}

void CombatControl::stepFidgets(f32 dt)
{
    if (idleVariants.empty())
        return;
    s32 idle = getIdleAnim();
    if (!(idleMode & kIdleFromAnim) && idleIndex >= 0 && std::size_t(idleIndex) < idleList.size())
        idle = idleList[std::size_t(idleIndex)].anim;
    if (currentAnim() != idle) {
        if (character->isAnimDone(0) && idleTimer <= 0.0f) {
            playAnim(idle, kBlendLoop, kBlendTime, 0.0f);
            idleTimer = kIdleTimerBase + uniform01();
        }
        return;
    }
    idleTimer -= dt;
    if (idleTimer > 0.0f)
        return;
    const int chance = kFidgetChanceTotal / int(idleVariants.size());
    for (std::size_t i = 0; i < idleVariants.size(); ++i)
        if (os::crtRand() % 100 < chance) {
            playAnim(idleVariants[i], kBlendOnce, kBlendTime, 0.0f);
            idleVariantIndex = s32(i);
            return;
        }
    idleTimer = kIdleTimerBase + uniform01();
}

// ---- in the air ----

void CombatControl::updateAir(const f32* dt, CombatStateRecord* self)
{
    (void)dt;
    (void)self;
    PhysicsFrame* frame = frameOf(character);
    if (!frame)
        return;
    applyGravity(character, owner ? owner->characterData() : nullptr);
    const f32 rise = frame->velocity.z;
    // Each clip is shown, not restarted: a clip asked for again every frame would stand still.
    if (!ownerAttack()) {
        if (rise >= 0.0f && currentAnim() != getJumpUpAnim())
            playAnim(getJumpUpAnim(), kBlendOnceAtOnce, kBlendTime, 0.0f);
        else if (rise < kFallingFast && currentAnim() != getJumpDownAnim())
            playAnim(getJumpDownAnim(), kBlendOnce, kBlendTime, 0.0f);
    }
    groundTime = 0.0f;
    if (isSupported() && airTime >= kLandingMinAirTime) {
        if (airTime < kShortHopAirTime && !ownerAttack())
            setState(CS_GROUND, true, 0);
        else
            setState(CS_LANDING, true, 0);
        return;
    }
    if (rise != 0.0f)
        impulse = frame->getVelocity();
}

void CombatControl::enterAir()
{
    if (character && !ownerAttack() && currentAnim() != getJumpDownAnim())
        playAnim(getJumpDownAnim(), kBlendOnce, kBlendTime, 0.0f);
}

bool CombatControl::tryJump()
{
    if (isFreeCancel())
        requestIdleState();
    const CharacterData* data = owner ? owner->characterData() : nullptr;
    if (!data || jumpCount >= data->jumpcount || !(data->jumpimpulse > 0.0f))
        return false;
    CombatGlobals& globals = combatGlobals();
    if (globals.hitStopAttack) {
        // The jump ends the hit stop and happens once the game runs at speed again.
        if (globals.hitStopFrames > -1.0f)
            globals.hitStopFrames = -1.0f;
        setState(CS_JUMP, true, 3);
        return false;
    }
    PhysicsFrame* frame = frameOf(character);
    if (!frame)
        return false;
    frame->velocity.z = 0.0f;
    frame->setSupported(0);
    ++jumpCount;
    airTime = 0.0f;
    Vec3 forward{};
    quatAxisY(forward, character->getOrientation());
    const f32 side = speed * speed * kJumpSideImpulse;
    const f32 up = frame->settings.gravityCoefficient * data->jumpimpulse * globals.tuning.baseImpulse;
    frame->addImpulse({forward.x * side, forward.y * side, up});
    // Entered as the jump's own enter action, its records are already the fresh ones: changing
    // to it again would run their exits, and the jump's exit drops the jump magnet just picked.
    const CombatStateRecord* jump = findStateRecord(CS_JUMP);
    if (!(jump && state == CS_AIR && (jump->scratch1 & kJumpStarted) == 0))
        setState(CS_JUMP, false, 0);
    if (CombatStateRecord* record = findStateRecord(CS_JUMP))
        record->scratch1 |= kJumpStarted;
    return true;
}

void CombatControl::updateJump(const f32* dt, CombatStateRecord* self)
{
    (void)self;
    stateTime += *dt;
    PhysicsFrame* frame = frameOf(character);
    if (!frame)
        return;
    const CharacterData* data = owner ? owner->characterData() : nullptr;
    applyGravity(character, data);
    const CombatTuning& tuning = combatGlobals().tuning;
    if (data && data->gravityscaler > 1.0f && airTime >= kLandingMinAirTime &&
        std::fabs(frame->velocity.z) * timeScaleForPlayer(this) < tuning.jumpSlowTargetSpeed)
        frame->settings.gravityCoefficient *= tuning.jumpSlowGravScaler;
}

void CombatControl::enterLanding()
{
    const CombatButtonState& input = combatButtonState();
    f32 x = input.stickDir[0], y = input.stickDir[1];
    const f32 lengthSq = x * x + y * y;
    if (lengthSq > 1.0f) {
        const f32 k = 1.0f / std::sqrt(lengthSq);
        x *= k;
        y *= k;
    }
    stateTime = 0.0f;
    jumpCount = 0;
    airTime = 0.0f;
    if (x * x + y * y < kStickAtRestSq) {
        if (!playAnim(getJumpLandAnim(), kBlendOnceAtOnce, kBlendTime, 0.0f)) {
            setState(CS_GROUND, true, 0);
            return;
        }
        // The landing may be cancelled, and ends with its clip.
        stateTime = kLandingCancelTime;
        records.emplace_back(CS_FREECANCEL, &CombatControl::updateFreeCancel);
    } else {
        playAnim(getRunAnim(), kBlendOnceAtOnce, kBlendTime, 0.0f);
    }
}

void CombatControl::updateFreeCancel(const f32* dt, CombatStateRecord* self)
{
    (void)dt;
    (void)self;
    if (!character)
        return;
    const bool looping = (bodyOf(character)->getChannelFlags(0, 0) & PLAY_LOOP) != 0;
    if (looping || character->isAnimDone(0))
        setState(CS_GROUND, true, 0);
}

// ---- custom animations and the spawn ----

void CombatControl::updateCustomAnim(const f32* dt, CombatStateRecord* self)
{
    (void)self;
    if (customAnimFn) {
        if (customAnimFn(dt, owner ? owner->gameObject() : nullptr)) {
            customAnimFn = nullptr;
            setState(CS_GROUND, true, 0);
        }
    } else if (character && character->isAnimDone(0)) {
        setState(CS_GROUND, true, 0);
    }
}

void CombatControl::updateSpawn(const f32* dt, CombatStateRecord* self)
{
    (void)self;
    const f32 before = stateTime;
    stateTime += *dt;
    if (before <= kSpawnFadeTime) {
        if (character)
            character->alpha = std::clamp(stateTime / kSpawnFadeTime, 0.0f, 1.0f);
        return;
    }
    setState(CS_GROUND, true, 0);
}

// ---- the guard ----

void CombatControl::enterGuard()
{
    showPlayerGauge();
    const CharacterData* data = owner ? owner->characterData() : nullptr;
    if (!(data && (data->attributes & kMovesWhileGuarding)))
        halt();
    // Entered through its own state change, the guard's fresh record is not yet established:
    // only a guard that was already held keeps its timer.
    const CombatStateRecord* guard = findStateRecord(CS_GUARD);
    const bool guarding =
        getEffectiveState() == CS_GUARD && guard && (guard->scratch1 & kGuardEstablished) != 0;
    if (!guarding && owner)
        owner->setGuardTimer(0.0f);
    setState(CS_GUARD, false, 0);
    if (CombatStateRecord* record = findStateRecord(CS_GUARD))
        record->scratch1 |= kGuardEstablished;
}

void CombatControl::updateGuard(const f32* dt, CombatStateRecord* self)
{
    (void)self;
    playAnim(ANIM_BLOCK, kBlendLoop, kGuardBlendTime, 0.0f);
    if (owner)
        owner->setGuardTimer(std::max(0.0f, owner->guardTimer() - *dt));
}

// ---- down and up ----

void CombatControl::updateDown(const f32* dt, CombatStateRecord* self)
{
    (void)self;
    stateTime += *dt;
    applyAnchorMotion(dt);
    const f32 knockOut = owner ? owner->knockOutTime() : 0.0f;
    if (character && character->isAnimDone(0) && stateTime >= knockOut)
        setState(CS_WAKEUP, true, 0);
}

void CombatControl::enterWakeup()
{
    resetMotion();
    if (CombatTarget* target = ownerTarget())
        target->dizzyMeter = 0.0f;
    if (!playAnim(ANIM_GETUP_1, kBlendOnceAtOnce, kBlendTime, 0.0f))
        setState(CS_GROUND, true, 0);
}

void CombatControl::updateWakeup(const f32* dt, CombatStateRecord* self)
{
    (void)dt;
    (void)self;
    if (character && character->isAnimDone(0))
        setState(CS_GROUND, true, 0);
}

// ---- hits ----

void CombatControl::updateHit(const f32* dt, CombatStateRecord* self)
{
    (void)self;
    if (!character)
        return;
    const bool airborne = !isSupported() || (mover.active && !mover.onGround);
    if (airborne)
        airTime += *dt;
    if (character->isAnimDone(0)) {
        requestIdleState();
        return;
    }
    if (airborne && airTime >= kLandingMinAirTime) {
        if (PhysicsFrame* frame = frameOf(character))
            frame->setSupported(0);
        setState(CS_AIRHIT, false, 0);
    }
}

void CombatControl::enterAirHit()
{
    const CombatTarget* target = ownerTarget();
    PhysicsFrame* frame = frameOf(character);
    if (!target || !target->current.attacker || !frame)
        return;
    // An impulse, as the recoil of the same hit on the ground takes it: the body's mass weighs it.
    const f32* k = target->current.knockback;
    frame->addImpulse({k[0], k[1], k[2]});
    frame->setSupported(0);
}

// ---- shared ----

void CombatControl::applyAnchorMotion(const f32* dt)
{
    PhysicsFrame* frame = frameOf(character);
    // The motion is handed over as a velocity for this frame: no time, no motion.
    if (!frame || !(*dt > 0.0f))
        return;
    f32 scale = 1.0f;
    const AttackerObject* attacker = ownerAttacker();
    const CombatAttackData* attack = attacker ? attacker->attack : nullptr;
    if (attack) {
        if (hasChainStep(attacker->moveSet) && !attack->hasHitType(kAirMove))
            frame->setSupported(1);
    } else {
        if (getEffectiveState() == CS_DEAD)
            frame->setSupported(1);
        if (owner && std::strcmp(owner->characterKey(), kSmallPuppetKey) == 0)
            scale = kPuppetAnchorScale;
    }
    f32 moved[3] = {0.0f, 0.0f, 0.0f};
    f32 turned[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bodyOf(character)->getRootMotion("m_anchor", *dt, moved, turned, nullptr);
    Vec3 world{};
    quatRotateVector(world, frame->orientation, {moved[0], moved[1], moved[2]});
    const Vec3 pushed = frame->velocity + world * (kAnchorMotionShare / *dt * scale);
    if (vec3IsFinite(pushed))
        frame->velocity = pushed;
}

bool CombatControl::isAirborne() const
{
    const s32 s = getEffectiveState();
    if (s == CS_AIR || s == CS_AIRHIT)
        return true;
    if (mover.active && !mover.onGround)
        return true;
    return owner && owner->flies() && (canMove() || canAcceptAttack(kAnyRequest));
}
