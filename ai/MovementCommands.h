// The idle-slot commands that walk a character through the level before it has noticed its
// target: straight to a marker (behaviour 12), to a marker over the navigation mesh (behaviour 46),
// or along the markers of a route group. Each can start a level script on arrival, and each update
// moves the character's home point to where it stands, so it fights round where its walk left it.
// A location or route that finds no marker leaves the command idle, with a warning.
#pragma once

#include "ai/AICommand.h"
#include "core/IntrusiveList.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObjTempl.h"

#include <string>

namespace aiCommands {
// Starts the walking behaviour (12 or 46) on the character towards the point at the speed.
void startWalk(Combat& character, s32 behaviorId, const Vec3& point, f32 speed);

// A new command of the class with its parameters read from the table.
template <typename T> AICommand* makeCommand(const LuaRef& table, AIBrain& brain)
{
    auto* command = new T(brain);
    command->readParams(table);
    return command;
}
} // namespace aiCommands

// Types 5 and 12: to one marker, named by the number after the last "." of "location".
class AIPointCommand : public AICommand {
public:
    enum MoveState : s32 {
        MOVE_NOT_STARTED = 0,
        MOVE_MOVING = 1,
        MOVE_ARRIVED = 2,
    };

    // walkBehavior: the behaviour walked with; stopsWalk: whether a running 12 is ended first.
    AIPointCommand(AIBrain& brain, s32 walkBehavior, bool stopsWalk);

    void readParams(const LuaRef& table) override;
    void stop() override;
    void update(f32 dt) override;

    WeakObjectRef<Marker> marker; // the level's; none when the location found none
    f32 moveSpeed = 1.0f;
    std::string onArrive; // a level script; empty: none
    s32 moveState = MOVE_NOT_STARTED;

private:
    s32 walkBehavior;
    bool stopsWalk;
};

class AICommand_Go_To_Point final : public AIPointCommand {
public:
    explicit AICommand_Go_To_Point(AIBrain& brain);
    s32 getType() const override { return AICOMMAND_GO_TO_POINT; }
};

class AICommand_Navigate_To_Point final : public AIPointCommand {
public:
    explicit AICommand_Navigate_To_Point(AIBrain& brain);
    s32 getType() const override { return AICOMMAND_NAVIGATE_TO_POINT; }
};

// Type 4: the markers of the route group "routeStart" one after another (or, for a text naming no
// group, of the group holding the marker numbered after its last ".", from that marker on),
// forward or backward, once or in a loop.
class AICommand_Patrol final : public AICommand {
public:
    enum PatrolState : s32 {
        PATROL_NOT_STARTED = 0,
        PATROL_WALKING = 1,
        PATROL_ROUTE_FINISHED = 2,
        PATROL_DONE = 3, // also when no route was found
    };

    using AICommand::AICommand;

    void readParams(const LuaRef& table) override;
    void stop() override;
    void update(f32 dt) override;
    s32 getType() const override { return AICOMMAND_PATROL; }

    bool forwardOnRoute = true;
    f32 moveSpeed = 1.0f;
    bool loop = true;
    s32 patrolState = PATROL_DONE;
    std::string onArrive; // run once at the end of a route that does not loop; empty: none
    WeakObjectRef<MarkerGroup> route;
    s32 index = 0; // the position in the route of the next marker
    WeakObjectRef<Marker> lastMarker;

private:
    // Starts the walk to the marker at index and moves index on.
    void walkOn();
    void advance();
};
