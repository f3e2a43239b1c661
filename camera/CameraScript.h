// The camera's script functions: "cSetCameraData" (the platformer camera's tuning record) and
// "zuvoCam_3Platformer_ExecBeh" (one camera command named by its "classType").
#pragma once

struct lua_State;

// Registers both as globals of the script state.
void registerCameraLuaFunctions(lua_State* L);
