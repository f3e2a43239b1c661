// The pester fairy (type 22, "PesterFairy" and "pester_fairy"): a fairy-dust mote of kind 2 that
// designers place. It never fades; within five units of the player it darts away, a little to one
// side or the other, otherwise it drifts around where it started; it always faces the player, and
// within one unit it flies into the player like any mote, worth 100 units of dust.
#pragma once

#include "core/Tween.h"
#include "world/pickups/FairyDust.h"

// The pester fairy's behaviour (53, "behaviorPesterFairy"): the mote's step, then the flight.
class PesterFairyBehavior : public FairyDustBehavior {
public:
    static constexpr f32 kFleeDistanceSquared = 25.0f;
    static constexpr f32 kFleeSpeed = 3.8f; // at the player; 0 at five units
    static constexpr f32 kCatchSquared = 1.0f;
    static constexpr f32 kHomeReachSquared = 9.0f;

    PesterFairyBehavior(BehaviorCommand& command, OBJFairyDust& mote);
    void update(f32 dt) override;
    bool playerInRange() const override; // within 1.0 of the player

    VecTween velocityTween;
    Vec3 home = {0.0f, 0.0f, 0.0f}; // the fairy's position at its first step
    f32 wanderTimer = 0.0f;         // seconds since the last change of direction
    u8 started = 0;

private:
    // The ground point up to 2 units below the fairy (2 units below without a hit).
    Vec3 groundBelow(const Vec3& at) const;
};

namespace PesterFairy {
// The create function of type 22: a kind 2 mote at the record's place, "fx/fx_pester_fairy"
// playing; null record: none.
fw::GameObjectBase* create(const fw::GameObjectInitData* record);
} // namespace PesterFairy
