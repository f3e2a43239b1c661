#include "multiplayer/smash/MultiSmashGame.h"

void handleGameEvent(const NetEvent_GameEvent&) {}
void handlePowerupEvent(const NetEvent_PowerupEvent&) {}
