// The sound script functions: scripts play sounds by resource name (2D, or 3D at a vector), get a
// sound handle back for later control, pause, resume and stop single sounds or all of them, set
// the game-wide volume of a bus, configure the ducking, choose where the listener stands, and pick
// the reverb preset. Handles are opaque values that name one hand-out of one voice, so a handle
// kept after its sound has ended never reaches the voice's next sound.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

struct lua_State;
class SoundVoice;

// STAND-IN for what these functions ask of subsystems not built yet: the game-object manager's
// range object and the active camera's listen-from-camera flag. Their owners fill the entries;
// unset ones mean "no range object" and "no camera".
struct SoundScriptHost {
    // Answers whether the range object accepts a sound at this position; null: there is none.
    bool (*rangeAccepts)(const Vec3& soundPosition) = nullptr;
    // The active camera's flag (1: listen at the camera, 0: at its target); null: no camera.
    u8* (*cameraListenFlag)() = nullptr;
};
SoundScriptHost& soundScriptHost();

// Script bus names: "sfx" 0, "dialog" 1, "music" 2, "background" 3, "special" 4, "gui" 5; any
// other name (and null) 0.
int busIndexFromName(const char* name);

// The voice a script value names: a handle as a light userdata, or a full userdata carrying one;
// null for anything else and for a handle whose voice has been recycled.
SoundVoice* soundVoiceArgument(lua_State* L, int index);

void registerSoundFunctions(lua_State* L);
