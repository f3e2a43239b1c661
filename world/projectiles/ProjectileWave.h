// A shock wave (type 36, "projectile_wave"): a sphere that grows from a fixed point and strikes
// every combat target it reaches once, with the attack data of the attack that released it. With
// an effect, the effect's outputs drive the radius (output 0) and end the wave (output 1 at 0.5 or
// more); without one the radius grows evenly from 0.1 to the maximum over the wave's duration.
// Past either limit it fades for 0.05 s and deletes itself.
#pragma once

#include "gameobject/ParameterBlock.h"
#include "world/GOBEffect.h"

struct BodyList;
struct CombatAttackData;

class ProjectileWave final : public GOBEffect {
public:
    static constexpr s32 kTypeId = 36;
    static constexpr f32 kStartRadius = 0.1f;
    static constexpr f32 kFadeTime = 0.05f;
    static constexpr int kOutputRadius = 0;
    static constexpr int kOutputDone = 1;

    // A new object with the defaults (not yet growing); the record is not read.
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // The wave at position in the manager's care; an empty or null effect name makes a wave
    // without an effect. Null when the owner has no collision owner or the factory makes no
    // object of type 36. attack is not owned; a wave without one strikes nothing.
    static ProjectileWave* spawn(fw::GameObjectBase* owner, const char* effectName, const Vec3& position,
                                 zym::Cell* cell, f32 duration, f32 maxRadius,
                                 const CombatAttackData* attack);
    // The object when it is a wave, else null.
    static ProjectileWave* of(fw::GameObjectBase* object);

    ProjectileWave();
    ~ProjectileWave() override;

    const char* getTypeName() const override { return "ProjectileWave"; }
    // Growing: the radius, the strikes and the end test; a duration of 0 or less ends the wave at
    // its first update, before any strike, and a radius that is not finite strikes no one.
    // Ending: the fade only, then destroy.
    void update(f32 dt) override;
    fw::GameObjectBase* getOwner() const { return owner.target(); } // null once gone
    // Fading for kFadeTime; the effect plays out its ending.
    void finish();
    // The effect released and the object handed to the manager's deferred delete.
    void destroy();

    // The effect's parameter source: its ten values handed to the graph stay 0; the graph's
    // outputs come back as its inputs (getInput).
    ParameterBlock parameters;
    f32 age = 0.0f;      // seconds since spawning
    f32 duration = 0.0f; // seconds
    f32 radius = kStartRadius;
    f32 maxRadius = 0.0f;
    u32 hitId = 0;
    const CombatAttackData* attackData = nullptr; // not owned
    WeakObjectRef<fw::GameObjectBase> owner;
    bool ending = false;
    f32 fadeTime = 0.0f;          // seconds left while ending
    BodyList* overlaps = nullptr; // owned; the bodies in this frame's sphere

private:
    void strikeTargets();
};
