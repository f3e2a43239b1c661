/*
 * Makes the music themes available to Lua as global functions. Each wrapper reads its arguments by
 * position and forwards them to the one theme manager, except the two queries, which ask the
 * stream player directly and return a boolean. A path or theme id of an unsuitable type turns the
 * call into a no-op, while a missing fade time or volume takes a fallback value.
 */
#include "audio/MusicThemeManagerScript.h"

#include "audio/MusicStreams.h"
#include "audio/MusicThemeManager.h"
#include "script/ScriptNumbers.h"
#include "script/ScriptState.h"

#include <lua.hpp>

namespace {

constexpr f32 kDefaultFade = 0.25f;

// A string or a number's text; null for anything else, which makes the function do nothing.
const char* stringArgument(lua_State* L, int index)
{
    return scriptValueText(L, index);
}

// lua_isnumber also accepts a string that converts to a number, so "0.5" counts as 0.5. Nil, a
// missing argument or another type gives the fallback without raising a Lua error.
f32 numberArgument(lua_State* L, int index, f32 fallback)
{
    return lua_isnumber(L, index) ? scriptFloat(lua_tonumber(L, index)) : fallback;
}

MusicThemeManager& themes()
{
    return MusicThemeManager::instance();
}

int w_loadMusicThemes(lua_State* L)
{
    if (const char* path = stringArgument(L, 1))
        themes().load(path);
    return 0;
}

int w_unloadMusicTheme(lua_State* L)
{
    if (const char* id = stringArgument(L, 1))
        themes().unloadTheme(id);
    return 0;
}

int w_unloadAllMusicThemes(lua_State*)
{
    themes().unloadAll();
    return 0;
}

int w_playMusicTheme(lua_State* L)
{
    if (const char* id = stringArgument(L, 1))
        themes().play(id);
    return 0;
}

int w_playPreviousTheme(lua_State*)
{
    themes().playPrevious();
    return 0;
}

int w_endMusicTheme(lua_State*)
{
    themes().endTheme();
    return 0;
}

int w_stopMusic(lua_State* L)
{
    themes().stop(numberArgument(L, 1, kDefaultFade));
    return 0;
}

int w_setMusicVolume(lua_State* L)
{
    // Called without arguments this sets 0 dB at once: unlike stop, pause and resume, the fade
    // falls back to 0 and not to kDefaultFade.
    themes().setVolume(numberArgument(L, 1, 0.0f), numberArgument(L, 2, 0.0f));
    return 0;
}

int w_isMusicPlaying(lua_State* L)
{
    // Tells whether the player has active streams, which is not the same as the manager's theme
    // state.
    lua_pushboolean(L, MusicStreams::instance().activeCount() != 0);
    return 1;
}

int w_pauseMusicThemes(lua_State* L)
{
    themes().pause(numberArgument(L, 1, kDefaultFade));
    return 0;
}

int w_resumeMusicThemes(lua_State* L)
{
    themes().resume(numberArgument(L, 1, kDefaultFade));
    return 0;
}

int w_isMusicPaused(lua_State* L)
{
    lua_pushboolean(L, MusicStreams::instance().isHalted());
    return 1;
}

struct MusicFunction {
    const char* snakeName;
    const char* camelName;
    lua_CFunction function;
};

const MusicFunction kMusicFunctions[] = {
    {"load_music_themes", "loadMusicThemes", w_loadMusicThemes},
    {"unload_music_theme", "unloadMusicTheme", w_unloadMusicTheme},
    {"unload_all_music_themes", "unloadAllMusicThemes", w_unloadAllMusicThemes},
    {"play_music_theme", "playMusicTheme", w_playMusicTheme},
    {"play_previous_theme", "playPreviousTheme", w_playPreviousTheme},
    {"end_music_theme", "endMusicTheme", w_endMusicTheme},
    {"stop_music", "stopMusic", w_stopMusic},
    {"set_music_volume", "setMusicVolume", w_setMusicVolume},
    {"is_music_playing", "isMusicPlaying", w_isMusicPlaying},
    {"pause_music_themes", "pauseMusicThemes", w_pauseMusicThemes},
    {"resume_music_themes", "resumeMusicThemes", w_resumeMusicThemes},
    {"is_music_paused", "isMusicPaused", w_isMusicPaused},
};

} // namespace

void registerMusicThemeFunctions(lua_State* L)
{
    // lua_register assigns a global, so an earlier global of the same name is replaced. Both
    // spellings lead to the same C function.
    for (const MusicFunction& f : kMusicFunctions)
        lua_register(L, f.snakeName, f.function);
    for (const MusicFunction& f : kMusicFunctions)
        lua_register(L, f.camelName, f.function);
}
