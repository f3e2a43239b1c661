// What the fighting control asks of the fighting character that owns it: a narrow face that the
// fighting character implements (and the tests with a small owner of their own). The control keeps
// a pointer to it; a control without an owner skips every owner-dependent step. Each answer here
// is the neutral one, so an implementation overrides only what it has.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObjectBase.h"

class AttackerObject;
class CombatTarget;
struct CharacterData;
struct CombatAttackData;
struct HitRecord;

class CombatOwner {
public:
    virtual ~CombatOwner() = default;

    // The game-object side of the character; null only for an owner that has none.
    virtual fw::GameObjectBase* gameObject() = 0;

    // Who drives it.
    virtual bool isPlayer() const { return false; } // the player flag
    virtual s32 controlMode() const { return 0; }   // 1 player, 2 AI, 3 a third mode
    // The object answers a fighting character (and not another kind of combat object).
    virtual bool isFightingCharacter() const { return false; }

    // Its parts. Null when the character has none.
    virtual AttackerObject* attacker() { return nullptr; }
    virtual CombatTarget* combatTarget() { return nullptr; }
    virtual const CharacterData* characterData() const { return nullptr; }
    // The character key and its base character through the linked-character table ("" for none).
    virtual const char* characterKey() const { return ""; }
    virtual const char* baseCharacterKey() const { return ""; }
    // The object it holds (carried prop or character), or null: by default its attacker part's
    // carried link, which the grabs set.
    virtual fw::GameObjectBase* heldObject();

    // What the gates read.
    virtual bool isBound() const { return false; } // bound to another object
    virtual s32 keyedStatus(s32 key) const
    {
        (void)key;
        return 0;
    } // status 59 non-zero blocks jumping
    virtual bool jumpEntry(s32& mode) const
    {
        (void)mode;
        return false;
    } // a current jump entry
    virtual bool juggleFlag() const { return false; }
    virtual bool isShrinking() const { return false; } // a shrink behaviour runs on it
    virtual bool runsBehavior(s32 id) const
    {
        (void)id;
        return false;
    } // 59: the lever pull

    // Movement and body.
    virtual bool flies() const { return false; }
    virtual f32 pushRamp() const { return 0.0f; } // 0 to 0.2 while pushing
    // Stops the character's own movement (its AI movement behaviours, its motion).
    virtual void resetMotion() {}
    virtual f32 reachRadius() const { return 0.0f; }
    virtual bool isShrunk() const { return false; }
    virtual bool hasSuperArmour() const { return false; }

    // Timers and counters the reactions keep on the character.
    virtual f32 knockOutTime() const { return 0.0f; }
    virtual f32 guardTimer() const { return 0.0f; }
    virtual void setGuardTimer(f32 seconds) { (void)seconds; }
    virtual s32 airJuggleCount() const { return 0; }
    virtual void setAirJuggleCount(s32 count) { (void)count; }
    virtual void setDizzyTime(f32 seconds) { (void)seconds; }
    virtual f32* ragdollTimer() { return nullptr; } // not owned; null without one
    virtual f32* specialMeter() { return nullptr; } // 0..1, spent whole by a special; not owned
    virtual f32 fairyDust() const { return 0.0f; }
    virtual void setFairyDust(f32 value) { (void)value; }

    // The character's AI data: whether it carries its custom-dizzy switch, and its property of a
    // type (null when missing; the record's first value).
    virtual bool hasCustomDizzy() const { return false; }
    virtual const f32* aiProperty(s32 type) const
    {
        (void)type;
        return nullptr;
    }

    // Shield flags of the guard machines.
    virtual bool hasShield() const { return false; }
    virtual bool shieldIntact() const { return false; }
    virtual bool witchShield() const { return false; }

    // The dash flag of its hit interface (set by a backdash, cleared by its exit).
    virtual bool dashFlag() const { return false; }
    virtual void setDashFlag(bool value) { (void)value; }
    // Flags its physics proxy keeps for the fighting: the attack and hit-stop flags (reset when
    // a move or a death ends) and the two collision flags.
    virtual void resetProxyAttackFlags() {}
    virtual void resetProxyHitStopFlags() {}
    virtual void setCollisionFlags(bool first, bool second)
    {
        (void)first;
        (void)second;
    }

    // The character's reactions outside the control.
    virtual void removeFromWorld() {}
    virtual void setLockOnTarget(fw::GameObjectBase* target) { (void)target; }
    virtual void clearContactAttackers() {}
    virtual void startRagdoll(f32 seconds) { (void)seconds; }
    virtual void startSwoop(const CombatAttackData* attack) { (void)attack; }

    // Its AI brain (all false without one): the explicit-target flag (set, the brain drops the
    // player for an empty target of its own, as a charm makes it), and whether the brain keeps
    // the dead body lying instead of removing it at once.
    virtual bool brainHasTarget() const { return false; }
    virtual void setBrainHasTarget(bool value) { (void)value; }
    virtual bool brainKeepsBody() const { return false; }

    // The player's translator suspends the character's input while player control is off.
    virtual void setInputSuspended(bool suspended) { (void)suspended; }

    // The character's own ground action for the attack button; true when it started something.
    virtual bool characterGroundAction() { return false; }

    // Whether an AI brain drives it, and the dizzy time its last dizzy redirect set (seconds).
    virtual bool hasBrain() const { return false; }
    virtual f32 getDizzyTime() const { return 0.0f; }
};

namespace combat {

// The owner's attacker part and its current attack data; null for a null owner.
AttackerObject* ownerAttacker(CombatOwner* owner);
const CombatAttackData* ownerAttack(CombatOwner* owner);
// The owner's combat target says dead / dizzy; false without one.
bool ownerIsDead(CombatOwner* owner);
bool ownerIsDizzy(CombatOwner* owner);
// The death call with the owner's last hit record (the target's onDeath); nothing without one.
void ownerDeathCall(CombatOwner* owner);

} // namespace combat
