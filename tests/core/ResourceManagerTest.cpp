/*
 * Tests how resources are found by name and tag across groups, files and permanent directories,
 * and how loading and releasing files changes what a search sees. The named test files hold each
 * resource's position in the name list as its first word, so the value found tells which file and
 * entry answered. Where a load is not waited for, or a release is only asked for, the test runs
 * tickInstance until the work is done. Groups are global state, so the fixture clears them after
 * each test.
 */
#include "core/ResourceManager.h"

#include "core/Log.h"
#include "core/ReleaseHandle.h"
#include "core/ResourceFile.h"
#include "core/ResourcePool.h"
#include "core/Scheduler.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const ResourceTag kTest = makeResourceTag("test");
const ResourceTag kOther = makeResourceTag("othr");

// A failed search gives all bits set instead of a crash, and cannot be mistaken for position 0.
u32 firstWord(const void* data)
{
    return data ? *static_cast<const u32*>(data) : 0xFFFFFFFFu;
}

// Groups made by a test are destroyed with it, and the permanent group cleared.
class ResourceManagerTest : public testing::Test {
protected:
    // The permanent group is unset first, so that it does not refer to a group destroyed in the
    // loop. The members go after this body, so dir outlives the groups.
    ~ResourceManagerTest() override
    {
        setPermanentGroup(nullptr);
        for (ResourceGroup* group : made)
            destroyResourceGroup(group);
    }

    // The fixture owns the group, so a test must not destroy it itself. Groups are searched in the
    // order they are made, which gives the order of these calls a meaning.
    ResourceGroup* group(u32 size = 1 << 16, u32 blocks = 8)
    {
        made.push_back(createResourceGroup(size, blocks));
        return made.back();
    }

    TempDir dir;
    std::vector<ResourceGroup*> made;
};

TEST_F(ResourceManagerTest, EmptyOrNullNamesFindNothing)
{
    writeNamedResources("a.res", kTest, {""});
    // Something is loaded, so the null results below come from the names and not from an empty
    // search.
    group()->load("a.res", false, true);
    EXPECT_EQ(ResourceManager::find("", kTest), nullptr);
    EXPECT_EQ(ResourceManager::find(nullptr, kTest), nullptr);
}

TEST_F(ResourceManagerTest, EarlierGroupsAreSearchedFirst)
{
    writeNamedResources("first.res", kTest, {"shared", "x"});
    writeNamedResources("second.res", kTest, {"y", "z", "Shared"});
    ResourceGroup* first = group();
    ResourceGroup* second = group();
    second->load("second.res", false, true); // loaded first, into the later group
    first->load("first.res", false, true);
    // The name is at 0 in first.res and at 2 in second.res. Getting 0 shows that the order of the
    // groups decides, not the order of loading.
    EXPECT_EQ(firstWord(ResourceManager::find("SHARED", kTest)), 0u);
    // A group argument confines the search to that group: second's own copy is found here, and
    // "z", which only second holds, is not found through first below.
    EXPECT_EQ(firstWord(ResourceManager::find("shared", kTest, second)), 2u);
    EXPECT_EQ(ResourceManager::find("z", kTest, first), nullptr);
    EXPECT_EQ(ResourceManager::find("z", kOther), nullptr);
}

// A matching name alone does not end a search. In a.res "torch" has the other tag and "banner" has
// no data, so for kTest both come from b.res, at 1 and 0. The 7 is a.res's own "torch", found
// under kOther.
TEST_F(ResourceManagerTest, AnotherTagOrAMissingResourceSendsTheSearchOn)
{
    resbuild::ResourceFileWriter writer;
    writer.add("torch", kOther, filledResource(8, 7));
    writer.addMissing("banner", kTest);
    writeResourceFile("a.res", writer);
    writeNamedResources("b.res", kTest, {"banner", "torch"});
    ResourceGroup* g = group();
    g->load("a.res", false, true);
    g->load("b.res", false, true);
    EXPECT_EQ(firstWord(ResourceManager::find("torch", kTest)), 1u);
    EXPECT_EQ(firstWord(ResourceManager::find("torch", kOther)), 7u);
    EXPECT_EQ(firstWord(ResourceManager::find("banner", kTest)), 0u);
}

TEST_F(ResourceManagerTest, UnsearchableGroupsAndFilesAreSkipped)
{
    writeNamedResources("a.res", kTest, {"shield"});
    ResourceGroup* g = group();
    g->load("a.res", false, true);
    // An unsearchable group stays hidden even from a search that names it.
    g->searchable = 0;
    EXPECT_EQ(ResourceManager::find("shield", kTest, g), nullptr);
    EXPECT_EQ(ResourceManager::find("shield", kTest), nullptr);
    g->setSearchable(true);
    // The file's name matches in any case, and the result tells whether the group has such a file.
    EXPECT_TRUE(g->setFileSearchable("A.RES", false));
    EXPECT_EQ(ResourceManager::find("shield", kTest, g), nullptr);
    g->setFileSearchable("a.res", true);
    EXPECT_NE(ResourceManager::find("shield", kTest, g), nullptr);
}

// Looks for the resource in a group that runs after the disk poll, every tick.
class FindProbe : public Task {
public:
    FindProbe(ResourceFile* file) : Task(Scheduler::instance(), SCHED_BEFORE_CRITTER), file(file) {}
    void run() override
    {
        seen.push_back({file->state(), ResourceManager::find("lamp", kTest) != nullptr});
        // Each run books the next one; without this the probe would record a single tick.
        scheduleAt(scheduler->currentTick + 1);
    }
    struct Seen {
        s32 state;
        bool found;
    };
    ResourceFile* file;
    std::vector<Seen> seen;
};

TEST_F(ResourceManagerTest, FilesBecomeVisibleInTheTickTheirLoadCompletes)
{
    writeNamedResources("a.res", kTest, {"lamp"});
    ResourceFile* file = group()->load("a.res", false, false);
    EXPECT_TRUE(ResourceManager::isBusy());
    EXPECT_EQ(ResourceManager::find("lamp", kTest), nullptr);
    FindProbe probe(file);
    probe.scheduleAt(Scheduler::instance()->currentTick);
    while (ResourceManager::isBusy())
        tickInstance();
    ASSERT_FALSE(probe.seen.empty());
    // The loop stops after the tick in which the load completes, so the last record comes from
    // that tick. LOADED here shows that the probe ran after the poll.
    EXPECT_EQ(probe.seen.back().state, RESOURCE_FILE_LOADED);
    // State and visibility must change together: a loaded file that is not found fails, and so
    // does a find while the file is still loading.
    for (const FindProbe::Seen& seen : probe.seen)
        EXPECT_EQ(seen.found, seen.state == RESOURCE_FILE_LOADED);
}

// An absent file leaves a record in its group but no data to wait for or give back. That is why a
// polite release succeeds at once, without a tick.
TEST_F(ResourceManagerTest, MissingFilesStayAsRecords)
{
    ResourceGroup* g = group();
    EXPECT_EQ(g->load("absent.res", false, true)->state(), RESOURCE_FILE_MISSING);
    ASSERT_EQ(g->files.size(), 1u);
    EXPECT_FALSE(ResourceManager::isBusy(g));
    EXPECT_FALSE(groupHasUnreleasedFiles(g));
    EXPECT_TRUE(g->releaseFile("ABSENT.res", kReleaseAsk));
    EXPECT_TRUE(g->files.empty());
}

// With kReleaseAsk the first call returns false and leaves the data in place. The group has to be
// asked again after each tick until it returns true; by then the records are gone and the pool is
// empty.
TEST_F(ResourceManagerTest, PoliteGroupReleaseWaitsForTheReleaseTask)
{
    writeNamedResources("a.res", kTest, {"cart"});
    writeNamedResources("b.res", kTest, {"wheel"});
    ResourceGroup* g = group();
    g->load("a.res", false, true);
    g->load("b.res", false, true);
    EXPECT_TRUE(groupHasUnreleasedFiles(g));
    EXPECT_FALSE(g->releaseFiles(kReleaseAsk));
    EXPECT_NE(ResourceManager::find("cart", kTest), nullptr);
    int ticks = 0;
    while (!g->releaseFiles(kReleaseAsk)) {
        tickInstance();
        // A release that never completes fails the test here instead of hanging it.
        ASSERT_LT(++ticks, 10);
    }
    EXPECT_GE(ticks, 1);
    EXPECT_TRUE(g->files.empty());
    EXPECT_EQ(ResourceManager::find("cart", kTest), nullptr);
    EXPECT_EQ(static_cast<CompactingPool*>(g->pool)->used, 0u);
}

// A forced release is complete when the call returns, with no ticks. An unknown name gives false
// and leaves the files alone, and releaseFileOf picks the record by its file pointer instead of
// its name.
TEST_F(ResourceManagerTest, ForcedReleaseOfOneFileByName)
{
    writeNamedResources("a.res", kTest, {"cart"});
    writeNamedResources("b.res", kTest, {"wheel"});
    ResourceGroup* g = group();
    g->load("a.res", false, true);
    ResourceFile* b = g->load("b.res", false, true);
    EXPECT_FALSE(g->releaseFile("c.res", kReleaseForce));
    EXPECT_TRUE(g->releaseFile("A.RES", kReleaseForce));
    EXPECT_EQ(ResourceManager::find("cart", kTest), nullptr);
    EXPECT_NE(ResourceManager::find("wheel", kTest), nullptr);
    EXPECT_TRUE(g->releaseFileOf(b, kReleaseForce));
    EXPECT_TRUE(g->files.empty());
}

TEST_F(ResourceManagerTest, ErasedRangeOfRecordsReleasesTheirFiles)
{
    writeNamedResources("a.res", kTest, {"cart"});
    writeNamedResources("b.res", kTest, {"wheel"});
    writeNamedResources("c.res", kTest, {"axle"});
    ResourceGroup* g = group();
    g->load("a.res", false, true);
    g->load("b.res", false, true);
    g->load("c.res", false, true);
    // Of the three records, the range starting at 1 takes out b.res and c.res.
    EXPECT_TRUE(g->eraseRecords(1, 99, true, kReleaseForce)); // the end is clamped
    ASSERT_EQ(g->files.size(), 1u);
    EXPECT_STREQ(g->files[0].name.c_str(), "a.res");
    EXPECT_EQ(ResourceManager::find("wheel", kTest), nullptr);
    EXPECT_EQ(ResourceManager::find("axle", kTest), nullptr);
    EXPECT_NE(ResourceManager::find("cart", kTest), nullptr);
    // The start lies behind both the end and the one record left, and the call still returns true.
    EXPECT_TRUE(g->eraseRecords(3, 1, true, kReleaseForce)); // an empty range erases nothing
    EXPECT_EQ(g->files.size(), 1u);
}

TEST_F(ResourceManagerTest, PermanentSetReleasesBeforeItLoads)
{
    writeNamedResources("A.res", kTest, {"apple"});
    writeNamedResources("B.res", kTest, {"bread"});
    writeNamedResources("P.res", kTest, {"pin"});
    ResourceGroup* permanent = group();
    setPermanentGroup(permanent);
    // Setting the permanent group also makes its pool the default one.
    EXPECT_EQ(defaultResourcePool(), permanent->pool);
    loadPermanentFile("P.res", true);
    setPermanentSet({"A.res"}, true);
    ASSERT_NE(ResourceManager::find("apple", kTest), nullptr);

    // Fetched now because the next call takes A's record, at index 1 behind P.res, out of the
    // group. The pointer is used only before the ticks below, in which A's release goes through.
    ResourceFile* a = permanent->files.at(1).file;
    setPermanentSet({"B.res"}, false);
    // A leaves the group at once, but its data stays until its release handle is released.
    EXPECT_EQ(ResourceManager::find("apple", kTest), nullptr);
    EXPECT_EQ(a->state(), RESOURCE_FILE_LOADED);
    EXPECT_NE(a->releaseHandle()->state, kReleased);
    EXPECT_TRUE(ResourceManager::isBusy());
    // B has to wait for A's release, so the old set and the new one need not fit in the pool
    // together.
    EXPECT_EQ(ResourceManager::find("bread", kTest), nullptr);
    int ticks = 0;
    while (ResourceManager::isBusy()) {
        tickInstance();
        ASSERT_LT(++ticks, 20);
    }
    // The release and the load that waits for it are done in turn, so one tick cannot be enough.
    EXPECT_GE(ticks, 2);
    EXPECT_EQ(ResourceManager::find("apple", kTest), nullptr);
    EXPECT_NE(ResourceManager::find("bread", kTest), nullptr);
    EXPECT_NE(ResourceManager::find("pin", kTest), nullptr); // pinned files stay
    ASSERT_EQ(permanent->files.size(), 2u);
    EXPECT_STREQ(permanent->files[0].name.c_str(), "P.res");
    EXPECT_STREQ(permanent->files[1].name.c_str(), "B.res");

    setPermanentSet({"A.res"}, true); // waits until the new file is in
    EXPECT_NE(ResourceManager::find("apple", kTest), nullptr);
    EXPECT_FALSE(ResourceManager::isBusy());
}

TEST_F(ResourceManagerTest, AddingAPermanentNameInAnotherCaseChangesNothing)
{
    writeNamedResources("Lua.res", kTest, {"init"});
    setPermanentGroup(group());
    addPermanentFile("Lua.res");
    // Kept for comparison, since a release followed by a reload would also leave a single record.
    ResourceFile* loaded = permanentGroup()->files.at(0).file;
    addPermanentFile("LUA.RES");
    ASSERT_EQ(permanentGroup()->files.size(), 1u);
    EXPECT_EQ(permanentGroup()->files[0].file, loaded);
    EXPECT_EQ(loaded->state(), RESOURCE_FILE_LOADED);
}

TEST_F(ResourceManagerTest, PermanentGroupIsMadeOverTheDefaultPoolWhenNoneIsSet)
{
    writeNamedResources("a.res", kTest, {"coin"});
    std::unique_ptr<CompactingPool> pool(createResourcePool(1 << 16, 4));
    setDefaultResourcePool(pool.get());
    addPermanentFile("a.res");
    ASSERT_NE(permanentGroup(), nullptr);
    // addPermanentFile made this group on its own, so it is handed to the fixture to be destroyed.
    made.push_back(permanentGroup());
    EXPECT_EQ(permanentGroup()->pool, pool.get());
    // The file is the first thing in the pool and "coin" its first resource, so both start at the
    // pool's base.
    EXPECT_EQ(static_cast<const u8*>(ResourceManager::find("coin", kTest)), pool->base);
    // The local pool goes when the test body ends, before the fixture destroys the group. The file
    // has to leave it, and the default has to be cleared, while it still exists.
    permanentGroup()->unloadAll();
    setDefaultResourcePool(nullptr);
}

TEST_F(ResourceManagerTest, PermanentDirectoriesAreSearchedFirst)
{
    writeNamedResources("a.res", kTest, {"crown"});
    writeNamedResources("b.res", kTest, {"x", "crown"});
    ResourceFile* file = group()->load("a.res", false, true);
    // Loaded outside any group, so only the added directory leads a search to it. "crown" is at 1
    // in b.res and at 0 in a.res, which tells the two answers apart.
    ResourceFile* other = loadResourceFile("b.res", 0, true, nullptr);
    ResourceManager::addPermanentDirectory(other->directory());
    EXPECT_EQ(firstWord(ResourceManager::find("crown", kTest)), 1u);
    // The directory belongs to the loaded file, so it has to leave the search before the file is
    // released.
    ResourceManager::removePermanentDirectory(other->directory());
    EXPECT_EQ(firstWord(ResourceManager::find("crown", kTest)), 0u);
    other->release();
    EXPECT_NE(file, nullptr);
}

TEST_F(ResourceManagerTest, DestroyedGroupsFreeTheirFiles)
{
    writeNamedResources("a.res", kTest, {"axe"});
    // Not made through group(), because the fixture would then destroy it a second time.
    ResourceGroup* g = createResourceGroup(1 << 16, 4);
    g->load("a.res", false, true);
    const size_t before = resourceGroups().size();
    destroyResourceGroup(g);
    EXPECT_EQ(resourceGroups().size(), before - 1);
    EXPECT_EQ(ResourceManager::find("axe", kTest), nullptr);
}

using ResourceManagerDeathTest = ResourceManagerTest;

// addPermanentFile leaves a name that is already there alone, while loadPermanentFile ends the
// process with code 3. Case does not matter to the match, and the message quotes the name as the
// second call gave it.
TEST_F(ResourceManagerDeathTest, LoadingAPermanentFileTwiceIsFatal)
{
    writeNamedResources("sys.res", kTest, {"a"});
    setPermanentGroup(group());
    loadPermanentFile("sys.res", true);
    EXPECT_EXIT(loadPermanentFile("SYS.res", true), testing::ExitedWithCode(3),
                "Can't permanently load a file that is already loaded: SYS.res");
}

} // namespace
