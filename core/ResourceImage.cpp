#include "core/ResourceImage.h"

#include "core/Log.h"
#include "core/String.h"
#include "platform/os/LowArena.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

namespace {

// Names of the architecture codes a file may carry; only the second one loads here.
const char* const kArchitectureNames[kResourceArchitectureCount] = {"console A", "PC", "console B",
                                                                    "console C"};

constexpr u64 roundUp(u64 value, u64 step)
{
    return (value + step - 1) & ~(step - 1);
}

// Offsets inside the area, checked as 64-bit numbers so no sum can wrap.
bool rangeWithin(u64 offset, u64 size, u64 limit)
{
    return offset <= limit && size <= limit - offset;
}

u32 readU32(const u8* at)
{
    u32 value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

s32 readS32(const u8* at)
{
    return static_cast<s32>(readU32(at));
}

// The address a self-relative word at `field` names, as an offset from base (may be outside).
s64 relativeTarget(const u8* base, u64 field)
{
    return static_cast<s64>(field) + readS32(base + field);
}

struct AreaView {
    const u8* area;
    const ResourceFileHeader& header;
    const char* name;
    u64 mainSize;
    u64 metaBase;
    u64 metaSize;
};

void checkDirectory(const AreaView& view)
{
    const u64 offset = view.header.directoryOffset;
    if (offset % 4 != 0 || !rangeWithin(offset, sizeof(NameTable), view.mainSize))
        failResourceLoad(view.name, "the name directory (offset %u) lies outside the main section (%u bytes)",
                         view.header.directoryOffset, view.header.mainSize);
    const u8* mainEnd = view.area + view.mainSize;
    const auto* directory = reinterpret_cast<const NameTable*>(view.area + offset);
    if (const char* reason = checkNameTable(directory, view.area, mainEnd))
        failResourceLoad(view.name, "name directory: %s", reason);
    const auto* entries = reinterpret_cast<const ResourceDirectoryEntry*>(directory->entries());
    for (s32 i = 0; i < static_cast<s32>(directory->count); ++i) {
        const u64 field = reinterpret_cast<const u8*>(&entries[i].data) - view.area;
        if (entries[i].data.isNone())
            continue;
        const s64 target = relativeTarget(view.area, field);
        if (target < 0 || static_cast<u64>(target) > view.mainSize)
            failResourceLoad(view.name, "directory entry %d (\"%s\") refers outside the main section", i,
                             entries[i].name.get());
    }
}

void checkMetaEntries(const AreaView& view)
{
    if (view.metaSize == 0)
        return;
    if (view.metaSize < sizeof(ResourceMetaHeader))
        failResourceLoad(view.name, "the meta-data section (%u bytes) is too small for its header",
                         view.header.metaSize);
    const u8* meta = view.area + view.metaBase;
    const s32 count = readS32(meta);
    if (count < 0)
        failResourceLoad(view.name, "the meta-data entry count (%d) is negative", count);
    const s64 first = relativeTarget(meta, 4);
    if (count > 0 &&
        (first < 0 || first % 4 != 0 ||
         !rangeWithin(static_cast<u64>(first), u64(count) * sizeof(ResourceMetaEntry), view.metaSize)))
        failResourceLoad(view.name, "the %d meta-data entries lie outside the meta-data section", count);
    for (s32 i = 0; i < count; ++i) {
        const u64 at = static_cast<u64>(first) + u64(i) * sizeof(ResourceMetaEntry);
        const auto& entry = *reinterpret_cast<const ResourceMetaEntry*>(meta + at);
        if (!rangeWithin(entry.start(), entry.size, view.mainSize))
            failResourceLoad(view.name,
                             "resource %d ('%.4s', offset %u, %u bytes) lies outside the main section", i,
                             reinterpret_cast<const char*>(&entry.tag), entry.offset, entry.size);
        // Readers overlay their records' 32-bit fields on the data where it lies.
        if (entry.start() % 4 != 0)
            failResourceLoad(view.name, "resource %d ('%.4s', offset %u) does not start on a 4-byte boundary",
                             i, reinterpret_cast<const char*>(&entry.tag), entry.offset);
        if (entry.fixupCount < 0)
            failResourceLoad(view.name, "resource %d has a negative fixup count (%d)", i, entry.fixupCount);
        if (entry.fixupCount == 0)
            continue;
        const s64 fixups = relativeTarget(meta, at + offsetof(ResourceMetaEntry, fixups));
        if (fixups < 0 || fixups % 4 != 0 ||
            !rangeWithin(static_cast<u64>(fixups), u64(entry.fixupCount) * 4, view.metaSize))
            failResourceLoad(view.name, "the %d fixups of resource %d lie outside the meta-data section",
                             entry.fixupCount, i);
    }
}

// Every resource that find can hand out must be one the load hooks are shown, so that each reader
// can check its own layout: a directory entry with data names the start of a meta-data entry of
// the same tag.
void checkDirectoryAgainstMeta(const AreaView& view)
{
    // Kept between loads so that a fatal-error hook that jumps out of here leaks nothing.
    static std::vector<u64> starts;
    starts.clear();
    const ResourceMetaEntries meta = resourceMetaEntries(view.area, view.header);
    for (s32 i = 0; i < meta.count; ++i)
        starts.push_back(u64(meta.first[i].start()) << 32 | meta.first[i].tag);
    std::sort(starts.begin(), starts.end());
    const NameTable* directory = resourceDirectory(view.area, view.header);
    const auto* entries = reinterpret_cast<const ResourceDirectoryEntry*>(directory->entries());
    for (s32 i = 0; i < static_cast<s32>(directory->count); ++i) {
        const ResourceDirectoryEntry& entry = entries[i];
        if (entry.data.isNone())
            continue;
        const u64 start = u64(reinterpret_cast<const u8*>(entry.data.get()) - view.area);
        if (!std::binary_search(starts.begin(), starts.end(), start << 32 | entry.tag))
            failResourceLoad(view.name, "directory entry \"%s\" ('%.4s') names no resource of the meta-data",
                             entry.name.get(), reinterpret_cast<const char*>(&entry.tag));
    }
}

struct ResourceSpan {
    u64 begin;
    u64 end;
    s32 index; // of the meta-data entry
};

// The non-empty resources' byte ranges by ascending start; kept between loads so that a
// fatal-error hook that jumps out of a check leaks nothing.
const std::vector<ResourceSpan>& resourceSpans(const AreaView& view)
{
    static std::vector<ResourceSpan> spans;
    spans.clear();
    const ResourceMetaEntries meta = resourceMetaEntries(view.area, view.header);
    for (s32 i = 0; i < meta.count; ++i)
        if (meta.first[i].size > 0)
            spans.push_back({meta.first[i].start(), u64(meta.first[i].start()) + meta.first[i].size, i});
    std::sort(spans.begin(), spans.end(),
              [](const ResourceSpan& a, const ResourceSpan& b) { return a.begin < b.begin; });
    return spans;
}

// Readers write into their resources where they lie (texture slots, cached creators, user tags,
// clamped values), each after its own hook checked it, so each resource has bytes of its own: a
// write into one must not change another after its check.
void checkResourcesApart(const AreaView& view)
{
    const std::vector<ResourceSpan>& spans = resourceSpans(view);
    const ResourceMetaEntries meta = resourceMetaEntries(view.area, view.header);
    for (size_t k = 1; k < spans.size(); ++k)
        if (spans[k].begin < spans[k - 1].end)
            failResourceLoad(view.name, "resources %d ('%.4s') and %d ('%.4s') share bytes",
                             spans[k - 1].index,
                             reinterpret_cast<const char*>(&meta.first[spans[k - 1].index].tag),
                             spans[k].index, reinterpret_cast<const char*>(&meta.first[spans[k].index].tag));
}

// For the same reason no resource lies over the name directory or one of its names. Runs on
// resources already known to be apart.
void checkDirectoryApartFromResources(const AreaView& view)
{
    const std::vector<ResourceSpan>& spans = resourceSpans(view);
    auto overlaps = [&spans](u64 begin, u64 end) {
        const auto after = std::upper_bound(spans.begin(), spans.end(), begin,
                                            [](u64 at, const ResourceSpan& span) { return at < span.begin; });
        return (after != spans.begin() && std::prev(after)->end > begin) ||
               (after != spans.end() && after->begin < end);
    };
    const NameTable* directory = resourceDirectory(view.area, view.header);
    const u64 table = view.header.directoryOffset;
    const auto* entries = reinterpret_cast<const ResourceDirectoryEntry*>(directory->entries());
    const u64 first = reinterpret_cast<const u8*>(entries) - view.area;
    if (overlaps(table, table + sizeof(NameTable)) ||
        (directory->count > 0 && overlaps(first, first + u64(directory->count) * sizeof *entries)))
        failResourceLoad(view.name, "a resource overlaps the name directory");
    for (s32 i = 0; i < static_cast<s32>(directory->count); ++i) {
        const char* name = entries[i].name.get();
        const u64 at = reinterpret_cast<const u8*>(name) - view.area;
        if (overlaps(at, at + std::strlen(name) + 1))
            failResourceLoad(view.name, "a resource overlaps the name of directory entry %d", i);
    }
}

// One fixup word of a resource whose place in the main section was checked.
void applyFixup(u8* area, const ResourceMetaEntry& entry, u32 word, const char* name, u64 mainSize)
{
    const bool pointer = (word & kFixupPointer) != 0;
    const u32 target = word & kFixupAreaMask;
    if (target == FIXUP_EXTERNAL)
        fatalError("Can't handle extern fixups yet. (in \"%s\")", name);
    if (!pointer && target == FIXUP_AUXILIARY)
        fatalError("Can't handle relative fixups into the auxiliary section. (in \"%s\")", name);
    const u32 fieldOffset = word & kFixupOffsetMask;
    if (!rangeWithin(fieldOffset, 4, entry.size))
        failResourceLoad(name, "fixup 0x%08x lies outside its resource ('%.4s', %u bytes)", word,
                         reinterpret_cast<const char*>(&entry.tag), entry.size);
    u8* field = area + entry.start() + fieldOffset;
    const u32 value = readU32(field);
    if (!pointer) {
        // Relative references need no work; one that names something outside the main section
        // would be followed later, so it is refused here.
        const s64 referenced = static_cast<s64>(entry.start() + fieldOffset) + static_cast<s32>(value);
        if (static_cast<s32>(value) != RelPtr<void>::kNone &&
            (referenced < 0 || static_cast<u64>(referenced) > mainSize))
            failResourceLoad(name,
                             "relative reference at offset %u of '%.4s' refers outside the main section",
                             fieldOffset, reinterpret_cast<const char*>(&entry.tag));
        return;
    }
    // The auxiliary area has no base on this platform: its pointers keep their values.
    if (target == FIXUP_AUXILIARY)
        return;
    if (value > mainSize)
        failResourceLoad(name, "pointer at offset %u of '%.4s' refers outside the main section (%u)",
                         fieldOffset, reinterpret_cast<const char*>(&entry.tag), value);
    const u32 patched = value + static_cast<u32>(reinterpret_cast<std::uintptr_t>(area));
    std::memcpy(field, &patched, sizeof patched);
}

} // namespace

u32 resourceTypeTableTail(u32 typeCount)
{
    return static_cast<u32>((u64(typeCount) * 8 + 7) & ~u64(15));
}

void failResourceLoad(const char* name, const char* reasonFormat, ...)
{
    FixedString<600> reason;
    std::va_list args;
    va_start(args, reasonFormat);
    reason.formatV(reasonFormat, args);
    va_end(args);
    fatalError("load of \"%s\" failed: %s\n", name, reason.c_str());
}

void checkResourceHeader(const ResourceFileHeader& header, const char* name)
{
    if (header.magic != kResourceMagic)
        fatalError("Resource file \"%s\" appears to be corrupted", name);
    if (header.architecture >= kResourceArchitectureCount)
        fatalError("Resource file \"%s\" is for a bogus architecture (%d)", name, header.architecture);
    if (header.architecture != kResourceArchitecturePc)
        fatalError("Resource file \"%s\" is for the %s, but this is a %s", name,
                   kArchitectureNames[header.architecture], kArchitectureNames[kResourceArchitecturePc]);
    // The header area is read into a buffer of 4096 bytes, which holds at most 504 types.
    if (header.typeCount > kMaxResourceTypes)
        failResourceLoad(name, "too many resource types (%u; at most %u fit the header)", header.typeCount,
                         kMaxResourceTypes);
}

ResourceAreaLayout resourceAreaLayout(const ResourceFileHeader& header, const char* name)
{
    const u64 metaBase = roundUp(header.mainSize, 4);
    const u64 dataSize = metaBase + roundUp(header.metaSize, 32);
    if (dataSize > 0xFFFFFFE0u)
        failResourceLoad(name, "couldn't allocate data area");
    ResourceAreaLayout layout;
    layout.dataSize = static_cast<u32>(dataSize);
    layout.metaBase = static_cast<u32>(metaBase);
    // A rounded read never runs past the area, even when the meta-data section is empty.
    const u64 mainRead = roundUp(header.mainSize, 32);
    layout.mainReadSize = static_cast<u32>(mainRead < dataSize ? mainRead : dataSize);
    const u64 metaRead = roundUp(header.metaSize, 32);
    layout.metaReadSize = static_cast<u32>(metaRead < dataSize - metaBase ? metaRead : dataSize - metaBase);
    return layout;
}

void checkResourceSections(const ResourceFileHeader& header, u64 fileSize, const char* name)
{
    if (!rangeWithin(header.mainOffset, header.mainSize, fileSize))
        failResourceLoad(name, "premature EOF while reading resources");
    if (!rangeWithin(header.metaOffset, header.metaSize, fileSize))
        failResourceLoad(name, "premature EOF while reading meta data");
}

void checkResourceTypes(ResourceTypeRegistry& registry, const ResourceFileHeader& header, const char* name,
                        bool versionCheck)
{
    const ResourceTypeEntry* types = header.typeTable();
    for (u32 i = 0; i < header.typeCount; ++i) {
        const ResourceTypeEntry& entry = types[i];
        const ResourceType* known = registry.find(entry.tag);
        if (!known) {
            registry.add(entry.tag, entry.version, entry.alignment);
            continue;
        }
        if (!versionCheck)
            continue;
        const char* code = reinterpret_cast<const char*>(&entry.tag);
        if (known->version != entry.version)
            fatalError("Mismatched resource versions for '%.4s' in \"%s\": expected %d but found %d", code,
                       name, int(known->version), int(entry.version));
        if (known->alignment != entry.alignment)
            fatalError("Mismatched resource alignments for '%.4s' in \"%s\": expected %d but found %d", code,
                       name, int(known->alignment), int(entry.alignment));
    }
}

u32 resourceAreaAlignment(const ResourceFileHeader& header)
{
    u32 alignment = 4;
    const ResourceTypeEntry* types = header.typeTable();
    for (u32 i = 0; i < header.typeCount && i < kMaxResourceTypes; ++i) {
        const u32 wanted = types[i].alignment;
        // Only powers of two make sense as alignments; others are left to the type check.
        if (wanted > alignment && (wanted & (wanted - 1)) == 0)
            alignment = wanted;
    }
    return alignment;
}

void checkResourceArea(const u8* area, const ResourceFileHeader& header, const char* name)
{
    const AreaView view{area, header, name, header.mainSize, roundUp(header.mainSize, 4), header.metaSize};
    checkDirectory(view);
    checkMetaEntries(view);
    checkResourcesApart(view);
    checkDirectoryAgainstMeta(view);
}

void applyResourceFixups(u8* area, const ResourceFileHeader& header, const char* name)
{
    const ResourceMetaEntries meta = resourceMetaEntries(area, header);
    for (s32 i = 0; i < meta.count; ++i) {
        const ResourceMetaEntry& entry = meta.first[i];
        if (entry.fixupCount <= 0)
            continue;
        if (entry.auxiliary())
            fatalError("Can't resolve fixups in the auxilary resource section. (in \"%s\")", name);
        const u32* words = entry.fixups.get();
        for (s32 k = 0; k < entry.fixupCount; ++k)
            applyFixup(area, entry, words[k], name, header.mainSize);
    }
    // A resource whose range covers the name directory can have a fixup rewrite one of its
    // entries, so the directory is checked again as the fixups left it; and since the engine also
    // writes into records later, no resource may lie over it at all.
    const AreaView view{area, header, name, header.mainSize, roundUp(header.mainSize, 4), header.metaSize};
    checkDirectory(view);
    checkDirectoryApartFromResources(view);
}

ResourceMetaEntries resourceMetaEntries(const u8* area, const ResourceFileHeader& header)
{
    if (header.metaSize == 0)
        return {nullptr, 0};
    const auto* meta = reinterpret_cast<const ResourceMetaHeader*>(area + roundUp(header.mainSize, 4));
    return {meta->count > 0 ? meta->entries.get() : nullptr, meta->count};
}

const NameTable* resourceDirectory(const u8* area, const ResourceFileHeader& header)
{
    return reinterpret_cast<const NameTable*>(area + header.directoryOffset);
}

namespace {

// What a read of count bytes at offset transfers from a file of fileSize bytes.
u64 readFromImage(u8* destination, const u8* file, u64 fileSize, u64 offset, u64 count)
{
    if (offset >= fileSize)
        return 0;
    const u64 available = fileSize - offset < count ? fileSize - offset : count;
    std::memcpy(destination, file + offset, available);
    return available;
}

} // namespace

void ResourceImage::release()
{
    os::lowFree(area);
    area = nullptr;
}

void loadResourceImage(ResourceImage& image, const u8* file, u64 fileSize, const char* name,
                       ResourceTypeRegistry& registry, bool versionCheck)
{
    std::memset(image.headerArea, 0, sizeof image.headerArea);
    if (readFromImage(image.headerArea, file, fileSize, 0, kResourceHeaderSize) != kResourceHeaderSize)
        failResourceLoad(name, "premature EOF while reading header");
    const ResourceFileHeader& header = image.header();
    checkResourceHeader(header, name);
    const u32 tail = resourceTypeTableTail(header.typeCount);
    if (readFromImage(image.headerArea + kResourceHeaderSize, file, fileSize, kResourceHeaderSize, tail) !=
        tail)
        failResourceLoad(name, "premature EOF while reading header");
    checkResourceSections(header, fileSize, name);
    image.layout = resourceAreaLayout(header, name);
    image.area = static_cast<u8*>(os::lowAlloc(image.layout.dataSize, resourceAreaAlignment(header)));
    if (!image.area)
        failResourceLoad(name, "couldn't allocate data area");
    if (readFromImage(image.area, file, fileSize, header.mainOffset, image.layout.mainReadSize) <
        header.mainSize)
        failResourceLoad(name, "premature EOF while reading resources");
    if (readFromImage(image.area + image.layout.metaBase, file, fileSize, header.metaOffset,
                      image.layout.metaReadSize) < header.metaSize)
        failResourceLoad(name, "premature EOF while reading meta data");
    checkResourceArea(image.area, header, name);
    checkResourceTypes(registry, header, name, versionCheck);
    applyResourceFixups(image.area, header, name);
}
