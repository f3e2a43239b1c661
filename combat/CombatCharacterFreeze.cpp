/*
 * Runs one freeze as a small state machine driven by update. While freezeIn counts down the
 * animation slows; freezeOn then takes the holds (ice effect, stopped animation, the control's
 * frozen count, player control), and end gives them back through unfreeze. The freezeTime field
 * serves twice: it counts up during the freeze and down as the removal delay once ending is set. A
 * stop also reaches unfreeze, and the flags kept with the holds make a second call release nothing
 * more.
 */
#include "combat/CombatCharacterFreeze.h"

#include "body/BodyInstance.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatControl.h"
#include "combat/CombatHost.h"
#include "combat/CombatOwner.h"
#include "combat/CombatTarget.h"
#include "gameobject/GameObject.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

[[maybe_unused]] const fw::RTTI& freezeRecord = CombatCharacterFreeze::classRecord();

constexpr f32 kPi = 3.14159265358979323846f;

FreezeRandomFn randomSource = nullptr;

s32 nextRandom()
{
    // The mask keeps rand() within 0 to 32767 on platforms with a larger RAND_MAX; the scale
    // factors that use this value are built on that range.
    return randomSource ? randomSource() : (std::rand() & 32767);
}

// A random yaw in [0, 2 pi).
f32 randomTurn()
{
    return f32(nextRandom()) * (2.0f * kPi / 32768.0f);
}

// The value under the cursor is passed over.
void skipValue(BehaviorCommand& command)
{
    if (!command.atEnd())
        ++command.cursor;
}

BehaviorBase* createFreeze(fw::GameObjectBase* object, BehaviorCommand& command)
{
    // The cast is valid only after isZUvoObject. Any other object gives a null character, and the
    // behaviour then ends at its first update.
    auto* placed = object && object->isZUvoObject() ? static_cast<zuvo::ZUvoGameObject*>(object) : nullptr;
    GameObject* character = placed ? placed->asGameObject() : nullptr;
    return new CombatCharacterFreeze(command, character);
}

} // namespace

void setFreezeRandomSource(FreezeRandomFn source)
{
    randomSource = source;
}

void registerCombatFreezeBehavior()
{
    BehaviorFactory::registry().registerCreate(kCombatFreezeBehavior, createFreeze);
}

CombatCharacterFreeze::CombatCharacterFreeze(BehaviorCommand& command, GameObject* target)
    : GameObjectBehavior(command, target)
{
    command.rewind();
    s32 whole = 0;
    // A whole number is accepted as well, so an integer 5 becomes 5.0 seconds. Skipping a value of
    // another type moves the cursor on, so that the hit address is still read from its own place.
    if (!command.readFloat(duration)) {
        if (command.readInt(whole))
            duration = f32(whole);
        else
            skipValue(command);
    }
    void* address = nullptr;
    if (command.readPointer(address)) {
        // Only the serial is kept, so the hit record need not outlive this constructor. A null
        // address leaves the serial at 0.
        if (address)
            hitSerial = static_cast<const HitRecord*>(address)->hitId;
    } else {
        skipValue(command);
    }
    setShakeYaw(randomTurn());
}

CombatCharacterFreeze::~CombatCharacterFreeze()
{
    iceEffect.stop();
}

const fw::RTTI& CombatCharacterFreeze::classRecord()
{
    static const fw::RTTI record("CombatCharacterFreeze", "GameObjectBehavior");
    return record;
}

CombatControl* CombatCharacterFreeze::control() const
{
    return combat::combatControlOf(gameObject.target());
}

ZUvoCritter* CombatCharacterFreeze::body() const
{
    GameObject* character = gameObject.target();
    return character ? character->getCritter() : nullptr;
}

void CombatCharacterFreeze::setPrimarySpeed(f32 speed)
{
    ZUvoCritter* critter = body();
    BodyInstance* primary = critter ? critter->primaryInstance() : nullptr;
    if (!primary)
        return;
    // Sets one speed on all channels and remembers no earlier one: unfreeze brings them back to 1,
    // whatever they ran at before.
    for (int channel = 0; channel < kAnimChannels; ++channel)
        primary->setChannelSpeed(channel, speed);
}

void CombatCharacterFreeze::setShakeYaw(f32 yaw)
{
    shakeAngle = yaw;
    shakeRotation = {0.0f, 0.0f, std::sin(0.5f * yaw), std::cos(0.5f * yaw)};
}

void CombatCharacterFreeze::refresh(u32 serial)
{
    freezeTime = 0.0f;
    // Without the new serial the next update would find a mismatch with the target's current hit
    // and end the freeze.
    hitSerial = serial;
}

void CombatCharacterFreeze::update(f32 frameTime)
{
    if (ending) {
        // The delay is tested before it is reduced, so finish comes on the update after the one
        // that brings it to zero or below.
        if (freezeTime <= 0.0f)
            finish(); // the stop operation once, then done: the host removes it
        freezeTime -= frameTime;
        return;
    }

    GameObject* character = gameObject.target();
    CombatControl* ctl = control();
    if (!character || !ctl) {
        end();
        return;
    }
    if (freezeTime >= duration) {
        end();
        return;
    }
    CombatTarget* target = character->getCombatTarget();
    // A character without a combat target reads as serial 0, which still matches a freeze that was
    // given no hit record.
    const u32 heldSerial = target ? target->current.hitId : 0;
    if (heldSerial != hitSerial) {
        end();
        return;
    }
    // Each frame with a press adds 1 and the other frames decay by 0.5 per second. At 60 frames
    // and 5 presses a second that is a net gain of about 4.5 a second, so breaking out takes a
    // little over 2 seconds.
    if (struggle >= struggleToBreak) {
        if (target)
            target->current.hitId = 0;
        end();
        return;
    }

    bool pressed = false;
    // The loop stops at the first press found, so two buttons pressed in one frame add 1. The
    // second keeps its latch clear and can count in the next frame if still held.
    for (int slot : kStruggleSlots)
        if (hudButtonPressedOnce(slot)) {
            pressed = true;
            break;
        }
    Vec3 offset = {0.0f, 0.0f, 0.0f};
    if (pressed) {
        struggle += 1.0f;
        // The random part runs from -45 to just under +45 degrees. Added to the negated angle, it
        // throws the ice roughly to the other side at each press.
        const f32 swing = f32(nextRandom()) * (kPi / 65536.0f) - 0.25f * kPi;
        setShakeYaw(-shakeAngle + swing);
        // The rotated +Y axis, horizontal part, at the shake's length.
        const f32 x = -std::sin(shakeAngle);
        const f32 y = std::cos(shakeAngle);
        const f32 lengthSq = x * x + y * y;
        if (lengthSq > kShakeLength * kShakeLength) {
            const f32 scale = kShakeLength / std::sqrt(lengthSq);
            offset = {x * scale, y * scale, 0.0f};
        } else {
            offset = {x, y, 0.0f};
        }
    } else {
        struggle = std::max(0.0f, struggle - frameTime * struggleDecay);
    }

    ZUvoCritter* critter = character->getCritter();
    const f32 anchorZ = critter && critter->species ? critter->species->anchorZ : 0.0f;
    Vec3 at;
    character->getPosition(at);
    // The offset lasts for the frame of the press; the next frame without one puts the ice back at
    // the character's position. The character itself is not moved.
    iceEffect.setTransform({at.x + offset.x, at.y + offset.y, at.z + anchorZ}, kQuatIdentity, 1.0f);

    if (freezeIn > 0.0f) {
        BodyInstance* primary = critter ? critter->primaryInstance() : nullptr;
        // Doubling freezeIn maps 0.5 seconds to full speed, so 0.25 seconds left gives half speed.
        // This slows channel 0; freezeOn then stops all channels.
        if (primary)
            primary->setChannelSpeed(0, std::clamp(freezeIn * 2.0f, 0.0f, 1.0f));
        freezeIn -= frameTime;
        if (freezeIn <= 0.0f)
            freezeOn();
    }
    freezeTime += frameTime;
}

void CombatCharacterFreeze::freezeOn()
{
    // A second pass would raise the frozen count again, while unfreeze lowers it once.
    if (iceActive)
        return;
    GameObject* character = gameObject.target();
    if (character) {
        ZUvoCritter* critter = character->getCritter();
        const f32 anchorZ = critter && critter->species ? critter->species->anchorZ : 0.0f;
        Vec3 at;
        character->getPosition(at);
        iceEffect.place({at.x, at.y, at.z + anchorZ}, kQuatIdentity, 1.0f, kNoCellId);
        iceEffect.setCell(character->getCell());
    }
    iceEffect.play(kIceEffect, 0, nullptr); // nothing without a character to place it at
    setPrimarySpeed(0.0f);
    CombatControl* ctl = control();
    // Only the player loses player control; a computer fighter's freeze leaves the flag alone.
    if (ctl && ctl->owner && ctl->owner->isPlayer()) {
        combatHost::setPlayerControlEnabled(false);
        tookPlayerControl = true;
    }
    if (ctl) {
        ++ctl->frozen;
        heldControl = ctl;
    }
    iceActive = true;
}

void CombatCharacterFreeze::unfreeze()
{
    // This comes before the iceActive test because a freeze that ends during the freeze-in has
    // slowed the animation without forming the ice.
    setPrimarySpeed(1.0f);
    if (!iceActive)
        return;
    if (tookPlayerControl) {
        combatHost::setPlayerControlEnabled(true);
        tookPlayerControl = false;
    }
    // The hold is let go only on the control that took it, and only while that control is still
    // the character's (a control gone or replaced keeps no count of ours).
    if (heldControl && heldControl == control() && heldControl->frozen > 0)
        --heldControl->frozen;
    heldControl = nullptr;
    iceActive = false;
}

void CombatCharacterFreeze::end()
{
    ending = true;
    // From here freezeTime is the delay left. The character is released at once below; the delay
    // holds back the removal of the behaviour, which owns the ice effect.
    freezeTime = kRemovalDelay;
    iceEffect.requestUnload(); // the ice finishes on its own
    unfreeze();
}
