// The world-object, HUD and game commands: tuning of the enemy cart, the cannon and a combat
// character's vulnerability, moving objects between cells, the retry region's destination, the
// swinging gravity, clearing the level of distant objects, timers and scripts, stopping every
// sound, scattering coins, the HUD's title, help text and puzzle counter, and the quests. The
// command bodies are declared in ScriptCommands.h; this header holds what their tests share.
#pragma once

#include "core/Types.h"

// The coins "cSpawn_Coins" scatters: value and effect of an ordinary and of a super coin.
constexpr u32 kSuperCoinValue = 10;
constexpr const char* kCoinEffect = "fx/fx_pickup_coin";
constexpr const char* kSuperCoinEffect = "fx/fx_pickup_coin_blue";
