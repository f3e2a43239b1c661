#include "multiplayer/smash/MultiSmashGame.h"

u32 MultiSmashGame::retryCount = 0;

MultiSmashGame::MultiSmashGame() = default;

MultiSmashGame& MultiSmashGame::instance()
{
    static MultiSmashGame game;
    return game;
}

void MultiSmashGame::reset() {}
bool MultiSmashGame::start() { return true; }
void MultiSmashGame::setState(u32 newState) { record().state = newState; }
void MultiSmashGame::update(f32) {}
void MultiSmashGame::endRound(s32) {}
bool MultiSmashGame::isPlaying() const { return smash::smashRecord().isPlaying(); }
void MultiSmashGame::leaveMatch() {}
void MultiSmashGame::startNextRound() {}
void MultiSmashGame::playMusic(s32) {}
const char* MultiSmashGame::getNarrationPath(u32, const char*) { return ""; }
u32 MultiSmashGame::nextSharedRandom() { return 0; }
void MultiSmashGame::addScore(s32, u32) {}
void MultiSmashGame::subtractScore(s32, u32) {}
void MultiSmashGame::postGameEvent(s32, u32) {}
void MultiSmashGame::startTripleTime(s32) {}
void MultiSmashGame::clearHudEffects() {}
s32 MultiSmashGame::getMatchWinner() const { return -1; }
bool MultiSmashGame::isSideTrailing(s32) { return false; }
u32 MultiSmashGame::countStandingTargets(bool) { return 0; }
void MultiSmashGame::addPiece(bool, u32, u32, const Vec3&, const Quat&) {}
void MultiSmashGame::setPieceTarget(bool, u32, bool) {}
void MultiSmashGame::setPieceHealth(bool, u32, f32) {}
void MultiSmashGame::scheduleActivation(u32) {}
void MultiSmashGame::samplePieces(f32) {}
void MultiSmashGame::endShot() {}
void MultiSmashGame::enterTurnRelease() {}
void MultiSmashGame::swapWeapons() {}
fw::GameObjectBase* MultiSmashGame::getSideObject(s32) { return nullptr; }
fw::GameObjectBase* MultiSmashGame::getCamera(s32) { return nullptr; }
void MultiSmashGame::onTargetTowerDown(s32, s32) {}
void MultiSmashGame::onWeaponFired(fw::GameObjectBase*) {}
void MultiSmashGame::notePinKey(s32) {}

void launchMultiplayerLevel(const NetEvent_LaunchGame&) {}
void handleWeaponEvent(const NetEvent_WeaponEvent&) {}
void raiseGameEvent(u32, u32, u32, u32, u32, const Vec3&, const Quat&) {}
const char* getPieceObjectName(u32, u32) { return ""; }
const char* getActorObjectName(u32) { return ""; }
f32 getActorHeightOffset(u32) { return 0.0f; }
const char* getCharacterDisplayName(u32) { return ""; }
Vec3 computeWind(f32) { return Vec3{0.0f, 0.0f, 0.0f}; }
void installSmashHost() {}
