// The level's way out: the advance that records a finished level, pays its bonus and asks the
// script level list which level follows. The level exit command, the level flow's exit fade and
// the multiplayer mode call it; the script commands themselves are in ScriptCommands.h.
#pragma once

class Marker;
namespace zym {
class Cell;
}

// The cell named by the marker's "cell" property; null when it names none or no level is loaded.
zym::Cell* markerCell(const Marker& marker);

// Records the level as finished, adds its bonus to the profile's coins and changes the game flow
// to the next level of the level list ("next level"), or to the menu when the list gives none or
// in the demo. skipMenus (null: false) skips the end-of-level screen. Returns 1.
int gotoNextLevel(const bool* skipMenus);
