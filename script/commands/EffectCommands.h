// The effect animation commands: level scripts move, turn, scale, shake or reset scenery effects
// (doors, platforms, gates, props) over time with one effect-move message to each target, the
// template's live object or each live member of the group of that name, and set the state number
// of animated effects. The effect objects ease the motion and run the callback when it ends.
#pragma once

#include "core/Types.h"

struct lua_State;

// The axis of a rotation by name, ignoring case: "y" 1, "z" 2, anything else (null too) 0.
u32 effectRotationAxis(const char* axis);

namespace Game_ScriptCommands {

int cmd_Effect_Anim_SetState(lua_State* L);
int cmd_Effect_Anim_Translate(lua_State* L);
int cmd_Effect_Anim_Rotate(lua_State* L);
int cmd_Effect_Anim_Scale(lua_State* L);
int cmd_Effect_Anim_Shake(lua_State* L);
int cmd_Effect_Anim_Reset(lua_State* L);

} // namespace Game_ScriptCommands
