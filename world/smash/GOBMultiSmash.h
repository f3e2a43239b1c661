// The castle-smash props: castle bricks (41), targets (42) and towers (43) that know their side,
// the ammunition the weapons throw (44) and the power-up balloons (45). Breaking, hit points and
// debris are the smashable's; these classes add the side, the tower's collapse watch and rise, the
// shot's reports and the balloon's reward. They reach the castle-smash mode only through
// world/smash/SmashRecord.h: its record and the smashHost rows.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "scene/GraphOwner.h"
#include "world/smashables/GOBSmashable.h"

class GOBMultiSmash_Brick : public GOBSmashable {
public:
    static constexpr s32 kTypeId = 41;

    // As the prop's; a record the constructor reads also records where the brick stands.
    explicit GOBMultiSmash_Brick(const ZUvoGameObjectInit& init);

    // A brick of the definition at the pose, in the cell holding the position, for the side; null
    // when the factory makes none (or makes something that is not a castle brick).
    static GOBMultiSmash_Brick* spawn(const char* definitionName, const Vec3& position, const Quat& rotation,
                                      const Vec3& scale, s32 side);
    // The castle builder's form: side 0, which the builder then writes.
    static GOBMultiSmash_Brick* spawnNamed(const char* definitionName, const Vec3& position,
                                           const Vec3& scale, const Quat& rotation);
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    static const fw::RTTI& classRecord(); // "GOBMultiSmash_Brick", child of "GOBSmashable"
    // The brick an object is; null for null and for every other object.
    static GOBMultiSmash_Brick* of(fw::GameObjectBase* object);

    const char* getTypeName() const override { return "GOBMultiSmash_Brick"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    GOBMultiSmash_Brick* asMultiBrick() override { return this; }
    // Forgets the physics entry, then the prop's own stop.
    void endEffect() override;
    // Records the placement and the up axis, then the prop's initialisation, then the entry of the
    // effect's physics system.
    void readProperties(const Vec3& position, const Quat& rotation, const Vec3& scale,
                        zym::Cell* cell) override;

    // The first body's pose; false once stopped, without a system or without a body.
    bool getFirstBodyTransform(Vec3& position, Quat& rotation) const;

    Vec3 spawnPosition{};
    Vec3 spawnUp{};
    s32 side = 0;
    // The castle builder records a wall brick's half extents (zero: none); a tower rebuild clears
    // the bricks whose box, grown by extraExtents, meets the site.
    Vec3 halfExtents{};
    Vec3 extraExtents{};
    // Set while the effect's system is the brick's; null once stopped. Only a flag: the live
    // registry entry is looked up on each use, so an effect that went cannot leave it dangling.
    PhysicsSystemEntry* physicsEntry = nullptr; // not owned

protected:
    void recordPlacement(const Vec3& position, const Quat& rotation);
};

class GOBMultiSmash_Target : public GOBMultiSmash_Brick {
public:
    static constexpr s32 kTypeId = 42;

    using GOBMultiSmash_Brick::GOBMultiSmash_Brick;

    static GOBMultiSmash_Target* spawn(const char* definitionName, const Vec3& position, const Quat& rotation,
                                       const Vec3& scale, s32 side);
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    static const fw::RTTI& classRecord(); // "GOBMultiSmash_Target", child of "GOBMultiSmash_Brick"

    const char* getTypeName() const override { return "GOBMultiSmash_Target"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    GOBMultiSmash_Target* asMultiTarget() override { return this; }
    // The prop's death, then, while a round is being played, game event 3 with the side and its
    // living targets.
    void die() override;

    // The living targets of the side in the smashables' group.
    static s32 countLiving(s32 side);
};

class GOBMultiSmash_Tower : public GOBMultiSmash_Brick {
public:
    static constexpr s32 kTypeId = 43;
    static constexpr s32 kGroupTowers = 26;
    static constexpr int kPieces = 5;          // only the first five bodies are watched
    static constexpr f32 kFirstCheck = 5.0f;   // seconds from spawning to the first check
    static constexpr f32 kCollapseTime = 3.0f; // seconds collapsed before the tower falls
    static constexpr f32 kRiseHeight = 15.0f;

    struct Piece {
        bool valid = false;
        Vec3 restPosition{};
        Vec3 restUp{};
    };

    // A placed record also joins group 26; the tower counts as dead only once it has fallen.
    explicit GOBMultiSmash_Tower(const ZUvoGameObjectInit& init);
    ~GOBMultiSmash_Tower() override; // leaves group 26

    // A tower as the brick's spawn makes one, its rest poses captured, in group 26.
    static GOBMultiSmash_Tower* spawn(const char* definitionName, const Vec3& position, const Quat& rotation,
                                      const Vec3& scale, s32 side);
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    static const fw::RTTI& classRecord(); // "GOBMultiSmash_Tower", child of "GOBMultiSmash_Brick"
    // The side's target towers not yet fallen, or with onlyIntact those whose intactness is
    // above 0.1.
    static u32 countStanding(s32 side, bool onlyIntact);

    const char* getTypeName() const override { return "GOBMultiSmash_Tower"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    GOBMultiSmash_Tower* asMultiTower() override { return this; }
    // The rise, the collapse watch of a target tower, then the prop's update.
    void update(f32 dt) override;
    void readProperties(const Vec3& position, const Quat& rotation, const Vec3& scale,
                        zym::Cell* cell) override;
    // The prop's death; before the fall the tower still does not count as dead.
    void die() override;

    // Starts the 2 s rise: the bodies keyframed and out of the physics world until it ends.
    void raise();
    // The "%s_target" look of "effectName", the pin again when pinned, the target flag.
    void makeTarget();
    // The rest poses taken again and the collapse time forgotten: intactness 1.0.
    void resetIntactness();
    // 1.0 intact, 0.5 with one piece displaced, 0.1 with more, 0.0 with more for 3 s or fallen.
    f32 intactness() const;
    void capturePieces();

    bool isTarget = false;
    bool fallen = false;
    bool active = false; // set when made a target, cleared when it falls: the HUD marks these
    f32 checkTimer = kFirstCheck;
    f32 collapseTime = 0.0f; // seconds spent collapsed, summed over the checks
    f32 riseRemaining = 0.0f;
    Piece pieces[kPieces];

private:
    void fall();
    void rise(f32 dt);
    void joinTowerGroup();
};

class GOBMultiSmash_Ammo : public GOBSmashable {
public:
    static constexpr s32 kTypeId = 44;
    static constexpr s32 kGroupAmmo = 25;
    static constexpr const char* kDefaultRock = "multi_smash_ammo_rock_0";

    // What an effect that follows the ammunition reads: its matrix (no scale) and its cell.
    class Source final : public GraphOwner {
    public:
        explicit Source(GOBMultiSmash_Ammo& owner) : owner(owner) {}
        void getWorldMatrix(Matrix44& out) const override;
        void getCells(CellIdList& cells) const override; // empty without a cell
        void getEffectInputs(std::vector<f32>&) override {}
        void setEffectOutputs(const std::vector<f32>&) override {}
        u32 findBone(const char*) const override { return 0; }
        void getBoneSnapshot(u32, TransformSnapshot&) const override {}

    private:
        GOBMultiSmash_Ammo& owner;
    };

    // The ammunition's own contact handler, on every body from spawning on.
    class Contacts final : public phys::CollisionListener {
    public:
        explicit Contacts(GOBMultiSmash_Ammo& owner) : owner(owner) {}
        void contactPointAdded(phys::ContactPointEvent& event) override { owner.onContactAdded(event); }
        void contactPointRemoved(phys::RigidBody&, phys::RigidBody&) override {}
        void contactProcess(phys::RigidBody&, phys::RigidBody&) override {}

    private:
        GOBMultiSmash_Ammo& owner;
    };

    using GOBSmashable::GOBSmashable;
    // Leaves group 25 and takes its listener off; every effect that follows it loses its source.
    ~GOBMultiSmash_Ammo() override;

    // Loaded ammunition of the definition for the side: out of the simulation, in group 25,
    // aimed at the other side's player spot. Null when the factory makes none.
    static GOBMultiSmash_Ammo* spawn(const Quat& rotation, s32 side, const Vec3& position,
                                     const char* definitionName, const Vec3& scale);
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    static const fw::RTTI& classRecord(); // "GOBMultiSmash_Ammo", child of "GOBSmashable"

    const char* getTypeName() const override { return "GOBMultiSmash_Ammo"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    GOBMultiSmash_Ammo* asMultiAmmo() override { return this; }
    // The flight clock, the other side's player spot, the world's edge, the shot's end, then the
    // prop's update.
    void update(f32 dt) override;
    void endEffect() override; // the listener off too

    // The first contact reports the impact (10) and, off the castles, the shot's end (14);
    // every contact then reaches the prop's own handling.
    void onContactAdded(phys::ContactPointEvent& event);

    Source effectSource{*this};
    Contacts contacts{*this};
    bool isDefaultRock = false;
    bool launched = false; // set by the weapon's launch
    f32 flightTime = 0.0f;
    s32 side = 0;
    s32 contactCount = 0;
    Vec3 enemySpot{};
    bool hasEnemySpot = false; // the other side's marker was found
    bool shotEndPosted = false;
    bool contactsAttached = false;

private:
    void firstContact(phys::ContactPointEvent& event);
    void reachEnemySpot(const Vec3& at);
    void postShotEnd();
};

class GOBMultiSmash_Powerup : public GOBSmashable {
public:
    static constexpr s32 kTypeId = 45;
    static constexpr s32 kFirstKind = 2;
    static constexpr s32 kLastKind = 8;

    class Contacts final : public phys::CollisionListener {
    public:
        explicit Contacts(GOBMultiSmash_Powerup& owner) : owner(owner) {}
        void contactPointAdded(phys::ContactPointEvent& event) override { owner.onContactAdded(event); }
        void contactPointRemoved(phys::RigidBody&, phys::RigidBody&) override {}
        void contactProcess(phys::RigidBody&, phys::RigidBody&) override {}

    private:
        GOBMultiSmash_Powerup& owner;
    };

    using GOBSmashable::GOBSmashable;
    ~GOBMultiSmash_Powerup() override; // its listener off

    // A balloon for the side, its kind and look chosen, rising from the position; null when the
    // factory makes none.
    static GOBMultiSmash_Powerup* spawn(const char* definitionName, s32 side, const Vec3& position,
                                        const Quat& rotation, const Vec3& scale);
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    static const fw::RTTI& classRecord(); // "GOBMultiSmash_Powerup", child of "GOBSmashable"
    // The reward kind (2 to 8) for the game type, whether the side trails and a draw r in [0, 1).
    static s32 chooseKind(u32 gameType, bool trailing, f32 r);
    static const char* balloonEffect(s32 kind); // null outside 2..8

    const char* getTypeName() const override { return "GOBMultiSmash_Powerup"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    // A pop found in the last physics step first; then rising, or falling once popped.
    void update(f32 dt) override;
    void die() override {} // no debris and no reward of the prop's kind
    void endEffect() override;

    // A contact in which ammunition takes part pops the balloon; the pop itself waits for the
    // balloon's next update, outside the physics step, since the reward may make bodies.
    void onContactAdded(phys::ContactPointEvent& event);

    Contacts contacts{*this};
    s32 kind = 0;
    f32 age = 0.0f;
    f32 poppedTime = 0.0f; // counts only while dead
    Vec3 spawnPosition{};
    s32 contactCount = 0;
    s32 side = 0;
    bool popped = false;     // an ammunition contact was found
    bool popPending = false; // its reward is still to be given
    bool contactsAttached = false;

private:
    void pop();
};
