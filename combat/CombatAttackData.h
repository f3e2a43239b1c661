// The attack data records: one per attack a character can perform, read from the script table
// "combatattackdata_list" per character and texture group (and once a level for the shared
// "generic" set), and kept in one table keyed by the composed text char + name + type (+ the
// texture group when it is not 0). Level teardown frees the whole table at once.
#pragma once

#include "core/Types.h"

#include <string>

class LuaRef;

// Body regions that strike.
constexpr u32 kHitRegionHead = 0x200;

struct CombatAttackData {
    std::string charKey; // "char": the character key, or "generic"
    std::string name;    // also the attack's animation name
    std::string type;    // the variant tag; "no_anim": no animation of its own
    std::string whiff;   // the animation of a miss
    u32 hitRegions = 0;
    s32 texgroup = 0;
    s32 atklvl = 1;
    f32 damage = 0.0f;
    f32 critdmg = 1.2f;
    f32 stun = 1.0f;
    f32 critchance = 0.0f;
    f32 dizzy = 1.0f;
    s32 hitstop = 0;
    s32 hitstopout = 0;
    f32 time = 0.0f;
    f32 distance = 0.0f;
    f32 feather = 0.0f;
    u64 hittype = 0; // bit n for each listed hit type n (0..63)
    s32 hits = 1;
    f32 style = 0.0f;

    bool hasHitType(int n) const;

    static void read(CombatAttackData& record, const LuaRef& table);
    // The records of one character and texture group; a second load of the same pair does nothing.
    static void loadList(const char* characterName, s32 texgroup);
};

// The attacker's share of the damage formula; a missing attacker gives 0 damage.
struct AttackerShare {
    bool playerCharType = false; // the owner's species is a player character type
    bool combatObject = false;   // the owner is a combat object (its damage factor applies)
    f32 damageFactor = 1.0f;
    s32 baseDamage = 0; // the owner's character data "basedmg"; 0 without
};

// Character key + name + suffix (when given) + the texture group when it is not 0, else the same
// with the linked base of the key; none when not stored.
const CombatAttackData* findAttackData(const char* characterKey, const char* name, const char* suffix,
                                       const s32& texgroup);
const CombatAttackData* findAttackDataByKey(const char* key);
bool isAttackDataLoaded(const char* characterName, s32 texgroup);
s32 computeAttackDamage(const AttackerShare* attacker, const CombatAttackData& record);
void freeAttackData();
int attackDataCount();
// The records of one character key, in key order (the level start's summary line).
int attackDataCountOf(const char* characterKey);
