/*
 * Stores properties as packed entries in a linked list of byte blocks, each entry a header, the
 * name and the value. Blocks built from a script table are sized exactly and are read-only, while
 * blocks grown by the setters give each text a full-width field so that it can be rewritten in
 * place. Lookups scan a set's own blocks, then its parents'. Process-wide lists find sets by name
 * and link children to parents in whichever order the two are defined.
 */
#include "gameobject/Props.h"

#include "core/Log.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int kEntryHeader = 4; // u16 size, u8 type, u8 name length

std::vector<ZUvoGameObjectGenProps*>& goPropsList()
{
    // Kept to the end of the process, like the named sets it lists.
    static auto* sets = new std::vector<ZUvoGameObjectGenProps*>;
    return *sets;
}

std::vector<ZUvoGameObjectGenProps*>& mkPropsList()
{
    // Kept to the end of the process, like the named sets it lists.
    static auto* sets = new std::vector<ZUvoGameObjectGenProps*>;
    return *sets;
}

// The sets the scripts define, which no caller owns: freed only by clearNamedSets.
std::vector<std::unique_ptr<ZUvoGameObjectGenProps>>& scriptSets()
{
    static auto* sets = new std::vector<std::unique_ptr<ZUvoGameObjectGenProps>>;
    return *sets;
}

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

int nameLength(const char* name)
{
    const int length = int(std::strlen(name));
    return length < kPropNameMax ? length : kPropNameMax;
}

// Stops at the given length, the text limit or a terminator, whichever comes first, so text
// shorter than the length must be terminated.
int textLength(const char* text, int length)
{
    const int limit = length < kPropTextMax ? length : kPropTextMax;
    int n = 0;
    while (n < limit && text[n])
        ++n;
    return n;
}

// A fixed field has the same size for every text, which lets a longer one replace a shorter one
// without moving the entries behind it.
int valueSize(u8 type, int textChars, bool fixedStrings)
{
    if (type == kPropBool)
        return 1;
    if (type == kPropFloat)
        return 4;
    return fixedStrings ? kPropFixedTextField : textChars + 1;
}

// Read byte by byte because entries follow each other without padding and may start at an odd
// address.
u16 readU16(const u8* at)
{
    return u16(at[0] | at[1] << 8);
}

// The size is kept in 16 bits, so callers must stay within that range. The whole block starts out
// free and zero-filled.
PropBlock* newBlock(int size, bool fixedStrings)
{
    PropBlock* block = new (std::nothrow) PropBlock{fixedStrings, 0, u16(size), u16(size), nullptr, nullptr};
    u8* data = block ? new (std::nothrow) u8[size]() : nullptr;
    if (!data)
        fatalError("Out of memory: property block of %d bytes", size);
    block->data = data;
    return block;
}

// Writes the entry's header and name; returns where its value goes.
u8* writeHeader(u8* at, int entrySize, u8 type, const char* name, int nameChars)
{
    at[0] = u8(entrySize);
    at[1] = u8(entrySize >> 8);
    at[2] = type;
    at[3] = u8(nameChars);
    std::memcpy(at + kEntryHeader, name, std::size_t(nameChars));
    return at + kEntryHeader + nameChars;
}

void writeValue(u8* value, const PropValue& v, int textChars)
{
    if (v.type == kPropBool) {
        value[0] = v.flag ? 1 : 0;
    } else if (v.type == kPropFloat) {
        u32 bits;
        std::memcpy(&bits, &v.number, 4);
        for (int i = 0; i < 4; ++i)
            value[i] = u8(bits >> (8 * i));
    } else {
        std::memcpy(value, v.text, std::size_t(textChars));
        value[textChars] = 0;
    }
}

f32 readFloat(const u8* value)
{
    const u32 bits = u32(value[0]) | u32(value[1]) << 8 | u32(value[2]) << 16 | u32(value[3]) << 24;
    f32 number;
    std::memcpy(&number, &bits, 4);
    return number;
}

// Must agree with what putEntry writes, since the result becomes the stride to the next entry. A
// number named "speed" takes 4 + 5 + 4 = 13 bytes; the text "red" named "color" in a table block
// takes 4 + 5 + 4 = 13 as well.
int entrySizeOf(const PropValue& v, bool fixedStrings)
{
    const int textChars = v.type == kPropString ? textLength(orEmpty(v.text), kPropTextMax) : 0;
    return kEntryHeader + nameLength(orEmpty(v.key)) + valueSize(v.type, textChars, fixedStrings);
}

// Appends into a block known to have room.
void putEntry(PropBlock& block, const PropValue& v, int entrySize)
{
    const char* key = orEmpty(v.key);
    // Entries fill the block from the front, so the used bytes, size minus free, are also the
    // offset of the next entry.
    u8* at = block.data + (block.size - block.free);
    u8* value = writeHeader(at, entrySize, v.type, key, nameLength(key));
    PropValue safe = v;
    safe.text = orEmpty(v.text);
    if (v.type == kPropString && block.fixedStrings)
        std::memset(value, 0, kPropFixedTextField);
    writeValue(value, safe, v.type == kPropString ? textLength(safe.text, kPropTextMax) : 0);
    block.count = u16(block.count + 1);
    block.free = u16(block.free - entrySize);
}

// A plain byte copy is enough because entries hold no pointers. The copy's next link stays null
// for the caller to set.
PropBlock* copyBlock(const PropBlock& source)
{
    PropBlock* block = newBlock(source.size, source.fixedStrings);
    std::memcpy(block->data, source.data, source.size);
    block->count = source.count;
    block->free = source.free;
    return block;
}

// The starting set counts as reached too, so a set offered as its own parent is caught. The chain
// walked must itself be free of loops.
bool chainReaches(const ZUvoGameObjectGenProps* from, const ZUvoGameObjectGenProps* target)
{
    for (; from; from = from->parent)
        if (from == target)
            return true;
    return false;
}

// Among sets with equal names the one registered first wins; null searches for the empty name.
ZUvoGameObjectGenProps* findIn(const std::vector<ZUvoGameObjectGenProps*>& sets, const char* name)
{
    name = orEmpty(name);
    for (ZUvoGameObjectGenProps* set : sets)
        if (std::strcmp(set->name.c_str(), name) == 0)
            return set;
    return nullptr;
}

} // namespace

ZUvoGameObjectGenProps::~ZUvoGameObjectGenProps()
{
    // Named sets live for the run; one that dies all the same leaves no dangling list entry.
    for (auto* sets : {&goPropsList(), &mkPropsList()})
        std::erase(*sets, this);
    freeBlocks();
}

const fw::RTTI& ZUvoGameObjectGenProps::classRecord()
{
    static const fw::RTTI record("ZUvoGameObjectGenProps", nullptr);
    return record;
}

void ZUvoGameObjectGenProps::freeBlocks()
{
    while (blocks) {
        PropBlock* next = blocks->next;
        delete[] blocks->data;
        delete blocks;
        blocks = next;
    }
}

// Returns the start of the entry, not its value. The type is part of the match, so a boolean and a
// number may share a name; kPropAny takes the first entry of that name.
u8* ZUvoGameObjectGenProps::findOwnEntry(const char* name, u8 type, const PropBlock** owner) const
{
    const std::size_t length = std::strlen(name);
    for (const PropBlock* block = blocks; block; block = block->next) {
        u8* at = block->data;
        for (int i = 0; i < block->count; ++i) {
            const u8 entryType = at[2];
            if ((type == kPropAny || entryType == type) && at[3] == length &&
                std::memcmp(at + kEntryHeader, name, length) == 0) {
                if (owner)
                    *owner = block;
                return at;
            }
            // The stored size leads to the next entry whatever the type, so the walk needs no
            // knowledge of value layouts.
            at += readU16(at);
        }
    }
    return nullptr;
}

const u8* ZUvoGameObjectGenProps::findEntry(const char* name, u8 type) const
{
    name = orEmpty(name);
    for (const ZUvoGameObjectGenProps* set = this; set; set = set->parent)
        if (const u8* entry = set->findOwnEntry(name, type, nullptr))
            return entry;
    return nullptr;
}

// The result points into the block itself: setting the same text again changes what it reads, and
// freeing the set's blocks leaves it invalid.
bool ZUvoGameObjectGenProps::getString(const char* name, const char*& out, const char* fallback) const
{
    const u8* entry = findEntry(name, kPropString);
    out = entry ? reinterpret_cast<const char*>(entry + kEntryHeader + entry[3]) : fallback;
    return entry != nullptr;
}

bool ZUvoGameObjectGenProps::getFloat(const char* name, f32& out, f32 fallback) const
{
    const u8* entry = findEntry(name, kPropFloat);
    out = entry ? readFloat(entry + kEntryHeader + entry[3]) : fallback;
    return entry != nullptr;
}

bool ZUvoGameObjectGenProps::getBool(const char* name, bool& out, bool fallback) const
{
    const u8* entry = findEntry(name, kPropBool);
    out = entry ? entry[kEntryHeader + entry[3]] != 0 : fallback;
    return entry != nullptr;
}

// Takes the first block with enough room. A table's blocks are filled exactly and have none, so
// the first value added to such a set opens a new block behind them.
PropBlock* ZUvoGameObjectGenProps::blockWithRoom(int entrySize)
{
    if (!blocks)
        blocks = newBlock(kPropFirstBlockSize, true);
    PropBlock* block = blocks;
    while (block->free < entrySize) {
        if (!block->next) {
            // An entry larger than the last block's size gets a block that holds it.
            const int size = block->size < entrySize ? entrySize : block->size;
            block->next = newBlock(size, true);
        }
        block = block->next;
    }
    return block;
}

// Looks only in this set, so setting a name that a parent holds adds an entry here that hides the
// parent's, and the parent stays unchanged.
bool ZUvoGameObjectGenProps::setValue(const PropValue& value)
{
    const PropBlock* owner = nullptr;
    if (u8* entry = findOwnEntry(orEmpty(value.key), value.type, &owner)) {
        if (!owner->fixedStrings)
            return false; // a script table's value stays as the table gave it
        u8* at = entry + kEntryHeader + entry[3];
        const char* text = orEmpty(value.text);
        // Clears the whole field first so that nothing of a longer old text remains behind a
        // shorter new one.
        if (value.type == kPropString)
            std::memset(at, 0, kPropFixedTextField);
        writeValue(at, value, value.type == kPropString ? textLength(text, kPropTextMax) : 0);
        return true;
    }
    const int entrySize = entrySizeOf(value, true);
    putEntry(*blockWithRoom(entrySize), value, entrySize);
    return true;
}

bool ZUvoGameObjectGenProps::setString(const char* name, const char* text, int length)
{
    text = orEmpty(text);
    const int chars = textLength(text, length < 0 ? 0 : length);
    // The text is copied out before anything is written, because it may be a pointer getString
    // returned for this very entry, whose field setValue clears.
    char cut[kPropTextMax + 1];
    std::memcpy(cut, text, std::size_t(chars));
    cut[chars] = 0;
    return setValue({name, kPropString, false, 0.0f, cut});
}

bool ZUvoGameObjectGenProps::setFloat(const char* name, f32 value)
{
    return setValue({name, kPropFloat, false, value, nullptr});
}

bool ZUvoGameObjectGenProps::setBool(const char* name, bool value)
{
    return setValue({name, kPropBool, value, 0.0f, nullptr});
}

// A refused candidate leaves the set without a parent; the previous one is not kept.
void ZUvoGameObjectGenProps::setParent(ZUvoGameObjectGenProps* candidate)
{
    // A parent whose chain comes back here would make every missed lookup loop for ever.
    parent = chainReaches(candidate, this) ? nullptr : candidate;
}

void ZUvoGameObjectGenProps::initFromEntries(const PropTable* table, ZUvoGameObjectGenProps* given,
                                             bool registerSet, bool markerSet)
{
    freeBlocks();
    parent = nullptr;
    noTable = table == nullptr;
    name.assign(table ? orEmpty(table->name) : "");
    parentName.assign(table ? orEmpty(table->goParent) : "");

    // A given parent takes precedence over the one the table names. A named parent that is not
    // registered yet leaves this null, and the loop below makes the link when that parent is
    // initialized.
    setParent(given ? given : parentName.empty() ? nullptr : findGoProps(parentName.c_str()));
    // Adopts the listed sets that name this one as their parent, replacing any parent they had.
    // The parent above must be set first, so that the chain test sees the whole chain and skips a
    // set that is already an ancestor.
    if (!name.empty() && !markerSet)
        for (ZUvoGameObjectGenProps* set : goPropsList())
            if (set != this && std::strcmp(set->parentName.c_str(), name.c_str()) == 0 &&
                !chainReaches(this, set))
                set->parent = this;

    if (!table)
        return;
    // Blocks sized exactly for the table; more than one only where the sizes pass the 16-bit
    // field's limit.
    PropBlock** tail = &blocks;
    std::size_t first = 0;
    while (first < table->entries.size()) {
        int total = 0;
        std::size_t end = first;
        // Packs entries in order until the next would not fit. With a limit of 100, sizes 60, 30
        // and 20 would give a block of 90 and then one of 20.
        for (; end < table->entries.size(); ++end) {
            const int size = entrySizeOf(table->entries[end], false);
            if (total + size > kPropBlockSizeMax)
                break;
            total += size;
        }
        *tail = newBlock(total, false);
        for (std::size_t i = first; i < end; ++i)
            putEntry(**tail, table->entries[i], entrySizeOf(table->entries[i], false));
        // Appending at the tail keeps the table's order, so of two entries with the same name and
        // type the earlier one is found.
        tail = &(*tail)->next;
        first = end;
    }
    if (registerSet)
        (markerSet ? mkPropsList() : goPropsList()).push_back(this);
}

// The caller owns the result. It carries the source's name but is entered in no list, so a search
// by name still finds the source.
ZUvoGameObjectGenProps* ZUvoGameObjectGenProps::copy(const ZUvoGameObjectGenProps& source,
                                                     ZUvoGameObjectGenProps* parent)
{
    auto* set = new (std::nothrow) ZUvoGameObjectGenProps;
    if (!set)
        fatalError("Out of memory: property set");
    set->noTable = source.noTable;
    set->name = source.name;
    set->parentName = source.parentName;
    set->setParent(parent);
    // The first block, and with it the blocks a large table filled after it.
    PropBlock** tail = &set->blocks;
    // A fixed-text block behind the first holds values set after the earlier blocks ran out of
    // room; the walk stops there, and those values are not copied.
    for (const PropBlock* block = source.blocks; block; block = block->next) {
        if (block != source.blocks && block->fixedStrings)
            break;
        *tail = copyBlock(*block);
        tail = &(*tail)->next;
    }
    return set;
}

ZUvoGameObjectGenProps* ZUvoGameObjectGenProps::findGoProps(const char* name)
{
    return findIn(goPropsList(), name);
}

ZUvoGameObjectGenProps* ZUvoGameObjectGenProps::findMkProps(const char* name)
{
    return findIn(mkPropsList(), name);
}

// The returned pointer survives later additions, since a growing vector moves only the owning
// pointers and not the sets. It ends with clearNamedSets.
ZUvoGameObjectGenProps* ZUvoGameObjectGenProps::keepScriptSet(std::unique_ptr<ZUvoGameObjectGenProps> set)
{
    scriptSets().push_back(std::move(set));
    return scriptSets().back().get();
}

// Sets owned elsewhere only lose their list entries here, while script sets are destroyed.
// Emptying the two lists first leaves the destructors nothing to search.
void ZUvoGameObjectGenProps::clearNamedSets()
{
    goPropsList().clear();
    mkPropsList().clear();
    scriptSets().clear();
}
