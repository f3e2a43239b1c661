// The game application's fields that the states and the level flow read and write: one set, held
// by the game application. Code that runs without a game application (the states' tests) reaches a
// program-wide set of the same fields instead.
#pragma once

#include "core/String.h"
#include "core/Types.h"

constexpr int kLevelVersionCapacity = 64; // 63 characters and the terminator

struct GameValues {
    bool levelNamedAtStart = false; // a level was named on the command line
    bool playerControl = true;      // the player's pad steers the player character
    bool idleActivity = true;       // characters may fidget, play idle lists and idle sounds
    bool demoMode = false;          // the full game's end-of-game menus are missing
    bool inFrontEnd = false;        // the front-end menu state runs
    f32 frameDelta = 0.0f;          // the pre-update's dt of the current frame
    FixedString<kLevelVersionCapacity> levelVersion;
    FixedString<kLevelVersionCapacity> levelEndScript; // a chunk run once when the level ends
};

// The game application's values while it exists, otherwise the program-wide set.
GameValues& gameValues();
