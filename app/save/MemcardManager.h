// The save-data manager: the one owner of the saved profile, of the 2048-byte image both files are
// written through, and of the flags that say which file must be written. Game states and script
// functions never touch the files: they mark what changed and push the save state, or push the
// load state, and those states call process. The files live in the user's data folder and are
// replaced whole, so an interrupted save leaves the previous one readable; a file of the wrong size
// or with a record that runs past its end is refused like a missing one and left on the disk
// until the next save replaces it.
#pragma once

#include "app/save/Profile.h"
#include "app/save/ProfileBlob.h"
#include "core/RTTI.h"
#include "core/String.h"
#include "core/Types.h"

#include <string>

struct lua_State;

constexpr const char* kMemcardSaveAutoState = "memcard save auto";
constexpr const char* kMemcardLoadAutoState = "memcard load auto";
constexpr const char* kSaveFileName = "Brolkhaven.kqd";
constexpr const char* kOptionsFileName = "Brolkhaven.ini";

constexpr int kProfileSlots = 1;
constexpr int kKeyMapEntries = 13;
constexpr int kMemcardTextCapacity = 64;

enum MemcardOperation : s32 {
    MEMCARD_LOAD = 0,
    MEMCARD_SAVE = 1,
    MEMCARD_OTHER = 2, // the delete and set-up states: only clears the status flags
};

// The display modes the options choose from. The game's list is the graphics device's; tests give
// their own.
class DisplayModeList {
public:
    virtual ~DisplayModeList() = default;
    virtual u32 count() const;
    // The mode at index; the last one past the end, 0 x 0 when there is none.
    virtual void mode(s32 index, u32& width, u32& height) const;
    virtual void switchTo(u32 width, u32 height);
};

namespace zuvo {

// The framework's manager: the dispatcher and the two profile converters its platforms fill in.
class ZUvoMemcardManager {
public:
    virtual ~ZUvoMemcardManager() = default;
    virtual const fw::RTTI& getRTTI() const;
    virtual void process(s32) {}
    virtual bool isReady() { return true; }
    virtual void writeProfile() = 0;
    // false when the image is damaged; the profile is then unchanged.
    virtual bool readProfile() = 0;

    static const fw::RTTI& classRecord();

    FixedString<64> texts[6]; // the framework's dialog texts; unused on this platform
    u32 pendingResult = 0;    // never set on this platform; a save state tests it
    u8 statusFlags[3] = {};   // cleared at construction and by every process
    FixedString<32> names[2]; // unused on this platform

protected:
    ZUvoMemcardManager() = default;
};

} // namespace zuvo

class MemcardManager : public zuvo::ZUvoMemcardManager {
public:
    MemcardManager();
    MemcardManager(const MemcardManager&) = delete;
    MemcardManager& operator=(const MemcardManager&) = delete;

    // The process's manager, made on first use. install puts another in its place (tests; null
    // puts the process's own back) and returns the one it replaces.
    static MemcardManager& instance();
    static MemcardManager* install(MemcardManager* manager);

    const fw::RTTI& getRTTI() const override;
    static const fw::RTTI& classRecord();

    // MEMCARD_LOAD reads both files (the options even when the save file is missing); MEMCARD_SAVE
    // writes each file whose flag is set and clears the flag only when that write succeeded.
    void process(s32 operation) override;

    // The images of the two files: the writers fill the whole blob, the readers apply what it
    // holds and answer false (changing nothing) when a record runs past its end.
    void writeProfile() override;
    bool readProfile() override;
    void writeOptions();
    bool readOptions();

    // The file steps; true on success. A load that fails leaves the profile as it was.
    bool saveProfileFile();
    bool loadProfileFile();
    bool saveOptionsFile();
    bool loadOptionsFile();

    // Where the files live: the folder, created on save when missing. False when the user's folder
    // is unknown.
    static bool saveFolder(std::string& folder);
    static bool optionsFolder(std::string& folder);

    // Marks the files and pushes the save state; the state writes only what is marked.
    void requestSave(bool profile, bool options);
    // Selects the current profile; only slot 0 exists, so other slots change nothing.
    void selectSlot(s32 slot);

    // Progress after a finished level, from the level list's places of the finished level and the
    // next one; nothing happens when either text is missing or the list lacks its functions.
    void recordLevelFinished(const char* levelFile, const char* levelVersion);
    // How much of the game a slot has done, 0 to 100; 0 for a slot that does not exist or when no
    // level has achievements.
    s32 percentDone(s32 slot);

    // The options menu (app/save/OptionValues.cpp). Names are compared exactly; an unknown name
    // leaves "ERROR" in the message text (or answers false).
    void setValue(const char* name, s32 value);
    bool canIncDecValue(const char* name, bool up);
    void incDecValue(const char* name, bool up);
    const char* getString(const char* name); // the message text, filled
    // Switches the device to the pending display mode and makes it the one in use; from a script,
    // the script's layout hook then runs.
    void applyScreenResolution(bool fromScript);
    void resetScreenResolution();
    // Stores the menu's language choice, switches the application's language and reloads what
    // depends on it, then pushes the load state.
    void setLeavingLanguage(s32 menuValue);
    // The input manager's mouse scale for the sensitivity.
    void applyMouseScale();

    Profile profiles[kProfileSlots];
    Profile* currentProfile = &profiles[0];
    s32 currentSlot = 0;
    ProfileBlob blob;
    u8 status[5] = {}; // status[1]: the result of the last profile-file load or save
    u8 profileDirty = 0;
    u8 optionsDirty = 0;
    u8 optionsSaveResult = 0;
    FixedString<kMemcardTextCapacity> message; // "ERROR" or the result of the option functions
    DisplayModeList* displayModes;             // not owned; the device's list unless replaced

private:
    static bool filePaths(bool options, std::string& folder, std::string& path);
    bool saveFile(bool options);
    // Reads the file whole into the blob; false when its folder or the file is missing, and false
    // with a log line when it is not exactly kProfileBlobSize bytes long or cannot be read.
    bool loadFile(bool options, std::string& path);
};

// The profile every part of the game reaches: the process manager's current one.
Profile& currentProfile();

// Pushes a game state when the game flow exists.
void pushGameState(const char* name);

// The commentary lookup for the running level (the level flow's menu index) in the application's
// language.
const char* currentCommentaryTrack(const char* defaultTrack);

// The save-data script globals ("cMemCard_" and the rest; app/save/MemcardManagerScript.cpp).
void registerMemcardScripts(lua_State* L);
