// The saved profile: everything the game remembers between runs, in one record that the save-data
// manager holds and writes to two files (the save file with the progress, money, collectibles,
// unlockables and costumes; the options file with the sound, video and difficulty options). The
// rules behind its fields live here too: buying and switching on unlockables, costume bodies,
// difficulty steps and the scales combat takes from them, collectible bits and commentary tracks.
#pragma once

#include "core/Types.h"

constexpr u32 kProfileNeverLoaded = 0xFFFFFFFF; // version before any load or save
constexpr u32 kProfileVersion = 1;              // what every write stores

constexpr int kAchievementChapters = 8;
constexpr int kAchievementLevels = 8;
constexpr int kAchievementBytes = kAchievementChapters * kAchievementLevels;
constexpr int kChaliceLevels = 32;
constexpr int kChalicesPerLevel = 8;
constexpr int kChaliceWords = kChaliceLevels * kChalicesPerLevel / 32;
constexpr int kParchments = 32;

constexpr u32 kMaxDifficulty = 4;
constexpr u32 kFixedNormalDifficulty = 2;
// While this level runs the difficulty is fixed at normal.
constexpr const char* kFixedNormalDifficultyLevel = "levels/brolk_babies";

// Brolk's two named costumes, worn in this run only: a save stores them as the standard body.
constexpr u32 kBrolkSafariCostume = 5;
constexpr u32 kBrolkSnorkelCostume = 6;

constexpr s32 kNoUnlockable = -1;

struct Profile {
    // Sets demoMode and fixedNormalDifficulty to 0 and the progress, money, collectibles,
    // costumes, unlockables and language to their defaults; the option fields keep their values.
    void reset();

    bool beenLoaded() const { return version != kProfileNeverLoaded; }
    bool finishedFirstLevel() const { return chapMax >= 2 || lvlMax >= 3; }
    // chapter < 8, level < 8, and at or before the furthest level reached.
    bool isLevelUnlocked(s32 chapter, s32 level) const;

    // Unlockables. An unknown key has no bit: tests answer false and changes do nothing.
    static s32 unlockableBit(const char* key); // kNoUnlockable when unknown
    bool hasUnlockable(const char* key) const;
    bool isSelected(const char* key) const;
    void setSelected(const char* key, bool on);
    // Takes the price and sets the bit when the key has one and the money suffices; an owned
    // unlockable may be bought again.
    void purchase(const char* key, u32 price);

    // Money: additions saturate at 0xFFFFFFFF.
    void addDinars(u32 amount);
    // The money gift: which 1 gives 10000 once, 2 gives 5000 once, anything else 2500 each time.
    void giftCash(s32 which);
    // The level-unlock gift: chapMax at least 8 (lvlMax 1 when that raised it), then lvlMax at
    // least 8.
    void unlockAllLevels();

    // Costumes. The body a base body name wears, or null for its own (by the name's prefix);
    // resolveCostumeBody gives the costume only when its body resource is loaded.
    const char* costumeBodyName(const char* baseName) const;
    const char* resolveCostumeBody(const char* baseName) const;
    // A costume key ("costumeBrolk_0" to "costumeBrolk_3", "costumeVesk_0", ...): without toggle,
    // whether it is worn; with toggle, switches it on or off when it is bought and answers true.
    // An unknown key answers true and changes nothing.
    bool costumeSelected(const char* key, bool toggle);
    // A commentary key: without toggle, its bit in selUnlockables; with toggle, inverts that bit
    // when the key is bought and answers true.
    bool commentarySelected(const char* key, bool toggle);
    // "cheat_a" and "cheat_b" dress Brolk in the two named costumes; other names do nothing.
    void costumeCheat(const char* name);

    // Collectibles. Tests outside the ranges answer true; changes outside them do nothing.
    bool hasChalice(s32 level, s32 chalice) const;
    void setChalice(s32 level, s32 chalice, bool on);
    bool hasParchment(s32 index) const;
    void setParchment(s32 index, bool on);
    bool hasAchievement(s32 chapter, s32 level, s32 type) const;
    void setAchievement(s32 chapter, s32 level, s32 type, bool on);

    // Difficulty, 0 to 4; levels 0 and 4 must be bought ("difficultyAldric", "difficultyGrimm").
    u32 effectiveDifficulty() const { return fixedNormalDifficulty ? kFixedNormalDifficulty : difficulty; }
    bool canLowerDifficulty() const;
    bool canRaiseDifficulty() const;
    void lowerDifficulty() { difficulty = steppedDifficulty(false); }
    void raiseDifficulty() { difficulty = steppedDifficulty(true); }
    u32 steppedDifficulty(bool up) const; // the value a step would give; the same when blocked

    // Scales by the effective difficulty; 1.0 outside 0 to 4.
    f32 statsDifficultyScale() const;
    f32 attackDifficultyScale() const;
    f32 combatDifficultyScale() const;

    // Scales by a character's body name; 1.0 for an empty or null name.
    f32 costumeScale(const char* bodyName) const;
    f32 fairyBonusScale(const char* bodyName) const;
    f32 damageBonusScale(const char* bodyName) const;

    // The track to play for a level's music: a commentary track when the level (by its menu index)
    // has one and it is switched on, localised by the language's code unless the language is
    // English (0) or Dutch (5); else defaultTrack. The text lives in one buffer that the next call
    // overwrites.
    const char* commentaryTrack(const char* defaultTrack, s32 menuIndex, s32 language,
                                const char* languageCode) const;

    // Fields, with the value a reset (or, for the options, the manager's construction) gives.
    u8 demoMode = 0;              // no automatic save while set; not stored
    u8 fixedNormalDifficulty = 0; // not stored
    u32 version = kProfileNeverLoaded;
    u32 chapMax = 1; // furthest chapter reached, from 1
    u32 lvlMax = 1;  // furthest level within chapMax, from 1
    u32 chapNext = 1;
    u32 lvlNext = 1;
    u32 dinars = 0;
    u8 achieveData[kAchievementBytes] = {}; // byte chapter x 8 + level; bit i: achievement i
    u32 chalices[kChaliceWords] = {};       // bit level x 8 + chalice, bit n in word n / 32
    u32 parchment = 0;
    u32 difficulty = 1; // options file
    u32 volumeMusic = 75;
    u32 volumeFX = 100;
    u32 costumeBrolk = 0; // 0 standard, 1 to 6 a costume
    u32 costumeVesk = 0;  // 0 or 1, as the three below
    u32 costumeLirra = 0;
    u32 costumeMaiden = 0;
    u32 costumePavrik = 0;
    u32 subtitles = 0;         // options file
    u32 unlockables = 0;       // bought
    u32 selUnlockables = 0;    // switched on
    u32 language = 99;         // the language chosen in the menus
    u32 resolution = 1;        // options file: the display mode in use
    u32 pendingResolution = 1; // chosen in the options menu, not yet applied; not stored
    u8 shadows = 1;            // options file, as the flags below
    u32 videoquality = 2;
    u32 mousesensitivity = 75; // 0 to 100 in steps of 5
    u32 soundQuality = 2;
    u8 threeDSoundActive = 1;
};
