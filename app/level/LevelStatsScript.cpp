// The script globals of the achievements and the end-of-level statistics: the end-of-level screen,
// the level menus and the quest list read the current level's record and the profile through them.
#include "app/level/LevelFlow.h"
#include "app/level/LevelStats.h"
#include "app/save/MemcardManager.h"
#include "core/DataFormat.h"
#include "render/Draw2D.h"
#include "script/ScriptNumbers.h"

#include <lua.hpp>

#include <string>
#include <vector>

namespace {

constexpr const char* kForLevelKey = "dialogueLines.sec_menus.menus_37";
constexpr int kStyleResultCapacity = 30; // 29 characters

LevelStats& stats()
{
    return LevelStats::instance();
}

s32 intArg(lua_State* L, int index)
{
    return scriptInteger(lua_tonumber(L, index));
}

// The chapter and level of the "_ForLevel" functions: the last two arguments; 8 or more, or
// negative, stands for the current level's.
void placeArgs(lua_State* L, u32& chapter, u32& level)
{
    const int top = lua_gettop(L);
    const s32 c = top >= 2 ? intArg(L, top - 1) : -1;
    const s32 l = top >= 1 ? intArg(L, top) : -1;
    chapter = c >= 0 && c < 8 ? u32(c) : stats().chapter;
    level = l >= 0 && l < 8 ? u32(l) : stats().level;
}

// Completed and count of a level.
void levelCounts(lua_State* L, s32& completed, s32& count)
{
    u32 chapter = 0;
    u32 level = 0;
    placeArgs(L, chapter, level);
    count = LevelStats::countForLevel(s32(chapter), s32(level));
    completed = LevelStats::completedForLevel(currentProfile(), chapter, level, count);
}

int w_achievementText(lua_State* L)
{
    const s32 index = intArg(L, 1);
    stats().entryText(index, g_achievementTitle, g_achievementStatus);
    const bool achieved = index >= 0 && index < kAchievementSlots && stats().entries[index].achieved;
    lua_pushnumber(L, achieved ? 1 : 0);
    lua_pushstring(L, g_achievementTitle.c_str());
    lua_pushstring(L, g_achievementStatus.c_str());
    return 3;
}

int w_achievementTextForLevel(lua_State* L)
{
    s32 completed = 0;
    s32 count = 0;
    levelCounts(L, completed, count);
    char text[256] = "";
    if (count > 0)
        formatDataNumbers(text, sizeof(text), getTextByKey(kForLevelKey), completed, count);
    lua_pushstring(L, text);
    return 1;
}

int w_achievementStatsForLevel(lua_State* L)
{
    s32 completed = 0;
    s32 count = 0;
    levelCounts(L, completed, count);
    lua_pushnumber(L, completed);
    lua_pushnumber(L, count);
    return 2;
}

// The cap is a whole 32-bit word; 0xFFFFFFFF shows everything.
u32 capArg(lua_State* L, int index)
{
    const double value = lua_tonumber(L, index);
    if (!(value > 0))
        return 0;
    return value >= 4294967295.0 ? 0xFFFFFFFFu : u32(value);
}

int w_levelStatText(lua_State* L)
{
    // Kept between calls, so that nothing with a destructor lives in this frame while the pushes
    // might raise the library's memory error.
    static std::vector<std::string> labels;
    static std::vector<std::string> amounts;
    static std::string totalText;
    static std::string titleText;
    u32 shownTotal = 0;
    stats().computeAward(capArg(L, 1), {&labels, &amounts, &totalText, &titleText, &shownTotal});
    for (int k = 0; k < kLevelStatLines; ++k) {
        lua_pushstring(L, labels[k].c_str());
        lua_pushstring(L, amounts[k].c_str());
    }
    lua_pushstring(L, totalText.c_str());
    lua_pushstring(L, titleText.c_str());
    lua_pushnumber(L, shownTotal);
    return 2 * kLevelStatLines + 3;
}

int w_levelUnlocked(lua_State* L)
{
    const int top = lua_gettop(L);
    const s32 chapter = top >= 2 ? intArg(L, top - 1) : 0;
    const s32 level = top >= 1 ? intArg(L, top) : 0;
    lua_pushboolean(L, currentProfile().isLevelUnlocked(chapter, level) ? 1 : 0);
    return 1;
}

int w_levelParchment(lua_State* L)
{
    const s32 index = LevelFlow::instance().levelMenuIndex;
    lua_pushnumber(L, currentProfile().hasParchment(index) ? 1 : 0);
    lua_pushnumber(L, index);
    return 2;
}

int w_styleFromLastLevel(lua_State* L)
{
    char text[kStyleResultCapacity];
    stats().styleText(text, kStyleResultCapacity);
    lua_pushstring(L, text);
    return 1;
}

const luaL_Reg kLevelStatsFunctions[] = {
    {"achievement_Text", w_achievementText},
    {"achievement_Text_ForLevel", w_achievementTextForLevel},
    {"achievement_Stats_ForLevel", w_achievementStatsForLevel},
    {"lvlStat_Text", w_levelStatText},
    {"lvlStat_IsLevelUnlocked", w_levelUnlocked},
    {"lvlStat_Parchment", w_levelParchment},
    {"cStyleFromLastLevel", w_styleFromLastLevel},
    {nullptr, nullptr},
};

} // namespace

void registerLevelStatsScripts(lua_State* L)
{
    for (const luaL_Reg* f = kLevelStatsFunctions; f->name; ++f)
        lua_register(L, f->name, f->func);
}
