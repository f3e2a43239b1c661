#include "script/commands/ScriptCommands.h"

#include "app/GameApplication.h"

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

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr auto LEVEL = COMMANDS_LEVEL_SCRIPT;
constexpr auto PICKUP = COMMANDS_PICKUP;
constexpr auto GAME = COMMANDS_GAME;
constexpr auto TABLE = ARGUMENTS_TABLE;
constexpr auto POSITIONAL = ARGUMENTS_POSITIONAL;
constexpr auto VERIFY = ARGUMENTS_VERIFY;

// Owners of the bodies still to come, by the subsystem each body drives.
constexpr const char* kBuilt = "built";
constexpr const char* kTemplates = "game-object framework: templates, groups and messages";
constexpr const char* kSound = "audio: sound voices";
constexpr const char* kInterface = "user interface: timed texts, conversations and the HUD";
constexpr const char* kWorldObjects = "world objects: effects, props, carts, cannons, regions";
constexpr const char* kPlayer = "characters and combat: the player character";
constexpr const char* kPickups = "game application: level statistics, achievements and the saved profile";

constexpr ScriptCommandInfo kCommands[kScriptCommandCount] = {
    // The level-script handlers.
    {"LuaCommand_SpawnGroup", LuaCommand_SpawnGroup, LEVEL, TABLE, "groupName", kBuilt},
    {"LuaCommand_KillGroup", LuaCommand_KillGroup, LEVEL, TABLE, "groupName", kBuilt},
    {"LuaCommand_PlaySound", LuaCommand_PlaySound, LEVEL, TABLE, "soundName", kBuilt},
    {"LuaCommand_PlaySound_Node", LuaCommand_PlaySound_Node, LEVEL, TABLE, "nodeName", kBuilt},
    {"LuaCommand_Assert", LuaCommand_Assert, LEVEL, TABLE, nullptr, kBuilt},
    {"LuaCommand_PrintText", LuaCommand_PrintText, LEVEL, TABLE, "textToPrint", kBuilt},
    {"LuaCommand_Maya_GameState_Set", LuaCommand_Maya_GameState_Set, LEVEL, TABLE, "varName", kBuilt},
    {"LuaCommand_Effect_Death_Request", LuaCommand_Effect_Death_Request, LEVEL, TABLE, "targetEffect",
     kBuilt},
    {"LuaCommand_World_Portal_OpenClose", LuaCommand_World_Portal_OpenClose, LEVEL, TABLE, "cell_0", kBuilt},
    {"LuaCommand_TimerAssign", LuaCommand_TimerAssign, LEVEL, TABLE, "value", kBuilt},
    {"LuaCommand_Fade_In", LuaCommand_Fade_In, LEVEL, TABLE, "time", kBuilt},
    {"LuaCommand_Fade_Out", LuaCommand_Fade_Out, LEVEL, TABLE, "time", kBuilt},
    {"LuaCommand_Start_Conversation", LuaCommand_Start_Conversation, LEVEL, TABLE, "conversationName",
     kBuilt},
    {"LuaCommand_Timeclock_Start", LuaCommand_Timeclock_Start, LEVEL, TABLE, "variable", kBuilt},
    {"LuaCommand_Timeclock_Stop", LuaCommand_Timeclock_Stop, LEVEL, TABLE, "variable", kBuilt},
    // The pickups.
    {"cPickup_Coin", cPickup_Coin, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_Dinar", cPickup_Dinar, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_Wand", cPickup_Wand, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_PuzzleItem", cPickup_PuzzleItem, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_VerifyChalice", cPickup_VerifyChalice, PICKUP, VERIFY, nullptr, kBuilt},
    {"cPickup_VerifyPickup", cPickup_VerifyPickup, PICKUP, VERIFY, nullptr, kBuilt},
    {"cPickup_Chalice", cPickup_Chalice, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_VerifyParchment", cPickup_VerifyParchment, PICKUP, VERIFY, nullptr, kBuilt},
    {"cPickup_Parchment", cPickup_Parchment, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_FairyDust", cPickup_FairyDust, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_Onion", cPickup_Onion, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_Fish", cPickup_Fish, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_Ham", cPickup_Ham, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_Turkey", cPickup_Turkey, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_PirateHook", cPickup_PirateHook, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_Trophy", cPickup_Trophy, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_SnowmanCap", cPickup_SnowmanCap, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_PegLeg", cPickup_PegLeg, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_PoisonApple", cPickup_PoisonApple, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_TheaterTicket", cPickup_TheaterTicket, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_Toy", cPickup_Toy, PICKUP, POSITIONAL, nullptr, kBuilt},
    {"cPickup_Crowns", cPickup_Crowns, PICKUP, POSITIONAL, nullptr, kBuilt},
    // The game commands.
    {"cActor_Anim_Play", Game_ScriptCommands::cmd_Actor_Anim_Play, GAME, TABLE, "animName", kBuilt},
    {"cActor_Dialog_Play", Game_ScriptCommands::cmd_Actor_Dialog_Play, GAME, TABLE, "soundRes", kBuilt},
    {"cActor_Head_Look", Game_ScriptCommands::cmd_Actor_Head_Look, GAME, TABLE, "actor", kBuilt},
    {"cActor_TurnTo_Pt", Game_ScriptCommands::cmd_Actor_TurnTo_Pt, GAME, TABLE, "actor", kBuilt},
    {"cActor_MoveTo_Pt", Game_ScriptCommands::cmd_Actor_MoveTo_Pt, GAME, TABLE, "actor", kBuilt},
    {"cActor_NavigateTo_Pt", Game_ScriptCommands::cmd_Actor_NavigateTo_Pt, GAME, TABLE, "actor", kBuilt},
    {"cActor_Follow_Route", Game_ScriptCommands::cmd_Actor_Follow_Route, GAME, TABLE, "actor", kBuilt},
    {"cActor_Teleport", Game_ScriptCommands::cmd_Actor_Teleport, GAME, TABLE, "actor", kBuilt},
    {"cActor_IceDragon_Roar", Game_ScriptCommands::cmd_Actor_IceDragon_Roar, GAME, TABLE, nullptr, kBuilt},
    {"cActor_IceDragon_LookSee", Game_ScriptCommands::cmd_Actor_IceDragon_LookSee, GAME, TABLE, nullptr, kBuilt},
    {"cActor_IceDragon_TurnTo_Pt", Game_ScriptCommands::cmd_Actor_IceDragon_TurnTo_Pt, GAME, TABLE, nullptr, kBuilt},
    {"cCamera_Fade", Game_ScriptCommands::cmd_Camera_Fade, GAME, TABLE, "fadeType", kBuilt},
    {"cCamera_Shake", Game_ScriptCommands::cmd_Camera_Shake, GAME, TABLE, "timeLength", kBuilt},
    {"cCamera_SetTarget_Player", Game_ScriptCommands::cmd_Camera_SetTarget_Player, GAME, TABLE, nullptr,
     kBuilt},
    {"cCamera_IceDragon", Game_ScriptCommands::cmd_Camera_IceDragon, GAME, TABLE, "activate", kBuilt},
    {"cAI_Change_Stats", Game_ScriptCommands::cmd_AI_Change_Stats, GAME, TABLE, "npc", kBuilt},
    {"cAICommand_Go_To_Point", Game_ScriptCommands::cmd_AICommand_Go_To_Point, GAME, TABLE, "npc", kBuilt},
    {"cAICommand_Navigate_To_Point", Game_ScriptCommands::cmd_AICommand_Navigate_To_Point, GAME, TABLE, "npc", kBuilt},
    {"cAICommand_Patrol", Game_ScriptCommands::cmd_AICommand_Patrol, GAME, TABLE, "npc", kBuilt},
    {"cAICommand_Seek_And_Destroy", Game_ScriptCommands::cmd_AICommand_Seek_And_Destroy, GAME, TABLE, "npc", kBuilt},
    {"cAICommand_Flee_Target", Game_ScriptCommands::cmd_AICommand_Flee_Target, GAME, TABLE, "npc", kBuilt},
    {"cAICommand_Attack_When_Approached", Game_ScriptCommands::cmd_AICommand_Attack_When_Approached, GAME, TABLE, "npc", kBuilt},
    {"cAICommand_Stand_Ground", Game_ScriptCommands::cmd_AICommand_Stand_Ground, GAME, TABLE, "npc", kBuilt},
    {"cAICommand_Stand_Ground_Temporary", Game_ScriptCommands::cmd_AICommand_Stand_Ground_Temporary, GAME, TABLE, "npc", kBuilt},
    {"cAICommand_Hit_And_Run", Game_ScriptCommands::cmd_AICommand_Hit_And_Run, GAME, TABLE, "npc", kBuilt},
    {"cAICommand_Projectile_Attack", Game_ScriptCommands::cmd_AICommand_Projectile_Attack, GAME, TABLE, "npc", kBuilt},
    {"cAICommand_Group_Attack", Game_ScriptCommands::cmd_AICommand_Group_Attack, GAME, TABLE, "npc1", kBuilt},
    {"cPlayer_Control_Modify", Game_ScriptCommands::cmd_Player_Control_Modify, GAME, TABLE, "allowControl",
     kBuilt},
    {"cPlayer_Character_Switch", Game_ScriptCommands::cmd_Player_Character_Switch, GAME, TABLE,
     "switchCharacter", kBuilt},
    {"cPlayer_Control_Switch", Game_ScriptCommands::cmd_Player_Control_Switch, GAME, TABLE, "combatName",
     kBuilt},
    {"cPlayer_Teleport", Game_ScriptCommands::cmd_Player_Teleport, GAME, TABLE, "location", kBuilt},
    {"cPlayer_Drain_FairyDust", Game_ScriptCommands::cmd_Player_Drain_FairyDust, GAME, TABLE, "amount",
     kBuilt},
    {"cCharacterAction_SleepingMaiden_Float", Game_ScriptCommands::cmd_CharacterAction_SleepingMaiden_Float,
     GAME, TABLE, "doFloat", kBuilt},
    {"cRegion_Teleport_NewLoc", nullptr, GAME, TABLE, "region", kWorldObjects},
    {"cPlayer_Ragdoll_Set", Game_ScriptCommands::cmd_Player_Ragdoll_Set, GAME, TABLE, "ragdollOn", kBuilt},
    {"cCharacter_Visibility_Modify", Game_ScriptCommands::cmd_Character_Visibility_Modify, GAME, TABLE,
     "character", kBuilt},
    {"cObject_SetProp_Enemy_Cart", nullptr, GAME, TABLE, "object", kWorldObjects},
    {"cObject_SetProp_Enemy_Cannon", nullptr, GAME, TABLE, "object", kWorldObjects},
    {"cObject_SetProp_Enemy_PrinceAldric", nullptr, GAME, TABLE, "object", kPlayer},
    {"cObject_Set_Cell", nullptr, GAME, TABLE, "target", kTemplates},
    {"cQuery_If_Objects_In_Radius", Game_ScriptCommands::cmd_Query_If_Objects_In_Radius, GAME, TABLE, "targetObject", kBuilt},
    {"cQuery_If_Objects_Spawned", Game_ScriptCommands::cmd_Query_If_Objects_Spawned, GAME, TABLE, "targetObject", kBuilt},
    {"cQuery_If_Player_Has_Mana", Game_ScriptCommands::cmd_Query_If_Player_Has_Mana, GAME, TABLE, "amount", kBuilt},
    {"cQuery_If_Console", Game_ScriptCommands::cmd_Query_If_Console, GAME, TABLE, "extraCondition", kBuilt},
    {"cEnable_Pendulum_Gravity", Game_ScriptCommands::cmd_Enable_Pendulum_Gravity, GAME, TABLE, "swingTime",
     "built"},
    {"cDisable_Pendulum_Gravity", Game_ScriptCommands::cmd_Disable_Pendulum_Gravity, GAME, TABLE,
     "finishCurrentSwing", "built"},
    {"cKillObjects_FarAway", nullptr, GAME, TABLE, nullptr, kTemplates},
    {"cKillTimers", Game_ScriptCommands::cmd_KillTimers, GAME, TABLE, nullptr,
     "built; cancelling the camera fade waits for the screen fader"},
    {"cKillScripts", Game_ScriptCommands::cmd_KillScripts, GAME, TABLE, nullptr,
     "built; stopping dialogue and callback behaviours waits for the game objects"},
    {"cPlayer_Kill_Discarded_Body", Game_ScriptCommands::cmd_Player_Kill_Discarded_Body, GAME, TABLE, nullptr,
     kBuilt},
    {"cPlayer_Force_Death", Game_ScriptCommands::cmd_Player_Force_Death, GAME, TABLE, nullptr, kBuilt},
    {"cLevel_Exit", Game_ScriptCommands::cmd_Level_Exit, GAME, TABLE, "skip_EndOfLevel_Menus", kBuilt},
    {"cLevel_CheckPoint", Game_ScriptCommands::cmd_Level_CheckPoint, GAME, TABLE, "location", kBuilt},
    {"cGame_Puzzle_Pickups", nullptr, GAME, TABLE, "active", kInterface},
    {"cGame_Quest_SetDone", nullptr, GAME, TABLE, "questIndex", kPickups},
    {"cHUD_Display_HelpString", nullptr, GAME, TABLE, "locKey", kInterface},
    {"cHUD_Display_LevelTitle", nullptr, GAME, TABLE, "locTitle", kInterface},
    {"cSound_Stop_All", nullptr, GAME, TABLE, nullptr, kSound},
    {"cEffect_Anim_SetState", Game_ScriptCommands::cmd_Effect_Anim_SetState, GAME, TABLE, "effect", kBuilt},
    {"cEffect_Anim_Translate", Game_ScriptCommands::cmd_Effect_Anim_Translate, GAME, TABLE, "effect", kBuilt},
    {"cEffect_Anim_Rotate", Game_ScriptCommands::cmd_Effect_Anim_Rotate, GAME, TABLE, "effect", kBuilt},
    {"cEffect_Anim_Scale", Game_ScriptCommands::cmd_Effect_Anim_Scale, GAME, TABLE, "effect", kBuilt},
    {"cEffect_Anim_Shake", Game_ScriptCommands::cmd_Effect_Anim_Shake, GAME, TABLE, "target", kBuilt},
    {"cEffect_Anim_Reset", Game_ScriptCommands::cmd_Effect_Anim_Reset, GAME, TABLE, "effect", kBuilt},
    {"cBoss_Ice_Dragon_Activate", Game_ScriptCommands::cmd_Boss_Ice_Dragon_Activate, GAME, TABLE, nullptr, kBuilt},
    {"cLevel_Disable_Leap_Attack", Game_ScriptCommands::cmd_Level_Disable_Leap_Attack, GAME, TABLE, nullptr, kBuilt},
    {"cSpawn_Coins", nullptr, GAME, TABLE, "object", kWorldObjects},
    {"cForceListenFromCamera", Game_ScriptCommands::cmd_ForceListenFromCamera, GAME, TABLE, "listen", kBuilt},
};

constexpr int countOf(ScriptCommandRegistrar registrar)
{
    int count = 0;
    for (const ScriptCommandInfo& info : kCommands)
        count += info.registrar == registrar;
    return count;
}
static_assert(countOf(COMMANDS_LEVEL_SCRIPT) == 15 && countOf(COMMANDS_PICKUP) == 22 &&
              countOf(COMMANDS_GAME) == 68);

// A command whose body is not built: the table's parameters are read as far as its first one, so
// an argument that cannot be indexed still fails as it will; then nothing happens, as for a
// missing target.
int unbuiltTableBody(lua_State*, const LuaRef& params, const void* context)
{
    const ScriptCommandInfo& info = *static_cast<const ScriptCommandInfo*>(context);
    if (info.firstParameter)
        params.kindOf(info.firstParameter);
    scriptWarning("%s: not built yet (%s)", info.name, info.owner);
    return 0;
}

int answerUnbuilt(lua_State* L, const ScriptCommandInfo& info)
{
    switch (info.arguments) {
    case ARGUMENTS_TABLE:
        return runScriptCommand(L, unbuiltTableBody, &info);
    case ARGUMENTS_POSITIONAL:
        scriptWarning("%s: not built yet (%s)", info.name, info.owner);
        return 0;
    case ARGUMENTS_VERIFY:
        // Nothing is known to be collected: the pickup may appear.
        lua_pushboolean(L, 1);
        return 1;
    }
    return 0;
}

// One native function per unbuilt row, without upvalues, each knowing its row.
template <std::size_t Row> int unbuiltCommand(lua_State* L)
{
    return answerUnbuilt(L, kCommands[Row]);
}

template <std::size_t... Rows>
constexpr std::array<lua_CFunction, sizeof...(Rows)> makeUnbuiltCommands(std::index_sequence<Rows...>)
{
    return {&unbuiltCommand<Rows>...};
}

constexpr std::array<lua_CFunction, kScriptCommandCount> kUnbuiltCommands =
    makeUnbuiltCommands(std::make_index_sequence<kScriptCommandCount>());

void registerCommandsOf(lua_State* L, ScriptCommandRegistrar registrar)
{
    for (int row = 0; row < kScriptCommandCount; ++row) {
        const ScriptCommandInfo& info = kCommands[row];
        if (info.registrar == registrar)
            lua_register(L, info.name, info.function ? info.function : kUnbuiltCommands[row]);
    }
}

// --- Built bodies -------------------------------------------------------------------------------

int readNothing(lua_State*, const LuaRef&)
{
    return 0;
}

int timerAssign(lua_State*, const LuaRef& params)
{
    const f32 seconds = params.getFloat("value", 0.0f);
    const char* script = params.getString("scriptToCall", nullptr);
    const char* variable = params.getString("variable", nullptr);
    new ZUvoBeh_Timer(seconds, script, variable); // the timer deletes itself when it expires
    return 0;
}

int timeclockStart(lua_State*, const LuaRef& params)
{
    const char* variable = params.getString("variable", "");
    if (!findTimeclock(variable))
        new ZUvoBeh_Timeclock(variable); // lives until LuaCommand_Timeclock_Stop
    return 0;
}

int timeclockStop(lua_State*, const LuaRef& params)
{
    delete findTimeclock(params.getString("variable", ""));
    return 0;
}

int cameraIceDragon(lua_State*, const LuaRef& params)
{
    params.getBool("activate", false); // read, and nothing follows from it
    return 0;
}

int killTimers(lua_State*, const LuaRef&)
{
    destroyAllTimers();
    return 0;
}

int killScripts(lua_State* L, const LuaRef&)
{
    cancelScriptTasksExcept(L);
    return 0;
}

int enablePendulumGravity(lua_State*, const LuaRef& params)
{
    const f32 period = params.getFloat("swingTime", 1.0f);
    const f32 angle = params.getFloat("swingAngle", 180.0f);
    const f32 rotation = params.getFloat("swingAxisRotation", 0.0f) * 3.14159265358979f / 180.0f;
    if (GameApplication* app = gameApplication())
        app->startPendulumGravity(period, angle, Vec3{std::cos(rotation), std::sin(rotation), 0.0f});
    return 0;
}

int disablePendulumGravity(lua_State*, const LuaRef& params)
{
    const bool finishSwing = params.getBool("finishCurrentSwing", false);
    if (GameApplication* app = gameApplication())
        app->stopPendulumGravity(finishSwing);
    return 0;
}

} // namespace

const ScriptCommandInfo* scriptCommandTable()
{
    return kCommands;
}

const ScriptCommandInfo* findScriptCommand(const char* name)
{
    for (const ScriptCommandInfo& info : kCommands)
        if (name && std::strcmp(info.name, name) == 0)
            return &info;
    return nullptr;
}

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

int Game_ScriptCommands::cmd_Camera_IceDragon(lua_State* L)
{
    return runScriptCommand(L, cameraIceDragon);
}
int Game_ScriptCommands::cmd_KillTimers(lua_State* L)
{
    return runScriptCommand(L, killTimers);
}
int Game_ScriptCommands::cmd_KillScripts(lua_State* L)
{
    return runScriptCommand(L, killScripts);
}
int Game_ScriptCommands::cmd_Enable_Pendulum_Gravity(lua_State* L)
{
    return runScriptCommand(L, enablePendulumGravity);
}
int Game_ScriptCommands::cmd_Disable_Pendulum_Gravity(lua_State* L)
{
    return runScriptCommand(L, disablePendulumGravity);
}
