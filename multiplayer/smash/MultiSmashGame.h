// The castle-smash mode: the state machine over the one record (smash::smashRecord) that holds
// the match options, the round's state and clock, the scores and both castles' piece tables.
// One instance lives for the whole run; the level flow starts it on a match level and resets it
// when the level ends, and the application's pre-update steps it while it is active. Every change
// to a running match is a game or power-up event applied at once (handleGameEvent and
// handlePowerupEvent), so the same events could arrive from a peer.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "world/smash/SmashRecord.h"

namespace fw {
class GameObjectBase;
}
class NetEvent_GameEvent;
class NetEvent_LaunchGame;
class NetEvent_PowerupEvent;
class NetEvent_WeaponEvent;

class MultiSmashGame {
public:
    static MultiSmashGame& instance();
    smash::SmashRecord& record() { return smash::smashRecord(); }

    // ---- lifecycle and state machine ----
    void reset();
    bool start();
    void setState(u32 newState);
    void update(f32 dt);
    void endRound(s32 winner);
    bool isPlaying() const;

    // ---- launch and helpers ----
    void leaveMatch();
    void startNextRound();
    void playMusic(s32 selector);
    const char* getNarrationPath(u32 character, const char* line);
    u32 nextSharedRandom();
    void addScore(s32 side, u32 points);
    void subtractScore(s32 side, u32 points);
    void postGameEvent(s32 side, u32 points);
    void startTripleTime(s32 side);
    void clearHudEffects();
    s32 getMatchWinner() const;
    bool isSideTrailing(s32 side);
    u32 countStandingTargets(bool side0Castle);
    void addPiece(bool side0Castle, u32 kind, u32 groupId, const Vec3& position, const Quat& orientation);
    void setPieceTarget(bool side0Castle, u32 groupId, bool target);
    void setPieceHealth(bool side0Castle, u32 groupId, f32 health);
    void scheduleActivation(u32 groupId);
    void samplePieces(f32 dt);
    void endShot();
    void enterTurnRelease();
    void swapWeapons();
    fw::GameObjectBase* getSideObject(s32 side);
    fw::GameObjectBase* getCamera(s32 side);
    void onTargetTowerDown(s32 side, s32 lineSelector);
    void onWeaponFired(fw::GameObjectBase* weapon);
    // Restarts the key's 4 s timer, or takes the first free entry; nothing when all are in use.
    void notePinKey(s32 key);

    // ---- round set-up and castle building ----
    void setupRound();
    void buildCastle(s32 side, u32 castleType);
    void buildPiece(u32 castleType, u32 pieceKind, const Vec3& position, const Quat& baseOrientation, s32 side,
                    const Quat& pieceOrientation);
    void removeSideBricks(s32 side);

    // ---- the full-screen captions over the split screen ----
    void drawOverlay();

    // Failed one-player attempts since its level was entered.
    static u32 retryCount;

private:
    MultiSmashGame();
};

// The event handlers and the launch (the events' apply forwards to these).
void launchMultiplayerLevel(const NetEvent_LaunchGame& event);
void handleWeaponEvent(const NetEvent_WeaponEvent& event);
void handleGameEvent(const NetEvent_GameEvent& event);
void handlePowerupEvent(const NetEvent_PowerupEvent& event);

// Raises a game event: builds it and hands it to handleGameEvent at once.
void raiseGameEvent(u32 code, u32 word1 = 0, u32 word2 = 0, u32 word3 = 0, u32 word4 = 0,
                    const Vec3& vector = Vec3{}, const Quat& quaternion = Quat{0.0f, 0.0f, 0.0f, 1.0f});

// The tables of the castle builder and the sides' characters.
const char* getPieceObjectName(u32 castleType, u32 kind);
const char* getActorObjectName(u32 character);
f32 getActorHeightOffset(u32 character);
const char* getCharacterDisplayName(u32 character);
Vec3 computeWind(f32 angle);

// Fills smashHost's rows with the mode's answers; the game's start-up calls it.
void installSmashHost();

// added by a61-hud
// The pad button that leaves the one-player level after five failed attempts; the overlay's
// prompt shows this button's picture.
#include "input/PadState.h"
constexpr s32 kLeaveButton = PAD_TRIANGLE;
