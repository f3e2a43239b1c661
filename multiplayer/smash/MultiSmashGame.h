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
#include "input/PadState.h"
#include "world/smash/SmashRecord.h"

namespace fw {
class GameObjectBase;
}
class NetEvent_GameEvent;
class NetEvent_LaunchGame;
class NetEvent_PowerupEvent;
class NetEvent_WeaponEvent;
class CameramanBehavior63;

// The pad button that ends a turn. Past a finished round or match the end scroll reads the menu
// action choose, whose pad button it is too.
constexpr int kCrossButton = PAD_X;
// The pad button of the menu action back, which leaves the one-player level after five failed
// attempts; the overlay's prompt shows this button's picture.
constexpr int kLeaveButton = PAD_TRIANGLE;
// Local players: two on the split screen, one in the one-player game.
constexpr int kLocalPlayers = 2;
// The one-player target game: side 0 alone against side 1's castle of targets.
constexpr u32 kGameTypeOnePlayer = 2;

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
    // The next number of the shared table of 32 values in [0, 1), the same on every machine.
    f32 nextSharedRandom();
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
    // Once a key's (or an activation's) time is up in play, its released brick group is pinned
    // again when every loose member rests, else looked at again 2 s later.
    void notePinKey(s32 key);

    // Game events of the piece tables, raised at once: code 0 (a piece built for a side), 1 (its
    // intactness, 0..1) and 2 (its target flag).
    void raisePieceAdded(s32 side, u32 kind, u32 groupId, const Vec3& position, const Quat& orientation);
    void raisePieceHealth(s32 side, u32 groupId, f32 health);
    void raisePieceTarget(s32 side, u32 groupId, bool target);

    // The side's camera behaviour (on its camera object), or null.
    CameramanBehavior63* getCameraBehavior(s32 side);
    // Puts each existing side camera into the mode (1 intro, 2 overview, 3 play).
    void setCameraModes(s32 mode);

    // Small reads. A side outside 0..1 reads 0; a slot outside 0..23 reads null.
    u32 score(s32 side) const;
    u32 roundWins(s32 side) const;
    f32 tripleTime(s32 side) const;
    const smash::PieceSlot* pieceSlot(bool side0Castle, int index) const;
    bool isOnePlayerGame() const;

    // ---- round set-up and castle building ----
    void setupRound();
    void buildCastle(s32 side, u32 castleType);
    void buildPiece(u32 castleType, u32 pieceKind, const Vec3& position, const Quat& baseOrientation,
                    s32 side, const Quat& pieceOrientation);
    void removeSideBricks(s32 side);

    // ---- the full-screen captions over the split screen ----
    void drawOverlay();

    // Failed one-player attempts since its level was entered.
    static u32 retryCount;

private:
    MultiSmashGame();
    // The parts of update: the intro's line and its wait, one frame of play, the end of a match.
    void updateIntro(f32 stateTimeBefore);
    void updatePlay(f32 dt);
    void updateMatchOver();
    // The one-player game won (or given up): on to the next level of the list.
    void leaveOnePlayerLevel();

    bool leavingLevel = false; // the one-player level's leave was asked for
};

// The event handlers and the launch (the events' apply forwards to these). A weapon event of a
// side other than 0 and 1, or of a power outside 0..2 or not a number, is ignored; its shot
// enters MS_SHOT only while a round is in play.
void launchMultiplayerLevel(const NetEvent_LaunchGame& event);
void handleWeaponEvent(const NetEvent_WeaponEvent& event);
void handleGameEvent(const NetEvent_GameEvent& event);
void handlePowerupEvent(const NetEvent_PowerupEvent& event);

// Raises a game event: builds it and hands it to handleGameEvent at once.
void raiseGameEvent(u32 code, u32 word1 = 0, u32 word2 = 0, u32 word3 = 0, u32 word4 = 0,
                    const Vec3& vector = Vec3{}, const Quat& quaternion = Quat{0.0f, 0.0f, 0.0f, 1.0f});

// Plays a named 'wave' sound on a free voice of the bus flags (narration 1, power-ups 0), at the
// origin when positional and bound to no object; a missing sound or no free voice plays nothing.
void playSmashSound(const char* name, u32 flags);
// A narration line of the mode (voice flags 1).
void playNarration(const char* name);

// Sees every game event raised on this machine just before it is applied (null: none); for
// tests and tools that follow a match.
void setGameEventTap(void (*tap)(const NetEvent_GameEvent& event));

// The tables of the castle builder and the sides' characters.
const char* getPieceObjectName(u32 castleType, u32 kind);
const char* getActorObjectName(u32 character);
f32 getActorHeightOffset(u32 character);
const char* getCharacterDisplayName(u32 character);
Vec3 computeWind(f32 angle);

// Fills smashHost's rows with the mode's answers; the game's start-up calls it.
void installSmashHost();
