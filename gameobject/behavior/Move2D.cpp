/*
 * Walks a character to a goal on the horizontal plane. The base update measures the squared
 * distance, shortens the goal once if an obstacle is in the way, tests for arrival, and otherwise
 * calls the subclass's moveStep. It then stores the distance and position that the next arrival
 * test compares with, so this order matters. MoveToPoint2D steers straight at the goal, while
 * MoveFaceTarget2D picks between forward, backward and side steps by where the target lies.
 */
#include "gameobject/behavior/Move2D.h"

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "control/ZUvoBipedControl.h"
#include "gameobject/ZUvoGameObject.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/IdleBehaviors.h"
#include "scene/SceneContext.h"
#include "scene/Thing.h"

#include <cmath>

namespace {

constexpr s32 kInterfaceBipedControl = 6;
// The sweep's second radius and collision filter, and the room the walker keeps before an
// obstacle beyond its own radius.
constexpr f32 kSweepHalfHeight = 0.5f;
constexpr u32 kSweepFilter = 16;
constexpr f32 kObstacleClearance = 0.5f;
// The side-step threshold of a character without a species: the cosine of 45 degrees.
constexpr f32 kDefaultStrafeCos = 0.70710678f;

[[maybe_unused]] const fw::RTTI* const registered[] = {
    &Move2DBase::classRecord(),
    &MoveToPoint2D::classRecord(),
    &MoveFaceTarget2D::classRecord(),
};

Vec3 positionOf(const fw::GameObjectBase& object)
{
    Vec3 at{};
    object.getPosition(at);
    return at;
}

f32 strafeThresholdOf(const fw::GameObjectBase& object)
{
    const ZUvoCritter* character = object.getCritter();
    return character && character->species ? character->species->strafeCos : kDefaultStrafeCos;
}

} // namespace

Move2DBase::Move2DBase(zuvo::ZUvoGameObject* owner, BehaviorCommand& command)
    : ZUvoGameObjectBehavior(command, owner)
{
    f32 vector[3];
    // The height of the given vector is dropped: the goal is a point on the plane.
    if (command.readVector(vector))
        goal = {vector[0], vector[1], 0.0f};
    command.readFloat(speed);
    command.readFloat(spareNumber);
}

const fw::RTTI& Move2DBase::classRecord()
{
    static const fw::RTTI record("Move2DBase", "zuvo::ZUvoGameObjectBehavior");
    return record;
}

// Null when the owner has gone or answers no interface 6; both moveStep methods then end the
// behaviour.
ZUvoBipedControl* Move2DBase::bipedControl() const
{
    fw::GameObjectBase* owner = object.target();
    void* found = nullptr;
    if (!owner || !owner->queryInterface(kInterfaceBipedControl, found))
        return nullptr;
    return static_cast<ZUvoBipedControl*>(found);
}

// Sweeps the character's ellipsoid to the goal at the walker's own height and, on a hit, moves the
// goal to just short of the obstacle. Without a character, a collision tree or a hit the goal
// stays as it was. The caller must have checked the owner.
void Move2DBase::pullGoalBack(const Vec3& position)
{
    fw::GameObjectBase* owner = object.target();
    ZUvoCritter* character = owner->getCritter();
    const SceneContext* scene = sceneContext();
    if (!character || !scene || !scene->collisionTree)
        return;
    const f32 radius = owner->radius();
    zym::SweepHit hit{};
    const Vec3 to{goal.x, goal.y, position.z};
    if (!zym::sweepEllipsoid(*scene->collisionTree, position, character, {}, to, radius, kSweepHalfHeight,
                             kSweepFilter, 0, hit))
        return;
    Vec3 reach{hit.point.x - position.x, hit.point.y - position.y, 0.0f};
    const f32 length = std::sqrt(reach.x * reach.x + reach.y * reach.y);
    // With radius 0.5 and a hit 5 units away the factor is (5 - 0.5 - 0.5) / 5 = 0.8, so the goal
    // lies 4 units out. A hit at the walker's own position would divide by zero and is left
    // unscaled.
    if (length != 0.0f)
        reach = reach * ((length - radius - kObstacleClearance) / length);
    goal.x = position.x + reach.x;
    goal.y = position.y + reach.y;
}

void Move2DBase::update(f32)
{
    fw::GameObjectBase* owner = object.target();
    if (!owner) {
        finish();
        return;
    }
    const Vec3 position = positionOf(*owner);
    const f32 dx = goal.x - position.x;
    const f32 dy = goal.y - position.y;
    squaredDistance = dx * dx + dy * dy + goal.z * goal.z;
    if (firstStepPending) {
        firstStepPending = false;
        pullGoalBack(position);
        goal.z = 0.0f;
        lastPosition = position;
        // Making both distances equal keeps the first update from counting as an arrival, because
        // hasArrived needs a growing distance.
        lastSquaredDistance = squaredDistance;
    }
    if (hasArrived()) {
        if (ZUvoCritterControl* control = characterControlOf(object.target()))
            control->setSpeedNow(0.0f, false);
        finish();
        return;
    }
    moveStep();
    lastSquaredDistance = squaredDistance;
    // The owner is fetched again because the step just run may have cost the object its life.
    if (fw::GameObjectBase* still = object.target())
        lastPosition = positionOf(*still);
}

// Arrival means having passed the goal: the distance has begun to grow while the walker is still
// close. The limit is the last movement squared plus the radius squared, so a fast step that
// overshoots still counts. With a movement of 0.3 and radius 0.5 it is 0.09 + 0.25 = 0.34. A true
// result also advances the owner's path cursor, so this must not be called just to look.
bool Move2DBase::hasArrived()
{
    if (!(squaredDistance > lastSquaredDistance))
        return false;
    fw::GameObjectBase* owner = object.target();
    if (!owner)
        return false;
    const f32 radius = owner->radius();
    const Vec3 position = positionOf(*owner);
    const f32 mx = position.x - lastPosition.x;
    const f32 my = position.y - lastPosition.y;
    if (!(squaredDistance < mx * mx + my * my + radius * radius))
        return false;
    if (owner->path)
        owner->path->cursor = static_cast<s16>(owner->path->cursor + 1);
    return true;
}

PooledBehaviorFactory<MoveToPoint2D> MoveToPoint2D::pool("MoveToPoint2D", 4);

const fw::RTTI& MoveToPoint2D::classRecord()
{
    static const fw::RTTI record("MoveToPoint2D", "Move2DBase");
    return record;
}

void MoveToPoint2D::moveStep()
{
    ZUvoBipedControl* control = bipedControl();
    if (!control) {
        finish();
        return;
    }
    // The sign of the speed picks the steering and is passed on unchanged: at -1 the control is
    // steered away from the goal and still given -1.
    if (speed >= 0.0f)
        control->moveToward(goal);
    else
        control->moveAwayFrom(goal);
    control->setMoveSpeed(speed, false);
}

PooledBehaviorFactory<MoveFaceTarget2D> MoveFaceTarget2D::pool("MoveFaceTarget2D", 4);

const fw::RTTI& MoveFaceTarget2D::classRecord()
{
    static const fw::RTTI record("MoveFaceTarget2D", "Move2DBase");
    return record;
}

// Compares the direction to the goal with the direction to the target and moves so that the
// character can keep facing the target.
void MoveFaceTarget2D::moveStep()
{
    // After a change of mode sets the countdown to N, the next N - 1 updates return here and the
    // control keeps its last orders, which stops the walker flickering between modes near a
    // threshold. While the mode stays the same, each update chooses anew.
    if (--countdown > 0)
        return;
    ZUvoBipedControl* control = bipedControl();
    zuvo::ZUvoGameObject* owner = zuvoObject.target();
    fw::GameObjectBase* target = owner ? owner->target.target() : nullptr;
    if (!control || !target) {
        finish();
        return;
    }
    const Vec3 position = positionOf(*owner);
    Vec3 g = vec3Normalized(goal - position);
    g.z = 0.0f;
    Vec3 f = vec3Normalized(positionOf(*target) - position);
    f.z = 0.0f;
    // These are the goal direction turned a quarter each way: (1, 0) gives left (0, 1) and right
    // (0, -1).
    const Vec3 left{-g.y, g.x, 0.0f};
    const Vec3 right{g.y, -g.x, 0.0f};
    const f32 threshold = strafeThresholdOf(*owner);
    int chosen = kBackward;
    // At the default threshold of 0.707, a target 90 degrees left of the goal direction gives 1
    // and a side step. At 30 degrees the left product is only 0.5 and the goal product 0.87, so
    // the walk is forward. At 150 degrees the goal product is -0.87, so it is backward.
    if (vec3Dot(left, f) > threshold) {
        chosen = kSideStepLeft;
        control->setMoveDirection(left);
        control->strafe(speed);
    } else if (vec3Dot(right, f) > threshold) {
        chosen = kSideStepRight;
        control->setMoveDirection(right);
        control->strafe(-speed);
    } else if (vec3Dot(g, f) >= 0.0f) {
        chosen = kForward;
        control->setMoveDirection(g);
        control->setMoveSpeed(speed, false);
    } else {
        control->moveAwayFrom(goal);
        control->setMoveSpeed(-speed, false);
    }
    // Only a change of mode starts the hold; repeating the same mode leaves the countdown run out.
    if (chosen != mode)
        countdown = kModeHold;
    mode = chosen;
}
