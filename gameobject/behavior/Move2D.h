// Behaviours 27 ("MoveToPoint2D") and 28 ("MoveFaceTarget2D"): a character walks to a point on the
// ground through its two-legged control (interface 6), heights left out. On its first update the
// mover sweeps the character toward the goal and, when something stands in the way, pulls the goal
// back to its radius plus 0.5 short of the hit. The walk ends once the character has passed the
// goal by no more than its last step (widened by its radius); a walker that keeps closing in
// without passing keeps walking until it is stopped.
#pragma once

#include "core/RTTI.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class ZUvoBipedControl;

class Move2DBase : public zuvo::ZUvoGameObjectBehavior {
public:
    static constexpr f32 kFarAway = 3.4028235e38f;

    // Values: the goal (a vector), then the speed (a number; 1 without one) and a spare number
    // (5 without one, kept and never used).
    Move2DBase(zuvo::ZUvoGameObject* owner, BehaviorCommand& command);

    const char* getName() const override { return "Move2DBase"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "Move2DBase", child of "zuvo::ZUvoGameObjectBehavior"
    void update(f32 elapsed) override;

    // Counts the arrival on the owner's path when it answers true.
    virtual bool hasArrived();
    // One update's steering while the mover has not arrived.
    virtual void moveStep() = 0;

    Vec3 goal{}; // z always 0
    f32 speed = 1.0f;
    f32 spareNumber = 5.0f;
    Vec3 lastPosition{};
    f32 lastSquaredDistance = kFarAway;
    f32 squaredDistance = 0.0f; // to the goal, in x and y
    bool firstStepPending = true;

protected:
    ZUvoBipedControl* bipedControl() const; // the owner's interface 6; null without one

private:
    // Pulls the goal back in front of what the sweep from position towards it hits.
    void pullGoalBack(const Vec3& position);
};

// Walks toward the goal, or with a negative speed away from it, at the speed.
class MoveToPoint2D final : public Move2DBase {
public:
    static constexpr s32 kBehaviorId = 27;

    using Move2DBase::Move2DBase;

    const char* getName() const override { return "MoveToPoint2D"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "MoveToPoint2D", child of "Move2DBase"
    void moveStep() override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(MoveToPoint2D* instance, std::destroying_delete_t) { pool.destroy(instance); }
    static PooledBehaviorFactory<MoveToPoint2D> pool;
    int poolSlot = -1;
};

// Walks to the goal keeping the owner's target in view: forward while the target is ahead,
// side-stepping while it stands to one side beyond the species' strafe angle, backing away while
// it is behind. A new way of moving holds for the next 29 updates before the choice is made again.
// Without a target the walk ends.
class MoveFaceTarget2D final : public Move2DBase {
public:
    static constexpr s32 kBehaviorId = 28;
    static constexpr int kModeHold = 30;

    enum Mode : int {
        kForward = 0,
        kSideStepRight = 1,
        kBackward = 2,
        kSideStepLeft = 3,
        kNone = 4,
    };

    using Move2DBase::Move2DBase;

    const char* getName() const override { return "MoveFaceTarget2D"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "MoveFaceTarget2D", child of "Move2DBase"
    void moveStep() override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(MoveFaceTarget2D* instance, std::destroying_delete_t)
    {
        pool.destroy(instance);
    }
    static PooledBehaviorFactory<MoveFaceTarget2D> pool;
    int poolSlot = -1;

    int mode = kNone;
    int countdown = 0; // updates left before the way of moving is chosen again
};
