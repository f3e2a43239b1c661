// A fighter's repertoire beyond single attacks: the combo chains of "combodefs" and the special
// moves of "combat_special_moves", read per base character and cached, then gathered per attacker
// into one set: the combos by range and the moves split into special, strong and mana moves, each
// attack bound to an animation of the character's body.
#pragma once

#include "core/Types.h"

#include <string>
#include <vector>

class Critter;
class LuaRef;

struct AttackRef {
    std::string name; // an attack data name (or, for some hits, an animation name)
    s32 animIndex = -1;
};

struct ComboDef {
    std::string name;
    std::vector<AttackRef> strings; // the steps in order
    std::string linked;             // the combo this one continues into
    f32 range = 0.0f;
    s32 mode = 0; // 5: another combo may link into this one

    static constexpr s32 kLinkTargetMode = 5;
    void read(const LuaRef& entry);
};

// Button codes of a move's "inputs".
constexpr s32 kMoveButtonAttack = 0;
constexpr s32 kMoveButtonSpecial = 1;
constexpr s32 kMoveButtonJump = 3;
constexpr s32 kMoveButtonStrong = 4;
constexpr s32 kMoveButtonMana = 6;

// The kinds of special move: the hit-type bit of its first attack.
constexpr s32 kMoveKindSpecial = 10;
constexpr s32 kMoveKindStrong = 11;
constexpr s32 kMoveKindMana = 36;

struct SpecialMove {
    std::vector<AttackRef> attacks; // one per part, in part order
    std::vector<AttackRef> hits;    // one per part; may be empty texts
    std::vector<std::string> targets;
    std::vector<s32> inputs; // button codes
    s32 cost = 0;
    f32 prereqtime = 0.0f;
    s32 priority = 0;
    u64 prereqs = 0;
    s32 kind = 0; // 10 special, 11 strong, 36 mana, 0 none

    void read(const LuaRef& entry);
};

struct CharacterComboSet {
    struct ComboEntry {
        ComboDef* combo = nullptr; // owned by the combo cache
        s32 step = 0;
    };
    struct MoveEntry {
        SpecialMove* move = nullptr; // owned by the special-move cache
        s32 value = 0;
    };
    struct LinkedCombo {
        ComboDef* combo = nullptr;
        s32 index = 0;
        s32 step = 0;
    };

    s32 currentCombo = 0;
    s32 currentMove = 0;
    s32 state[2] = {};
    std::vector<ComboEntry> combos; // ascending range
    std::vector<MoveEntry> specialMoves;
    std::vector<MoveEntry> strongMoves;
    std::vector<MoveEntry> manaMoves;
    std::string charKey; // the linked base character
    s32 texgroup = 0;
    LinkedCombo linkedCombo;
};

std::vector<ComboDef*> readComboDefs(const char* characterName, s32 texgroup);
std::vector<SpecialMove*> loadSpecialMoves(const char* characterName);
void buildCharacterComboSet(CharacterComboSet& set, const char* characterName, s32 texgroup);
// Binds every animation index of the set to the body's animations (none: all stay -1).
void bindComboAnimations(CharacterComboSet& set, Critter* body, const char* characterKey, s32 texgroup);

struct FoundCombo {
    ComboDef* combo = nullptr;
    s32 index = -1;
};
FoundCombo findLinkedCombo(const CharacterComboSet& set, const ComboDef& combo);
void startLinkedCombo(CharacterComboSet& set, const ComboDef& combo, s32 step);

const std::vector<CharacterComboSet::MoveEntry>* movesOfKind(const CharacterComboSet& set, s32 kind);
std::vector<SpecialMove*> movesOfKindList(const CharacterComboSet& set, s32 kind);
std::vector<SpecialMove*> movesWithHitType(const CharacterComboSet& set, s32 kind, int bit);

struct FoundMove {
    const CharacterComboSet::MoveEntry* entry = nullptr;
    s32 part = -1;
    s32 move = -1;
};
FoundMove findMoveByAttackName(const CharacterComboSet& set, s32 kind, const char* attackName, bool allParts);

void freeComboDefs();
void freeSpecialMoves();
void freeComboSets(); // the built sets' cache
