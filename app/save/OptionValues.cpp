// The options menu's side of the save-data manager: the option names the menu script passes, their
// ranges and steps, the texts shown for them, and what applying one does (the display mode, the
// mouse scale, the language).
#include "app/Application.h"
#include "app/save/MemcardManager.h"
#include "app/states/LoadingState.h"
#include "app/states/MenuState.h"
#include "combat/StyleMeter.h"
#include "core/DataFormat.h"
#include "core/ReleaseHandle.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "input/InputManager.h"
#include "render/Draw2D.h"
#include "script/ScriptCall.h"
#include "script/ScriptState.h"
#include "ui/hud/Hud.h"

#include <cstring>

namespace {

// Turns the option names of the menu script into changes of the current profile and into the texts
// shown for them. One table ties each name to a kind and a profile field, and the setting and
// stepping functions branch on that kind; a second table says how getString builds each text.
// Calls that change an option or fetch a text share the manager's message buffer, which holds
// "ERROR" after a name they refuse. A resolution is only pending until applyScreenResolution makes
// it the one in use. Nothing here marks a file for saving.
constexpr const char* kError = "ERROR";

// A new kind needs a case in steppedValue, setValue, canIncDecValue and incDecValue, or it falls
// into their defaults.
enum OptionKind : u8 {
    OPTION_DIFFICULTY,
    OPTION_VOLUME,
    OPTION_SUBTITLES,
    OPTION_RUMBLE,
    OPTION_LANGUAGE,
    OPTION_RESOLUTION,
    OPTION_SWITCH, // a flag field: set to on or off, never stepped
    OPTION_QUALITY,
    OPTION_MOUSE,
};

// A row has at most one of the two field pointers set: value for 32-bit fields, flag for the byte
// fields of the switches. Rumble has neither, so code must look at the kind before it follows a
// pointer.
struct OptionRow {
    const char* name;
    OptionKind kind;
    u32 Profile::*value;
    u8 Profile::*flag;
};

// Names must be unique, since the search returns the first match. "resolution" points at the
// pending mode, so stepping through the list leaves the mode in use alone.
const OptionRow kOptions[] = {
    {"difficulty", OPTION_DIFFICULTY, &Profile::difficulty, nullptr},
    {"volumeMusic", OPTION_VOLUME, &Profile::volumeMusic, nullptr},
    {"volumeFX", OPTION_VOLUME, &Profile::volumeFX, nullptr},
    {"subtitles", OPTION_SUBTITLES, &Profile::subtitles, nullptr},
    {"rumble", OPTION_RUMBLE, nullptr, nullptr},
    {"language", OPTION_LANGUAGE, &Profile::language, nullptr},
    {"resolution", OPTION_RESOLUTION, &Profile::pendingResolution, nullptr},
    {"shadows", OPTION_SWITCH, nullptr, &Profile::shadows},
    {"videoquality", OPTION_QUALITY, &Profile::videoquality, nullptr},
    {"3dsound", OPTION_SWITCH, nullptr, &Profile::threeDSoundActive},
    {"soundquality", OPTION_QUALITY, &Profile::soundQuality, nullptr},
    {"mousesensitivity", OPTION_MOUSE, &Profile::mousesensitivity, nullptr},
};

constexpr u32 kVolumeMax = 100;
constexpr u32 kVolumeStep = 5;
constexpr u32 kMouseMax = 100;
constexpr u32 kMouseStep = 5;
// Quality runs over three values: 0, 1 and 2.
constexpr u32 kQualityMax = 2;
// Bounds the walk of setValue for the difficulty, whose steps come from the profile and not from a
// range known here.
constexpr int kDifficultyWalkLimit = 101;

// The texts of the options, by name.
enum TextForm : u8 {
    TEXT_KEYED_BY_VALUE, // the key formatted with the value, then looked up
    TEXT_FORMAT_VALUE,   // the text of the key formatted with the value
    TEXT_COSTUME_TITLE,  // the text of the key formatted with (costumes owned + 1, costumes there are)
    TEXT_ON_OFF,
    TEXT_ALWAYS_ON,
    TEXT_RESOLUTION,
};

// A character's costume keys, for the title that counts the costumes owned.
struct CostumeTitle {
    const char* const* keys;
    int count;
};
const char* const kBrolkCostumeKeys[] = {"costumeBrolk_0", "costumeBrolk_1", "costumeBrolk_2",
                                         "costumeBrolk_3"};
const char* const kVeskCostumeKeys[] = {"costumeVesk_0"};
const char* const kLirraCostumeKeys[] = {"costumeLirra_0"};
const char* const kMaidenCostumeKeys[] = {"costumeMaiden_0"};
const char* const kPavrikCostumeKeys[] = {"costumePavrik_0"};

struct TextRow {
    const char* name;
    TextForm form;
    // Null for the on and off forms, which use the two fixed keys below.
    const char* key;
    u32 Profile::*value; // or null for the effective difficulty
    // Read only for TEXT_COSTUME_TITLE; other rows leave it empty.
    CostumeTitle costumes;
};

// The order of the rows does not matter while names are unique. The counts beside the costume keys
// are written by hand and must match the length of their arrays, because getString reads that many
// keys.
const TextRow kTexts[] = {
    {"difficulty", TEXT_KEYED_BY_VALUE, "dialogueLines.sec_menus.options_difficulty_%d", nullptr, {}},
    {"volumeMusic", TEXT_FORMAT_VALUE, "dialogueLines.sec_menus.options_volume", &Profile::volumeMusic, {}},
    {"volumeFX", TEXT_FORMAT_VALUE, "dialogueLines.sec_menus.options_volume", &Profile::volumeFX, {}},
    {"costumeBrolkTitle",
     TEXT_COSTUME_TITLE,
     "dialogueLines.sec_menus.options_5",
     nullptr,
     {kBrolkCostumeKeys, 4}},
    {"costumeVeskTitle",
     TEXT_COSTUME_TITLE,
     "dialogueLines.sec_menus.options_6",
     nullptr,
     {kVeskCostumeKeys, 1}},
    {"costumeLirraTitle",
     TEXT_COSTUME_TITLE,
     "dialogueLines.sec_menus.options_7",
     nullptr,
     {kLirraCostumeKeys, 1}},
    {"costumeMaidenTitle",
     TEXT_COSTUME_TITLE,
     "dialogueLines.sec_menus.options_8",
     nullptr,
     {kMaidenCostumeKeys, 1}},
    {"costumePavrikTitle",
     TEXT_COSTUME_TITLE,
     "dialogueLines.sec_menus.options_9",
     nullptr,
     {kPavrikCostumeKeys, 1}},
    {"costumeBrolk",
     TEXT_KEYED_BY_VALUE,
     "dialogueLines.sec_menus.options_costum_brolk_%d",
     &Profile::costumeBrolk,
     {}},
    {"costumeVesk",
     TEXT_KEYED_BY_VALUE,
     "dialogueLines.sec_menus.options_costum_vesk_%d",
     &Profile::costumeVesk,
     {}},
    {"costumeLirra",
     TEXT_KEYED_BY_VALUE,
     "dialogueLines.sec_menus.options_costum_lirra_%d",
     &Profile::costumeLirra,
     {}},
    {"costumeMaiden",
     TEXT_KEYED_BY_VALUE,
     "dialogueLines.sec_menus.options_costum_maiden_%d",
     &Profile::costumeMaiden,
     {}},
    {"costumePavrik",
     TEXT_KEYED_BY_VALUE,
     "dialogueLines.sec_menus.options_costum_pavrik_%d",
     &Profile::costumePavrik,
     {}},
    {"subtitles", TEXT_ON_OFF, nullptr, &Profile::subtitles, {}},
    {"rumble", TEXT_ALWAYS_ON, nullptr, nullptr, {}},
    {"resolution", TEXT_RESOLUTION, "dialogueLines.sec_pc.video_resolution", nullptr, {}},
    {"mousesensitivity",
     TEXT_FORMAT_VALUE,
     "dialogueLines.sec_pc.options_mouse",
     &Profile::mousesensitivity,
     {}},
};
constexpr const char* kOnKey = "dialogueLines.sec_menus.menus_on";
constexpr const char* kOffKey = "dialogueLines.sec_menus.menus_off";
constexpr const char* kKeyMapMarker = "keymap";
constexpr const char* kPrimaryKeyMarker = "keymap_";
// The prefix lengths are cut from the start of the name, although the marker is searched anywhere
// in it, so the marker has to stand at the front. "keymap_jump" loses 7 characters and leaves
// "jump"; a name without the underscore right after "keymap" loses 8.
constexpr std::size_t kPrimaryPrefixLength = 7;
constexpr std::size_t kAlternatePrefixLength = 8;

// The language a menu value selects: the menus list Italian and Swedish at 1 and 2.
s32 applicationLanguageFor(s32 menuValue)
{
    // Each menu value is translated once: 1 gives 2 and returns at once, so it is not taken for
    // menu value 2 and turned into 6.
    if (menuValue == 1)
        return 2;
    if (menuValue == 2)
        return 6;
    return menuValue;
}

constexpr const char* kLanguageScriptResources[] = {"loc/eng/dialog/sec_menus",
                                                    "loc/eng/dialog/sec_levellist"};
constexpr const char* kLanguageTextCalls[] = {"endoflevel_stats_setText()", "levelList_setText()",
                                              "parchments_setText()", "puzzle_items_setText()"};
constexpr const char* kLoadingScrollImage = "loc/eng/textures/loading_scroll.tif";

// A null name matches no row and gives null, the same as an unknown one; the test comes before
// strcmp, which may not be given null.
const OptionRow* findOption(const char* name)
{
    for (const OptionRow& row : kOptions)
        if (name && std::strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

// The option of a call that changes it: the message emptied, or "ERROR" for an unknown name.
const OptionRow* startOptionCall(const char* name, FixedString<kMemcardTextCapacity>& message)
{
    const OptionRow* row = findOption(name);
    // Emptying the text on success keeps an "ERROR" from an earlier call from being taken for the
    // result of this one.
    message.assign(row ? "" : kError);
    return row;
}

// The kinds that setValue reaches by repeated steps. Their rows must all have a value field,
// because the walk follows it without a test. Volume is left out: it is stepped by incDecValue but
// set directly.
bool isWalked(OptionKind kind)
{
    return kind == OPTION_DIFFICULTY || kind == OPTION_RESOLUTION || kind == OPTION_QUALITY ||
           kind == OPTION_MOUSE;
}

// The value one step of a stepped option gives; the same value when the step is blocked.
u32 steppedValue(const Profile& profile, const OptionRow& row, bool up, u32 modes)
{
    // Rows without a 32-bit field count as 0, so a null member pointer is never followed.
    const u32 value = row.value ? profile.*row.value : 0;
    switch (row.kind) {
    case OPTION_DIFFICULTY:
        return profile.steppedDifficulty(up);
    case OPTION_VOLUME:
        // A volume step up that would pass 100 is refused, so 95 goes to 100 but 97 stays 97.
        // Downwards it stops at 0: 3 becomes 0, where a plain unsigned subtraction would wrap to a
        // huge number.
        if (up)
            return value + kVolumeStep <= kVolumeMax ? value + kVolumeStep : value;
        return value >= kVolumeStep ? value - kVolumeStep : 0;
    case OPTION_MOUSE:
        // Values off the steps of 5 (from an edited options file) stay inside 0 to 100.
        if (up)
            return value < kMouseMax ? (value + kMouseStep < kMouseMax ? value + kMouseStep : kMouseMax)
                                     : value;
        return value > 0 ? (value > kMouseStep ? value - kMouseStep : 0) : value;
    case OPTION_RESOLUTION:
        // The signed 64-bit sum matters for an empty list: 0 modes give a last index of -1 and no
        // step, where unsigned arithmetic would wrap and allow it. With 4 modes the highest index
        // is 3.
        if (up)
            return s64(value) < s64(modes) - 1 ? value + 1 : value;
        return value > 0 ? value - 1 : value;
    case OPTION_QUALITY:
        if (up)
            return value < kQualityMax ? value + 1 : value;
        return value > 0 ? value - 1 : value;
    default:
        // Kinds without steps give back their value, which the callers see as a blocked step.
        return value;
    }
}

} // namespace

// Hands the stored sensitivity to the input manager. Code that changes the field has to call this
// as well, as setValue and incDecValue do.
void MemcardManager::applyMouseScale()
{
    InputManager::instance()->setMouseSensitivity(s32(currentProfile->mousesensitivity));
}

// Works in two ways: walked kinds move toward the value by the same steps the menu takes, so they
// stay on values those steps can reach; the others are stored directly.
void MemcardManager::setValue(const char* name, s32 value)
{
    const OptionRow* row = startOptionCall(name, message);
    if (!row)
        return;
    Profile& profile = *currentProfile;
    if (isWalked(row->kind)) {
        // One step at a time toward the value: a step that changes nothing or would pass it ends
        // the walk.
        for (int steps = 0; row->kind != OPTION_DIFFICULTY || steps < kDifficultyWalkLimit; ++steps) {
            // Signed 64 bits hold both the unsigned field and a negative request. Compared as
            // unsigned, -1 would be the largest value and the walk would go up instead of down to
            // 0.
            const s64 current = profile.*row->value;
            if (current == value)
                break;
            const bool up = value > current;
            const s64 next = steppedValue(profile, *row, up, displayModes->count());
            // The end point can depend on the direction. Asked for 52, a mouse sensitivity of 40
            // goes to 45 and 50 and stops, since 55 would pass; starting from 60 it stops at 55.
            if (next == current || (up ? next > value : next < value))
                break;
            profile.*row->value = u32(next);
            // Done inside the walk, so the input manager follows each step; a request that moves
            // nothing leaves it alone.
            if (row->kind == OPTION_MOUSE)
                applyMouseScale();
        }
        return;
    }
    switch (row->kind) {
    case OPTION_VOLUME:
        // A volume outside 0 to 100 is ignored, not clamped. Inside the range any value is taken,
        // such as 33, which the steps of 5 need not reach.
        if (value >= 0 && u32(value) <= kVolumeMax)
            profile.*row->value = u32(value);
        break;
    case OPTION_SUBTITLES:
        profile.subtitles = value != 0 ? 1 : 0;
        break;
    case OPTION_LANGUAGE:
        // Only the menu's number is stored. The application's language and its resources change in
        // setLeavingLanguage.
        profile.language = u32(value);
        break;
    case OPTION_SWITCH:
        profile.*row->flag = value != 0 ? 1 : 0;
        break;
    default: // rumble: accepted, nothing to change
        break;
    }
}

// Changes nothing and leaves the message text alone, even for an unknown name, so the menu can ask
// this between a change and reading its result.
bool MemcardManager::canIncDecValue(const char* name, bool up)
{
    const OptionRow* row = findOption(name);
    if (!row)
        return false;
    const Profile& profile = *currentProfile;
    switch (row->kind) {
    case OPTION_DIFFICULTY:
        return up ? profile.canRaiseDifficulty() : profile.canLowerDifficulty();
    case OPTION_VOLUME:
        return up ? profile.*row->value < kVolumeMax : profile.*row->value > 0;
    case OPTION_MOUSE:
        return up ? profile.*row->value < kMouseMax : profile.*row->value > 0;
    case OPTION_SUBTITLES:
    case OPTION_RUMBLE:
        return true;
    case OPTION_RESOLUTION:
        // Compared as in steppedValue, so an empty mode list answers false and the last mode
        // cannot be raised.
        return up ? s64(profile.pendingResolution) < s64(displayModes->count()) - 1
                  : profile.pendingResolution > 0;
    case OPTION_QUALITY:
        return up ? profile.*row->value < kQualityMax : profile.*row->value > 0;
    default: // language and the switches are chosen, not stepped
        return false;
    }
}

// Takes one step in the given direction. A blocked step leaves the value as it was and the message
// empty; "ERROR" is kept for names that are unknown or cannot be stepped here.
void MemcardManager::incDecValue(const char* name, bool up)
{
    const OptionRow* row = startOptionCall(name, message);
    if (!row)
        return;
    Profile& profile = *currentProfile;
    switch (row->kind) {
    case OPTION_DIFFICULTY:
    case OPTION_VOLUME:
    case OPTION_RESOLUTION:
    case OPTION_MOUSE:
        // The mode count is passed for each of these kinds, but only the resolution uses it.
        profile.*row->value = steppedValue(profile, *row, up, displayModes->count());
        if (row->kind == OPTION_MOUSE)
            applyMouseScale();
        break;
    case OPTION_SUBTITLES:
        // With two states, either direction toggles, so up is not looked at.
        profile.subtitles = profile.subtitles ? 0 : 1;
        break;
    case OPTION_RUMBLE:
        break;
    default: // language, the switches and the qualities are not stepped here
        // Replaces the empty text that startOptionCall left for the known name.
        message.assign(kError);
        break;
    }
}

// The result points into the manager's message buffer, so the next call that fills or clears the
// message changes it; a caller that keeps the text has to copy it.
const char* MemcardManager::getString(const char* name)
{
    message.clear();
    const Profile& profile = *currentProfile;
    const TextRow* text = nullptr;
    for (const TextRow& row : kTexts)
        if (name && std::strcmp(row.name, name) == 0)
            text = &row;
    if (!text) {
        // Key bindings have no rows in the table: their names carry the action after a prefix, and
        // the text is the display name of the bound key.
        if (name && std::strstr(name, kKeyMapMarker)) {
            const bool primary = std::strstr(name, kPrimaryKeyMarker) != nullptr;
            const std::size_t prefix = primary ? kPrimaryPrefixLength : kAlternatePrefixLength;
            // A name no longer than its prefix gives an empty action, so the pointer cannot run
            // past the end of the string.
            const char* action = std::strlen(name) > prefix ? name + prefix : "";
            const InputManager& input = *InputManager::instance();
            const int index = findMoveAction(action);
            // An action that is not found is shown with key code 0 and does not index the bindings
            // with a negative number.
            const int code = index < 0 ? 0
                             : primary ? input.bindingKey(index)
                                       : input.bindingAlternateKey(index);
            message.assign(keyDisplayText(keyName(code)));
        } else {
            message.assign(kError);
        }
        return message.c_str();
    }
    // Rows with no field get the effective difficulty. Only the "difficulty" row uses it; the
    // costume titles, rumble and the resolution ignore the value.
    const u32 value = text->value ? profile.*text->value : profile.effectiveDifficulty();
    switch (text->form) {
    case TEXT_KEYED_BY_VALUE: {
        FixedString<64> key;
        // With the value 2, the difficulty key ends in "options_difficulty_2", so each value needs
        // a text of its own in the language data.
        key.format(text->key, int(value));
        message.assign(getTextByKey(key.c_str()));
        break;
    }
    case TEXT_FORMAT_VALUE:
        // Here the number goes into the text itself, not into its key. It is written straight into
        // the message buffer, with its capacity as the limit.
        formatDataNumbers(message.data(), kMemcardTextCapacity, getTextByKey(text->key), value);
        break;
    case TEXT_COSTUME_TITLE: {
        s64 owned = 0;
        for (int i = 0; i < text->costumes.count; ++i)
            owned += profile.hasUnlockable(text->costumes.keys[i]) ? 1 : 0;
        // Both numbers include one costume that has no key in the list. With two of Brolk's four
        // keys owned, the text gets 3 and 5; with none owned, 1 and 5.
        formatDataNumbers(message.data(), kMemcardTextCapacity, getTextByKey(text->key), owned + 1,
                          text->costumes.count + 1);
        break;
    }
    case TEXT_ON_OFF:
        message.assign(getTextByKey(value ? kOnKey : kOffKey));
        break;
    case TEXT_ALWAYS_ON:
        message.assign(getTextByKey(kOnKey));
        break;
    case TEXT_RESOLUTION: {
        u32 width = 0;
        u32 height = 0;
        // Shows the pending mode, so the menu displays the choice before it is applied.
        displayModes->mode(s32(profile.pendingResolution), width, height);
        formatDataNumbers(message.data(), kMemcardTextCapacity, getTextByKey(text->key), width, height);
        break;
    }
    }
    return message.c_str();
}

void MemcardManager::applyScreenResolution(bool fromScript)
{
    Profile& profile = *currentProfile;
    u32 width = 0;
    u32 height = 0;
    displayModes->mode(s32(profile.pendingResolution), width, height);
    // An empty mode list reports 0 x 0, and the device is then not switched.
    if (width > 0 && height > 0)
        displayModes->switchTo(width, height);
    profile.resolution = profile.pendingResolution;
    if (fromScript)
        callOptionalGlobal("dummy_function_will_reset_layout", nullptr, 0);
}

// Drops a choice that was not applied by copying the mode in use back over the pending one; the
// device is not touched.
void MemcardManager::resetScreenResolution()
{
    currentProfile->pendingResolution = currentProfile->resolution;
}

void MemcardManager::setLeavingLanguage(s32 menuValue)
{
    fw::Application* app = g_app;
    // Copied before the language changes: afterwards the application gives the new folder, and the
    // old level file could no longer be named for its release.
    const FixedString<fw::kAppNameCapacity> oldFolder =
        app ? app->getLocalisedFolder() : FixedString<fw::kAppNameCapacity>();
    // The profile keeps the menu's number, while the application gets the translated one: menu
    // value 2 is stored as 2 but sets language 6.
    currentProfile->language = u32(menuValue);
    if (app) {
        app->setLanguage(applicationLanguageFor(menuValue));
        app->releaseLanguageResources();
        app->loadLanguageResources(1);
        app->loadFont();
        // The running level's localised file: the old language's out, the new one's in.
        if (auto* group = static_cast<ResourceGroup*>(app->getResourceGroup(2))) {
            FixedString<fw::kAppNameCapacity> file;
            file.format("%s/%s.res", oldFolder.c_str(), app->getLevelName());
            // Released before the new language's file is loaded into the same group.
            group->releaseFile(file.c_str(), kReleaseForce);
            file.format("%s/%s.res", app->getLocalisedFolder().c_str(), app->getLevelName());
            group->load(file.c_str(), false, true);
        }
    }
    // The table is emptied before the dialogue scripts run again, so lines of the old language
    // cannot linger in it.
    runScriptText("dialogueLines = {}");
    for (const char* resource : kLanguageScriptResources)
        if (g_luaState)
            runScriptResource(resource, g_luaState);
    // Run after the dialogue scripts, so these functions work with the new lines and not with the
    // table just emptied.
    for (const char* call : kLanguageTextCalls)
        runScriptText(call);
    // The images and settings are fetched again once the language is switched; done earlier, they
    // would still come from the old one.
    loadBackdrops();
    loadingScreen().titleScroll = ResourceManager::find(kLoadingScrollImage, makeResourceTag("surf"));
    StyleMeter::instance().loadConfig();
    Hud::instance().loadLanguageTextures();
    // Pushed last, when the language switch and the reloads above have been carried out.
    pushGameState(kMemcardLoadAutoState);
}
