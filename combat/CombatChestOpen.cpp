/*
 * Walks a character to its place before an object, then plays a start, a struggle and an end
 * animation there and fires the object's trigger. The step field is the state: update checks that
 * the character can go on, then runs the one method for that step, which decides when to advance.
 * What onFirstUpdate takes (player control, the object's physics, the frozen hold) is given back
 * by finishOpen and onStop. The chest form throws out coins as it opens; the push form adds a
 * rumble, fires the trigger earlier and strikes the character when the player gives up.
 */
#include "combat/CombatChestOpen.h"

#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "body/BodyInstance.h"
#include "body/Critter.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatCharacterShrink.h"
#include "combat/CombatControl.h"
#include "combat/CombatHost.h"
#include "combat/CombatOwner.h"
#include "combat/CombatState.h"
#include "combat/CombatTarget.h"
#include "combat/CombatWorld.h"
#include "combat/TriggerButtonHooks.h"
#include "combat/ZUvoPadTranslator.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "core/String.h"
#include "gameobject/GameObject.h"
#include "gameobject/ZUvoGameObject.h"
#include "gameobject/ZUvoLocation.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "input/InputMapping.h"
#include "physics/PhysicsFrame.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Made before main, so that the class registry knows the family from the start.
[[maybe_unused]] const fw::RTTI& chestRecord = CombatChestOpen::classRecord();

constexpr f32 kStruggleSpeedMin = 1.0f;
constexpr f32 kStruggleSpeedMax = 2.5f;
constexpr s32 kMaxCoins = 8;
constexpr u32 kBlueCoinValue = 10;
constexpr u32 kCoinValue = 3;
constexpr const char* kBlueCoinEffect = "fx/fx_pickup_coin_blue";
constexpr const char* kCoinEffect = "fx/fx_pickup_coin";
constexpr f32 kCoinDropHeight = 0.5f;
constexpr int kLevelPathCapacity = 260; // 259 characters
constexpr const char* kRumbleSound = "/sounds/sfx_rumble";
constexpr const char* kFailureSound = "loc/eng/sounds/brl_emotes_10";
constexpr f32 kSilent = -100.0f;         // dB
constexpr f32 kRumbleFadeLevel = -50.0f; // dB per second of fade-in left
constexpr f32 kRumbleMashLevel = -6.0f;  // dB at a full meter

// The states in which the attempt is broken off: knocked down, hit, guarding, dizzy, dead and
// the like.
bool interruptsOpening(s32 state)
{
    // A range test on the enumerators: it depends on their order, and a state added between these
    // two would break off the opening as well.
    return state >= CS_DOWN && state <= CS_SLEEP;
}

// A turn by angle radians about +Z.
Quat turnAboutZ(f32 angle)
{
    return {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
}

// Facing +Y turned by the heading: the heading of (dx, dy) is atan2(-dx, dy).
Quat facingAlong(f32 dx, f32 dy)
{
    return turnAboutZ(std::atan2(-dx, dy));
}

void turnBody(ZUvoCritter& body, const Quat& facing)
{
    // The body and its physics frame hold separate orientations, so both are written to keep them
    // in agreement.
    body.setOrientation(facing);
    if (PhysicsFrame* frame = body.getPhysicsFrame())
        frame->setOrientation(facing);
}

Vec3 positionOf(const fw::GameObjectBase& object)
{
    Vec3 at{};
    object.getPosition(at);
    return at;
}

InputMapping* playerZeroMapping()
{
    // The hook may be unset, so the result can be null; the struggle then runs without input until
    // its idle limit.
    return playerInputMappingHook ? playerInputMappingHook(0) : nullptr;
}

const SoundDefinition* findWave(const char* name)
{
    return static_cast<const SoundDefinition*>(ResourceManager::find(name, kSoundDefinitionTag));
}

} // namespace

void TapMeter::step(f32 frameTime)
{
    // Once value has passed maximum, full stays set and decay stops, so a full meter cannot drain
    // again before the struggle step reads it.
    if (!full) {
        if (value > maximum)
            full = true;
        else
            value = std::max(value - frameTime * decayRate, 0.0f);
    }
    // The exact comparison works because std::max above returns 0 itself. Idle time therefore
    // starts when the meter has drained, not at the last tap.
    if (value == 0.0f)
        idleTime += frameTime;
    totalTime += frameTime;
}

CombatChestOpen::CombatChestOpen(BehaviorCommand& command, GameObject* owner)
    : GameObjectBehavior(command, owner)
{
    f32 position[3] = {0.0f, 0.0f, 0.0f};
    // The values are read in a fixed order: position, orientation, object. One that can't be read
    // leaves its default in place.
    if (command.readVector(position))
        standPosition = {position[0], position[1], position[2]};
    f32 orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (command.readVector4(orientation))
        standOrientation = {orientation[0], orientation[1], orientation[2], orientation[3]};
    // The link is kept rather than the pointer, and the steps ask it for the object again each
    // time, since the object may be gone by then.
    if (command.peekTag() == kParamObject) {
        HandleTarget* object = nullptr;
        if (command.readObject(object) && object)
            triggerLink.set(static_cast<fw::GameObjectBase*>(object));
    }

    const CombatControl* control = combat::fightingControlOf(owner);
    const char* base = control ? control->owner->baseCharacterKey() : nullptr;
    if (base && std::strcmp(base, "brolk") == 0) {
        Vec3 offset{};
        // The offset lies along the stand orientation's own Y axis, so this character's place
        // shifts with the way the object is approached.
        quatRotateVector(offset, standOrientation, {0.0f, kLargeStandOffset, 0.0f});
        standPosition = {standPosition.x + offset.x, standPosition.y + offset.y, standPosition.z + offset.z};
    }
}

const fw::RTTI& CombatChestOpen::classRecord()
{
    static const fw::RTTI record("CombatChestOpen", "GameObjectBehavior");
    return record;
}

void CombatChestOpen::onFirstUpdate()
{
    // Without an application there is no player control to take: nothing is held, so the stop
    // that follows releases nothing.
    if (!combatHost::applicationPresent()) {
        finishOpen();
        return;
    }
    combatHost::setPlayerControlEnabled(false);
    if (fw::GameObjectBase* trigger = triggerLink.target()) {
        combatWorld::setObjectPhysicsInWorld(trigger, false, true);
        // Records that the physics was taken out, so that onStop puts back only what was removed
        // here.
        tookPhysics = true;
    }
    if (CombatControl* control = combat::combatControlOf(gameObject.target())) {
        // The frozen count is shared with other holders, so it is raised rather than set;
        // raisedHold tells onStop that one of the counts belongs to this behaviour.
        ++control->frozen;
        raisedHold = true;
        control->returnToNeutral();
    }
}

void CombatChestOpen::update(f32 frameTime)
{
    // The steps use gameObject.target() without a null test and rely on this check, made in each
    // update, having found a control for it.
    CombatControl* control = combat::fightingControlOf(gameObject.target());
    if (!control) {
        finishOpen();
        return;
    }
    if (interruptsOpening(control->getEffectiveState())) {
        finishOpen();
        // A broken-off attempt resets the trigger instead of firing it.
        triggerButtonHooks::resetTrigger(triggerLink.target());
        return;
    }
    switch (step) {
    case STEP_WALK:
        walk(*control, frameTime);
        break;
    case STEP_START:
        start(*control);
        break;
    case STEP_STRUGGLE:
        struggle(*control, frameTime);
        break;
    case STEP_OPEN:
        open(*control);
        break;
    default:
        // The push form has already fired by now; the triggerFired flag makes this call do nothing
        // then.
        fireTrigger();
        finishOpen();
        break;
    }
}

void CombatChestOpen::walk(CombatControl& control, f32 frameTime)
{
    walkTime += frameTime;
    // Guards against a character that can't reach the spot. The trigger's first parameter is set
    // to 0 here, against 1 when the object opens.
    if (walkTime >= kWalkLimit) {
        fw::GameObjectBase* trigger = triggerLink.target();
        triggerButtonHooks::resetTrigger(trigger);
        triggerButtonHooks::setTriggerFirstParam(trigger, 0.0f);
        finishOpen();
        return;
    }
    ZUvoCritter* body = gameObject.target()->getCritter();
    if (!body)
        return;
    const Vec3 at = body->getPosition();
    const f32 dx = standPosition.x - at.x;
    const f32 dy = standPosition.y - at.y;
    const f32 squared = dx * dx + dy * dy;
    if (squared > 0.0f) { // standing on the spot leaves the facing as it is
        turnBody(*body, facingAlong(dx, dy));
        const f32 length = std::sqrt(squared);
        control.setMoveDirection({dx / length, dy / length, 0.0f});
    }
    // The distance was measured before this move, so the arriving frame still sets a walking
    // speed; the start step clears it with resetMotion.
    control.setMoveSpeed(kWalkSpeed, false);
    if (squared <= kReachedSquared)
        step = STEP_START;
}

void CombatChestOpen::start(CombatControl& control)
{
    fw::GameObjectBase* trigger = triggerLink.target();
    if (!trigger) {
        // With no object to face, the animations are skipped and the next update finishes.
        step = STEP_DONE;
        return;
    }
    // This step repeats each frame until the start animation is done, so the character is held on
    // its spot for that whole time.
    control.resetMotion();
    if (ZUvoCritter* body = gameObject.target()->getCritter()) {
        const Vec3 at = body->getPosition();
        const Vec3 to = positionOf(*trigger);
        const Quat facing = facingAlong(to.x - at.x, to.y - at.y);
        // Only the horizontal position snaps to the spot. The height stays the body's own, so
        // uneven ground does not lift or sink the character.
        const Vec3 standing = {standPosition.x, standPosition.y, at.z};
        body->setPositionOrientation(standing, facing);
        if (PhysicsFrame* frame = body->getPhysicsFrame())
            frame->teleport(standing, facing);
    }
    bool started = false;
    // In the frame that starts the animation the done test is left out; it is asked from the next
    // frame on.
    if (!playStepAnim(control, startAnim(), kPlayOnce, started) || started)
        return;
    // The body needs no null test here: playStepAnim returned true, which it does only after
    // finding one.
    if (gameObject.target()->getCritter()->isAnimDone(0)) {
        step = STEP_STRUGGLE;
        onStruggleStart();
    }
}

void CombatChestOpen::struggle(CombatControl& control, f32 frameTime)
{
    InputMapping* mapping = playerZeroMapping();
    if (mapping && mapping->wasPressed(kMashInput)) {
        // The tap is added before the meter steps. The value is then above zero when idle time is
        // judged, unless the decay of a single frame eats the whole tap.
        meter.value += 1.0f;
        meter.idleTime = 0.0f;
    }
    meter.step(frameTime);
    fw::GameObjectBase* trigger = triggerLink.target();
    bool started = false;
    if (!playStepAnim(control, struggleAnim(), kPlayLoop, started))
        return;
    if (started) {
        triggerButtonHooks::showTriggerPrompt(trigger, true, false);
        return;
    }
    // The animation follows the mashing: a meter of 15 gives a speed of 2. Below 7.5 the speed
    // stays at 1, and from 18.75 up it stays at 2.5.
    if (BodyInstance* primary = gameObject.target()->getCritter()->primaryInstance())
        primary->setChannelSpeed(
            0, std::clamp(meter.value * (1.0f / 15.0f) * 2.0f, kStruggleSpeedMin, kStruggleSpeedMax));
    if (meter.full) {
        // Fullness is tested before giving up, so a quit press in the same frame does not cancel a
        // finished struggle.
        step = STEP_OPEN;
        triggerButtonHooks::showTriggerPrompt(trigger, true, false);
    } else if (meter.idleTime > kGiveUpTime || (mapping && mapping->consumePress(kQuitInput))) {
        // Reached by the idle limit or by a quit press. The press is consumed only if the idle
        // limit has not already decided the matter.
        triggerButtonHooks::resetTrigger(trigger);
        finishOpen();
    } else {
        triggerButtonHooks::showTriggerPrompt(trigger, true, false);
    }
}

void CombatChestOpen::open(CombatControl& control)
{
    bool started = false;
    if (!playStepAnim(control, endAnim(), kPlayOnce, started))
        return;
    if (started) {
        // The object is marked open and onOpened runs as the end animation starts, not when it is
        // over; the wait for its end comes in later frames.
        triggerButtonHooks::setTriggerFirstParam(triggerLink.target(), 1.0f);
        onOpened();
    } else if (gameObject.target()->getCritter()->isAnimDone(0)) {
        step = STEP_DONE;
    }
}

bool CombatChestOpen::playStepAnim(CombatControl& control, s32 anim, u32 mode, bool& started)
{
    ZUvoCritter* body = gameObject.target()->getCritter();
    if (!body || !body->hasAnim(anim)) {
        // A character without a body or without this animation does not block the object: the
        // trigger fires at once and the behaviour ends. Callers must return on false, since the
        // attempt is over.
        fireTrigger();
        finishOpen();
        return false;
    }
    // Comparing with the animation now on channel 0 lets the steps call this each frame without
    // restarting it. It also starts the animation again if something else has replaced it.
    started = body->currentAnimIndex[0] != anim;
    if (started)
        control.setCustomState(nullptr, anim, mode, 1.0f, 0.0f, kAnimBlendTime);
    return true;
}

void CombatChestOpen::onStop()
{
    fw::GameObjectBase* trigger = triggerLink.target();
    // The object may have gone since its physics was taken out, and then there is nothing to put
    // back.
    if (tookPhysics && trigger)
        combatWorld::setObjectPhysicsInWorld(trigger, true, false);
    tookPhysics = false;
    combat::releaseFrozenHold(gameObject.target(), raisedHold);
}

void CombatChestOpen::finishOpen()
{
    // The common way out for success, interruption and giving up. It returns player control; the
    // physics and the frozen hold are left to onStop.
    combatHost::setPlayerControlEnabled(true);
    finish();
}

void CombatChestOpen::fireTrigger()
{
    if (triggerFired)
        return;
    triggerButtonHooks::fireTrigger(triggerLink.target());
    // Set even when the link has no object, so a later call does nothing either.
    triggerFired = true;
}

s32 CombatChestOpenChest::coinCount(f32 struggleTime)
{
    // The count is 16 over the struggle time held within 1 to 5 seconds, rounded down: 1 second
    // gives 16, capped to 8; 2 seconds give 8, 3 give 5, and 5 or more give 3.
    const s32 n = s32(2.0f / std::clamp(struggleTime, 1.0f, 5.0f) * 8.0f);
    return std::clamp(n, 1, kMaxCoins);
}

void CombatChestOpenChest::onOpened()
{
    fw::GameObjectBase* trigger = triggerLink.target();
    if (!trigger)
        return;
    const Vec3 at = positionOf(*trigger);
    const Vec3 from = {at.x, at.y, at.z + kCoinDropHeight};
    const Quat orientation = trigger->getOrientation();
    zym::Cell* cell = trigger->getCell();
    // The meter's total time grows only in the struggle step, so the walk and the start animation
    // do not cost coins.
    const s32 coins = coinCount(meter.totalTime);
    for (s32 i = 0; i < coins; ++i) {
        const f32 r1 = crtRandomRange(0.0f, 1.0f);
        const f32 r2 = crtRandomRange(0.0f, 1.0f);
        const f32 r3 = crtRandomRange(0.0f, 1.0f);
        Vec3 velocity{};
        // In the object's own axes a coin flies out at 2 to 3 along X, spreads from -3 to 3 along
        // Y and rises at 2 to 5. The rotation makes the spray follow the way the object is turned.
        quatRotateVector(velocity, orientation, {2.0f + r1, 6.0f * r2 - 3.0f, 2.0f + 3.0f * r3});
        // Drawn anew for each coin, so 5 coins are worth between 15 and 50 together.
        const bool blue = randomFloat(1.0f) < 0.5f;
        triggerButtonHooks::spawnCoin(from, orientation, velocity, cell, blue ? kBlueCoinValue : kCoinValue,
                                      blue ? kBlueCoinEffect : kCoinEffect);
    }
}

CombatChestOpenPush::CombatChestOpenPush(BehaviorCommand& command, GameObject* owner)
    : CombatChestOpen(command, owner)
{}

// Deleted without its stop (its stack went first): the rumble must not outlive it.
CombatChestOpenPush::~CombatChestOpenPush()
{
    stopRumble();
}

void CombatChestOpenPush::update(f32 frameTime)
{
    // The base runs first because it may start the struggle or leave it; step, meter and voice are
    // read afterwards in their new state.
    CombatChestOpen::update(frameTime);
    if (step != STEP_STRUGGLE || !rumbleVoice)
        return;
    rumbleFadeIn = std::max(rumbleFadeIn - frameTime, 0.0f);
    rumbleVoice->setVolume(rumbleVolume(rumbleFadeIn, meter.value));
}

f32 CombatChestOpenPush::rumbleVolume(f32 fadeInLeft, f32 meterValue)
{
    // The fade rises in a straight line: 2 seconds left give -100 dB, half a second gives -25 dB.
    // After it the meter sets the level, from 0 dB when empty to -6 dB at 15.
    return fadeInLeft > 0.0f ? kRumbleFadeLevel * fadeInLeft : kRumbleMashLevel * meterValue / 15.0f;
}

void CombatChestOpenPush::onStruggleStart()
{
    fw::GameObjectBase* trigger = triggerLink.target();
    FixedString<kLevelPathCapacity> path;
    path.assign(combatHost::levelFolder());
    path.append(kRumbleSound);
    // Without the wave or a free voice rumbleVoice stays null, and the struggle goes on silently.
    if (const SoundDefinition* wave = findWave(path.c_str())) {
        if (SoundVoice* voice = SoundVoices::start(nullptr, wave, kVoiceFlag3D | kVoiceFlagLooping)) {
            if (voice->is3D() && trigger)
                voice->setPosition(positionOf(*trigger));
            voice->play(0.0f);
            rumbleVoice = voice;
            // Holds for a moment only: the update that led here goes on to set the first fade
            // level in the same frame.
            voice->setVolume(kSilent);
            rumbleFadeIn = kRumbleFadeIn;
        }
    }
    if (!trigger || !trigger->isZUvoObject())
        return;
    // The cast relies on the isZUvoObject test above. A null or empty script text runs nothing.
    const char* script = static_cast<zuvo::ZUvoGameObject*>(trigger)->getPropString("onStartPushing", "");
    if (script && *script)
        runLevelScript(g_luaState, script);
}

void CombatChestOpenPush::onOpened()
{
    stopRumble();
    // The trigger fires as the end animation starts, earlier than in the base, which waits until
    // it is done.
    fireTrigger();
}

void CombatChestOpenPush::onStop()
{
    // The base stop comes first, so the frozen hold is released before failureHit delivers its
    // hit.
    CombatChestOpen::onStop();
    stopRumble();
    // Repeats the struggle's idle test, so a quit press or an interruption before that limit ends
    // without the hit.
    if (meter.idleTime > kGiveUpTime)
        failureHit();
}

void CombatChestOpenPush::stopRumble()
{
    if (!rumbleVoice)
        return;
    rumbleVoice->stop();
    rumbleVoice->release();
    // Called on opening, on the stop and from the destructor; the cleared pointer keeps the voice
    // from being released twice.
    rumbleVoice = nullptr;
}

// The player gave up: the character is thrown back from the object.
void CombatChestOpenPush::failureHit()
{
    GameObject* owner = gameObject.target();
    CombatControl* control = combat::combatControlOf(owner);
    if (!control)
        return;
    CombatTarget* target = control->owner ? control->owner->combatTarget() : nullptr;
    if (target) {
        // The owner is known to exist here, since target came from it. Control mode 1 takes the
        // lighter hit, any other mode the knockdown.
        const bool player = control->owner->controlMode() == 1;
        HitRecord record;
        record.attack = findAttackData("generic", player ? "med_hit" : "heavy_hit_knockdown", nullptr, 0);
        record.damage = 1;
        record.attackLevel = 1;
        record.dizzy = 1.0f;
        record.target = target;
        // The push goes along the object's +Y axis. Without the object it stays zero, and the hit
        // lands with no knockback.
        Vec3 forward{};
        if (fw::GameObjectBase* trigger = triggerLink.target())
            quatAxisY(forward, trigger->getOrientation());
        record.knockback[0] = forward.x * kKnockbackScale;
        record.knockback[1] = forward.y * kKnockbackScale;
        record.knockback[2] = forward.z * kKnockbackScale;
        Vec3 facing{};
        quatAxisY(facing, owner->getOrientation());
        record.facing[0] = facing.x;
        record.facing[1] = facing.y;
        target->deliverHit(record);
    }
    // Outside the target test, so the sound plays even when there was no combat target to hit.
    if (const SoundDefinition* wave = findWave(kFailureSound))
        SoundVoices::playOneShot(nullptr, wave, kVoiceFlag3D, positionOf(*owner));
}

namespace combat {

// Makes the form that belongs to the id; a null owner or any other id gives null, so callers must
// test the result.
BehaviorBase* createChestBehavior(BehaviorCommand& command, GameObject* owner, s32 id)
{
    if (!owner)
        return nullptr;
    if (id == CombatChestOpen::kChestBehaviorId)
        return new CombatChestOpenChest(command, owner);
    if (id == CombatChestOpen::kPushBehaviorId)
        return new CombatChestOpenPush(command, owner);
    return nullptr;
}

} // namespace combat
