/*
 * Runs a character's lever pull as a small state machine driven by update. Phase 0 walks to the
 * standing point, phases 1 to 3 play one animation each, and phase 4 fires the trigger and ends
 * the behaviour. Being interrupted resets the trigger instead, while a walk that takes too long or
 * a missing animation fires it early. What onFirstUpdate takes away is given back in two places:
 * finishPull restores player control, and onStop restores the lever's physics and the frozen hold.
 */
#include "combat/CombatLeverPull.h"

#include "body/Critter.h"
#include "combat/CombatCharacterShrink.h"
#include "combat/CombatControl.h"
#include "combat/CombatHost.h"
#include "combat/CombatOwner.h"
#include "combat/CombatState.h"
#include "combat/CombatWorld.h"
#include "combat/TriggerButtonHooks.h"
#include "gameobject/GameObject.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "physics/PhysicsFrame.h"

#include <cmath>
#include <cstring>

namespace {

// Made before main, so that the class registry knows the family from the start.
[[maybe_unused]] const fw::RTTI& leverRecord = CombatLeverPull::classRecord();

// Where the two large characters stand, in the frame of their turned orientation.
constexpr Vec3 kLargeCharacterOffset = {0.108f, -0.469f, 0.0f};

bool standsTurned(const char* baseCharacter)
{
    return baseCharacter &&
           (std::strcmp(baseCharacter, "brolk") == 0 || std::strcmp(baseCharacter, "vesk") == 0);
}

// A turn by angle radians about +Z.
Quat turnAboutZ(f32 angle)
{
    // A quaternion holds half the angle: a quarter turn gives about (0, 0, 0.707, 0.707).
    return {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
}

// The states in which a pull is broken off: knocked down, hit, guarding, dizzy, dead and the like.
bool interruptsPull(s32 state)
{
    // A range test, so it depends on the order of the state enum: a state inserted between the two
    // ends would also break off the pull.
    return state >= CS_DOWN && state <= CS_SLEEP;
}

} // namespace

CombatLeverPull::CombatLeverPull(BehaviorCommand& command, GameObject* target)
    : GameObjectBehavior(command, target)
{
    // The parameters are read in the order position, orientation, object. A read that fails leaves
    // the member at its default.
    f32 position[3] = {0.0f, 0.0f, 0.0f};
    if (command.readVector(position))
        targetPosition = {position[0], position[1], position[2]};
    f32 orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (command.readVector4(orientation))
        targetOrientation = {orientation[0], orientation[1], orientation[2], orientation[3]};
    // The tag is checked first, so a parameter of another kind is not read as an object and the
    // lever stays unset.
    if (command.peekTag() == kParamObject) {
        HandleTarget* object = nullptr;
        if (command.readObject(object) && object)
            lever.set(static_cast<fw::GameObjectBase*>(object));
    }

    const CombatControl* control = combat::fightingControlOf(target);
    if (control && standsTurned(control->owner->baseCharacterKey())) {
        Quat turned{};
        // The turn has to come before the offset, which is given in the turned frame. From an
        // identity orientation, (0.108, -0.469) becomes about (0.469, 0.108).
        quatMultiply(turned, turnAboutZ(0.5f * 3.14159265358979f), targetOrientation);
        targetOrientation = turned;
        Vec3 offset{};
        quatRotateVector(offset, targetOrientation, kLargeCharacterOffset);
        targetPosition = {targetPosition.x + offset.x, targetPosition.y + offset.y,
                          targetPosition.z + offset.z};
    }
}

const fw::RTTI& CombatLeverPull::classRecord()
{
    static const fw::RTTI record("CombatLeverPull", "GameObjectBehavior");
    return record;
}

void CombatLeverPull::onFirstUpdate()
{
    combatHost::setPlayerControlEnabled(false);
    if (CombatControl* control = combat::combatControlOf(gameObject.target())) {
        control->returnToNeutral();
        // The hold is a counter, so other holders can overlap with this one; raisedHold records
        // that one count belongs to this behaviour.
        ++control->frozen;
        raisedHold = true;
    }
    if (fw::GameObjectBase* object = lever.target())
        combatWorld::setObjectPhysicsInWorld(object, false, true);
}

void CombatLeverPull::update(f32 elapsed)
{
    CombatControl* control = combat::fightingControlOf(gameObject.target());
    if (!control) {
        finishPull();
        return;
    }
    // Tested before the phases, so a hit arriving when phase 4 is due still resets the lever
    // instead of firing it.
    if (interruptsPull(control->getEffectiveState())) {
        triggerButtonHooks::resetTrigger(lever.target());
        finishPull();
        return;
    }
    if (phase == 0)
        approach(*control, elapsed);
    else if (phase <= 3)
        pull(*control);
    else {
        fireLever();
        finishPull();
    }
}

void CombatLeverPull::approach(CombatControl& control, f32 elapsed)
{
    // Counted even when there is no body, so a walk that cannot progress still ends after 3
    // seconds of elapsed time.
    approachTimer += elapsed;
    if (approachTimer >= kApproachLimit) {
        fireLever(); // the character gives up walking; the lever fires anyway
        finishPull();
        return;
    }
    ZUvoCritter* body = gameObject.target()->getCritter();
    if (!body)
        return;
    if (PhysicsFrame* frame = body->getPhysicsFrame()) {
        const Vec3 velocity = frame->getVelocity();
        // Only the vertical speed is cleared; the horizontal motion of the walk carries on.
        frame->velocity = {velocity.x, velocity.y, 0.0f};
    }
    const Vec3 at = body->getPosition();
    const f32 dx = targetPosition.x - at.x;
    const f32 dy = targetPosition.y - at.y;
    const f32 squared = dx * dx + dy * dy;
    if (squared > 0.0f) { // standing on the point leaves the facing as it is
        // Facing +Y turned by the heading: the heading of (dx, dy) is atan2(-dx, dy).
        const Quat facing = turnAboutZ(std::atan2(-dx, dy));
        body->setOrientation(facing);
        if (PhysicsFrame* frame = body->getPhysicsFrame())
            frame->setOrientation(facing);
        const f32 length = std::sqrt(squared);
        control.setMoveDirection({dx / length, dy / length, 0.0f});
    }
    control.setMoveSpeed(kApproachSpeed, false);
    // The limit is a squared distance, about 0.45 in length: offsets of 0.3 and 0.3 give 0.18 and
    // arrive, 0.4 and 0.3 give 0.25 and walk on.
    if (squared <= kReachedSquared)
        phase = 1;
}

void CombatLeverPull::pull(CombatControl& control)
{
    ZUvoCritter* body = gameObject.target()->getCritter();
    // Snaps away the remaining gap from the walk but keeps the current height. The physics frame
    // is teleported along with the body so that the two agree on the place.
    if (phase == 1) {
        control.resetMotion();
        if (body) {
            const Vec3 at = body->getPosition();
            const Vec3 standing = {targetPosition.x, targetPosition.y, at.z};
            body->setPositionOrientation(standing, targetOrientation);
            if (PhysicsFrame* frame = body->getPhysicsFrame())
                frame->teleport(standing, targetOrientation);
        }
    }
    // Phases 1, 2 and 3 map to animations 41, 42 and 43.
    const s32 anim = kFirstPullAnim + (phase - 1);
    // Without a body or the animation the phase could never complete, so the lever fires at once
    // and the pull ends.
    if (!body || !body->hasAnim(anim)) {
        fireLever();
        finishPull();
        return;
    }
    // Starts the phase's animation when another is current; later updates find it current and wait
    // for it to finish. The trigger parameter is therefore set as the third animation starts, not
    // on each update.
    if (body->currentAnimIndex[0] != anim) {
        control.setCustomState(nullptr, anim, kPullBlendMode, 1.0f, 0.0f, kPullBlendTime);
        if (phase == 3)
            triggerButtonHooks::setTriggerFirstParam(lever.target(), 1.0f);
    } else if (body->isAnimDone(0)) {
        // The next animation, or the firing in phase 4, follows on the next update.
        ++phase;
    }
}

void CombatLeverPull::onStop()
{
    // The reference is weak, so the lever may have gone during the pull; the hold is released
    // either way.
    if (fw::GameObjectBase* object = lever.target())
        combatWorld::setObjectPhysicsInWorld(object, true, false);
    combat::releaseFrozenHold(gameObject.target(), raisedHold);
}

void CombatLeverPull::finishPull()
{
    combatHost::setPlayerControlEnabled(true);
    finish();
}

void CombatLeverPull::fireLever()
{
    // Marks the trigger as spent, so a repeated call does nothing.
    if (released)
        return;
    triggerButtonHooks::fireTrigger(lever.target());
    released = true;
}
