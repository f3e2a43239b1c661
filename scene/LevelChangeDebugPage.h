// The "Change level..." page of the developer menu: every level and cut-scene movie the level list
// names, and the change to the one chosen, through the game instance's level request.
#pragma once

#include "scene/DebugPages.h"
#include "scene/LevelRequest.h"

constexpr const char* kLevelListFileName = "levellist.res";
constexpr const char* kLevelListResourceName = "levellist"; // a 'minf' list of 'levl' entries
constexpr const char* kCutScenePrefix = "movies/scenes/";
constexpr const char* kCutSceneStartSpot = "startspot";

class LevelChangePage : public DebugSubMenu {
public:
    LevelChangePage() : DebugSubMenu("Change level...") {}
    // Loads the level list into the permanent group, then one row per 'levl' entry in table order;
    // "Couldn't get level list resource." when there is no list.
    void populate() override;
    void clear() override; // the rows go and the label is "Change level..." again

    // The activate callback of a row: a "movies/scenes/" label asks for that cut scene (no level,
    // the start spot "startspot"), any other for that level (no cut scene, no start spot). The
    // request goes to the scene's level request and the row's window leaves its stack.
    static void changeLevel(DebugMenuItem* item, u32 user);
};

// The one request the page fills, for the process's life; all empty before the first choice.
fw::LevelChangeRequest& debugLevelChangeRequest();
// Fills the request from a chosen label as changeLevel does, each text cut to 259 characters.
void fillLevelChangeRequest(fw::LevelChangeRequest& request, const char* label);
