// The current level's achievements (the quests of the screen) and its statistics counters. The
// level-list script says which achievements a level has and their targets; play advances them,
// a reached target completes one with a notification and a jingle and records it in the saved
// profile's per-level bits; the level's end turns the counters into money and the lines of the
// end-of-level screen.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <string>
#include <vector>

class LuaRef;
struct Profile;

enum AchievementId : u32 {
    ACHIEVEMENT_NONE = 0,
    ACHIEVEMENT_COMPLETIST = 1,   // a named smashable destroyed
    ACHIEVEMENT_FINISHER = 2,     // a finishing hit
    ACHIEVEMENT_FAIRIES = 3,      // only ever completed by earlier visits
    ACHIEVEMENT_TROLL_POWER = 4,  // the player enters the troll-power state
    ACHIEVEMENT_EXPLORER = 5,     // chalices
    ACHIEVEMENT_PERFECT = 6,      // the level finished without a retry
    ACHIEVEMENT_KILL_PIRATES = 7, // deaths by character name prefix, to 10
    ACHIEVEMENT_KILL_KNIGHTS = 8,
    ACHIEVEMENT_KILL_TREES = 9,
    ACHIEVEMENT_KILL_DWARVES = 10,
    ACHIEVEMENT_CUSTOM = 11,       // set done by the level script, by position
    ACHIEVEMENT_SPECIAL_MOVE = 12, // the special move's "spin_catch" stage
    ACHIEVEMENT_FOOD = 13,         // the "find_all" kinds, to 21
    ACHIEVEMENT_PIRATE_HOOKS = 14,
    ACHIEVEMENT_TROPHY = 15,
    ACHIEVEMENT_SNOWCAPS = 16,
    ACHIEVEMENT_PEGLEGS = 17,
    ACHIEVEMENT_POISON_APPLES = 18,
    ACHIEVEMENT_TOYS = 19,
    ACHIEVEMENT_THEATER_TICKETS = 20,
    ACHIEVEMENT_CROWNS = 21,
};
constexpr u32 kLastAchievementId = ACHIEVEMENT_CROWNS;

constexpr int kAchievementSlots = 5;
constexpr int kAchievementParamCapacity = 48; // 47 characters
constexpr u32 kUnknownPlace = 0xFFFFFFFF;     // a chapter or level the level list does not give

struct AchievementEntry {
    u8 achieved = 0; // now or in an earlier visit
    u32 id = ACHIEVEMENT_NONE;
    u32 target = 0;
    FixedString<kAchievementParamCapacity> param;
    u32 progress = 0;
};

// The six statistics of the end-of-level screen.
constexpr int kLevelStatLines = 6;

// What LevelStats::computeAward fills besides the money; a null part is not wanted.
struct LevelAwardTexts {
    std::vector<std::string>* labels = nullptr;  // resized to six
    std::vector<std::string>* amounts = nullptr; // resized to six
    std::string* totalText = nullptr;
    std::string* titleText = nullptr;
    u32* shownTotal = nullptr;
};

class LevelStats {
public:
    static LevelStats& instance();

    // At every level start: clear when valid, load from the level list, zero the counters from
    // questsDone to dinars (the style grade stays), valid.
    void reset();
    void clear();
    void loadFromLevelFile();
    // The totals of the chalice and "find_all" entries from the level's objects.
    void countPickups();

    // Events of play.
    void advance(u32 id, bool notify = true);
    void onCharacterDied(const char* characterName);
    void onSmashed(const char* objectName);
    void onTrollPower() { advance(ACHIEVEMENT_TROLL_POWER, false); }
    void onSpecialMove() { advance(ACHIEVEMENT_SPECIAL_MOVE, false); }
    void onFinisher() { advance(ACHIEVEMENT_FINISHER, false); }
    void onQuestDone(s32 index);
    void onLevelEnd();
    void complete(s32 index, bool silent);

    // The number of achievements the level list gives a level (0 to 5): entries from the first
    // while their type is known.
    static s32 countForLevel(s32 chapter, s32 level);
    // How many of the level's first count achievement bits the profile has; count when the place
    // is unknown.
    static s32 completedForLevel(const Profile& profile, u32 chapter, u32 level, s32 count);

    // The entry's two texts; both empty outside 0 to 4 or for an empty entry.
    void entryText(s32 index, std::string& title, std::string& status) const;

    // The money the level pays, Σ unit x shown count over the six statistics, with the texts of the
    // end-of-level screen shown up to cap (0xFFFFFFFF: all of it).
    u32 computeAward(u32 cap, const LevelAwardTexts& texts) const;
    // "<style word>: <style string>" of the last style grade, cut to capacity - 1 characters.
    void styleText(char* buffer, int capacity) const;

    u8 valid = 0;
    AchievementEntry entries[kAchievementSlots];
    u32 chapter = kUnknownPlace;
    u32 level = kUnknownPlace;
    u32 questsDone = 0;
    u32 opponentsDefeated = 0;
    u32 smashed = 0;
    u32 chalicesFound = 0;
    u8 parchmentFound = 0; // the level's parchment was taken in this visit
    u32 playerRetries = 0;
    u32 coins = 0;
    u32 dinars = 0;
    u32 styleGrade = 0;

private:
    bool placeKnown() const { return chapter < 8 && level < 8; }
    // The HUD's quest-progress notice of the entry: its slot, new progress and target.
    void postProgress(s32 index) const;
};

// The texts "achievement_Text" returns.
extern std::string g_achievementTitle;
extern std::string g_achievementStatus;

// An achievement type of the level list, with the entry's text parameter for "find_all".
u32 achievementIdFromType(const char* type, const char* param);
// Reads the five entries of a level-list achievements table into entries.
void readAchievementEntries(const LuaRef& table, AchievementEntry* entries);

// The level list's calls for the achievements (app/level/LevelStatsScript.cpp). Each calls its
// global through the protected call when it is a function; a script error ends the program.
LuaRef levelListAchievementsFromLevelFile(const char* levelFile, const char* levelVersion);
LuaRef levelListAchievementsFromIndex(s32 chapter, s32 level);
s32 levelListMenuIndex(s32 chapter, s32 level); // -1 when the global is no function
void playMusicTheme(const char* theme);         // nothing when the global is no function
struct lua_State;
void registerLevelStatsScripts(lua_State* L);
