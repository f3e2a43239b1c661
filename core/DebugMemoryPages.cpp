/*
 * Builds the menu rows that show what each resource group holds, and draws the memory figures over
 * the game. Opening the usage page walks the groups; addFiles makes the rows and adds each file's
 * stats to its own row, its heading and its pool row. Those stats are kept in the rows, so the
 * figures stay as they were when the page was filled. Expandable rows drop and rebuild their
 * children on each expand call. A contents row instead looks its file up again each time it opens.
 */
#include "core/DebugMemoryPages.h"

#include "core/DebugOption.h"
#include "core/NameTable.h"
#include "core/ResourceManager.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kNothingLoaded = "Nothing loaded";

// Hands the item back so that a caller can add and colour it in one expression. The parent takes a
// reference, which keeps the item alive afterwards.
DebugMenuItem* addNamed(DebugMenuItem* parent, DebugMenuItem* item)
{
    DebugMenu::addItem(parent, item);
    return item;
}

// A text row whose format comes from a table; the table's formats are checked where they are made.
DebugMenuItem* addFormatted(DebugMenuItem* parent, const char* format, ...)
{
    auto* item = new DebugMenuItem;
    std::va_list args;
    va_start(args, format);
    item->label.formatV(format, args);
    va_end(args);
    DebugMenu::addItem(parent, item);
    return item;
}

void setColour(DebugMenuItem* item, s32 state)
{
    // Both fields are needed: rowState is the colour drawn now, and stateOverride is what
    // setHighlighted(false) restores. With rowState alone, the colour would be lost once the
    // selection had passed over the row.
    item->rowState = state;
    item->stateOverride = state;
}

// Sorts children from..end by label, without regard to case.
void sortRows(DebugMenuItem* item, std::size_t from)
{
    std::sort(item->children.begin() + std::ptrdiff_t(from), item->children.end(),
              [](DebugMenuItem* a, DebugMenuItem* b) {
                  return strcasecmp(a->label.c_str(), b->label.c_str()) < 0;
              });
}

// Member pointers to the main or the aux figures, so that one loop in expand can print both
// sections. The order of kSections is the order on screen.
struct Section {
    const char* typeFormat;
    const char* totalFormat;
    u32 ResourceTypeStats::*count;
    u32 ResourceTypeStats::*bytes;
    u32 ResourceStats::*totalCount;
    u32 ResourceStats::*totalBytes;
};
constexpr Section kSections[2] = {
    {" %.4s     %-6d    %-8d    main", " total    %-6d    %-8d    main", &ResourceTypeStats::mainCount,
     &ResourceTypeStats::mainBytes, &ResourceStats::mainCount, &ResourceStats::mainBytes},
    {" %.4s     %-6d    %-8d    aux", " total    %-6d    %-8d    aux", &ResourceTypeStats::auxCount,
     &ResourceTypeStats::auxBytes, &ResourceStats::auxCount, &ResourceStats::auxBytes},
};

int typeCount(const ResourceStats& stats)
{
    // Keeps the loops over stats.types within kResourceStatsTypes entries, however large the
    // stored count is.
    return int(std::min<u32>(stats.typeCount, kResourceStatsTypes));
}

const char* plural(u32 n)
{
    return n == 1 ? "" : "s";
}

int saturate(u64 bytes)
{
    // 3 GB, for example, is shown as 2147483647.
    return int(std::min<u64>(bytes, u64(INT32_MAX)));
}

bool isListedGroup(const ResourceGroup* group)
{
    const auto& groups = resourceGroups();
    // Only compares addresses and never follows the argument, so it can be asked about a group
    // that has since been destroyed.
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// One pass over a group's records: the pinned ones or the moveable ones.
void addFiles(DebugMenuItem* page, ResourceGroup* group, bool pinned, ResourceUsageEntry*& pool)
{
    // The heading is made at the first matching record, so a group without pinned files shows no
    // pinned heading. The pool row is passed by reference: whichever pass needs it first creates
    // it, and the other adds to the same row.
    ResourceUsageEntry* heading = nullptr;
    const ResourceStats none = {};
    for (const FileRecord& record : group->files) {
        if ((record.pinned != 0) != pinned)
            continue;
        if (!heading) {
            if (!pool) {
                char name[kDebugMenuLabelCapacity];
                // The pool's address, its low 32 bits on a 64-bit build.
                formatBounded(name, int(sizeof name), "Pool @ %x", unsigned(uintptr_t(group->pool)));
                pool = new ResourceUsageEntry(name, none);
                setColour(addNamed(page, pool), ROW_NAME);
            }
            heading = new ResourceUsageEntry(pinned ? "Pinned files" : "Moveable files", none);
            setColour(addNamed(page, heading), ROW_NAME);
        }
        ResourceStats stats = {};
        // A record without a file keeps zero stats, and its row then reads "nothing allocated".
        if (record.file)
            record.file->getStats(stats);
        // Adding usage also rebuilds the label, so both sums are right on screen after the last
        // record without a closing step.
        pool->addUsage(stats);
        heading->addUsage(stats);
        char name[kDebugMenuLabelCapacity];
        formatBounded(name, int(sizeof name), " %s", record.name.c_str());
        addNamed(page, new ResourceUsageEntry(name, stats));
        addNamed(page, new ResourceContentsEntry(group, record.name.c_str()));
    }
}

} // namespace

void MemoryUsagePage::populate()
{
    DebugMenu::addItem(this, new ResourceUsagePage);
    DebugMenu::addItem(this, makeActionEntry("Memory allocation report", nullptr));
}

void ResourceUsagePage::populate()
{
    const auto& groups = resourceGroups();
    if (groups.empty()) {
        DebugMenu::addText(this, "%s", kNothingLoaded);
        return;
    }
    for (ResourceGroup* group : groups) {
        // Starts at null for each group, giving every group with files a pool row of its own.
        // Pinned files come before moveable ones because of the order of the two calls.
        ResourceUsageEntry* pool = nullptr;
        addFiles(this, group, true, pool);
        addFiles(this, group, false, pool);
        if (group->files.empty())
            DebugMenu::addText(this, "%s", kNothingLoaded);
    }
}

ResourceUsageEntry::ResourceUsageEntry(const char* name, const ResourceStats& more)
{
    // The name must be set before addUsage, which builds the label from it.
    baseName.assign(name);
    onActivate = DebugMenuItem::toggleExpand;
    addUsage(more);
}

ResourceUsageEntry::~ResourceUsageEntry()
{
    releaseChildren();
}

void ResourceUsageEntry::addUsage(const ResourceStats& more)
{
    mergeResourceStats(stats, more);
    updateLabel();
}

void ResourceUsageEntry::updateLabel()
{
    FixedString<kDebugMenuLabelCapacity> text;
    text.format("%s:", baseName.c_str());
    char part[32];
    // Sizes are shifted down to whole kilobytes: 5000 bytes read as 4k, and 1023 bytes as 0k. The
    // tests use the bytes, so such a small amount still gets its part of the label.
    if (stats.totalBytes != 0) {
        formatBounded(part, int(sizeof part), " %dk main", int(stats.totalBytes >> 10));
        text.append(part);
    }
    if (stats.unused != 0) {
        formatBounded(part, int(sizeof part), " %dk aux", int(stats.unused >> 10));
        text.append(part);
    }
    if (stats.totalBytes == 0 && stats.unused == 0)
        text.append(" nothing allocated");
    setLabel(text.c_str());
}

bool ResourceUsageEntry::expand(bool open)
{
    // Old rows go first in both directions, so opening builds from the current stats. The result
    // becomes the row's expanded flag in toggleExpand.
    releaseChildren();
    if (!open)
        return false;
    if (stats.typeCount == 0) {
        DebugMenu::addText(this, "%s", kNothingLoaded);
        return true;
    }
    setColour(DebugMenu::addText(this, "Type     Count     Size(k)     Section"), ROW_NAME);
    for (const Section& section : kSections) {
        // Marks where this section's rows begin, so that the sort leaves the column titles and the
        // previous section in place.
        const std::size_t first = children.size();
        for (int i = 0; i < typeCount(stats); ++i) {
            const ResourceTypeStats& type = stats.types[i];
            if (type.*section.count == 0 && type.*section.bytes == 0)
                continue;
            // Points at the four bytes of the tag itself. No terminator follows them, which is why
            // the formats limit the text with %.4s.
            const char* tag = reinterpret_cast<const char*>(&type.tag);
            addFormatted(this, section.typeFormat, tag, int(type.*section.count),
                         int(type.*section.bytes >> 10));
        }
        // Sorted before the total is added, so the total stays the last row of its section.
        sortRows(this, first);
        if (stats.*section.totalCount != 0 || stats.*section.totalBytes != 0)
            setColour(addFormatted(this, section.totalFormat, int(stats.*section.totalCount),
                                   int(stats.*section.totalBytes >> 10)),
                      ROW_NAME);
    }
    const bool main = stats.mainCount != 0 || stats.mainBytes != 0;
    const bool aux = stats.auxCount != 0 || stats.auxBytes != 0;
    // Shown only when both sections have something, as it would otherwise repeat the single total.
    // The bytes are added in 64 bits and before the shift: 600 main and 600 aux bytes show as 1k
    // here, though each section shows 0k.
    if (main && aux)
        setColour(DebugMenu::addText(this, " total    %-6d    %-8d    both",
                                     int(stats.mainCount + stats.auxCount),
                                     int((u64(stats.mainBytes) + stats.auxBytes) >> 10)),
                  ROW_NAME);
    return true;
}

ResourceContentsEntry::ResourceContentsEntry(const ResourceGroup* group, const char* name) : group(group)
{
    fileName.assign(name);
    FixedString<274> text;
    text.format("  * %s contents", name);
    setLabel(text.c_str());
    onActivate = DebugMenuItem::toggleExpand;
}

ResourceContentsEntry::~ResourceContentsEntry()
{
    releaseChildren();
}

bool ResourceContentsEntry::expand(bool open)
{
    releaseChildren();
    if (!open)
        return false;
    const NameTable* directory = nullptr;
    // The group pointer is not owned, so it is looked for in the current list before findRecord
    // follows it. A missing group, record, file or directory leaves directory null and ends in the
    // same message.
    if (isListedGroup(group))
        if (FileRecord* record = const_cast<ResourceGroup*>(group)->findRecord(fileName.c_str());
            record && record->file)
            directory = record->file->directory();
    if (!directory || directory->count == 0) {
        DebugMenu::addText(this, "%s", kNothingLoaded);
        return true;
    }
    const NameTableEntry* entries = directory->entries();
    for (u32 i = 0; i < directory->count; ++i) {
        // A nameless entry still gets an empty row, which keeps the row count equal to the
        // directory's count.
        const char* name = entries[i].name.get();
        setColour(DebugMenu::addText(this, "%s", name ? name : ""), ROW_NAME);
    }
    return true;
}

void listResourceStatsByType(DebugMenuItem* entry, const ResourceStats& stats)
{
    // Existing children mean the list is open, so this call only closes it.
    if (!entry->children.empty()) {
        entry->releaseChildren();
        return;
    }
    for (int i = 0; i < typeCount(stats); ++i) {
        const ResourceTypeStats& type = stats.types[i];
        // One byte more than the tag, zeroed, so that the copy ends as a text for %s.
        char tag[5] = {};
        std::memcpy(tag, &type.tag, 4);
        const bool main = type.mainCount != 0 || type.mainBytes != 0;
        const bool aux = type.auxCount != 0 || type.auxBytes != 0;
        if (main) {
            DebugMenuItem* row =
                DebugMenu::addText(entry, "%s: %d resource%s, %d byte%s", tag, int(type.mainCount),
                                   plural(type.mainCount), int(type.mainBytes), plural(type.mainBytes));
            // With main figures present, the aux figures hang below that row; with aux alone they
            // take the row on entry itself.
            if (aux)
                DebugMenu::addText(row, "%d aux resource%s, %d byte%s", int(type.auxCount),
                                   plural(type.auxCount), int(type.auxBytes), plural(type.auxBytes));
        } else if (aux) {
            DebugMenu::addText(entry, "%s: %d aux resource%s, %d byte%s", tag, int(type.auxCount),
                               plural(type.auxCount), int(type.auxBytes), plural(type.auxBytes));
        } else {
            DebugMenu::addText(entry, "%s: nuthin'", tag);
        }
    }
}

void drawHeapOverlay(DebugMenuCanvas& canvas)
{
    const DebugOption* heap = findDebugOption("options/heap show stats");
    const DebugOption* luaHeap = findDebugOption("options/lua heap show stats");
    // An option that is not found counts as off.
    const bool showHeap = heap && heap->value != 0;
    const bool showLua = luaHeap && luaHeap->value != 0;
    // The switches are tested first, so begin is not called when there is nothing to draw, and end
    // below runs only after a begin that succeeded.
    if ((!showHeap && !showLua) || !canvas.begin())
        return;
    const os::MemoryStatus status = os::memoryStatus();
    // The figures are printed as ints: beyond 2 GB they stay at the largest one, not wrap negative.
    const int available = saturate(status.availableVirtual);
    // The min stops the unsigned subtraction from wrapping: a total of 100 with 120 available
    // gives 0.
    const int allocated =
        saturate(status.totalVirtual - std::min(status.availableVirtual, status.totalVirtual));
    const f32 white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    char text[64];
    struct Line {
        bool shown;
        const char* format;
        int value;
        f32 y;
    };
    // Each line has its own height, 15 units from the next, so both pairs can be shown together.
    const Line lines[] = {
        {showHeap, "Heap Bytes Free (%d)", available, -100.0f},
        {showHeap, "Heap Bytes Allocated (%d)", allocated, -115.0f},
        {showLua, "Lua Heap Bytes Free (%d)", available, -70.0f},
        {showLua, "Lua Heap Bytes Allocated (%d)", allocated, -85.0f},
    };
    for (const Line& line : lines) {
        if (!line.shown)
            continue;
        formatBounded(text, int(sizeof text), line.format, line.value);
        canvas.drawRow(text, -200.0f, line.y, 1.0f, white);
    }
    canvas.end();
}
