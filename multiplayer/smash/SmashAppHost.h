// What the castle-smash mode asks of the application above it: the split screen, the level and
// state changes of a match, the players' pads, their menu readings and their rumble. The game's start-up
// installs the rows; unset, each row does nothing and a pad reads as absent.
#pragma once

#include "core/Types.h"

struct MenuInput;
struct PadState;

namespace smashAppHost {

struct Rows {
    // The screen back to one view: split screen off, both viewport cameras cleared, the
    // controller check on again.
    void (*endSplitScreen)() = nullptr;
    // The loading state's next level path, level version and state name (63 characters kept).
    void (*setNextLevelPath)(const char* path) = nullptr;
    void (*setNextLevelVersion)(const char* version) = nullptr;
    void (*setNextStateName)(const char* name) = nullptr;
    // Starts the level set by setNextLevelPath (a movie path plays as a movie).
    void (*loadNextLevel)() = nullptr;
    // The game flow's transition to the named state after the delay; clearQueue drops pending ones.
    void (*changeState)(const char* name, f32 delay, bool clearQueue) = nullptr;
    // Tears the current level down (its objects and level resources).
    void (*teardownLevel)() = nullptr;
    // Leaves the level for the next one of the level list.
    void (*gotoNextLevel)(bool skipMenus) = nullptr;
    // The local player's pad (0..4), or null when the player has none.
    PadState* (*playerPad)(s32 player) = nullptr;
    // The local player's menu reading (0..4), which the end scroll reads, or null as for the pad.
    MenuInput* (*playerMenu)(s32 player) = nullptr;
    // A player's rumble: motor strengths, then full strength for holdTime and a fade over fadeTime.
    void (*startRumble)(s32 player, f32 left, f32 right, f32 holdTime, f32 fadeTime) = nullptr;
};

Rows& rows();

void endSplitScreen();
void setNextLevelPath(const char* path);
void setNextLevelVersion(const char* version);
void setNextStateName(const char* name);
void loadNextLevel();
void changeState(const char* name, f32 delay, bool clearQueue);
void teardownLevel();
void gotoNextLevel(bool skipMenus);
PadState* playerPad(s32 player);
MenuInput* playerMenu(s32 player);
void startRumble(s32 player, f32 left, f32 right, f32 holdTime, f32 fadeTime);

} // namespace smashAppHost
