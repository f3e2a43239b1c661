// Tables inside resource data that reach their entries and names through self-relative
// references, and the lookups over them: the name directory of a resource file, the name tables of
// list resources ('minf') and the pointer tables of objects with a name and a key. Every search
// reads only the table it is given; a table whose words point outside its data must be refused by
// whoever loads the data (checkNameTable helps).
#pragma once

#include "core/ResourceType.h"
#include "core/Types.h"

// One 12-byte entry: a reference to its zero-terminated name, then two words of the table's owner.
struct NameTableEntry {
    RelPtr<const char> name;
    u32 word1;
    u32 word2;
};
static_assert(sizeof(NameTableEntry) == 12);

// An entry of a resource file's name directory.
struct ResourceDirectoryEntry {
    RelPtr<const char> name;
    ResourceTag tag;
    RelPtr<u8> data; // the resource's first byte; none when the resource is not present
};
static_assert(sizeof(ResourceDirectoryEntry) == 12);

// Header {count, offset}; the entries are contiguous from the offset field's address + offset.
// Tables searched by name are sorted in the order of the comparison that searches them; nothing
// checks the order, and a table out of order makes searches miss.
struct NameTable {
    u32 count;
    s32 offset;

    const NameTableEntry* entries() const
    {
        return reinterpret_cast<const RelPtr<const NameTableEntry>*>(&offset)->get();
    }

    // Header at the start of the block; binary search, case-sensitive (unsigned bytes).
    static const NameTableEntry* find(const void* block, const char* name);
    // Header 8 bytes into the block (the list resources); binary search, case-sensitive.
    static const NameTableEntry* findAfterHeader(const void* block, const char* name);
    // Header 8 bytes into the block: the first entry after current (from the first entry when
    // current is null) whose word 2 equals value; null when none.
    static const NameTableEntry* nextOfType(const void* block, const NameTableEntry* current, u32 value);
};
static_assert(sizeof(NameTable) == 8);

struct ResourceDirectory {
    // Header at the start of the block; binary search with ASCII letters folded to lower case.
    static const ResourceDirectoryEntry* find(const void* block, const char* name);
};

// Header {count, offset} 4 bytes into the block; the array holds self-relative references (1: an
// empty slot) to objects that begin with a reference to their name and hold a key at offset 8.
struct PointerTable {
    static const void* findByKey(const void* block, u32 key);
    static const void* findByName(const void* block, const char* name); // case-sensitive
};

// Case-insensitive order of resource names: ASCII letters folded to lower case, then unsigned bytes.
int compareResourceNames(const char* a, const char* b);

// Whether the zero-terminated text starting at text ends before end.
bool textWithin(const char* text, const u8* begin, const u8* end);

// Checks that a name table with its header at table lies in [begin, end): header, entries and every
// name, each name terminated inside. Returns null when it does, else what is wrong.
const char* checkNameTable(const NameTable* table, const u8* begin, const u8* end);
