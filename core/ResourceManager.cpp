/*
 * Keeps loaded resource files in groups and finds the bytes of a resource by name and type.
 * Lookups walk a group's records in load order and go through each loaded file's directory. The
 * group list, the permanent group and its queues live in one state object made on first use. A
 * change to the permanent set puts dropped files on a release queue and new names in a pending
 * set; processPermanentChanges drains the queue, compacts the default pool and then starts the
 * loads. While a release is unfinished, the manager's task calls it again.
 */
#include "core/ResourceManager.h"

#include "core/Log.h"
#include "core/NameTable.h"
#include "core/ReleaseHandle.h"
#include "core/ResourceFile.h"
#include "core/ResourcePool.h"
#include "core/Scheduler.h"

#include <algorithm>
#include <list>

namespace {

bool sameName(const char* a, const char* b)
{
    return compareResourceNames(a, b) == 0;
}

class ResourceManagerTask : public Task {
public:
    ResourceManagerTask() : Task(Scheduler::instance(), SCHED_FX) {}
    void run() override { processPermanentChanges(); }
};

// Everything the manager keeps between calls. Made on first use, after the process-wide
// scheduler, so at exit it goes first: every group is unloaded and freed then.
struct ManagerState {
    // Groups over another group's pool go before the group that owns it.
    ~ManagerState()
    {
        // unloadAll of a group that shares a pool compacts that pool, so it must run while the
        // owner's pool still exists. Order within both halves stays as it was.
        std::stable_partition(groups.begin(), groups.end(),
                              [](const ResourceGroup* g) { return !g->ownsPool; });
        for (ResourceGroup* group : groups) {
            group->unloadAll();
            delete group;
        }
        // The loop may have deleted the default pool along with its owner, so the global pointer
        // is cleared as well.
        setDefaultResourcePool(nullptr);
    }

    // Owning pointers: destroyResourceGroup or the destructor above deletes them. Their order
    // decides which group answers first in find.
    std::vector<ResourceGroup*> groups;
    // Not owned. A directory must stay in memory until it is removed from this list, since find
    // and holds read it on each call.
    std::vector<const void*> permanentDirectories;
    // Not a second owner: the group is deleted through the list above.
    ResourceGroup* permanent = nullptr;
    std::list<ResourceFile*> releaseQueue; // dropped from the permanent set, not yet released
    std::set<std::string> pendingNames;    // still to load into the permanent group
    ResourceManagerTask task;
};

ManagerState& state()
{
    static ManagerState manager;
    return manager;
}

// The group is made over the default pool without owning it. With no default pool its pool is
// null, and files loaded into it are given that null pool.
ResourceGroup* ensurePermanentGroup()
{
    if (!state().permanent)
        state().permanent = createResourceGroupForPool(defaultResourcePool());
    return state().permanent;
}

// Null when the name is missing, the entry has another tag or the entry carries no data, so
// callers simply go on to the next directory.
void* lookUp(const void* directory, const char* name, ResourceTag tag)
{
    const ResourceDirectoryEntry* entry = ResourceDirectory::find(directory, name);
    if (!entry || entry->tag != tag || entry->data.isNone())
        return nullptr;
    return entry->data.get();
}

// The first match in load order wins, so a resource in an earlier file hides one of the same name
// and type in a later file. Files still loading or failed are passed over, because their directory
// can't be relied on before the loaded state.
void* findInGroup(const ResourceGroup& group, const char* name, ResourceTag tag)
{
    if (!group.searchable)
        return nullptr;
    for (const FileRecord& record : group.files) {
        if (!record.searchable || record.file->state() != RESOURCE_FILE_LOADED)
            continue;
        if (const NameTable* directory = record.file->directory()) {
            if (void* data = lookUp(directory, name, tag))
                return data;
        }
    }
    return nullptr;
}

// Directories are searchable by name, not by address, hence the scan over the entries. Only the
// exact start address matches; a pointer into the middle of a resource answers false.
bool directoryHolds(const void* directory, const void* data, ResourceTag tag)
{
    const NameTable* table = static_cast<const NameTable*>(directory);
    const auto* entries = reinterpret_cast<const ResourceDirectoryEntry*>(table->entries());
    for (s32 i = 0; i < s32(table->count); ++i) {
        if (entries[i].tag == tag && !entries[i].data.isNone() && entries[i].data.get() == data)
            return true;
    }
    return false;
}

// A file without a release handle has no data to wait for and counts as released.
bool released(const ResourceFile* file)
{
    const ReleaseHandle* handle = file->releaseHandle();
    return !handle || handle->state == kReleased;
}

} // namespace

// The record is added whether or not loading has finished, so lookups must check the file's state.
// It takes over the group's current searchable flag.
ResourceFile* ResourceGroup::load(const char* name, bool pinned, bool wait)
{
    ResourceFile* file = loadResourceFile(name, pinned ? kLoadPinned : 0, wait, pool);
    FileRecord record{file, FixedString<260>(name), u8(pinned ? 1 : 0), searchable};
    files.push_back(record);
    return file;
}

bool ResourceGroup::releaseFiles(int mode)
{
    // Each file is asked even after one has refused, so the releases advance side by side. If one
    // is unfinished, the records stay as they are and the caller can repeat the call.
    bool all = true;
    for (const FileRecord& record : files) {
        if (ReleaseHandle* handle = record.file->releaseHandle()) {
            if (!handle->requestRelease(mode))
                all = false;
        }
    }
    if (!all)
        return false;
    // The records leave the group before the files are released, because release deletes the file
    // object and no record may still point to it.
    std::vector<FileRecord> leaving;
    leaving.swap(files);
    for (const FileRecord& record : leaving)
        record.file->release();
    if (pool)
        pool->compact();
    return true;
}

// Releases one file in two steps: first its data, then the record and the object. On false nothing
// has been erased and the call can be repeated. Unlike releaseFiles it does not compact the pool.
bool ResourceGroup::releaseRecord(size_t index, int mode)
{
    ResourceFile* file = files[index].file;
    if (ReleaseHandle* handle = file->releaseHandle()) {
        if (!handle->requestRelease(mode))
            return false;
    }
    files.erase(files.begin() + std::ptrdiff_t(index));
    file->release();
    return true;
}

bool ResourceGroup::eraseRecords(size_t first, size_t last, bool releaseData, int mode)
{
    // With 5 records, first 3 and last 10, last becomes 5 and records 3 and 4 go. An empty range
    // counts as success.
    last = std::min(last, files.size());
    if (first >= last)
        return true;
    if (releaseData) {
        bool allReleased = true;
        for (size_t i = first; i < last; ++i)
            if (ReleaseHandle* handle = files[i].file->releaseHandle())
                allReleased = handle->requestRelease(mode) && allReleased;
        if (!allReleased)
            return false;
        for (size_t i = first; i < last; ++i)
            files[i].file->release();
    }
    files.erase(files.begin() + std::ptrdiff_t(first), files.begin() + std::ptrdiff_t(last));
    return true;
}

bool ResourceGroup::releaseFile(const char* name, int mode)
{
    FileRecord* record = findRecord(name);
    // The record's distance from the start of the vector is its index.
    return record && releaseRecord(size_t(record - files.data()), mode);
}

bool ResourceGroup::releaseFileOf(const ResourceFile* file, int mode)
{
    FileRecord* record = findRecordOf(file);
    return record && releaseRecord(size_t(record - files.data()), mode);
}

void ResourceGroup::unloadAll()
{
    // The files go first because their data lies in the pool. Clearing pool and ownsPool
    // afterwards makes a second call harmless.
    releaseFiles(kReleaseForce);
    if (ownsPool)
        delete pool;
    pool = nullptr;
    ownsPool = 0;
    std::vector<FileRecord>().swap(files);
}

bool ResourceGroup::hasUnreleasedFiles() const
{
    return std::any_of(files.begin(), files.end(), [](const FileRecord& r) { return !released(r.file); });
}

bool ResourceGroup::isBusy() const
{
    return std::any_of(files.begin(), files.end(),
                       [](const FileRecord& r) { return r.file->state() == RESOURCE_FILE_LOADING; });
}

// Overwrites whatever setFileSearchable chose for single files.
void ResourceGroup::setSearchable(bool on)
{
    searchable = u8(on ? 1 : 0);
    for (FileRecord& record : files)
        record.searchable = searchable;
}

bool ResourceGroup::setFileSearchable(const char* name, bool on)
{
    FileRecord* record = findRecord(name);
    // Switching a file on has no effect on lookups while the group's own flag is off, since that
    // flag is tested first.
    if (record)
        record->searchable = u8(on ? 1 : 0);
    return record != nullptr;
}

// The first record wins when a name was loaded twice, and a null name finds none. The pointer is
// good until the files vector changes.
FileRecord* ResourceGroup::findRecord(const char* name)
{
    for (FileRecord& record : files) {
        if (name && sameName(record.name.c_str(), name))
            return &record;
    }
    return nullptr;
}

FileRecord* ResourceGroup::findRecordOf(const ResourceFile* file)
{
    for (FileRecord& record : files) {
        if (record.file == file)
            return &record;
    }
    return nullptr;
}

ResourceGroup* createResourceGroup(u32 poolSize, u32 maxBlocks)
{
    auto* group = new ResourceGroup;
    group->pool = createResourcePool(poolSize, maxBlocks);
    group->ownsPool = 1;
    group->files.reserve(maxBlocks);
    state().groups.push_back(group);
    return group;
}

ResourceGroup* createResourceGroupForPool(ResourcePool* pool)
{
    auto* group = new ResourceGroup;
    group->pool = pool;
    if (pool) {
        u32 capacity = 0;
        u32 records = 0;
        // Only the record count is used, to reserve room; the capacity is fetched because getStats
        // writes both.
        pool->getStats(&capacity, &records);
        group->files.reserve(records);
    }
    state().groups.push_back(group);
    return group;
}

// The group must leave the list before it is deleted, or the state's destructor would delete it
// again. If it is the permanent group, the default pool is cleared before unloadAll can delete
// that pool. Groups sharing a pool must be destroyed before its owner.
void destroyResourceGroup(ResourceGroup* group)
{
    std::vector<ResourceGroup*>& groups = state().groups;
    groups.erase(std::remove(groups.begin(), groups.end(), group), groups.end());
    if (state().permanent == group)
        setPermanentGroup(nullptr);
    group->unloadAll();
    delete group;
}

const std::vector<ResourceGroup*>& resourceGroups()
{
    return state().groups;
}

bool groupHasUnreleasedFiles(const ResourceGroup* group)
{
    return group->hasUnreleasedFiles();
}

void* ResourceManager::find(const char* name, ResourceTag tag, const ResourceGroup* group)
{
    if (!name || !*name)
        return nullptr;
    // These directories come first even when a group is given, so their entries hide those of the
    // group.
    for (const void* directory : state().permanentDirectories) {
        if (void* data = lookUp(directory, name, tag))
            return data;
    }
    if (group)
        return findInGroup(*group, name, tag);
    for (const ResourceGroup* each : state().groups) {
        if (void* data = findInGroup(*each, name, tag))
            return data;
    }
    return nullptr;
}

bool ResourceManager::holds(const void* data, ResourceTag tag)
{
    if (!data)
        return false;
    // Applies the same searchable and loaded tests as find, so data in a group or file that is
    // switched off answers false even though it is in memory.
    for (const void* directory : state().permanentDirectories) {
        if (directoryHolds(directory, data, tag))
            return true;
    }
    for (const ResourceGroup* group : state().groups) {
        if (!group->searchable)
            continue;
        for (const FileRecord& record : group->files) {
            if (!record.searchable || record.file->state() != RESOURCE_FILE_LOADED)
                continue;
            if (const NameTable* directory = record.file->directory();
                directory && directoryHolds(directory, data, tag))
                return true;
        }
    }
    return false;
}

bool ResourceManager::isBusy(const ResourceGroup* group)
{
    if (group)
        return group->isBusy();
    // Pending names need no test of their own: the call that empties the queue also starts their
    // loads.
    if (!state().releaseQueue.empty())
        return true;
    return std::any_of(state().groups.begin(), state().groups.end(),
                       [](const ResourceGroup* g) { return g->isBusy(); });
}

void ResourceManager::addPermanentDirectory(const void* directory)
{
    state().permanentDirectories.push_back(directory);
}

void ResourceManager::removePermanentDirectory(const void* directory)
{
    std::vector<const void*>& list = state().permanentDirectories;
    // Removes each copy if the directory was added more than once.
    list.erase(std::remove(list.begin(), list.end(), directory), list.end());
}

void setPermanentGroup(ResourceGroup* group)
{
    state().permanent = group;
    setDefaultResourcePool(group ? group->pool : nullptr);
}

ResourceGroup* permanentGroup()
{
    return state().permanent;
}

// Example: with unpinned files a and b in the group and the names {b, c}, a goes to the release
// queue, b stays and c becomes pending. A dropped file leaves the group at once, so lookups there
// stop finding it before its data is released.
void setPermanentSet(const std::set<std::string>& names, bool wait)
{
    ResourceGroup* group = ensurePermanentGroup();
    std::vector<FileRecord> kept;
    for (const FileRecord& record : group->files) {
        if (record.pinned || names.count(record.name.c_str()))
            kept.push_back(record);
        else
            state().releaseQueue.push_back(record.file);
    }
    // The swap must come before the next loop, because findRecord has to see the kept records
    // only.
    group->files.swap(kept);
    for (const std::string& name : names) {
        if (!group->findRecord(name.c_str()))
            state().pendingNames.insert(name);
    }
    processPermanentChanges();
    // isBusy without a group covers files loading in other groups too, so the wait can last longer
    // than the permanent set needs.
    while (wait && ResourceManager::isBusy())
        tickInstance();
}

void addPermanentFile(const char* name)
{
    std::set<std::string> names;
    // The current names are passed along because setPermanentSet drops unpinned files whose names
    // are not in the set.
    for (const FileRecord& record : ensurePermanentGroup()->files)
        names.insert(record.name.c_str());
    names.insert(name ? name : "");
    setPermanentSet(names, true);
}

ResourceFile* loadPermanentFile(const char* name, bool wait)
{
    ResourceGroup* group = ensurePermanentGroup();
    if (group->findRecord(name))
        fatalError("Can't permanently load a file that is already loaded: %s", name);
    return group->load(name, true, wait);
}

// Releases always finish before new permanent files are loaded, and the pool is compacted in
// between, so the new files are placed in one contiguous free area.
void processPermanentChanges()
{
    ManagerState& manager = state();
    for (auto it = manager.releaseQueue.begin(); it != manager.releaseQueue.end();) {
        ResourceFile* file = *it;
        ReleaseHandle* handle = file->releaseHandle();
        // A file whose state has reached kReleaseAgreed is not asked again; the loop just checks
        // on later calls whether it is done.
        if (handle && handle->state < kReleaseAgreed)
            handle->requestRelease(kReleaseFinishOnly);
        if (released(file)) {
            file->release();
            it = manager.releaseQueue.erase(it);
        } else {
            ++it;
        }
    }
    if (!manager.releaseQueue.empty()) {
        // Loading waits until the queue is empty. The isQueued test keeps the task from being
        // queued twice.
        if (!manager.task.isQueued())
            manager.task.scheduleNow();
        return;
    }
    if (manager.pendingNames.empty())
        return;
    if (ResourcePool* pool = defaultResourcePool())
        pool->compact();
    std::set<std::string> names;
    // Taking the names out first leaves the pending set empty, so a later call does not load them
    // again.
    names.swap(manager.pendingNames);
    for (const std::string& name : names)
        ensurePermanentGroup()->load(name.c_str(), false, false);
}
