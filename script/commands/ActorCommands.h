// The actor commands: cut-scene characters play animations, speak lines with facial emotions read
// from the line's subtitle, look at things, turn, walk, navigate, follow marker routes and jump to
// markers, each by a message to the actor's game object; and the four commands of the ice-dragon
// boss, which go to the boss's control. This header also holds the name rules the commands apply,
// so they are tested without a level.
#pragma once

#include "core/Types.h"

#include <functional>
#include <string>

struct lua_State;

// The animation an "animName" names: the text after its last '/' (all of it without one), or from
// "cutscenes/" on when it holds that; cut to 47 characters, then without a final "_anim" (any
// letter case).
std::string actorAnimationName(const char* animName);

// The dialogue a "soundRes" names: itself when it begins with "loc/eng", else "loc/eng" and the
// rest from its first "/sounds" on, in lower case; empty when it holds no "/sounds".
std::string actorDialogueName(const char* soundRes);

// One emotion tag of a subtitle: the animation "cutscenes/<emotion>" after delay seconds.
struct EmotionTag {
    std::string animation; // at most 47 characters
    f32 delay;
};

// Calls onTag for each emotion tag ("<e:name delay>" or "<e :name:delay>", any letter case) of
// the first length characters of text, in order; reads nothing past them.
void scanEmotionTags(const char* text, std::size_t length,
                     const std::function<void(const EmotionTag&)>& onTag);

namespace Game_ScriptCommands {

int cmd_Actor_Anim_Play(lua_State* L);
int cmd_Actor_Dialog_Play(lua_State* L);
int cmd_Actor_Head_Look(lua_State* L);
int cmd_Actor_TurnTo_Pt(lua_State* L);
int cmd_Actor_MoveTo_Pt(lua_State* L);
int cmd_Actor_NavigateTo_Pt(lua_State* L);
int cmd_Actor_Follow_Route(lua_State* L);
int cmd_Actor_Teleport(lua_State* L);
int cmd_Actor_IceDragon_Roar(lua_State* L);
int cmd_Actor_IceDragon_LookSee(lua_State* L);
int cmd_Actor_IceDragon_TurnTo_Pt(lua_State* L);
int cmd_Boss_Ice_Dragon_Activate(lua_State* L);

} // namespace Game_ScriptCommands
