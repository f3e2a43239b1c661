// The script utility globals: screen shake and pad rumble, sound cues on game objects (now, after a
// number of frames, or at a time of the object's animation), the type test of a game object, random
// numbers and random picks, the current language and level, and the start of a behaviour on a
// template's spawned object from a table that describes it. Wrong arguments raise a script error
// in the calling script; a missing object is a script warning and no result.
#pragma once

struct lua_State;

// Sets isGameObjectInstanceOf, doShakeRumble, queueSound, queueAnimSound, randomString,
// randomSound (the same function), getLanguageAbbr, getLevelName, executeBehaviorFromTemplate,
// randRangeFloat and randRangeInt, then lets the user-interface manager, the widget globals, the
// mouse and the key mapping register theirs, in that order. The game's script start-up calls it
// once, after the level script and cut-scene functions.
void registerScriptUtilityFunctions(lua_State* L);
