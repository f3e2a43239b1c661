/*
 * Turns the XML files of a joypads folder into records that map controller buttons to pad slots,
 * then picks a record by product identifier. Loading lists the folder, writes a template if
 * nothing matched and lists again, then takes each file through a zeroed ProfileText, which the
 * XML reader fills, into a JoypadProfile. The built-in profile is both the base each file's record
 * starts from and the last record appended. Lookup depends on that order: find returns an index
 * into the shared records, and at turns it into a profile, falling back to the built-in one.
 */
#include "input/JoypadProfile.h"

#include "core/XmlTableReader.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <unistd.h>

namespace {

constexpr const char* kProfileFolder = "joypads";
constexpr const char* kProfilePattern = "\\*.xml";
// Must name the same folder as kProfileFolder: load lists files through one and opens them through
// the other.
constexpr const char* kProfileSubfolder = "\\joypads\\";
constexpr const char* kTemplateFileName = "\\default.xml";

// Written through a text-mode file on the system the profiles come from, so every line break is a
// carriage return and a line feed.
constexpr char kTemplateText[] =
    "<PadAttributes> \r\n"
    "<Joypad \tVendorID=\"FFFF\" ProductID=\"FFFF\" Description=\"unknown\" /> \r\n"
    "<BasicAttack\tKey=\"4\" /> \r\n"
    "<StrongAttack\tKey=\"2\" /> \r\n"
    "<Special \tKey=\"1\" /> \r\n"
    "<Jump \t\tKey=\"3\" /> \r\n"
    "<Block \t\tKey=\"6\" /> \r\n"
    "<FairyDust \tKey=\"7\" /> \r\n"
    "<PauseGame \tKey=\"12\" /> \r\n"
    "<ToggleCamera \tKey=\"5\" /> \r\n"
    "<ToggleWalk \tKey=\"11\" /> \r\n"
    "<DpadButtons\tKey=\"1\" /> \r\n"
    "<DpadPov\tKey=\"0\" /> \r\n"
    "</PadAttributes>";

// Only these slots have their button numbers range-checked in profileFromText.
constexpr int kReadableButtons = 12;                           // slots 0..11 come from buttons
constexpr int kControllerButtons = inputkit::kJoystickButtons; // button indices 0..31 exist

// The empty initialiser leaves productGuid all zero, and a zero first word is what makes find
// accept this record for any controller.
JoypadProfile makeBuiltIn()
{
    JoypadProfile profile = {};
    profile.description = "unknown";
    // These are already 0-based, unlike the keys in a file: slot 0 reads controller button 3,
    // which a file would write as 4.
    const s32 buttons[17] = {3, 0, 10, 2, 1, 11, 6, 7, 4, 5, 9, 8, -1, 0, 0, 0, 0};
    std::copy(std::begin(buttons), std::end(buttons), profile.button);
    const s32 axes[4] = {s32(inputkit::OFFSET_X), s32(inputkit::OFFSET_Y), s32(inputkit::OFFSET_Z),
                         s32(inputkit::OFFSET_RZ)};
    std::copy(std::begin(axes), std::end(axes), profile.axisOffset);
    profile.dpadSource = kDpadFromButtons;
    profile.forceFeedback = false;
    profile.cooperativeLevel = inputkit::COOP_BACKGROUND | inputkit::COOP_NONEXCLUSIVE;
    return profile;
}

// What one file's elements fill, before it becomes a record.
struct ProfileText {
    // Four digits and the terminator; the field table passes this size to the XML reader.
    char vendorId[5]; // up to 4 hexadecimal digits
    char productId[5];
    char description[256];
    s32 key[17]; // 1-based button numbers by pad slot; 0 when absent
    s32 dpadButtons;
    s32 dpadPov;
};

struct ActionElement {
    const char* name;
    int slot;
};

// Slots 2, 8 and 9 have no element here, so their keys stay 0 in ProfileText.
const ActionElement kActionElements[] = {
    {"BasicAttack", 0}, {"Special", 1}, {"Jump", 3},       {"StrongAttack", 4},  {"ToggleWalk", 5},
    {"FairyDust", 6},   {"Block", 7},   {"PauseGame", 10}, {"ToggleCamera", 11},
};
constexpr int kActionElementCount = int(sizeof kActionElements / sizeof kActionElements[0]);

constexpr u32 kRelativeInt = kXmlInt32 | kXmlRelative;
constexpr u32 kRelativeString = kXmlString | kXmlRelative;

// Offsets count from the ProfileText given with each element in readProfileText; a row with a null
// name ends the table.
const XmlFieldDesc kJoypadFields[] = {
    {"VendorID", offsetof(ProfileText, vendorId), kRelativeString, sizeof(ProfileText::vendorId), nullptr},
    {"ProductID", offsetof(ProfileText, productId), kRelativeString, sizeof(ProfileText::productId), nullptr},
    {"Description", offsetof(ProfileText, description), kRelativeString, sizeof(ProfileText::description),
     nullptr},
    {nullptr, 0, 0, 0, nullptr},
};
const XmlFieldDesc kDpadButtonsFields[] = {
    {"Key", offsetof(ProfileText, dpadButtons), kRelativeInt, 0, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};
const XmlFieldDesc kDpadPovFields[] = {
    {"Key", offsetof(ProfileText, dpadPov), kRelativeInt, 0, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

// The Key field of each action element, at its slot's entry of ProfileText::key.
struct ActionFields {
    // Two rows per action: its Key field and the null row that ends the list.
    XmlFieldDesc fields[kActionElementCount][2];
    ActionFields()
    {
        for (int i = 0; i < kActionElementCount; ++i) {
            // Jump has slot 3, so its number lands 3 * 4 = 12 bytes into key.
            const std::uintptr_t offset = offsetof(ProfileText, key) + sizeof(s32) * kActionElements[i].slot;
            fields[i][0] = {"Key", offset, kRelativeInt, 0, nullptr};
            fields[i][1] = {nullptr, 0, 0, 0, nullptr};
        }
    }
};

// Reads one file; false when it cannot be opened or is not well-formed XML.
bool readProfileText(const char* path, ProfileText& text)
{
    static const ActionFields actionFields;
    // The four extra entries are Joypad, DpadButtons, DpadPov and the null terminator, 13 in all;
    // a further element needs a larger array.
    XmlElementDesc elements[kActionElementCount + 4] = {};
    int n = 0;
    elements[n++] = {"Joypad", kJoypadFields, &text, 0, 1, nullptr, 0};
    for (int i = 0; i < kActionElementCount; ++i)
        elements[n++] = {kActionElements[i].name, actionFields.fields[i], &text, 0, 1, nullptr, 0};
    elements[n++] = {"DpadButtons", kDpadButtonsFields, &text, 0, 1, nullptr, 0};
    elements[n++] = {"DpadPov", kDpadPovFields, &text, 0, 1, nullptr, 0};
    elements[n] = {nullptr, nullptr, nullptr, 0, 0, nullptr, 0};
    XmlTableReader reader;
    return loadXmlAttributeTable(reader, path, elements, nullptr);
}

// An id that is absent or not hexadecimal counts as 0.
u16 parseHexId(const char* text)
{
    // Reading stops at the first character that is not a hexadecimal digit, so "12G" gives 0x12;
    // the cast keeps the low 16 bits.
    unsigned int value = 0;
    if (std::sscanf(text, "%X", &value) != 1)
        return 0;
    return u16(value);
}

// Starts from the built-in profile because a file has no elements for the axes, force feedback or
// cooperative level; those keep the built-in values.
JoypadProfile profileFromText(const ProfileText& text)
{
    JoypadProfile profile = builtInJoypadProfile();
    profile.description = text.description;
    // File keys are 1-based, so Key 4 becomes button 3. An absent or zero key becomes button 0,
    // not kNoButton.
    for (int slot = 0; slot < 17; ++slot)
        profile.button[slot] = text.key[slot] != 0 ? text.key[slot] - 1 : 0;
    // A number no controller button has reads as no button at all.
    for (int slot = 0; slot < kReadableButtons; ++slot)
        if (profile.button[slot] < 0 || profile.button[slot] >= kControllerButtons)
            profile.button[slot] = kNoButton;
    profile.button[12] = kNoButton;
    profile.productGuid = inputkit::productGuid(parseHexId(text.vendorId), parseHexId(text.productId));
    // Any value other than 1 keeps the built-in source, the direction pad buttons.
    if (text.dpadPov == 1)
        profile.dpadSource = kDpadFromHat;
    return profile;
}

bool matchesPattern(const std::string& name)
{
    // The pattern is "*" and a suffix, compared without regard to case.
    const char* suffix = std::strchr(kProfilePattern, '*') + 1;
    // The suffix is ".xml". The name must be longer than that, so "Pad.XML" matches but a file
    // called just ".xml" does not.
    const std::size_t length = std::strlen(suffix);
    return name.size() > length && strcasecmp(name.c_str() + name.size() - length, suffix) == 0;
}

// The file names of folder that match the pattern, in name order.
std::vector<std::string> findProfileFiles(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // With an error code passed, a folder that cannot be opened yields an end iterator, so the
    // result is empty instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(os::resolvePath(folder.c_str()), error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(error) && matchesPattern(name))
            names.push_back(name);
    }
    // Directory order is unspecified. Sorting by byte value fixes the record order, and with it
    // which of two profiles for the same product find returns.
    std::sort(names.begin(), names.end());
    return names;
}

// Falls back to the relative "." when getcwd fails, for example because the path does not fit the
// buffer.
std::string workingDirectory()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

} // namespace

const JoypadProfile& builtInJoypadProfile()
{
    static const JoypadProfile profile = makeBuiltIn();
    return profile;
}

void JoypadProfiles::load(const char* directory)
{
    // Invalidates references into records that at handed out earlier.
    records.clear();
    const std::string folder = std::string(directory) + "\\" + kProfileFolder;
    os::makeDirectories(folder.c_str());
    std::vector<std::string> files = findProfileFiles(folder);
    if (files.empty()) {
        writeDefaultJoypadProfile(folder.c_str());
        // The second listing picks up the template just written, so it is loaded like any other
        // profile.
        files = findProfileFiles(folder);
    }
    for (const std::string& name : files) {
        // After a quit signal the files left are not read: the run is ending.
        if (os::quitSignal() != 0)
            break;
        // Zeroed for each file, so elements missing from one file read as 0 and do not keep the
        // previous file's values.
        ProfileText text = {};
        const std::string path = std::string(directory) + kProfileSubfolder + name;
        if (!readProfileText(path.c_str(), text))
            continue;
        records.push_back(profileFromText(text));
    }
    // Appended even after a quit signal or when each file was skipped, so a finished load leaves
    // at least one record.
    records.push_back(builtInJoypadProfile());
}

// A file's record with a zero first word also stops the search, hiding the records after it.
// Before any load the result is -1, which at answers with the built-in profile.
int JoypadProfiles::find(const inputkit::Guid& product) const
{
    for (int i = 0; i < count(); ++i)
        if (records[i].productGuid == product || records[i].productGuid.data1 == 0)
            return i;
    return count() - 1;
}

const JoypadProfile& JoypadProfiles::at(int index) const
{
    return index >= 0 && index < count() ? records[index] : builtInJoypadProfile();
}

JoypadProfiles& JoypadProfiles::instance()
{
    static JoypadProfiles profiles;
    return profiles;
}

void loadJoypadProfiles()
{
    JoypadProfiles::instance().load(workingDirectory().c_str());
}

// The "wb" mode and the template's own line breaks put the same bytes on disk on any system.
bool writeDefaultJoypadProfile(const char* folder)
{
    const std::string path = std::string(folder) + kTemplateFileName;
    std::FILE* file = os::openFile(path.c_str(), "wb");
    if (!file)
        return false;
    // The size less one leaves out the string's terminating zero.
    const bool written =
        std::fwrite(kTemplateText, 1, sizeof kTemplateText - 1, file) == sizeof kTemplateText - 1;
    // fclose comes first so the file is closed even after a short write; its result counts because
    // buffered bytes may fail only then.
    return std::fclose(file) == 0 && written;
}
