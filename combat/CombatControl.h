// The fighting control: the control of every fighting two-legged character, the player's and the
// computer's. It drives the body through a state machine over the combat states: each state
// contributes one or two state records, each record carries the per-frame handler of its state,
// and a state change runs the exit actions of the active records, clears them and pushes the
// records of the new state, optionally running its enter action. The driver (the player's combat
// translator or the AI) calls tick once a frame; the character's control update calls update,
// the movement step. Re-entrancy is the rule: exit actions, enter actions, handlers and custom
// state functions change the state again, and tick stops its record loop as soon as one does.
#pragma once

#include "combat/CombatState.h"
#include "combat/KnockbackMover.h"
#include "control/ZUvoBipedControl.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObjectBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AttackerObject;
class CombatControl;
class CombatOwner;
class CombatTarget;
class SoundVoice;
struct CharacterData;
struct CombatAttackData;
struct CombatHitList;
struct HitRecord;
struct SpecialMove;

// Sub-states of a guard machine (the custom move's subState).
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
// The completion test of a custom animation (CS_CUSTOMANIM): true ends it.
using CustomAnimFn = bool (*)(const f32* dt, fw::GameObjectBase* owner);

// A character-specific move run by a function instead of the record handlers; endMove clears it
// whole.
struct CustomMove {
    u32 subState = 0; // the function's own state; a GuardState for guard machines
    u32 kind = 0;     // 1 sidekick special, 2 special move, 3 guard, 4 sleep float; 0 otherwise
    union {
        f32 value;
        f32* pointer; // not owned
        std::uintptr_t word;
    } param = {0.0f};
    u8 firstFrame = 0;  // 1 on the function's first run; the function clears it
    u8 interrupted = 0; // set before the last call of an interrupted move
    CustomStateFn function = nullptr;
};

struct CombatStateRecord;
// A state record's per-frame handler: a stored member function of the control.
using CombatStateHandler = void (CombatControl::*)(const f32* frameTime, CombatStateRecord* self);

// One active piece of a state; compound states keep two (a jump is an air record then a jump one).
struct CombatStateRecord {
    CombatStateRecord() = default;
    CombatStateRecord(s32 stateId, CombatStateHandler h = nullptr) : handler(h), id(stateId) {}

    CombatStateHandler handler = nullptr;
    s32 id = CS_NONE;    // for CS_FREECANCEL the id of the wrapped state
    bool remove = false; // set by the handler to have tick erase the record after the call
    u32 scratch1 = 0;    // zero when pushed; free for the handler
    u32 scratch2 = 0;
};

// One idle animation of the idle list.
struct IdleEntry {
    s32 anim = 0;          // standard animation slot
    f32 param = 0.0f;      // seconds before the list moves on
    bool loop = false;     // true plays with blend mode 2, false with blend mode 4
    std::string soundPath; // empty: no sound
};

// Standard animation slots the control plays.
enum CombatAnimSlot : s32 {
    ANIM_SKID = 11,
    ANIM_SKID_LEFT = 12,
    ANIM_SKID_RIGHT = 13,
    ANIM_IDLE = 18,
    ANIM_IDLE_2 = 19,
    ANIM_WALK = 22,
    ANIM_RUN = 23,
    ANIM_JUMP_UP = 24,
    ANIM_JUMP_DOWN = 25,
    ANIM_JUMP_LAND = 26,
    ANIM_FIDGET_1 = 31,
    ANIM_FIDGET_4 = 34,
    ANIM_FALL_UP = 59,
    ANIM_FALL_DOWN = 60,
    ANIM_KNOCKDOWN_1 = 61,
    ANIM_GETUP_1 = 62,
    ANIM_BLOCK = 63,
    ANIM_GUARD_RUN = 64,
    ANIM_PUSH_RUN = 65,
    ANIM_BACKDASH = 66,
    ANIM_DEATH = 68,
    ANIM_FALLING_ASLEEP = 91,
};

// A step of one of the owner's move sets.
struct MoveRef {
    s32 set = 0;
    s32 step = 0;
    s32 kind = 10; // the set list: 10 special, 11 strong, 36 mana
};

// What the gates read of the fighting character that owns the control, filled from the owner.
struct CombatFighterView {
    bool bound = false;                  // bound to another object (its binding reference is set)
    s32 noJumpStatus = 0;                // the keyed status value 59: non-zero blocks jumping
    bool hasJumpEntry = false;           // a current jump entry exists
    s32 jumpMode = 0;                    // its mode
    bool juggle = false;                 // the character's juggle flag
    bool shrinking = false;              // a shrink behaviour is running on the owner
    const CharacterData* data = nullptr; // not owned; null without character data
};

class CombatControl : public ZUvoBipedControl {
public:
    // --- foundation: the state machine, movement, construction and the small requests ---
    CombatControl();
    ~CombatControl() override;

    // The movement step: the frame time (scaled for the player) then updateCombat.
    void update(f32 dt) override;
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    // "CombatControl" under "ZUvoBipedControl".
    static const fw::RTTI& classRecord();
    // The base's attach is not called: the species' turn speed, the fidgets the body has, and the
    // idle list of the "maiden" character.
    void attach(ZUvoCritter* critter) override;
    void stop() override;
    // The idle again (the idle list's current entry, when the control plays a list) unless the
    // body already shows it: a fighting character has no reset animation of its own.
    void reset() override;
    bool isIdleAnim(int anim) const override { return anim == getIdleAnim(); }
    int getIdleAnim() const override;
    // Smooth rises by at most 2.5 x frame time and falls by at most 15 x frame time per call.
    void setMoveSpeed(f32 target, bool smooth) override;
    virtual void updateCombat(const f32* frameTime);
    virtual int getJumpUpAnim() const { return ANIM_JUMP_UP; }
    virtual int getJumpLandAnim() const { return ANIM_JUMP_LAND; }
    virtual int getJumpDownAnim() const { return ANIM_JUMP_DOWN; }
    virtual int getFallUpAnim() const { return ANIM_FALL_UP; }
    virtual int getFallDownAnim() const { return ANIM_FALL_DOWN; }
    virtual int getBackdashAnim() const { return ANIM_BACKDASH; }
    virtual CombatControl* asCombatControl() { return this; }

    // A state change (see the state table in CombatControlStates.cpp). With a non-zero delay and
    // runEnter true it only records a pending change, acted on by the delay-th following tick.
    void setState(s32 newState, bool runEnter = true, s32 delayFrames = 0);
    // Pushes the new state's records and, with runEnter, runs its enter action; setState only.
    void enterState(s32 newState, bool runEnter);
    // The per-frame state-machine step, called once a frame by the character's driver.
    void tick(const f32* frameTime);

    // The control's state; in CS_FREECANCEL the id of its first record (CS_NONE without one).
    s32 getEffectiveState() const;
    // CS_FREECANCEL is the state or one of the active records.
    bool isFreeCancel() const;
    // The first active record with that id, or null.
    const CombatStateRecord* findStateRecord(s32 id) const;
    CombatStateRecord* findStateRecord(s32 id);

    // CS_AIR when the first record is CS_AIR, else CS_GROUND.
    void requestIdleState();
    // Unless in CS_GROUND: releases a carry, gives a custom move its last call, ends it, then
    // CS_GROUND (supported) or CS_AIR.
    void returnToNeutral();
    // Clears the custom move, drops the owner's attack, stops mover; in CS_CUSTOMSTATE goes back
    // to the ground or the air unless nextState lies within 21..34.
    void endMove(s32 nextState = 0);
    // Plays the animation as a custom animation ended by fn (null: when it is done), from the
    // normalised start, and enters CS_CUSTOMANIM. False when the body lacks the animation.
    bool setCustomState(CustomAnimFn fn, s32 anim, u32 blend, f32 speed, f32 normalisedStart,
                        f32 blendTime = 0.2f);
    bool setCustomState(CustomAnimFn fn, const char* animName, u32 blend, f32 speed, f32 normalisedStart,
                        f32 blendTime = 0.2f);
    // CS_CUSTOMSTATE without its enter action, then fn runs in place of the records.
    void startCustomState(CustomStateFn fn);
    // The small requests, each with its enter action and no delay unless said.
    void requestGround();             // unless a custom move runs
    void requestGroundWhenAnimDone(); // when the body's animation is done
    bool leaveMoveTrans();            // true (and CS_GROUND) in CS_MOVETRANS
    void leaveCustomAnim();           // CS_GROUND in CS_CUSTOMANIM
    void endCustomState() { leaveCustomAnim(); }
    void setHitState();      // CS_HIT without its enter action
    void setSpawnState();    // CS_SPAWN without its enter action
    void requestMoveTrans(); // saves the body's position, then CS_MOVETRANS
    // The state table's own enter actions: CS_SPAWN and CS_CUSTOMSTATE set themselves again
    // without the enter action; CS_MOVETRANS saves the body's position in savedPosition.
    void enterSpawn();
    void enterCustomState();
    void enterMoveTrans();

    // False (playing nothing) when the body lacks the slot. Even blend modes set the cross-fade
    // time (at least 2^-12 s); speed 0 plays at the base speed.
    bool playAnim(s32 anim, u32 blend, f32 blendTime, f32 speed);
    // Normalised unless zero.
    void setAirDirection(const Vec3& direction);
    // When canAttack allows: setMoveDirection and true.
    bool aimIfCanAttack(const Vec3& direction);
    // When canAttack allows: moveTowardWithTurnRate (the turn rate in degrees per second) and
    // true. The AI's steering: 100 while walking, 400 while turning to strike, 720 in place.
    bool steerTowardIfFree(const Vec3& point, f32 turnRate);
    // When canJump allows: tryJump, answering whether the jump started.
    bool tryJumpIfAllowed();
    // Stops the control's own motion, the body's root motion and the owner's motion.
    void resetMotion();
    // The reaction filters: true for a candidate without a fighting control.
    static bool hasNoSleepRecord(fw::GameObjectBase* candidate);
    static bool hasNoCharmedRecord(fw::GameObjectBase* candidate);
    static bool isNotDown(fw::GameObjectBase* candidate);
    static bool isNotAirHit(fw::GameObjectBase* candidate);

    // The owner's parts, null-safe.
    AttackerObject* ownerAttacker() const;
    const CombatAttackData* ownerAttack() const;
    CombatTarget* ownerTarget() const;
    bool ownerIsPlayer() const;
    // What the gates read of the owner (all neutral without one).
    CombatFighterView fighterView() const;
    // The physics proxy of the body says it stands on something (false without a body).
    bool isSupported() const;

    // --- gates: pure queries, changing nothing ---
    bool isAttacking() const;
    bool canAcceptAttack(s32 actionId) const;
    bool canJump() const;
    bool canBackdash() const;
    bool canBurst() const;
    bool canAttack() const;
    bool canMove() const;
    bool isInterruptible() const;
    bool canGuard() const;
    // The attack may be cancelled into a jump: its recovery, its contact, or cancelAllowed.
    bool canJumpCancel() const;
    bool isJugglable() const;

    // --- checks: special moves and combos ---
    // The prerequisites of the move against a target (null: none) in targetState, for the
    // control's fighter (control may be null) and its attacker.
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

    // --- ground: ground, air, jump, landing, guard, custom anim, free cancel, spawn, down,
    // wake-up, hit, air-hit entry; stick movement, skids, backdash, locomotion anims ---
    void enterGround();
    void updateGround(const f32* frameTime, CombatStateRecord* self);
    void updateAir(const f32* frameTime, CombatStateRecord* self);
    void enterAir();
    // The jump's enter action; false when refused (or carried out later, in a hit stop).
    bool tryJump();
    void updateJump(const f32* frameTime, CombatStateRecord* self);
    void enterLanding();
    void updateFreeCancel(const f32* frameTime, CombatStateRecord* self);
    void updateCustomAnim(const f32* frameTime, CombatStateRecord* self);
    void updateSpawn(const f32* frameTime, CombatStateRecord* self);
    void enterGuard();
    void updateGuard(const f32* frameTime, CombatStateRecord* self);
    void updateDown(const f32* frameTime, CombatStateRecord* self);
    void enterWakeup();
    void updateWakeup(const f32* frameTime, CombatStateRecord* self);
    void updateHit(const f32* frameTime, CombatStateRecord* self);
    void enterAirHit();
    // Root motion from the body's "m_anchor" joint; a zero frame time adds nothing.
    void applyAnchorMotion(const f32* frameTime);
    bool isAirborne() const;
    void moveOnGround(const f32* stickMagnitude, const Vec3& direction, bool smooth);
    void steerInAir(const f32* stickMagnitude, const Vec3& direction, bool smooth);
    void enterBackdash();
    int getWalkAnim() const override;
    int getRunAnim() const override;
    int getBackwardAnim() const override { return getRunAnim(); }
    int getAltWalkAnim() const override { return getRunAnim(); }
    int getStrafePositiveAnim() const override { return getRunAnim(); }
    int getStrafeNegativeAnim() const override { return getRunAnim(); }
    // Parts of updateGround: the idle list's step and the fidgets' (dt in seconds).
    void stepIdleList(f32 dt);
    void stepFidgets(f32 dt);
    // The slot both gaits share while carrying, guard-running or pushing; 0 for none.
    s32 specialGaitAnim() const;

    // --- input: attack input, special move input and selection ---
    void processAttackInput(s32 request);

    // --- custom: custom moves, species hooks, burst, backdash/air hit/float/throw/dizzy/hit stop ---
    // Request 1 a guard machine, 2 a jump move, 3 the sleeping float.
    void setSpeciesHooks(s32 request);
    bool leaveGuard();
    void doSpecialInput(s32 kind, s32 request);
    bool burstCancel(s32 frameLimit);
    void updateBackdash(const f32* frameTime, CombatStateRecord* self);
    void updateAirHit(const f32* frameTime, CombatStateRecord* self);
    void updateFloat(const f32* frameTime, CombatStateRecord* self);
    void updateThrow(const f32* frameTime, CombatStateRecord* self);
    void enterDizzy();
    void updateDizzy(const f32* frameTime, CombatStateRecord* self);
    // CS_HITSTOPCOL joins the active records, with the first mover started on the character
    // (collide and ground steps); a record already there stays the one.
    void enterHitStopCollision();
    void updateHitStopCollision(const f32* frameTime, CombatStateRecord* self);
    // Drops the body onto the ground below it.
    void snapToGround();
    // Helpers of the custom moves: the interrupted last call (frame time 0) of a running custom
    // move; installing a function as the custom move (CS_CUSTOMSTATE, a fresh move of the kind);
    // the player's leap target; an animation shown unless it already plays (false: no slot).
    void giveCustomMoveLastCall();
    void installCustomMove(CustomStateFn fn, u32 kind, bool firstFrame);
    void linkLeapTarget(const CombatAttackData& attack);
    bool showAnim(s32 anim, u32 blend);

    // --- attack: attack, strong and mana entries, move playback, handlers, landing, move end ---
    // trigger 60 a button press; 32 releases a queued linked move; 19 / 24 a charged press.
    void enterAttack(s32 trigger);
    void enterStrong(s32 trigger);
    void enterMana(s32 trigger);
    void playComboMove(s32 step);
    void playMoveAnim(const MoveRef& move, u32 blend, f32 blendTime);
    bool startComboMove(const char* typeName, const char* moveName);
    // kind 10 special, 11 strong, 36 mana.
    bool hasMovesOfKind(s32 kind) const;
    void faceAttackTarget(bool useStoredDirection);
    void updateAttack(const f32* frameTime, CombatStateRecord* self);
    void updateStrong(const f32* frameTime, CombatStateRecord* self);
    void updateMana(const f32* frameTime, CombatStateRecord* self);
    void updateLanding(const f32* frameTime, CombatStateRecord* self);
    // False when it has just started the recovery animation; true when nothing (more) plays.
    bool startRecovery();
    // False while the recovery animation has just been started; true when the move is over.
    bool finishMove();
    // Advance the owner's chain cursor of a kind (10 special, 11 strong, 36 mana) / of its basic
    // combo to the next step; false at the chain's end (nothing changes then).
    bool advanceChain(s32 kind, MoveRef& next);
    bool advanceCombo(s32& step);
    // A mana move's troll-power activation: the counts and the close-up, the level the owner's
    // fairy dust affords (paid for, with the hit points restored), then the walk to the camera.
    void activateTrollPower();
    // The record a troll-power activation appends: walks to movePoint until the next change.
    void updateTrollPowerWalk(const f32* frameTime, CombatStateRecord* self);

    // --- carry: special moves, grabbing, carrying, catching, thrown characters, throws ---
    void updateSpecial(const f32* frameTime, CombatStateRecord* self);
    // A grab, carry or catch step of attack on target under hitSerial: the held link, facing and
    // collision of a carry, a carried prop's physics out of the world, a throw grab's own step,
    // then the step's hit. A null attack (a missing "lostcarry") applies nothing.
    void grabTarget(const CombatAttackData* attack, CombatTarget* target, u32 hitSerial);
    void updateMoveTrans(const f32* frameTime, CombatStateRecord* self);
    // True when a carry was released.
    bool releaseHeldOnInterrupt();
    // On the thrown character's control: until its next state change its flight strikes what it
    // touches with attack, in the thrower's name, once each, never the thrower's side.
    void startThrownHits(CombatControl* thrower, const CombatAttackData* attack);
    void updateThrownHits(const f32* frameTime, CombatStateRecord* self);
    // Ends the carry of held: a carrier going to a state in 20..35 (struck: 25) drops it on an
    // arc, otherwise throwKind 6 throws it at the best target ahead and 3 or 60 only let it go.
    void throwCarried(CombatTarget* held, s32 carrierState, s32 throwKind);
    // The combat target of the object the owner's attacker part holds (its carried link), or null.
    CombatTarget* heldTarget() const;
    // The carrying move's marker value (the higher of its attack and carry markers; 0 without):
    // the target is held at and above 0.5.
    f32 heldMarkerValue() const;
    // The parts of updateSpecial: a catch window, a spin's frame, the end of a step, the carried
    // target's frame. The first two answer true when the frame ends there.
    bool catchInWindow(const CombatAttackData& attack);
    bool spinStep(const CombatAttackData& attack, f32 dt);
    void chainOrFinish(const CombatAttackData* attack);
    void keepCarrying(const CombatAttackData* attack);

    // --- react: hit reaction, knock-down, float, juggle, sleep, guard break, throw, death ---
    void enterHitReaction();
    // The recoil's standard animation slot, or -1 for none.
    s32 chooseRecoilAnim(const HitRecord& hit, bool lostCarry);
    void applyCharm(f32 seconds);
    void updateCharmed(const f32* frameTime, CombatStateRecord* self);
    void randomizeAnimStart(f32 minStart, f32 maxStart, f32 speedSpreadPercent, bool applySpeed);
    void enterDown();
    void enterFloat();
    void enterJuggle();
    void enterSleep();
    void updateSleep(const f32* frameTime, CombatStateRecord* self);
    void enterGuardBreak();
    void enterThrow();
    // Both 0 to die at once.
    void enterDead(s32 delay, s32 completingState);
    void updateDead(const f32* frameTime, CombatStateRecord* self);

private:
    // The state change's parts (CombatControlStates.cpp). runExit answers true when the exit
    // changed the state itself, which ends the change that ran it.
    bool runExit(s32 id, s32 newState);
    bool redirectsToDizzy(s32 newState) const;
    void restoreGravity();
    bool landingCancel();
    void endAttack();
    void exitThrow();
    void exitDizzy(s32 newState);
    // The guard, attack, strong and mana entries of the player's fighter show the HUD's gauge in
    // full (combatHost::startDustHighlight).
    void showPlayerGauge() const;

public:
    // --- fields, in order ---
    CombatOwner* owner = nullptr;           // the fighting character; not owned; may be null
    std::vector<CombatStateRecord> records; // active records in push order; the first is the base
    s32 state = CS_NONE;
    s32 previousState = CS_NONE;            // the first record's id before the last state change
    s32 deathState = 0;                     // the state whose arrival completes a death; 0 none
    s32 deathDelay = 0;                     // frames before tick makes the death call
    s32 pendingState = 0;                   // requested with a delay; 0 none
    u32 pendingDelay = 0;                   // frames left before pendingState is set
    s32 pendingArg = 0;                     // cleared with the pending state
    f32 frameTime = 0.0f;                   // this frame's step in seconds, scaled for the player
    f32 stateTime = 0.0f;                   // seconds in the current state
    f32 airTime = 0.0f;                     // seconds in CS_AIR or CS_AIRHIT
    f32 groundTime = 0.0f;                  // seconds supported on the ground
    f32 finisherTime = 0.0f;                // seconds since a mana move's ragdoll finisher started
    Vec3 airDirection = {0.0f, 1.0f, 0.0f}; // unit or zero
    Vec3 impulse = {0.0f, 0.0f, 0.0f};
    s32 idleVariantIndex = 0;
    std::vector<s32> idleVariants; // the fidget slots the body has, 31 to 34 in order
    f32 idleTimer = 0.0f;          // seconds until the next fidget
    bool fidgetsOn = true;         // off: the idle fidgets are never played
    u32 idleMode = 1;              // flags: 1 getIdleAnim, 2 random next, 4 next, 8 wrap around
    s32 idleIndex = 0;
    std::vector<IdleEntry> idleList;
    SoundVoice* idleVoice = nullptr; // the current idle entry's voice; held until released
    s32 jumpCount = 0;               // jumps since the body last stood; a ledge fall counts one
    f32 attackLockout = 0.0f;        // seconds during which attacks are refused (above 0.0001)
    KnockbackMover mover;            // knockback, launch and dash
    KnockbackMover hitStopMover;     // CS_HITSTOPCOL
    s32 specialQueued = 0;           // a special input arrived during CS_SPECIAL and may chain
    Vec3 savedPosition = {0.0f, 0.0f, 0.0f};
    s32 transitionNextState = 0; // where CS_MOVETRANS leads once its point is reached
    Vec3 movePoint = {0.0f, 0.0f, 0.0f};
    WeakObjectRef<fw::GameObjectBase> thrownLink;   // the character this one threw
    const CombatAttackData* thrownAttack = nullptr; // that throw's attack; not owned
    s32 frozen = 0;                                 // a hold counter: while non-zero tick does nothing
    bool active = true;
    bool stateChanged = false;     // set by every immediate change; cleared by tick
    bool cancelAllowed = false;    // the current move may be cancelled; cleared by every change
    bool locomotionLocked = false; // setMoveSpeed starts no walk or run animation
    bool followTurnSpeed = true;   // update copies the species' turn speed into turnRate, a turn done
    CustomMove customMove;
    CustomStateFn customStateFn = nullptr;  // the running custom move's function
    CustomAnimFn customAnimFn = nullptr;    // CS_CUSTOMANIM's completion test
    std::unique_ptr<CombatHitList> hitList; // what a thrown flight has struck
    u8 floatFlag = 0;                       // the float state holds the character up
    u8 landingFlag = 0;                     // the float has landed
};

// Enters the "CombatControl" type in the control factory; the game's start-up calls it.
void registerCombatControlType();

namespace combat {

// The fighting control a game object answers through interface 10, or null.
CombatControl* combatControlOf(fw::GameObjectBase* object);
// Gives back the hold on the object's control (its frozen counter) that a behaviour raised, once:
// nothing unless raised is set, which it clears.
void releaseFrozenHold(fw::GameObjectBase* object, bool& raised);

} // namespace combat
