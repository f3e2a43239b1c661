/*
 * Looks up names and keys in resource tables, reading them in place through self-relative
 * references. Name tables and resource directories share one binary search and differ in where the
 * header sits and which comparison is used; pointer tables are scanned slot by slot. The lookups
 * do no bounds checks, so checkNameTable is meant to run on a name table before the first search,
 * with textWithin testing each name.
 */
#include "core/NameTable.h"

#include <cstdint>

namespace {

int foldLower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Bytes are compared as unsigned, so 0xC3 sorts after 'z' whatever the sign of char. A prefix
// sorts first: "ab" against "abc" returns 0 - 'c'.
int compareBytes(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const u8*>(a);
    const auto* y = reinterpret_cast<const u8*>(b);
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    return int(*x) - int(*y);
}

const NameTable* tableAt(const void* block, u32 headerOffset)
{
    return reinterpret_cast<const NameTable*>(static_cast<const u8*>(block) + headerOffset);
}

// The count is a signed word in the directory; a count of 0 or less finds nothing.
template <typename Entry, typename Compare>
const Entry* binarySearch(const NameTable* table, const char* name, Compare compare)
{
    if (!name)
        return nullptr;
    // The cast serves both entry types because each is 12 bytes long and starts with its name
    // reference.
    const auto* entries = reinterpret_cast<const Entry*>(table->entries());
    s32 lo = 0;
    s32 hi = static_cast<s32>(table->count);
    // The candidates are the half-open range lo to hi. With 5 entries the first probe is 2; a
    // greater name leaves 3 to 5 and probes 4. Among equal names the one probed first is returned,
    // which need not be the first in the table.
    while (lo < hi) {
        const s32 mid = lo + (hi - lo) / 2;
        const int c = compare(name, entries[mid].name.get());
        if (c == 0)
            return &entries[mid];
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return nullptr;
}

struct PointerTableHeader {
    u32 count;
    RelPtr<const RelPtr<const u8>> slots;
};

struct NamedKeyedObject {
    RelPtr<const char> name;
    u32 word1;
    u32 key;
};

template <typename Match> const void* scanPointerTable(const void* block, Match match)
{
    const auto* header = reinterpret_cast<const PointerTableHeader*>(static_cast<const u8*>(block) + 4);
    const RelPtr<const u8>* slots = header->slots.get();
    // Slots need no order; the first match in slot order wins, and a slot whose reference resolves
    // to null is skipped.
    for (s32 i = 0; i < static_cast<s32>(header->count); ++i) {
        const auto* object = reinterpret_cast<const NamedKeyedObject*>(slots[i].get());
        if (object && match(*object))
            return object;
    }
    return nullptr;
}

} // namespace

// Folding to lower case also decides the order of other characters: '_' (0x5F) comes before every
// letter here, though it lies after 'Z' in plain ASCII. Directories must be sorted by this same
// rule.
int compareResourceNames(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const u8*>(a);
    const auto* y = reinterpret_cast<const u8*>(b);
    while (*x && foldLower(*x) == foldLower(*y)) {
        ++x;
        ++y;
    }
    return foldLower(*x) - foldLower(*y);
}

const NameTableEntry* NameTable::find(const void* block, const char* name)
{
    return binarySearch<NameTableEntry>(tableAt(block, 0), name, compareBytes);
}

const NameTableEntry* NameTable::findAfterHeader(const void* block, const char* name)
{
    return binarySearch<NameTableEntry>(tableAt(block, 8), name, compareBytes);
}

const NameTableEntry* NameTable::nextOfType(const void* block, const NameTableEntry* current, u32 value)
{
    const NameTable* table = tableAt(block, 8);
    const NameTableEntry* entries = table->entries();
    const s32 count = static_cast<s32>(table->count);
    // Passing each result back in as current walks through the matches. It must be an entry of
    // this same table, since its index comes from pointer subtraction: entry 2 resumes at 3.
    for (s32 i = current ? s32(current - entries) + 1 : 0; i < count; ++i) {
        if (entries[i].word2 == value)
            return &entries[i];
    }
    return nullptr;
}

const ResourceDirectoryEntry* ResourceDirectory::find(const void* block, const char* name)
{
    return binarySearch<ResourceDirectoryEntry>(tableAt(block, 0), name, compareResourceNames);
}

const void* PointerTable::findByKey(const void* block, u32 key)
{
    return scanPointerTable(block, [key](const NamedKeyedObject& object) { return object.key == key; });
}

const void* PointerTable::findByName(const void* block, const char* name)
{
    if (!name)
        return nullptr;
    return scanPointerTable(
        block, [name](const NamedKeyedObject& object) { return compareBytes(name, object.name.get()) == 0; });
}

bool textWithin(const char* text, const u8* begin, const u8* end)
{
    const auto* p = reinterpret_cast<const u8*>(text);
    if (!text || p < begin || p >= end)
        return false;
    for (; p < end; ++p) {
        if (*p == 0)
            return true;
    }
    return false;
}

// The tests run in order, each before the read that depends on it. Alignment is measured from
// begin, so begin itself must be aligned to 4 bytes. The sort order is not tested.
const char* checkNameTable(const NameTable* table, const u8* begin, const u8* end)
{
    const auto* header = reinterpret_cast<const u8*>(table);
    if (header < begin || end - header < std::ptrdiff_t(sizeof(NameTable)))
        return "the table header lies outside its data";
    if ((header - begin) % 4 != 0)
        return "the table header is not aligned to 4 bytes";
    const s32 count = static_cast<s32>(table->count);
    if (count < 0)
        return "the table's entry count is negative";
    if (count == 0)
        return nullptr;
    const auto* first = reinterpret_cast<const u8*>(table->entries());
    // The product is 64-bit because a large count times 12 does not fit in 32 bits. Testing first
    // against end beforehand keeps the difference from being negative.
    if (first < begin || first > end || u64(end - first) < u64(count) * sizeof(NameTableEntry))
        return "the table's entries lie outside its data";
    if ((first - begin) % 4 != 0)
        return "the table's entries are not aligned to 4 bytes";
    for (s32 i = 0; i < count; ++i) {
        if (!textWithin(table->entries()[i].name.get(), begin, end))
            return "a name of the table lies outside its data or is not terminated";
    }
    return nullptr;
}
