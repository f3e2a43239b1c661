/*
 * Ties the global names of the script commands to their C functions in one constant table, and
 * installs them in a Lua state one group at a time. Registration and lookup walk that same table:
 * a registrar binds the rows that carry its tag, and findScriptCommand hands back a row by name.
 * The group sizes are checked at compile time, so rows and counts have to change together. The
 * command bodies built here are plain functions that get the script's parameters through
 * runScriptCommand; their Lua entry points only pass the body on. The timer and timeclock bodies
 * create objects to which nothing here keeps a pointer.
 */
#include "script/commands/ScriptCommands.h"

#include "script/LuaRef.h"
#include "script/ScriptCommand.h"
#include "script/ScriptState.h"
#include "script/ScriptTask.h"
#include "script/ZUvoBeh_Timer.h"
#include "script/commands/AICommands.h"
#include "script/commands/ActorCommands.h"
#include "script/commands/EffectCommands.h"
#include "script/commands/PlayerCommands.h"
#include "ui/PrintText.h"

#include <lua.hpp>

#include <cstring>

namespace {

// Short names that keep a table row readable. Through auto they keep their enum types, and one
// unscoped enum does not convert to another, so a row with its registrar and argument columns
// swapped does not compile.
constexpr auto LEVEL = COMMANDS_LEVEL_SCRIPT;
constexpr auto PICKUP = COMMANDS_PICKUP;
constexpr auto GAME = COMMANDS_GAME;
// The argument columns describe a command to whoever reads the table; neither registration nor
// lookup below looks at them, so changing one does not change how a command is called.
constexpr auto TABLE = ARGUMENTS_TABLE;
constexpr auto POSITIONAL = ARGUMENTS_POSITIONAL;
constexpr auto VERIFY = ARGUMENTS_VERIFY;

// Scripts find a command by the string, not by the C++ name: renaming a function is harmless to
// them, changing its string is not. A new row needs kScriptCommandCount raised and its group's
// number in the static_assert below. The last column has to follow the body: timerAssign reads
// "value" before its other parameters, so its row says "value". Pickups have null there because
// their arguments have no names.
constexpr ScriptCommandInfo kCommands[kScriptCommandCount] = {
    // The level-script handlers.
    {"LuaCommand_SpawnGroup", LuaCommand_SpawnGroup, LEVEL, TABLE, "groupName"},
    {"LuaCommand_KillGroup", LuaCommand_KillGroup, LEVEL, TABLE, "groupName"},
    {"LuaCommand_PlaySound", LuaCommand_PlaySound, LEVEL, TABLE, "soundName"},
    {"LuaCommand_PlaySound_Node", LuaCommand_PlaySound_Node, LEVEL, TABLE, "nodeName"},
    {"LuaCommand_Assert", LuaCommand_Assert, LEVEL, TABLE, nullptr},
    {"LuaCommand_PrintText", LuaCommand_PrintText, LEVEL, TABLE, "textToPrint"},
    {"LuaCommand_Maya_GameState_Set", LuaCommand_Maya_GameState_Set, LEVEL, TABLE, "varName"},
    {"LuaCommand_Effect_Death_Request", LuaCommand_Effect_Death_Request, LEVEL, TABLE, "targetEffect"},
    {"LuaCommand_World_Portal_OpenClose", LuaCommand_World_Portal_OpenClose, LEVEL, TABLE, "cell_0"},
    {"LuaCommand_TimerAssign", LuaCommand_TimerAssign, LEVEL, TABLE, "value"},
    {"LuaCommand_Fade_In", LuaCommand_Fade_In, LEVEL, TABLE, "time"},
    {"LuaCommand_Fade_Out", LuaCommand_Fade_Out, LEVEL, TABLE, "time"},
    {"LuaCommand_Start_Conversation", LuaCommand_Start_Conversation, LEVEL, TABLE, "conversationName"},
    {"LuaCommand_Timeclock_Start", LuaCommand_Timeclock_Start, LEVEL, TABLE, "variable"},
    {"LuaCommand_Timeclock_Stop", LuaCommand_Timeclock_Stop, LEVEL, TABLE, "variable"},
    // The pickups.
    {"cPickup_Coin", cPickup_Coin, PICKUP, POSITIONAL, nullptr},
    {"cPickup_Dinar", cPickup_Dinar, PICKUP, POSITIONAL, nullptr},
    {"cPickup_Wand", cPickup_Wand, PICKUP, POSITIONAL, nullptr},
    {"cPickup_PuzzleItem", cPickup_PuzzleItem, PICKUP, POSITIONAL, nullptr},
    {"cPickup_VerifyChalice", cPickup_VerifyChalice, PICKUP, VERIFY, nullptr},
    {"cPickup_VerifyPickup", cPickup_VerifyPickup, PICKUP, VERIFY, nullptr},
    {"cPickup_Chalice", cPickup_Chalice, PICKUP, POSITIONAL, nullptr},
    {"cPickup_VerifyParchment", cPickup_VerifyParchment, PICKUP, VERIFY, nullptr},
    {"cPickup_Parchment", cPickup_Parchment, PICKUP, POSITIONAL, nullptr},
    {"cPickup_FairyDust", cPickup_FairyDust, PICKUP, POSITIONAL, nullptr},
    {"cPickup_Onion", cPickup_Onion, PICKUP, POSITIONAL, nullptr},
    {"cPickup_Fish", cPickup_Fish, PICKUP, POSITIONAL, nullptr},
    {"cPickup_Ham", cPickup_Ham, PICKUP, POSITIONAL, nullptr},
    {"cPickup_Turkey", cPickup_Turkey, PICKUP, POSITIONAL, nullptr},
    {"cPickup_PirateHook", cPickup_PirateHook, PICKUP, POSITIONAL, nullptr},
    {"cPickup_Trophy", cPickup_Trophy, PICKUP, POSITIONAL, nullptr},
    {"cPickup_SnowmanCap", cPickup_SnowmanCap, PICKUP, POSITIONAL, nullptr},
    {"cPickup_PegLeg", cPickup_PegLeg, PICKUP, POSITIONAL, nullptr},
    {"cPickup_PoisonApple", cPickup_PoisonApple, PICKUP, POSITIONAL, nullptr},
    {"cPickup_TheaterTicket", cPickup_TheaterTicket, PICKUP, POSITIONAL, nullptr},
    {"cPickup_Toy", cPickup_Toy, PICKUP, POSITIONAL, nullptr},
    {"cPickup_Crowns", cPickup_Crowns, PICKUP, POSITIONAL, nullptr},
    // The game commands.
    {"cActor_Anim_Play", Game_ScriptCommands::cmd_Actor_Anim_Play, GAME, TABLE, "animName"},
    {"cActor_Dialog_Play", Game_ScriptCommands::cmd_Actor_Dialog_Play, GAME, TABLE, "soundRes"},
    {"cActor_Head_Look", Game_ScriptCommands::cmd_Actor_Head_Look, GAME, TABLE, "actor"},
    {"cActor_TurnTo_Pt", Game_ScriptCommands::cmd_Actor_TurnTo_Pt, GAME, TABLE, "actor"},
    {"cActor_MoveTo_Pt", Game_ScriptCommands::cmd_Actor_MoveTo_Pt, GAME, TABLE, "actor"},
    {"cActor_NavigateTo_Pt", Game_ScriptCommands::cmd_Actor_NavigateTo_Pt, GAME, TABLE, "actor"},
    {"cActor_Follow_Route", Game_ScriptCommands::cmd_Actor_Follow_Route, GAME, TABLE, "actor"},
    {"cActor_Teleport", Game_ScriptCommands::cmd_Actor_Teleport, GAME, TABLE, "actor"},
    {"cActor_IceDragon_Roar", Game_ScriptCommands::cmd_Actor_IceDragon_Roar, GAME, TABLE, nullptr},
    {"cActor_IceDragon_LookSee", Game_ScriptCommands::cmd_Actor_IceDragon_LookSee, GAME, TABLE, nullptr},
    {"cActor_IceDragon_TurnTo_Pt", Game_ScriptCommands::cmd_Actor_IceDragon_TurnTo_Pt, GAME, TABLE, nullptr},
    {"cCamera_Fade", Game_ScriptCommands::cmd_Camera_Fade, GAME, TABLE, "fadeType"},
    {"cCamera_Shake", Game_ScriptCommands::cmd_Camera_Shake, GAME, TABLE, "timeLength"},
    {"cCamera_SetTarget_Player", Game_ScriptCommands::cmd_Camera_SetTarget_Player, GAME, TABLE, nullptr},
    {"cCamera_IceDragon", Game_ScriptCommands::cmd_Camera_IceDragon, GAME, TABLE, "activate"},
    {"cAI_Change_Stats", Game_ScriptCommands::cmd_AI_Change_Stats, GAME, TABLE, "npc"},
    {"cAICommand_Go_To_Point", Game_ScriptCommands::cmd_AICommand_Go_To_Point, GAME, TABLE, "npc"},
    {"cAICommand_Navigate_To_Point", Game_ScriptCommands::cmd_AICommand_Navigate_To_Point, GAME, TABLE,
     "npc"},
    {"cAICommand_Patrol", Game_ScriptCommands::cmd_AICommand_Patrol, GAME, TABLE, "npc"},
    {"cAICommand_Seek_And_Destroy", Game_ScriptCommands::cmd_AICommand_Seek_And_Destroy, GAME, TABLE, "npc"},
    {"cAICommand_Flee_Target", Game_ScriptCommands::cmd_AICommand_Flee_Target, GAME, TABLE, "npc"},
    {"cAICommand_Attack_When_Approached", Game_ScriptCommands::cmd_AICommand_Attack_When_Approached, GAME,
     TABLE, "npc"},
    {"cAICommand_Stand_Ground", Game_ScriptCommands::cmd_AICommand_Stand_Ground, GAME, TABLE, "npc"},
    {"cAICommand_Stand_Ground_Temporary", Game_ScriptCommands::cmd_AICommand_Stand_Ground_Temporary, GAME,
     TABLE, "npc"},
    {"cAICommand_Hit_And_Run", Game_ScriptCommands::cmd_AICommand_Hit_And_Run, GAME, TABLE, "npc"},
    {"cAICommand_Projectile_Attack", Game_ScriptCommands::cmd_AICommand_Projectile_Attack, GAME, TABLE,
     "npc"},
    {"cAICommand_Group_Attack", Game_ScriptCommands::cmd_AICommand_Group_Attack, GAME, TABLE, "npc1"},
    {"cPlayer_Control_Modify", Game_ScriptCommands::cmd_Player_Control_Modify, GAME, TABLE, "allowControl"},
    {"cPlayer_Character_Switch", Game_ScriptCommands::cmd_Player_Character_Switch, GAME, TABLE,
     "switchCharacter"},
    {"cPlayer_Control_Switch", Game_ScriptCommands::cmd_Player_Control_Switch, GAME, TABLE, "combatName"},
    {"cPlayer_Teleport", Game_ScriptCommands::cmd_Player_Teleport, GAME, TABLE, "location"},
    {"cPlayer_Drain_FairyDust", Game_ScriptCommands::cmd_Player_Drain_FairyDust, GAME, TABLE, "amount"},
    {"cCharacterAction_SleepingMaiden_Float", Game_ScriptCommands::cmd_CharacterAction_SleepingMaiden_Float,
     GAME, TABLE, "doFloat"},
    {"cRegion_Teleport_NewLoc", Game_ScriptCommands::cmd_Region_Teleport_NewLoc, GAME, TABLE, "region"},
    {"cPlayer_Ragdoll_Set", Game_ScriptCommands::cmd_Player_Ragdoll_Set, GAME, TABLE, "ragdollOn"},
    {"cCharacter_Visibility_Modify", Game_ScriptCommands::cmd_Character_Visibility_Modify, GAME, TABLE,
     "character"},
    {"cObject_SetProp_Enemy_Cart", Game_ScriptCommands::cmd_Object_SetProp_Enemy_Cart, GAME, TABLE, "object"},
    {"cObject_SetProp_Enemy_Cannon", Game_ScriptCommands::cmd_Object_SetProp_Enemy_Cannon, GAME, TABLE,
     "object"},
    {"cObject_SetProp_Enemy_PrinceAldric", Game_ScriptCommands::cmd_Object_SetProp_Enemy_PrinceAldric, GAME,
     TABLE, "object"},
    {"cObject_Set_Cell", Game_ScriptCommands::cmd_Object_Set_Cell, GAME, TABLE, "target"},
    {"cQuery_If_Objects_In_Radius", Game_ScriptCommands::cmd_Query_If_Objects_In_Radius, GAME, TABLE,
     "targetObject"},
    {"cQuery_If_Objects_Spawned", Game_ScriptCommands::cmd_Query_If_Objects_Spawned, GAME, TABLE,
     "targetObject"},
    {"cQuery_If_Player_Has_Mana", Game_ScriptCommands::cmd_Query_If_Player_Has_Mana, GAME, TABLE, "amount"},
    {"cQuery_If_Console", Game_ScriptCommands::cmd_Query_If_Console, GAME, TABLE, "extraCondition"},
    {"cEnable_Pendulum_Gravity", Game_ScriptCommands::cmd_Enable_Pendulum_Gravity, GAME, TABLE, "swingTime"},
    {"cDisable_Pendulum_Gravity", Game_ScriptCommands::cmd_Disable_Pendulum_Gravity, GAME, TABLE,
     "finishCurrentSwing"},
    {"cKillObjects_FarAway", Game_ScriptCommands::cmd_KillObjects_FarAway, GAME, TABLE, nullptr},
    {"cKillTimers", Game_ScriptCommands::cmd_KillTimers, GAME, TABLE, nullptr},
    {"cKillScripts", Game_ScriptCommands::cmd_KillScripts, GAME, TABLE, nullptr},
    {"cPlayer_Kill_Discarded_Body", Game_ScriptCommands::cmd_Player_Kill_Discarded_Body, GAME, TABLE,
     nullptr},
    {"cPlayer_Force_Death", Game_ScriptCommands::cmd_Player_Force_Death, GAME, TABLE, nullptr},
    {"cLevel_Exit", Game_ScriptCommands::cmd_Level_Exit, GAME, TABLE, "skip_EndOfLevel_Menus"},
    {"cLevel_CheckPoint", Game_ScriptCommands::cmd_Level_CheckPoint, GAME, TABLE, "location"},
    {"cGame_Puzzle_Pickups", Game_ScriptCommands::cmd_Game_Puzzle_Pickups, GAME, TABLE, "active"},
    {"cGame_Quest_SetDone", Game_ScriptCommands::cmd_Game_Quest_SetDone, GAME, TABLE, "questIndex"},
    {"cHUD_Display_HelpString", Game_ScriptCommands::cmd_HUD_Display_HelpString, GAME, TABLE, "locKey"},
    {"cHUD_Display_LevelTitle", Game_ScriptCommands::cmd_HUD_Display_LevelTitle, GAME, TABLE, "locTitle"},
    {"cSound_Stop_All", Game_ScriptCommands::cmd_Sound_Stop_All, GAME, TABLE, nullptr},
    {"cEffect_Anim_SetState", Game_ScriptCommands::cmd_Effect_Anim_SetState, GAME, TABLE, "effect"},
    {"cEffect_Anim_Translate", Game_ScriptCommands::cmd_Effect_Anim_Translate, GAME, TABLE, "effect"},
    {"cEffect_Anim_Rotate", Game_ScriptCommands::cmd_Effect_Anim_Rotate, GAME, TABLE, "effect"},
    {"cEffect_Anim_Scale", Game_ScriptCommands::cmd_Effect_Anim_Scale, GAME, TABLE, "effect"},
    {"cEffect_Anim_Shake", Game_ScriptCommands::cmd_Effect_Anim_Shake, GAME, TABLE, "target"},
    {"cEffect_Anim_Reset", Game_ScriptCommands::cmd_Effect_Anim_Reset, GAME, TABLE, "effect"},
    {"cBoss_Ice_Dragon_Activate", Game_ScriptCommands::cmd_Boss_Ice_Dragon_Activate, GAME, TABLE, nullptr},
    {"cLevel_Disable_Leap_Attack", Game_ScriptCommands::cmd_Level_Disable_Leap_Attack, GAME, TABLE, nullptr},
    {"cSpawn_Coins", Game_ScriptCommands::cmd_Spawn_Coins, GAME, TABLE, "object"},
    {"cForceListenFromCamera", Game_ScriptCommands::cmd_ForceListenFromCamera, GAME, TABLE, "listen"},
};

// The number of rows with this registrar, constexpr so that the static_assert can run it over the
// table while compiling.
constexpr int countOf(ScriptCommandRegistrar registrar)
{
    int count = 0;
    // The comparison is made before the addition and counts as 1 or 0, so rows of the other groups
    // add nothing.
    for (const ScriptCommandInfo& info : kCommands)
        count += info.registrar == registrar;
    return count;
}
// 15 + 22 + 68 = 105, the size of the array. The compiler rejects surplus rows by itself, but rows
// left out are filled with zeros, and registrar 0 is COMMANDS_LEVEL_SCRIPT: dropping one game row
// would give 16 level rows and 67 game rows and stop the build here. A zeroed row must not get
// through, as findScriptCommand compares each row's name without a null test.
static_assert(countOf(COMMANDS_LEVEL_SCRIPT) == 15 && countOf(COMMANDS_PICKUP) == 22 &&
              countOf(COMMANDS_GAME) == 68);

// Binds one group's functions as globals of L. It goes through the whole table and picks by tag,
// so a group's rows would not have to be adjacent; their order in the table is the order in which
// the globals are set.
void registerCommandsOf(lua_State* L, ScriptCommandRegistrar registrar)
{
    for (int row = 0; row < kScriptCommandCount; ++row) {
        const ScriptCommandInfo& info = kCommands[row];
        // lua_register pushes the function and pops it again into the global, so the Lua stack is
        // as high after a row as before it. An earlier value of the same global is replaced.
        if (info.registrar == registrar)
            lua_register(L, info.name, info.function);
    }
}

// --- Built bodies -------------------------------------------------------------------------------

int readNothing(lua_State*, const LuaRef&)
{
    // The body of LuaCommand_Assert: the parameters are left unread, so a script's condition has
    // no effect here. As in the other bodies, 0 is the number of values handed back to the script.
    return 0;
}

// Makes a new timer on each call, also when one for the same variable is still running; unlike
// timeclockStart it does not look for an existing one first.
int timerAssign(lua_State*, const LuaRef& params)
{
    // All parameters are read before the timer is created: a read can raise a Lua error and leave
    // the function, and then no half-prepared timer exists. Without "value" the time is 0.
    const f32 seconds = params.getFloat("value", 0.0f);
    // Left out, this name and the next reach the timer as null, so its constructor has to accept
    // null for both.
    const char* script = params.getString("scriptToCall", nullptr);
    const char* variable = params.getString("variable", nullptr);
    new ZUvoBeh_Timer(seconds, script, variable); // the timer deletes itself when it expires
    return 0;
}

// Starts a clock under the given name unless one already runs. A second start leaves the running
// clock as it is and does not set it back; for a fresh start a script has to stop it first.
int timeclockStart(lua_State*, const LuaRef& params)
{
    const char* variable = params.getString("variable", "");
    // The new pointer is dropped on purpose: findTimeclock is the way back to the clock, both for
    // this test and for timeclockStop.
    if (!findTimeclock(variable))
        new ZUvoBeh_Timeclock(variable); // lives until LuaCommand_Timeclock_Stop
    return 0;
}

// Ends the clock by destroying it; its name is the only handle a script needs.
int timeclockStop(lua_State*, const LuaRef& params)
{
    // For an unknown name findTimeclock gives null, and deleting null does nothing, so stopping a
    // clock that was never started is harmless.
    delete findTimeclock(params.getString("variable", ""));
    return 0;
}

// Accepts the call without moving the camera. The read keeps the body in step with its table row,
// which names "activate" as the first parameter.
int cameraIceDragon(lua_State*, const LuaRef& params)
{
    params.getBool("activate", false); // read, and nothing follows from it
    return 0;
}

} // namespace

// Points at the first row of a constant array that lasts as long as the program. The pointer
// carries no length, so callers have to stop at kScriptCommandCount.
const ScriptCommandInfo* scriptCommandTable()
{
    return kCommands;
}

// Linear search for an exact, case-sensitive match: "cspawn_coins" does not find "cSpawn_Coins".
// Gives null for an unknown name and for a null one.
const ScriptCommandInfo* findScriptCommand(const char* name)
{
    // Iterating by reference matters: the address returned is that of the row in the table, which
    // stays valid, and not that of a loop copy.
    for (const ScriptCommandInfo& info : kCommands)
        if (name && std::strcmp(info.name, name) == 0)
            return &info;
    return nullptr;
}

// The three registrars are independent: a state that has seen only this call has neither pickups
// nor game commands. No name occurs in two groups, so none of them overwrites another's globals.
void registerLevelScriptCommands(lua_State* L)
{
    registerCommandsOf(L, COMMANDS_LEVEL_SCRIPT);
}
void registerPickupCommands(lua_State* L)
{
    registerCommandsOf(L, COMMANDS_PICKUP);
}
void registerGameScriptCommands(lua_State* L)
{
    registerCommandsOf(L, COMMANDS_GAME);
}

// The entry points from here on have the signature Lua calls; the bodies have the one
// runScriptCommand expects, with the parameters as a LuaRef. A new command of this kind needs
// both, and its table row names the entry point.
int LuaCommand_Assert(lua_State* L)
{
    return runScriptCommand(L, readNothing);
}
int LuaCommand_TimerAssign(lua_State* L)
{
    return runScriptCommand(L, timerAssign);
}
int LuaCommand_Timeclock_Start(lua_State* L)
{
    return runScriptCommand(L, timeclockStart);
}
int LuaCommand_Timeclock_Stop(lua_State* L)
{
    return runScriptCommand(L, timeclockStop);
}

// Defined by its qualified name, which compiles only if the header declares it in
// Game_ScriptCommands with this signature; a mismatch shows here instead of when linking.
int Game_ScriptCommands::cmd_Camera_IceDragon(lua_State* L)
{
    return runScriptCommand(L, cameraIceDragon);
}
