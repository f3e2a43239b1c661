/*
 * Checks how joypad profiles are read from the joypads folder of a temporary directory and how a
 * controller's ids pick one of them. A test typically puts its XML in place with writeProfile,
 * then calls load, then reads the result through count, at and find. The built-in profile stands
 * last in the list, so a count of 2 means that one file was accepted, and find returning the last
 * index means that no file matched.
 */
#include "input/JoypadProfile.h"

#include "core/Log.h"
#include "platform/os/Os.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace {

class JoypadProfilesTest : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(folder.file("joypads")); }

    void writeProfile(const char* name, const std::string& xml)
    {
        writeWholeFile(folder.file("joypads") + "/" + name, xml);
    }

    // A profile for the given ids with the action elements given as XML.
    static std::string profileXml(const char* vendor, const char* product, const std::string& actions)
    {
        // The arguments go into the XML unescaped, so they must be plain attribute text. Actions
        // become siblings of the Joypad element; an empty string gives a profile with ids and no
        // buttons.
        return std::string("<PadAttributes>\n<Joypad VendorID=\"") + vendor + "\" ProductID=\"" + product +
               "\" Description=\"test pad\" />\n" + actions + "</PadAttributes>\n";
    }

    // Takes the parent folder, not joypads itself, and must run after the files are written.
    void load() { profiles.load(folder.path().c_str()); }

    TempDir folder;
    JoypadProfiles profiles;
};

// The template as it must reach the file: 363 characters, each of the 13 line breaks as CR LF.
const char kExpectedTemplate[] =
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

TEST_F(JoypadProfilesTest, AnEmptyFolderGetsTheTemplateWhichLoadsButNeverMatches)
{
    load();
    const std::string written = readWholeFile(folder.file("joypads/default.xml"));
    // 376 bytes: the 363 characters count each line break once, and the CR adds one more for each
    // of the 13 breaks.
    EXPECT_EQ(written.size(), 363u + 13u);
    EXPECT_EQ(written, kExpectedTemplate);

    ASSERT_EQ(profiles.count(), 2);
    const JoypadProfile& file = profiles.at(0);
    EXPECT_EQ(file.description, "unknown");
    EXPECT_EQ(file.productGuid, inputkit::productGuid(0xFFFF, 0xFFFF));
    EXPECT_EQ(file.productGuid.data1, 0xFFFFFFFFu);
    // Keys 4, 1, -, 3, 2, 11, 7, 6, -, -, 12, 5 by slot, 0-based; slot 12 never comes from a file.
    const s32 buttons[13] = {3, 0, 0, 2, 1, 10, 6, 5, 0, 0, 11, 4, kNoButton};
    // BasicAttack's 4 lands in slot 0 as 3, ToggleWalk's 11 in slot 5 as 10. Slots 2, 8 and 9 have
    // no element and read 0, the same value that Special's key 1 gives slot 1.
    for (int slot = 0; slot < 13; ++slot)
        EXPECT_EQ(file.button[slot], buttons[slot]) << slot;
    EXPECT_EQ(file.dpadSource, kDpadFromButtons);
    EXPECT_EQ(file.cooperativeLevel, builtInJoypadProfile().cooperativeLevel);
    EXPECT_FALSE(file.forceFeedback);

    // A controller of any other model falls through to the built-in profile, last.
    EXPECT_EQ(profiles.find(inputkit::productGuid(0x045E, 0x028E)), 1);
    EXPECT_EQ(profiles.at(1).description, "unknown");
    // The template and the built-in profile share the description "unknown"; only the ids tell
    // them apart.
    EXPECT_EQ(profiles.at(1).productGuid.data1, 0u);
}

TEST_F(JoypadProfilesTest, TheFolderIsCreatedWhenMissing)
{
    // This remove deletes a directory only while it is empty, so it has to come before anything is
    // written there.
    std::filesystem::remove(folder.file("joypads"));
    load();
    EXPECT_TRUE(std::filesystem::exists(folder.file("joypads/default.xml")));
    EXPECT_EQ(profiles.count(), 2);
}

// Compares with plain numbers, while other tests compare with builtInJoypadProfile() and would
// follow a changed value unnoticed. Slots 13 to 16 are checked only here.
TEST(JoypadProfile, BuiltInProfile)
{
    const JoypadProfile& profile = builtInJoypadProfile();
    const s32 buttons[17] = {3, 0, 10, 2, 1, 11, 6, 7, 4, 5, 9, 8, -1, 0, 0, 0, 0};
    for (int slot = 0; slot < 17; ++slot)
        EXPECT_EQ(profile.button[slot], buttons[slot]) << slot;
    const s32 axes[4] = {0, 4, 8, 20};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(profile.axisOffset[i], axes[i]);
    EXPECT_EQ(profile.dpadSource, 60);
    EXPECT_EQ(profile.cooperativeLevel, 10u);
}

// The key is the attribute's text, not a number, so that "x" can be a case: it reads as 0, as a
// missing element does. "32" is the last number accepted and gives 31.
struct KeyCase {
    const char* key;
    s32 button; // of slot 4 (StrongAttack)
};

// 1-based numbers become 0-based; 0 stays 0; numbers no controller button has read as none.
const KeyCase kKeyCases[] = {
    {"1", 0}, {"0", 0}, {"2", 1}, {"32", 31}, {"33", kNoButton}, {"-4", kNoButton}, {"x", 0},
};

class JoypadProfileKeys : public JoypadProfilesTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(JoypadProfileKeys, ButtonNumbersAreOneBasedAndRangeChecked)
{
    writeProfile("pad.xml",
                 profileXml("1234", "ABCD", std::string("<StrongAttack Key=\"") + GetParam().key + "\"/>\n"));
    load();
    // Needed before at(0): if the file were refused, index 0 would be the built-in profile, whose
    // slot 4 is 1 and would pass for key "2".
    ASSERT_EQ(profiles.count(), 2);
    EXPECT_EQ(profiles.at(0).button[4], GetParam().button) << GetParam().key;
}

INSTANTIATE_TEST_SUITE_P(Keys, JoypadProfileKeys, testing::ValuesIn(kKeyCases));

TEST_F(JoypadProfilesTest, IdsMatchAsProductAndVendor)
{
    writeProfile("pad.xml", profileXml("045e", "028E", "<Jump Key=\"1\"/>\n"));
    load();
    ASSERT_EQ(profiles.count(), 2);
    // The product id fills the upper 16 bits and the vendor id the lower: 028E and 045e give
    // 0x028E045E. Hex digits are read in either case.
    EXPECT_EQ(profiles.at(0).productGuid.data1, 0x028E045Eu);
    EXPECT_EQ(profiles.find(inputkit::productGuid(0x045E, 0x028E)), 0);
    EXPECT_EQ(profiles.find(inputkit::productGuid(0x028E, 0x045E)), 1);
    EXPECT_EQ(profiles.at(0).description, "test pad");
}

TEST_F(JoypadProfilesTest, AProfileWithoutIdsTakesEveryLaterController)
{
    writeProfile("a.xml", profileXml("1111", "2222", "<Jump Key=\"5\"/>\n"));
    writeProfile("b.xml",
                 "<PadAttributes><Joypad Description=\"catch-all\"/><Jump Key=\"7\"/></PadAttributes>");
    writeProfile("c.xml", profileXml("3333", "4444", "<Jump Key=\"9\"/>\n"));
    load();
    // Three files and the built-in profile. The search stops at the first match, so a.xml still
    // gets its own model although b.xml would take it too.
    ASSERT_EQ(profiles.count(), 4);
    EXPECT_EQ(profiles.find(inputkit::productGuid(0x1111, 0x2222)), 0);
    EXPECT_EQ(profiles.find(inputkit::productGuid(0x3333, 0x4444)), 1); // c.xml is never reached
    EXPECT_EQ(profiles.at(1).button[3], 6);
}

TEST_F(JoypadProfilesTest, TheFirstFileOfAModelWins)
{
    writeProfile("first.xml", profileXml("1111", "2222", "<Jump Key=\"5\"/>\n"));
    writeProfile("second.xml", profileXml("1111", "2222", "<Jump Key=\"8\"/>\n"));
    load();
    // Jump's key 5 from first.xml reads as 4; second.xml would have given 7.
    EXPECT_EQ(profiles.at(profiles.find(inputkit::productGuid(0x1111, 0x2222))).button[3], 4);
}

struct PovCase {
    const char* key;
    s32 source;
};

const PovCase kPovCases[] = {{"1", kDpadFromHat}, {"0", kDpadFromButtons}, {"2", kDpadFromButtons}};

class JoypadProfilePov : public JoypadProfilesTest, public testing::WithParamInterface<PovCase> {};

TEST_P(JoypadProfilePov, OnlyKeyOneReadsTheHat)
{
    writeProfile("pad.xml", profileXml("1", "2", std::string("<DpadPov Key=\"") + GetParam().key + "\"/>\n"));
    load();
    EXPECT_EQ(profiles.at(0).dpadSource, GetParam().source);
}

INSTANTIATE_TEST_SUITE_P(Keys, JoypadProfilePov, testing::ValuesIn(kPovCases));

TEST_F(JoypadProfilesTest, UnreadableAndOtherFilesAreSkipped)
{
    // The text ends inside a tag, so it cannot be parsed. notes.txt is well-formed and is left out
    // for its extension alone, while UPPER.XML shows that the extension's case does not matter.
    writeProfile("broken.xml", "<PadAttributes><Joypad VendorID=\"1\" ProductID=\"2\"");
    writeProfile("notes.txt", profileXml("1", "2", ""));
    writeProfile("UPPER.XML", profileXml("5", "6", "<Special Key=\"3\"/>\n"));
    load();
    ASSERT_EQ(profiles.count(), 2); // UPPER.XML and the built-in one; no template either
    EXPECT_EQ(profiles.at(0).productGuid.data1, 0x00060005u);
    EXPECT_EQ(profiles.at(0).button[1], 2);
    EXPECT_FALSE(std::filesystem::exists(folder.file("joypads/default.xml")));
}

std::string g_logged;

// Appends, so that the wanted message can be found among others.
void keepLog(const char* text)
{
    g_logged += text;
}

// A description of some megabytes: the profile is refused whole, by name, and the next one loads.
TEST_F(JoypadProfilesTest, AnOversizedProfileIsSkippedWithItsNameInTheLog)
{
    const std::string description(4 * 1024 * 1024, 'd');
    writeProfile("huge.xml", "<PadAttributes><Joypad VendorID=\"1\" ProductID=\"2\" Description=\"" +
                                 description + "\"/></PadAttributes>");
    writeProfile("small.xml", profileXml("5", "6", ""));
    g_logged.clear();
    setLogHook(keepLog);
    load();
    // Unhooked before the checks, since a failing ASSERT leaves the test at once and would keep
    // the hook set for later tests.
    setLogHook(nullptr);
    ASSERT_EQ(profiles.count(), 2);
    EXPECT_EQ(profiles.at(0).description, "test pad");
    EXPECT_NE(g_logged.find("huge.xml: larger than"), std::string::npos) << g_logged;
}

TEST_F(JoypadProfilesTest, AfterAQuitSignalNoMoreFilesAreRead)
{
    writeProfile("pad.xml", profileXml("5", "6", ""));
    // Must come before the raise, as SIGTERM would otherwise end the test program.
    os::installQuitSignalHandlers();
    std::raise(SIGTERM);
    load();
    // The pending signal belongs to the whole process, so it is cleared before a failing ASSERT
    // could carry it into other tests.
    os::clearQuitSignal();
    ASSERT_EQ(profiles.count(), 1);
    EXPECT_EQ(profiles.at(0).description, "unknown") << "only the built-in profile";
    load();
    // 2 and not 3: a second load rebuilds the list instead of adding to it.
    EXPECT_EQ(profiles.count(), 2);
}

TEST_F(JoypadProfilesTest, UnknownElementsAndSlotsWithoutElementsReadAsButtonZero)
{
    writeProfile("pad.xml", profileXml("1", "2", "<Kick Key=\"9\"/>\n<DpadButtons Key=\"4\"/>\n"));
    load();
    const JoypadProfile& profile = profiles.at(0);
    // Kick's 9 reaches no slot, and DpadButtons sets none.
    for (int slot = 0; slot < 12; ++slot)
        EXPECT_EQ(profile.button[slot], 0) << slot;
    EXPECT_EQ(profile.button[12], kNoButton);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(profile.axisOffset[i], builtInJoypadProfile().axisOffset[i]);
}

TEST_F(JoypadProfilesTest, WriteDefaultFailsQuietlyForAFolderThatIsNotThere)
{
    // Two levels are missing here; the writer reports false and does not create them.
    EXPECT_FALSE(writeDefaultJoypadProfile(folder.file("missing/deeper").c_str()));
    EXPECT_TRUE(writeDefaultJoypadProfile(folder.file("joypads").c_str()));
}

} // namespace
