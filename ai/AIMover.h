// The steering part of the moving attack commands: brings its character to a goal point and turns
// it toward a face point. It steers the combat control straight at the goal and, after
// "timeBetweenNavigations" seconds of that, starts the navigate-to-target behaviour (45), which
// follows the navigation mesh to this mover's goal; while that runs it watches for a wall ahead
// that the mesh shows can be passed and then steers directly again.
#pragma once

#include "ai/NavBehaviors.h"
#include "core/Types.h"
#include "core/Vector.h"

class AIBrain;
class Combat;

class AIMover : public NavGoalSource {
public:
    AIMover(AIBrain& brain, f32 speedFactor);
    ~AIMover() override; // ends a navigation it started

    // One step while active; nothing while inactive.
    virtual void update(f32 dt);
    Vec3 goal() const override { return goal_; }
    virtual Vec3 facePoint() const { return facePoint_; }
    virtual void activate();
    virtual void deactivate();
    virtual bool isActive() const { return active; }
    virtual bool isArrived() const { return arrived; }
    virtual bool isFacing() const { return facing; }
    // Arrived, facing and inside the leash.
    virtual bool isDone() const { return arrived && facing && !outsideLeash; }
    virtual void clearArrival() { arrived = facing = false; }
    virtual void updateGoal() = 0;
    // The target position of the brain's active command, when one is active.
    virtual void updateFacePoint();
    virtual void checkArrival() = 0;
    // Facing: the owner's forward direction within 5 degrees of the face point, in x and y.
    virtual void checkFacing();
    // Ends the navigate-to-target behaviour this mover started.
    virtual void stopNavigation();

    // The commands' two ways of driving the mover for a frame: activate and update (chasing),
    // or deactivate and update (holding still; the update then does nothing).
    void chase(f32 dt);
    void holdStill(f32 dt);

    Combat& owner() const;

    bool active = false;
    bool navigating = false;
    bool arrived = false;
    bool facing = false;
    bool outsideLeash = false;
    bool directMode = false;
    f32 speedFactor;
    AIBrain* brain; // the owning command's brain; its owner is the character moved
    f32 navTimer = 0.0f;
    Vec3 goal_ = {0.0f, 0.0f, 0.0f};
    Vec3 facePoint_ = {0.0f, 0.0f, 0.0f};
};

// Goes to the target position of the brain's active command; arrived within 0.1 in x and y.
class AITargetMover : public AIMover {
public:
    using AIMover::AIMover;
    void updateGoal() override;
    void checkArrival() override;
};

// Goes to an attack slot round its target; arrived within 0.5 of the slot's own point.
class AISlotMover final : public AIMover {
public:
    using AIMover::AIMover;
    void updateGoal() override;
    void checkArrival() override;

    Vec3 slotPoint = {0.0f, 0.0f, 0.0f};
};
