/*
 * Turns events of play into achievement progress and records what gets completed. reset() fills
 * the five entries from the level list and marks those the profile already has; countPickups()
 * relies on those ids and marks, so it must come after the load. Events then raise progress
 * through advance() and onSmashed(), while onQuestDone() and onLevelEnd() go straight to
 * complete(), which acts once per entry and writes the profile bit. The static counting methods
 * read a fresh list, so asking about another level leaves the current entries alone. Slot
 * positions tie list, HUD and profile together and must not be reordered.
 */
#include "app/level/LevelStats.h"

#include "app/level/LevelFlow.h"
#include "app/save/MemcardManager.h"
#include "app/states/LoadingState.h"
#include "core/DataFormat.h"
#include "gameobject/GameObjTempl.h"
#include "render/Draw2D.h"
#include "script/LuaRef.h"
#include "script/ScriptCall.h"
#include "script/ScriptNumbers.h"
#include "ui/hud/Hud.h"

#include <strings.h>

#include <cstring>

// Both texts belong to the entry asked for last, and clear() empties them so that a new level does
// not show the old one's.
std::string g_achievementTitle;
std::string g_achievementStatus;

namespace {

// Pairs a script word with an achievement id. Several rows may share an id, and in kDeathPrefixes
// the word is just the start of a name.
struct TypeName {
    const char* name;
    u32 id;
};

// "find_all" is not a row here because its id depends on the parameter as well;
// achievementIdFromType handles it first.
const TypeName kAchievementTypes[] = {
    {"completist", ACHIEVEMENT_COMPLETIST},     {"finisher", ACHIEVEMENT_FINISHER},
    {"fairies", ACHIEVEMENT_FAIRIES},           {"trollPower", ACHIEVEMENT_TROLL_POWER},
    {"explorer", ACHIEVEMENT_EXPLORER},         {"perfect", ACHIEVEMENT_PERFECT},
    {"kill_pirates", ACHIEVEMENT_KILL_PIRATES}, {"kill_knights", ACHIEVEMENT_KILL_KNIGHTS},
    {"kill_trees", ACHIEVEMENT_KILL_TREES},     {"kill_dwarves", ACHIEVEMENT_KILL_DWARVES},
    {"custom_cindral", ACHIEVEMENT_CUSTOM},     {"brolk_a_mania", ACHIEVEMENT_SPECIAL_MOVE},
};
constexpr const char* kFindAllType = "find_all";
// The kinds of "find_all", named by the entry's parameter.
const TypeName kFindAllKinds[] = {
    {"food", ACHIEVEMENT_FOOD},       {"pirate_hooks", ACHIEVEMENT_PIRATE_HOOKS},
    {"trophy", ACHIEVEMENT_TROPHY},   {"snowcaps", ACHIEVEMENT_SNOWCAPS},
    {"peglegs", ACHIEVEMENT_PEGLEGS}, {"poison_apples", ACHIEVEMENT_POISON_APPLES},
    {"toys", ACHIEVEMENT_TOYS},       {"theater_tix", ACHIEVEMENT_THEATER_TICKETS},
    {"crowns", ACHIEVEMENT_CROWNS},
};

// Level objects counted for the totals; onions count for food although no pickup advances it.
const TypeName kPickupTypes[] = {
    {"pickup_chalice", ACHIEVEMENT_EXPLORER}, {"pickup_turkey", ACHIEVEMENT_FOOD},
    {"pickup_fish", ACHIEVEMENT_FOOD},        {"pickup_ham", ACHIEVEMENT_FOOD},
    {"pickup_onion", ACHIEVEMENT_FOOD},       {"pickup_pirate_hook", ACHIEVEMENT_PIRATE_HOOKS},
    {"pickup_trophy", ACHIEVEMENT_TROPHY},    {"pickup_snowman_cap", ACHIEVEMENT_SNOWCAPS},
    {"pickup_pegleg", ACHIEVEMENT_PEGLEGS},   {"pickup_poison_apple", ACHIEVEMENT_POISON_APPLES},
    {"pickup_toy", ACHIEVEMENT_TOYS},         {"pickup_theater_ticket", ACHIEVEMENT_THEATER_TICKETS},
    {"pickup_crowns", ACHIEVEMENT_CROWNS},
};

// Deaths that count, by the prefix of the character's "character" property.
const TypeName kDeathPrefixes[] = {
    {"pirate_", ACHIEVEMENT_KILL_PIRATES},
    {"evil_knight_", ACHIEVEMENT_KILL_KNIGHTS},
    {"evil_tree_", ACHIEVEMENT_KILL_TREES},
    {"gnome_", ACHIEVEMENT_KILL_DWARVES},
};

enum TitleForm : u8 {
    TITLE_TARGET,       // the title text formatted with the target
    TITLE_TARGET_PARAM, // with the target and the parameter
    TITLE_PLAIN,        // the title text as it is
    TITLE_PARAM,        // the entry's own parameter
};
enum StatusForm : u8 {
    STATUS_COUNT, // progress of target
    STATUS_DONE,  // empty until progress, then the done text
};

// titleKey may be null only with TITLE_PARAM, the one form for which entryText looks up no title
// text.
struct EntryTexts {
    const char* titleKey;
    TitleForm title;
    StatusForm status;
};

// By id 1 to 21.
const EntryTexts kEntryTexts[kLastAchievementId] = {
    {"dialogueLines.sec_menus.menus_ach_completist", TITLE_TARGET_PARAM, STATUS_COUNT},
    {"dialogueLines.sec_menus.menus_ach_finisher", TITLE_TARGET, STATUS_COUNT},
    {"dialogueLines.sec_menus.menus_ach_fairies", TITLE_TARGET, STATUS_COUNT},
    {"dialogueLines.sec_menus.menus_ach_trollpower", TITLE_TARGET, STATUS_COUNT},
    {"dialogueLines.sec_menus.menus_ach_explorer", TITLE_TARGET, STATUS_COUNT},
    {"dialogueLines.sec_menus.menus_ach_perfect", TITLE_PLAIN, STATUS_DONE},
    {"dialogueLines.sec_menus.menus_ach_kill_pirates", TITLE_TARGET, STATUS_COUNT},
    {"dialogueLines.sec_menus.menus_ach_kill_knights", TITLE_TARGET, STATUS_COUNT},
    {"dialogueLines.sec_menus.menus_ach_kill_trees", TITLE_TARGET, STATUS_COUNT},
    {"dialogueLines.sec_menus.menus_ach_kill_dwarves", TITLE_TARGET, STATUS_COUNT},
    {nullptr, TITLE_PARAM, STATUS_DONE},
    {"dialogueLines.sec_menus.menus_ach_brolkamania", TITLE_TARGET, STATUS_COUNT},
    {"dialogueLines.sec_menus.menus_ach_food", TITLE_TARGET, STATUS_COUNT},
    {"dialogueLines.sec_menus.menus_ach_hooks", TITLE_TARGET, STATUS_COUNT},
    {"dialogueLines.sec_menus.menus_ach_trophy", TITLE_TARGET, STATUS_COUNT},
    {"dialogueLines.sec_menus.menus_ach_snowcap", TITLE_TARGET, STATUS_COUNT},
    {"dialogueLines.sec_menus.menus_ach_peglegs", TITLE_TARGET, STATUS_COUNT},
    {"dialogueLines.sec_menus.menus_ach_poison_apple", TITLE_TARGET, STATUS_COUNT},
    {"dialogueLines.sec_menus.menus_ach_toy", TITLE_TARGET, STATUS_COUNT},
    {"dialogueLines.sec_menus.menus_ach_tix", TITLE_TARGET, STATUS_COUNT},
    {"dialogueLines.sec_menus.menus_ach_crowns", TITLE_TARGET, STATUS_COUNT},
};
constexpr const char* kStatusCountKey = "dialogueLines.sec_menus.menus_ach_complete_0";
constexpr const char* kStatusDoneKey = "dialogueLines.sec_menus.menus_ach_complete_1";

constexpr const char* kAchievementsOfFile = "levelList_getAchievements_FromLevelFile";
constexpr const char* kAchievementsOfIndex = "levelList_getAchievements_FromIndex";
constexpr const char* kQuestJingle = "quest_complete";
constexpr const char* kCommentaryProbe = "test";
constexpr const char* kDefaultLevelVersion = "default";
constexpr int kTextCapacity = 256;

// Ignores case and takes the first match. The null test comes first because strcasecmp needs two
// real strings; a null or unknown name gives ACHIEVEMENT_NONE.
template <int N> u32 idByName(const TypeName (&rows)[N], const char* name)
{
    for (const TypeName& row : rows)
        if (name && strcasecmp(row.name, name) == 0)
            return row.id;
    return ACHIEVEMENT_NONE;
}

// Unlike idByName this match is case-sensitive. "pickup_fish" and "pickup_ham" both give
// ACHIEVEMENT_FOOD, so one entry counts them together.
u32 pickupIdOf(const std::string& typeName)
{
    for (const TypeName& row : kPickupTypes)
        if (typeName == row.name)
            return row.id;
    return ACHIEVEMENT_NONE;
}

// The range test relies on the "find_all" ids running without a gap from 13 to 21. A new kind
// outside that range would keep the list's target instead of a counted one.
bool countsPickups(u32 id)
{
    return id == ACHIEVEMENT_EXPLORER || (id >= ACHIEVEMENT_FOOD && id <= ACHIEVEMENT_CROWNS);
}

// A place field of the level list: an integer, or unknown when missing.
u32 placeField(const LuaRef& table, const char* key)
{
    // The kind is tested first because 0 is a valid chapter or level, so a default of 0 could not
    // be told from a missing field.
    if (table.kindOf(key) != kLuaKindNumber)
        return kUnknownPlace;
    // A negative number wraps to a large unsigned one, -1 to 0xFFFFFFFF, and so fails the below-8
    // test of placeKnown().
    return u32(scriptInteger(table.getFloat(key, 0.0f)));
}

LuaRef levelListTable(const char* function, const ScriptArgument* args, int count)
{
    ScriptResult result;
    if (!callOptionalGlobal(function, args, count, &result))
        return LuaRef();
    return result.table;
}

std::string formatted(const char* format, const FormatArg* args, int count)
{
    char text[kTextCapacity];
    formatDataText(text, kTextCapacity, format, args, count);
    return text;
}

} // namespace

// The parameter matters for "find_all" alone: with "toys" it gives 19, with an unlisted word
// ACHIEVEMENT_NONE.
u32 achievementIdFromType(const char* type, const char* param)
{
    if (type && strcasecmp(type, kFindAllType) == 0)
        return idByName(kFindAllKinds, param);
    return idByName(kAchievementTypes, type);
}

// Expects room for kAchievementSlots entries. It sets target, param and id but not achieved or
// progress, so callers hand in fresh entries.
void readAchievementEntries(const LuaRef& table, AchievementEntry* entries)
{
    FixedString<32> name;
    for (int i = 0; i < kAchievementSlots; ++i) {
        AchievementEntry& entry = entries[i];
        name.format("pf_%d", i);
        const s32 target = scriptInteger(table.getFloat(name.c_str(), 0.0f));
        // A negative target becomes 0 here; cast directly it would turn into a huge count that
        // play could not reach.
        entry.target = target > 0 ? u32(target) : 0;
        name.format("ps_%d", i);
        // The parameter has to be stored before the type is read, since a "find_all" type is
        // resolved through it.
        entry.param.assign(table.getString(name.c_str(), ""));
        name.format("type_%d", i);
        entry.id = achievementIdFromType(table.getString(name.c_str(), nullptr), entry.param.c_str());
    }
}

LuaRef levelListAchievementsFromLevelFile(const char* levelFile, const char* levelVersion)
{
    const ScriptArgument args[2] = {scriptTextArgument(levelFile), scriptTextArgument(levelVersion)};
    return levelListTable(kAchievementsOfFile, args, 2);
}

LuaRef levelListAchievementsFromIndex(s32 chapter, s32 level)
{
    const ScriptArgument args[2] = {scriptNumberArgument(chapter), scriptNumberArgument(level)};
    return levelListTable(kAchievementsOfIndex, args, 2);
}

s32 levelListMenuIndex(s32 chapter, s32 level)
{
    const ScriptArgument args[2] = {scriptNumberArgument(chapter), scriptNumberArgument(level)};
    ScriptResult result;
    if (!callOptionalGlobal("levelList_getMenuIndex_FromIndices", args, 2, &result))
        return -1;
    return scriptInteger(result.number);
}

void playMusicTheme(const char* theme)
{
    const ScriptArgument args[1] = {scriptTextArgument(theme)};
    callOptionalGlobal("playMusicTheme", args, 1);
}

LevelStats& LevelStats::instance()
{
    static LevelStats stats;
    return stats;
}

void LevelStats::reset()
{
    if (valid)
        clear();
    loadFromLevelFile();
    // The load marks earlier achievements directly rather than through complete(), so this counts
    // the quests done in the present visit.
    questsDone = 0;
    opponentsDefeated = 0;
    smashed = 0;
    chalicesFound = 0;
    parchmentFound = 0;
    playerRetries = 0;
    coins = 0;
    dinars = 0;
    valid = 1;
}

// Leaves the statistics counters as they are; reset() is what zeroes them.
void LevelStats::clear()
{
    for (AchievementEntry& entry : entries)
        entry = AchievementEntry();
    chapter = kUnknownPlace;
    level = kUnknownPlace;
    g_achievementTitle.clear();
    g_achievementStatus.clear();
    valid = 0;
}

void LevelStats::loadFromLevelFile()
{
    // Emptied before the early returns below, so a level without a file or list ends up with no
    // achievements and an unknown place.
    for (AchievementEntry& entry : entries)
        entry = AchievementEntry();
    chapter = kUnknownPlace;
    level = kUnknownPlace;
    const char* file = nextLevelPath();
    const char* version = !*nextLevelVersion() ? kDefaultLevelVersion : nextLevelVersion();
    if (!*file)
        return;
    const LuaRef list = levelListAchievementsFromLevelFile(file, version);
    if (list.empty())
        return;
    chapter = placeField(list, "chapterIndex");
    level = placeField(list, "levelIndex");
    readAchievementEntries(list, entries);
    const Profile& profile = currentProfile();
    for (s32 i = 0; i < kAchievementSlots; ++i) {
        // With an unknown place no profile bit can be read or written, so the entries are shown as
        // done and play no longer advances them. Otherwise slot i follows bit i: a target of 10
        // with its bit set starts at 10 of 10.
        if (!placeKnown() || profile.hasAchievement(s32(chapter), s32(level), i)) {
            entries[i].achieved = 1;
            entries[i].progress = entries[i].target;
        }
    }
}

// Starts again from zero, so calling it twice does not double the totals, but progress made in
// play since the load is dropped. An unachieved chalice entry with 5 chalices in the level, 2 of
// them in the profile, becomes 2 of 5; an achieved food entry with 4 items becomes 4 of 4.
void LevelStats::countPickups()
{
    const Profile& profile = currentProfile();
    const s32 menuIndex = LevelFlow::instance().levelMenuIndex;
    for (AchievementEntry& entry : entries) {
        if (!countsPickups(entry.id))
            continue;
        // The totals come from the level itself, whatever the list said; so does the count of an
        // achieved entry, which shows full.
        entry.target = 0;
        entry.progress = 0;
        for (const auto& [name, templ] : g_gameObjTemplMgr.templates()) {
            if (pickupIdOf(templ->typeName) != entry.id)
                continue;
            ++entry.target;
            // The object's unique_ID is the chalice number under which the profile remembers it.
            // Other kinds are not remembered singly, so they begin at 0 unless the whole entry is
            // achieved.
            f32 uniqueId = 0.0f;
            templ->props.getFloat("unique_ID", uniqueId, 0.0f);
            const bool had =
                entry.id == ACHIEVEMENT_EXPLORER && profile.hasChalice(menuIndex, scriptInteger(uniqueId));
            if (entry.achieved || had)
                ++entry.progress;
        }
    }
}

void LevelStats::postProgress(s32 index) const
{
    const AchievementEntry& entry = entries[index];
    Hud::instance().addMessage(HUD_MSG_QUEST_PRTROLLSS, index, s32(entry.progress), s32(entry.target), 0.0f);
}

void LevelStats::advance(u32 id, bool notify)
{
    // Unused slots carry ACHIEVEMENT_NONE too. Without this return such an event would match them,
    // and with a target of 0 each would complete at once.
    if (id == ACHIEVEMENT_NONE)
        return;
    for (s32 i = 0; i < kAchievementSlots; ++i) {
        AchievementEntry& entry = entries[i];
        // The loop goes on after a match, so two slots with the same id both advance. Skipping
        // achieved ones stops progress once the target is reached.
        if (entry.id != id || entry.achieved)
            continue;
        // A pickup entry's total comes from the level's objects: while none were counted there is
        // nothing to reach, and one pickup must not complete the quest and mark the profile.
        if (countsPickups(id) && entry.target == 0)
            continue;
        ++entry.progress;
        // Posted after the increment and before complete(), so the notice carries the new count
        // and precedes the completion message. From 2 of 3 it reports 3 of 3, then the quest
        // completes.
        if (notify)
            postProgress(i);
        if (entry.progress >= entry.target)
            complete(i, false);
    }
}

// A name such as "pirate_x" advances the pirate entry. The match is case-sensitive, and no prefix
// begins another, so one death advances one id at most.
void LevelStats::onCharacterDied(const char* characterName)
{
    if (!characterName)
        return;
    for (const TypeName& row : kDeathPrefixes)
        if (std::strncmp(characterName, row.name, std::strlen(row.name)) == 0)
            advance(row.id, false);
}

// Does not use advance() because the id alone is not enough: two completist entries may name
// different objects, and just the one whose parameter equals the name, ignoring case, moves on.
void LevelStats::onSmashed(const char* objectName)
{
    if (!objectName)
        return;
    for (s32 i = 0; i < kAchievementSlots; ++i) {
        AchievementEntry& entry = entries[i];
        if (entry.id != ACHIEVEMENT_COMPLETIST || entry.achieved || entry.param.empty() ||
            strcasecmp(entry.param.c_str(), objectName) != 0)
            continue;
        ++entry.progress;
        postProgress(i);
        if (entry.progress >= entry.target)
            complete(i, false);
    }
}

// The script names a slot, not an id, so the type check keeps it from completing an entry that
// play has to earn.
void LevelStats::onQuestDone(s32 index)
{
    if (index >= 0 && index < kAchievementSlots && entries[index].id == ACHIEVEMENT_CUSTOM)
        complete(index, false);
}

void LevelStats::onLevelEnd()
{
    if (playerRetries != 0)
        return;
    for (s32 i = 0; i < kAchievementSlots; ++i)
        if (entries[i].id == ACHIEVEMENT_PERFECT)
            complete(i, true);
}

// Setting achieved first makes later calls return early, so message, count and profile bit happen
// once. silent drops just the jingle; the HUD message and the saving remain.
void LevelStats::complete(s32 index, bool silent)
{
    if (index < 0 || index >= kAchievementSlots || entries[index].achieved)
        return;
    entries[index].achieved = 1;
    Hud::instance().addMessage(HUD_MSG_QUEST_COMPLETE, 0, 0, 0, 0.0f);
    // A commentary track that replaces the level's music is not interrupted by the jingle.
    if (!silent && std::strcmp(currentCommentaryTrack(kCommentaryProbe), kCommentaryProbe) == 0)
        playMusicTheme(kQuestJingle);
    ++questsDone;
    if (placeKnown())
        currentProfile().setAchievement(s32(chapter), s32(level), index, true);
}

s32 LevelStats::countForLevel(s32 chapter, s32 level)
{
    const LuaRef list = levelListAchievementsFromIndex(chapter, level);
    if (list.empty())
        return 0;
    AchievementEntry read[kAchievementSlots];
    readAchievementEntries(list, read);
    s32 count = 0;
    // Stops at the first empty or unknown type, so known, known, unknown, known counts as 2 and
    // the last entry is not seen.
    while (count < kAchievementSlots && read[count].id >= 1 && read[count].id <= kLastAchievementId)
        ++count;
    return count;
}

s32 LevelStats::completedForLevel(const Profile& profile, u32 chapter, u32 level, s32 count)
{
    // Reporting all as completed matches loadFromLevelFile, which marks the entries achieved when
    // the place is unknown.
    if (chapter >= 8 || level >= 8)
        return count;
    s32 completed = 0;
    for (s32 i = 0; i < count; ++i)
        if (profile.hasAchievement(s32(chapter), s32(level), i))
            ++completed;
    return completed;
}

void LevelStats::entryText(s32 index, std::string& title, std::string& status) const
{
    title.clear();
    status.clear();
    if (index < 0 || index >= kAchievementSlots)
        return;
    const AchievementEntry& entry = entries[index];
    if (entry.id < 1 || entry.id > kLastAchievementId)
        return;
    // Ids start at 1 and rows at 0: id 1 reads row 0 and id 21 row 20. The range check above keeps
    // the index inside the table.
    const EntryTexts& texts = kEntryTexts[entry.id - 1];
    const FormatArg titleArgs[2] = {FormatArg::number(entry.target), FormatArg::text(entry.param.c_str())};
    switch (texts.title) {
    case TITLE_TARGET:
        title = formatted(getTextByKey(texts.titleKey), titleArgs, 1);
        break;
    case TITLE_TARGET_PARAM:
        title = formatted(getTextByKey(texts.titleKey), titleArgs, 2);
        break;
    case TITLE_PLAIN:
        title = getTextByKey(texts.titleKey);
        break;
    case TITLE_PARAM:
        title = entry.param.c_str();
        break;
    }
    // The count text takes progress first and target second, so 2 of 5 passes 2, then 5.
    if (texts.status == STATUS_COUNT) {
        const FormatArg counts[2] = {FormatArg::number(entry.progress), FormatArg::number(entry.target)};
        status = formatted(getTextByKey(kStatusCountKey), counts, 2);
    } else if (entry.progress != 0) {
        status = getTextByKey(kStatusDoneKey);
    }
}
