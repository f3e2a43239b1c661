/*
 * Builds small resource blocks in memory and looks entries up in them, by binary search in sorted
 * name tables and by a linear scan in pointer tables. nameTable() lays the bytes out through
 * ResourceData, Block copies them into an allocation of their own, and the lookups then work on
 * that raw memory. Rows are stored in the order given, so each test has to pass them already
 * sorted the way the lookup expects.
 */
#include "core/NameTable.h"

#include "tools/resbuild/ResourceFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using resbuild::ResourceData;

// A block in its own heap allocation of exactly its size, so a read past it is caught.
class Block {
public:
    // Words give the u32 fields their alignment. The count rounds up, so 13 bytes take 4 words,
    // and the trailing parentheses zero the spare bytes; size keeps the unrounded length for
    // end().
    explicit Block(const ResourceData& data) : words(new u32[(data.size() + 3) / 4]()), size(data.size())
    {
        std::memcpy(words.get(), data.bytes().data(), data.size());
    }
    const void* get() const { return words.get(); }
    const u8* begin() const { return reinterpret_cast<const u8*>(words.get()); }
    const u8* end() const { return begin() + size; }

private:
    std::unique_ptr<u32[]> words;
    u32 size;
};

// Source for one 12-byte entry: the name reference goes at offset 0 and word2 at offset 8, while
// the word between them stays zero.
struct Row {
    const char* name;
    u32 word2;
};

// A table of the given rows, in the order given, with its header at headerOffset.
ResourceData nameTable(const std::vector<Row>& rows, u32 headerOffset = 0)
{
    ResourceData data;
    data.appendZeros(headerOffset + 8);
    data.setU32(headerOffset, u32(rows.size()));
    // The 8-byte header holds the count and a reference to the entries. All entries are reserved
    // before a string is added, which keeps them contiguous; the names follow, so the last name's
    // terminator is the final byte.
    const u32 entries = data.appendZeros(u32(rows.size()) * 12);
    data.setRelative(headerOffset + 4, entries);
    for (size_t i = 0; i < rows.size(); ++i) {
        const u32 entry = entries + u32(i) * 12;
        data.setRelative(entry, data.appendString(rows[i].name));
        data.setU32(entry + 8, rows[i].word2);
    }
    return data;
}

// Turns a failed lookup into a null string, so EXPECT_STREQ reports a mismatch instead of the test
// dereferencing null.
const char* nameOf(const NameTableEntry* entry)
{
    return entry ? entry->name.get() : nullptr;
}

TEST(ResourceDirectory, FindsNamesRegardlessOfCaseWhereNameTableDoesNot)
{
    // Sorted with letters folded to lower case: the underscore comes before any letter.
    const Block block(nameTable({{"Font_big", 0}, {"fontbig", 0}, {"Surf/Wall", 0}}));
    // Folding to upper case would put the underscore after the letters and reverse the first two
    // rows, so the search order must match the lower-case sorting of the table.
    const ResourceDirectoryEntry* entry = ResourceDirectory::find(block.get(), "SURF/wall");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name.get(), "Surf/Wall");
    EXPECT_STREQ(ResourceDirectory::find(block.get(), "font_BIG")->name.get(), "Font_big");
    EXPECT_EQ(NameTable::find(block.get(), "surf/wall"), nullptr);
}

// Every table size from 0 to 9: each name is found, and names before, between and after the
// entries are not, with no read outside the block.
TEST(NameTable, BinarySearchFindsEachNameAndNothingBetween)
{
    const char* const names[] = {"b", "d", "f", "h", "j", "l", "n", "p", "r"};
    for (int count = 0; count <= 9; ++count) {
        std::vector<Row> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back({names[i], 0});
        const Block block(nameTable(rows));
        for (int i = 0; i < count; ++i)
            EXPECT_STREQ(nameOf(NameTable::find(block.get(), names[i])), names[i]) << count;
        // The names are every second letter from b to r, so a, c, e and so on up to s hit each gap
        // and both ends.
        for (char c = 'a'; c <= 's'; c += 2) {
            const char missing[] = {c, 0};
            EXPECT_EQ(NameTable::find(block.get(), missing), nullptr) << count << " " << c;
        }
        // This has the entry "b" as a prefix, so a comparison that stops at the shorter length
        // would wrongly match.
        EXPECT_EQ(NameTable::find(block.get(), "bb"), nullptr);
    }
}

TEST(NameTable, NegativeCountFindsNothing)
{
    ResourceData data = nameTable({{"a", 0}});
    // Read as signed this count is -1 and the search ends at once; read as unsigned it would send
    // the search far outside the block.
    data.setU32(0, 0xFFFFFFFFu);
    const Block block(data);
    EXPECT_EQ(NameTable::find(block.get(), "a"), nullptr);
    EXPECT_EQ(ResourceDirectory::find(block.get(), "a"), nullptr);
}

TEST(NameTable, ListTablesSitEightBytesIn)
{
    const u32 body = makeResourceTag("body");
    const u32 levl = makeResourceTag("levl");
    // The rows are sorted by name, not by tag, so the body entries are not adjacent and the walk
    // has to step over moat.
    const Block block(nameTable({{"hero", body}, {"knight", body}, {"moat", levl}, {"tower", body}}, 8));
    EXPECT_STREQ(nameOf(NameTable::findAfterHeader(block.get(), "moat")), "moat");
    EXPECT_EQ(NameTable::findAfterHeader(block.get(), "Moat"), nullptr);

    std::vector<std::string> bodies;
    // Null starts at the first entry; after that the previous result is passed back to continue
    // behind it.
    for (const NameTableEntry* e = NameTable::nextOfType(block.get(), nullptr, body); e;
         e = NameTable::nextOfType(block.get(), e, body))
        bodies.push_back(e->name.get());
    EXPECT_EQ(bodies, (std::vector<std::string>{"hero", "knight", "tower"}));
    const NameTableEntry* last = NameTable::findAfterHeader(block.get(), "tower");
    EXPECT_EQ(NameTable::nextOfType(block.get(), last, body), nullptr);

    const Block empty(nameTable({}, 8));
    EXPECT_EQ(NameTable::nextOfType(empty.get(), nullptr, body), nullptr);
}

TEST(PointerTable, ScansInStorageOrderSkippingEmptySlots)
{
    ResourceData data;
    data.appendZeros(12);
    // This header is 12 bytes long, with the count at offset 4 and the reference to the slots at
    // offset 8.
    data.setU32(4, 3);
    const u32 slots = data.appendZeros(12);
    data.setRelative(8, slots);
    // The first slot refers to nothing, so the scan must skip it instead of following it.
    data.setNone(slots);
    // An object has its name reference at offset 0 and its key at offset 8, as a NameTableEntry
    // does, which is why the results can be cast to that type. A 5-byte name ends an object at 17
    // bytes, so it is padded to 20 to keep the next one aligned.
    auto object = [&](const char* name, u32 key) {
        const u32 at = data.appendZeros(12);
        data.setRelative(at, data.appendString(name));
        data.setU32(at + 8, key);
        data.alignTo(4);
        return at;
    };
    data.setRelative(slots + 4, object("gate", 7));
    data.setRelative(slots + 8, object("gate", 9));
    const Block block(data);
    const auto* first = static_cast<const NameTableEntry*>(PointerTable::findByName(block.get(), "gate"));
    ASSERT_NE(first, nullptr);
    // Both objects are called gate, and the one in the earlier slot wins. Key 9 reaches the
    // second.
    EXPECT_EQ(first->word2, 7u);
    const auto* keyed = static_cast<const NameTableEntry*>(PointerTable::findByKey(block.get(), 9));
    ASSERT_NE(keyed, nullptr);
    EXPECT_STREQ(keyed->name.get(), "gate");
    EXPECT_EQ(PointerTable::findByKey(block.get(), 1), nullptr);
    EXPECT_EQ(PointerTable::findByName(block.get(), "Gate"), nullptr);
}

TEST(NameTable, CheckRefusesTablesThatLeaveTheirData)
{
    const Block good(nameTable({{"alpha", 0}, {"beta", 0}}));
    // Null means the table is accepted; a refused table gives a non-null result.
    EXPECT_EQ(checkNameTable(static_cast<const NameTable*>(good.get()), good.begin(), good.end()), nullptr);
    // Cut before the last name's terminator.
    EXPECT_NE(checkNameTable(static_cast<const NameTable*>(good.get()), good.begin(), good.end() - 1),
              nullptr);

    ResourceData tooMany = nameTable({{"alpha", 0}});
    // 1000 entries of 12 bytes would need 12000 bytes, far more than the data holds.
    tooMany.setU32(0, 1000);
    const Block many(tooMany);
    EXPECT_NE(checkNameTable(static_cast<const NameTable*>(many.get()), many.begin(), many.end()), nullptr);

    ResourceData wild = nameTable({{"alpha", 0}});
    // Offset 8 is the first entry's name reference, which now points far beyond the end of the
    // data.
    wild.setU32(8, 0x7FFFFFF0u);
    const Block far(wild);
    EXPECT_NE(checkNameTable(static_cast<const NameTable*>(far.get()), far.begin(), far.end()), nullptr);
}

} // namespace
