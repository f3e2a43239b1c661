/*
 * Reads and validates a loaded list in place, following self-relative references from name table
 * entry to item, from item to slots, and from slot to record. checkListResource walks the same
 * path as the readers and tests each block's bounds before reading through it. The accessors test
 * no bounds beyond the slot index, so the check has to pass before they are used.
 */
#include "core/ListResource.h"

#include <cstring>

namespace {

bool alignedWithin(const u8* at, u64 bytes, const u8* begin, const u8* end)
{
    // Comparing the room left avoids forming at + bytes, which could run past the end.
    return at >= begin && at <= end && u64(end - at) >= bytes && (at - begin) % 4 == 0;
}

const char* checkRecords(const ListItem& item, const u8* begin, const u8* end)
{
    if (static_cast<s32>(item.count) < 0)
        return "an entry's record count is negative";
    if (item.count == 0)
        return nullptr;
    const auto* slots =
        reinterpret_cast<const u8*>(reinterpret_cast<const RelPtr<const u8>*>(&item.offset)->get());
    // The 64-bit product matters: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and
    // pass.
    if (!slots || !alignedWithin(slots, u64(item.count) * 4, begin, end))
        return "an entry's record slots lie outside it";
    for (u32 i = 0; i < item.count; ++i) {
        const auto* record = reinterpret_cast<const u8*>(item.record(i));
        if (!record)
            continue;
        if (!alignedWithin(record, sizeof(ListRecord), begin, end))
            return "an entry's record lies outside it";
        if (!textWithin(reinterpret_cast<const ListRecord*>(record)->name.get(), begin, end))
            return "a record's name lies outside it or is not terminated";
    }
    return nullptr;
}

} // namespace

const ListRecord* ListItem::record(u32 index) const
{
    if (index >= count)
        return nullptr;
    // The slots are found relative to the address of offset itself, so a ListItem copied elsewhere
    // would resolve to the wrong place.
    const auto* slots = reinterpret_cast<const RelPtr<const RelPtr<const ListRecord>>*>(&offset)->get();
    return slots[index].get();
}

const ListItem* listItemOf(const NameTableEntry& entry)
{
    return reinterpret_cast<const RelPtr<const ListItem>*>(&entry.word1)->get();
}

const char* checkListResource(const void* data, u32 size)
{
    const u8* begin = static_cast<const u8*>(data);
    const u8* end = begin + size;
    // Covers the 8 leading bytes plus the table's 8-byte header, which is read next.
    if (size < 16)
        return "too small for its name table";
    const auto* table = reinterpret_cast<const NameTable*>(begin + 8);
    if (const char* reason = checkNameTable(table, begin, end))
        return reason;
    const NameTableEntry* entries = table->entries();
    // The pages find entries again by a binary search on the names: they must ascend, each once.
    for (u32 i = 1; i < table->count; ++i)
        if (std::strcmp(entries[i - 1].name.get(), entries[i].name.get()) >= 0)
            return "the table's names are not in ascending order";
    for (u32 i = 0; i < table->count; ++i) {
        const auto* item = reinterpret_cast<const u8*>(listItemOf(entries[i]));
        if (!item)
            continue;
        if (!alignedWithin(item, sizeof(ListItem), begin, end))
            return "an entry's item lies outside it";
        const auto& read = *reinterpret_cast<const ListItem*>(item);
        if (!read.file.isNone() && !textWithin(read.fileName(), begin, end))
            return "an entry's file name lies outside it or is not terminated";
        if (const char* reason = checkRecords(read, begin, end))
            return reason;
    }
    return nullptr;
}
