/*
 * Lays named, typed entries out as one resource whose tables, records and names reach each other
 * by relative offsets. The manifest reader, the animation list and the level list build the same
 * entry descriptions and hand them to one writer, which sorts them, reserves the entry table and
 * then appends names and items. Tables are reserved whole before their contents, so the offsets
 * are filled in afterwards at the positions the append calls return.
 */
#include "tools/resbuild/ListResourceWriter.h"

#include "tools/resbuild/ManifestFields.h"

#include <algorithm>
#include <cstring>

namespace resbuild {

namespace {

constexpr u32 kEntrySize = 12;
constexpr ResourceTag kBodyTag = makeResourceTag("body");
constexpr ResourceTag kAnimationTag = makeResourceTag("banm");
constexpr ResourceTag kLevelTag = makeResourceTag("levl");

// The start is taken before the padding, so callers get the text's own offset while whatever is
// appended next begins on a word boundary.
u32 appendText(ResourceData& out, const std::string& text)
{
    const u32 at = out.appendString(text.c_str());
    out.alignTo(4);
    return at;
}

// The item (file reference, record table) of one entry, then its records and their names.
u32 appendItem(ResourceData& out, const ListEntryDescription& entry)
{
    // Item words: file name offset at 0, record count at 4, slot table offset at 8. An item at 100
    // with two records has its slots at 112 and 116 and its first record at 120.
    const u32 item = out.appendZeros(12);
    const u32 count = u32(entry.records.size());
    out.setU32(item + 4, count);
    const u32 slots = out.appendZeros(count * 4);
    out.setRelative(item + 8, slots);
    for (u32 i = 0; i < count; ++i) {
        const u32 record = out.appendZeros(12);
        out.setRelative(slots + i * 4, record);
        out.setU32(record + 8, entry.records[i].key);
        out.setRelative(record, appendText(out, entry.records[i].name));
    }
    if (entry.file.empty())
        out.setNone(item);
    else
        out.setRelative(item, appendText(out, entry.file));
    return item;
}

// Short codes are filled with spaces and long ones cut to four characters. An empty code becomes
// four spaces, a tag like any other, so a caller must notice an empty type itself.
ResourceTag tagOf(const std::string& code)
{
    char padded[4] = {' ', ' ', ' ', ' '};
    std::memcpy(padded, code.data(), std::min<size_t>(code.size(), 4));
    return makeResourceTag(padded);
}

} // namespace

ResourceData writeListResource(std::vector<ListEntryDescription> entries)
{
    // Byte order puts "B" before "a". Entries of equal names keep their given order; only the
    // manifest path refuses them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ListEntryDescription& a, const ListEntryDescription& b) {
                         return std::strcmp(a.name.c_str(), b.name.c_str()) < 0; // unsigned bytes
                     });
    ResourceData out;
    // The header takes 16 bytes: two zero words, the count at 8 and the table offset at 12. With
    // two entries the table fills 16 to 39 and the first name starts at 40.
    out.appendZeros(8);
    out.appendU32(u32(entries.size()));
    const u32 offsetField = out.appendU32(0);
    const u32 first = out.appendZeros(u32(entries.size()) * kEntrySize);
    out.setRelative(offsetField, first);
    for (size_t i = 0; i < entries.size(); ++i) {
        const u32 entry = first + u32(i) * kEntrySize;
        out.setRelative(entry, appendText(out, entries[i].name));
        out.setU32(entry + 8, entries[i].type);
        if (entries[i].file.empty() && entries[i].records.empty())
            out.setNone(entry + 4);
        else
            out.setRelative(entry + 4, appendItem(out, entries[i]));
    }
    return out;
}

ResourceData writeAnimList(const std::vector<AnimListBody>& bodies)
{
    std::vector<ListEntryDescription> entries;
    for (const AnimListBody& body : bodies) {
        ListEntryDescription entry{body.name, kBodyTag, body.file, {}};
        for (const std::string& clip : body.animations)
            entry.records.push_back({clip, kAnimationTag});
        entries.push_back(std::move(entry));
    }
    return writeListResource(std::move(entries));
}

ResourceData writeLevelList(const std::vector<std::string>& names)
{
    std::vector<ListEntryDescription> entries;
    for (const std::string& name : names)
        entries.push_back({name, kLevelTag, {}, {}});
    return writeListResource(std::move(entries));
}

bool writeListEntry(lua_State* L, int entry, const std::string&, ResourceData& out, std::string& error)
{
    std::vector<ListEntryDescription> entries;
    bool untyped = false;
    manifest::forEachItem(L, entry, "entries", [&](int item) {
        const std::string type = manifest::stringField(L, item, "type");
        // Noted while the string is at hand, since the tag made from an empty type no longer shows
        // it. One such entry refuses the whole list.
        untyped = untyped || type.empty();
        ListEntryDescription read{
            manifest::stringField(L, item, "name"), tagOf(type), manifest::stringField(L, item, "file"), {}};
        for (const std::string& clip : manifest::stringList(L, item, "animations"))
            read.records.push_back({clip, kAnimationTag});
        manifest::forEachItem(L, item, "records", [&](int record) {
            read.records.push_back(
                {manifest::stringField(L, record, "name"), tagOf(manifest::stringField(L, record, "key"))});
        });
        entries.push_back(std::move(read));
    });
    for (const ListEntryDescription& read : entries) {
        if (read.name.empty() || untyped) {
            error = "every list entry needs a `name` and a `type`";
            return false;
        }
        for (const ListRecordDescription& record : read.records) {
            if (record.name.empty()) {
                error = "a record of \"" + read.name + "\" has no name";
                return false;
            }
        }
        // The count includes the entry itself, so more than one means a second entry of that name.
        const auto same = [&](const ListEntryDescription& other) { return other.name == read.name; };
        if (std::count_if(entries.begin(), entries.end(), same) > 1) {
            error = "two list entries are named \"" + read.name + "\"";
            return false;
        }
    }
    out = writeListResource(std::move(entries));
    return true;
}

} // namespace resbuild
