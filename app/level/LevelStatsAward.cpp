// The end-of-level pay: each statistic of the level is worth the pounds per unit of the script
// table "endoflevel_stats.poundsFor_List", scaled by the difficulty. The screen counts the lines up
// by raising the cap it passes; every call recomputes from the counters and the profile.
#include "app/level/LevelStats.h"
#include "app/save/MemcardManager.h"
#include "core/DataFormat.h"
#include "render/Draw2D.h"
#include "script/LuaRef.h"
#include "script/ScriptNumbers.h"
#include "script/ScriptState.h"

namespace {

constexpr const char* kPoundsTable = "endoflevel_stats.poundsFor_List";
constexpr const char* kTitleTable = "endoflevel_stats.title_List";
constexpr const char* kAmountKey = "dialogueLines.sec_menus.menus_lvlstat_b";
constexpr const char* kTotalKey = "dialogueLines.sec_menus.menus_lvlstat_total";
constexpr const char* kTitleKey = "dialogueLines.sec_menus.menus_lvlstat_title";
constexpr const char* kStyleWordKey = "dialogueLines.sec_menus.style_word";
constexpr const char* kStyleStringKey = "dialogueLines.sec_menus.stylestring";
constexpr const char* kDefaultStyleWord = "Style";
// Titles are looked up as title_0 to title_98, and the search ends at the first missing one.
constexpr int kTitleSlots = 99;
constexpr int kStyleLabelCapacity = 100; // 99 characters
constexpr int kLineTextCapacity = 256;

// The values index both kStatNames and the counts array in computeAward, so the three must keep
// the same order.
enum StatLine : int {
    STAT_NEW_QUEST = 0,
    STAT_OPPONENTS = 1,
    STAT_SMASHED = 2,
    STAT_NEW_CHALICE = 3,
    STAT_CASH = 4,
    STAT_STYLE = 5,
};
// Each name serves twice: as the key of the pounds per unit and, with "_Text" added, as the key of
// the line's label.
const char* const kStatNames[kLevelStatLines] = {"newQuest",   "oppDefeated", "smashed",
                                                 "newChalice", "cashAward",   "styleGrade"};
constexpr s64 kCoinBonus = 3;
constexpr s64 kDinarBonus = 10;
constexpr s32 kChalicesCountedPerLevel = 5;

// The pounds table, or none: a missing table leaves every value at its default.
struct PoundsTable {
    LuaRef table;
    bool present = false;

    f32 number(const char* key, f32 fallback) const
    {
        return present ? table.getFloat(key, fallback) : fallback;
    }
    std::string text(const char* key) const
    {
        // getString's result is tested for null because a std::string must not be built from a
        // null pointer.
        const char* found = present ? table.getString(key, "") : "";
        return found ? found : "";
    }
};

// The shown count, the level's total and the raw value of one statistic.
struct StatCounts {
    // shown is what gets paid, levelTotal feeds the score that picks the title, and raw is printed
    // in the label. With 30 opponents and a maximum of 20 the line pays for 20 but its label says
    // 30.
    s64 shown;
    s64 levelTotal;
    s64 raw;
};

s64 atLeastZero(s64 value)
{
    return value > 0 ? value : 0;
}
s64 smaller(s64 a, s64 b)
{
    return a < b ? a : b;
}

std::string formatNumber(const char* format, s64 value)
{
    char text[kLineTextCapacity];
    formatDataNumbers(text, kLineTextCapacity, format, value);
    return text;
}

} // namespace

void LevelStats::styleText(char* buffer, int capacity) const
{
    const char* word = getTextByKey(kStyleWordKey);
    std::string wordText = *word ? word : kDefaultStyleWord;
    FixedString<50> key;
    // Grades count from 0 and the text keys from 1, so grade 2 reads the key ending in
    // "stylestring3".
    key.format("%s%u", kStyleStringKey, styleGrade + 1);
    formatBounded(buffer, capacity, "%s: %s", wordText.c_str(), getTextByKey(key.c_str()));
}

// The cap limits the amounts and the shown total, not the returned money, so the result is the
// same at whatever step of the counting it is called.
u32 LevelStats::computeAward(u32 cap, const LevelAwardTexts& texts) const
{
    const Profile& profile = currentProfile();
    const s32 menuIndex = levelListMenuIndex(s32(chapter), s32(level));
    const s32 questCount = countForLevel(s32(chapter), s32(level));
    const f32 scale = profile.statsDifficultyScale();

    PoundsTable pounds;
    if (g_luaState) {
        pounds.table.setGlobals();
        pounds.present = pounds.table.descend(kPoundsTable);
    }

    s64 chalicesHeld = 0;
    for (s32 i = 0; i < kChalicesCountedPerLevel; ++i)
        chalicesHeld += profile.hasChalice(menuIndex, i) ? 1 : 0;
    const s64 opponentsMax = scriptInteger(pounds.number("oppDefeated_Max", 0.0f));
    const s64 smashedMax = scriptInteger(pounds.number("smashed_Max", 0.0f));
    f32 styleAward = 0.0f;
    if (pounds.present) {
        // Works on a copy because descend moves the reference, and pounds.table is still needed
        // for the units below.
        LuaRef awards = pounds.table;
        if (awards.descend("styleAward"))
            styleAward = awards.getFloatAt(s32(styleGrade), 0.0f);
    }
    const s64 styleShown = scriptInteger(f32(scriptInteger(styleAward)) * scale);

    // In the cash row shown is 0, so no unit price applies to it; its pay is the bonus alone, and
    // coins plus dinars appear just in the label.
    const StatCounts counts[kLevelStatLines] = {
        {questsDone, completedForLevel(profile, chapter, level, questCount), questsDone},
        {smaller(opponentsDefeated, opponentsMax), smaller(opponentsDefeated, opponentsMax),
         opponentsDefeated},
        {smaller(smashed, smashedMax), smaller(smashed, smashedMax), smashed},
        {chalicesFound, chalicesHeld, chalicesFound},
        {0, 0, s64(coins) + dinars},
        {styleShown, styleShown, styleShown},
    };

    // Assigning six empty strings removes the texts of an earlier call and makes the indexing
    // below valid.
    if (texts.labels)
        texts.labels->assign(kLevelStatLines, std::string());
    if (texts.amounts)
        texts.amounts->assign(kLevelStatLines, std::string());
    s64 earned = 0;
    s64 total = 0;
    s64 levelScore = 0;
    s64 capLeft = cap;
    bool capReached = false;
    for (int k = 0; k < kLevelStatLines; ++k) {
        const StatCounts& line = counts[k];
        const s64 unit = k == STAT_STYLE ? 1 : scriptInteger(pounds.number(kStatNames[k], 1.0f) * scale);
        const s64 bonus = k == STAT_CASH ? s64(coins) * kCoinBonus + s64(dinars) * kDinarBonus : 0;
        // Two coins and one dinar make 2 x 3 + 1 x 10 = 16. The lower bound keeps a negative
        // script value from reducing the shown total.
        const s64 lineAward = atLeastZero(bonus + unit * line.shown);
        // The bonus is left out here, so coins and dinars appear in the shown total but not in the
        // returned money.
        earned += unit * line.shown;
        total += lineAward;
        levelScore += unit * line.levelTotal;
        if (texts.labels) {
            std::string format;
            if (k == STAT_STYLE) {
                char style[kStyleLabelCapacity];
                styleText(style, kStyleLabelCapacity);
                format = style;
            } else {
                format = pounds.text((std::string(kStatNames[k]) + "_Text").c_str());
            }
            (*texts.labels)[k] = formatNumber(format.c_str(), line.raw != 0 ? line.raw : line.shown);
        }
        if (texts.amounts) {
            (*texts.amounts)[k] =
                capReached ? "-" : formatNumber(getTextByKey(kAmountKey), smaller(capLeft, lineAward));
        }
        // Updated after the amount is written, so the line that crosses the cap still shows its
        // part. With a cap of 100 and awards of 60, 70 and 20 the amounts are 60, 40 and "-", and
        // the total is 100.
        capReached = capReached || lineAward > capLeft;
        capLeft -= smaller(capLeft, lineAward);
    }

    const s64 shownTotal = smaller(cap, total);
    if (texts.shownTotal)
        *texts.shownTotal = u32(shownTotal);
    if (texts.totalText)
        *texts.totalText = formatNumber(getTextByKey(kTotalKey), shownTotal);
    if (texts.titleText) {
        std::string title;
        LuaRef titles;
        bool haveTitles = false;
        if (g_luaState) {
            titles.setGlobals();
            haveTitles = titles.descend(kTitleTable);
        }
        FixedString<32> name;
        for (int i = 0; haveTitles && i < kTitleSlots; ++i) {
            LuaRef entry = titles;
            name.format("title_%d", i);
            if (!entry.descend(name.c_str()))
                break;
            // The search goes on after a match and the last one wins, so the list should rise in
            // points: with 0, 500 and 1000 a score of 700 takes the second title.
            if (entry.getFloat("points", 0.0f) <= f32(levelScore)) {
                const char* found = entry.getString("title", "");
                title = found ? found : "";
            }
        }
        char text[kLineTextCapacity];
        const FormatArg arg = FormatArg::text(title.c_str());
        formatDataText(text, kLineTextCapacity, getTextByKey(kTitleKey), &arg, 1);
        *texts.titleText = text;
    }
    // Negative sums become 0 and sums too large for 32 bits become 0xFFFFFFFF, where a plain cast
    // would wrap.
    return u32(earned <= 0 ? 0 : earned >= 0xFFFFFFFFll ? 0xFFFFFFFFu : u32(earned));
}
