// The navigation behaviours of fighting characters, in layers: 45 follows a target whose point may
// move every frame (over the navigation mesh when the level has one, else straight), 46 walks a
// path planned over the mesh to a fixed point, one waypoint at a time, and 47 walks straight to one
// point, standing still while another character stands in the way. ComplexObject makes them through
// gameobject/NavBehaviorHost.h; navBehaviors::install hands it the makers.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/behavior/Behavior.h"

class BehaviorCommand;
class ComplexObject;
class CombatControl;
class GameObject;

// What behaviour 45 follows: an object that answers its current goal point, read every frame (the
// attack commands' movers). Handed to the behaviour as an object value.
class NavGoalSource : public HandleTarget {
public:
    virtual ~NavGoalSource() = default;
    virtual Vec3 goal() const = 0;
};

// 45 without a navigation mesh: restarts a straight behaviour 47 towards the target's goal point
// every frame until the owner stands within 0.1 of it in x and y.
class navToTarget : public GameObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 45;

    // Values: the target (an object), then the speed (negative: 0; missing: 1).
    navToTarget(BehaviorCommand& command, GameObject* owner);
    const char* getName() const override { return "navToTarget"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "navToTarget", child of "GameObjectBehavior"
    void update(f32 dt) override;

    WeakObjectRef<NavGoalSource> target; // not owned; the behaviour ends once it is gone
    f32 speed = 1.0f;
};

// 45 on a level with a navigation mesh: (re)starts behaviour 46 towards the target's goal point at
// most once a second, sooner when the target falls behind, and only in the owner's turn of the
// fighting characters' ring. A 46 it starts is not its child: Combat::stopMovement ends it.
class navToTargetNavMesh : public GameObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 45;
    static constexpr f32 kReplanSeconds = 1.0f;

    navToTargetNavMesh(BehaviorCommand& command, GameObject* owner);
    const char* getName() const override { return "navToTargetNavMesh"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "navToTargetNavMesh", child of "GameObjectBehavior"
    void update(f32 dt) override;

    WeakObjectRef<NavGoalSource> target; // not owned; the behaviour ends once it is gone
    f32 speed = 1.0f;
    f32 replanTimer = 0.0f; // seconds until the next plan is due

private:
    // Whether a wall lies within 1.5 body radii on the way to the current waypoint.
    bool wayAheadBlocked(const Vec3& position) const;
    void queuePathForDisplay(const Vec3& position, const Vec3& goal) const;
    void plan(const Vec3& goal);
};

// 46: walks the path planned over the mesh at creation to `destination`, starting a behaviour 47
// towards the waypoint every frame in place of the one before; ends within 0.5 of the destination,
// or once no waypoint is left and the last step has ended.
class navToPointBrolk3 : public GameObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 46;

    // Values: the destination (a vector, a locator's name or a scene node), then the speed. Ends at
    // once without a destination, within 0.5 of it or without a path to it.
    navToPointBrolk3(BehaviorCommand& command, GameObject* owner);
    const char* getName() const override { return "navToPointBrolk3"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "navToPointBrolk3", child of "GameObjectBehavior"
    void update(f32 dt) override;

    Vec3 destination{};
    f32 speed = 1.0f;

private:
    bool reached(const Vec3& position) const;
    // The earlier waypoint's behaviour, stopped before the next one starts: each one that passes
    // its point moves the path's cursor.
    WeakObjectRef<BehaviorBase> step;
};

// 47: walks straight to `destination` through the owner's control and ends once past it (its
// direction from the owner turned more than 90 degrees from the first), moving the owner's path
// cursor on by one; stands turned towards it while another character blocks the way.
class MoveToPointAvoidCharacters : public GameObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 47;
    static constexpr s32 kCharacterGroup = 17;

    // Values as for 46. Ends at once without a control, a body or a destination.
    MoveToPointAvoidCharacters(BehaviorCommand& command, GameObject* owner);
    const char* getName() const override { return "MoveToPointAvoidCharacters"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "MoveToPointAvoidCharacters", child of "GameObjectBehavior"
    void update(f32 dt) override;
    // Whether a character (the manager's group 17 but the owner and the player) stands within 5
    // ahead, nearer than the destination and close to the line towards it.
    bool isBlocked() const;

    Vec3 destination{};
    f32 speed = 1.0f;
    Vec3 initialDirection{}; // destination - position at creation, z 0
};

namespace navBehaviors {

// Hands ComplexObject the makers of 45, 46 and 47; the game's start-up calls it.
void install();

} // namespace navBehaviors
