// Resource files (".res"): each is loaded asynchronously through the disk layer into one data
// area, one file at a time in request order: header, type table checked against the registry,
// main section, meta-data, pointer fixups, then every load hook of a matching type is told of each
// resource. The resources are then used where they lie. The file layout and its checks are in
// core/ResourceImage.h. Main thread only.
#pragma once

#include "core/ResourceImage.h"
#include "core/String.h"
#include "core/Types.h"

#include <cstddef>

class PoolBlock;
class ReleaseHandle;
class ResourcePool;

// Counters of the resources of one file or of several merged; per-type entries sorted by tag.
struct ResourceTypeStats {
    ResourceTag tag;
    u32 mainCount;
    u32 mainBytes;
    u32 auxCount;
    u32 auxBytes;
};

constexpr int kResourceStatsTypes = 24;

struct ResourceStats {
    u32 totalBytes; // data area sizes
    u32 unused;     // left zero by the loader, summed by merging
    u32 mainCount;
    u32 mainBytes;
    u32 auxCount;
    u32 auxBytes;
    u32 typeCount; // entries in types, at most kResourceStatsTypes
    ResourceTypeStats types[kResourceStatsTypes];
};

// Adds every counter of from into into and merges the per-type entries by tag. Types beyond the
// 24 entries are counted in the totals only.
void mergeResourceStats(ResourceStats& into, const ResourceStats& from);

// The address of something inside a data area that a pool may move: the block's current address
// plus the offset, or the offset alone (an address) when there is no block.
struct RelocatableAddress {
    PoolBlock* block = nullptr;
    std::uintptr_t offset = 0;

    u8* get() const;
};

// Request flags of loadResourceFile.
constexpr u32 kLoadPinned = 1;   // the data area comes from the pool's pinned top area
constexpr u32 kLoadKeepOpen = 2; // the disk slot stays open for streamed reads

enum ResourceFileState : s32 {
    RESOURCE_FILE_LOADING = 0, // queued or loading
    RESOURCE_FILE_MISSING = 1, // could not be opened; holds no data
    RESOURCE_FILE_LOADED = 2,
};

class ResourceFile {
public:
    s32 state() const { return loadState; }
    const char* name() const { return fileName.c_str(); }
    // The name directory, or null unless the file is loaded and its data is not released.
    const NameTable* directory() const;
    ReleaseHandle* releaseHandle() const { return handle; } // null until the data area exists
    // Streamed read of a loaded file requested with kLoadKeepOpen: disk::read at the header's
    // stream offset + offset. The callback's ownership passes on.
    void read(u32 offset, void* destination, s32 size, class BoundCallback* callback);
    // Filled from the meta-data when the file is loaded, otherwise left zeroed.
    void getStats(ResourceStats& stats) const;
    // Unloads and deletes the file; the object must not be used afterwards. A file being loaded
    // is only marked: its load stops at the next step.
    void release();

    u32 dataSize() const { return areaSize; }
    // The size the meta-data gives the resource that starts at data; 0 when none does
    // or the file is not loaded.
    u32 resourceSize(const void* data) const;

    // Zero-filled from the process heap; exhaustion is fatal.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

private:
    friend ResourceFile* loadResourceFile(const char* name, u32 flags, bool wait, ResourcePool* pool);
    friend class ResourceLoader;

    ResourceFile(const char* name, u32 flags, ResourcePool* pool);
    ~ResourceFile();

    ResourceMetaEntries metaEntries() const;

    ResourceFile* queueNext = nullptr; // load queue
    ResourceFile* queuePrev = nullptr;
    FixedString<260> fileName;
    u8 pinned = 0;
    u8 keepOpen = 0;
    s32 loadState = RESOURCE_FILE_LOADING;
    ResourcePool* pool = nullptr;    // not owned; null for the low-address heap
    PoolBlock* block = nullptr;      // the moveable data area, null otherwise
    ReleaseHandle* handle = nullptr; // the block itself, or a handle of our own (ownHandle)
    u8 ownHandle = 0;
    u32 areaSize = 0;
    RelocatableAddress mainBase;
    RelocatableAddress directoryBase;
    RelocatableAddress metaBase;
    u32 metaSize = 0;
    u32 streamBase = 0;
    s32 diskSlot = -1;
    u64 fileSize = 0;
};

// Queues the file (flags: kLoadPinned, kLoadKeepOpen) and starts it when no load is active. A null
// pool means the default pool, and without one the low-address heap. With wait the process-wide
// scheduler is ticked until the file's state is no longer RESOURCE_FILE_LOADING.
ResourceFile* loadResourceFile(const char* name, u32 flags, bool wait, ResourcePool* pool);

// The name of the file whose load hooks are being told, for their messages; null otherwise.
const char* resourceFileBeingLoaded();

// On by default; "-ignoreversion" turns it off: known types are then not compared.
void setResourceVersionCheck(bool on);
bool resourceVersionCheck();

// Observers of one resource type, told of each resource of that type a file loads or unloads.
// Constructing a hook links it at the head of one global list.
class ResourceLoadHook {
public:
    explicit ResourceLoadHook(ResourceTag tag);
    virtual ~ResourceLoadHook();
    ResourceLoadHook(const ResourceLoadHook&) = delete;
    ResourceLoadHook& operator=(const ResourceLoadHook&) = delete;

    virtual void onLoad(void* data, u32 size);
    virtual void onUnload(void* data, u32 size);

    ResourceTag tag;
    ResourceLoadHook* next = nullptr; // newest first
};

// Ends the load of the file whose hooks are being told, through failResourceLoad naming it:
// "<what>: <reason>".
[[noreturn]] void refuseResourceBeingLoaded(const char* what, const char* reason);

// A hook that holds every resource of its type to a check as its file loads, for readers that use
// the resources in place without further checks: a resource the check finds fault with (it returns
// the reason, null for none) is refused through refuseResourceBeingLoaded.
class CheckedResourceLoadHook : public ResourceLoadHook {
public:
    using Check = const char* (*)(const void* data, u32 size);
    CheckedResourceLoadHook(ResourceTag tag, const char* what, Check check);

    void onLoad(void* data, u32 size) override;

private:
    const char* what;
    Check check;
};

void notifyLoadHooks(ResourceTag tag, void* data, u32 size);
void notifyUnloadHooks(ResourceTag tag, void* data, u32 size);

// The hooks' half of a load for an image that loadResourceImage made (tools, tests, fuzz targets):
// every resource of the image in meta-data order, with name as the file being loaded for the
// hooks' messages. told counts the resources whose hooks have all returned, so that a caller whose
// fatal-error hook jumps out of a hook can unload exactly those.
void notifyImageLoadHooks(const ResourceImage& image, const char* name, s32* told);
// The unload of the first count resources of the image, in the same order.
void notifyImageUnloadHooks(const ResourceImage& image, s32 count);
