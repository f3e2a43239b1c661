/*
 * Checks how a profile becomes two fixed-size images, one for story progress and one for options,
 * and how those images reach the disk and come back. The image tests write records into a
 * manager's blob and read them in the same or a second manager, without files. The file tests go
 * through process, which loads both files or saves the marked ones, and look at the status, the
 * dirty marks and the bytes on disk. Fixture state such as the profile, the displays and the data
 * folder is shared by the steps of a test, so their order matters.
 */
#include "app/save/MemcardManager.h"

#include "core/Log.h"
#include "platform/os/UserFiles.h"
#include "tests/app/save/SaveFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The end of the records: the first byte of the 0xFF fill that runs to the end.
u32 recordsEnd(const ProfileBlob& blob)
{
    // Walks back from the end of the blob. The test of end comes first, so a blob of nothing but
    // fill gives 0 without reading before the array. A last record that itself ends in 0xFF would
    // be measured too short, so callers need a different final byte.
    u32 end = kProfileBlobSize;
    while (end > 0 && blob.bytes[end - 1] == 0xFF)
        --end;
    return end;
}

class MemcardManagerTest : public SaveFixture {};

TEST_F(MemcardManagerTest, TheTwoImagesHoldTheirRecordsInTheirSizes)
{
    profile().achieveData[63] = 0x5A; // the last byte of the save file's last record
    manager->writeProfile();
    // The marker 0x5A lies at index 454, so the records end one past it, at 455.
    EXPECT_EQ(recordsEnd(manager->blob), 455u);
    EXPECT_EQ(manager->blob.bytes[454], 0x5A);
    EXPECT_EQ(profile().version, kProfileVersion);

    // Both images are built in the same blob, so the checks on the save image have to come before
    // this call overwrites it.
    manager->writeOptions();
    EXPECT_EQ(recordsEnd(manager->blob), 601u); // mousesensitivity, 75, is the last record
    // The value takes four bytes with the low one first: 75 at 597, then zeros up to 600, which
    // puts the end at 601.
    EXPECT_EQ(manager->blob.bytes[597], 75);
}

TEST_F(MemcardManagerTest, TheSaveImageRoundTripsAndDropsTheNamedCostumes)
{
    Profile& p = profile();
    p.chapMax = 3;
    p.lvlMax = 5;
    p.chapNext = 3;
    p.lvlNext = 4;
    // The large values here have their top bit set and need more than a float's 24 bits, so a
    // detour through a signed or single-precision number would show up as a difference.
    p.dinars = 0xFFFFFFF0;
    p.chalices[7] = 0x80000001;
    p.parchment = 0xC0000000;
    p.costumeBrolk = kBrolkSnorkelCostume;
    p.costumeLirra = 1;
    p.unlockables = 0xC0010001;
    p.selUnlockables = 0x8000;
    p.language = 4;
    p.achieveData[9] = 0x1F;
    p.difficulty = 3; // an option: not in the save file
    manager->writeProfile();

    MemcardManager reader;
    // The second manager is given just the image, so what it reads back cannot come from the first
    // one's profile.
    reader.blob = manager->blob;
    ASSERT_TRUE(reader.readProfile());
    const Profile& r = *reader.currentProfile;
    EXPECT_EQ(r.version, 1u);
    EXPECT_EQ(r.chapMax, 3u);
    EXPECT_EQ(r.lvlMax, 5u);
    EXPECT_EQ(r.chapNext, 3u);
    EXPECT_EQ(r.lvlNext, 4u);
    EXPECT_EQ(r.dinars, 0xFFFFFFF0u);
    EXPECT_EQ(r.chalices[7], 0x80000001u);
    EXPECT_EQ(r.parchment, 0xC0000000u);
    EXPECT_EQ(r.costumeBrolk, 0u);
    EXPECT_EQ(r.costumeLirra, 1u);
    EXPECT_EQ(r.unlockables, 0xC0010001u);
    EXPECT_EQ(r.selUnlockables, 0x8000u);
    EXPECT_EQ(r.language, 4u);
    EXPECT_EQ(r.achieveData[9], 0x1F);
    // No record carries the difficulty in this image, so the reader keeps its initial 1 and not
    // the 3 set above.
    EXPECT_EQ(r.difficulty, 1u);
    EXPECT_EQ(p.costumeBrolk, kBrolkSnorkelCostume); // the running game keeps wearing it
}

TEST_F(MemcardManagerTest, TheOptionsImageRoundTripsWithTheKeyMapping)
{
    Profile& p = profile();
    p.soundQuality = 0;
    p.threeDSoundActive = 0;
    p.volumeMusic = 30;
    p.volumeFX = 55;
    p.subtitles = 1;
    p.resolution = 2;
    p.pendingResolution = 0; // a choice not applied: the one in use is written
    p.shadows = 0;
    p.videoquality = 1;
    p.difficulty = 4;
    p.mousesensitivity = 40;
    InputManager::instance()->setBindingKey(12, 0x99);
    InputManager::instance()->setBindingAlternateKey(0, 0x42);
    manager->writeOptions();

    // The key table belongs to the one shared InputManager and not to the profile. Without this
    // reset the two changed keys would still be in place, and the checks below would pass even if
    // nothing had been read.
    InputManager::instance()->resetKeyMapping();
    MemcardManager reader;
    reader.displayModes = &displays;
    reader.blob = manager->blob;
    ASSERT_TRUE(reader.readOptions());
    const Profile& r = *reader.currentProfile;
    EXPECT_EQ(r.soundQuality, 0u);
    EXPECT_EQ(r.threeDSoundActive, 0);
    EXPECT_EQ(r.volumeMusic, 30u);
    EXPECT_EQ(r.volumeFX, 55u);
    EXPECT_EQ(r.subtitles, 1u);
    EXPECT_EQ(r.resolution, 2u);
    // Loading sets the pending choice to the stored mode as well, so the unapplied 0 from above is
    // gone.
    EXPECT_EQ(r.pendingResolution, 2u);
    EXPECT_EQ(r.shadows, 0);
    EXPECT_EQ(r.videoquality, 1u);
    EXPECT_EQ(r.difficulty, 4u);
    EXPECT_EQ(r.mousesensitivity, 40u);
    EXPECT_EQ(r.version, 1u); // reading the options counts the game as loaded
    EXPECT_EQ(InputManager::instance()->bindingKey(12), 0x99);
    EXPECT_EQ(InputManager::instance()->bindingAlternateKey(0), 0x42);
    // Binding 8 was not touched by this test; it shows that the rest of the table survives the
    // trip too.
    EXPECT_EQ(InputManager::instance()->bindingAlternateKey(8), 0x12);
}

TEST_F(MemcardManagerTest, ReadersTakeOnlyTheirRecordsAndAnyNonZeroFlag)
{
    ProfileBlob& blob = manager->blob;
    u32 cursor = 0;
    blob.writeValueRecord(cursor, "shadows", 0x100); // the low byte is 0, but the value is not
    blob.writeValueRecord(cursor, "dinars", 77);     // a save-file key in the options file
    blob.writeValueRecord(cursor, "volumeFX", 250);  // no range check
    // The 0xFF fill after the last record is what tells a reader to stop, so it has to follow the
    // final write.
    blob.fillFrom(cursor);
    profile().shadows = 0;
    ASSERT_TRUE(manager->readOptions());
    EXPECT_EQ(profile().shadows, 1);
    EXPECT_EQ(profile().dinars, 0u);
    EXPECT_EQ(profile().volumeFX, 250u);
    EXPECT_EQ(profile().difficulty, 1u); // missing from the file: unchanged
}

TEST_F(MemcardManagerTest, ALongAchievementBlockFillsItsBytesAndTheNextRecordStillReads)
{
    ProfileBlob& blob = manager->blob;
    u32 cursor = 0;
    u8 block[80];
    for (int i = 0; i < 80; ++i)
        block[i] = u8(i + 1);
    // The block is 16 bytes longer than the 64 of achieveData. Byte i holds i + 1, so index 63
    // must read 64, and the values 65 to 80 are dropped. The reader still has to move on by the
    // stored length of 80, or it would look for the dinars record inside the block.
    blob.writeBlockRecord(cursor, "achieveData", block, 80);
    blob.writeValueRecord(cursor, "dinars", 123);
    blob.fillFrom(cursor);
    ASSERT_TRUE(manager->readProfile());
    EXPECT_EQ(profile().achieveData[0], 1);
    EXPECT_EQ(profile().achieveData[63], 64);
    EXPECT_EQ(profile().dinars, 123u);
}

TEST_F(MemcardManagerTest, AnImageOfNoRecordsChangesNothingAndADamagedOneIsRefused)
{
    std::memset(manager->blob.bytes, 0xFF, kProfileBlobSize);
    ASSERT_TRUE(manager->readProfile());
    // Reading succeeds, but with no version record the profile still counts as never loaded.
    EXPECT_EQ(profile().version, kProfileNeverLoaded);
    EXPECT_EQ(profile().chapMax, 1u);

    u32 cursor = 0;
    manager->blob.writeValueRecord(cursor, "dinars", 500);
    // The cursor stands just after the good record, so the damage is met second. The key length is
    // two bytes with the low one first.
    manager->blob.bytes[cursor] = 0x10; // a key of 0x1010 bytes: past the end
    manager->blob.bytes[cursor + 1] = 0x10;
    EXPECT_FALSE(manager->readProfile());
    EXPECT_EQ(profile().dinars, 0u); // the good record before it is not applied either
}

TEST_F(MemcardManagerTest, SavedFilesLoadIntoANewManager)
{
    profile().dinars = 4321;
    profile().volumeMusic = 10;
    ASSERT_TRUE(manager->saveProfileFile());
    ASSERT_TRUE(manager->saveOptionsFile());
    // Files are written at full blob size, fill included, however few records they hold.
    EXPECT_EQ(readWholeFile(saveFile()).size(), kProfileBlobSize);
    EXPECT_EQ(readWholeFile(optionsFile()).size(), kProfileBlobSize);

    MemcardManager fresh;
    fresh.displayModes = &displays;
    MemcardManager::install(&fresh);
    fresh.process(MEMCARD_LOAD);
    EXPECT_EQ(fresh.status[1], 1);
    EXPECT_EQ(fresh.currentProfile->dinars, 4321u);
    EXPECT_EQ(fresh.currentProfile->volumeMusic, 10u);
    // The fixture's manager is installed again before fresh goes out of scope, so the installed
    // pointer does not outlive its object.
    MemcardManager::install(manager.get());
}

TEST_F(MemcardManagerTest, LoadingFromAMissingFolderFailsAndCreatesNothing)
{
    EXPECT_FALSE(manager->loadProfileFile());
    EXPECT_FALSE(manager->loadOptionsFile());
    // The data folder does not exist until something is saved, and a failed load must not make it.
    EXPECT_FALSE(std::filesystem::exists(dataHome));
    EXPECT_EQ(profile().version, kProfileNeverLoaded);
}

// One unusable file: its size, and whether its content is replaced by an image whose first record
// is broken. The text in what names the case.
struct BadFileCase {
    const char* what;
    std::size_t size;
    bool damageRecords;
};

// The first three have a wrong size. The last has exactly the right size, so only its records can
// give it away.
const BadFileCase kBadFiles[] = {
    {"short", 1000, false},
    {"empty", 0, false},
    {"oversized", 4096, false},
    {"record past the end", kProfileBlobSize, true},
};

class MemcardBadFile : public SaveFixture, public testing::WithParamInterface<BadFileCase> {
protected:
    // The log hook gets a plain function with no object behind it, so the text is gathered in a
    // static string. That string lives on from case to case and is cleared before each load.
    static void captureLog(const char* text) { logged += text; }
    static std::string logged;
};
std::string MemcardBadFile::logged;

TEST_P(MemcardBadFile, IsAnsweredLikeAMissingOneAndKeptUntilTheNextSave)
{
    const BadFileCase& c = GetParam();
    std::filesystem::create_directories(dataHome + "/Brolkhaven");
    std::string bytes(c.size, '\x07');
    if (c.damageRecords) {
        bytes.assign(kProfileBlobSize, '\xFF');
        // Low byte first, 0x00 and 0x09 make 0x0900, which is 2304.
        bytes[0] = '\x00';
        bytes[1] = '\x09'; // a key of 2304 bytes
    }
    writeWholeFile(saveFile(), bytes);
    writeWholeFile(optionsFile(), bytes);
    logged.clear();
    setLogHook(captureLog);
    manager->process(MEMCARD_LOAD);
    setLogHook(nullptr);

    EXPECT_EQ(manager->status[1], 0);
    EXPECT_EQ(profile().version, kProfileNeverLoaded);
    // The music volume still has its default of 75, so nothing from the bad options file was
    // applied.
    EXPECT_EQ(profile().volumeMusic, 75u);
    // Both names appear in the log, so a bad save file does not keep the options file from being
    // tried.
    EXPECT_NE(logged.find(kSaveFileName), std::string::npos) << logged;
    EXPECT_NE(logged.find(kOptionsFileName), std::string::npos) << logged;
    // Loading leaves the bad files byte for byte as they were; the save further down is what
    // replaces them.
    EXPECT_EQ(readWholeFile(saveFile()), bytes);
    EXPECT_EQ(readWholeFile(optionsFile()), bytes);

    profile().dinars = 9;
    // Both files load afterwards, so this request covers the save file and the options file alike.
    manager->requestSave(true, true);
    manager->process(MEMCARD_SAVE);
    MemcardManager fresh;
    fresh.displayModes = &displays;
    ASSERT_TRUE(fresh.loadProfileFile());
    ASSERT_TRUE(fresh.loadOptionsFile());
    EXPECT_EQ(fresh.currentProfile->dinars, 9u);
}

INSTANTIATE_TEST_SUITE_P(Files, MemcardBadFile, testing::ValuesIn(kBadFiles), caseName<BadFileCase>);

// A crash between writing the temporary file and renaming it over the save.
class MemcardManagerDeathTest : public SaveFixture {};

TEST_F(MemcardManagerDeathTest, ASaveInterruptedAfterTheTemporaryFileLeavesTheOldSaveReadable)
{
    profile().dinars = 100;
    ASSERT_TRUE(manager->saveProfileFile());
    const std::string before = readWholeFile(saveFile());
    // The statement runs in a child process, so the hook and the 999 never reach this one. The
    // hook ends the child with 0 at the moment of the rename; exit code 1 would mean the hook was
    // not called. _Exit runs no destructors, so the fixture of the child cannot tidy the files
    // away.
    EXPECT_EXIT(
        {
            os::setReplaceFileHook([](const char*) -> bool { std::_Exit(0); });
            profile().dinars = 999;
            manager->saveProfileFile();
            std::_Exit(1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(readWholeFile(saveFile()), before);
    // The new image was already complete in the temporary file, and only the rename was missing.
    EXPECT_EQ(readWholeFile(os::replacementPath(saveFile().c_str())).size(), kProfileBlobSize);

    MemcardManager fresh;
    fresh.displayModes = &displays;
    ASSERT_TRUE(fresh.loadProfileFile());
    EXPECT_EQ(fresh.currentProfile->dinars, 100u);

    // The temporary file left behind must not block the next save, which writes it again and
    // renames it away.
    profile().dinars = 555;
    ASSERT_TRUE(manager->saveProfileFile());
    ASSERT_TRUE(fresh.loadProfileFile());
    EXPECT_EQ(fresh.currentProfile->dinars, 555u);
    EXPECT_FALSE(std::filesystem::exists(os::replacementPath(saveFile().c_str())));
}

TEST_F(MemcardManagerTest, ASaveWritesOnlyTheMarkedFiles)
{
    // Nothing is marked yet, so this save has nothing to write.
    manager->process(MEMCARD_SAVE);
    EXPECT_FALSE(std::filesystem::exists(saveFile()));
    EXPECT_FALSE(std::filesystem::exists(optionsFile()));

    manager->optionsDirty = 1;
    manager->process(MEMCARD_SAVE);
    EXPECT_FALSE(std::filesystem::exists(saveFile()));
    EXPECT_TRUE(std::filesystem::exists(optionsFile()));
    EXPECT_EQ(manager->optionsDirty, 0);
    EXPECT_EQ(manager->optionsSaveResult, 1);
}

TEST_F(MemcardManagerTest, AFailedSaveKeepsItsMarkUntilARetrySucceeds)
{
    std::filesystem::create_directories(dataHome);
    // A plain file with the folder's name keeps the folder from being made, so the save fails
    // without any hook.
    writeWholeFile(dataHome + "/Brolkhaven", "a file where the folder should be");
    manager->profileDirty = 1;
    manager->process(MEMCARD_SAVE);
    // The mark stays set after the failure, which is why the second call to process below writes
    // the file without a new request.
    EXPECT_EQ(manager->profileDirty, 1);
    EXPECT_EQ(manager->status[1], 0);

    std::filesystem::remove(dataHome + "/Brolkhaven");
    manager->process(MEMCARD_SAVE);
    EXPECT_EQ(manager->profileDirty, 0);
    EXPECT_EQ(manager->status[1], 1);
    EXPECT_TRUE(std::filesystem::exists(saveFile()));
}

TEST_F(MemcardManagerTest, OptionsLoadEvenWithoutASaveFile)
{
    profile().subtitles = 1;
    ASSERT_TRUE(manager->saveOptionsFile());
    profile().subtitles = 0;
    // The version is put back by hand, so that beenLoaded can turn true again only through the
    // load.
    profile().version = kProfileNeverLoaded;
    manager->process(MEMCARD_LOAD);
    // status[1] reports 0 because the save file is missing, even though the options were read and
    // applied.
    EXPECT_EQ(manager->status[1], 0);
    EXPECT_EQ(profile().subtitles, 1u);
    EXPECT_TRUE(profile().beenLoaded());
}

// A load of the options with one mode held in the profile and another, or the same, in the file.
struct ResolutionLoadCase {
    const char* what;
    u32 pendingBefore;
    u32 stored;
    bool switches;
};

// In the second row the profile holds 1 and the file 2, so the display switches. In the third the
// held 7 is past the last mode and is taken as 0; the file also says 0, so there is no switch.
const ResolutionLoadCase kResolutionLoads[] = {
    {"same as held: no switch", 1, 1, false},
    {"another mode switches", 1, 2, true},
    {"held beyond the modes counts as 0", 7, 0, false},
};

class MemcardResolutionLoad : public SaveFixture, public testing::WithParamInterface<ResolutionLoadCase> {};

TEST_P(MemcardResolutionLoad, SwitchesTheDisplayOnlyForAChangedMode)
{
    const ResolutionLoadCase& c = GetParam();
    profile().resolution = c.stored;
    ASSERT_TRUE(manager->saveOptionsFile());
    // Set after the save, so it cannot influence the file. resolution already equals the stored
    // mode here, so a switch can come only from comparing the file with pendingResolution.
    profile().pendingResolution = c.pendingBefore;
    ASSERT_TRUE(manager->loadOptionsFile());
    EXPECT_EQ(profile().resolution, c.stored);
    EXPECT_EQ(profile().pendingResolution, c.stored);
    if (c.switches) {
        ASSERT_EQ(displays.switches.size(), 1u);
        EXPECT_EQ(displays.switches[0], std::make_pair(1024u, 768u));
    } else {
        EXPECT_TRUE(displays.switches.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, MemcardResolutionLoad, testing::ValuesIn(kResolutionLoads),
                         caseName<ResolutionLoadCase>);

TEST_F(MemcardManagerTest, OnlyTheOneSlotCanBeSelected)
{
    // Neither index is an error; each leaves the selection on slot 0.
    manager->selectSlot(3);
    manager->selectSlot(-1);
    EXPECT_EQ(manager->currentSlot, 0);
    EXPECT_EQ(manager->currentProfile, &manager->profiles[0]);
    EXPECT_EQ(manager->percentDone(1), 0);
}

TEST_F(MemcardManagerTest, ClassRecordsNameTheManagerAndItsBase)
{
    EXPECT_STREQ(manager->getRTTI().name, "MemcardManager");
    EXPECT_STREQ(manager->getRTTI().baseName, "ZUvoMemcardManager");
    EXPECT_STREQ(zuvo::ZUvoMemcardManager::classRecord().name, "ZUvoMemcardManager");
}

} // namespace
