// The player commands: taking control away and giving it back, switching the player to a new or
// another existing character and back to the body left behind, teleporting the player to a
// marker, draining its fairy dust, the floating-asleep state, the player's ragdoll, how visible a
// character's body is, and the player's forced death. Each does nothing without a player.
#pragma once

#include "core/Quat.h"
#include "core/Vector.h"
#include "gameobject/GameObjectBase.h"

class Combat;
struct lua_State;

// The velocity a launched ragdoll gets from its parameters: right x R + forward x F + up x U,
// the axes those of the character's facing (forward its local +Y, up its local +Z), in world
// units per second.
Vec3 ragdollLaunchVelocity(const Quat& facing, f32 right, f32 forward, f32 up);

// The body's control is asked to stop and then moves at speed 0: the character stands at once.
void stopCharacterMoving(Combat& character);

// The discarded body: the character that last stopped being the player through a switch, until
// cPlayer_Kill_Discarded_Body lets go of it; empty once it is destroyed.
WeakObjectRef<fw::GameObjectBase>& discardedBody();

// The player leaves player control: nobody drives it (the AI takes it in the next frame), its foot
// dust goes, it is unmade as the player and it leaves the player's side.
void leavePlayerControl(Combat& player);

namespace Game_ScriptCommands {

int cmd_Player_Control_Modify(lua_State* L);
int cmd_Player_Character_Switch(lua_State* L);
int cmd_Player_Control_Switch(lua_State* L);
int cmd_Player_Teleport(lua_State* L);
int cmd_Player_Drain_FairyDust(lua_State* L);
int cmd_CharacterAction_SleepingMaiden_Float(lua_State* L);
int cmd_Player_Ragdoll_Set(lua_State* L);
int cmd_Character_Visibility_Modify(lua_State* L);
int cmd_Player_Kill_Discarded_Body(lua_State* L);
int cmd_Player_Force_Death(lua_State* L);

} // namespace Game_ScriptCommands
