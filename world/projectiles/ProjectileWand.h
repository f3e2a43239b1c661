// The magic wand a character carries in its right hand (type 34, "projectile_wand"): a small
// effect object that follows the holder's right wrist every frame. The attack code fires it once
// per wand attack (combat/CombatWorld.h fireWand): each shot is a projectile behaviour started on
// the wand itself (57, the sun wand's; 58, the gnome wand's) that flies level along the holder's
// facing, homes in on an automatically chosen target and delivers one hit to every fighting object
// it touches. Wand types other than 1 and 2 show nothing and never fire.
#pragma once

#include "combat/KnockbackMover.h"
#include "gameobject/behavior/Behavior.h"
#include "scene/EffectEmitter.h"
#include "world/GOBEffect.h"

struct BodyList;

class ProjectileWand final : public GOBEffect {
public:
    static constexpr s32 kTypeId = 34;
    static constexpr s32 kGroup = 34; // the object manager's group of held wands
    static constexpr u32 kSunWand = 1;
    static constexpr u32 kGnomeWand = 2;
    static constexpr f32 kWristOffset = 0.175f; // along the wrist's side axis
    static constexpr f32 kLifetime = 10.0f;     // the longest flight of a shot, seconds
    static constexpr f32 kHitRadius = 0.5f;
    static constexpr const char* kWristBone = "R_arm_wrist";
    static constexpr const char* kWandEffect = "fx/fx_wand";

    // A new wand in group 34 (unless it is marked for deletion); the record is not read.
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // The holder armed with a wand of the type at its right wrist, the wand linked to the
    // holder's attacker (whose wand attacks fire it). Null when the holder has no body or the
    // factory makes no wand.
    static ProjectileWand* spawn(u32 wandType, fw::GameObjectBase* holder);
    // The object when it is a wand, else null (also for null).
    static ProjectileWand* of(fw::GameObjectBase* object);
    // The shot's effect and behaviour of the wand type; null (and 0) for another type.
    static const char* shotEffectOf(u32 wandType);
    static s32 shotBehaviorOf(u32 wandType);

    ProjectileWand();
    ~ProjectileWand() override; // out of group 34

    const char* getTypeName() const override { return "ProjectileWand"; }
    // At the holder's wrist while the holder is a fighting character; else it stays. A spent wand
    // only waits for its last shot.
    void update(f32 dt) override;
    // One shot of the wand's type. The last charge releases the wand's effect; the spent wand
    // fires no more and deletes itself once that shot has ended. A wand without a holder fires
    // nothing.
    void fire();
    // 57 and 58: the shots; the rest as effect objects make them.
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override;

    u32 wandType = 0;
    WeakObjectRef<fw::GameObjectBase> holder;
    f32 projectileLifetime = kLifetime;
    s32 charges = 0; // shots left; 0 without limit
    f32 hitRadius = kHitRadius;
    bool spent = false; // its last charge is fired

private:
    void deleteOnceShotsEnd();
    // The holder's wrist place (W + kWristOffset along its side axis) and rotation; false without
    // the holder's body.
    static bool wristPlacement(fw::GameObjectBase* holder, Vec3& position, Quat& rotation);
};

// A wand's shot: its effect, its flight (no gravity, level, 6.5 units per second, swept against
// the world), the target chosen at launch and the bodies its last step swept through. It ends on
// a hit, on touching the world or after the wand's projectileLifetime.
class ProjectileBehavior_Base : public GameObjectBehavior {
public:
    static constexpr f32 kSpeed = 6.5f;
    static constexpr f32 kOnTargetAngle = 0.174533f; // 10 degrees
    static constexpr f32 kTurnTime = 3.0f;           // seconds off target to the hardest turn
    static constexpr f32 kTargetRange = 25.0f;

    // The command's string is the effect's name. The shot starts at the wand with the holder's
    // rotation; with an attacker it heads level along the holder's facing and keeps the auto
    // target in range, else it starts still.
    ProjectileBehavior_Base(BehaviorCommand& command, ProjectileWand* wand);
    ~ProjectileBehavior_Base() override; // the overlap list, the effect and the target go

    const char* getName() const override { return "ProjectileBehavior_Base"; }
    void update(f32 elapsed) override;
    // Homing on a living target, then the mover's step.
    virtual void steer(f32 dt);
    // True when the flight must end: the world was touched, or a hit was delivered.
    virtual bool checkHits();

    // The velocity gain of a homing frame after offTarget seconds off target: 0.65 on target,
    // growing to 3.25 after kTurnTime.
    static f32 turnGain(f32 offTarget);

    WeakObjectRef<fw::GameObjectBase> owner; // the wand
    EffectEmitter effect;
    KnockbackMover mover;
    f32 flightTime = 0.0f;
    f32 offTargetTime = 0.0f;
    WeakObjectRef<fw::GameObjectBase> target;
    BodyList* overlapList = nullptr; // owned

private:
    void end(); // the effect released, the behaviour finished
};

class ProjectileBehavior_Sun final : public ProjectileBehavior_Base {
public:
    static constexpr s32 kBehaviorId = 57;
    using ProjectileBehavior_Base::ProjectileBehavior_Base;
    const char* getName() const override { return "ProjectileBehavior_Sun"; }
};

class WandBehavior_Gnome final : public ProjectileBehavior_Base {
public:
    static constexpr s32 kBehaviorId = 58;
    using ProjectileBehavior_Base::ProjectileBehavior_Base;
    const char* getName() const override { return "WandBehavior_Gnome"; }
};

namespace wandHooks {
// The attack code's wand shot (combat/CombatWorld.h fireWand): fires a wand, nothing for another
// object.
void fireWand(fw::GameObjectBase* wand);
} // namespace wandHooks
