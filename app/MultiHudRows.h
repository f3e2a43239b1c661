// The castle-smash HUD's rows of the application: its numbered resource groups, the frame rate
// and the current level's place in the level list. The game's start-up installs them with its
// other hooks.
#pragma once

void installMultiHudRows();
void clearMultiHudRows();
