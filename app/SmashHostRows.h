// The castle-smash mode's rows of the application: the split screen, the loading state's next
// level and state, the game flow, the level's teardown, the level list, the players' pads and their
// rumble; and the mode's own answers to the castle props. The game's start-up installs them with
// its other hooks.
#pragma once

void installSmashHostRows();
void clearSmashHostRows();
