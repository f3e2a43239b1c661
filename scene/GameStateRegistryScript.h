// The script global "gamestate": gamestate.door reads the game-state variable "door" (creating it
// at 0 when it is new) and gamestate.door = 1 sets it and tells its listeners, so a script drives
// every node graph that watches the variable.
#pragma once

struct lua_State;

void registerGamestateTable(lua_State* L);
int gamestateIndex(lua_State* L);
int gamestateNewIndex(lua_State* L);
