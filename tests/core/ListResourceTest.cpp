#include "core/ListResource.h"

#include "tools/resbuild/ListResourceWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using resbuild::ResourceData;

// A body "b" in "f.res" with one clip "c"; its words' places are read back from the written bytes.
struct WrittenList {
    WrittenList() : data(resbuild::writeAnimList({{"b", "f.res", {"c"}}}))
    {
        const u8* begin = data.bytes().data();
        const auto* table = reinterpret_cast<const NameTable*>(begin + 8);
        entry = u32(reinterpret_cast<const u8*>(table->entries()) - begin);
        const ListItem* read = listItemOf(table->entries()[0]);
        item = u32(reinterpret_cast<const u8*>(read) - begin);
        slot = u32(reinterpret_cast<const u8*>(&read->offset) + read->offset - begin);
        record = u32(reinterpret_cast<const u8*>(read->record(0)) - begin);
        file = u32(reinterpret_cast<const u8*>(read->fileName()) - begin);
    }
    // A self-relative value at field that designates the first byte past the data.
    u32 pastTheEnd(u32 field) const { return data.size() - field; }

    ResourceData data;
    u32 entry, item, slot, record, file;
};

// The data copied into a heap block of exactly its size, checked there.
const char* check(const ResourceData& data)
{
    std::unique_ptr<u8[]> block(new u8[data.size()]);
    std::memcpy(block.get(), data.bytes().data(), data.size());
    return checkListResource(block.get(), data.size());
}

TEST(ListResource, WrittenListsPass)
{
    const WrittenList list;
    EXPECT_EQ(check(list.data), nullptr);
    EXPECT_EQ(check(resbuild::writeLevelList({"levels/a", "movies/scenes/b"})), nullptr);
    EXPECT_EQ(check(resbuild::writeAnimList({{"b", "", {}}, {"c", "", {"x"}}})), nullptr);
    ResourceData emptySlot = list.data;
    emptySlot.setNone(list.slot);
    EXPECT_EQ(check(emptySlot), nullptr) << "an empty slot holds nothing to check";
}

// The entries are found again by a binary search on their names, so two names out of order (or
// the same name twice) would hide an entry: such a table is refused.
TEST(ListResource, NamesOutOfOrderAreRefused)
{
    ResourceData list = resbuild::writeAnimList({{"a", "", {}}, {"b", "", {}}});
    const u8* begin = list.bytes().data();
    const auto* table = reinterpret_cast<const NameTable*>(begin + 8);
    const u32 first = u32(reinterpret_cast<const u8*>(table->entries()) - begin);
    const u32 second = first + u32(sizeof(NameTableEntry));
    // Each name word is self-relative: point the first entry at the second's name and back.
    const u32 firstName = first + list.u32At(first);
    const u32 secondName = second + list.u32At(second);
    list.setU32(first, secondName - first);
    list.setU32(second, firstName - second);
    EXPECT_STREQ(check(list), "the table's names are not in ascending order");
    list.setU32(second, secondName - second);
    EXPECT_STREQ(check(list), "the table's names are not in ascending order") << "a name twice";
}

struct Damage {
    const char* what;
    void (*apply)(WrittenList& list);
    const char* reason;
};

class ListResourceDamage : public testing::TestWithParam<Damage> {};

TEST_P(ListResourceDamage, IsRefused)
{
    WrittenList list;
    GetParam().apply(list);
    EXPECT_STREQ(check(list.data), GetParam().reason);
}

// Sets the self-relative word at field to designate the first byte past the data.
void pointPastTheEnd(WrittenList& list, u32 field)
{
    list.data.setU32(field, list.pastTheEnd(field));
}

const Damage kDamages[] = {
    {"entry count", [](WrittenList& l) { l.data.setU32(8, 1000); },
     "the table's entries lie outside its data"},
    {"item", [](WrittenList& l) { pointPastTheEnd(l, l.entry + 4); }, "an entry's item lies outside it"},
    {"item unaligned", [](WrittenList& l) { l.data.setU32(l.entry + 4, l.data.u32At(l.entry + 4) + 2); },
     "an entry's item lies outside it"},
    {"file", [](WrittenList& l) { pointPastTheEnd(l, l.item); },
     "an entry's file name lies outside it or is not terminated"},
    {"file unterminated",
     [](WrittenList& l) {
         for (u32 at = l.file; at < l.data.size(); at += 4)
             l.data.setU32(at, 0x41414141);
     },
     "an entry's file name lies outside it or is not terminated"},
    {"record count negative", [](WrittenList& l) { l.data.setU32(l.item + 4, 0x80000000u); },
     "an entry's record count is negative"},
    {"record count", [](WrittenList& l) { l.data.setU32(l.item + 4, 1000); },
     "an entry's record slots lie outside it"},
    {"slots none", [](WrittenList& l) { l.data.setNone(l.item + 8); },
     "an entry's record slots lie outside it"},
    {"slots", [](WrittenList& l) { pointPastTheEnd(l, l.item + 8); },
     "an entry's record slots lie outside it"},
    {"record", [](WrittenList& l) { pointPastTheEnd(l, l.slot); }, "an entry's record lies outside it"},
    {"record before the data", [](WrittenList& l) { l.data.setU32(l.slot, u32(-s32(l.slot) - 4)); },
     "an entry's record lies outside it"},
    {"record name", [](WrittenList& l) { pointPastTheEnd(l, l.record); },
     "a record's name lies outside it or is not terminated"},
    {"record name none", [](WrittenList& l) { l.data.setNone(l.record); },
     "a record's name lies outside it or is not terminated"},
};

std::string damageName(const testing::TestParamInfo<Damage>& info)
{
    std::string name = info.param.what;
    for (char& c : name)
        c = c == ' ' ? '_' : c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Lists, ListResourceDamage, testing::ValuesIn(kDamages), damageName);

} // namespace
