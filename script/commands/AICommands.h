// The AI commands and the queries: level scripts hand a new command (seek and destroy, patrol, go to
// a point...) to the brains of named characters, retune a character's AI statistics, switch the
// leap attack off, and ask yes-or-no questions whose answer names the level script to run next
// ("onTrue" or "onFalse", started through runLevelScript).
#pragma once

#include "core/Types.h"

struct lua_State;

// The "extraCondition" of "cQuery_If_Console" that names this build's platform (compared ignoring
// case); a missing or empty condition holds too.
constexpr const char* kConsoleCondition = "console";
bool consoleConditionHolds(const char* extraCondition);

// The player's mana fill: the fairy dust truncated to an integer over the fairy-dust table's second
// capacity (at least 1), capped at 1; 0 without a player.
f32 playerManaRatio();

namespace Game_ScriptCommands {

int cmd_AI_Change_Stats(lua_State* L);
int cmd_AICommand_Go_To_Point(lua_State* L);
int cmd_AICommand_Navigate_To_Point(lua_State* L);
int cmd_AICommand_Patrol(lua_State* L);
int cmd_AICommand_Seek_And_Destroy(lua_State* L);
int cmd_AICommand_Flee_Target(lua_State* L);
int cmd_AICommand_Attack_When_Approached(lua_State* L);
int cmd_AICommand_Stand_Ground(lua_State* L);
int cmd_AICommand_Stand_Ground_Temporary(lua_State* L);
int cmd_AICommand_Hit_And_Run(lua_State* L);
int cmd_AICommand_Projectile_Attack(lua_State* L);
int cmd_AICommand_Group_Attack(lua_State* L);
int cmd_Query_If_Objects_In_Radius(lua_State* L);
int cmd_Query_If_Objects_Spawned(lua_State* L);
int cmd_Query_If_Player_Has_Mana(lua_State* L);
int cmd_Query_If_Console(lua_State* L);
int cmd_Level_Disable_Leap_Attack(lua_State* L);

} // namespace Game_ScriptCommands
