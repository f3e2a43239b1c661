// The developer menu's memory pages: per resource group, the pinned and moveable files with their
// data sizes, a per-type breakdown and the names inside each file; and the heap overlay that
// draws the process's virtual memory figures over the game.
#pragma once

#include "core/DebugMenuEntries.h"
#include "core/ResourceFile.h"

class ResourceGroup;
struct FileRecord;

// "Memory usage info...": "Resource usage..." and "Memory allocation report" while open.
class MemoryUsagePage : public DebugSubMenu {
public:
    MemoryUsagePage() : DebugSubMenu("Memory usage info...") {}
    void populate() override;
};

// "Resource usage...": every group's pool, pinned and moveable files, taken when it opens.
class ResourceUsagePage : public DebugSubMenu {
public:
    ResourceUsagePage() : DebugSubMenu("Resource usage...") {}
    void populate() override;
};

// A name and the sums of the stats added to it; opening it lists them by type.
class ResourceUsageEntry : public DebugMenuItem {
public:
    ResourceUsageEntry(const char* name, const ResourceStats& stats);
    ~ResourceUsageEntry() override;

    bool expand(bool open) override;
    void addUsage(const ResourceStats& more); // merged, and the label rebuilt

    FixedString<kDebugMenuLabelCapacity> baseName;
    ResourceStats stats = {};

private:
    void updateLabel();
};

// "  * name contents": opening it lists the names in the file's name directory. It keeps the
// group and the file's name, not the record, which a later load into the group can move; the
// record is looked up on each opening, and "Nothing loaded" shows when it or its data is gone.
class ResourceContentsEntry : public DebugMenuItem {
public:
    ResourceContentsEntry(const ResourceGroup* group, const char* fileName);
    ~ResourceContentsEntry() override;

    bool expand(bool open) override;

    const ResourceGroup* group; // not owned; checked against the manager's groups before use
    FixedString<260> fileName;
};

// The alternative listing of stats by type onto entry; a second call removes it.
void listResourceStatsByType(DebugMenuItem* entry, const ResourceStats& stats);

// "Heap Bytes Free (%d)" and its siblings in white, while "options/heap show stats" or
// "options/lua heap show stats" is on.
void drawHeapOverlay(DebugMenuCanvas& canvas);
