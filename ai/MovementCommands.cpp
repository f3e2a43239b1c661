/*
 * Turns script parameters into walks: a command starts a walking behaviour on its character and
 * then checks on each update whether it still runs. readParams looks up the marker or route and
 * resets the progress that update works from. A point command makes one such walk. A patrol chains
 * them, with walkOn starting a leg and advance choosing the next index while that leg is still
 * being walked. The level can take markers and groups away, so their references are tested again
 * before use.
 */
#include "ai/MovementCommands.h"

#include "ai/NavBehaviors.h"
#include "ai/stats/AIStats.h"
#include "combat/Combat.h"
#include "core/Log.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/MoveToPoint.h"
#include "script/LevelScriptManager.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"

#include <algorithm>

namespace {

std::string textOrEmpty(const char* text)
{
    return text ? text : "";
}

void runArriveScript(const std::string& name)
{
    if (!name.empty())
        runLevelScript(g_luaState, name.c_str());
}

// A speed scale of 1.5 and a moveSpeed of 2 give 3. The scale is read when a walk starts, so a
// later change shows from the next walk on.
f32 walkSpeed(const Combat& character, f32 moveSpeed)
{
    return character.aiStats.speedScale.get() * moveSpeed;
}

} // namespace

namespace aiCommands {

void startWalk(Combat& character, s32 behaviorId, const Vec3& point, f32 speed)
{
    BehaviorCommand command(behaviorId, nullptr, 1);
    const f32 values[3] = {point.x, point.y, point.z};
    command.addVector(values);
    command.addFloat(speed);
    // The qualified name calls ComplexObject's own version, bypassing any override in Combat.
    character.ComplexObject::startBehavior(command);
}

} // namespace aiCommands

// ---- to a point ----

AIPointCommand::AIPointCommand(AIBrain& brain, s32 walkBehavior, bool stopsWalk)
    : AICommand(brain), walkBehavior(walkBehavior), stopsWalk(stopsWalk)
{}

AICommand_Go_To_Point::AICommand_Go_To_Point(AIBrain& brain)
    : AIPointCommand(brain, MoveToPoint::kBehaviorId, true)
{}

AICommand_Navigate_To_Point::AICommand_Navigate_To_Point(AIBrain& brain)
    : AIPointCommand(brain, navToPointBrolk3::kBehaviorId, false)
{}

void AIPointCommand::readParams(const LuaRef& table)
{
    AICommand::readParams(table);
    const char* location = table.getString("location", nullptr);
    marker.set(MarkerManager::instance().findByQualifiedName(location));
    moveSpeed = table.getFloat("moveSpeed", 1.0f);
    onArrive = textOrEmpty(table.getString("onArrive", nullptr));
    moveState = MOVE_NOT_STARTED;
    if (!marker.target())
        logPrintf("AI command %d: location \"%s\" finds no marker; the command stays idle\n", getType(),
                  location ? location : "");
}

void AIPointCommand::stop()
{
    running = false;
    owner().stopMovement();
}

void AIPointCommand::update(f32)
{
    const Marker* goal = marker.target();
    // Without a marker nothing below runs, so the home point stays where it was as well.
    if (!goal)
        return;
    Combat& character = owner();
    switch (moveState) {
    case MOVE_NOT_STARTED:
        // Ends an earlier walk of the same behaviour first; otherwise the check for its end could
        // be answered by the old walk.
        if (stopsWalk && character.runsBehavior(MoveToPoint::kBehaviorId))
            character.stopMovement();
        aiCommands::startWalk(character, walkBehavior, goal->getPosition(), walkSpeed(character, moveSpeed));
        moveState = MOVE_MOVING;
        break;
    case MOVE_MOVING:
        // Arrival means that the behaviour no longer runs; no distance is measured. The state
        // moves on with it, so the script runs only once.
        if (!character.runsBehavior(walkBehavior)) {
            moveState = MOVE_ARRIVED;
            runArriveScript(onArrive);
        }
        break;
    default:
        break;
    }
    character.homePoint = character.position();
}

// ---- patrol ----

void AICommand_Patrol::readParams(const LuaRef& table)
{
    AICommand::readParams(table);
    const char* routeStart = table.getString("routeStart", nullptr);
    forwardOnRoute = table.getBool("forwardOnRoute", true);
    moveSpeed = table.getFloat("moveSpeed", 1.0f);
    onArrive = textOrEmpty(table.getString("onArrive", nullptr));
    loop = table.getBool("loop", true);

    MarkerManager& markers = MarkerManager::instance();
    route.set(markers.findGroupByName(routeStart));
    index = 0;
    lastMarker.reset();
    if (!route.target() && markers.isActive()) {
        // "route.7": the group holding marker 7, from marker 7's place in it.
        if (const Marker* start = markers.findByQualifiedName(routeStart)) {
            MarkerGroup* holder = markers.findGroupOfMarker(start);
            route.set(holder);
            if (holder) {
                const auto at = std::find(holder->ids.begin(), holder->ids.end(), start->id);
                // With the ids 5, 7 and 9, "route.7" starts at index 1.
                index = at == holder->ids.end() ? 0 : s32(at - holder->ids.begin());
            }
        }
    }
    const MarkerGroup* found = route.target();
    // An empty group counts as done from the start, so walkOn is not called for it.
    patrolState = found && !found->ids.empty() ? PATROL_NOT_STARTED : PATROL_DONE;
    if (!found)
        logPrintf("AI command 4: route \"%s\" finds no marker group; the patrol stays idle\n",
                  routeStart ? routeStart : "");
    else if (found->ids.empty())
        logPrintf("AI command 4: route \"%s\" has no markers; the patrol stays idle\n", found->name.c_str());
}

void AICommand_Patrol::stop()
{
    running = false;
    owner().stopMovement();
}

void AICommand_Patrol::update(f32)
{
    Combat& character = owner();
    // While a leg is being walked the patrol state waits; only the home point below is updated.
    if (!character.runsBehavior(MoveToPoint::kBehaviorId)) {
        switch (patrolState) {
        case PATROL_NOT_STARTED:
            // Set before walkOn, which may change the state to done or finished. Setting it
            // afterwards would overwrite that and keep the patrol going.
            patrolState = PATROL_WALKING;
            walkOn();
            break;
        case PATROL_WALKING:
            // lastMarker is the marker of the leg that has just ended, as index already points to
            // the next one. Its script has to run before walkOn replaces it.
            if (const Marker* reached = lastMarker.target())
                runArriveScript(textOrEmpty(reached->getString("onArrive", "")));
            walkOn();
            break;
        case PATROL_ROUTE_FINISHED:
            // The state was set when the last leg began, but this case is reached only once that
            // walk has ended.
            runArriveScript(onArrive);
            patrolState = PATROL_DONE;
            break;
        default:
            break;
        }
    }
    character.homePoint = character.position();
}

void AICommand_Patrol::walkOn()
{
    const MarkerGroup* walked = route.target();
    // The group is looked up for each leg, and the index is tested against its present size in
    // case it has changed.
    const bool inRoute = walked && index >= 0 && index < s32(walked->ids.size());
    const s32 id = inRoute ? walked->ids[std::size_t(index)] : 0;
    Marker* marker = inRoute ? MarkerManager::instance().findById(id) : nullptr;
    if (!marker) {
        // The group went away with its level, or names a marker that is not there.
        if (walked)
            logPrintf("AI command 4: route \"%s\" names marker %d, which does not exist; the patrol ends\n",
                      walked->name.c_str(), id);
        else
            logPrintf("AI command 4: the route is gone; the patrol ends\n");
        patrolState = PATROL_DONE;
        return;
    }
    Combat& character = owner();
    aiCommands::startWalk(character, MoveToPoint::kBehaviorId, marker->getPosition(),
                          walkSpeed(character, moveSpeed));
    lastMarker.set(marker);
    advance();
}

// Needs a live, non-empty route, which walkOn has made sure of by finding a marker in it. Forward
// over three markers without a loop, the index goes 0, 1, 2, and the third call sets the finished
// state instead of moving on. Backward from 2 it goes 2, 1, 0 and then finishes, or returns to 2
// in a loop.
void AICommand_Patrol::advance()
{
    const s32 last = s32(route.target()->ids.size()) - 1;
    if (forwardOnRoute) {
        if (index < last)
            ++index;
        else if (loop)
            index = 0;
        else
            patrolState = PATROL_ROUTE_FINISHED;
    } else if (index == 0) {
        if (loop)
            index = last;
        else
            patrolState = PATROL_ROUTE_FINISHED;
    } else {
        --index;
    }
}

namespace aiCommands {

AICommand* makeGoToPoint(const LuaRef& table, AIBrain& brain)
{
    return makeCommand<AICommand_Go_To_Point>(table, brain);
}

AICommand* makeNavigateToPoint(const LuaRef& table, AIBrain& brain)
{
    return makeCommand<AICommand_Navigate_To_Point>(table, brain);
}

AICommand* makePatrol(const LuaRef& table, AIBrain& brain)
{
    return makeCommand<AICommand_Patrol>(table, brain);
}

} // namespace aiCommands
