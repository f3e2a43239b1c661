// The playable characters' own specials: the "brolk" meter release, the sleeping sidekick's yawn
// with its sleep waves, its float asleep through the air, and the short lead-in of a scripted
// ragdoll. All but the first run as custom states of the character's control.
#include "combat/CharacterCustomStates.h"

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "body/Ragdoll.h"
#include "combat/ApplyAttack.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterCustomStatesSupport.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatMaths.h"
#include "combat/CombatOwner.h"
#include "combat/CombatTarget.h"
#include "combat/HitEffects.h"
#include "gameobject/ZUvoLocation.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cstring>

using namespace customstate;

namespace {

constexpr s32 kSlotPreRagdoll = 92; // "pre_ragdoll"
constexpr s32 kSlotIntroFloat = 93; // "intro_float"
constexpr s32 kSlotFloatIdle = 94;  // "float_idle"

constexpr s32 kYawnThresholdProperty = 19;
// Letting Strong go before this cuts the yawn short; also the time between two sleep waves.
constexpr f32 kYawnMinimum = 0.75f;
constexpr f32 kWaveInterval = 0.75f;
constexpr f32 kWaveRadius = 10.0f;

constexpr f32 kFloatGravityShare = 0.1f;
constexpr f32 kFloatSinkSpeed = -0.35f;
constexpr f32 kFloatSteerFloor = 0.1f; // stick magnitudes below it let the float slow down
constexpr f32 kFloatSteerGain = 5.0f;
constexpr f32 kFloatTopSpeed = 3.0f;
constexpr f32 kFloatBrake = 2.0f;

// The yawn's wave: one hit id per entry into the state, so a target sleeps once per wave.
struct YawnWave {
    u32 hitId = 0;
    f32 timer = 0.0f;
};
YawnWave yawnWave;

enum YawnPhase : u32 { YAWN_INTRO = 0, YAWN_LOOP = 1, YAWN_END = 2 };
constexpr u32 kKindSidekick = 1;
constexpr const char* kYawnMoves[] = {"yawn_intro", "yawn_loop", "yawn_end"};

bool strongHeld()
{
    return padButtonHeld(CB_STRONG);
}

// "brolk" spends a full meter on its special, never in the air.
bool brolkSpecial(CombatControl* control)
{
    f32* meter = control->owner ? control->owner->specialMeter() : nullptr;
    if (!meter || *meter < 1.0f || control->getEffectiveState() == CS_AIR)
        return false;
    if (!control->startComboMove("special", "fart"))
        return false;
    *meter = 0.0f;
    return true;
}

const CombatAttackData* sleepWaveData()
{
    const s32 group = 0;
    return findAttackData("maiden", "sleep_wave", "no_anim", group);
}

// The yawn starts once Strong has been held "charge_time" times the intro's charge factor. Without
// the intro's data, its factor or the wave's data nothing starts: a yawn could put nobody to sleep.
void maidenSpecial(CombatControl* control, AttackerObject& attacker)
{
    if (attacker.attack || !strongHeld() || control->customStateFn == customStateSleepySidekick)
        return;
    const s32 group = 0;
    const CombatAttackData* intro = findAttackData("maiden", "yawn_intro", nullptr, group);
    const CombatAttackProperties* threshold =
        intro ? findAttackProperties(*intro, kYawnThresholdProperty) : nullptr;
    const ValuesPayload* values = threshold ? threshold->as<ValuesPayload>() : nullptr;
    if (!values || !sleepWaveData())
        return;
    const f32 needed = combatGlobals().tuning.chargeTime * values->values[0];
    if (needed > combatButtonState().strong.heldTime || control->getEffectiveState() == CS_AIR)
        return;
    control->startCustomState(customStateSleepySidekick);
    control->customMove.subState = YAWN_INTRO;
    control->customMove.kind = kKindSidekick;
    control->customMove.param.word = 0;
    control->customMove.firstFrame = 1;
}

// The wave puts each target within reach to sleep with chance p, once per wave id.
void sendSleepWave(CombatControl* control, f32 p)
{
    AttackerObject* attacker = attackerOf(control);
    const CombatAttackData* wave = sleepWaveData();
    if (!attacker || !wave)
        return;
    std::vector<CombatTarget*> targets;
    attacker->collectTargets(kWaveRadius, false, targets);
    for (CombatTarget* target : targets) {
        if (crtRandomRange(0.0f, 1.0f) >= p || !target->isTargetable() ||
            target->current.hitId == yawnWave.hitId)
            continue;
        HitRecord record = makeHitRecord(*wave, attacker, target);
        record.hitId = yawnWave.hitId;
        applyAttack(combatGlobals().tuning, record, nullptr, *target, nullptr);
        target->deliverHit(record);
    }
}

// The cursor of the phase's move: the current one when it sits at the phase's step and names the
// phase's move, else the move looked up again.
bool yawnCursor(CombatControl* control, u32 phase, ComboCursor& cursor)
{
    const char* name = kYawnMoves[phase];
    if (currentComboCursor(control, cursor) && cursor.step == s32(phase) && stepName(control, cursor) == name)
        return true;
    return findComboStep(control, name, cursor);
}

// One yawn phase; true ends the state.
bool runYawnPhase(CombatControl* control, CustomMove* move)
{
    ComboCursor cursor;
    if (move->subState > YAWN_END || !yawnCursor(control, move->subState, cursor))
        return true;
    const bool playing = isPlayingStep(control, cursor);
    switch (move->subState) {
    case YAWN_INTRO:
        if (!playing) {
            playComboStep(control, cursor, 4, 0.2f);
        } else if (animDone(control)) {
            if (!advanceComboCursor(control, cursor))
                return true;
            makeCurrentCombo(control, cursor);
            playComboStep(control, cursor, 2, 0.2f);
            move->subState = YAWN_LOOP;
        }
        return false;
    case YAWN_LOOP:
        if (!playing)
            playComboStep(control, cursor, 4, 0.2f);
        return false;
    default:
        if (!playing)
            playComboStep(control, cursor, 4, 0.2f);
        else if (animDone(control))
            return true;
        return false;
    }
}

PhysicsFrame* frameOf(CombatControl* control)
{
    return control->character ? control->character->getPhysicsFrame() : nullptr;
}

// The species' own gravity factor, which the frame had before anything changed it.
f32 baseGravity(CombatControl* control)
{
    const ZUvoSpecies* species = control->character ? control->character->species : nullptr;
    return species ? species->physics.gravityCoefficient : PhysicsFrameSettings{}.gravityCoefficient;
}

// The frame's own motion steps aside while the mover drives the body (kinematic: no proxy step, no
// collision radius), and overlaps are filtered again when it takes over or hands back.
void setDriven(PhysicsFrame& frame, bool driven)
{
    frame.kinematic = driven;
    frame.phantomRefresh = true;
}

// The float's ending: the mover stops, gravity returns to the body's own and the frame takes over.
void endFloat(CombatControl* control)
{
    stopMover(control);
    if (PhysicsFrame* frame = frameOf(control)) {
        frame->settings.gravityCoefficient = baseGravity(control);
        setDriven(*frame, false);
    }
}

bool startFloat(CombatControl* control)
{
    if (!playSlot(control, kSlotIntroFloat, 4, 0.135f))
        return false;
    if (control->mover.active)
        stopMover(control);
    PhysicsFrame* frame = frameOf(control);
    if (frame) {
        const CharacterData* data = characterDataOf(control);
        const f32 scaler = data ? data->gravityscaler : 1.0f;
        frame->settings.gravityCoefficient = baseGravity(control) * scaler * kFloatGravityShare;
    }
    restartMover(control, KM_COLLIDE | KM_GROUND);
    KnockbackMover& mover = control->mover;
    mover.velocity = {0.0f, 0.0f, kFloatSinkSpeed};
    mover.acceleration = {0.0f, 0.0f, 0.0f};
    mover.orientation = orientationOf(control);
    mover.bounceFactor = 0.5f;
    mover.radius = collisionRadiusOf(control) * 1.2f;
    if (frame)
        setDriven(*frame, true);
    return true;
}

bool rayHitsWorld(const Vec3& from, const Vec3& to)
{
    const PhysicsWorld* world = currentPhysicsWorld();
    RayHit hit;
    return world && world->castRay(from, to, kWorldProbeFilter, nullptr, hit);
}

Vec3 horizontalFacing(const Quat& orientation)
{
    Vec3 forward;
    quatAxisY(forward, orientation);
    forward.z = 0.0f;
    const f32 length = vec3Length(forward);
    return length > 0.0f ? forward * (1.0f / length) : Vec3{0.0f, 0.0f, 0.0f};
}

// The stick steers the float along the mover's facing up to a top speed; let go, it slows to a
// stop without turning back.
void steerFloat(Vec3& velocity, const Vec3& facing, f32 stick, f32 dt)
{
    if (stick >= kFloatSteerFloor) {
        velocity.x += facing.x * (kFloatSteerGain * stick) * dt;
        velocity.y += facing.y * (kFloatSteerGain * stick) * dt;
        if (velocity.x * velocity.x + velocity.y * velocity.y >= kFloatTopSpeed * kFloatTopSpeed) {
            velocity.x = facing.x * kFloatTopSpeed;
            velocity.y = facing.y * kFloatTopSpeed;
        }
        return;
    }
    if (velocity.x == 0.0f && velocity.y == 0.0f)
        return;
    const Vec3 u = vec3Normalized(velocity);
    velocity.x += u.x * -kFloatBrake * dt;
    velocity.y += u.y * -kFloatBrake * dt;
    if (velocity.x * u.x + velocity.y * u.y <= 0.0f) {
        velocity.x = 0.0f;
        velocity.y = 0.0f;
    }
}

} // namespace

bool tryCharacterSpecial(AttackerObject* attacker)
{
    CombatControl* control = attacker ? combat::combatControlOf(attacker->getOwner()) : nullptr;
    if (!control || !control->owner)
        return false;
    const std::string key = control->owner->baseCharacterKey();
    if (key == "brolk")
        return brolkSpecial(control);
    if (key == "maiden")
        maidenSpecial(control, *attacker);
    return false;
}

bool customStateSleepySidekick(const f32* dt, CombatControl* control, CustomMove* move)
{
    if (move->interrupted) {
        stopAttack(control);
        return true;
    }
    if (move->firstFrame) {
        control->resetMotion();
        move->subState = YAWN_INTRO;
        yawnWave.timer = 0.0f;
        control->stateTime = 0.0f;
        ComboCursor cursor;
        if (!findComboStep(control, kYawnMoves[YAWN_INTRO], cursor))
            return true;
        makeCurrentCombo(control, cursor);
        yawnWave.hitId = nextHitId();
        move->firstFrame = 0;
    }
    if (!strongHeld()) {
        if (control->stateTime < kYawnMinimum) {
            move->interrupted = 1;
            return true;
        }
        move->subState = YAWN_END;
    }
    const f32 p = 0.35f + 0.5f * std::min(1.0f, 0.4f * control->stateTime);
    control->stateTime += *dt;
    yawnWave.timer += *dt;
    if (AttackerObject* attacker = attackerOf(control))
        attacker->hitId = yawnWave.hitId;
    if (runYawnPhase(control, move))
        return true;
    if (move->subState != YAWN_END && yawnWave.timer >= kWaveInterval) {
        sendSleepWave(control, p);
        yawnWave.timer = 0.0f;
    }
    return false;
}

bool customStateFloatAsleep(const f32* dt, CombatControl* control, CustomMove* move)
{
    if (move->interrupted) {
        endFloat(control);
        return true;
    }
    if (move->firstFrame) {
        if (!startFloat(control))
            return true;
        move->firstFrame = 0;
    }
    KnockbackMover& mover = control->mover;
    f32 step = *dt;
    mover.update(step);
    placeAt(control, mover.previousPosition);

    const Vec3 facing = horizontalFacing(mover.orientation);
    f32 stick;
    std::memcpy(&stick, &move->subState, sizeof stick);
    steerFloat(mover.velocity, facing, stick, *dt);

    const Vec3 at = positionOf(control);
    if (rayHitsWorld(at, at + facing * (mover.radius + 0.2f)) || mover.wallContact) {
        mover.velocity.x = 0.0f;
        mover.velocity.y = 0.0f;
    }

    if (isPlaying(control, kSlotIntroFloat)) {
        if (animDone(control) && !playSlot(control, kSlotFloatIdle, 2, 0.2f)) {
            endFloat(control);
            return true;
        }
        return false;
    }
    if (isPlaying(control, kSlotFloatIdle)) {
        if (mover.onGround) {
            endFloat(control);
            return true;
        }
        return false;
    }
    move->interrupted = 1;
    return true;
}

bool customStateRagdoll(const f32* dt, CombatControl* control, CustomMove* move)
{
    (void)dt;
    if (move->interrupted)
        return true;
    move->firstFrame = 0;
    f32* timer = move->param.pointer;
    // The phases follow each other within one call.
    if (move->subState == 0) {
        control->setMoveSpeed(0.0f, false);
        if (!hasSlot(control, kSlotPreRagdoll))
            return true;
        if (!isPlaying(control, kSlotPreRagdoll)) {
            playSlot(control, kSlotPreRagdoll, 4, 0.2f);
            showStatusIcon(ICON_ASLEEP, iconTests::ragdollOver, ownerObjectOf(control), nullptr, false);
        } else if (animDone(control)) {
            if (Ragdoll* ragdoll = control->character->getPhysicsObject())
                ragdoll->activate(nullptr);
            if (timer)
                *timer = -*timer;
            move->subState = 1;
        }
    }
    if (move->subState == 1 && (!timer || *timer <= 0.0f))
        move->subState = 2;
    if (move->subState == 2) {
        move->interrupted = 1;
        return true;
    }
    return false;
}

namespace iconTests {

bool ragdollOver(CombatIcon* icon)
{
    CombatControl* control = combat::combatControlOf(icon->iconOwner());
    CombatOwner* owner = control ? control->owner : nullptr;
    const f32* timer = owner && owner->isFightingCharacter() ? owner->ragdollTimer() : nullptr;
    if (!timer)
        return true;
    const bool leadIn = control->customStateFn == customStateRagdoll && control->customMove.subState == 0;
    return !leadIn && *timer <= 0.0f;
}

} // namespace iconTests
