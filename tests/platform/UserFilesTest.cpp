/*
 * Checks where a user's folders are found and that replacing a file leaves either the whole old
 * content or the whole new one. Folder cases come from a table, each run under environment
 * variables set for the length of the test. The replace tests work in a temporary folder and rely
 * on the sequence of writing a temporary file and then renaming it over the target. They stop that
 * sequence at different points: a missing folder, a hook ahead of the rename, and a write cut
 * short by a size limit in a child process.
 */
#include "platform/os/UserFiles.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct FolderCase {
    const char* what;
    os::UserFolder folder;
    const char* variableValue; // null: unset
    const char* expected;      // "" when userFolder should fail
};

// A trailing slash is dropped from the result, and a variable that is empty or relative counts as
// unset, so the folder under HOME is used.
const FolderCase kFolderCases[] = {
    {"data from its variable", os::USER_FOLDER_DATA, "/srv/data/", "/srv/data"},
    {"data relative variable ignored", os::USER_FOLDER_DATA, "relative/data", "/home/player/.local/share"},
    {"data unset", os::USER_FOLDER_DATA, nullptr, "/home/player/.local/share"},
    {"state from its variable", os::USER_FOLDER_STATE, "/srv/state", "/srv/state"},
    {"state empty variable ignored", os::USER_FOLDER_STATE, "", "/home/player/.local/state"},
};

class UserFolderCases : public testing::TestWithParam<FolderCase> {};

TEST_P(UserFolderCases, FollowsTheXdgRules)
{
    const FolderCase& c = GetParam();
    ScopedEnvironment home("HOME", "/home/player");
    // Only the variable of the folder under test gets the row's value; the other is unset, so the
    // machine's own settings cannot leak in.
    ScopedEnvironment data("XDG_DATA_HOME", c.folder == os::USER_FOLDER_DATA ? c.variableValue : nullptr);
    ScopedEnvironment state("XDG_STATE_HOME", c.folder == os::USER_FOLDER_STATE ? c.variableValue : nullptr);
    std::string path;
    ASSERT_TRUE(os::userFolder(c.folder, path));
    EXPECT_EQ(path, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, UserFolderCases, testing::ValuesIn(kFolderCases), caseName<FolderCase>);

TEST(UserFolder, FailsWithoutHomeOrVariable)
{
    ScopedEnvironment home("HOME", nullptr);
    ScopedEnvironment data("XDG_DATA_HOME", nullptr);
    std::string path;
    EXPECT_FALSE(os::userFolder(os::USER_FOLDER_DATA, path));
}

TEST(ReplaceFile, WritesANewFileAndReplacesAnOldOneWhole)
{
    TempDir dir;
    const std::string path = dir.file("save.bin");
    ASSERT_TRUE(os::replaceFile(path.c_str(), "first", 5));
    EXPECT_EQ(readWholeFile(path), "first");
    ASSERT_TRUE(os::replaceFile(path.c_str(), "2nd", 3));
    EXPECT_EQ(readWholeFile(path), "2nd");
    // The rename has used up the temporary file, so nothing is left beside the result.
    EXPECT_FALSE(std::filesystem::exists(os::replacementPath(path.c_str())));
    EXPECT_TRUE(os::directoryExists(dir.path().c_str()));
    EXPECT_FALSE(os::directoryExists(path.c_str()));
}

TEST(ReplaceFile, FailsInAMissingFolderAndLeavesNothing)
{
    TempDir dir;
    const std::string path = dir.file("missing/save.bin");
    EXPECT_FALSE(os::replaceFile(path.c_str(), "x", 1));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

TEST(ReplaceFile, AnInterruptionBeforeTheRenameKeepsTheOldFile)
{
    TempDir dir;
    const std::string path = dir.file("save.bin");
    writeWholeFile(path, "old content");
    // Returning false stops the replace once the temporary file is complete but before the rename,
    // as if the process had ended there.
    os::setReplaceFileHook([](const char*) { return false; });
    EXPECT_FALSE(os::replaceFile(path.c_str(), "new content!", 12));
    // The hook stays set between calls, so it has to be removed before the next replace, which
    // must succeed.
    os::setReplaceFileHook(nullptr);
    EXPECT_EQ(readWholeFile(path), "old content");
    EXPECT_EQ(readWholeFile(os::replacementPath(path.c_str())), "new content!");
    // The next replace writes over the stale temporary file.
    ASSERT_TRUE(os::replaceFile(path.c_str(), "newer", 5));
    EXPECT_EQ(readWholeFile(path), "newer");
    EXPECT_FALSE(std::filesystem::exists(os::replacementPath(path.c_str())));
}

// Replaces the file with 2048 bytes while files may grow to 1000 bytes only: write fails part-way,
// as on a full disk. Ends the process with 0 when the replace reported the failure.
[[noreturn]] void replaceOnAFullDisk(const std::string& path)
{
    // By default this signal ends the process; ignored, it lets write return an error that
    // replaceFile can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 1000;
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string bytes(2048, 'n');
    std::exit(os::replaceFile(path.c_str(), bytes.data(), bytes.size()) ? 1 : 0);
}

// Done in a child, so the limit does not stay with the test program.
TEST(ReplaceFileDeathTest, AFullDiskMidWriteKeepsTheOldFile)
{
    TempDir dir;
    const std::string path = dir.file("save.bin");
    // Differs from the new bytes in both length and letter, so a partial overwrite would show.
    const std::string old(3000, 'o');
    writeWholeFile(path, old);
    EXPECT_EXIT(replaceOnAFullDisk(path), testing::ExitedWithCode(0), "");
    EXPECT_EQ(readWholeFile(path), old);
    // A failed write removes its temporary file, unlike the interruption above, which leaves it
    // behind.
    EXPECT_FALSE(std::filesystem::exists(os::replacementPath(path.c_str())));
}

} // namespace
