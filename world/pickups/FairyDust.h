// Fairy dust, the player's magic: small glowing motes (OBJFairyDust, type 21 "FairyDust") that
// defeated enemies, broken props and the pickup commands spill. Each hops out, bounces, rises a
// little and hovers; once it is 0.6 s old and the player comes within the attraction radius it
// flies into the player, adds its worth (times the player's fairy-dust multiplier) to the
// player's meters, plays the collect sound and flashes a burst on the player. Uncollected motes
// fade after 6.0 to 7.5 s. At most kLiveMoteCapacity motes live: a spill beyond it evicts the
// oldest. The two mote sounds each start at most one voice per repeat interval.
#pragma once

#include "core/Quat.h"
#include "core/Vector.h"
#include "gameobject/ParameterBlock.h"
#include "gameobject/behavior/Behavior.h"
#include "scene/EffectEmitter.h"
#include "world/pickups/GOBPickup.h"

constexpr s32 kLiveMoteCapacity = 24;

// Mote kinds (any other kind behaves as the plain one, its value handed to the effect).
constexpr s32 kMotePlain = 0;  // worth 1.0
constexpr s32 kMoteValued = 1; // worth the spawn's amount
constexpr s32 kMotePester = 2; // the pester fairy: never fades, worth 100.0

class OBJFairyDust : public GOBPickup {
public:
    static constexpr s32 kTypeId = 21;
    static constexpr s32 kPesterTypeId = 22;
    static constexpr s32 kBehaviorDust = 52;
    static constexpr s32 kBehaviorPester = 53;
    static constexpr s32 kDrawGroup = 7;
    static constexpr s32 kDustStartValue = 24;
    static constexpr s32 kBurstStartValue = 5;

    // A bare mote for FairyDust::spawn; the record is not read.
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    OBJFairyDust();
    ~OBJFairyDust() override; // both effects released

    const char* getTypeName() const override { return "OBJFairyDust"; }
    // The clocks and effect parameters; a finished mote deletes itself once its burst is over.
    void update(f32 dt) override;
    // 52: the mote's behaviour, 53: the pester fairy's; the rest as a game object makes them.
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override;
    OBJFairyDust* asFairyDust() override { return this; }

    ParameterBlock effectParams; // 0: the kind, 1: 1.0 once the mote is 0.5 s old
    f32 kindValue = 0.0f;
    f32 age = 0.0f;      // seconds since creation
    f32 lifetime = 0.0f; // seconds until the mote fades; 0: never
    f32 amount = 0.0f;
    f32 burstTimer = 0.0f; // counts down; 1.0 at collection, the burst follows the player above 0
    Vec3 lastPlayerPos = {0.0f, 0.0f, 0.0f};
    EffectEmitter dustEffect;
    EffectEmitter burstEffect;
    u8 expiring = 0; // finished: deleted once burstTimer is below 0
    u8 evicted = 0;  // the limit chose it: it finishes at its next step
};

// The mote's behaviour (52, "behaviorFairyDust"): bounce, hover, home in, collect, fade.
class FairyDustBehavior : public BehaviorBase {
public:
    static constexpr f32 kReachedSquared = 0.0225f;
    static constexpr f32 kAttractAge = 0.6f; // seconds before a mote fades or homes

    FairyDustBehavior(BehaviorCommand& command, OBJFairyDust& mote);
    const char* getCategory() const override { return "TemplatePickupBehavior"; }
    void update(f32 dt) override;
    bool isTargetGone() const override { return owner.isTargetGone(); }

    // The mote is within 0.15 of where the player last stood.
    virtual bool reachedTarget() const;
    // The player is within the attraction radius (the pester fairy: within 1.0).
    virtual bool playerInRange() const;

    // The mote's expiring set, its effect released, this behaviour finished.
    void finishMote();
    // The collection at lastPlayerPos: the worth into the player's meters, the sound, the burst.
    void collect();

    WeakObjectRef<OBJFairyDust> owner;
    f32 sinceStart = 0.0f; // seconds since the behaviour started
    f32 speed = 0.0f;      // homing speed factor
    u8 homing = 0;
    Vec3 lastStep = {0.0f, 0.0f, 0.0f};
    f32 startDistance = 0.0f;
    u32 phase = 0; // hover: 0 bouncing, 1 rising, 2 settling

private:
    void hover(OBJFairyDust& mote);
};

namespace FairyDust {

constexpr f32 kCollectSoundInterval = 0.05f;
constexpr f32 kSpillSoundInterval = 0.15f;

// One mote of the kind thrown out at the place, its behaviour started and the limit enforced;
// null, nothing left behind, when the factory makes no object.
OBJFairyDust* spawn(const Vec3& position, const Quat& rotation, zym::Cell* cell, s32 kind, f32 amount);
// The same on an existing mote (behaviour 53 for kind 2).
void setup(OBJFairyDust& mote, const Vec3& position, const Quat& rotation, zym::Cell* cell, s32 kind,
           f32 amount);
// A fighter's spill: count plain motes of worth 1.0 (spread and critical change nothing of a mote).
void spawnSpill(const Vec3& position, const Quat& rotation, zym::Cell* cell, s32 count, f32 spread,
                bool critical);
void playOut(const Vec3& position); // "sounds/fairydust_out", the spill sound
void playIn(const Vec3& position);  // "sounds/fairydust_in", the collect sound
// Both repeat guards down by dt, not below 0; once a frame.
void updateSoundCooldowns(f32 dt);
void resetSoundCooldowns();
// The repeat guards: [0] the collect sound, [1] the spill sound (seconds).
f32* soundCooldowns();

} // namespace FairyDust

// A draw of the run-time generator: a + r (b - a) / 32767 without symmetric; with it a value of
// [-|b|, -|a|] or [|a|, |b|].
f32 randomSpread(bool symmetric, f32 a, f32 b);
