// The list resources of type 'minf': the animation list "animlist" (the bodies the preview tool
// and the body loader find, each with the file that holds it and its clips) and the level list
// "levellist" (the levels and cut-scene movies the change-level page offers). One layout serves
// both; tools/resbuild/ListResourceWriter writes exactly this. All words are 32-bit, references
// are self-relative and 1 means none:
//   +0   two words, both 0, read by nothing
//   +8   a NameTable header {count, offset}; its entries are sorted by name in unsigned byte order
//        (NameTable::findAfterHeader searches them), and each entry has
//          word 1: a reference to the entry's item (none: an entry that is only a name, 'levl')
//          word 2: the entry's type tag ('body', 'levl')
//   item: word 0 a reference to the name of the file that holds the entry's resource (none: no
//        file), then 4 bytes in a PointerTable header {count, offset} whose slots reference the
//        entry's records (1: an empty slot)
//   record: a reference to its name, a word 0, then its key tag ('banm': a clip of the body)
// The 'minf' load check (body/AnimBody.cpp) refuses a list whose words lead outside it, so the
// readers below use a loaded list without further checks.
#pragma once

#include "core/NameTable.h"
#include "core/ResourceType.h"
#include "core/Types.h"

struct ListRecord {
    RelPtr<const char> name;
    u32 word1;
    ResourceTag key;
};
static_assert(sizeof(ListRecord) == 12);

struct ListItem {
    RelPtr<const char> file;
    u32 count;
    s32 offset;

    const char* fileName() const { return file.get(); } // null: none
    // The record in slot index, null for an empty slot or an index past the count.
    const ListRecord* record(u32 index) const;
};
static_assert(sizeof(ListItem) == 12);

// The item of a list entry; null when the entry has none.
const ListItem* listItemOf(const NameTableEntry& entry);

// Checks a whole list resource of size bytes: its name table, every item, slot and record, and
// every name, each inside the data and terminated there. Null when it holds, else what is wrong.
const char* checkListResource(const void* data, u32 size);
