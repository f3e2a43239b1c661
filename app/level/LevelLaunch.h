// How the menus, the intro and the level scripts start a level: the next level path goes to the
// movie state when it names a puppet-show movie, otherwise the level flow is prepared as a story
// or a castle-smash level and the game changes to "loading". The front end's single-player launch
// first plays a character's voice line and goes on once it has been spoken.
#pragma once

#include "core/Types.h"

constexpr const char* kPuppetShowPrefix = "movies/puppetshows";
constexpr const char* kCastleAttackPrefix = "levels/castle_attack/";
constexpr const char* kMultiplayerPrefix = "levels/multiplayer/";

void launchNextLevelMultiPlayer();
void launchNextLevelSinglePlayer();
// The single-player launch, then the profile's progress: a first save for a new profile, or the
// next chapter and level the level list gives for the path.
void launchNextLevelFromMenu();
// The castle-smash set-up values of a single-player castle attack on that level.
void setupCastleAttackMatch(const char* levelPath);
// The voice line of r in [0, 1) (the four quarters), silences the fourth effects bus, plays the
// line and leaves a dismiss task that launches from the menu when the line is over.
const char* launchVoiceLine(f32 r);
void launchWithVoiceLine();
// The running level's index in the level menu, from the script level list; -1 when unknown.
s32 levelMenuIndex();

struct lua_State;
void registerLevelLaunchScripts(lua_State* L);
