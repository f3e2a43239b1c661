// The freeze: a behaviour that encases a fighting character in ice. A short freeze-in slows the
// character's animation to a stop; then the ice effect forms, the animation stands still, the
// character's control holds (its `frozen` counter) and, for the player, player control is taken
// away. The freeze ends when its time runs out, when another hit replaces the freezing one, or when
// the player mashes the action buttons free; the ice is then told to finish and the behaviour
// removes itself 3 seconds later.
//
// The command's values: a number (the seconds frozen) and the freezing hit record, as an address
// (BehaviorCommand::addPointer). A value of another type in either place is skipped as absent.
#pragma once

#include "core/Quat.h"
#include "core/RTTI.h"
#include "core/Types.h"
#include "gameobject/behavior/Behavior.h"
#include "scene/EffectEmitter.h"

class CombatControl;
class CombatOwner;
class ZUvoCritter;

constexpr s32 kCombatFreezeBehavior = 65; // "combat_freeze"

class CombatCharacterFreeze : public GameObjectBehavior {
public:
    static constexpr f32 kFreezeIn = 0.5f;
    static constexpr f32 kStruggleToBreak = 10.0f;
    static constexpr f32 kStruggleDecay = 0.5f; // per second
    static constexpr f32 kRemovalDelay = 3.0f;
    static constexpr f32 kShakeLength = 0.085f;
    static constexpr const char* kIceEffect = "levels/corwys_quest/3_ice_cave/fx/fx_corwy_on_ice";
    // The first pad's slots a struggle press may come from, in the order they are tested.
    static constexpr int kStruggleSlots[6] = {0, 4, 3, 6, 1, 7};

    CombatCharacterFreeze(BehaviorCommand& command, GameObject* target);
    // Releases the ice effect; the base unlinks the owner.
    ~CombatCharacterFreeze() override;

    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "CombatCharacterFreeze" under "GameObjectBehavior"
    const char* getTypeName() const { return "CombatCharacterFreeze"; }

    void update(f32 frameTime) override;
    void onStop() override { unfreeze(); }

    void freezeOn();
    void unfreeze();
    void end();
    // A new freezing hit on the running freeze: the time starts again and the new serial is kept.
    void refresh(u32 serial);

    // The yaw of shakeRotation about +Z, in radians.
    f32 shakeYaw() const { return shakeAngle; }

    f32 duration = 0.0f;
    u32 hitSerial = 0;
    f32 freezeIn = kFreezeIn;
    f32 struggle = 0.0f;
    f32 struggleToBreak = kStruggleToBreak;
    f32 struggleDecay = kStruggleDecay;
    f32 freezeTime = 0.0f;   // since the start; once ending, the removal delay left
    EffectEmitter iceEffect; // the ice block round the character
    Quat shakeRotation = kQuatIdentity;
    bool iceActive = false;
    bool ending = false;
    // The control whose `frozen` hold this freeze raised (null when it raised none), and whether
    // it took player control away; unfreeze undoes exactly these.
    CombatControl* heldControl = nullptr;
    bool tookPlayerControl = false;

private:
    CombatControl* control() const;
    ZUvoCritter* body() const;
    void setPrimarySpeed(f32 speed);
    void setShakeYaw(f32 yaw);

    f32 shakeAngle = 0.0f;
};

// The random source of the freeze: integers in [0, 32767]. Unset: rand() & 32767. Tests pin it.
using FreezeRandomFn = s32 (*)();
void setFreezeRandomSource(FreezeRandomFn source);

// Registers the create function of behaviour id 65 with the behaviour registry.
void registerCombatFreezeBehavior();
