#include "gameobject/behavior/NavToPoint.h"

#include "ai/navigation/NavMesh.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorSet.h"
#include "gameobject/behavior/MoveToPoint.h"
#include "gameobject/behavior/PointParams.h"
#include "script/LuaRef.h"

NavToPoint::NavToPoint(fw::GameObjectBase* owner, BehaviorCommand& command) : ObjectBehavior(command, owner)
{
    if (!readPointCommand(command, target, speed)) {
        finish();
        return;
    }
    if (!owner || withinReach(*owner) || !owner->computePath(nullptr, target))
        finish();
}

void NavToPoint::readParams(const LuaRef& table)
{
    readPointTable(table, target, speed);
}

bool NavToPoint::withinReach(const fw::GameObjectBase& owner) const
{
    Vec3 position;
    owner.getPosition(position);
    const Vec3 d = target - position;
    return d.x * d.x + d.y * d.y + d.z * d.z < kReachSq;
}

void NavToPoint::update(f32)
{
    fw::GameObjectBase* owner = object.target();
    if (!owner || withinReach(*owner)) {
        finish();
        return;
    }
    NavWaypoint waypoint;
    if (!owner->nextWaypoint(waypoint)) {
        // Once the target is in sight the path has run out, but the last walk is still on its way
        // to the target: ending with that walk lets a script waiting here see the arrival.
        if (!onLastLeg || owner->pathInvalid || !walk.target())
            finish();
        return;
    }
    onLastLeg = owner->path && owner->path->cursor >= owner->path->count();
    // The earlier walk, when it still runs, would count its own crossing on the path as well.
    if (BehaviorBase* earlier = walk.target(); earlier && host)
        host->remove(earlier);
    BehaviorCommand command(MoveToPoint::kBehaviorId, nullptr, 1);
    const f32 point[3] = {waypoint.point.x, waypoint.point.y, waypoint.point.z};
    command.addVector(point);
    command.addFloat(speed);
    // Beside this behaviour, not above it: this one goes on updating while the walk runs.
    walk.set(host ? host->startBehavior(command).target() : nullptr);
}
