// The behaviours that make a fighting character open a chest or move a heavy push object: the
// character walks to a spot in front of the object, turns to it and plays a start animation; the
// player then mashes the attack input to fill a meter while a looping struggle animation speeds
// up with it; the end animation plays and the object's trigger fires. A chest throws out coins
// (a quicker opening gives more); a push rumbles while it struggles and, when the player gives
// up, the character is hit back. While it runs, player control is off, the character's control is
// held frozen and the object's physics is out of the world. The fighting character starts it for
// behaviour id 60 (chest) or 61 (push) with the stand position, the object's orientation and the
// trigger object.
#pragma once

#include "core/Quat.h"
#include "core/RTTI.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/behavior/Behavior.h"

class CombatControl;
class SoundVoice;

// The button-mash meter: each press adds to the value, which decays while it is not full; it is
// full on the step after the value passes the maximum.
struct TapMeter {
    f32 value = 0.0f;
    f32 idleTime = 0.0f; // seconds the value has stood at 0
    f32 totalTime = 0.0f;
    f32 maximum = 15.0f;
    f32 decayRate = 1.0f; // per second
    bool full = false;

    void step(f32 frameTime);
};

class CombatChestOpen : public GameObjectBehavior {
public:
    static constexpr s32 kChestBehaviorId = 60;
    static constexpr s32 kPushBehaviorId = 61; // "combat_push_trigger"

    // The steps, forward only.
    enum Step : s32 { STEP_WALK = 0, STEP_START = 1, STEP_STRUGGLE = 2, STEP_OPEN = 3, STEP_DONE = 4 };

    static constexpr f32 kWalkLimit = 3.0f;       // seconds to reach the spot
    static constexpr f32 kReachedSquared = 0.2f;  // horizontal distance squared that counts as there
    static constexpr f32 kWalkSpeed = 0.85f;      // of the run speed
    static constexpr f32 kAnimBlendTime = 0.135f; // seconds
    static constexpr u32 kPlayOnce = 5;
    static constexpr u32 kPlayLoop = 3;
    static constexpr f32 kGiveUpTime = 1.5f;       // seconds without a press
    static constexpr int kMashInput = 5;           // "gas_bp_attack"
    static constexpr int kQuitInput = 7;           // "powerup"
    static constexpr f32 kLargeStandOffset = 0.6f; // "brolk" stands this much further out

    // Reads the stand position, the orientation and, when an object comes next, the trigger.
    CombatChestOpen(BehaviorCommand& command, GameObject* owner);
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "CombatChestOpen" under "GameObjectBehavior"
    const char* getName() const override { return "CombatChestOpen"; }

    // Player control off, the trigger's physics out of the world and the control held; without
    // an application it ends at once, before holding anything.
    void onFirstUpdate() override;
    void update(f32 frameTime) override;
    // The trigger's physics back and the control's hold released, each only when this behaviour
    // took it.
    void onStop() override;

    // The animation slots of the variant.
    virtual s32 startAnim() const = 0;
    virtual s32 struggleAnim() const = 0;
    virtual s32 endAnim() const = 0;
    virtual void onStruggleStart() {}
    virtual void onOpened() {}

    // Player control on, the stop (once), then the end.
    void finishOpen();
    void fireTrigger(); // once only

    TapMeter meter;
    s32 step = STEP_WALK;
    Vec3 standPosition = {0.0f, 0.0f, 0.0f};
    Quat standOrientation = kQuatIdentity;
    WeakObjectRef<fw::GameObjectBase> triggerLink; // clears itself when the trigger goes
    f32 walkTime = 0.0f;
    bool triggerFired = false;
    bool raisedHold = false;  // this behaviour raised the control's frozen hold
    bool tookPhysics = false; // this behaviour took the trigger's physics out of the world

private:
    void walk(CombatControl& control, f32 frameTime);
    void start(CombatControl& control);
    void struggle(CombatControl& control, f32 frameTime);
    void open(CombatControl& control);
    // Plays the animation as the control's custom state unless channel 0 plays it already; false
    // (after firing the trigger and finishing) when the character lacks it.
    bool playStepAnim(CombatControl& control, s32 anim, u32 mode, bool& started);
};

// The chest: "chest_grab", "chest_cycle", "chest_open"; the opening throws out the coins.
class CombatChestOpenChest final : public CombatChestOpen {
public:
    using CombatChestOpen::CombatChestOpen;
    s32 startAnim() const override { return 50; }
    s32 struggleAnim() const override { return 49; }
    s32 endAnim() const override { return 48; }
    void onOpened() override;

    // Coins for a struggle of that many seconds: 8 at 2 s or less, fewer for longer, never below 1.
    static s32 coinCount(f32 struggleTime);
};

// The push: "push_start", "push_cycle", "push_end"; it rumbles while it struggles, and a player
// who gives up is hit back.
class CombatChestOpenPush final : public CombatChestOpen {
public:
    CombatChestOpenPush(BehaviorCommand& command, GameObject* owner);
    ~CombatChestOpenPush() override;
    s32 startAnim() const override { return 53; }
    s32 struggleAnim() const override { return 54; }
    s32 endAnim() const override { return 55; }
    void update(f32 frameTime) override; // the base's, then the rumble's volume
    void onStop() override;              // the base's, the rumble stopped, the failure hit
    void onStruggleStart() override;     // the rumble and the trigger's "onStartPushing"
    void onOpened() override;            // the rumble stopped, the trigger fired

    static constexpr f32 kRumbleFadeIn = 2.0f; // seconds
    // The rumble's volume (dB): rising from silence over the fade-in, then softer as the meter
    // fills, -6 dB at a meter of 15.
    static f32 rumbleVolume(f32 fadeInLeft, f32 meterValue);
    static constexpr f32 kKnockbackScale = 100000.0f;

    SoundVoice* rumbleVoice = nullptr; // held until released
    f32 rumbleFadeIn = 0.0f;

private:
    void stopRumble();
    void failureHit();
};

namespace combat {

// The chest (60) or the push (61) on the owner; null for another id or a null owner.
BehaviorBase* createChestBehavior(BehaviorCommand& command, GameObject* owner, s32 id);

} // namespace combat
