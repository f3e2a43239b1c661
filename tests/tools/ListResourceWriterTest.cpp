/*
 * Writes 'minf' lists from Lua manifest text and reads them back through the lookups that work on
 * a loaded image. A manifest goes into the temporary folder, the reader fills a file writer, and
 * the writer's bytes are loaded into the fixture's image. The list pointer a test gets points into
 * that image, so it must not outlive the fixture. Manifests that must be refused stop at the
 * reader and yield its error text instead.
 */
#include "tools/resbuild/ListResourceWriter.h"

#include "core/ListResource.h"
#include "core/NameTable.h"
#include "tests/support/TempDir.h"
#include "tests/tools/LoadedImage.h"
#include "tools/resbuild/Manifest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr ResourceTag kMinf = makeResourceTag("minf");
constexpr ResourceTag kBody = makeResourceTag("body");
constexpr ResourceTag kLevel = makeResourceTag("levl");
constexpr ResourceTag kClip = makeResourceTag("banm");

// The list built from a manifest and loaded as the game loads it (the 'minf' check included).
class ListResourceWriterTest : public testing::Test {
protected:
    // Null comes back when the name is absent or has another type than 'minf', so the callers
    // assert on the result before they read it. A failed read is reported and the function goes
    // on, since gtest's ASSERT macros need a function that returns void.
    const void* build(const std::string& manifest, const char* name)
    {
        // The stream is a temporary, closed at the end of this statement, so the text is in the
        // file before the reader opens it.
        std::ofstream(dir.file("list.lua")) << manifest;
        resbuild::ResourceFileWriter writer;
        std::string error;
        EXPECT_TRUE(resbuild::readManifest(dir.file("list.lua"), writer, error)) << error;
        image.load(writer.build(), "list.res");
        return image.find(name, kMinf);
    }
    std::string manifestError(const std::string& manifest)
    {
        std::ofstream(dir.file("bad.lua")) << manifest;
        resbuild::ResourceFileWriter writer;
        std::string error;
        EXPECT_FALSE(resbuild::readManifest(dir.file("bad.lua"), writer, error));
        return error;
    }

    TempDir dir;
    LoadedImage image;
};

// Starting from null gives the first entry of the type, and passing an entry gives the next one.
// The names therefore come in table order, which the sorting test relies on.
std::vector<std::string> namesOfType(const void* list, ResourceTag type)
{
    std::vector<std::string> names;
    for (const NameTableEntry* e = NameTable::nextOfType(list, nullptr, type); e;
         e = NameTable::nextOfType(list, e, type))
        names.push_back(e->name.get());
    return names;
}

TEST_F(ListResourceWriterTest, AnimationListSortsBodiesAndKeepsEachBodysFileAndClips)
{
    // Listed as zeb, Ada, ada. By byte value 'A' (0x41) comes before 'a' (0x61) and 'a' before
    // 'z', so the table must hold Ada, ada, zeb, with the two spellings as separate entries.
    const void* list = build(R"(return { { name = "animlist", type = "minf", entries = {
        { name = "characters/zeb/body", type = "body", file = "zeb.res", animations = { "z/walk" } },
        { name = "characters/Ada/body", type = "body", file = "ada.res",
          animations = { "ada/walk", "ada/idle" }, records = { { name = "ada/part", key = "part" } } },
        { name = "characters/ada/body", type = "body" } } } })",
                             "animlist");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(namesOfType(list, kBody),
              (std::vector<std::string>{"characters/Ada/body", "characters/ada/body", "characters/zeb/body"}))
        << "unsigned byte order, the order of the name search";
    EXPECT_EQ(static_cast<const u32*>(list)[0], 0u);
    EXPECT_EQ(static_cast<const u32*>(list)[1], 0u);
    EXPECT_EQ(NameTable::findAfterHeader(list, "characters/Ada/body")->name.get(),
              std::string("characters/Ada/body"));
    EXPECT_EQ(listItemOf(*NameTable::findAfterHeader(list, "characters/ada/body")), nullptr) << "only a name";

    const ListItem* ada = listItemOf(*NameTable::findAfterHeader(list, "characters/Ada/body"));
    ASSERT_NE(ada, nullptr);
    EXPECT_STREQ(ada->fileName(), "ada.res");
    ASSERT_EQ(ada->count, 3u);
    // Animations come first and take the 'banm' key, then the explicit records follow with their
    // own keys: two plus one makes the count of 3.
    const std::vector<std::pair<std::string, ResourceTag>> expected = {
        {"ada/walk", kClip}, {"ada/idle", kClip}, {"ada/part", makeResourceTag("part")}};
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(ada->record(i)->name.get(), expected[i].first) << "in the order listed";
        EXPECT_EQ(ada->record(i)->key, expected[i].second);
    }
    EXPECT_EQ(ada->record(3), nullptr);
    EXPECT_EQ(PointerTable::findByName(ada, "ada/idle"), ada->record(1)) << "the pointer table 4 bytes in";
    EXPECT_EQ(PointerTable::findByKey(ada, makeResourceTag("part")), ada->record(2));
}

TEST_F(ListResourceWriterTest, LevelListHoldsNamesOnly)
{
    const void* list = build(R"(return { { name = "levellist", type = "minf", entries = {
        { name = "levels/sample", type = "levl" }, { name = "movies/scenes/intro", type = "levl" },
        { name = "levels/hidden", type = "note" } } } })",
                             "levellist");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(namesOfType(list, kLevel), (std::vector<std::string>{"levels/sample", "movies/scenes/intro"}));
    EXPECT_EQ(listItemOf(*NameTable::findAfterHeader(list, "levels/sample")), nullptr);
    // The temporary resource lives until the end of the full expression, and the names are copied
    // into strings before that.
    EXPECT_EQ(namesOfType(resbuild::writeLevelList({}).bytes().data(), kLevel).size(), 0u);
}

TEST_F(ListResourceWriterTest, ManifestRefusesNamelessAndTwiceNamedEntries)
{
    // The entries differ in type, 'levl' and 'body', and still clash: the name alone must be
    // unique within a list.
    EXPECT_NE(
        manifestError(R"(return { { name = "l", type = "minf", entries = { { name = "a", type = "levl" },
        { name = "a", type = "body" } } } })")
            .find("two list entries are named \"a\""),
        std::string::npos);
    EXPECT_NE(manifestError(R"(return { { name = "l", type = "minf", entries = { { type = "levl" } } } })")
                  .find("needs a `name` and a `type`"),
              std::string::npos);
    EXPECT_NE(manifestError(R"(return { { name = "l", type = "minf", entries = { { name = "b" } } } })")
                  .find("needs a `name` and a `type`"),
              std::string::npos);
}

} // namespace
