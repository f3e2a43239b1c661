/*
 * Gives Lua scripts their sound commands: each wrapper reads its arguments from the Lua stack,
 * acts on a voice, a bus, the ducking or the reverb, and returns how many results it pushed.
 * Playing a sound yields a handle, not a pointer, and later commands look the voice up from it
 * again, so a handle whose voice is gone does nothing. Callbacks in the shared host object, tested
 * before use, connect the commands to the range check and the camera's listen flag.
 */
#include "audio/SoundVoicesScript.h"

#include "audio/AudioBus.h"
#include "audio/DuckingTask.h"
#include "audio/ReverbState.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "core/ResourceManager.h"
#include "script/LuaVector.h"
#include "script/ScriptNumbers.h"

#include <lua.hpp>

#include <cstring>

namespace {

// Scripted 3D sounds use these in place of the voice defaults of 15 and 100.
constexpr f32 kScriptMinDistance = 4.0f;
constexpr f32 kScriptMaxDistance = 10.0f;

// The position in this table is the bus index handed to AudioBus::get, so the order matters.
const char* const kBusNames[kAudioChildBuses] = {"sfx", "dialog", "music", "background", "special", "gui"};

Vec3 vectorArgument(lua_State* L, int index)
{
    const f32* xyz = LuaVector::get(L, index);
    return Vec3{xyz[0], xyz[1], xyz[2]};
}

// A missing or non-numeric argument reads as 0, which is what lua_tonumber returns for it.
f32 numberArgument(lua_State* L, int index)
{
    return scriptFloat(lua_tonumber(L, index));
}

// play_sound(name, [position or bus name], [position]) and loop_sound alike.
int playSoundCommand(lua_State* L, bool loop)
{
    const char* name = lua_tostring(L, 1);
    bool is3D = false;
    int bus = BUS_EFFECTS;
    Vec3 position = {0.0f, 0.0f, 0.0f};
    if (LuaVector::is(L, 2)) {
        is3D = true;
        position = vectorArgument(L, 2);
    } else if (lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER) {
        // lua_tostring turns a number into text, so 3 becomes "3", matches no bus name and ends up
        // on the effects bus.
        bus = busIndexFromName(lua_tostring(L, 2));
        if (LuaVector::is(L, 3)) {
            is3D = true;
            position = vectorArgument(L, 3);
        }
    }
    if (is3D && soundScriptHost().rangeAccepts && !soundScriptHost().rangeAccepts(position))
        return 0; // refused by the range object: no result at all
    const void* found = name ? ResourceManager::find(name, kSoundDefinitionTag) : nullptr;
    const u32 flags = (loop ? kVoiceFlagLooping : 0u) | (is3D ? kVoiceFlag3D : 0u);
    SoundVoice* voice =
        found ? SoundVoices::startAt(AudioBus::get(bus), soundDefinition(found), flags, position, 0.0f)
              : nullptr;
    if (!voice) {
        lua_pushnil(L);
        return 1;
    }
    if (!loop)
        voice->release(); // back to the pool once it has ended
    // Setting these after startAt is early enough, because the voice does not reach an instance
    // before the next update.
    if (is3D) {
        voice->setMinDistance(kScriptMinDistance);
        voice->setMaxDistance(kScriptMaxDistance);
    }
    lua_pushlightuserdata(L, SoundVoices::handleOf(voice));
    return 1;
}

int w_playSound(lua_State* L)
{
    return playSoundCommand(L, false);
}

int w_loopSound(lua_State* L)
{
    return playSoundCommand(L, true);
}

int w_setDuckingParameters(lua_State* L)
{
    DuckingTask::instance().setParameters(numberArgument(L, 1), numberArgument(L, 2), numberArgument(L, 3));
    return 0;
}

int w_stopSound(lua_State* L)
{
    // A loop was not released when it started, so without the release here its voice would never
    // return to the pool.
    if (SoundVoice* voice = soundVoiceArgument(L, 1)) {
        voice->stop();
        voice->release();
    }
    return 0;
}

// Does nothing when the host has no callback or the callback has no flag to offer.
void setListenFlag(u8 value)
{
    if (soundScriptHost().cameraListenFlag)
        if (u8* flag = soundScriptHost().cameraListenFlag())
            *flag = value;
}

int w_listenFromCamera(lua_State*)
{
    setListenFlag(1);
    return 0;
}

int w_listenFromTarget(lua_State*)
{
    setListenFlag(0);
    return 0;
}

int w_isSoundPlaying(lua_State* L)
{
    // A handle that no longer names a voice answers false rather than raising an error.
    SoundVoice* voice = soundVoiceArgument(L, 1);
    lua_pushboolean(L, voice && voice->isPlaying());
    return 1;
}

int w_pauseSound(lua_State* L)
{
    if (SoundVoice* voice = soundVoiceArgument(L, 1))
        voice->pause();
    return 0;
}

int w_resumeSound(lua_State* L)
{
    if (SoundVoice* voice = soundVoiceArgument(L, 1))
        voice->resume();
    return 0;
}

int w_setVolume(lua_State* L)
{
    // Changes the offset shared by the whole game, not single voices; an unknown name changes the
    // effects bus.
    SoundVoices::globalLink().child(busIndexFromName(lua_tostring(L, 1))).setVolume(numberArgument(L, 2));
    return 0;
}

int w_getVolume(lua_State* L)
{
    lua_pushnumber(L, SoundVoices::globalLink().child(busIndexFromName(lua_tostring(L, 1))).volume);
    return 1;
}

int w_stopAllSounds(lua_State*)
{
    // Voices are stopped but not released, so the handle of a loop stays valid and stop_sound is
    // still needed to return its voice to the pool.
    SoundVoices::stopAll(false);
    return 0;
}

int w_pauseAllSounds(lua_State*)
{
    // Reaches only voices active now; a sound started afterwards is not paused.
    SoundVoices::pauseAll();
    return 0;
}

int w_resumeAllSounds(lua_State*)
{
    SoundVoices::resumeAll();
    return 0;
}

int w_ignoreNewSounds(lua_State* L)
{
    // Lua counts only nil and false as false, so passing 0 switches this on.
    SoundVoices::setIgnoreNewSounds(lua_toboolean(L, 1) != 0);
    return 0;
}

int w_enableCellBasedReverb(lua_State* L)
{
    ReverbState::instance().setEnabled(lua_toboolean(L, 1) != 0);
    return 0;
}

int w_setReverb(lua_State* L)
{
    ReverbState::instance().setPresetByName(lua_tostring(L, 1));
    return 0;
}

// In registration order.
const luaL_Reg kSoundFunctions[] = {
    {"play_sound", w_playSound},
    {"playSound", w_playSound},
    {"loop_sound", w_loopSound},
    {"loopSound", w_loopSound},
    {"set_ducking_parameters", w_setDuckingParameters},
    {"setDuckingParameters", w_setDuckingParameters},
    {"stop_sound", w_stopSound},
    {"stopSound", w_stopSound},
    {"listen_from_camera", w_listenFromCamera},
    {"listenFromCamera", w_listenFromCamera},
    {"listen_from_target", w_listenFromTarget},
    {"listenFromTarget", w_listenFromTarget},
    {"is_sound_playing", w_isSoundPlaying},
    {"isSoundPlaying", w_isSoundPlaying},
    {"pauseSound", w_pauseSound},
    {"resumeSound", w_resumeSound},
    {"setVolume", w_setVolume},
    {"getVolume", w_getVolume},
    {"stopAllSounds", w_stopAllSounds},
    {"pauseAllSounds", w_pauseAllSounds},
    {"resumeAllSounds", w_resumeAllSounds},
    {"ignoreNewSounds", w_ignoreNewSounds},
    {"enableCellBasedReverb", w_enableCellBasedReverb},
    {"setReverb", w_setReverb},
    {nullptr, nullptr},
};

} // namespace

SoundScriptHost& soundScriptHost()
{
    static SoundScriptHost host;
    return host;
}

// The match is exact, including case; a null name falls through to the effects bus.
int busIndexFromName(const char* name)
{
    for (int i = 0; i < kAudioChildBuses; ++i)
        if (name && std::strcmp(name, kBusNames[i]) == 0)
            return i;
    return BUS_EFFECTS;
}

// Light userdata is the handle itself; full userdata holds it in its first bytes. The length check
// keeps the copy within the block, and other types give null.
SoundVoice* soundVoiceArgument(lua_State* L, int index)
{
    const void* handle = nullptr;
    if (lua_type(L, index) == LUA_TLIGHTUSERDATA) {
        handle = lua_touserdata(L, index);
    } else if (lua_type(L, index) == LUA_TUSERDATA && lua_objlen(L, index) >= sizeof(void*)) {
        std::memcpy(&handle, lua_touserdata(L, index), sizeof handle);
    }
    return handle ? SoundVoices::fromHandle(handle) : nullptr;
}

void registerSoundFunctions(lua_State* L)
{
    for (const luaL_Reg* f = kSoundFunctions; f->name; ++f)
        lua_register(L, f->name, f->func);
}
