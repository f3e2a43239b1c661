/*
 * Runs the disk API against real files: slots are opened, read, sized and closed, and paths are
 * resolved and copied. Requests answer through a callback bound to a Results or Chain object,
 * which records what arrived. Open, close and getSize have answered by the time they return, while
 * a read answers from a later tickInstance, so the tests issue a read, tick, then look at the
 * recorded values. Slots outlive a test body, so a test closes what it opened; otherwise the slot
 * numbers expected elsewhere would shift.
 */
#include "core/Disk.h"

#include "core/Scheduler.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps a list instead of one value, so a test can tell no answer, one answer and a repeated
// answer apart.
struct Results {
    std::vector<s32> values;
    void got(s32 value) { values.push_back(value); }
    // The callback points at this object, which therefore has to stay alive and in place until the
    // request has answered or been dropped.
    BoundCallback* callback() { return bindCallback(this, &Results::got); }
};

// Returns the slot, or -1 for a failed open. EXPECT_EQ does not leave the function, so the empty
// check is still needed before reading values[0].
int openSlot(const std::string& path)
{
    Results opened;
    disk::open(path.c_str(), opened.callback());
    EXPECT_EQ(opened.values.size(), 1u); // before open returns
    return opened.values.empty() ? -1 : opened.values[0];
}

void closeSlot(int slot)
{
    Results closed;
    disk::close(slot, closed.callback());
    EXPECT_EQ(closed.values, std::vector<s32>{0});
}

// The i / 4096 term makes neighbouring 4 KiB blocks differ: byte 0 is 0, while byte 4096 is 28672
// + 1, which is 1 once cut to a char. With i * 7 alone both would be 0.
std::string pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 4096);
    return bytes;
}

TEST(Disk, ReadsCompleteInThePollTask)
{
    TempDir dir;
    writeWholeFile(dir.file("castle.dat"), "drawbridge and moat");
    const int slot = openSlot("castle.dat");
    ASSERT_EQ(slot, 0);
    char buffer[8] = {};
    Results read;
    disk::read(slot, 4, buffer, 6, read.callback());
    // Issuing the read must not answer yet; the transfer is reported by the tick that follows.
    // Offset 4 skips "draw", so the six bytes are "bridge".
    EXPECT_TRUE(read.values.empty());
    tickInstance();
    EXPECT_EQ(read.values, std::vector<s32>{6});
    EXPECT_EQ(std::string(buffer, 6), "bridge");
    closeSlot(slot);
}

TEST(Disk, EmptyAndShortReadsReportWhatExists)
{
    TempDir dir;
    writeWholeFile(dir.file("short.dat"), "0123456789");
    const int slot = openSlot("short.dat");
    char buffer[32] = {};
    // The file holds 10 bytes, so 20 bytes asked for at offset 4 give 10 - 4 = 6. An empty read,
    // one starting at the end and one far past it each still answer exactly once, with 0.
    const struct {
        u32 offset;
        s32 size;
        s32 transferred;
    } cases[] = {{0, 0, 0}, {4, 20, 6}, {10, 5, 0}, {200, 5, 0}};
    for (const auto& c : cases) {
        Results read;
        disk::read(slot, c.offset, buffer, c.size, read.callback());
        tickInstance();
        EXPECT_EQ(read.values, std::vector<s32>{c.transferred}) << c.offset << " " << c.size;
    }
    closeSlot(slot);
}

TEST(Disk, LargeReadsArriveInTwoMegabytePieces)
{
    TempDir dir;
    const std::string bytes = pattern(5 * 1024 * 1024);
    writeWholeFile(dir.file("big.dat"), bytes);
    const int slot = openSlot("big.dat");
    std::string buffer(bytes.size(), '\0');
    Results read;
    disk::read(slot, 0, buffer.data(), s32(bytes.size()), read.callback());
    // One piece completes per poll: 2 MiB, 2 MiB, then 1 MiB, reported once.
    tickInstance();
    tickInstance();
    EXPECT_TRUE(read.values.empty());
    tickInstance();
    EXPECT_EQ(read.values, std::vector<s32>{s32(bytes.size())});
    EXPECT_TRUE(buffer == bytes);
    // A further tick shows that the finished read is not reported a second time.
    tickInstance();
    EXPECT_EQ(read.values.size(), 1u);
    closeSlot(slot);
}

TEST(Disk, MissingFilesUseNoSlot)
{
    TempDir dir;
    writeWholeFile(dir.file("a.dat"), "a");
    EXPECT_EQ(openSlot("absent.dat"), -1);
    EXPECT_EQ(openSlot("no/such/folder.dat"), -1);
    int opened[disk::kSlotCount];
    for (int i = 0; i < disk::kSlotCount; ++i)
        opened[i] = openSlot("a.dat");
    EXPECT_EQ(opened[0], 0);
    EXPECT_EQ(opened[3], 3);
    // Freeing slot 1 leaves a gap below slots 2 and 3, which the next open must fill. Because it
    // gets number 1 again, opened[1] is valid once more and the loop below closes every slot once.
    closeSlot(opened[1]);
    EXPECT_EQ(openSlot("A.DAT"), 1); // the lowest free slot, found without regard to case
    for (int slot : opened)
        closeSlot(slot);
}

TEST(Disk, CloseDropsTheReadInFlight)
{
    TempDir dir;
    writeWholeFile(dir.file("a.dat"), pattern(100));
    const int slot = openSlot("a.dat");
    char buffer[100];
    Results read;
    disk::read(slot, 0, buffer, 100, read.callback());
    // Closing answers its own callback with 0 and discards the pending read, whose callback must
    // stay silent through both ticks. The slot is then free to be handed out again.
    closeSlot(slot);
    tickInstance();
    tickInstance();
    EXPECT_TRUE(read.values.empty());
    EXPECT_EQ(openSlot("a.dat"), slot);
    closeSlot(slot);
}

// A callback may issue the next read on the same slot: the slot is idle when it runs.
struct Chain {
    int slot;
    char buffer[4];
    std::vector<s32> values;
    void first(s32 value)
    {
        values.push_back(value);
        // Reuses the same slot and buffer from inside the first read's callback, so "wx" is
        // overwritten by "yz" on the next tick.
        disk::read(slot, 2, buffer, 2, bindCallback(this, &Chain::second));
    }
    void second(s32 value) { values.push_back(value); }
};

TEST(Disk, CallbacksMayReadAgain)
{
    TempDir dir;
    writeWholeFile(dir.file("a.dat"), "wxyz");
    Chain chain{};
    chain.slot = openSlot("a.dat");
    disk::read(chain.slot, 0, chain.buffer, 2, bindCallback(&chain, &Chain::first));
    tickInstance();
    tickInstance();
    EXPECT_EQ(chain.values, (std::vector<s32>{2, 2}));
    EXPECT_EQ(std::string(chain.buffer, 2), "yz");
    Results size;
    disk::getSize(chain.slot, size.callback());
    EXPECT_EQ(size.values, std::vector<s32>{4});
    closeSlot(chain.slot);
}

TEST(Disk, ShortFileNamesKeepEightAndThree)
{
    // Each part of the path is upper-cased and cut on its own, folders included: "characters"
    // becomes CHARACTE, and "princess_royal.texture" keeps eight letters before the dot and three
    // after. Backslashes come out as slashes.
    const struct {
        const char* path;
        const char* resolved;
    } cases[] = {
        {"levels/menu_front.res", "LEVELS/MENU_FRO.RES"},
        {"sounds\\fx.txt", "SOUNDS/FX.TXT"},
        {"characters/princess_royal.texture", "CHARACTE/PRINCESS.TEX"},
    };
    disk::setShortFileNames(true);
    for (const auto& c : cases) {
        char resolved[disk::kPathCapacity];
        disk::resolvePath(resolved, c.path);
        EXPECT_STREQ(resolved, c.resolved);
    }
    // The setting outlasts the call, so it is switched back before the plain case and before other
    // tests resolve paths.
    disk::setShortFileNames(false);
    char plain[disk::kPathCapacity];
    disk::resolvePath(plain, "levels/menu_front.res");
    EXPECT_STREQ(plain, "levels/menu_front.res");
    // An overlong path is cut to its first 259 characters and still terminated; a null path gives
    // an empty string.
    const std::string longPath(300, 'p');
    disk::copyPath(plain, longPath.c_str());
    EXPECT_EQ(std::string(plain), longPath.substr(0, 259));
    disk::copyPath(plain, nullptr);
    EXPECT_STREQ(plain, "");
}

// The statement runs in a child process, so the slots it leaves open and its exit with code 3 do
// not affect the other tests. The loop bound is inclusive, which makes one open more than there
// are slots.
TEST(DiskDeathTest, FifthOpenFileIsFatal)
{
    TempDir dir;
    writeWholeFile(dir.file("a.dat"), "a");
    EXPECT_EXIT(
        {
            for (int i = 0; i <= disk::kSlotCount; ++i)
                openSlot("a.dat");
        },
        testing::ExitedWithCode(3), "disk::open\\(a.dat\\): Too many open files");
}

} // namespace
