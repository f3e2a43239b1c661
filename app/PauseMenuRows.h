// The pause menu's rows of the application: its pause counter, input block, castle-smash play and
// its camera mode, the players' menu readings, interface art, frame rate, the current
// level's quests and the two ways out (the front end with a save first, and the restart). The game's start-up
// installs them with its other hooks.
#pragma once

void installPauseMenuRows();
void clearPauseMenuRows();
