// The twelve music script functions, each registered under a snake_case and a camelCase name:
// plain positional functions that forward to the theme manager or read the stream player.
#pragma once

struct lua_State;

void registerMusicThemeFunctions(lua_State* L);
