// The table of the per-type fuzz targets: for each resource type whose load hook the game
// registers, what a target sets up once, what the engine first does with a record of that type
// that loaded, and what it takes down after each input. tools/fuzz/ResourceTypeFuzz.cpp is the one
// driver, compiled once per entry (see tools/CMakeLists.txt).
#pragma once

#include "core/ResourceType.h"
#include "core/Types.h"

#include <vector>

struct DataTable;

struct ResourceFuzzTarget {
    const char* name; // the target's name: ResourceType_<name>_fuzz
    ResourceTag tag;
    std::vector<ResourceTag> foundByName;                // types its records look up, kept in its seeds
    void (*start)();                                     // once, before the first input; may be null
    void (*use)(const char* name, void* data, u32 size); // each named record of the tag that loaded
    void (*reset)();                                     // after each input that loaded; may be null
};

// Null when no entry has that name.
const ResourceFuzzTarget* findResourceFuzzTarget(const char* name);
const std::vector<ResourceFuzzTarget>& resourceFuzzTargets();

// Every cell of the table through the accessors its readers use; shared with the container's target.
void readDataTable(const DataTable& table);

// Loads the chunk of the 'lua!' resource of that name as the game's script loader does, into a
// state of its own, without running it (tools/fuzz/ScriptChunkFuzzScript.cpp).
void loadScriptChunkForFuzz(const char* name);
