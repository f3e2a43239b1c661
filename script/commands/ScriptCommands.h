// The 105 script commands: globals that level scripts call with one table of named parameters
// (the pickups with positional arguments), installed by three registrars in a fixed order. The
// bodies live with the families they drive (script/commands/*Commands).
#pragma once

#include "core/Types.h"

struct lua_State;
using lua_CFunction = int (*)(lua_State* L);

enum ScriptCommandRegistrar : u8 {
    COMMANDS_LEVEL_SCRIPT, // registerLevelScriptCommands: the 15 "LuaCommand_" handlers
    COMMANDS_PICKUP,       // registerPickupCommands: the 22 "cPickup_" commands
    COMMANDS_GAME,         // registerGameScriptCommands: the 68 game commands
};

enum ScriptCommandArguments : u8 {
    ARGUMENTS_TABLE,      // one table of named parameters
    ARGUMENTS_POSITIONAL, // the pickups' positional arguments, no result
    ARGUMENTS_VERIFY,     // positional arguments, one boolean result
};

struct ScriptCommandInfo {
    const char* name;       // the global
    lua_CFunction function;
    ScriptCommandRegistrar registrar;
    ScriptCommandArguments arguments;
    const char* firstParameter; // the parameter read first (decides); null when none is read
};

constexpr int kScriptCommandCount = 105;

// In registration order: the level handlers, the pickups, the game commands.
const ScriptCommandInfo* scriptCommandTable();
const ScriptCommandInfo* findScriptCommand(const char* name);

// Each sets one global per command of its registrar, in the table's order; calling one again
// rebinds the same globals.
void registerLevelScriptCommands(lua_State* L);
void registerPickupCommands(lua_State* L);
void registerGameScriptCommands(lua_State* L);

// Built level handlers.
int LuaCommand_Assert(lua_State* L);
int LuaCommand_TimerAssign(lua_State* L);
int LuaCommand_Timeclock_Start(lua_State* L);
int LuaCommand_Timeclock_Stop(lua_State* L);
// script/commands/HandlerCommands.cpp
int LuaCommand_SpawnGroup(lua_State* L);
int LuaCommand_KillGroup(lua_State* L);
int LuaCommand_PlaySound(lua_State* L);
int LuaCommand_PlaySound_Node(lua_State* L);
int LuaCommand_Maya_GameState_Set(lua_State* L);
int LuaCommand_Effect_Death_Request(lua_State* L);
int LuaCommand_World_Portal_OpenClose(lua_State* L);
int LuaCommand_Fade_In(lua_State* L);
int LuaCommand_Fade_Out(lua_State* L);
int LuaCommand_Start_Conversation(lua_State* L);

// The pickup commands (script/commands/PickupCommands.cpp), in registration order.
int cPickup_Coin(lua_State* L);
int cPickup_Dinar(lua_State* L);
int cPickup_Wand(lua_State* L);
int cPickup_PuzzleItem(lua_State* L);
int cPickup_VerifyChalice(lua_State* L);
int cPickup_VerifyPickup(lua_State* L);
int cPickup_Chalice(lua_State* L);
int cPickup_VerifyParchment(lua_State* L);
int cPickup_Parchment(lua_State* L);
int cPickup_FairyDust(lua_State* L);
int cPickup_Onion(lua_State* L);
int cPickup_Fish(lua_State* L);
int cPickup_Ham(lua_State* L);
int cPickup_Turkey(lua_State* L);
int cPickup_PirateHook(lua_State* L);
int cPickup_Trophy(lua_State* L);
int cPickup_SnowmanCap(lua_State* L);
int cPickup_PegLeg(lua_State* L);
int cPickup_PoisonApple(lua_State* L);
int cPickup_TheaterTicket(lua_State* L);
int cPickup_Toy(lua_State* L);
int cPickup_Crowns(lua_State* L);

namespace Game_ScriptCommands {

// Built game commands (their other halves wait for their subsystems; see the table).
int cmd_Camera_IceDragon(lua_State* L);
int cmd_Level_Exit(lua_State* L);       // script/commands/LevelExitCommands.cpp
int cmd_Level_CheckPoint(lua_State* L); // script/commands/LevelExitCommands.cpp
// script/commands/CameraCommands.cpp
int cmd_Camera_Fade(lua_State* L);
int cmd_Camera_Shake(lua_State* L);
int cmd_Camera_SetTarget_Player(lua_State* L);
int cmd_ForceListenFromCamera(lua_State* L);
// script/commands/WorldCommands.cpp
int cmd_Object_SetProp_Enemy_Cart(lua_State* L);
int cmd_Object_SetProp_Enemy_Cannon(lua_State* L);
int cmd_Object_SetProp_Enemy_PrinceAldric(lua_State* L);
int cmd_Object_Set_Cell(lua_State* L);
int cmd_Region_Teleport_NewLoc(lua_State* L);
int cmd_Enable_Pendulum_Gravity(lua_State* L);
int cmd_Disable_Pendulum_Gravity(lua_State* L);
int cmd_KillObjects_FarAway(lua_State* L);
int cmd_KillTimers(lua_State* L);
int cmd_KillScripts(lua_State* L);
int cmd_Sound_Stop_All(lua_State* L);
int cmd_Spawn_Coins(lua_State* L);
int cmd_HUD_Display_LevelTitle(lua_State* L);
int cmd_HUD_Display_HelpString(lua_State* L);
int cmd_Game_Puzzle_Pickups(lua_State* L);
int cmd_Game_Quest_SetDone(lua_State* L);

} // namespace Game_ScriptCommands
