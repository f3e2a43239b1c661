/*
 * Assembles a resource file in memory from resources whose fields may refer to places in
 * themselves or in each other. ResourceData collects a resource's bytes along with a list of
 * references, and ResourceFileWriter keeps the resources in the order they were added, with their
 * indices as reference targets. build places the resources first and resolves the references
 * afterwards, since an address is known only once everything before it has been laid out. It emits
 * a header with a type table, a main section with a name directory, meta-data with fixup words,
 * and an optional stream; write saves the result.
 */
#include "tools/resbuild/ResourceFileWriter.h"

#include "core/Log.h"
#include "core/NameTable.h"
#include "core/ResourceImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace resbuild {

namespace {

// Works for any step but zero, not just powers of two: 33 with step 32 gives 64, and 64 stays 64.
u32 roundUp(u32 value, u32 step)
{
    return (value + step - 1) / step * step;
}

// Grows the buffer with zeros when the word lies past its end, which lets build both append and
// patch with one call. memcpy keeps the host's byte order and needs no alignment.
void put32(std::vector<u8>& bytes, u32 offset, u32 value)
{
    if (bytes.size() < offset + 4)
        bytes.resize(offset + 4);
    std::memcpy(bytes.data() + offset, &value, 4);
}

void padTo(std::vector<u8>& bytes, u32 size)
{
    if (bytes.size() < size)
        bytes.resize(size);
}

} // namespace

// Returns the offset where the bytes begin, for later use as a field or target. source must not
// point into this resource's own data, because the resize may move it. A count of 0 changes
// nothing and never touches source.
u32 ResourceData::append(const void* source, u32 count)
{
    const u32 offset = size();
    if (count == 0)
        return offset;
    data.resize(size_t(offset) + count);
    std::memcpy(data.data() + offset, source, count);
    return offset;
}

u32 ResourceData::appendZeros(u32 count)
{
    const u32 offset = size();
    data.resize(data.size() + count);
    return offset;
}

u32 ResourceData::appendU32(u32 value)
{
    return append(&value, 4);
}

u32 ResourceData::appendF32(f32 value)
{
    return append(&value, 4);
}

u32 ResourceData::appendString(const char* text)
{
    return append(text, u32(std::strlen(text)) + 1);
}

void ResourceData::alignTo(u32 alignment)
{
    data.resize(roundUp(size(), alignment));
}

void ResourceData::setU32(u32 offset, u32 value)
{
    if (offset + 4 > size())
        fatalError("resbuild: field at %u lies outside a resource of %u bytes", offset, size());
    std::memcpy(data.data() + offset, &value, 4);
}

// Reading past the end gives 0, unlike setU32, which treats it as fatal.
u32 ResourceData::u32At(u32 offset) const
{
    u32 value = 0;
    if (offset + 4 <= size())
        std::memcpy(&value, data.data() + offset, 4);
    return value;
}

// The stored distance counts from the field itself and wraps for targets that lie before it: field
// 12 with target 4 stores 0xFFFFFFF8, which is -8. The reference is recorded with resource -1,
// meaning this same resource, and listed decides whether build also emits a fixup word for it.
void ResourceData::setRelative(u32 field, u32 target, bool listed)
{
    setU32(field, target - field);
    refs.push_back({field, -1, target, false, listed, false});
}

void ResourceData::setRelativeTo(u32 field, int resource, u32 target)
{
    // A placeholder, since the distance to another resource depends on where build puts both of
    // them.
    setU32(field, 0);
    refs.push_back({field, resource, target, false, false, false});
}

// Records no reference, so build leaves the marker as it is. Calling this on a field that already
// has a reference would not remove it, and build would overwrite the marker.
void ResourceData::setNone(u32 field)
{
    setU32(field, u32(RelPtr<void>::kNone));
}

void ResourceData::setPointer(u32 field, u32 target)
{
    setPointerTo(field, -1, target);
}

// Pointer fields are always listed as fixups, because the loader has to add the section's address
// to them. A resource of -1 means this one.
void ResourceData::setPointerTo(u32 field, int resource, u32 target)
{
    if (field % 4 != 0)
        fatalError("resbuild: pointer field at %u is not aligned to 4 bytes", field);
    setU32(field, 0);
    refs.push_back({field, resource, target, true, true, false});
}

// The word goes into the fixup list exactly as given; build neither writes a field nor resolves a
// target for it.
void ResourceData::addRawFixup(u32 word)
{
    refs.push_back({word, -1, 0, false, true, true});
}

// Keeps one record per tag: a second call replaces version and alignment. These records take
// precedence over the registered types in typeTable.
void ResourceFileWriter::addType(ResourceTag tag, u32 version, u32 alignment)
{
    for (TypeRecord& type : types) {
        if (type.tag == tag) {
            type = {tag, version, alignment};
            return;
        }
    }
    types.push_back({tag, version, alignment});
}

// The returned index is what setRelativeTo and setPointerTo expect, so it must stay stable;
// resources are only ever appended.
int ResourceFileWriter::add(const char* name, ResourceTag tag, ResourceData data)
{
    resources.push_back({name, tag, std::move(data), true, true});
    return int(resources.size()) - 1;
}

int ResourceFileWriter::addUnnamed(ResourceTag tag, ResourceData data)
{
    resources.push_back({"", tag, std::move(data), false, true});
    return int(resources.size()) - 1;
}

// Adds a name that the directory lists with no data behind it. It takes up an index like the
// others but gets no bytes in the main section and no meta-data entry.
void ResourceFileWriter::addMissing(const char* name, ResourceTag tag)
{
    resources.push_back({name, tag, ResourceData(), true, false});
}

// Maps references to other resources through newIndex and skips the negative ones, which mean the
// resource itself. An index outside the table throws from at().
void ResourceData::renumberResources(const std::vector<int>& newIndex)
{
    for (Reference& ref : refs)
        if (ref.resource >= 0)
            ref.resource = newIndex.at(size_t(ref.resource));
}

bool ResourceFileWriter::holds(ResourceTag tag) const
{
    return std::any_of(resources.begin(), resources.end(), [&](const Resource& r) { return r.tag == tag; });
}

// Copies out the resources with the given tags plus everything they refer to, directly or through
// others. A reference can therefore never point at a dropped resource, whose newIndex is -1.
ResourceFileWriter ResourceFileWriter::only(const std::vector<ResourceTag>& tags) const
{
    std::vector<bool> kept(resources.size(), false);
    std::vector<size_t> pending;
    for (size_t i = 0; i < resources.size(); ++i)
        if (std::find(tags.begin(), tags.end(), resources[i].tag) != tags.end()) {
            kept[i] = true;
            pending.push_back(i);
        }
    while (!pending.empty()) {
        const size_t i = pending.back();
        pending.pop_back();
        for (const ResourceData::Reference& ref : resources[i].data.references())
            if (ref.resource >= 0 && !kept.at(size_t(ref.resource))) {
                kept[size_t(ref.resource)] = true;
                pending.push_back(size_t(ref.resource));
            }
    }
    ResourceFileWriter subset;
    subset.types = types;
    subset.architecture = architecture;
    std::vector<int> newIndex(resources.size(), -1);
    // Goes in index order, so kept resources retain their relative order. If 0 and 2 of three are
    // kept, newIndex is {0, -1, 1}, and a reference to 2 becomes one to 1.
    for (size_t i = 0; i < resources.size(); ++i)
        if (kept[i]) {
            newIndex[i] = int(subset.resources.size());
            subset.resources.push_back(resources[i]);
        }
    for (Resource& resource : subset.resources)
        resource.data.renumberResources(newIndex);
    return subset;
}

// One record for each tag, chosen in the order explicit addType, registered type, then version 0
// with alignment 4. Sorting by tag makes the table independent of the order in which resources
// were added.
std::vector<ResourceFileWriter::TypeRecord> ResourceFileWriter::typeTable() const
{
    std::vector<TypeRecord> table = types;
    for (const Resource& resource : resources) {
        auto known = std::find_if(table.begin(), table.end(),
                                  [&](const TypeRecord& t) { return t.tag == resource.tag; });
        if (known != table.end())
            continue;
        const ResourceType* registered = findResourceType(resource.tag);
        table.push_back(registered ? TypeRecord{resource.tag, registered->version, registered->alignment}
                                   : TypeRecord{resource.tag, 0, 4});
    }
    std::sort(table.begin(), table.end(),
              [](const TypeRecord& a, const TypeRecord& b) { return a.tag < b.tag; });
    return table;
}

std::vector<u8> ResourceFileWriter::build(ResourceFileLayout* layoutOut) const
{
    const std::vector<TypeRecord> table = typeTable();
    auto alignmentOf = [&](ResourceTag tag) {
        for (const TypeRecord& type : table) {
            // Never less than 4, even if the type asks for less; the file's type table still
            // stores the type's own value.
            if (type.tag == tag)
                return std::max<u32>(type.alignment, 4);
        }
        return 4u;
    };

    ResourceFileLayout layout;
    const u32 typeCount = u32(table.size());
    layout.headerAreaSize = kResourceHeaderSize + resourceTypeTableTail(typeCount);
    layout.mainOffset = roundUp(layout.headerAreaSize, 32);

    // Main section: the resources, each at its type's alignment, then the name directory.
    std::vector<u8> main;
    layout.resourceOffsets.assign(resources.size(), 0);
    for (size_t i = 0; i < resources.size(); ++i) {
        if (!resources[i].present)
            continue;
        // Alignment counts from the start of the main section, which itself begins at a multiple
        // of 32 in the file.
        padTo(main, roundUp(u32(main.size()), alignmentOf(resources[i].tag)));
        layout.resourceOffsets[i] = u32(main.size());
        const std::vector<u8>& bytes = resources[i].data.bytes();
        main.insert(main.end(), bytes.begin(), bytes.end());
    }

    std::vector<size_t> named;
    for (size_t i = 0; i < resources.size(); ++i) {
        if (resources[i].named)
            named.push_back(i);
    }
    // A stable sort keeps resources whose names compare equal in the order they were added.
    std::stable_sort(named.begin(), named.end(), [&](size_t a, size_t b) {
        return compareResourceNames(resources[a].name.c_str(), resources[b].name.c_str()) < 0;
    });
    padTo(main, roundUp(u32(main.size()), 4));
    layout.directoryOffset = u32(main.size());
    // The directory is a count, a relative offset to the entries, then 12 bytes per entry, with
    // the names behind them. The offset is measured from its own field, so it comes out as 4.
    const u32 entries = layout.directoryOffset + 8;
    put32(main, layout.directoryOffset, u32(named.size()));
    put32(main, layout.directoryOffset + 4, entries - (layout.directoryOffset + 4));
    padTo(main, entries + u32(named.size()) * 12);
    for (size_t k = 0; k < named.size(); ++k) {
        const Resource& resource = resources[named[k]];
        const u32 entry = entries + u32(k) * 12;
        const u32 name = u32(main.size());
        main.insert(main.end(), resource.name.begin(), resource.name.end());
        main.push_back(0);
        // Offsets are relative to the field that holds them. With three entries starting at 108,
        // the first name lies at 144 and entry 0 stores 36. Its resource field sits at 116, so a
        // resource at offset 0 is stored as -116 in wrapped form.
        put32(main, entry, name - entry);
        put32(main, entry + 4, resource.tag);
        put32(main, entry + 8,
              resource.present ? layout.resourceOffsets[named[k]] - (entry + 8) : u32(RelPtr<void>::kNone));
    }
    layout.mainSize = u32(main.size());

    // References, now that every resource has its place; pointer fields hold main-section offsets
    // until the loader adds the section's address.
    std::vector<std::vector<u32>> fixups(resources.size());
    for (size_t i = 0; i < resources.size(); ++i) {
        const u32 base = layout.resourceOffsets[i];
        for (const ResourceData::Reference& ref : resources[i].data.references()) {
            if (ref.raw) {
                fixups[i].push_back(ref.field);
                continue;
            }
            const u32 targetBase = ref.resource < 0 ? base : layout.resourceOffsets.at(size_t(ref.resource));
            const u32 field = base + ref.field;
            const u32 target = targetBase + ref.target;
            // For a resource at base 64 with field 4 and target 8 in itself, a pointer stores 72
            // and a relative field stores 72 - 68 = 4. This overwrites the placeholders left by
            // setRelativeTo and setPointerTo.
            put32(main, field, ref.pointer ? target : target - field);
            // Fixup words hold the field's offset within its resource, not within the section;
            // kFixupPointer marks those that are pointers.
            if (ref.listed)
                fixups[i].push_back(ref.pointer ? (kFixupPointer | ref.field) : ref.field);
        }
    }

    // Meta-data: {count, entries}, one entry per present resource, then the fixup words.
    std::vector<u8> meta;
    std::vector<size_t> present;
    for (size_t i = 0; i < resources.size(); ++i) {
        if (resources[i].present)
            present.push_back(i);
    }
    layout.metaEntriesOffset = 8;
    put32(meta, 0, u32(present.size()));
    put32(meta, 4, layout.metaEntriesOffset - 4);
    // Space for the 20-byte entries is reserved up front, so the fixup words appended in the loop
    // land behind them.
    padTo(meta, layout.metaEntriesOffset + u32(present.size()) * 20);
    for (size_t k = 0; k < present.size(); ++k) {
        const size_t i = present[k];
        const u32 entry = layout.metaEntriesOffset + u32(k) * 20;
        put32(meta, entry, resources[i].tag);
        put32(meta, entry + 4, layout.resourceOffsets[i]);
        put32(meta, entry + 8, resources[i].data.size());
        put32(meta, entry + 12, u32(fixups[i].size()));
        // Taken before this resource's words are appended, so it is where they will begin. With
        // two resources, entry 0 is at 8 and the words start at 48, so its field at 24 stores 24.
        const u32 words = u32(meta.size());
        put32(meta, entry + 16, fixups[i].empty() ? u32(RelPtr<void>::kNone) : words - (entry + 16));
        for (u32 word : fixups[i])
            put32(meta, u32(meta.size()), word);
    }
    layout.metaSize = u32(meta.size());

    layout.metaOffset = roundUp(layout.mainOffset + layout.mainSize, 32);
    u32 end = layout.metaOffset + layout.metaSize;
    if (!stream.empty()) {
        layout.streamOffset = roundUp(end, 32);
        end = layout.streamOffset + u32(stream.size());
    }
    layout.fileSize = end;

    // Starts zeroed, so header fields not set below and the gaps between the aligned sections hold
    // zeros.
    std::vector<u8> file(end, 0);
    put32(file, 0, kResourceMagic);
    file[6] = architecture;
    put32(file, 12, layout.mainOffset);
    put32(file, 16, layout.mainSize);
    put32(file, 20, layout.streamOffset);
    put32(file, 28, layout.directoryOffset);
    put32(file, 32, layout.metaOffset);
    put32(file, 36, layout.metaSize);
    put32(file, 52, typeCount);
    for (u32 t = 0; t < typeCount; ++t) {
        const u32 at = 56 + t * 8;
        put32(file, at, table[t].tag);
        // Version goes in the low half and alignment in the high half, each cut to 16 bits:
        // version 3 with alignment 16 gives 0x00100003.
        const u32 versionAndAlignment = (table[t].version & 0xFFFF) | (table[t].alignment & 0xFFFF) << 16;
        put32(file, at + 4, versionAndAlignment);
    }
    padTo(file, end);
    std::copy(main.begin(), main.end(), file.begin() + layout.mainOffset);
    std::copy(meta.begin(), meta.end(), file.begin() + layout.metaOffset);
    std::copy(stream.begin(), stream.end(), file.begin() + layout.streamOffset);
    if (layoutOut)
        *layoutOut = std::move(layout);
    return file;
}

// Builds the whole file in memory before opening the path. A false return can leave a partial file
// behind, and error may be null if the caller wants no message.
bool ResourceFileWriter::write(const std::string& path, std::string* error) const
{
    const std::vector<u8> bytes = build();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error)
            *error = "cannot create " + path;
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only at the close, so its result counts as part of the
    // write. The close runs even after a short write, which releases the handle either way.
    const bool closed = std::fclose(file) == 0;
    if (!(written && closed)) {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace resbuild
