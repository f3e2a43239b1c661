// The level-script handlers behind the level editor's script actions: object groups spawned and
// killed, sounds and sound nodes, game-state values, effects asked to end, world portals, screen
// fades and conversations. The command bodies are declared in ScriptCommands.h; this header holds
// the channel names of the sound handler.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

#include <string>
#include <vector>

// The mixing channel of a level sound's "mixChannel", compared exactly: "fx" 0, "dialog" 1,
// "music" 2, "background" 3, "specialFX" 4, "interface" 5; null and any other text 0.
u32 levelSoundChannel(const char* name);

// The message an effect object takes as a request to end itself.
constexpr u32 kMessageDeathRequest = 16;
