// Levels that the integration tests build in their own folder to run the program on, beside the
// built sample data.
#pragma once

#include <string>

// Links every entry of the built data folder into the current folder; its "levels" only when
// withLevels.
void linkBuiltData(const std::string& folder, bool withLevels);

// Builds "<name>.res" from a manifest "<name>.lua" written beside it: a level of one grey room
// with a camera rig and the player's start spot, `script` its level script. extraNodes are Lua
// node tables, each ending in a comma, added to the level's graph.
void writeRoomLevel(const std::string& name, const std::string& script, const std::string& extraNodes = "");

// Level script functions by which the level exit command goes on from this level to `next`.
std::string levelLeadingTo(const std::string& next);

// The full data set's end-game menu file, "menu_end_game.res": a run with it is no demo, whose
// level exit would go to the menu.
void writeEndGameMenuFile();

// Builds the resource file from the manifest, both named from the current folder.
void buildResourceFile(const std::string& manifest, const std::string& output);
