/*
 * Loads and saves the player's profile and options as two files of one fixed size, both passing
 * through the manager's single blob buffer. requestSave() sets dirty flags and process() does the
 * file work. Saving turns the current profile, and for options the live key bindings, into named
 * records; loading decodes them into a copy that replaces the profile only when the whole blob
 * reads well. currentProfile points into profiles[] and moves with selectSlot(), so everything
 * here acts on the slot selected at that moment, level progress included.
 */
#include "app/save/MemcardManager.h"

#include "app/Application.h"
#include "app/GameFlow.h"
#include "app/level/LevelFlow.h"
#include "app/level/LevelStats.h"
#include "core/DebugOption.h"
#include "core/Log.h"
#include "input/InputManager.h"
#include "platform/os/FileSystem.h"
#include "platform/os/UserFiles.h"
#include "render/Device.h"
#include "script/ScriptCall.h"
#include "script/ScriptNumbers.h"

#include <cstdio>
#include <cstring>

namespace {

// Borrowed, never deleted here; null means that instance() answers with its own static manager.
MemcardManager* s_installed = nullptr;

DebugOption* s_printSaveInfo = nullptr;
// Registered before the entry point runs; it has no visible effect.
[[maybe_unused]] DebugOption* s_printSaveInfoRegistered =
    registerDebugOption(s_printSaveInfo, "memcard/print save info", 1, 0, 2);

// Systems from major version 6 on keep the options file beside the save; older ones kept it in
// the local application-data folder. This platform follows the newer rule.
constexpr u32 kSystemMajorVersion = 6;
constexpr u32 kOptionsBesideSaveFromVersion = 6;

// The save file's u32 records, in the order they are written.
struct ProfileKey {
    const char* key;
    u32 Profile::*field;
    s8 chalice; // the chalice word instead of field; -1 for none
};

// Writing follows this order, but reading matches records by key, so the order matters only for
// the bytes written. Renaming a key makes the value in existing files unknown to ProfileReader.
const ProfileKey kProfileKeys[] = {
    {"ver", &Profile::version, -1},
    {"chapMax", &Profile::chapMax, -1},
    {"lvlMax", &Profile::lvlMax, -1},
    {"chapNext", &Profile::chapNext, -1},
    {"lvlNext", &Profile::lvlNext, -1},
    {"dinars", &Profile::dinars, -1},
    {"chalice_0", nullptr, 0},
    {"chalice_1", nullptr, 1},
    {"chalice_2", nullptr, 2},
    {"chalice_3", nullptr, 3},
    {"chalice_4", nullptr, 4},
    {"chalice_5", nullptr, 5},
    {"chalice_6", nullptr, 6},
    {"chalice_7", nullptr, 7},
    {"parchment", &Profile::parchment, -1},
    {"costumeBrolk", &Profile::costumeBrolk, -1},
    {"costumeVesk", &Profile::costumeVesk, -1},
    {"costumeLirra", &Profile::costumeLirra, -1},
    {"costumeMaiden", &Profile::costumeMaiden, -1},
    {"costumePavrik", &Profile::costumePavrik, -1},
    {"unlockables", &Profile::unlockables, -1},
    {"selUnlockables", &Profile::selUnlockables, -1},
    {"language", &Profile::language, -1},
};
// A byte block rather than a u32, so it has no row in the table and is read and written
// separately.
constexpr const char* kAchievementKey = "achieveData";

u32& profileField(Profile& profile, const ProfileKey& row)
{
    // The chalice index is tested first because chalice rows have a null field pointer.
    return row.chalice >= 0 ? profile.chalices[row.chalice] : profile.*row.field;
}

// The options file's records, in the order they are written; the key mapping goes where KEYMAP
// stands.
enum OptionsKeyKind : u8 { OPTION_VALUE, OPTION_FLAG, OPTION_RESOLUTION, OPTION_KEYMAP };
struct OptionsKey {
    const char* key;
    OptionsKeyKind kind;
    u32 Profile::*value;
    u8 Profile::*flag;
};

// A row uses either value or flag, as its kind says, and the other pointer is null. The key map
// row has neither a key nor a field, so both loops over this table must handle its kind before
// touching them.
const OptionsKey kOptionsKeys[] = {
    {"soundQuality", OPTION_VALUE, &Profile::soundQuality, nullptr},
    {"threeDSoundActive", OPTION_FLAG, nullptr, &Profile::threeDSoundActive},
    {"ver", OPTION_VALUE, &Profile::version, nullptr},
    {"volumeMusic", OPTION_VALUE, &Profile::volumeMusic, nullptr},
    {"volumeFX", OPTION_VALUE, &Profile::volumeFX, nullptr},
    {"subtitles", OPTION_VALUE, &Profile::subtitles, nullptr},
    {"resolution", OPTION_RESOLUTION, &Profile::resolution, nullptr},
    {"shadows", OPTION_FLAG, nullptr, &Profile::shadows},
    {"videoquality", OPTION_VALUE, &Profile::videoquality, nullptr},
    {"difficulty", OPTION_VALUE, &Profile::difficulty, nullptr},
    {nullptr, OPTION_KEYMAP, nullptr, nullptr},
    {"mousesensitivity", OPTION_VALUE, &Profile::mousesensitivity, nullptr},
};

// Holds the bindings while a file is being decoded, so that the input manager sees them only after
// the whole file was read.
struct KeyMapCopy {
    u32 key[kKeyMapEntries];
    u32 alternate[kKeyMapEntries];
};

// Index 12 gives "keymap12" or "altkeymap12"; writing and reading both build their names here,
// which keeps them matching.
void keyMapName(FixedString<16>& name, bool alternate, int index)
{
    name.format(alternate ? "altkeymap%d" : "keymap%d", index);
}

class ProfileReader final : public BlobKeyHandler {
public:
    explicit ProfileReader(Profile& profile) : profile(profile) {}

    bool readKnown(const BlobKey& key, u8, BlobCursor& cursor) override
    {
        if (key.is(kAchievementKey)) {
            cursor.readBlock(profile.achieveData, sizeof(profile.achieveData));
            return true;
        }
        for (const ProfileKey& row : kProfileKeys) {
            if (key.is(row.key)) {
                profileField(profile, row) = cursor.readU32();
                return true;
            }
        }
        // Nothing has been taken from the cursor for an unknown key.
        return false;
    }

private:
    Profile& profile;
};

class OptionsReader final : public BlobKeyHandler {
public:
    OptionsReader(Profile& profile, KeyMapCopy& keys) : profile(profile), keys(keys) {}

    bool readKnown(const BlobKey& key, u8, BlobCursor& cursor) override
    {
        for (const OptionsKey& row : kOptionsKeys) {
            // This row stands for two records per binding, so it compares the key with generated
            // names and, failing that, lets the search go on to the rows after it.
            if (row.kind == OPTION_KEYMAP) {
                if (readKeyMap(key, cursor))
                    return true;
                continue;
            }
            if (!key.is(row.key))
                continue;
            const u32 value = cursor.readU32();
            // Flags are stored as a full u32 but kept as 0 or 1, so a stored 7 becomes 1.
            if (row.kind == OPTION_FLAG)
                profile.*row.flag = value != 0 ? 1 : 0;
            else
                profile.*row.value = value;
            // The pending resolution follows the loaded one; loadOptionsFile() compares it with
            // the earlier value to decide whether the screen must change.
            if (row.kind == OPTION_RESOLUTION)
                profile.pendingResolution = value;
            return true;
        }
        return false;
    }

private:
    bool readKeyMap(const BlobKey& key, BlobCursor& cursor)
    {
        FixedString<16> name;
        for (int alternate = 0; alternate < 2; ++alternate) {
            for (int i = 0; i < kKeyMapEntries; ++i) {
                keyMapName(name, alternate != 0, i);
                if (key.is(name.c_str())) {
                    (alternate ? keys.alternate : keys.key)[i] = cursor.readU32();
                    return true;
                }
            }
        }
        return false;
    }

    Profile& profile;
    KeyMapCopy& keys;
};

// A place of the level list's answer; -1 for a field that is missing.
struct LevelPlace {
    s32 chapter;
    s32 level;
};

// A field of another kind, such as text, counts as missing too.
s32 placeField(const LuaRef& table, const char* key)
{
    return table.kindOf(key) == kLuaKindNumber ? scriptInteger(table.getFloat(key, 0.0f)) : -1;
}

// False means only that the call did not go through. A call that answers without a table succeeds
// with both fields at -1, so callers must test the place as well. args must hold two arguments.
bool levelListPlace(const char* function, const ScriptArgument* args, LevelPlace& place)
{
    ScriptResult result;
    if (!callOptionalGlobal(function, args, 2, &result))
        return false;
    place = {-1, -1};
    if (!result.table.empty())
        place = {placeField(result.table, "chapterIndex"), placeField(result.table, "levelIndex")};
    return true;
}

} // namespace

// Without a device there are no modes, which makes loadOptionsFile() treat every earlier
// resolution index as out of range.
u32 DisplayModeList::count() const
{
    return gfx::g_device ? gfx::g_device->displayModeCount() : 0;
}

void DisplayModeList::mode(s32 index, u32& width, u32& height) const
{
    const gfx::Device::DisplayMode found = gfx::getDisplayMode(index);
    width = found.width;
    height = found.height;
}

void DisplayModeList::switchTo(u32 width, u32 height)
{
    if (gfx::g_device)
        gfx::g_device->setDisplayMode(width, height);
}

namespace zuvo {

const fw::RTTI& ZUvoMemcardManager::getRTTI() const
{
    return classRecord();
}

const fw::RTTI& ZUvoMemcardManager::classRecord()
{
    static const fw::RTTI record("zuvo::ZUvoMemcardManager", nullptr);
    return record;
}

} // namespace zuvo

namespace {
// These references call classRecord() while static objects are made, so both records exist without
// anyone asking for them first; the base's comes before the derived one, which names it as parent.
[[maybe_unused]] const fw::RTTI& s_baseRecord = zuvo::ZUvoMemcardManager::classRecord();
[[maybe_unused]] const fw::RTTI& s_record = MemcardManager::classRecord();
} // namespace

MemcardManager::MemcardManager()
{
    // One list serves all managers and outlives them, so the pointer needs no release.
    static DisplayModeList deviceModes;
    displayModes = &deviceModes;
}

MemcardManager& MemcardManager::instance()
{
    static MemcardManager manager;
    return s_installed ? *s_installed : manager;
}

// Returns the manager in use until now, never null, so a caller can put it back later. Null
// returns to the built-in manager. The caller keeps ownership and must keep the manager alive
// while it is installed.
MemcardManager* MemcardManager::install(MemcardManager* manager)
{
    MemcardManager* previous = &instance();
    s_installed = manager;
    return previous;
}

const fw::RTTI& MemcardManager::getRTTI() const
{
    return classRecord();
}

const fw::RTTI& MemcardManager::classRecord()
{
    static const fw::RTTI record("MemcardManager", "zuvo::ZUvoMemcardManager");
    return record;
}

void MemcardManager::process(s32 operation)
{
    // Results of an earlier operation must not show through: a save with a clean profile writes no
    // profile result of its own.
    std::memset(statusFlags, 0, sizeof(statusFlags));
    if (operation == MEMCARD_LOAD) {
        status[1] = loadProfileFile() ? 1 : 0;
        // The options are loaded even when the profile failed, and their result is not reported in
        // status.
        loadOptionsFile();
    } else if (operation == MEMCARD_SAVE) {
        // Each file is written only when marked dirty, and its mark is cleared only on success, so
        // a failed save is tried again by the next one.
        if (profileDirty) {
            const bool saved = saveProfileFile();
            status[1] = saved ? 1 : 0;
            if (saved)
                profileDirty = 0;
        }
        if (optionsDirty) {
            const bool saved = saveOptionsFile();
            optionsSaveResult = saved ? 1 : 0;
            if (saved)
                optionsDirty = 0;
        }
    }
}

void MemcardManager::writeProfile()
{
    Profile& profile = *currentProfile;
    profile.version = kProfileVersion;
    u32 cursor = 0;
    for (const ProfileKey& row : kProfileKeys) {
        // Works on a copy of the value: the file gets 0 for a run-only costume while the profile
        // in memory keeps wearing it.
        u32 value = profileField(profile, row);
        // The two named costumes last for the run only.
        if (row.field == &Profile::costumeBrolk &&
            (value == kBrolkSafariCostume || value == kBrolkSnorkelCostume))
            value = 0;
        blob.writeValueRecord(cursor, row.key, value);
    }
    blob.writeBlockRecord(cursor, kAchievementKey, profile.achieveData, sizeof(profile.achieveData));
    // Must come last, since the cursor now stands behind the final record.
    blob.fillFrom(cursor);
}

bool MemcardManager::readProfile()
{
    // Starting from the current profile lets keys absent from the file keep their present values,
    // and a blob that fails halfway leaves the profile untouched.
    Profile read = *currentProfile;
    ProfileReader reader(read);
    if (!blob.readRecords(reader))
        return false;
    *currentProfile = read;
    return true;
}

void MemcardManager::writeOptions()
{
    Profile& profile = *currentProfile;
    // The bindings come from the input manager, not the profile, so it must exist before options
    // are saved or loaded.
    const InputManager& input = *InputManager::instance();
    profile.version = kProfileVersion;
    u32 cursor = 0;
    FixedString<16> name;
    for (const OptionsKey& row : kOptionsKeys) {
        if (row.kind == OPTION_KEYMAP) {
            // Main and alternate keys alternate in the file: keymap0, altkeymap0, keymap1 and so
            // on.
            for (int i = 0; i < kKeyMapEntries; ++i) {
                keyMapName(name, false, i);
                blob.writeValueRecord(cursor, name.c_str(), u32(input.bindingKey(i)));
                keyMapName(name, true, i);
                blob.writeValueRecord(cursor, name.c_str(), u32(input.bindingAlternateKey(i)));
            }
            continue;
        }
        const u32 value = row.kind == OPTION_FLAG ? u32(profile.*row.flag) : profile.*row.value;
        blob.writeValueRecord(cursor, row.key, value);
    }
    blob.fillFrom(cursor);
}

bool MemcardManager::readOptions()
{
    InputManager& input = *InputManager::instance();
    KeyMapCopy keys;
    // Seeding with the live bindings means that a binding missing from the file is set back to
    // what it already was.
    for (int i = 0; i < kKeyMapEntries; ++i) {
        keys.key[i] = u32(input.bindingKey(i));
        keys.alternate[i] = u32(input.bindingAlternateKey(i));
    }
    Profile read = *currentProfile;
    OptionsReader reader(read, keys);
    if (!blob.readRecords(reader))
        return false;
    *currentProfile = read;
    // Reached only after a complete read, so a damaged file changes no binding. The casts undo
    // those made on writing: -1 is stored as 0xFFFFFFFF and comes back as -1.
    for (int i = 0; i < kKeyMapEntries; ++i) {
        input.setBindingKey(i, s32(keys.key[i]));
        input.setBindingAlternateKey(i, s32(keys.alternate[i]));
    }
    return true;
}

bool MemcardManager::saveFolder(std::string& folder)
{
    return os::gameFolder(os::USER_FOLDER_DATA, folder);
}

bool MemcardManager::optionsFolder(std::string& folder)
{
    // With both constants at 6 this branch is taken, so the options share the save's folder.
    if (kSystemMajorVersion >= kOptionsBesideSaveFromVersion)
        return saveFolder(folder);
    return os::gameFolder(os::USER_FOLDER_STATE, folder);
}

bool MemcardManager::filePaths(bool options, std::string& folder, std::string& path)
{
    if (!(options ? optionsFolder(folder) : saveFolder(folder)))
        return false;
    path = folder + "/" + (options ? kOptionsFileName : kSaveFileName);
    return true;
}

// The blob is filled just before it is written because profile and options share it, and a load
// overwrites it as well. The folder is made first, so a failure there leaves the blob as it was.
bool MemcardManager::saveFile(bool options)
{
    std::string folder;
    std::string path;
    if (!filePaths(options, folder, path))
        return false;
    if (!os::directoryExists(folder.c_str()) && !os::makeDirectories(folder.c_str()))
        return false;
    if (options)
        writeOptions();
    else
        writeProfile();
    if (!os::replaceFile(path.c_str(), blob.bytes, kProfileBlobSize)) {
        logPrintf("MemcardManager::saveFile - could not write %s; the previous file is kept\n", path.c_str());
        return false;
    }
    return true;
}

// Fills only the blob; decoding is left to the caller. path is handed back so that the caller can
// name the file in its own log line.
bool MemcardManager::loadFile(bool options, std::string& path)
{
    std::string folder;
    if (!filePaths(options, folder, path) || !os::directoryExists(folder.c_str()))
        return false;
    std::FILE* file = os::openFile(path.c_str(), "rb");
    if (!file)
        return false;
    // The spare byte reveals a file that is too long: it yields kProfileBlobSize + 1 bytes, while
    // one of the right size yields exactly kProfileBlobSize.
    u8 data[kProfileBlobSize + 1];
    const std::size_t length = std::fread(data, 1, sizeof(data), file);
    // The error state has to be taken before fclose, after which the stream may not be used.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        logPrintf("MemcardManager::loadFile - %s could not be read: ignored\n", path.c_str());
        return false;
    }
    if (length != kProfileBlobSize) {
        logPrintf("MemcardManager::loadFile - %s is %s than %u bytes: ignored until the next save\n",
                  path.c_str(), length > kProfileBlobSize ? "longer" : "shorter", kProfileBlobSize);
        return false;
    }
    // Only a file of the exact size reaches the blob; until then its earlier contents stay.
    std::memcpy(blob.bytes, data, kProfileBlobSize);
    return true;
}

bool MemcardManager::saveProfileFile()
{
    return saveFile(false);
}
bool MemcardManager::saveOptionsFile()
{
    return saveFile(true);
}

bool MemcardManager::loadProfileFile()
{
    std::string path;
    if (!loadFile(false, path))
        return false;
    if (!readProfile()) {
        logPrintf("MemcardManager::loadProfileFile - %s is damaged: ignored until the next save\n",
                  path.c_str());
        return false;
    }
    return true;
}

bool MemcardManager::loadOptionsFile()
{
    std::string path;
    if (!loadFile(true, path))
        return false;
    // Taken before readOptions(), which overwrites it with the file's value.
    u32 previous = currentProfile->pendingResolution;
    if (!readOptions()) {
        logPrintf("MemcardManager::loadOptionsFile - %s is damaged: ignored until the next save\n",
                  path.c_str());
        return false;
    }
    // The saved sensitivity steers the mouse from the start, not only after its next step.
    applyMouseScale();
    // An index the display does not offer counts as mode 0. With 2 modes, an earlier 3 becomes 0:
    // a loaded 0 then needs no switch, while a loaded 1 does.
    if (previous >= displayModes->count())
        previous = 0;
    if (previous != currentProfile->pendingResolution)
        applyScreenResolution(false);
    return true;
}

// Writes nothing itself: the marks wait for process() to run a save. They add to marks already
// set, so a false argument does not cancel an earlier request.
void MemcardManager::requestSave(bool profile, bool options)
{
    if (profile)
        profileDirty = 1;
    if (options)
        optionsDirty = 1;
    pushGameState(kMemcardSaveAutoState);
}

void MemcardManager::selectSlot(s32 slot)
{
    if (slot < 0 || slot >= kProfileSlots)
        return;
    // Slot and pointer must change together; a slot out of range has left both alone.
    currentSlot = slot;
    currentProfile = &profiles[slot];
}

// Asks the scripts' level list for the finished level's place and then for the one after it, and
// moves the profile's furthest and next places. A failed call leaves the profile unchanged, and
// nothing is saved here.
void MemcardManager::recordLevelFinished(const char* levelFile, const char* levelVersion)
{
    if (!levelFile || !levelVersion)
        return;
    LevelPlace finished{-1, -1};
    const ScriptArgument fileArgs[2] = {scriptTextArgument(levelFile), scriptTextArgument(levelVersion)};
    if (!levelListPlace("levelList_getData_FromLevelFile", fileArgs, finished))
        return;
    LevelPlace next{-1, -1};
    const ScriptArgument placeArgs[2] = {scriptNumberArgument(finished.chapter),
                                         scriptNumberArgument(finished.level)};
    if (!levelListPlace("levelList_getNextLevel_FromIndex", placeArgs, next))
        return;
    Profile& profile = *currentProfile;
    if (next.chapter >= 0 && next.level >= 0) {
        const u32 chapter = u32(next.chapter);
        const u32 level = u32(next.level);
        // The furthest place only grows. From chapter 2 level 5, a next place of 2/6 raises lvlMax
        // to 6, one of 3/1 gives chapter 3 level 1, and one of 1/4 leaves it alone.
        if (profile.chapMax < chapter) {
            profile.chapMax = chapter;
            profile.lvlMax = 1;
        } else if (profile.chapMax == chapter && profile.lvlMax < level) {
            profile.lvlMax = level;
        }
        // The next place follows the level just finished even when an earlier one was replayed, so
        // it can lie behind the furthest place.
        profile.chapNext = chapter;
        profile.lvlNext = level;
        return;
    }
    // The last level: no next place. A place the list does not know (negative) changes nothing.
    if (finished.chapter < 0 || finished.level < 0 || (finished.chapter == 0 && finished.level == 0))
        return;
    // Place 0/0 has been turned away along with the negative ones, and the casts are good because
    // both numbers are now known not to be negative.
    const u32 chapter = u32(finished.chapter);
    const u32 level = u32(finished.level);
    if (profile.chapMax == chapter && profile.lvlMax < level)
        profile.lvlMax = level;
    if (chapter > profile.chapMax) {
        profile.chapMax = chapter;
        profile.lvlMax = 1;
    }
    // Within the same chapter the next place stays on the finished level; a change of chapter then
    // replaces this with level 1.
    profile.lvlNext = level;
    if (profile.chapNext != chapter) {
        profile.chapNext = chapter;
        profile.lvlNext = 1;
    }
}

// Weighs a finished level as three achievements. With 10 levels of 4 achievements each, the
// divisor is 40 + 30 = 70; 5 levels done and 10 achievements earned give (10 + 15) * 100 / 70, cut
// down to 35.
s32 MemcardManager::percentDone(s32 slot)
{
    if (slot < 0 || slot >= kProfileSlots)
        return 0;
    // The slot is selected only for the count, and the early return for a bad slot comes before
    // this, so each path that switches also switches back.
    const s32 previousSlot = currentSlot;
    selectSlot(slot);
    const Profile& profile = *currentProfile;
    s64 levels = 0;
    s64 done = 0;
    s64 total = 0;
    s64 earned = 0;
    for (s32 chapter = 0; chapter < kAchievementChapters; ++chapter) {
        for (s32 level = 0; level < kAchievementLevels; ++level) {
            const s32 count = LevelStats::countForLevel(chapter, level);
            // A level without achievements is left out of both sides of the fraction, even if it
            // was played.
            if (count == 0)
                continue;
            ++levels;
            const u32 c = u32(chapter);
            const u32 l = u32(level);
            // Levels before the furthest place are done. The furthest one itself is reached but
            // not yet done, unless an achievement earned in it shows otherwise. At chapter 2 level
            // 5, level 4 is done, level 5 needs an achievement, and level 6 is not done even with
            // one.
            bool levelDone = c < profile.chapMax || (c == profile.chapMax && l < profile.lvlMax);
            const bool reached = c < profile.chapMax || (c == profile.chapMax && l <= profile.lvlMax);
            for (s32 i = 0; i < count; ++i) {
                ++total;
                if (profile.hasAchievement(chapter, level, i)) {
                    ++earned;
                    levelDone = levelDone || reached;
                }
            }
            if (levelDone)
                ++done;
        }
    }
    // The profile reference still names the asked slot after this, but only the local sums are
    // used from here on.
    selectSlot(previousSlot);
    const s64 divisor = total + 3 * levels;
    // No level with achievements means nothing to divide by, which counts as 0 percent.
    if (divisor == 0)
        return 0;
    const s64 percent = (earned + 3 * done) * 100 / divisor;
    return s32(percent < 100 ? percent : 100);
}

// The reference belongs to the slot selected now; after selectSlot() or install() it may no longer
// be the current one.
Profile& currentProfile()
{
    return *MemcardManager::instance().currentProfile;
}

// Without a game flow the request is dropped; save marks set by requestSave() stay for a later
// save.
void pushGameState(const char* name)
{
    if (g_gameFlow)
        g_gameFlow->pushState(name, 0.0f, false);
}

const char* currentCommentaryTrack(const char* defaultTrack)
{
    // Without an application the track is looked up with language 0 and a null code.
    const s32 language = g_app ? g_app->getLanguage() : 0;
    const char* code = g_app ? g_app->getLanguageCode(language) : nullptr;
    return currentProfile().commentaryTrack(defaultTrack, LevelFlow::instance().levelMenuIndex, language,
                                            code);
}
