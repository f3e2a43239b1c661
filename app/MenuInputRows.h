// What the menus keep from the game under them, as the input manager asks it every tick: while a
// widget dialog is up in play, a conversation runs, or the pause or the developer menu is open,
// the game's pads read idle; and the developer chords' taps never reach the hero while the
// chords' held buttons are down. The game's start-up installs the rows with its other hooks.
#pragma once

void installMenuInputRows();
void clearMenuInputRows();
