#include "multiplayer/smash/MultiSmashGame.h"

void MultiSmashGame::drawOverlay() {}
