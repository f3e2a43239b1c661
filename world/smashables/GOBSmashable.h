// The breakable, pushable and throwable prop of the levels (type 17, "smashable"): barrels, crates,
// bales. Its look and physics come from one effect, whose graph may carry a physics system of
// rigid bodies; the prop follows its first body once the bodies are free. It embeds a combat
// target (the hits it takes) and an attacker (the hits it deals when it runs into a character or
// another prop), may be frozen, pinned or free, dies into a death effect, fairy dust and the
// level's counts, and stays until every effect it played has ended. The cannon derives from it.
#pragma once

#include "body/ZUvoCritterControl.h"
#include "combat/AttackerObject.h"
#include "combat/CombatTarget.h"
#include "core/Matrix.h"
#include "core/Quat.h"
#include "core/String.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObject.h"
#include "gameobject/behavior/EffectMover.h"
#include "platform/physics/RigidBody.h"
#include "scene/EffectHandle.h"

class NodeGraphInstance;
struct PhysicsSystemEntry;
struct CharacterContact;

class GOBSmashable : public GameObject, public EffectMover {
public:
    static constexpr s32 kTypeId = 17;
    static constexpr s32 kGroupSmashables = 22; // every smashable search iterates it
    static constexpr s32 kGroupNearbyTargets = 10;
    static constexpr s32 kGroupContactHit = 11;
    static constexpr s32 kMessageDeathRequest = 16;
    static constexpr s32 kMessageEffectAnimation = 25;
    static constexpr s32 kBehaviorEffectMove = 62;
    static constexpr s32 kInterfacePlacement = 0;
    static constexpr s32 kInterfaceTransform = 4;
    static constexpr u32 kTargetTeam = 2;
    static constexpr int kNameCapacity = 48; // 47 characters and the terminator
    static constexpr f32 kNoHitYet = 10000.0f;
    static constexpr f32 kMinScale = 1e-5f;
    static constexpr s32 kMaxFairyDust = 10;
    static constexpr u16 kCastleStopFollow = 0x1; // castleFlags: the prop does not follow its body

    enum FrozenMode : s32 {
        FROZEN_ALWAYS = 0,
        FROZEN_TILL_HIT = 1,
        FROZEN_TILL_DEATH = 2,
        FROZEN_TILL_DEATH_NO_DIE = 3,
        FROZEN_NEVER = 4,
    };
    enum DamageBy : s32 {
        DAMAGE_BY_ANY = 0,
        DAMAGE_BY_TROLL_POWER = 1,
        DAMAGE_BY_THROW_ALL = 2,
        DAMAGE_BY_THROW_CHR = 3,
        DAMAGE_BY_THROW_SMASHABLE = 4,
        DAMAGE_BY_MANA_ATTACK = 5,
        DAMAGE_BY_STRONG_ATTACK = 6,
    };
    enum OnHitPlayer : s32 { HIT_PLAYER_NONE = 0, HIT_PLAYER_DAMAGE_BASIC = 1 };
    enum DamageReact : s32 { DAMAGE_REACT_NONE = 0, DAMAGE_REACT_RUMBLE = 1 };

    // A record that names a level-object record (template) joins its list and reads the
    // properties at the record's placement; any other record leaves the prop uninitialised for
    // its creator to name and read (spawn).
    explicit GOBSmashable(const ZUvoGameObjectInit& init);
    // Leaves its groups, unregisters the listener, ends its four effects and leaves the record.
    ~GOBSmashable() override;

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    static const fw::RTTI& classRecord(); // "GOBSmashable", child of "GameObject"
    // A new prop of type 17 in the cell holding the position, its properties from the named set
    // (its name too; null: none and ""), read at once; null when the factory makes none.
    // typeId: a kind of prop, such as the cannon.
    static GOBSmashable* spawn(const Vec3& position, const char* propertySetName, const Vec3& scale,
                               const Quat& rotation, s32 typeId = kTypeId);
    // The object's answer to asSmashable; null for null and for every other object.
    static GOBSmashable* of(fw::GameObjectBase* object);
    // The first fighting character of group 12 that carries the player mark, or null.
    static fw::GameObjectBase* findPlayerObject();
    // For a non-zero key the castle-smash mode hears of the disturbance first; then, when prop is
    // pinned and not frozen, every smashable pinned under key is released.
    static void unpinByKey(GOBSmashable* prop, s32 key);
    // The castle-smash mode's answer to a disturbed pin key (it restarts that key's timer); unset
    // until the mode installs it.
    using PinKeyDisturbedFn = void (*)(s32 key);
    static PinKeyDisturbedFn pinKeyDisturbed;
    // Hands the combat code the carried and thrown props (combat/CombatWorld.h) and a character's
    // touch of a prop (combat/CombatHost.h's contact hit); the game's start-up calls it.
    static void installCombatHooks();

    // ---- the game-object base ----
    bool getInterface(s32 interfaceId, void*& out) override;   // 4: transform, 0: the object
    bool queryInterface(s32 interfaceId, void*& out) override; // 0: placement, 4: transform
    // 16: kill; 25: behaviour 62 afresh with the message; the rest as GameObject handles them.
    bool handleMessage(const ObjectMessage& message) override;
    const char* getTypeName() const override { return "GOBSmashable"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    void update(f32 dt) override;
    // Each keeps the other half of the placement; the effect moves, the bodies stay.
    void setPosition(const Vec3& position) override;
    void setOrientation(const Quat& orientation) override;
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override; // 62: the mover
    AttackerObject* getAttackerObject() override { return &attacker; }
    CombatTarget* getCombatTarget() override { return &target; }
    GOBSmashable* asSmashable() override { return this; }
    // Smashable, SmashOrCombat and Pushable: the prop.
    void* asKind(GameObjectKind kind) override;
    EffectMover* getEffectMover() override { return this; }

    // ---- added by the prop; subclasses override readProperties, die and endEffect ----
    virtual bool ignoresKillCull() const { return ignoreKillCullCmd != 0; }
    virtual bool isThrowAutoTarget() const { return throwAutoTarget != 0; }
    virtual void setDieAfterContactHit(bool value) { dieAfterContactHit = value; }
    virtual GameObjTempl* getLevelRecord() const { return levelRecord.target(); }
    // Unregisters the contact listener; the main effect plays out its ending.
    virtual void endEffect();
    // The cell hint is ignored (the segment from the old position decides). Unless skipEffect the
    // four effects take the new matrix; with moveBody the first body moves along.
    virtual void setPlacement(const Vec3& position, const Quat& rotation, zym::Cell* cellHint,
                              bool skipEffect, bool moveBody);
    // "detachOnDeath", true when absent or without a property set.
    virtual bool detachOnDeath() const;
    virtual void readProperties(const Vec3& position, const Quat& rotation, const Vec3& scale,
                                zym::Cell* cell);
    virtual void die();

    // ---- the mover of the effect-mover behaviour ----
    void setPlacement(const Vec3& position, const Quat& rotation, zym::Cell* cell) override;
    f32 getScale() const override { return scale.x; }
    // Uniform, at least kMinScale, then placed again (effect only).
    void setScale(f32 value) override;
    void setEffectPhysicsKeyframed() override { setBodiesKeyframed(); }
    const ObjectDefinitionNode* getSourceNode() const override { return nullptr; }
    Node* findEffectNode(const char* name) override;

    // ---- hits and damage ----
    bool onHit(HitRecord* hit); // true: taken
    bool isCatchable();
    bool isDead() const { return !indestructible && hitPoints <= 0.0f; }
    // The instance is the one behind mainEffect (or both are null).
    bool ownsEffectInstance(const NodeGraphInstance* instance) const;
    // A character's body touched the prop (contact: the character physics' record; may be null).
    void onCharacterContact(fw::GameObjectBase* other, const CharacterContact* contact, void* out);
    // "rumbleSound" of the effect: inputs 1 and 2 to (1, 0) on, (0, 1) off.
    void setRumbleSound(bool on);

    // ---- death ----
    // The target's own hit points to min(0, max), hitPoints 0, not indestructible, then die.
    void kill();
    void endDeathEffect();
    // The first call runs "onDeath"; later calls do nothing.
    void runOnDeathScript();
    void playDeathEffect(const char* effectName);
    bool playDebrisEffect(); // false when there is no "fxDebris" or both debris effects play

    // ---- effect, bodies and placement ----
    void setEffect(const char* effectName);
    void followBody();
    // The first body's rotation and position (and its local centre of mass when asked), else the
    // prop's; times scale when not (1, 1, 1).
    Matrix44 getMatrix(Vec3* centreOfMass = nullptr) const;
    PhysicsSystemEntry* physicsSystem() const; // null without an effect or a system
    phys::RigidBody* getFirstBody() const;
    bool ownsBody(const phys::RigidBody* body) const;
    // The prop's rigid bodies are what a swing strikes; their reach is measured from the prop's place.
    bool ownsStrikableBody(const phys::Collidable* body) const override;
    f32 strikableReach() const override;
    Vec3 getBodyVelocity() const;
    bool isAtRest() const;
    void setBodyActive(bool pin, s32 key);
    // Registers the listener when throwable; the first impulse on a frozen prop frees it and
    // zeroes every body's velocities; then every body takes the impulse.
    void applyImpulse(const Vec3& impulse);
    void applyImpulseAtOffset(const Vec3& impulse, const Vec3& offset); // at each centre of mass + offset
    void setBodiesKeyframed();                                          // while frozen
    // Bodies dynamic and frozen cleared; nothing without a physics system.
    void makeDynamic();
    // The carrier lets go: the physics back in the world, dynamic.
    void drop();
    void registerContactListener();
    void unregisterContactListener();
    // The scripted shake ("cEffect_Anim_Shake"): time seconds, fading; a time of 0 sets the values.
    virtual void startShake(f32 time, f32 amplitude);
    void getTransform(Vec3& position, Quat& rotation) const;

    // The combat-target face of the prop.
    class Target final : public CombatTarget {
    public:
        explicit Target(GOBSmashable& owner) : prop(owner) {}
        bool isTargetable() override { return true; }
        bool isCatchable() override { return prop.isCatchable(); }
        bool isHeldBy(fw::GameObjectBase* object) override; // the touching object is the prop
        bool onHit(HitRecord* record) override { return prop.onHit(record); }
        void onDeath(HitRecord*) override { prop.die(); }
        bool isDead() override { return prop.isDead(); }
        bool isCharacter() override { return false; }

    private:
        GOBSmashable& prop;
    };

    // Interface 0: moves the effect; the bodies stay.
    class PlacementPart final : public WarpTarget {
    public:
        explicit PlacementPart(GOBSmashable& owner) : prop(owner) {}
        void warpTo(const Vec3& position, const Quat& rotation, zym::Cell*) override
        {
            prop.setPlacement(position, rotation, nullptr, false, false);
        }

    private:
        GOBSmashable& prop;
    };

    // Interface 4: position, then rotation.
    class TransformPart final : public AimTarget {
    public:
        explicit TransformPart(GOBSmashable& owner) : prop(owner) {}
        void getAimTransform(f32 out[7]) override;

    private:
        GOBSmashable& prop;
    };

    // On the bodies of a launched throwable prop: hard contacts become hits.
    class ContactListener final : public phys::CollisionListener {
    public:
        explicit ContactListener(GOBSmashable& owner) : prop(owner) {}
        void contactPointAdded(phys::ContactPointEvent& event) override { prop.contactPointAdded(event); }
        void contactPointRemoved(phys::RigidBody&, phys::RigidBody&) override {}
        void contactProcess(phys::RigidBody&, phys::RigidBody&) override {}

    private:
        GOBSmashable& prop;
    };

protected:
    void contactPointAdded(phys::ContactPointEvent& event);
    bool damageGatePasses(const HitRecord& hit) const; // the "allowDamageBy" rule
    void kick(const Vec3& direction);                  // every body along the blow and up
    bool prepareImpulse();                             // false without a physics system
    void updateRumble(f32 sinceHitBefore);
    void updateShake(f32 dt);
    // Every effect that exists takes the matrix.
    void setEffectMatrices(const Matrix44& matrix);
    Vec3 currentPosition() const;
    void freeBodies(bool zeroVelocities);
    void joinGroups();
    void leaveGroups();

public:
    Target target{*this};
    AttackerObject attacker;
    TransformPart transformProvider{*this};
    ContactListener contactListener{*this};
    PlacementPart placeable{*this};
    u8 initialised = 0;
    u8 throwable = 0;
    u8 throwAutoTarget = 0;
    u8 indestructible = 0;
    u8 frozen = 0;
    u8 listenerRegistered = 0;
    u8 ignoreKillCullCmd = 0;
    u8 pinned = 0;
    u8 dieAfterContactHit = 0;
    u8 onDeathFired = 0;
    u16 castleFlags = 0;
    FixedString<kNameCapacity> name;
    s32 frozenMode = FROZEN_ALWAYS;
    s32 onHitPlayer = HIT_PLAYER_NONE;
    f32 minVelHitPlayer = 5.0f;
    s32 allowDamageBy = DAMAGE_BY_ANY;
    s32 onDamageReact = DAMAGE_REACT_NONE;
    f32 timeTillDeath = 0.0f; // seconds; 0: none
    u8 cancelAutoDeathOnPickup = 0;
    f32 timeSinceHit = kNoHitYet;        // seconds
    f32 timeSinceContactHit = kNoHitYet; // seconds
    f32 hitPoints = 0.0f;
    f32 maxHitPoints = 0.0f;
    f32 damageSinceDebris = 0.0f;
    f32 debrisFXonHPDelta = 0.0f;
    Vec3 rumbleOffset{};
    Vec3 scale{1.0f, 1.0f, 1.0f};
    EffectHandle mainEffect;
    EffectHandle deathEffect;
    EffectHandle debrisEffects[2];
    WeakObjectRef<GameObjTempl> levelRecord; // the record the prop was made from, or none
    f32 shakeRemaining = 0.0f;
    f32 shakeDuration = 0.0f;
    f32 shakeAmplitude = 0.0f;
    Vec3 shakeOffset{};
    Vec3 bodyOffset{};   // the prop's origin from its first body, in the body's frame
    Vec3 effectOffset{}; // the prop's origin from the effect's root, in the prop's frame
    s32 pinKey = 0;
};
