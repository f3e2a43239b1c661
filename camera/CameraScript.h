// The camera's script functions: "cSetCameraData" (the platformer camera's tuning record) and
// "zuvoCam_3Platformer_ExecBeh" (one camera command named by its "classType").
#pragma once

#include "core/Types.h"

struct lua_State;
namespace fw {
class GameObjectBase;
}

// Registers both as globals of the script state.
void registerCameraLuaFunctions(lua_State* L);

// The application's current camera, which the command-starting camera commands start their
// behaviours on. The game's start-up installs it; without it (or without a camera) those commands
// do nothing.
using CurrentCameraQuery = fw::GameObjectBase* (*)();
void setCurrentCameraQuery(CurrentCameraQuery query);
CurrentCameraQuery currentCameraQuery();
