// Writes 'minf' list resources: the animation list "animlist" ('body' entries, each with the file
// that holds the body and its clips as 'banm' records) and the level list "levellist" ('levl'
// entries, names only), in the layout core/ListResource.h gives, the entries sorted for the
// name search. Manifest entries:
//   { name = "animlist", type = "minf", entries = {
//       { name = "characters/brolk/body", type = "body", file = "characters/brolk.res",
//         animations = { "characters/brolk/walk", "characters/brolk/idle" } } } }
//   { name = "levellist", type = "minf", entries = {
//       { name = "levels/sample", type = "levl" }, { name = "movies/scenes/intro", type = "levl" } } }
// An entry may also list records of other keys: records = { { name = "...", key = "xxxx" } }, after
// its animations. Two entries of one name are refused.
#pragma once

#include "tools/resbuild/ResourceFileWriter.h"

#include <string>
#include <vector>

struct lua_State;

namespace resbuild {

struct ListRecordDescription {
    std::string name;
    ResourceTag key;
};

struct ListEntryDescription {
    std::string name;
    ResourceTag type;
    std::string file; // empty: none
    std::vector<ListRecordDescription> records;
};

// An entry with neither a file nor records gets no item. Entries in any order: they are sorted.
ResourceData writeListResource(std::vector<ListEntryDescription> entries);

// The entries of an animation list: each body with the file that holds it and its clips.
struct AnimListBody {
    std::string name;
    std::string file;
    std::vector<std::string> animations;
};
ResourceData writeAnimList(const std::vector<AnimListBody>& bodies);
// A level list: 'levl' entries of these names.
ResourceData writeLevelList(const std::vector<std::string>& names);

// The manifest's writer of "minf" entries.
bool writeListEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                    std::string& error);

} // namespace resbuild
