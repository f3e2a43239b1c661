/*
 * Looks a path up by name once, then starts one child walk per update, each to the next control
 * point. The stored name serves to check, before each point, that the registry still gives the
 * same path.
 */
#include "gameobject/behavior/FollowPathOnce.h"

#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/MoveToPoint.h"
#include "render/AIPath.h"

#include <string>

PooledBehaviorFactory<FollowPathOnce> FollowPathOnce::pool("FollowPathOnce", 4);

FollowPathOnce::FollowPathOnce(fw::GameObjectBase* owner, BehaviorCommand& command)
    : ObjectBehavior(command, owner)
{
    path = nullptr;
    nextIndex = 0;
    std::string name;
    if (command.readString(name)) {
        pathName.assign(name.c_str());
        path = AIPath::findPath(pathName.c_str());
    }
    if (!path)
        finish();
}

void FollowPathOnce::update(f32)
{
    // A path of 3 points starts three walks and ends on the fourth update; an empty path ends on
    // the first.
    if (!object.target() || !path || AIPath::findPath(pathName.c_str()) != path ||
        nextIndex >= path->pointCount()) {
        finish();
        return;
    }
    Vec3 point;
    path->controlPoint(nextIndex, point);
    BehaviorCommand command(MoveToPoint::kBehaviorId, nullptr, 1);
    const f32 values[3] = {point.x, point.y, point.z};
    command.addVector(values);
    WeakObjectRef<BehaviorBase> child;
    if (!startChild(command, child, false)) {
        finish();
        return;
    }
    ++nextIndex;
}
