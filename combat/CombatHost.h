// What the combat code reads of the application above it, through answers the game's start-up
// installs. Unset, each row gives the answer of a fresh profile and a plain running game: speed
// 1, no shake, no frame step, flow not suspended, combat input on.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "gameobject/GameObjectBase.h"

namespace combatHost {

// The saved profile's damage scale for the difficulty (1 when unset).
using DifficultyScaleFn = f32 (*)();
void setDifficultyScale(DifficultyScaleFn fn);
DifficultyScaleFn difficultyScaleQuery();
f32 difficultyScale();

// The application's one game speed (1.0 normal; lower slows the game).
using GameSpeedFn = f32 (*)();
using SetGameSpeedFn = void (*)(f32 speed);
void setGameSpeedHooks(GameSpeedFn get, SetGameSpeedFn set);
GameSpeedFn gameSpeedQuery();
SetGameSpeedFn setGameSpeedQuery();
f32 gameSpeed();
void setGameSpeed(f32 speed); // unset: kept here, so the combat code still reads it back

// The application's screen shake, in the shake's own argument order.
using ShakeFn = void (*)(f32 a, f32 b, f32 c, f32 d, f32 e, f32 f);
void setShake(ShakeFn fn);
ShakeFn shakeQuery();
void shake(f32 a, f32 b, f32 c, f32 d, f32 e, f32 f);

// The application's stored frame step (seconds; 0 when unset).
using FrameStepFn = f32 (*)();
void setFrameStep(FrameStepFn fn);
FrameStepFn frameStepQuery();
f32 frameStep();

// True while the application's game flow is suspended (its freeze count is non-zero).
using FlowSuspendedFn = bool (*)();
void setFlowSuspended(FlowSuspendedFn fn);
FlowSuspendedFn flowSuspendedQuery();
bool flowSuspended();

// The application's player-control switch (off during scripted sequences): while off, combat
// buttons read as released. True unset, or what setPlayerControlEnabled last wrote.
using CombatInputFn = bool (*)();
void setCombatInput(CombatInputFn fn);
CombatInputFn combatInputQuery();
bool combatInputEnabled();

// The application's flag that allows idle activity (fidgets, idle lists, idle sounds; true unset).
using IdleActivityFn = bool (*)();
void setIdleActivity(IdleActivityFn fn);
IdleActivityFn idleActivityQuery();
bool idleActivityAllowed();

// The object the top game state answers for a request (8: the active camera object), and the
// state's own orientation, used when there is no such object. Unset: none, and false.
using TopStateObjectFn = fw::GameObjectBase* (*)(s32 request);
using TopStateOrientationFn = bool (*)(Quat& out);
void setTopStateHooks(TopStateObjectFn object, TopStateOrientationFn orientation);
TopStateObjectFn topStateObjectQuery();
TopStateOrientationFn topStateOrientationQuery();
fw::GameObjectBase* topStateObject(s32 request);
bool topStateOrientation(Quat& out);

// The game-play state's move close-up: its timer set to the move close-up time.
using StartCloseUpFn = void (*)();
void setStartCloseUp(StartCloseUpFn fn);
StartCloseUpFn startCloseUpQuery();
void startCloseUp();

// The level statistics' counts of a troll-power activation and of a "spin_catch" catch.
using CountFn = void (*)();
void setCountHooks(CountFn trollPower, CountFn specialMove);
CountFn trollPowerCountQuery();
CountFn specialMoveCountQuery();
void countTrollPower();
void countSpecialMove();

// The level statistics' player loss counter: a retry region put the player back.
void setPlayerRetryCount(CountFn fn);
CountFn playerRetryCountQuery();
void countPlayerRetry();

// The HUD's troll-power effect: the camera shake of that strength after a delay of length seconds;
// nothing until the HUD answers it.
using TrollPowerHudEffectFn = void (*)(f32 a, f32 b);
void setTrollPowerHudEffect(TrollPowerHudEffectFn fn);
TrollPowerHudEffectFn trollPowerHudEffectQuery();
void startTrollPowerHudEffect(f32 a, f32 b);

// The HUD's prompt is up (the combat translator's gate); false unset.
using PromptActiveFn = bool (*)();
void setPromptActive(PromptActiveFn fn);
PromptActiveFn promptActiveQuery();
bool promptActive();

// The saved profile's difficulty (0 to 4; 2 while a level fixes it at normal); 1, a fresh
// profile's, unset.
using DifficultyFn = u32 (*)();
void setDifficulty(DifficultyFn fn);
DifficultyFn difficultyQuery();
u32 difficulty();

// The player-control switch's writer (the freeze and the lever take control from the player and
// give it back). Unset: the value is kept here, and combatInputEnabled reads it back while no
// reader is set; setting either hook starts it at true again.
using SetPlayerControlFn = void (*)(bool allowed);
void setPlayerControlSetter(SetPlayerControlFn fn);
SetPlayerControlFn playerControlSetterQuery();
void setPlayerControlEnabled(bool allowed);

// The name of the player character's species ("brolk_..."); "" unset or without a player.
using PlayerCharacterNameFn = const char* (*)();
void setPlayerCharacterName(PlayerCharacterNameFn fn);
PlayerCharacterNameFn playerCharacterNameQuery();
const char* playerCharacterName();

// The chest and push behaviours: whether an application object exists (true unset), and the
// running level's folder path ("" unset or without a level).
using ApplicationPresentFn = bool (*)();
void setApplicationPresent(ApplicationPresentFn fn);
ApplicationPresentFn applicationPresentQuery();
bool applicationPresent();
using LevelFolderFn = const char* (*)();
void setLevelFolder(LevelFolderFn fn);
const char* levelFolder();

} // namespace combatHost

// ---- the fighting character's rows (combat/Combat.cpp) ----
class Cameraman;
class ZUvoCritter;
namespace combatHost {
// What the fighting character reads of the profile, the level statistics, the game's current
// player and the camera-man. Unset, each answers as a fresh profile and a game without level
// statistics or camera-man: the name itself, factors of 1, nothing counted, no camera-man.
struct CharacterRows {
    // The costume body the profile selects for a character name (only when its body resource
    // exists); null: the name itself.
    const char* (*costumeBodyName)(const char* name) = nullptr;
    // The health factor of a player character of that body name.
    f32 (*costumeScale)(const char* name) = nullptr;
    // The health factor of every other character, by the difficulty.
    f32 (*difficultyHealthScale)() = nullptr;
    // The fairy-dust and damage factors of that body name.
    f32 (*fairyBonusScale)(const char* name) = nullptr;
    f32 (*damageBonusScale)(const char* name) = nullptr;
    // An AI character destroyed without hit points: the count of defeated enemies and the level
    // goals' kill under the placement's character name ("" without one).
    void (*countEnemyDefeated)(const char* characterName) = nullptr;
    // The player character destroyed without hit points.
    void (*countPlayerDefeat)() = nullptr;
    // The game's two current-player fields take the player's body (null: none).
    void (*setPlayerBody)(ZUvoCritter* body) = nullptr;
    // The application's camera-man; null without one.
    Cameraman* (*cameraman)() = nullptr;
    // Coins paid into the profile's purse (saturating); the HUD's fairy-dust highlight started.
    void (*addToPurse)(u32 coins) = nullptr;
    void (*startDustHighlight)() = nullptr;
};
CharacterRows& characterRows();
// The calls through the rows, with the unset answers above.
const char* costumeBodyName(const char* name);
f32 costumeScale(const char* name);
f32 difficultyHealthScale();
f32 fairyBonusScale(const char* name);
f32 damageBonusScale(const char* name);
void countEnemyDefeated(const char* characterName);
void countPlayerDefeat();
void setPlayerBody(ZUvoCritter* body);
Cameraman* cameraman();
void addToPurse(u32 coins);
void startDustHighlight();
} // namespace combatHost

// ---- hits, blocks and death: the pad rumble, the level goals, level scripts, script calls, the
// fairy dust and the contact hit of other objects ----

namespace zym {
class Cell;
}

namespace combatHost {

// One rumble pulse of a pad: both motor levels (0..1), held for hold seconds, then faded to 0 over
// fade seconds; a new pulse replaces the one in progress.
struct RumblePulse {
    f32 low = 0.0f;
    f32 high = 0.0f;
    f32 hold = 0.0f;
    f32 fade = 0.0f;
};

struct HitHooks {
    void (*rumble)(s32 pad, const RumblePulse& pulse) = nullptr;
    // The level goals that count hits of hit-type flag 23.
    void (*countFlaggedHit)() = nullptr;
    // A named level script started; false when none runs.
    bool (*runLevelScript)(const char* name) = nullptr;
    // A script global called with one integer.
    void (*callLuaFunction)(const char* name, s32 value) = nullptr;
    // count fairy-dust pickups thrown out at the place with the spread; critical for a critical kill.
    void (*spawnFairyDust)(const Vec3& position, const Quat& orientation, zym::Cell* cell, s32 count,
                           f32 spread, bool critical) = nullptr;
    // The fairy-dust-out sound at the place.
    void (*playFairyDustOut)(const Vec3& position) = nullptr;
    // A touching object's own contact hit on the character (contact and extra passed as they come).
    void (*contactHit)(fw::GameObjectBase* object, fw::GameObjectBase* character, const void* contact,
                       void* extra) = nullptr;
    // A breakable prop destroyed: the level statistics' count, and the level goals that count
    // destroyed objects of the prop's name.
    void (*countSmashed)() = nullptr;
    void (*onSmashed)(const char* objectName) = nullptr;
};

HitHooks& hitHooks();

// The calls through the rows; each does nothing (false) while its row is unset, except rumble,
// which then keeps the last pulse of each pad for lastRumble to read back.
void rumble(s32 pad, const RumblePulse& pulse);
RumblePulse lastRumble(s32 pad); // zero for a pad outside 0..4 or before any pulse
void clearLastRumble();
void countFlaggedHit();
bool runLevelScript(const char* name);
void callLuaFunction(const char* name, s32 value);
void spawnFairyDust(const Vec3& position, const Quat& orientation, zym::Cell* cell, s32 count, f32 spread,
                    bool critical);
void playFairyDustOut(const Vec3& position);
void contactHit(fw::GameObjectBase* object, fw::GameObjectBase* character, const void* contact, void* extra);
void countSmashed();
void onSmashed(const char* objectName); // nothing for null

} // namespace combatHost

// ---- the HUD's notifications ----
namespace combatHost {
// A HUD notification of the kind with all its other values 0 (kind 2: draw the ice dragon's meter
// this frame); nothing unset.
using HudMessageFn = void (*)(s32 kind, s32 value);
void setHudMessage(HudMessageFn fn);
HudMessageFn hudMessageQuery();
void postHudMessage(s32 kind);
} // namespace combatHost
