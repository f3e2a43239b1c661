// The resource manager: loaded resource files organised in groups, each group with its memory
// pool and its files in load order, and the one question the game asks about resources: where the
// resource of a given name and type lies. One group is the permanent group, whose set of files is
// maintained by name and changed by the manager's task over several ticks. Main thread only.
#pragma once

#include "core/ResourceType.h"
#include "core/String.h"
#include "core/Types.h"

#include <set>
#include <string>
#include <vector>

class ResourceFile;
class ResourcePool;

struct FileRecord {
    ResourceFile* file; // deleted by its own release
    FixedString<260> name;
    u8 pinned;     // data from the pool's pinned area; never dropped by setPermanentSet
    u8 searchable; // find looks into this file only when set
};

class ResourceGroup {
public:
    // Queues the file into the group's pool and records it; a missing file ends in state 1 and its
    // record stays. The same name may be loaded twice.
    ResourceFile* load(const char* name, bool pinned, bool wait);
    // Requests the release of every file's data (release mode of ReleaseHandle); when all are
    // released, releases the files, empties the records, compacts the pool and answers true.
    bool releaseFiles(int mode);
    // One file by name (without regard to case) or by object; false when it is not in the group or
    // its release is not finished yet.
    bool releaseFile(const char* name, int mode);
    bool releaseFileOf(const ResourceFile* file, int mode);
    // releaseFiles in the forcing mode, then the pool when the group owns it.
    void unloadAll();
    bool hasUnreleasedFiles() const;
    bool isBusy() const; // some file still loading

    void setSearchable(bool on); // the group and every record
    bool setFileSearchable(const char* name, bool on);
    FileRecord* findRecord(const char* name); // without regard to case; null when none
    FileRecord* findRecordOf(const ResourceFile* file);
    // Erases records first .. last - 1 (clamped to the records there are). With releaseData the
    // files' data is released first in that mode and nothing is erased unless all of it is; without,
    // the files stay loaded and become the caller's. False when the release did not finish.
    bool eraseRecords(size_t first, size_t last, bool releaseData, int mode);

    ResourcePool* pool = nullptr;
    std::vector<FileRecord> files;
    u8 searchable = 1;
    u8 ownsPool = 0;

private:
    bool releaseRecord(size_t index, int mode);
};

// A group over a new pool of that size and block count, appended to the group list.
ResourceGroup* createResourceGroup(u32 poolSize, u32 maxBlocks);
// A group over an existing pool, which it does not own.
ResourceGroup* createResourceGroupForPool(ResourcePool* pool);
void destroyResourceGroup(ResourceGroup* group);
// Groups in creation order.
const std::vector<ResourceGroup*>& resourceGroups();

bool groupHasUnreleasedFiles(const ResourceGroup* group);

namespace ResourceManager {

// The address of the resource's bytes, or null. Names compare without regard to case. With a
// group only that group is searched; without, every searchable group in creation order.
void* find(const char* name, ResourceTag tag, const ResourceGroup* group = nullptr);
// Whether data is the first byte of a loaded resource of that type, in any group that find
// searches: how a pointer that arrives from outside (a script's light userdata) is checked
// before it is used as a resource.
bool holds(const void* data, ResourceTag tag);
// With a group: some file of it is still loading. Without: the permanent release queue is not
// empty or some file of any group is still loading.
bool isBusy(const ResourceGroup* group = nullptr);

// Name directories searched before every group; nothing adds to them in the game.
void addPermanentDirectory(const void* directory);
void removePermanentDirectory(const void* directory);

} // namespace ResourceManager

// Makes the group permanent and its pool the default pool; null clears both.
void setPermanentGroup(ResourceGroup* group);
ResourceGroup* permanentGroup();
// Makes the permanent group hold exactly these names (its pinned files stay): dropped files are
// released and then the new ones loaded, by the manager's task over later ticks. With wait the
// process-wide scheduler is ticked until all of it is done.
void setPermanentSet(const std::set<std::string>& names, bool wait);
// The current permanent names plus this one, loaded before returning.
void addPermanentFile(const char* name);
// A pinned file into the permanent group; a name already there is fatal.
ResourceFile* loadPermanentFile(const char* name, bool wait);
// The releases and loads still to do for the permanent set; the manager task's work.
void processPermanentChanges();
