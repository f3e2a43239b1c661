/*
 * Steers a character towards a fixed point, update by update. The constructor reads the point and
 * keeps the level offset from the start to it; each update multiplies that offset with what is
 * left of the way, and the sign of the result decides between walking on and ending. Owner and
 * control are looked up again on every update, so the behaviour ends when either is gone.
 */
#include "gameobject/behavior/MoveToPoint.h"

#include "body/ZUvoCritterControl.h"
#include "core/Quat.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/PointParams.h"

namespace {

constexpr s32 kInterfaceControl = 2;
// How far ahead the character is aimed once it has arrived, so that it keeps facing the way it
// walked.
constexpr f32 kKeepHeadingDistance = 1000.0f;

} // namespace

PooledBehaviorFactory<MoveToPoint> MoveToPoint::pool("MoveToPoint", 8);

MoveToPoint::MoveToPoint(fw::GameObjectBase* owner, BehaviorCommand& command) : ObjectBehavior(command, owner)
{
    ZUvoCritterControl* steering = control();
    if (!steering) {
        finish();
        return;
    }
    if (!readPointCommand(command, target, speed)) {
        finish();
        return;
    }
    if (!owner->getCritter()) {
        finish();
        return;
    }
    steering->moveToward(target);
    Vec3 position;
    owner->getPosition(position);
    startDirection = {target.x - position.x, target.y - position.y, 0.0f};
}

ZUvoCritterControl* MoveToPoint::control() const
{
    fw::GameObjectBase* owner = object.target();
    void* found = nullptr;
    if (!owner || !owner->queryInterface(kInterfaceControl, found))
        return nullptr;
    return static_cast<ZUvoCritterControl*>(found);
}

void MoveToPoint::update(f32)
{
    fw::GameObjectBase* owner = object.target();
    ZUvoCritterControl* steering = control();
    if (!owner || !owner->getCritter() || !steering) {
        finish();
        return;
    }
    Vec3 position;
    owner->getPosition(position);
    // A dot product in x and y. From (0, 0) to (10, 0), a character at x = 9 gives 1 * 10 = 10 and
    // walks on; at x = 10.5 it gives -5 and has crossed. Sideways drift along the plane does not
    // change the result.
    const f32 ahead = (target.x - position.x) * startDirection.x + (target.y - position.y) * startDirection.y;
    // Not a number counts as not yet across, as 0 does: only a plain negative ends the walk.
    if (!(ahead < 0.0f)) {
        steering->moveToward(target);
        steering->setSpeedNow(speed, false);
        return;
    }
    steering->setSpeedNow(0.0f, false);
    if (owner->path)
        owner->path->cursor = static_cast<s16>(owner->path->cursor + 1);
    Vec3 forward;
    quatAxisY(forward, owner->getOrientation());
    steering->moveToward(position + forward * kKeepHeadingDistance);
    finish();
}
