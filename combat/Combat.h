// The fighting character: every enemy, fighting non-player character and the player's own
// character is one Combat object (game-object type 15, "combat"). It joins the attacker part that
// performs its attacks, the complex object that owns its body, the combat target that takes its
// hits and the character's own fighting data: hit points, fairy dust, shields, flight, its AI
// brain, foot dust and statistics. Its control is a CombatControl, whose owner it is.
//
// Who drives it is its control mode: 1 the player (the combat translator feeds the control), 3
// the computer (its AI brain), 0 nobody (handed to the AI on the next frame).
#pragma once

#include "ai/stats/AIStats.h"
#include "combat/AttackerObject.h"
#include "combat/CombatOwner.h"
#include "combat/CombatTarget.h"
#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/ComplexObject.h"
#include "gameobject/behavior/Behavior.h"

#include <memory>

class CharacterProxyListener;
class CombatAttackSlots;
class CombatBrain;
class CombatControl;
struct CharacterData;
struct CombatAttackProperties;
struct ObjectMessage;
class Critter;

// Control modes.
constexpr s32 kControlModeNone = 0;
constexpr s32 kControlModePlayer = 1;
constexpr s32 kControlModeAI = 3;

// The four words handed on when the player switches character.
struct DustPouch {
    f32 fairyDust = 0.0f;        // carried fairy dust (the player's mana)
    f32 specialCharge = 0.0f;    // the special meter; 1.0 or more allows the special move
    bool spillsDust = false;     // dropping dust on hits costs dust
    f32 dustPickupRadius = 0.0f; // fairy-dust pickups within this distance are in reach
};

// The player's meters are the dust pouch: fairy dust, the second meter (health, 0 to 1) and the
// enabled flag (spillsDust). The meter kinds of PlayerMeters::add:
constexpr s32 kPlayerMeterFairyDust = 0;
constexpr s32 kPlayerMeterHealth = 1;

namespace PlayerMeters {
// Nothing while the meters are not enabled. Fairy dust: at most the count of the fairy-dust level
// table's last entry (no limit while the table is empty), and the HUD's dust highlight starts;
// health: at most 1.0. Any other kind does nothing.
void add(DustPouch& meters, f32 amount, s32 kind);
} // namespace PlayerMeters

// What a character's launcher writes for one projectile, copied whole to the caller.
struct ProjectileLaunchRecord {
    Vec3 origin = {0.0f, 0.0f, 0.0f};
    Vec3 velocity = {0.0f, 0.0f, 0.0f};
    Quat orientation = {0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 gravity = {0.0f, 0.0f, 0.0f};
    Vec3 targetPoint = {0.0f, 0.0f, 0.0f};
    f32 spread = 0.0f; // 0.2
    f32 flightTime = 0.0f;
    f32 range = 0.0f; // 10.0
    u32 flags = 0;
    bool (*onHit)(fw::GameObjectBase* projectile, CombatTarget* target) = nullptr;
    f32 scale = 0.0f;
};

// The complex-object part, whose per-frame update the character answers as updateCharacter: the
// attacker part keeps its own update (the attack's per-frame step) under its own name.
class CombatObjectPart : public ComplexObject {
public:
    using ComplexObject::ComplexObject;
    void update(f32 frameTime) final { updateCharacter(frameTime); }
    virtual void updateCharacter(f32 frameTime) = 0;
};

class Combat : public AttackerObject,
               public CombatObjectPart,
               public CombatTarget,
               public AimTarget,
               public CombatOwner {
public:
    static constexpr s32 kTypeId = 15;
    static constexpr s32 kCharacterNameLength = 47;
    static constexpr s32 kContactAttackerSlots = 6;

    // ---- class and life (Combat.cpp) ----

    // The factory function of type 15: a new object from the creation record; its game-object part.
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    explicit Combat(const ZUvoGameObjectInit& init);
    ~Combat() override;

    // Builds the character's body and data on object, or on a new type-15 object at that place
    // when object is null; null when no object could be made, or (with a warning) when no
    // species has the name.
    static Combat* setupCharacter(const char* name, const Vec3& position, const Quat& orientation,
                                  Combat* object, const char* spawnEffect);
    void setControlMode(const s32& mode, const bool& keepCamera);
    // The per-frame update of the game object (its update slot).
    void updateCharacter(f32 frameTime) override;
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override;
    // A new character of that name at this one's place, with this one's dust pouch.
    Combat* switchCharacter(const char* name);
    void removeFromWorld() override;
    // ---- AI movement (Combat.cpp) ----
    // Ends the movement behaviours: 45, 12 and 47 stopped and removed, every 46 with its cancel
    // mark raised; then the move speed 0 at once when the control can move.
    void stopMovement();
    bool hasSuperArmour() const override;
    bool registerContactAttacker(AttackerObject* attacker);
    void clearContactAttackers() override;
    // Starts the trigger's interaction behaviour on the character (the lever pull, the chest opening
    // or the push, by id): the place and facing to take and the trigger object that asked.
    void startLeverPull(s32 behaviorId, const Vec3& position, const Quat& orientation, HandleTarget* lever);

    // Player switching: the character takes player control on that side, carrying the previous
    // player's meters; nothing for null.
    static void becomePlayer(Combat* character, u32 team, bool keepFlag);
    // The per-level combat data: the "generic" attack lists.
    static void resetLevelCombatData();

    // Queries. Filter bits of findNearestCharacter: 0x1 AI characters, 0x2 the player, 0x4 dead
    // ones, 0x8 side 0, 0x10 side 1, 0x20 only charmed ones.
    static Combat* findNearestCharacter(const Vec3& point, u32 filter, const Combat* excluded, f32 radius,
                                        f32* distSq);
    // The first character in creation order under player control, or null. The answer is kept:
    // the objects are walked again only once it has left player control or gone, or another
    // character has taken player control.
    static Combat* findPlayerCombat();
    // The fighting character of an object (asKind(GameObjectKind::Combat)); null for others.
    static Combat* of(fw::GameObjectBase* object);
    // The hit's damage: its attack's for its attacker, else the record's own.
    static s32 hitDamage(const HitRecord& hit);
    f32 distSqToStoredPoint() const;
    Vec3 aimPoint() const;
    void getAimTransform(f32 out[7]) override;
    bool isShieldGuarding();
    bool isFrozen() const { return freezeBehavior.target() != nullptr; }
    bool isShrunk() const override { return shrinkBehavior.target() != nullptr; }

    // The body, its control (null without), the position.
    Critter* body() const;
    CombatControl* control() const;
    Vec3 position() const;

    // The ring of fighting characters that hands out one navigation turn per frame.
    static Combat* currentTurn();
    static void advanceRing();
    bool hasTurn() const { return currentTurn() == this; }

    // Game-object answers.
    bool queryInterface(s32 interfaceId, void*& out) override;
    bool getInterface(s32 interfaceId, void*& out) override;
    const char* getTypeName() const override { return "Combat"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "GOBCombat", child of "ComplexObject"
    void* asKind(GameObjectKind kind) override;
    CombatTarget* getCombatTarget() override { return this; }
    AttackerObject* getAttackerObject() override { return this; }
    f32* getMeter() override { return &dustPouch.fairyDust; }
    DustPouch* getDustPouch() { return &dustPouch; }
    void setPosition(const Vec3& position);
    void setOrientation(const Quat& orientation);
    // The completion test of a rope or broom descent (the control's custom animation).
    static bool descentDone(const f32* frameTime, fw::GameObjectBase* owner);
    // The command id of a see-player command name; 0 for a name the table lacks.
    static s32 seePlayerCommandId(const char* name);
    // The side its character data gives it (1 without data), which the AI-attacks-AI mode flips.
    u32 naturalSide() const;

    // ---- hits, blocks and death (CombatHits.cpp) ----

    bool isTargetable() override;
    bool isCatchable() override;
    bool belongsTo(fw::GameObjectBase* object) override;
    bool interceptHit(HitRecord* hit) override;
    bool tryBlock(HitRecord* hit) override;
    bool onHit(HitRecord* hit) override;
    void onHitApplied(HitRecord* hit) override;
    void onDeath(HitRecord* hit) override;
    // The answers of the three reactions whose base operations return nothing.
    bool applyHit(HitRecord* hit);
    bool handleDeath(HitRecord* hit);
    // A contact of the body: user data entries of type 0 (a game object by id) and 9 (an attacker).
    void onContact(void* first, const void* contact, void* third);
    void breakShield();
    // The block, guard and dizzy timers and the dash flag the control keeps on the character.
    f32 guardTimer() const override { return guardTime; }
    void setGuardTimer(f32 seconds) override { guardTime = seconds; }
    void setDizzyTime(f32 seconds) override { dizzyTime = seconds; }
    f32 getDizzyTime() const override { return dizzyTime; }
    bool dashFlag() const override { return dashing != 0; }
    void setDashFlag(bool value) override { dashing = value ? 1 : 0; }
    // The random source of the reactions (the dust spills and the prince's guard): integers in
    // [0, 32767]. Unset: rand() & 32767. Tests pin it.
    static void setHitRandomSource(s32 (*source)());

private:
    // The two special characters' own hit rules; false rejects the hit.
    bool witchHit(HitRecord* hit);
    bool princeHit(HitRecord* hit);
    // Hit points less damage x "chip", unless attribute 4 or without character data.
    void takeChipDamage(const HitRecord& hit);
    // The block's pushes: the attacker back (unless the hit has no recoil), this body along the blow.
    void blockPushes(const HitRecord& hit);
    void spillFairyDust(s32 damage);

public:
    // ---- flight, swoops, foot dust, movement step, ragdoll (CombatFlight.cpp) ----

    void flightStep(f32 frameTime);
    void startSwoop(const CombatAttackData* attack) override;
    void footDustStep(f32 frameTime);
    void setFootDust(s32 surface);
    void lateUpdate(f32 frameTime) override; // the movement step
    void setRagdoll(f32 seconds);
    void startRagdoll(f32 seconds) override { setRagdoll(seconds); }
    // The timed ragdoll's countdown, from the update: a positive time falls by the frame time and
    // the ragdoll ends when it runs out; a negative time (the lead-in of a scripted ragdoll) stays.
    void ragdollStep(f32 frameTime);

private:
    // The swoop's phases; true when the body was moved toward the target this frame.
    bool swoopStep(f32 frameTime, bool attacking);
    // The player's automatic target ahead, or the brain's target; null for none.
    fw::GameObjectBase* swoopTarget();
    bool swoopToward(fw::GameObjectBase* target, f32 frameTime);
    void holdFlightHeight(f32 frameTime, bool canMove, bool attacking, bool swooped);

public:
    // ---- projectiles (CombatProjectile.cpp) ----

    static void launchProjectile(ProjectileLaunch& out, fw::GameObjectBase* gameObject);
    static ProjectileLaunchRecord fillLaunchRecord(fw::GameObjectBase* gameObject);
    static bool projectileHit(fw::GameObjectBase* projectile, CombatTarget* target);
    static f32 flightTime(f32 x);
    static Vec3 leadAimPoint(fw::GameObjectBase* target, f32 lead, f32 spread);

    // ---- the control's owner face ----

    fw::GameObjectBase* gameObject() override { return static_cast<ComplexObject*>(this); }
    bool isPlayer() const override { return controlMode_ == kControlModePlayer; }
    s32 controlMode() const override { return controlMode_; }
    bool isFightingCharacter() const override { return true; }
    AttackerObject* attacker() override { return this; }
    CombatTarget* combatTarget() override { return this; }
    const CharacterData* characterData() const override { return characterData_; }
    const char* characterKey() const override;
    const char* baseCharacterKey() const override;
    bool flies() const override { return flies_; }
    f32 pushRamp() const override { return pushRamp_; }
    void resetMotion() override { stopMovement(); }
    bool runsBehavior(s32 id) const override;
    f32 knockOutTime() const override;
    f32* ragdollTimer() override { return &ragdollTimer_; }
    f32* specialMeter() override { return &dustPouch.specialCharge; }
    f32 fairyDust() const override { return dustPouch.fairyDust; }
    void setFairyDust(f32 value) override { dustPouch.fairyDust = value; }
    bool hasShield() const override { return hasShield_; }
    bool shieldIntact() const override { return hasShield_; }
    bool brainHasTarget() const override;
    void setBrainHasTarget(bool value) override;
    bool brainKeepsBody() const override;
    bool hasBrain() const override { return brain != nullptr; }
    // The playable characters' own specials (tryCharacterSpecial) take the attack, strong and mana
    // presses on the ground.
    bool characterGroundAction() override;

    // ---- fields, in order (a trailing underscore where the owner face answers the name) ----

    DustPouch dustPouch;
    std::unique_ptr<CombatAttackSlots> attackSlots;
    Combat* attackSlotOwner = nullptr;
    s32 attackSlotIndex = -1;
    bool isSetUp = false;
    bool deathHandled = false;
    bool isGnome = false;
    s32 controlMode_ = kControlModeNone;
    Vec3 lastPosition = {0.0f, 0.0f, 0.0f};
    u16 serial = 0;
    Vec3 homePoint = {0.0f, 0.0f, 0.0f};
    WeakObjectRef<fw::GameObjectBase> placementLink;
    const CharacterData* characterData_ = nullptr;
    const void* lookBone = nullptr; // the pose record of "neck", else "head"
    char characterName[kCharacterNameLength + 1] = {};
    Vec3 aimOffset = {0.0f, 0.0f, 0.0f};
    Vec3 aimOffsetTarget = {0.0f, 0.0f, 0.0f};
    f32 swoopTimer = 0.0f;
    s32 swoopPhase = 0; // 0 idle, 1 waiting, 2 swooping, 3 climbing back
    f32 swoopMaxSpeed = 0.0f;
    bool flies_ = false;
    bool isHeroCharacter = false;
    const CombatAttackProperties* swoopProperties = nullptr;
    f32 flightHeight = 0.0f;
    f32 ragdollTimer_ = 0.0f;
    f32 fairyDustFactor = 1.0f;
    f32 damageFactor = 1.0f;
    f32 dustDamageCounter = 0.0f;
    char seePlayerCommand[64] = {}; // the AI statistics' see-player command name
    std::unique_ptr<CombatBrain> brain;
    bool hasSuperShield = false;
    bool hasShield_ = false;
    bool isSpecialCharacter = false;
    f32 scriptHitCooldown = 0.0f;
    f32 runTime = 0.0f;
    bool isActivePlayer = false;
    s32 groundSurface = 0;
    WeakObjectRef<fw::GameObjectBase> dustEffect;
    WeakObjectRef<fw::GameObjectBase> previousDustEffect;
    s32 physicsWarmupFrames = 0;
    bool playerContactListenerEnabled = false;
    // Registered with the body's physics frame by the set-up: the hazards the character touches
    // hit it through this. Goes before the body does.
    std::unique_ptr<CharacterProxyListener> hitListener;
    WeakObjectRef<BehaviorBase> shrinkBehavior;
    WeakObjectRef<BehaviorBase> freezeBehavior;
    AttackerObject* contactAttackers[kContactAttackerSlots] = {};
    f32 pushRamp_ = 0.0f;
    bool pushing = false;
    // class and life: the AI statistics (the species' block; the see-player name is also kept in
    // seePlayerCommand)
    AIStats aiStats;

private:
    // removeFromWorld's steps; the destructor's run queues no deferred delete of the object.
    void leaveWorld(bool queueDelete);
    void startSpawnEffect(const char* spawnEffect, const Quat& orientation);
    // The health factor of a name: the costume's for a player character type, else the difficulty's.
    f32 healthFactor(const char* name) const;
    // The "show debug output" option follows "1combat/show collision cost".
    static void copyCollisionCostOption();
    void linkIntoRing();
    void unlinkFromRing();
    Combat* ringNext = nullptr;
    Combat* ringPrev = nullptr;
};

namespace combat {
// The post-update rule: every combat character (group 12) in control mode 0 is handed to the AI
// (mode 3, camera not kept). The application's post-update calls it every frame.
void defaultControlModes();
} // namespace combat
