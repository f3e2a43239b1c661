// The combat settings that are the same for every character, read once a run from the global
// script tables: the tuning block, the knockback strengths per attack level, the linked
// characters (costume and variant characters that borrow a base character's combat data), the
// power levels, and the fixed bone chains of the striking body regions.
#pragma once

#include "combat/KnockbackMover.h"
#include "core/IntrusiveList.h"
#include "core/Types.h"
#include "gameobject/GameObjectBase.h"
#include "scene/draw/TorchEffectPool.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct CombatTuning {
    f32 hitstopSpeed = 1.0f;
    f32 animBaseSpeed = 1.0f;
    f32 chargeTime = 0.0f;
    s32 baseHp = 1;
    s32 regenHp = 0;
    f32 regenTime = 0.0f;
    f32 baseKoTime = 0.0f;
    f32 randKoTime = 0.0f;
    f32 baseDizzyTime = 5.0f;
    f32 autoTargetRadius = 0.0f;
    f32 vertRadius = 0.0f;
    s32 attackStartCancelFrames = 1;
    s32 attackRecCancelFrames = 1;
    f32 baseImpulse = 20000.0f;
    f32 jumpImpulseScaler = 1.0f;
    f32 ragdollImpulse = 1.0f;
    f32 jumpSlowTargetSpeed = -1.0f;
    f32 jumpSlowGravScaler = 1.0f;
    f32 juggleImpulse = 1.0f;
    f32 comboMaxTime = 0.0f;
    f32 ragdollExpireTime = 0.0f;
};

struct CombatAttackData;

struct TrollPowerLevel {
    u32 count = 0;
    f32 spdboost = 0.0f;
    f32 atkboost = 0.0f;
};

struct LinkedCharacter {
    std::string base;
    std::vector<std::string> names;
};

struct BoneChain {
    const char* bones[3] = {};
    int count = 0;
};

// What the combat globals work of a floating status icon, a world object above combat: the
// icon's own id, the object it decorates, its mover and its fade-out.
class CombatIcon {
public:
    virtual ~CombatIcon() = default;
    virtual s32 iconId() const = 0;
    virtual fw::GameObjectBase* iconOwner() const = 0;
    virtual fw::GameObjectBase* iconObject() = 0; // the icon's own game object
    virtual KnockbackMover& iconMover() = 0;
    // The effect told to finish, the fade clock restarted at 0 with a length of 2.5 s, fading set.
    virtual void startFadeOut() = 0;
};

// True when the icon has to go.
using IconExpiryTest = bool (*)(CombatIcon* icon);

struct StatusIconEntry {
    StatusIconEntry(CombatIcon* shown, IconExpiryTest test);

    CombatIcon* icon = nullptr; // not owned: the icon object removes itself after its fade
    IconExpiryTest expired = nullptr;
    WeakObjectRef<fw::GameObjectBase> object; // the icon's object: the entry goes with it
};

// Two fighters held together by a grab: their physics frames ignore each other.
struct GrabPair {
    GrabPair(fw::GameObjectBase* holderObject, fw::GameObjectBase* heldObject);

    WeakObjectRef<fw::GameObjectBase> holder;
    WeakObjectRef<fw::GameObjectBase> held;
};

// The combat state that belongs to no single character. Built before the game starts, it lives
// for the whole program; the application's pre-update runs update once a frame once the combat
// data is loaded.
struct CombatGlobals {
    CombatGlobals();
    ~CombatGlobals();
    CombatGlobals(const CombatGlobals&) = delete;
    CombatGlobals& operator=(const CombatGlobals&) = delete;

    // Level teardown: the icons and grab pairs go, the timers clear, the hit-stop ends at speed
    // 1.0, and the run-time animation names go (they point into the level's attack records).
    void resetForLevel();
    // dt in seconds. Nothing while the game flow is suspended.
    void update(f32 dt);
    // The game speed of this frame: power slow-down, hit-stop delay, frames, ease-out and tail.
    void updateGameSpeed(f32 dt);
    // False (nothing changes) without an attack or while the game speed is not exactly 1.0.
    bool startHitStop(const CombatAttackData* attack, f32 delay);
    // The shake (a, b, c, d) starts after delay seconds; a delay of 0 never starts it.
    void setDelayedShake(f32 a, f32 b, f32 c, f32 d, f32 delay);
    void updateDelayedShake(f32 dt);
    void addGrabPair(fw::GameObjectBase* holderObject, fw::GameObjectBase* heldObject);
    bool isPowerSlowdown() const;
    // The entry is appended; the icon is not owned.
    void addStatusIcon(CombatIcon* icon, IconExpiryTest test);

    WeakObjectRef<fw::GameObjectBase> cycledCharacter;
    u32 hitSerialCounter = 0;
    WeakObjectRef<fw::GameObjectBase> player; // the player's fighter; none outside play
    std::list<StatusIconEntry> statusIcons;
    std::vector<TrollPowerLevel> trollPowerLevels; // ascending by count
    f32 playerMeter = 0.0f;
    const CombatAttackData* hitStopAttack = nullptr; // not owned; none when no hit-stop runs
    f32 hitStopFrames = -1.0f;                       // above 0 frozen frames left; 0 down to -1 the ease-out
    f32 hitStopDelay = 0.0f; // seconds until the fighters enter their hit-stop collision
    s32 hitStopTail = 0;     // frames the hit-stop lingers after the ease-out
    f32 shakeDelay = 0.0f;   // the shake waits only while above 0
    f32 shakeValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    CombatTuning tuning;
    f32 regenTimer = 0.0f;
    std::list<GrabPair> grabPairs;
    u32 spare[3] = {0, 0, 0};
    WeakObjectRef<fw::GameObjectBase> powerSource; // keeps a started power slow-down going
    s32 bossStage = 0; // the ice-dragon battle's stage, 0..4: the boss raises it, no level reset lowers it
    u8 combatDataLoaded = 0;
    TorchEffectPool torchEffects;
};

CombatGlobals& combatGlobals();

class CombatControl;
namespace combat {
// The fighter's attack level, 0 while disabled or without an attacker.
u32 attackLevelOf(const CombatControl* fighter);
// The fighter's current attack, or null.
const CombatAttackData* currentAttackOf(const CombatControl* fighter);
} // namespace combat

// Set while the player's power slow-down runs; the game-speed step is its only writer. It is the
// sound nodes' slow-motion flag, which the scene reads.
extern u8& powerSlowdownActive;

// lvl1..lvl5, then launch_lvl1..launch_lvl5.
extern f32 pushbackStrengthTable[10];

// Runs once a run at the game's first start: every table above, and the character data list.
void loadCombatData();

// The readers of loadCombatData; a missing table leaves the defaults.
void readCombatDataStuff(CombatTuning& tuning);
void readPushbackTable();
void readLinkedCharacters();
void readTrollPowerLevels(std::vector<TrollPowerLevel>& levels);

// The base of the first linked entry whose names hold name exactly; otherwise name itself.
const std::string& resolveLinkedCharacter(const std::string& name);
// The answer may be the argument itself: a temporary text would leave it dangling.
const std::string& resolveLinkedCharacter(const char* name) = delete;
// The linked base of name, or null when name is listed under no base.
const std::string* findLinkedBase(const char* name);
const std::vector<LinkedCharacter>& linkedCharacterTable();

// The chain of one of the 13 region masks; null for any other mask.
const BoneChain* findBoneChain(u32 mask);
void buildBoneChains();
void freeBoneChains();

// Forgets the run's tables (the links, the power levels, the tuning back to its defaults, the bone
// chains and the character rows): at exit, and for a new script state.
void resetCombatGlobals();
