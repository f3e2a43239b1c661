/*
 * Resolves a route text to a marker group and a starting index, then walks the owner from marker
 * to marker through child behaviours. The constructor settles the group, the direction and the
 * first index. Each update then checks that the route still holds, runs the function left by the
 * marker just walked to, starts the walk to the current marker and moves the index on. The index
 * and the pending function name carry the state from one update to the next.
 */
#include "gameobject/behavior/FollowMarkerRoute.h"

#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/MoveToPoint.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptState.h"

#include <algorithm>

PooledBehaviorFactory<BEHFollow_Marker_Group> BEHFollow_Marker_Group::pool("BEHFollow_Marker_Group", 6);

BEHFollow_Marker_Group::BEHFollow_Marker_Group(fw::GameObjectBase* owner, BehaviorCommand& command)
    : ObjectBehavior(command, owner)
{
    std::string route;
    if (!command.readString(route)) {
        finish();
        return;
    }
    MarkerManager& markers = MarkerManager::instance();
    bool namedStart = false;
    // The whole text is tried as a group name first, so a group whose own name contains a dot wins
    // over a marker reading.
    if (MarkerGroup* named = markers.findGroupByName(route.c_str())) {
        group.set(named);
    } else if (markers.isActive()) {
        // "group.7": the group holding marker 7, from marker 7's place in it.
        const Marker* start = markers.findByQualifiedName(route.c_str());
        MarkerGroup* holder = start ? markers.findGroupOfMarker(start) : nullptr;
        if (holder) {
            group.set(holder);
            const auto at = std::find(holder->ids.begin(), holder->ids.end(), start->id);
            index = s32(at - holder->ids.begin());
            namedStart = true;
        }
    }
    command.readBool(forward);
    command.readFloat(speed);
    // A backward walk begins at the last marker: 5 ids give index 4. An empty group gives 0, which
    // update rejects. A start marker named by the caller is kept even when its place is 0.
    if (!forward && !namedStart && index == 0 && group.target())
        index = std::max(s32(group.target()->ids.size()) - 1, 0);
}

void BEHFollow_Marker_Group::update(f32)
{
    fw::GameObjectBase* owner = object.target();
    const MarkerGroup* route = group.target();
    // This test comes before the pending function is run, so with 3 markers the fourth update ends
    // here at index 3. A backward walk ends at -1.
    if (!owner || !route || index < 0 || index >= s32(route->ids.size())) {
        finish();
        return;
    }
    const Marker* marker = MarkerManager::instance().findById(route->ids[std::size_t(index)]);
    if (!marker) {
        finish();
        return;
    }
    if (!pendingArrive.empty()) {
        runLevelScript(g_luaState, pendingArrive.c_str());
        pendingArrive.clear();
    }
    const Vec3 position = marker->getPosition();
    const f32 point[3] = {position.x, position.y, position.z};
    BehaviorCommand command(MoveToPoint::kBehaviorId, nullptr, 1);
    command.addVector(point);
    command.addFloat(speed);
    // Without a walk nothing would carry the object on: the route ends here.
    if (!startChild(command, walk, true)) {
        finish();
        return;
    }
    // The index already names the following marker while the walk to this one runs; pendingArrive
    // therefore has to remember this marker's function.
    index += forward ? 1 : -1;
    const char* arrive = marker->getString("onArrive", "");
    pendingArrive = arrive ? arrive : "";
}
