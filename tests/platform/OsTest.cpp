/*
 * Checks the operating system layer: random numbers, bounded text, heap and low-address memory,
 * file paths, the headless switch and quit signals. Much of it is state shared by the whole
 * process, such as the random seed, the heap limit, the signal flag and the signal handlers, so
 * tests set what they need first and several put it back afterwards. The file tests use relative
 * paths inside a temporary folder that lasts as long as the test's TempDir.
 */
#include "platform/os/Os.h"
#include "platform/os/FileSystem.h"
#include "platform/os/LowArena.h"

#include "tests/support/TempDir.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(CrtRand, MatchesTheClassicGenerator)
{
    // Seed 1 is the run-time's start; these are the well-known first outputs of 214013/2531011.
    os::crtSrand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected)
        EXPECT_EQ(os::crtRand(), value);
    // Seeding again restarts the sequence from its first value.
    os::crtSrand(1);
    EXPECT_EQ(os::crtRand(), 41);
}

TEST(CrtRand, StaysInFifteenBits)
{
    os::crtSrand(12345);
    for (int i = 0; i < 10000; ++i) {
        const int value = os::crtRand();
        // ASSERT stops at the first value out of range, where EXPECT could report thousands.
        ASSERT_GE(value, 0);
        ASSERT_LE(value, os::kCrtRandMax);
    }
}

TEST(BoundedFormat, ReportsCutTextAsNegative)
{
    char buffer[8];
    // Seven characters and the final null just fill the 8 bytes.
    EXPECT_EQ(os::boundedFormat(buffer, sizeof buffer, "%s", "1234567"), 7);
    EXPECT_STREQ(buffer, "1234567");
    // One character more no longer fits. The result is negative, unlike snprintf's, which would be
    // 8, and the buffer still holds the first seven characters with a null.
    EXPECT_LT(os::boundedFormat(buffer, sizeof buffer, "%s", "12345678"), 0);
    EXPECT_STREQ(buffer, "1234567");
}

TEST(SystemErrorText, HasNoFinalLineFeed)
{
    char text[256];
    const std::size_t length = os::systemErrorText(ENOENT, text, sizeof text);
    EXPECT_GT(length, 0u);
    EXPECT_EQ(length, std::strlen(text));
    EXPECT_NE(text[length - 1], '\n');
    EXPECT_STREQ(text, std::strerror(ENOENT));
}

TEST(Environment, UserProfileIsHome)
{
    const char* home = std::getenv("HOME");
    if (!home)
        GTEST_SKIP() << "HOME is not set";
    EXPECT_STREQ(os::getEnvironment("USERPROFILE"), home);
}

TEST(Process, KnowsItsExecutable)
{
    char path[4096];
    ASSERT_TRUE(os::executablePath(path, sizeof path));
    EXPECT_TRUE(std::filesystem::exists(path));
    // A path that does not fit is refused whole: the buffer becomes an empty string, not a cut
    // path.
    char tiny[4];
    EXPECT_FALSE(os::executablePath(tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "");
}

TEST(Counter, MovesForward)
{
    const std::int64_t first = os::performanceCounter();
    const std::int64_t second = os::performanceCounter();
    // Two reads may fall on the same tick, so equal values are allowed. A tick is a nanosecond.
    EXPECT_GE(second, first);
    EXPECT_EQ(os::performanceFrequency(), 1000000000);
}

TEST(Heap, LimitMakesLargeRequestsFail)
{
    os::setHeapLimit(1024);
    EXPECT_EQ(os::heapAlloc(2048), nullptr);
    void* small = os::heapAlloc(16);
    EXPECT_NE(small, nullptr);
    // As with realloc, a failure leaves the old block with its owner, so small is still freed
    // below.
    EXPECT_EQ(os::heapRealloc(small, 4096), nullptr); // the old block stays valid
    // The limit outlives the test, so it is reset for whatever allocates next in this process.
    os::setHeapLimit(0);
    os::heapFree(small);
}

// Also run with the heap padded (the test Heap.PaddedLayout.KeepsBlocksWhole), where each block
// sits behind a run of bytes whose length the heap keeps below it.
TEST(Heap, BlocksKeepTheirSizeAndBytesThroughRealloc)
{
    std::vector<unsigned char*> blocks;
    // A size of 0 must also give a real block. 15 and 16 lie either side of the alignment step.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(15), std::size_t(16),
                             std::size_t(100), std::size_t(4096), std::size_t(70000)}) {
        auto* block = static_cast<unsigned char*>(os::heapAlloc(size));
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(std::uintptr_t(block) % 16, 0u) << size;
        EXPECT_GE(os::heapSize(block), size) << size;
        // The fill byte comes from the size, 100 giving 0x64 and 70000 giving 0x70, so bytes from
        // another block are likely to show.
        std::memset(block, int(size & 0xff), size);
        auto* grown = static_cast<unsigned char*>(os::heapRealloc(block, size + 300));
        ASSERT_NE(grown, nullptr) << size;
        EXPECT_GE(os::heapSize(grown), size + 300) << size;
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(grown[i], size & 0xff) << size << " byte " << i;
        // The blocks are kept to the end, so each new one has to find room beside those before it.
        // Only the grown pointer is kept, as block is no longer valid.
        blocks.push_back(grown);
    }
    // A null block reallocates as a new one.
    void* fresh = os::heapRealloc(nullptr, 24);
    ASSERT_NE(fresh, nullptr);
    EXPECT_GE(os::heapSize(fresh), 24u);
    os::heapFree(fresh);
    for (unsigned char* block : blocks)
        os::heapFree(block);
    os::heapFree(nullptr);
}

TEST(LowArena, AddressesFitInThirtyTwoBits)
{
    std::vector<void*> blocks;
    // All the blocks are held at once, and the larger ones must keep the 128-byte alignment too.
    for (std::size_t size : {1u, 100u, 4096u, 1u << 20, 3u << 20})
        blocks.push_back(os::lowAlloc(size, 128));
    for (void* block : blocks) {
        ASSERT_NE(block, nullptr);
        EXPECT_LT(std::uintptr_t(block), std::uintptr_t(1) << 32);
        EXPECT_EQ(std::uintptr_t(block) % 128, 0u);
    }
    for (void* block : blocks)
        os::lowFree(block);
}

TEST(LowArena, BlocksAreZeroedAndReusedAfterFree)
{
    auto* first = static_cast<unsigned char*>(os::lowAlloc(1000));
    ASSERT_NE(first, nullptr);
    EXPECT_GE(os::lowSize(first), 1000u);
    // Dirties the block, so that the zeros found later show that it was cleared on reuse and not
    // merely untouched.
    std::memset(first, 0xab, 1000);
    os::lowFree(first);
    auto* second = static_cast<unsigned char*>(os::lowAlloc(1000));
    EXPECT_EQ(second, first);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(second[i], 0) << i;
    os::lowFree(second);
    // Only the address is looked up: one that no longer belongs to a live block has size 0.
    EXPECT_EQ(os::lowSize(second), 0u);
}

TEST(LowArena, LargerThanAChunk)
{
    void* big = os::lowAlloc(std::size_t(100) << 20);
    ASSERT_NE(big, nullptr);
    // The end of the block must lie below 4 GB as well, not only its start.
    EXPECT_LT(std::uintptr_t(big) + (std::size_t(100) << 20), std::uintptr_t(1) << 32);
    os::lowFree(big);
}

TEST(FileSystem, ResolvesBackslashesAndCase)
{
    TempDir dir;
    std::filesystem::create_directories("Data/Levels");
    writeWholeFile("Data/Levels/Castle.res", "x");
    const struct {
        const char* asked;
        const char* found;
    } cases[] = {
        {"Data/Levels/Castle.res", "Data/Levels/Castle.res"},
        {"data\\levels\\castle.RES", "Data/Levels/Castle.res"},
        {"DATA/levels/CASTLE.res", "Data/Levels/Castle.res"},
        {"data/levels/new.res", "Data/Levels/new.res"}, // missing file keeps its given name
        {"data/missing/a.res", "Data/missing/a.res"},   // the rest after a miss stays as given
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::resolvePath(c.asked), c.found) << c.asked;
    // openFile and fileExists resolve names the same way, so callers need not call resolvePath
    // first.
    std::FILE* file = os::openFile("DATA\\LEVELS\\castle.res", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fgetc(file), 'x');
    std::fclose(file);
    EXPECT_TRUE(os::fileExists("data/levels/CASTLE.RES"));
    EXPECT_FALSE(os::fileExists("data/levels/other.res"));
}

TEST(FileSystem, MakesNestedFolders)
{
    TempDir dir;
    EXPECT_TRUE(os::makeDirectories("a/b/c"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("a/b/c")));
    // Folders that already exist count as success, but a plain file in the middle of the path is a
    // failure.
    EXPECT_TRUE(os::makeDirectories("a/b/c"));
    writeWholeFile("a/file", "x");
    EXPECT_FALSE(os::makeDirectories("a/file/d"));
}

// Canonical paths take out "..", "." and links; a file not made yet keeps its name in its folder's
// canonical path, unless its folder is missing or the name is a link that leads nowhere.
TEST(FileSystem, CanonicalPathsTakeOutDotsAndLinks)
{
    TempDir dir;
    // The temporary folder may itself be reached through a link, so the expected paths start from
    // its canonical form.
    const std::string root = std::filesystem::canonical(dir.path()).string();
    std::filesystem::create_directories("real/inner");
    writeWholeFile("real/file.txt", "x");
    std::filesystem::create_directory_symlink("real", "linked");
    std::filesystem::create_symlink("real/gone.txt", "dangling");
    const struct {
        const char* asked;
        const char* found; // from the folder's canonical path; null: false
    } cases[] = {
        {"real/file.txt", "/real/file.txt"},
        {"real/inner/../file.txt", "/real/file.txt"},
        {"./linked/inner/./../file.txt", "/real/file.txt"},
        {"linked/new.txt", "/real/new.txt"},
        {"real", "/real"},
        {"dangling", nullptr},
        {"missing/new.txt", nullptr},
        {"real/file.txt/new.txt", nullptr},
        {"real/inner/", "/real/inner"},
        {"real/new/", nullptr},
        {"", nullptr},
    };
    // For "linked/new.txt" the folder resolves to real and the missing name is put after it.
    // "real/new/" fails because the final slash asks for a folder, and there is none.
    for (const auto& c : cases) {
        std::string canonical;
        EXPECT_EQ(os::canonicalPath(c.asked, canonical), c.found != nullptr) << c.asked;
        if (c.found) {
            EXPECT_EQ(canonical, root + c.found) << c.asked;
        }
    }
}

TEST(Headless, FollowsTheSwitch)
{
    os::setHeadless(false);
    EXPECT_FALSE(os::headless());
    // On comes last, so the process stays headless for the tests that follow.
    os::setHeadless(true);
    EXPECT_TRUE(os::headless());
}

// Each quit signal only sets the flag, once: the handler is gone after it, so a second signal ends
// the process as it would without the handler.
TEST(QuitSignals, EachSetsTheFlagAndASecondEndsTheProcess)
{
    for (int number : {SIGTERM, SIGINT}) {
        os::clearQuitSignal();
        // Installed anew in each round, because a handler is gone once its signal has arrived.
        os::installQuitSignalHandlers();
        std::raise(number);
        EXPECT_EQ(os::quitSignal(), number);
    }
    os::clearQuitSignal();
    EXPECT_EQ(os::quitSignal(), 0);
    // Clears any handler left from the loop, so the child process below starts from the default
    // action.
    std::signal(SIGTERM, SIG_DFL);
    // The block runs in a child process. Its first SIGTERM sets the flag and the second kills it,
    // while the test process carries on.
    EXPECT_EXIT(
        {
            os::installQuitSignalHandlers();
            std::raise(SIGTERM);
            std::raise(SIGTERM);
        },
        testing::KilledBySignal(SIGTERM), "");
}

// A launcher may start the game with the signals blocked: one that waits is taken at the install.
TEST(QuitSignals, ABlockedSignalThatWaitsArrivesAtTheInstall)
{
    os::clearQuitSignal();
    sigset_t quitSet;
    sigemptyset(&quitSet);
    sigaddset(&quitSet, SIGINT);
    // While SIGINT is blocked, the raise leaves it pending and the flag stays 0.
    pthread_sigmask(SIG_BLOCK, &quitSet, nullptr);
    std::raise(SIGINT);
    EXPECT_EQ(os::quitSignal(), 0);
    // The install also unblocks the signal, so the pending SIGINT is delivered before the next
    // line reads the flag.
    os::installQuitSignalHandlers();
    EXPECT_EQ(os::quitSignal(), SIGINT);
    os::clearQuitSignal();
}

} // namespace
