// The combat settings that are the same for every character, read once a run from the global
// script tables: the tuning block, the knockback strengths per attack level, the linked
// characters (costume and variant characters that borrow a base character's combat data), the
// power levels, and the fixed bone chains of the striking body regions.
#pragma once

#include "core/Types.h"
#include "scene/draw/TorchEffectPool.h"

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

struct CombatGlobals {
    CombatTuning tuning;
    std::vector<TrollPowerLevel> trollPowerLevels; // ascending by count
    f32 regenTimer = 0.0f;
    TorchEffectPool torchEffects;
};

CombatGlobals& combatGlobals();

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

// Forgets the run's tables (the links, the power levels, the tuning back to its defaults), for a
// new script state.
void resetCombatGlobals();
