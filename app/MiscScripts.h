// The game's small script globals beside the credits: the scheduler's tick length, numbers with a
// thousands separator, menu sounds, sounds queued on an object's animation, a line reader over
// the text of a script resource, and a line in the game's log.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <string>

namespace fw {
class GameObjectBase;
}
struct SoundDefinition;
struct lua_State;
struct luaL_Reg;

// Reads a 'lua!' resource's text line by line. The text is copied at opening, so the handle
// outlives the resource file.
class LuaTextFileHandle {
public:
    static constexpr int kLineCapacity = 256;

    explicit LuaTextFileHandle(const char* resourceName); // none: at its end from the start

    // The next line without its "\n" (a "\r" before it stays), cut to 255 characters; null after
    // the last. The text stays valid until the next call.
    const char* nextLine();

    std::string text;
    std::size_t position = 0;
    FixedString<kLineCapacity> line;
};

// The 'wave' resource of that name played once on the interface bus, at the origin when it is a
// positional sound; false when there is no such sound or no voice started.
bool playMenuSound(const char* name);

// The three the application's table registers again under its own order.
int w_secondsSinceLastTick(lua_State* L);
int w_soundPlay_Menu(lua_State* L);
int w_queueAnimSound(lua_State* L);

// A userdata type of that name whose values answer the methods (a table ended by a null name);
// gc, when given, runs as a value is collected. Registering again replaces the methods.
void registerScriptType(lua_State* L, const char* typeName, const luaL_Reg* methods,
                        int (*gc)(lua_State*) = nullptr);

// "secondsSinceLastTick", "cFormatNumberWithCommas", "soundPlay_Menu", "queueAnimSound",
// "openLuaTextFile" and the "LuaTextFileHandle" type.
void registerMiscScripts(lua_State* L);
