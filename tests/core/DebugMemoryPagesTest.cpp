/*
 * Exercises the debug menu pages that show memory use: the rows for a resource file's usage, the
 * page of pools and files, the contents entries, and the heap overlay. Pages build their child
 * rows when activated and drop them when activated again, so tests open, read and close them in
 * that order. Usage rows can be tested from hand-made ResourceStats, while the page tests load
 * real resource files into groups that the fixture destroys.
 */
#include "core/DebugMemoryPages.h"

#include "core/DebugOption.h"
#include "core/ReleaseHandle.h"
#include "core/ResourceManager.h"
#include "tests/support/DebugMenus.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const ResourceTag kTest = makeResourceTag("test");

// Copies the text, so the result stays usable after the item is closed and its rows are gone.
std::vector<std::string> labels(const DebugMenuItem* item)
{
    std::vector<std::string> out;
    for (const DebugMenuItem* child : item->children)
        out.push_back(child->label.c_str());
    return out;
}

// The page's first child whose label starts with prefix, or null.
DebugMenuItem* childStarting(const DebugMenuItem* page, const char* prefix)
{
    for (DebugMenuItem* child : page->children)
        if (std::strncmp(child->label.c_str(), prefix, std::strlen(prefix)) == 0)
            return child;
    return nullptr;
}

struct UsageLabelCase {
    u32 totalBytes;
    const char* expected;
};

class ResourceUsageLabel : public ::testing::TestWithParam<UsageLabelCase> {};

TEST_P(ResourceUsageLabel, ShowsWholeKilobytesOrNothingAllocated)
{
    ResourceStats stats = {};
    stats.totalBytes = GetParam().totalBytes;
    ResourceUsageEntry entry(" a.res", stats);
    EXPECT_STREQ(entry.label.c_str(), GetParam().expected);
}

// Kilobytes are rounded down: 2047 gives 1k, and 1023 gives 0k. Only a total of exactly zero reads
// as nothing allocated, so even a single byte still shows as 0k.
INSTANTIATE_TEST_SUITE_P(Cases, ResourceUsageLabel,
                         ::testing::Values(UsageLabelCase{2047, " a.res: 1k main"},
                                           UsageLabelCase{1023, " a.res: 0k main"},
                                           UsageLabelCase{1, " a.res: 0k main"},
                                           UsageLabelCase{0, " a.res: nothing allocated"}));

TEST(ResourceUsageEntry, ListsItsStatsByTypeSortedWithTotals)
{
    ResourceStats stats = {};
    stats.mainCount = 3;
    stats.mainBytes = 4096 + 100;
    stats.auxCount = 1;
    stats.auxBytes = 2048;
    stats.typeCount = 2;
    // Given out of order, so the listing has to sort by tag. The fields after the tag are main
    // count, main bytes, aux count and aux bytes; with no aux resources, zzzz gets no aux row.
    stats.types[0] = {makeResourceTag("zzzz"), 1, 100, 0, 0};
    stats.types[1] = {makeResourceTag("Abcd"), 2, 4096, 1, 2048};
    ResourceUsageEntry entry("file", stats);
    entry.activate(); // toggleExpand
    // Totals come from the bytes and not from the rounded rows: main is 4196 bytes, shown as 4,
    // and both sections are 4196 + 2048 = 6244 bytes, shown as 6.
    EXPECT_EQ(labels(&entry), (std::vector<std::string>{
                                  "Type     Count     Size(k)     Section",
                                  " Abcd     2         4           main",
                                  " zzzz     1         0           main",
                                  " total    3         4           main",
                                  " Abcd     1         2           aux",
                                  " total    1         2           aux",
                                  " total    4         6           both",
                              }));
    EXPECT_EQ(entry.children[0]->stateOverride, ROW_NAME);
    // The second activation closes the entry and removes its rows.
    entry.activate();
    EXPECT_TRUE(entry.children.empty());

    ResourceUsageEntry empty("empty", ResourceStats{});
    empty.activate();
    EXPECT_EQ(labels(&empty), std::vector<std::string>{"Nothing loaded"});
}

TEST(ResourceUsageEntry, TheAlternativeListingNamesCountsAndItsSecondCallRemovesIt)
{
    ResourceStats stats = {};
    stats.typeCount = 3;
    // With resources in both sections, the main count becomes the row and the aux count a child
    // below it. The next type has aux resources only, so its aux count becomes the row itself.
    stats.types[0] = {makeResourceTag("mesh"), 1, 1, 2, 10};
    stats.types[1] = {makeResourceTag("snd "), 0, 0, 1, 4};
    stats.types[2] = {makeResourceTag("none"), 0, 0, 0, 0};
    DebugMenuItem entry("by type");
    listResourceStatsByType(&entry, stats);
    EXPECT_EQ(labels(&entry), (std::vector<std::string>{"mesh: 1 resource, 1 byte",
                                                        "snd : 1 aux resource, 4 bytes", "none: nuthin'"}));
    EXPECT_EQ(labels(entry.children[0]), std::vector<std::string>{"2 aux resources, 10 bytes"});
    // Finding children already there, the call removes them instead of listing again.
    listResourceStatsByType(&entry, stats);
    EXPECT_TRUE(entry.children.empty());
}

class MemoryPagesTest : public ::testing::Test {
protected:
    ~MemoryPagesTest() override
    {
        // This body runs before the members are destroyed, so the groups go while the temporary
        // directory still exists.
        for (ResourceGroup* group : made)
            destroyResourceGroup(group);
    }

    ResourceGroup* group()
    {
        // The fixture owns the group; tests must not destroy it themselves.
        made.push_back(createResourceGroup(1 << 16, 8));
        return made.back();
    }

    // The rows of a fresh "Resource usage..." page from the first row naming this group's pool.
    std::vector<std::string> pageRows(ResourceUsagePage& page, const ResourceGroup* g)
    {
        // Activation toggles, so the page passed in must not be open yet.
        page.activate();
        std::vector<std::string> rows = labels(&page);
        char pool[64];
        // The row shows the pool's address cut to 32 bits, so the same cut is needed here to match
        // it.
        std::snprintf(pool, sizeof pool, "Pool @ %x:", unsigned(uintptr_t(g->pool)));
        // Starting at the group's own pool keeps the row indices fixed whatever is listed before
        // it. Rows of later pools may follow, which is why callers ask for a minimum number of
        // rows.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].rfind(pool, 0) == 0)
                return std::vector<std::string>(rows.begin() + std::ptrdiff_t(i), rows.end());
        // An empty result makes the callers' size check stop the test before they index into it.
        return {};
    }

    TempDir dir;
    std::vector<ResourceGroup*> made;
};

TEST_F(MemoryPagesTest, AGroupWithOnlyMoveableFilesShowsItsPoolThenMoveableFiles)
{
    writeNamedResources("one.res", kTest, {"alpha", "beta"});
    ResourceGroup* g = group();
    g->load("one.res", false, true);
    ResourceUsagePage page;
    const std::vector<std::string> rows = pageRows(page, g);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[1].rfind("Moveable files:", 0), 0u);
    EXPECT_EQ(rows[2].rfind(" one.res: ", 0), 0u);
    EXPECT_EQ(rows[3], "  * one.res contents");

    DebugMenuItem* contents = childStarting(&page, "  * one.res contents");
    ASSERT_NE(contents, nullptr);
    contents->activate();
    EXPECT_EQ(labels(contents), (std::vector<std::string>{"alpha", "beta"}));
}

TEST_F(MemoryPagesTest, PinnedFilesComeFirstUnderTheSamePool)
{
    writeNamedResources("moved.res", kTest, {"m"});
    writeNamedResources("pinned.res", kTest, {"p"});
    ResourceGroup* g = group();
    g->load("moved.res", false, true);
    // The second argument of load decides the heading: true lists the file as pinned, false as
    // moveable. The pinned file is loaded last, so load order alone would put it in the wrong
    // place.
    g->load("pinned.res", true, true);
    ResourceUsagePage page;
    const std::vector<std::string> rows = pageRows(page, g);
    // Each file takes two rows, its usage and its contents entry, so the second heading is at
    // index 4 and its file at index 5.
    ASSERT_GE(rows.size(), 7u);
    EXPECT_EQ(rows[1].rfind("Pinned files:", 0), 0u);
    EXPECT_EQ(rows[2].rfind(" pinned.res:", 0), 0u);
    EXPECT_EQ(rows[4].rfind("Moveable files:", 0), 0u);
    EXPECT_EQ(rows[5].rfind(" moved.res:", 0), 0u);
}

TEST_F(MemoryPagesTest, AContentsEntryFindsItsFileAfterLaterLoadsAndSaysWhenItIsGone)
{
    writeNamedResources("first.res", kTest, {"one"});
    ResourceGroup* g = group();
    g->load("first.res", false, true);
    ResourceUsagePage page;
    page.activate();
    DebugMenuItem* contents = childStarting(&page, "  * first.res contents");
    ASSERT_NE(contents, nullptr);

    // Loads under the open page grow the group's record list, which moves its records.
    for (int i = 0; i < 6; ++i) {
        const std::string name = "more" + std::to_string(i) + ".res";
        writeNamedResources(name, kTest, {"x"});
        g->load(name.c_str(), false, true);
    }
    // The entry was made before those loads, so it must look its file up again when opened; a kept
    // pointer to the record would be stale by now.
    contents->activate();
    EXPECT_EQ(labels(contents), std::vector<std::string>{"one"});
    // Closes the entry, so that the next activation builds the list anew.
    contents->activate();

    ASSERT_TRUE(g->releaseFile("first.res", kReleaseForce));
    // The page was not rebuilt, so the entry outlives its file and has to cope with a lookup that
    // finds nothing.
    contents->activate();
    EXPECT_EQ(labels(contents), std::vector<std::string>{"Nothing loaded"});
}

TEST_F(MemoryPagesTest, OneResourceOfAHundredBytesCountsOneAndZeroKilobytes)
{
    resbuild::ResourceFileWriter writer;
    writer.add("small", kTest, filledResource(100, 1));
    writeResourceFile("small.res", writer);
    ResourceGroup* g = group();
    g->load("small.res", false, true);
    ResourceUsagePage page;
    page.activate();
    // The single leading space picks the usage row; the contents row starts with two spaces and a
    // star.
    DebugMenuItem* file = childStarting(&page, " small.res:");
    ASSERT_NE(file, nullptr);
    file->activate();
    const std::vector<std::string> rows = labels(file);
    ASSERT_GE(rows.size(), 2u);
    // Row 0 is the heading. 100 bytes round down to 0 kilobytes, so the count is what shows that
    // something is loaded.
    EXPECT_EQ(rows[1], " test     1         0           main");
}

TEST(MemoryUsagePage, OpensToResourceUsageAndTheReport)
{
    MemoryUsagePage page;
    page.activate();
    EXPECT_EQ(labels(&page), (std::vector<std::string>{"Resource usage...", "Memory allocation report"}));
    page.activate();
    EXPECT_TRUE(page.children.empty());
}

TEST(HeapOverlay, DrawsTheFiguresOfEachOptionThatIsOn)
{
    DebugOption* heap = findDebugOption("options/heap show stats");
    DebugOption* lua = findDebugOption("options/lua heap show stats");
    ASSERT_TRUE(heap && lua);
    // The options are shared by the whole process, so their values are saved here and put back at
    // the end.
    const s32 oldHeap = heap->value, oldLua = lua->value;
    testing_support::RecordingDebugCanvas canvas;

    heap->value = 0;
    lua->value = 0;
    drawHeapOverlay(canvas);
    // With both options off, the overlay must not even begin drawing.
    EXPECT_EQ(canvas.begins, 0);

    lua->value = 1;
    drawHeapOverlay(canvas);
    ASSERT_EQ(canvas.rows.size(), 2u);
    EXPECT_EQ(canvas.rows[0].text.rfind("Lua Heap Bytes Free (", 0), 0u);
    EXPECT_FLOAT_EQ(canvas.rows[0].x, -200.0f);
    EXPECT_FLOAT_EQ(canvas.rows[0].y, -70.0f);
    // Rows of one block are 15 units apart, going down from -70 to -85.
    EXPECT_FLOAT_EQ(canvas.rows[1].y, -85.0f);

    heap->value = 1;
    drawHeapOverlay(canvas);
    // The canvas holds the rows of the latest drawing only: two for each option. The heap figures
    // now come first, so index 1 is a heap row at -115 and no longer the Lua row at -85.
    ASSERT_EQ(canvas.rows.size(), 4u);
    EXPECT_EQ(canvas.rows[1].text.rfind("Heap Bytes Allocated (", 0), 0u);
    EXPECT_FLOAT_EQ(canvas.rows[1].y, -115.0f);
    // Unlike the rows, this count runs on across drawings: two of the three calls drew something.
    EXPECT_EQ(canvas.ends, 2);
    heap->value = oldHeap;
    lua->value = oldLua;
}

} // namespace
