// The general thrown or shot object of combat (type 35, "projectile_simple"): the shots that
// fighters' attacks release and the ice attacks of the ice-dragon boss. It carries one effect along
// its own ballistic path, may follow the ground, stops and bounces at walls, sweeps a sphere along
// each frame's travel for the combat targets it touches, and lets its creator's callback decide
// what a touch does. It ends when a touch counts (unless its attack pierces), when a wall touch
// counts, when it falls off a ledge or meets a step while following the ground, or when its
// lifetime runs out; its effect then plays out for 0.5 s and the object deletes itself.
#pragma once

#include "combat/AttackerObject.h"
#include "combat/KnockbackMover.h"
#include "world/GOBEffect.h"

class CombatTarget;
struct BodyList;
struct CombatAttackData;

// Bits of ProjectileParams::flags: the launch's own (combat/AttackerObject.h).
constexpr u32 kProjectileFollowGround = kLaunchFollowGround;
constexpr u32 kProjectileNoCollision = kLaunchNoCollision; // plain flight: no wall, ground or bounce steps
constexpr u32 kProjectileUseVelocity = kLaunchUseVelocity; // start with ProjectileParams::velocity

// What a creator fills to launch a simple projectile: everything 0 except the rotation (identity)
// and the scale (1.0).
struct ProjectileParams {
    Vec3 position = {0.0f, 0.0f, 0.0f};
    Vec3 velocity = {0.0f, 0.0f, 0.0f};     // used with kProjectileUseVelocity
    Quat rotation = kQuatIdentity;          // also turns the acceleration's x and y
    Vec3 acceleration = {0.0f, 0.0f, 0.0f}; // z (gravity) is used unturned
    Vec3 target = {0.0f, 0.0f, 0.0f};       // reached after flightTime by the computed start velocity
    f32 radius = 0.0f;                      // collision and touch sweep radius
    f32 flightTime = 0.0f;                  // seconds; the velocity is computed only above 0.001
    f32 lifetime = 0.0f;                    // seconds
    u32 flags = 0;
    // What a touch does: target null for a wall. True: the touch counts.
    bool (*onHit)(fw::GameObjectBase* projectile, CombatTarget* target) = nullptr;
    f32 scale = 1.0f;
    u32 hitSerial = 0; // the hit id of every hit; 0: a new one at the spawn
};

class ProjectileSimple final : public GOBEffect {
public:
    static constexpr s32 kTypeId = 35;
    static constexpr s32 kGroup = 27; // the object manager's group of simple projectiles
    static constexpr f32 kFadeTime = 0.5f;
    static constexpr f32 kShortestFlight = 0.001f;
    static constexpr f32 kLedgeHeight = 1.0f; // a ground step higher than this ends the flight
    static constexpr s32 kPiercingFlag = 37;  // attack flag: pierces every target, no gravity

    // A new object with the defaults (not yet flying); the record is not read.
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // The projectile flying from params.position (from the ground below it when following the
    // ground), in the manager's care and in group 27. Null when the owner has no collision owner
    // or the factory makes no object of type 35. attack may be null; it is not owned.
    static ProjectileSimple* spawn(const char* effectName, fw::GameObjectBase* owner,
                                   const CombatAttackData* attack, zym::Cell* cell,
                                   const ProjectileParams& params);
    // The object when it is a simple projectile, else null.
    static ProjectileSimple* of(fw::GameObjectBase* object);

    ProjectileSimple();
    ~ProjectileSimple() override;

    const char* getTypeName() const override { return "ProjectileSimple"; }
    // Flying: the mover's step, ground following, touches, the wall and the lifetime. Ending: the
    // fade only, then destroy.
    void update(f32 dt) override;
    // The effect plays out its ending; the projectile fades for kFadeTime and tests no more hits.
    void finish();
    // Out of group 27, the effect released and the object handed to the manager's deferred delete.
    void destroy();

    u32 hitId = 0; // the hit id of every hit the projectile delivers
    WeakObjectRef<fw::GameObjectBase> owner;
    const CombatAttackData* attackData = nullptr; // not owned
    // Seconds of flight; while ending, seconds of fade left.
    f32 timer = 0.0f;
    ProjectileParams params;
    KnockbackMover mover;
    bool ending = false;

private:
    bool pierces() const;
    // The placement point of a ground-following projectile this frame.
    Vec3 groundPlacement() const;
    // Step 5 of the update: true when a touch counted and the projectile finished.
    bool touchTargets();

    BodyList* touched = nullptr; // owned; the bodies of this frame's sweep
};
