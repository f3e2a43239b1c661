// The castle-smash mode's record: the match options, the state and its clock, the scores and
// round wins, both sides' piece tables and the flags the castle props and the HUD share. One
// record exists for the whole run (smashRecord); the mode's state machine (MultiSmashGame, above
// the world objects) drives it, the props and the HUDs read it. What the props must ask of the
// machine itself (raising events, a side's camera) goes through smashHost's rows, which the
// mode's start-up installs.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "core/IntrusiveList.h"
#include "gameobject/GameObjectBase.h"

namespace smash {

// Mode states; 3 is not used.
enum State : u32 {
    MS_NONE = 0,
    MS_INTRO = 1,
    MS_OVERVIEW = 2,
    MS_ROUND_INTRO = 4,
    MS_COUNTDOWN = 5,
    MS_PLAY = 6,
    MS_ROUND_OVER = 7,
    MS_MATCH_OVER = 8,
    MS_SHOT = 10,
    MS_TURN_PRESS = 11,
    MS_TURN_RELEASE = 12,
};

constexpr int kSides = 2;
constexpr int kPieceSlots = 24;
constexpr int kPendingActivations = 24;
constexpr int kWeapons = 4;      // side 0 catapult, side 0 crossbow, side 1 catapult, side 1 crossbow
constexpr int kPinKeys = 24;
constexpr int kNarrationPathCapacity = 48;
constexpr u32 kPieceTower = 4;   // the castle builder's tower kind

// True for MS_PLAY, MS_SHOT, MS_TURN_PRESS and MS_TURN_RELEASE.
bool isPlayState(u32 state);

struct PieceSlot {
    bool used = false;
    bool isTarget = false;
    u8 kind = 0;
    Vec3 position{};
    Quat orientation{};
    u32 groupId = 0;
    f32 health = 0.0f;
};

struct PendingActivation {
    u32 groupId = 0; // 0 marks a free entry
    f32 delay = 0.0f;
};

struct PinKey {
    s32 key = 0;
    f32 timer = 0.0f; // 0: free
};

struct SmashRecord {
    // True when active and in a play state: a round is in progress.
    bool isPlaying() const;
    // The side's castle table: side 0's pieces for side 0 (the "castle flag" true).
    PieceSlot* castle(bool side0) { return side0 ? pieces[0] : pieces[1]; }

    u32 randomIndex = 0;
    u8 unusedByte = 0;
    bool active = false;
    bool extraFlag = false;
    bool tenSecondsWarned = false;
    bool tieWarned = false;
    u32 state = MS_NONE;
    PendingActivation pendingActivations[kPendingActivations]{};
    s32 lastRoundWinner = -1;
    f32 powerupTimer = 0.0f;
    f32 stateTime = 0.0f;
    u32 stateCounter = 0;
    fw::GameObjectBase* weapons[kWeapons]{};
    WeakObjectRef<fw::GameObjectBase> cameras[kSides];
    // Lobby options, written before the level starts.
    u32 mapChoice = 0;
    u32 character[kSides] = {0, 1};
    u32 castleType[kSides] = {0, 1};
    u32 gameType = 0;  // 0 castle destruction, 1 timed points, 2 one-player targets
    u32 timeLimit = 60;
    u32 targetTowers = 5;
    u32 rounds = 3;
    void* victoryScroll = nullptr;
    void* defeatScroll = nullptr;
    f32 windAngle = 0.0f;
    Vec3 wind{};
    f32 tripleTime[kSides] = {0.0f, 0.0f};
    f32 sampleClock = 0.0f;
    u32 sampleCursor = 0;
    u32 score[kSides] = {0, 0};
    u32 roundWins[kSides] = {0, 0};
    WeakObjectRef<fw::GameObjectBase> sideActor[kSides];
    fw::GameObjectBase* introActor = nullptr;
    PieceSlot pieces[kSides][kPieceSlots]{};
    s32 turnPlayer = -1;
    u32 viewsSwapped = 0;
    s32 unusedWord = 0;
    bool shotInFlight = false;
    char narrationPath[kNarrationPathCapacity] = {};

    // The flags the castle props set and the multiplayer HUD shows and decays: per side the
    // weapons-hit flash (1.0 once the other side's shot reaches this side's player spot) and the
    // oil splat, and the strong-wind laugh of the pirate reward.
    f32 hitFlash[kSides] = {0.0f, 0.0f};
    f32 oilEffect[kSides] = {0.0f, 0.0f};
    f32 pirateEffect = 0.0f;

    // The pinned props' keys, each with the seconds until it is let go.
    PinKey pinKeys[kPinKeys]{};
};

// The one record of the run.
SmashRecord& smashRecord();

// "player_%d" with the marker set number: the index-th marker's position (and orientation when
// asked for). False when the set, the index or the marker object is missing. Set 0 is side 0's:
// index 0 the base (weapons, actor, camera), 1 and 2 the castle anchors, 3 the balloon spot.
bool findPlayerByIndex(s32 markerSet, s32 index, Vec3& position, Quat* orientation = nullptr);

} // namespace smash

// What the castle props and the HUD ask of the mode's machine, installed by the mode's start-up.
// Unset, each row does nothing and answers "none".
namespace smashHost {

// A game event: code and the words the code needs (see the mode's event handler).
struct GameEventArgs {
    s32 code = 0;
    s32 a = 0, b = 0, c = 0, d = 0;
    Vec3 vector{};
    Quat rotation{};
};

struct Rows {
    void (*raiseGameEvent)(const GameEventArgs& args) = nullptr;
    void (*raiseWeaponEvent)(bool isCatapult, s32 side, s32 action, f32 power, const Quat& rotation) =
        nullptr;
    void (*raisePowerupEvent)(s32 side, s32 flag, s32 kind) = nullptr;
    // The weapon's side fired (the thrower speaks and plays its throw).
    void (*onWeaponFired)(fw::GameObjectBase* weapon) = nullptr;
    // The mode's catch-up test for a side (balloon kinds favour a trailing side).
    bool (*isSideTrailing)(s32 side) = nullptr;
    // "loc/eng/multiplayer03/%s_%s" for a character and line, formatted into the record's buffer.
    const char* (*getNarrationPath)(s32 character, const char* line) = nullptr;
    // The side's castle camera's blend time toward its followed object; a weapon switch waits
    // until it reaches 0.75. Unset: 1.0 (no blend running).
    f32 (*cameraBlendTime)(s32 side) = nullptr;
    // Points the side's camera-follow reference at an object (the weapon now controlled).
    void (*setFollowedObject)(s32 side, fw::GameObjectBase* object) = nullptr;
    // True while the pause menu shows (weapons take no input then).
    bool (*pauseMenuShown)() = nullptr;
};

Rows& rows();

void raiseGameEvent(const GameEventArgs& args);
void raiseWeaponEvent(bool isCatapult, s32 side, s32 action, f32 power, const Quat& rotation);
void raisePowerupEvent(s32 side, s32 flag, s32 kind);
void onWeaponFired(fw::GameObjectBase* weapon);
bool isSideTrailing(s32 side);
const char* getNarrationPath(s32 character, const char* line); // "" unset
f32 cameraBlendTime(s32 side);
void setFollowedObject(s32 side, fw::GameObjectBase* object);
bool pauseMenuShown();

} // namespace smashHost
