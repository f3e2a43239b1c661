#include "gameobject/behavior/NavToPoint.h"

#include "ai/navigation/NavMesh.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorSet.h"
#include "gameobject/behavior/MoveToPoint.h"
#include "gameobject/behavior/PointParams.h"

PooledBehaviorFactory<navToPoint> navToPoint::pool("NavigateToPoint", 4);

navToPoint::navToPoint(fw::GameObjectBase* owner, BehaviorCommand& command) : ObjectBehavior(command, owner)
{
    if (!readPointCommand(command, target, speed)) {
        finish();
        return;
    }
    if (!owner || withinReach(*owner) || !owner->computePath(nullptr, target))
        finish();
}

namespace {

// Waypoints of one path element are computed the same way each time: equal to the bit.
bool samePoint(const Vec3& a, const Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

bool navToPoint::withinReach(const fw::GameObjectBase& owner) const
{
    Vec3 position;
    owner.getPosition(position);
    const Vec3 d = target - position;
    return d.x * d.x + d.y * d.y + d.z * d.z < kReachSq;
}

void navToPoint::update(f32)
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
        if (!onLastLeg || owner->pathInvalid || !walk.target() || walk.target()->stopped)
            finish();
        return;
    }
    onLastLeg = owner->path && owner->path->cursor >= owner->path->count();
    BehaviorBase* earlier = walk.target();
    if (earlier && earlier->stopped)
        earlier = nullptr;
    // The running walk goes on while it heads for the same waypoint: its crossing moves the path
    // on where sight does not. One heading elsewhere is replaced; beside a new one it would count
    // its own crossing on the path as well.
    if (earlier && samePoint(waypoint.point, walkPoint))
        return;
    if (earlier && host)
        host->remove(earlier);
    walkPoint = waypoint.point;
    BehaviorCommand command(MoveToPoint::kBehaviorId, nullptr, 1);
    const f32 point[3] = {waypoint.point.x, waypoint.point.y, waypoint.point.z};
    command.addVector(point);
    command.addFloat(speed);
    // Beside this behaviour, not above it: this one goes on updating while the walk runs.
    walk.set(host ? host->startBehavior(command).target() : nullptr);
}
