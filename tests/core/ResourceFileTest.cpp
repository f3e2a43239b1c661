/*
 * Writes small resource files into a temporary directory, loads them and checks what the loader
 * makes of them. A load without the third argument set advances through tickInstance(), while a
 * load with it set has finished when the call returns. Load hooks take part from their
 * construction on, so tests create them before the load; resources are then looked up through the
 * file's directory, and release() gives the data back. Pools outlive the files placed in them. The
 * death tests expect bad input to end the process with code 3 and a message.
 */
#include "core/ResourceFile.h"

#include "core/DataTable.h"
#include "core/Disk.h"
#include "core/ReleaseHandle.h"
#include "core/ResourcePool.h"
#include "core/Scheduler.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/DataTableWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using resbuild::ResourceData;
using resbuild::ResourceFileWriter;

const ResourceTag kTest = makeResourceTag("test");

// Remembers, for each resource of its type, the file being loaded and the resource's first word,
// read through a pointer field the loader has fixed up when the resource has one.
class RecordingHook : public ResourceLoadHook {
public:
    explicit RecordingHook(ResourceTag tag = kTest) : ResourceLoadHook(tag) {}
    void onLoad(void* data, u32 size) override
    {
        const char* file = resourceFileBeingLoaded();
        // An entry reads "file:first word/size", such as "castle.res:41/16". A resource therefore
        // needs at least four bytes. The "?" stands in for a null name, from which a std::string
        // must not be built.
        loads.push_back(std::string(file ? file : "?") + ":" + std::to_string(*static_cast<u32*>(data)) +
                        "/" + std::to_string(size));
        lastData = data;
    }
    void onUnload(void* data, u32) override { unloads.push_back(std::to_string(*static_cast<u32*>(data))); }

    std::vector<std::string> loads;
    std::vector<std::string> unloads;
    void* lastData = nullptr;
};

const void* findIn(const ResourceFile* file, const char* name)
{
    const NameTable* directory = file->directory();
    // The directory is null while a file is loading or when it is missing, so those cases give
    // null just like an unknown name.
    const ResourceDirectoryEntry* entry = directory ? ResourceDirectory::find(directory, name) : nullptr;
    return entry ? entry->data.get() : nullptr;
}

u32 firstWord(const void* data)
{
    // The value for a missing resource differs from the small numbers the tests store, zero among
    // them.
    return data ? *static_cast<const u32*>(data) : 0xFFFFFFFFu;
}

TEST(ResourceFile, LoadsThroughTheDiskAndTellsItsHooks)
{
    TempDir dir;
    ResourceFileWriter writer;
    ResourceData node = filledResource(16, 41);
    // The field at byte 8 points to offset 0, the resource's own start. After loading it must
    // resolve to the resource's address in memory, which shows that pointers were fixed up.
    node.setPointer(8, 0);
    writer.add("castle/keep", kTest, node);
    writer.add("castle/gate", kTest, filledResource(8, 42));
    writeResourceFile("castle.res", writer);

    RecordingHook hook;
    ResourceFile* file = loadResourceFile("castle.res", 0, false, nullptr);
    EXPECT_EQ(file->state(), RESOURCE_FILE_LOADING);
    EXPECT_EQ(file->directory(), nullptr);
    while (file->state() == RESOURCE_FILE_LOADING)
        tickInstance();
    ASSERT_EQ(file->state(), RESOURCE_FILE_LOADED);
    EXPECT_EQ(hook.loads, (std::vector<std::string>{"castle.res:41/16", "castle.res:42/8"}));
    // The name was written in lower case, so this also checks that lookup ignores case.
    const void* keep = findIn(file, "CASTLE/KEEP");
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(reinterpret_cast<const ResPtr<const u8>*>(static_cast<const u8*>(keep) + 8)->get(), keep);
    EXPECT_EQ(firstWord(findIn(file, "castle/gate")), 42u);
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(keep), std::uintptr_t(1) << 31);
    EXPECT_EQ(file->releaseHandle()->state, kReleaseLive);
    file->release();
    // No tick runs between release() and this check, so the unload hooks have to be called within
    // release(), here in load order.
    EXPECT_EQ(hook.unloads, (std::vector<std::string>{"41", "42"}));
}

// The size of a resource, for readers that find it by name: the meta-data's, at its first byte only.
TEST(ResourceFile, ResourcesGiveTheirSizeAtTheirFirstByte)
{
    TempDir dir;
    ResourceFileWriter writer;
    writer.add("castle/keep", kTest, filledResource(24, 41));
    writer.add("castle/gate", kTest, filledResource(8, 42));
    writeResourceFile("castle.res", writer);
    ResourceFile* file = loadResourceFile("castle.res", 0, false, nullptr);
    // Asking before the load has finished is allowed and gives 0.
    EXPECT_EQ(file->resourceSize(nullptr), 0u);
    while (file->state() == RESOURCE_FILE_LOADING)
        tickInstance();
    ASSERT_EQ(file->state(), RESOURCE_FILE_LOADED);
    const u8* keep = static_cast<const u8*>(findIn(file, "castle/keep"));
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(file->resourceSize(keep), 24u);
    EXPECT_EQ(file->resourceSize(findIn(file, "castle/gate")), 8u);
    EXPECT_EQ(file->resourceSize(keep + 4), 0u) << "inside a resource, not at its start";
    EXPECT_EQ(file->resourceSize(nullptr), 0u);
    file->release();
}

TEST(ResourceFile, MissingFileEndsInStateOneAndTheQueueMovesOn)
{
    TempDir dir;
    writeNamedResources("b.res", kTest, {"b"});
    ResourceFile* missing = loadResourceFile("absent.res", 0, false, nullptr);
    // Waiting for the second file also settles the first, since files are handled in order. A
    // missing file must leave the queue, or this call would never return.
    ResourceFile* present = loadResourceFile("b.res", 0, true, nullptr);
    EXPECT_EQ(missing->state(), RESOURCE_FILE_MISSING);
    EXPECT_EQ(missing->directory(), nullptr);
    EXPECT_EQ(present->state(), RESOURCE_FILE_LOADED);
    ResourceStats stats;
    missing->getStats(stats);
    EXPECT_EQ(stats.totalBytes, 0u);
    missing->release();
    present->release();
}

TEST(ResourceFile, FilesLoadOneAtATimeInRequestOrder)
{
    TempDir dir;
    writeNamedResources("one.res", kTest, {"a"});
    writeNamedResources("two.res", kTest, {"a", "b"});
    writeNamedResources("three.res", kTest, {"a"});
    RecordingHook hook;
    ResourceFile* files[] = {loadResourceFile("one.res", 0, false, nullptr),
                             loadResourceFile("two.res", 0, false, nullptr),
                             loadResourceFile("three.res", 0, false, nullptr)};
    std::vector<int> loadedAfterTick;
    while (files[2]->state() == RESOURCE_FILE_LOADING) {
        tickInstance();
        int loaded = 0;
        for (ResourceFile* file : files)
            loaded += file->state() == RESOURCE_FILE_LOADED;
        loadedAfterTick.push_back(loaded);
        // A later file never finishes before an earlier one.
        EXPECT_TRUE(files[0]->state() == RESOURCE_FILE_LOADED || files[1]->state() == RESOURCE_FILE_LOADING);
        EXPECT_TRUE(files[1]->state() == RESOURCE_FILE_LOADED || files[2]->state() == RESOURCE_FILE_LOADING);
    }
    EXPECT_EQ(hook.loads,
              (std::vector<std::string>{"one.res:0/16", "two.res:0/16", "two.res:1/16", "three.res:0/16"}));
    for (ResourceFile* file : files)
        file->release();
}

TEST(ResourceFile, ReleaseDuringTheLoadStopsItAtTheNextStep)
{
    TempDir dir;
    writeNamedResources("first.res", kTest, {"a"});
    writeNamedResources("second.res", kTest, {"b"});
    std::unique_ptr<CompactingPool> pool(createResourcePool(1 << 16, 8));
    RecordingHook hook;
    ResourceFile* first = loadResourceFile("first.res", 0, false, pool.get());
    ResourceFile* second = loadResourceFile("second.res", 0, false, pool.get());
    tickInstance(); // the header of the first file has arrived, its type table is on its way
    // From here on first must not be used, as the release gives up the file although its load is
    // under way. The loop watches the second file, which can start only when the first has left
    // the queue.
    first->release();
    while (second->state() == RESOURCE_FILE_LOADING)
        tickInstance();
    EXPECT_EQ(hook.loads, (std::vector<std::string>{"second.res:0/16"}));
    // Areas take up multiples of 32 bytes in the pool: a data size of 100 counts as 131 / 32 * 32
    // = 128. The first file's area must not be counted any more.
    EXPECT_EQ(pool->used, second->dataSize() > 0 ? (second->dataSize() + 31) / 32 * 32 : 0);
    second->release();
    EXPECT_EQ(pool->used, 0u);
}

TEST(ResourceFile, ReleaseOfAQueuedFileDeletesItAtOnce)
{
    TempDir dir;
    writeNamedResources("a.res", kTest, {"a"});
    writeNamedResources("b.res", kTest, {"b"});
    RecordingHook hook;
    ResourceFile* a = loadResourceFile("a.res", 0, false, nullptr);
    loadResourceFile("b.res", 0, false, nullptr)->release();
    while (a->state() == RESOURCE_FILE_LOADING)
        tickInstance();
    // The extra ticks give a file wrongly left in the queue time to load and show up in the hook.
    for (int i = 0; i < 5; ++i)
        tickInstance();
    EXPECT_EQ(hook.loads, (std::vector<std::string>{"a.res:0/16"}));
    a->release();
}

TEST(ResourceFile, DataAreasComeFromPoolsPinnedSpaceOrTheLowHeap)
{
    TempDir dir;
    writeNamedResources("m.res", kTest, {"x", "y"});
    std::unique_ptr<CompactingPool> pool(createResourcePool(1 << 16, 8));
    ResourceFile* moveable = loadResourceFile("m.res", 0, true, pool.get());
    ResourceFile* pinned = loadResourceFile("m.res", kLoadPinned, true, pool.get());
    ResourceFile* heap = loadResourceFile("m.res", 0, true, nullptr);
    const u8* base = pool->base;
    const auto* x = static_cast<const u8*>(findIn(moveable, "x"));
    EXPECT_EQ(x, base);
    // The pinned area is already in place but isn't part of used, which counts the moveable area
    // alone.
    EXPECT_EQ(pool->used, (moveable->dataSize() + 31) / 32 * 32);
    // Moveable data fills the pool from its base, while the pinned area begins at the limit, out
    // of the way of compaction.
    EXPECT_EQ(static_cast<const u8*>(findIn(pinned, "x")), base + pool->limit);
    const auto* h = static_cast<const u8*>(findIn(heap, "x"));
    EXPECT_TRUE(h < base || h >= base + pool->capacity);
    EXPECT_EQ(firstWord(findIn(heap, "y")), 1u);
    // The pool's block is itself the release handle, so both pointers must name the same object.
    EXPECT_EQ(moveable->releaseHandle(), static_cast<ReleaseHandle*>(pool->first()));
    for (ResourceFile* file : {moveable, pinned, heap})
        file->release();
    EXPECT_EQ(pool->used, 0u);
}

TEST(ResourceFile, MovedDataIsFoundAtItsNewPlace)
{
    TempDir dir;
    writeNamedResources("gap.res", kTest, {"g"});
    writeNamedResources("kept.res", kTest, {"k0", "k1"});
    std::unique_ptr<CompactingPool> pool(createResourcePool(1 << 16, 8));
    ResourceFile* gap = loadResourceFile("gap.res", 0, true, pool.get());
    ResourceFile* kept = loadResourceFile("kept.res", 0, true, pool.get());
    const void* before = findIn(kept, "k1");
    gap->release();
    pool->compact();
    // Compacting closes the gap and slides the data down to the base, so before now points to the
    // old place. Look resources up again after a compaction instead of keeping their addresses.
    const void* after = findIn(kept, "k1");
    EXPECT_NE(after, before);
    EXPECT_EQ(static_cast<const u8*>(findIn(kept, "k0")), pool->base);
    EXPECT_EQ(firstWord(after), 1u);
    kept->release();
}

// The main section's rounded read must not run past an area that ends with the main section.
TEST(ResourceFile, EmptyMetaDataSectionLoads)
{
    TempDir dir;
    ResourceFileWriter writer;
    writer.addMissing("ghost", kTest);
    std::vector<u8> bytes = writer.build();
    const u32 zero = 0;
    std::memcpy(bytes.data() + 36, &zero, 4); // metaSize
    writeResourceBytes("empty-meta.res", bytes);
    std::unique_ptr<CompactingPool> pool(createResourcePool(1 << 12, 4));
    ResourceFile* file = loadResourceFile("empty-meta.res", 0, true, pool.get());
    ASSERT_EQ(file->state(), RESOURCE_FILE_LOADED);
    // findIn() couldn't tell an unknown name from an entry without data, so the directory is asked
    // directly.
    EXPECT_NE(ResourceDirectory::find(file->directory(), "ghost"), nullptr);
    EXPECT_EQ(file->dataSize() % 4, 0u);
    ResourceStats stats;
    file->getStats(stats);
    EXPECT_EQ(stats.mainCount, 0u);
    file->release();
}

TEST(ResourceFile, KeptOpenFilesStreamFromTheirStreamOffset)
{
    TempDir dir;
    ResourceFileWriter writer;
    writer.add("music", makeResourceTag("musc"), filledResource(8, 3));
    const std::string stream = "la-la-la and more of the tune";
    writer.setStreamData(std::vector<u8>(stream.begin(), stream.end()));
    writeResourceFile("streams.res", writer);
    ResourceFile* file = loadResourceFile("streams.res", kLoadKeepOpen, true, nullptr);
    ASSERT_EQ(file->state(), RESOURCE_FILE_LOADED);
    struct Got {
        s32 value = -1;
        void got(s32 v) { value = v; }
    } got;
    char buffer[8] = {};
    // Offset 6 counts from the start of the stream data, not of the file: "la-la-la and" has "la "
    // there. The buffer and the callback's object must stay alive until the tick that delivers the
    // byte count.
    file->read(6, buffer, 3, bindCallback(&got, &Got::got));
    tickInstance();
    EXPECT_EQ(got.value, 3);
    EXPECT_EQ(std::string(buffer, 3), "la ");
    file->release();
}

TEST(ResourceFile, IgnoringVersionsLoadsAnOlderLayout)
{
    TempDir dir;
    ResourceFileWriter writer;
    writer.addType(makeResourceTag("surf"), 59, 128);
    writer.add("wall", makeResourceTag("surf"), filledResource(32, 5));
    writeResourceFile("old.res", writer);
    setResourceVersionCheck(false);
    ResourceFile* file = loadResourceFile("old.res", 0, true, nullptr);
    // The switch is global, so it goes back on before any check. The load has to be a waiting one,
    // or its steps would run after the check is on again.
    setResourceVersionCheck(true);
    EXPECT_EQ(file->state(), RESOURCE_FILE_LOADED);
    // Loading version 59 must not change the registered version of the type.
    EXPECT_EQ(getResourceType(makeResourceTag("surf")).version, 60u);
    file->release();
}

TEST(ResourceFile, StatisticsCountEveryTypeAndKeepTwentyFour)
{
    TempDir dir;
    ResourceFileWriter writer;
    for (u32 i = 0; i < 30; ++i) {
        // The third letter of a tag sits in bits 16 to 23 and the fourth in bits 24 to 31, so i =
        // 17 adds 1 and 7 to make "ty17". This gives 30 distinct types, more than the statistics
        // can list.
        const ResourceTag tag = makeResourceTag("ty00") + ((i / 10) << 16) + ((i % 10) << 24);
        writer.add(("r" + std::to_string(i)).c_str(), tag, filledResource(32, i));
    }
    writer.add("extra", makeResourceTag("ty00"), filledResource(64, 0));
    writeResourceFile("many.res", writer);
    ResourceFile* file = loadResourceFile("many.res", 0, true, nullptr);
    ResourceStats stats;
    file->getStats(stats);
    EXPECT_EQ(stats.totalBytes, file->dataSize());
    EXPECT_EQ(stats.mainCount, 31u);
    // The totals cover all 30 types, also those that don't fit in the list: 30 * 32 + 64 = 1024
    // bytes.
    EXPECT_EQ(stats.mainBytes, 30u * 32 + 64);
    EXPECT_EQ(stats.typeCount, 24u);
    EXPECT_EQ(stats.types[0].tag, makeResourceTag("ty00"));
    EXPECT_EQ(stats.types[0].mainCount, 2u);
    // Tags are ordered as numbers, where the fourth letter weighs most, so "ty10" comes before
    // "ty01".
    for (u32 i = 1; i < stats.typeCount; ++i)
        EXPECT_LT(stats.types[i - 1].tag, stats.types[i].tag);

    ResourceStats merged{};
    // Merging matches types by tag: the second merge doubles the counts of the listed types
    // instead of appending them again. The first type ends with 2 * 96 = 192 bytes.
    mergeResourceStats(merged, stats);
    mergeResourceStats(merged, stats);
    EXPECT_EQ(merged.mainCount, 62u);
    EXPECT_EQ(merged.typeCount, 24u);
    EXPECT_EQ(merged.types[0].mainBytes, 2u * (32 + 64));
    file->release();
}

class OtherTagHook : public ResourceLoadHook {
public:
    OtherTagHook() : ResourceLoadHook(makeResourceTag("else")) {}
};

TEST(ResourceLoadHookDeathTest, DestroyingAnUnlinkedHookIsFatal)
{
    // New hooks go to the front of the list, so newer.next is the older hook until the assignment
    // skips it. Its destructor then can't find itself and takes the fatal path. The statement runs
    // in a child process, so the damaged list doesn't reach the other tests.
    EXPECT_EXIT(
        {
            auto* lost = new OtherTagHook;
            OtherTagHook newer;
            newer.next = lost->next; // the list no longer reaches the older hook
            delete lost;
        },
        testing::ExitedWithCode(3), "Destroying a ResourceLoadHook that wasn't constructed\\?");
}

TEST(ResourceFileDeathTest, BadFilesEndThroughTheFatalPath)
{
    TempDir dir;
    ResourceFileWriter writer;
    writer.addType(kTest, 1, 4);
    writer.addType(makeResourceTag("abcd"), 1, 4);
    writer.add("a", kTest, filledResource(8, 1));
    std::vector<u8> bytes = writer.build();
    std::vector<u8> shortTable(bytes.begin(), bytes.begin() + 72);
    writeResourceBytes("short.res", shortTable);
    // The load must be a waiting one, so that the failure happens inside the statement under test
    // and not in some later tick.
    EXPECT_EXIT(loadResourceFile("short.res", 0, true, nullptr), testing::ExitedWithCode(3),
                "load of \"short.res\" failed: premature EOF while reading header");
    // Byte 6 tells which platform the file was built for. The change goes into the full file, so
    // that the load gets past the length check and reaches the platform check.
    bytes[6] = 2;
    writeResourceBytes("other.res", bytes);
    EXPECT_EXIT(loadResourceFile("other.res", 0, true, nullptr), testing::ExitedWithCode(3),
                "Resource file \"other.res\" is for the console B, but this is a PC");
}

TEST(ResourceFileDeathTest, FullPoolCannotTakeTheDataArea)
{
    TempDir dir;
    writeNamedResources("big.res", kTest, {"a", "b", "c", "d", "e"});
    std::unique_ptr<CompactingPool> pool(createResourcePool(64, 4));
    // Five resources of 16 bytes make 80 bytes of data, more than the 64 the pool has.
    EXPECT_EXIT(loadResourceFile("big.res", 0, true, pool.get()), testing::ExitedWithCode(3),
                "load of \"big.res\" failed: couldn't allocate data area");
}

TEST(ResourceFileDeathTest, BrokenDataTablesAreRefusedAsTheyLoad)
{
    TempDir dir;
    ResourceFileWriter writer;
    ResourceData table = resbuild::writeDataTable({"name", "value"}, {{resbuild::TableCell::text("row")}});
    // The patch goes into the finished table because the writer fills in the row count itself. The
    // load has to compare that count with the table's size before any reader walks the rows.
    table.setU32(8, 1000); // rows the table does not hold
    writer.add("tables/broken", kDataTableTag, table);
    writeResourceFile("tables.res", writer);
    EXPECT_EXIT(loadResourceFile("tables.res", 0, true, nullptr), testing::ExitedWithCode(3),
                "load of \"tables.res\" failed: data table: the cells lie outside the table");
}

} // namespace
