#include "multiplayer/smash/MultiSmashGame.h"

void MultiSmashGame::setupRound() {}
void MultiSmashGame::buildCastle(s32, u32) {}
void MultiSmashGame::buildPiece(u32, u32, const Vec3&, const Quat&, s32, const Quat&) {}
void MultiSmashGame::removeSideBricks(s32) {}
