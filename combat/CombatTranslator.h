// The player's fighting translator: the behaviour on the player's fighting character that turns
// player 1's pad into requests to the character's CombatControl once a frame (a camera-relative
// move, attacks, specials, guard, jump, backdash, burst) and runs the control's tick. It never
// sets a combat state itself: every request passes the control's gate for it first.
#pragma once

#include "combat/ZUvoPadTranslator.h"
#include "core/Vector.h"
#include "input/PadState.h"

class CombatControl;
class CombatTarget;

class CombatTranslator : public ZUvoBipedTranslator {
public:
    // The requests made of the control, each behind its gate.
    enum class Request : u8 {
        BasicAttack,    // canAcceptAttack: enterAttack(60)
        ReleaseAttack,  // canAcceptAttack: enterAttack(32)
        Special,        // canAcceptAttack: processAttackInput(60)
        Strong,         // canAcceptAttack: enterStrong(60)
        Mana,           // canAcceptAttack: enterMana(60)
        ChargedSpecial, // canAcceptAttack: processAttackInput(19), then (24)
        ChargedStrong,  // canAcceptAttack: enterStrong(19), then (24)
        ChargedMana,    // canAcceptAttack: enterMana(19), then (24)
        Jump,           // canJump: tryJump
        Guard,          // canGuard: enterGuard
        Backdash,       // canBackdash: enterBackdash
        Burst,          // canBurst: burstCancel("attack_reccancel_frames")
    };

    using ZUvoBipedTranslator::ZUvoBipedTranslator;
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "CombatTranslator" under "ZUvoBipedTranslator"

    // Needs the owner's combat control (interface 10), its biped control (interface 6) and the
    // control's fighting character; without any of them nothing happens.
    void update(f32 frameTime) override;

    bool backdashLatched = false; // a backdash was tried for the jump press held while guarding
    bool stickLocked = false;     // this translator holds the camera's stick lock
    Vec2 lockedStick{0.0f, 0.0f}; // the unit stick direction when the lock was taken

    static constexpr f32 kRestSquared = 0.01f; // a stick below this squared length is at rest
    static constexpr f32 kChargeHold = 0.25f;  // seconds held before the charged requests

protected:
    // The request's gate, then its entry; true when the gate let it through.
    virtual bool request(CombatControl& control, Request what);
    // canMove, then the air steering (in the air, or floating asleep) or the ground move.
    virtual bool tryMove(CombatControl& control, f32 speed, const Vec3& direction);

private:
    void followCameraLock(const Vec2& stick, f32 len2);
    // The camera-relative unit direction of a stick of length 0.1 or more; zero below.
    Vec3 moveDirection(fw::GameObjectBase* camera, const Vec2& stick, f32 len2) const;
    // A trigger prompt is up and no enemy is close: the square button interacts, not attacks.
    bool interactOnly() const;
    // The mana combo, the guard and its buttons, or the burst, the plain presses and the
    // charged holds.
    void readButtons(CombatControl& control, const Vec3& direction);
    void readGuardButtons(CombatControl& control, bool jumpPressed, bool interacting);
    void readPresses(CombatControl& control, bool interacting);
    void readChargedHolds(CombatControl& control);
    void move(CombatControl& control, f32 len2, const Vec3& direction);
};

// The nearest living computer fighter (fighting-character group 12, not dead, not being removed,
// control mode 3) to the position, the first found on ties; null when there is none.
CombatTarget* findNearestEnemy(const Vec3& position, f32& outDistanceSquared);
