// Every object that can be struck embeds one CombatTarget. An attacker never touches the struck
// object: it fills a HitRecord, the fixed description of one hit, and hands it to deliverHit,
// which runs the target's hooks in a fixed order (intercept, block, take, after-take, death). The
// record's hit id is also the repeat-hit guard: a sender never delivers a record whose hitId
// equals the one in the target's current copy.
#pragma once

#include "combat/CombatHitList.h"
#include "core/IntrusiveList.h"
#include "core/Types.h"
#include "gameobject/GameObjectBase.h"

#include <string>

class AttackerObject;
class CombatControl;
struct CombatAttackData;
struct CombatAttackProperties;

// Bits of HitRecord::flags.
constexpr u32 kHitCritical = 0x1;   // receivers multiply the damage by the attack's "critdmg"
constexpr u32 kHitDizzyBoost = 0x2; // receivers triple this hit's dizzy build-up

// One hit, copied by value; senders build it on the stack and targets keep copies. The pointers
// are not owned.
struct HitRecord {
    u32 hitId = 0;                            // the swing's serial number; 0 never names a real hit
    const CombatAttackData* attack = nullptr; // null for hits without attack data
    s32 damage = 0;                           // used when there is no attack data or no attacker
    f32 dizzy = 1.0f;                         // dizzy build-up factor
    s32 attackLevel = 0;
    u32 flags = 0;
    u32 knockbackType = 0; // 0, or the property type (3 or 6) whose distance knockback applied
    const CombatAttackProperties* knockbackData = nullptr;
    AttackerObject* attacker = nullptr;
    class CombatTarget* target = nullptr;
    f32 facing[2] = {0.0f, 0.0f};          // where the target should face to look at the attacker
    f32 knockback[3] = {0.0f, 0.0f, 0.0f}; // units per second
    f32 hitPoint[3] = {0.0f, 0.0f, 0.0f};
    f32 hitDirection[3] = {0.0f, 0.0f, 0.0f}; // unit, along the blow; its sense is the sender's
    f32 downTime = 0.0f;                      // seconds down; set by the struck character's control
    f32 dizzyTime = 0.0f;                     // seconds dizzy; set by the struck character's control
    u8 ranged = 0;                            // from a projectile or a thrown object
    u8 rangedKind = 0;
};

// The program-wide hit counter, incremented before each use: the first id is 1.
u32 nextHitId();

void copyHitRecord(HitRecord& to, const HitRecord& from);

class CombatTarget {
public:
    // Hit points from the combat setting "base_hp" (0 before the settings are read).
    CombatTarget();
    // No sweep's hit list keeps the address of a target that is gone.
    virtual ~CombatTarget() { forgetStruckTarget(this); }
    CombatTarget(const CombatTarget&) = delete;
    CombatTarget& operator=(const CombatTarget&) = delete;

    // A null owner leaves the reference empty; an earlier link goes first.
    void attach(fw::GameObjectBase* owner, const char* name, u32 team);
    fw::GameObjectBase* getOwner() const { return owner.target(); }
    void addTimeSinceHit(f32 seconds) { timeSinceHit += seconds; }

    // The only way a hit reaches a target: the record is copied into current, and every hook
    // gets current's address, never the sender's record.
    void deliverHit(const HitRecord& record);

    // The hooks, in slot order.
    virtual bool isTargetable() = 0;
    virtual bool isCatchable() = 0;
    virtual bool belongsTo(fw::GameObjectBase* /*object*/) { return false; }
    virtual bool isHeldBy(fw::GameObjectBase* /*object*/) { return false; }
    virtual bool isBossPart() { return false; }
    virtual bool onHit(HitRecord* /*record*/) { return false; } // true: taken
    virtual void onHitApplied(HitRecord* /*record*/) {}
    virtual bool tryBlock(HitRecord* /*record*/) { return false; } // true: blocked
    virtual void onDeath(HitRecord* /*record*/) {}
    virtual bool interceptHit(HitRecord* /*record*/) { return false; } // true: absorbed
    virtual void* getHook() { return nullptr; }
    // The owner's answer to interface 10; null without an owner or an answer.
    virtual CombatControl* getCombatControl();
    // The control's state (CS_NONE without one); in CS_FREECANCEL its first record's id.
    virtual s32 getCombatState();
    virtual bool isDead() { return hitPoints <= 0; }
    virtual bool isDizzy() { return !isDead() && dizzyMeter >= 1.0f; }
    virtual bool isCharacter() { return true; }

    WeakObjectRef<fw::GameObjectBase> owner;
    std::string name;
    u32 team = 0; // attackers never strike their own team; props attach with 2
    HitRecord current;
    s32 hitPoints = 0;
    s32 maxHitPoints = 0;
    HitRecord stored;  // kept by derived classes (the hit that struck a dizzy character)
    u8 dizzyAtHit = 0; // isDizzy as it was when the last record arrived
    f32 dizzyMeter = 0.0f;
    u32 spare[2] = {0, 0};
    f32 timeSinceHit = 0.0f; // owners add their frame time; 0 when a hit is accepted
    u8 flag = 0;
    // The fighting character's timers and flags of its hits, blocks and dizziness.
    f32 dizzyTime = 0.0f;   // seconds a dizziness lasts
    f32 guardTime = 0.0f;   // seconds a block holds the guard
    f32 damagedTime = 0.0f; // seconds since the hit points were last at their maximum
    u8 customAnimation = 0; // a custom animation (a descent) runs
    u8 dashing = 0;         // a backdash runs: attacks pass through
};

// The combat target an object embeds (GameObject::getCombatTarget); null for none.
CombatTarget* combatTargetOf(fw::GameObjectBase* object);

// The interface id through which a game object answers its fighting control.
constexpr s32 kInterfaceCombatControl = 10;
