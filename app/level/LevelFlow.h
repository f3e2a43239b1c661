// The level flow: the one record that carries a playable level from its launch to its teardown.
// It starts a level once the loading state has brought it in and "game play" is on top, builds the
// player at the start spot or the last checkpoint, preloads the species the level spawns, runs the
// level's load scripts, drives the colour fades scripts ask for, watches the player's death and
// respawns after a fixed delay, runs the exit fade into the next level and tears it all down. It
// knows story levels and castle-smash levels (the mini-game mode).
//
// update runs from the game application's pre-update while `active` is set and the simulation is
// not paused; drawOverlay from the game-play state's 2D pass; teardown whenever a level is left.
#pragma once

#include "core/String.h"
#include "core/Types.h"

namespace zym {
class Cell;
}

enum LevelPhase : u32 {
    LEVEL_PHASE_NONE = 0,
    LEVEL_PHASE_LOADING = 1,       // a launch was requested; waiting for the loading state
    LEVEL_PHASE_STORY_RUNNING = 2, // a story level runs
    LEVEL_PHASE_SMASH_RUNNING = 3, // a castle-smash level runs
};

enum FadeColour : u32 {
    FADE_BLACK = 0,
    FADE_WHITE = 1,
    FADE_BLUE = 2,
    FADE_GREEN = 3, // and every value above
};

constexpr int kLevelFlowNameCapacity = 48; // 47 characters and the terminator
constexpr f32 kDeathDelay = 3.5f;          // seconds from death to respawn
constexpr f32 kLevelStartFadeIn = 0.5f;
constexpr f32 kRespawnFadeIn = 0.5f;
constexpr s32 kLevelMenuIndexCap = 1000;

// The colour of a fade colour code, r, g, b.
void fadeColourValues(u32 colour, f32 out[3]);

struct LevelFlow {
    static LevelFlow& instance();

    // Starts a new launch of a story (false) or castle-smash (true) level.
    void prepareLaunch(bool smash);
    // Only for the kind prepareLaunch set: next state "game play", next level path, change to
    // "loading", phase Loading; true. False, changing nothing, for the other kind.
    bool launchSmashLevel(const char* levelPath);
    bool launchStoryLevel(const char* levelPath);
    void update(f32 frameTime);
    void runPhase(LevelPhase p);
    // Creates the player at the checkpoint, or at the start spot's transform (position 3, then
    // quaternion x, y, z, w); returns whether a player exists afterwards.
    bool spawnPlayer(const f32 spotPosition[3], const f32 spotOrientation[4]);
    void startFade(f32 outTime, f32 inTime, u32 colour, const char* onFadedOut, const char* onFadedBackIn);
    void setCheckpoint(bool autoSpawn, const f32 position[3], const f32 orientation[4], const char* onReSpawn,
                       zym::Cell* cell);
    void cancelFade();
    void setOnReSpawn(const char* name);
    void drawOverlay();
    void clearLevelState();
    void teardown();
    // Every field back to the start image (levelMenuIndex -1); for tests and the program's start.
    void reset();

    u8 active = 0;
    u8 smashMode = 0;
    u8 respawnPending = 0;
    s32 levelMenuIndex = -1; // at most 1000
    u32 phase = LEVEL_PHASE_NONE;
    f32 deadTime = 0.0f;
    f32 aliveTime = 0.0f;
    f32 fadeOutTime = 0.0f;
    f32 fadeInTime = 0.0f;
    f32 fadeElapsed = 0.0f; // 0: no fade running
    f32 overlayAlpha = 0.0f;
    u32 fadeColour = FADE_BLACK;
    FixedString<kLevelFlowNameCapacity> onFadedOut;
    FixedString<kLevelFlowNameCapacity> onFadedBackIn;
    u8 exitSkipMenus = 0;
    f32 exitRemaining = 0.0f; // 0: no exit pending
    f32 exitDuration = 0.0f;
    u8 checkpointValid = 0;
    u8 autoSpawnOnRespawn = 0;
    f32 checkpointPosition[3] = {};
    f32 checkpointOrientation[4] = {};
    FixedString<kLevelFlowNameCapacity> onReSpawn;
    zym::Cell* checkpointCell = nullptr;
    FixedString<kLevelFlowNameCapacity> checkpointCharacter;

private:
    bool launchLevel(bool smash, const char* levelPath);
    // Finds "startspot0", else "startspot", and spawns the player there; false without a spot.
    bool spawnAtStartSpot();
    void resetRunValues(bool keepCharacterAndAutoSpawn);
    void runLoadScripts();
    void startDeathCleanUp();
};

// The extra species a character name brings: "brolk_*" also "brolk_troll", "lirra_funeral"
// "lirra_troll", "sleeping_maiden_funeral" "sleeping_maiden", "royal_chef" "royal_attendant"; a
// name ending in '2'..'9' the same name ending in '1'. False when there is none.
bool companionSpecies(const char* name, FixedString<64>& out);

// The species one level object needs, by its type name: "combat*" and "enemy_pirate_boss" read
// "character" and "spawnEffect", "actor*" "resourceName", "enemy_cart*" "modelRes" and also
// "peasants_cart". property answers a string property of the object, null when missing.
using ObjectProperty = const char* (*)(const char* name, void* object);
void preloadObjectSpecies(const char* typeName, ObjectProperty property, void* object);
