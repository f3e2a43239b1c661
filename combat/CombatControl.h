// The fighting control: the control of a fighting character, a biped control that keeps the
// character's combat state (its current state id and the active state records), its two knockback
// movers, the custom move of a per-character state function and the timers and flags that the
// state gates read. The gates are pure queries over these fields; the state machine that moves
// between states is built on them. Until it is, the control does nothing each frame.
#pragma once

#include "combat/CombatState.h"
#include "combat/KnockbackMover.h"
#include "control/ZUvoBipedControl.h"
#include "core/IntrusiveList.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObjectBase.h"

#include <cstdint>
#include <vector>

class AttackerObject;
class CombatControl;
class CombatTarget;
struct CharacterData;
struct CombatAttackData;
struct SpecialMove;

// Sub-states of a guard machine.
enum GuardState : u32 {
    GS_NONE = 0,
    GS_NEUTRAL = 1,
    GS_GUARDED = 2,
    GS_ATTACK = 3,
    GS_SPECIAL = 4,
    GS_COUNTER = 5,
};

struct CustomMove;

// A per-character state function: true means finished, and the control then ends the custom move.
using CustomStateFn = bool (*)(const f32* dt, CombatControl* control, CustomMove* move);

struct CustomMove {
    u32 subState = 0; // the function's own state; a GuardState for guard machines
    u32 kind = 0;     // 1 sidekick special, 2 special move, 3 guard, 4 sleep float; 0 otherwise
    union {
        f32 value;
        f32* pointer;
    } param = {0.0f};
    u8 firstFrame = 0;  // 1 on the function's first run; the function clears it
    u8 interrupted = 0; // set before the farewell call
    CustomStateFn function = nullptr;
};

// One active state record; compound states keep two (a jump is an air record then a jump record).
struct CombatStateRecord {
    s32 state = CS_NONE;
};

// What the gates read of the fighting character that owns the control; the character fills it.
struct CombatFighterView {
    bool bound = false;                  // bound to another object (its binding reference is set)
    s32 noJumpStatus = 0;                // the keyed status value 59: non-zero blocks jumping
    bool hasJumpEntry = false;           // a current jump entry exists
    s32 jumpMode = 0;                    // its mode
    bool juggle = false;                 // the character's juggle flag
    bool airborne = false;               //
    bool shrinking = false;              // a shrink behaviour is running on the owner
    const CharacterData* data = nullptr; // not owned; null without character data
};

class CombatControl : public ZUvoBipedControl {
public:
    CombatControl();
    ~CombatControl() override;

    // Nothing yet: the state machine drives the control once it is built.
    void update(f32 dt) override;
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    // "CombatControl" under "ZUvoBipedControl".
    static const fw::RTTI& classRecord();

    // The control's state; in CS_FREECANCEL the id of its first record (CS_NONE without one).
    s32 getEffectiveState() const;
    // CS_FREECANCEL is the state or one of the active records.
    bool isFreeCancel() const;
    // The active record with that id, or null.
    const CombatStateRecord* findStateRecord(s32 id) const;

    // CS_HITSTOPCOL joins the active records, with the first mover started on the character
    // (collide and ground steps); a record already there stays the one.
    void enterHitStopCollision();

    // The gates: pure queries, changing nothing.
    bool isAttacking() const;
    bool canAcceptAttack(s32 actionId) const;
    bool canJump() const;
    bool canBackdash() const;
    bool canBurst() const;
    bool canAttack() const;
    bool canMove() const;
    bool isInterruptible() const;
    bool canGuard() const;
    bool canCancelAttack() const;
    bool isJugglable() const;

    // The special-move and combo checks. The prerequisites of the move against a target (null:
    // none) in targetState, for the control's fighter (control may be null) and its attacker.
    static bool checkSpecialMovePrereqs(const CombatControl* control, CombatTarget* target,
                                        const SpecialMove& move, const CombatAttackData* attack,
                                        AttackerObject* attacker, s32 targetState, s32 button);
    // The move's buttons on the first pad, triggered by button; may arm the button's latch.
    static bool checkSpecialMoveInputs(const SpecialMove& move, s32 button);
    // The move of the attack finds a target it may be used on within its reach.
    static bool canSpecialMoveReachTarget(const CombatAttackData* attack, AttackerObject& attacker);
    // The index of the combo to open with; -1 when the list is empty or no combo fits the
    // attacker's level, and the caller then starts none.
    static s32 chooseCombo(AttackerObject& attacker);

    s32 state = CS_NONE;
    std::vector<CombatStateRecord> records;
    KnockbackMover mover;       // drives custom states
    KnockbackMover secondMover; //
    CustomMove customMove;
    f32 actionDelay = 0.0f; // attacks are refused above 0.0001
    f32 jumpTimer = 0.0f;   // seconds
    f32 stateTime = 0.0f;   // seconds in the current state, restarted on every entry
    u8 moveLock = 0;
    u8 cancelFlag = 0;                   // 1: the current attack may be cancelled
    u8 floatFlag = 0;                    //
    u8 landingFlag = 0;                  //
    s32 controlMode = 0;                 // 1 player, 2 AI, 3 a third mode
    fw::GameObjectBase* owner = nullptr; // the fighting character; not owned
    AttackerObject* attacker = nullptr;  // the character's attacker object; not owned
    CombatFighterView fighter;
    WeakObjectRef<fw::GameObjectBase> autoTarget;
    Vec3 startPoint = {0.0f, 0.0f, 0.0f};
    const CombatAttackData* attackData = nullptr; // remembered; not owned
    std::uintptr_t queuedFollowUp = 0;            // a queued follow-up: holds an attack
    f32 moveSpeed = 0.0f;
};
