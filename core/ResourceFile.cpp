/*
 * Loads resource files one at a time through a chain of disk callbacks, holds their data areas and
 * tells registered hooks about the resources in them. loadResourceFile queues a file;
 * ResourceLoader opens it, reads header, type table, main data and meta data in that order, then
 * checks and fixes up the data, runs the hooks and marks the file loaded. The steps share one
 * header area and the loader's static state, so the next load starts only after currentLoad is
 * cleared. The hooks also serve resource images, which are announced through separate functions.
 */
#include "core/ResourceFile.h"

#include "core/Disk.h"
#include "core/Log.h"
#include "core/Memory.h"
#include "core/ReleaseHandle.h"
#include "core/ResourcePool.h"
#include "core/Scheduler.h"
#include "platform/os/LowArena.h"

#include <algorithm>
#include <cstring>

namespace {

ResourceLoadHook* hookList = nullptr;   // constant-initialised: hooks may be built by any static initialiser
const char* imageBeingLoaded = nullptr; // the name of the image whose hooks are being told

// Inserts or finds the per-type entry of tag; null when the record is full and tag is not in it.
ResourceTypeStats* typeEntry(ResourceStats& stats, ResourceTag tag)
{
    ResourceTypeStats* begin = stats.types;
    ResourceTypeStats* end = stats.types + stats.typeCount;
    // The entries stay sorted by tag, so this finds either the entry or the place to insert it.
    // With tags 10 and 30, looking for 20 yields the entry of 30, which the move below shifts up
    // by one.
    ResourceTypeStats* at = std::lower_bound(
        begin, end, tag, [](const ResourceTypeStats& e, ResourceTag t) { return e.tag < t; });
    if (at != end && at->tag == tag)
        return at;
    if (stats.typeCount >= u32(kResourceStatsTypes))
        return nullptr;
    std::memmove(at + 1, at, size_t(end - at) * sizeof(ResourceTypeStats));
    *at = ResourceTypeStats{tag, 0, 0, 0, 0};
    ++stats.typeCount;
    return at;
}

void addTypeCounts(ResourceStats& stats, const ResourceTypeStats& counts)
{
    // When the table is full, counts of a new type are dropped here; the overall totals are kept
    // by the callers and still include them.
    if (ResourceTypeStats* entry = typeEntry(stats, counts.tag)) {
        entry->mainCount += counts.mainCount;
        entry->mainBytes += counts.mainBytes;
        entry->auxCount += counts.auxCount;
        entry->auxBytes += counts.auxBytes;
    }
}

} // namespace

// The load queue and the chain of steps by which one file at a time is loaded. Every step after
// the open runs from a LoadStepCallback, which aborts the load instead when the file was released
// meanwhile.
class ResourceLoader {
public:
    using Step = void (*)(ResourceFile& file, s32 result);

    // Carries one step of the chain to the disk's completion call and deletes itself afterwards.
    // The cancel flag is checked before the step, so a step never runs on a file whose release was
    // requested while its disk request was under way.
    class LoadStepCallback : public BoundCallback {
    public:
        LoadStepCallback(ResourceFile* file, Step step) : file(file), step(step) {}
        void invoke(s32 value) override
        {
            if (cancelRequested) {
                // Cleared before the abort, because abort starts the next queued file, which must
                // not inherit the request.
                cancelRequested = false;
                abort(*file);
            } else {
                step(*file, value);
            }
            delete this;
        }

    private:
        ResourceFile* file;
        Step step;
    };

    class FileSizeCallback : public BoundCallback {
    public:
        explicit FileSizeCallback(ResourceFile* file) : file(file) {}
        void invoke(s32 value) override
        {
            // The callback value is signed; going through u32 keeps a size of 2 GB or more from
            // being sign-extended into a huge 64-bit number.
            file->fileSize = u64(u32(value));
            delete this;
        }

    private:
        ResourceFile* file;
    };

    // Deletes the file once its slot is closed.
    class DeleteCallback : public BoundCallback {
    public:
        explicit DeleteCallback(ResourceFile* file) : file(file) {}
        void invoke(s32) override
        {
            delete file;
            delete this;
        }

    private:
        ResourceFile* file;
    };

    // Appends at the tail, so files load in the order they were requested, and starts the load at
    // once when none is in progress.
    static void enqueue(ResourceFile* file)
    {
        file->queuePrev = queueTail;
        file->queueNext = nullptr;
        (queueTail ? queueTail->queueNext : queueHead) = file;
        queueTail = file;
        startNext();
    }

    static void unlink(ResourceFile* file)
    {
        // A file without a predecessor that is not the head is in no queue. The destructor calls
        // this for every file, and without the test such a file would overwrite the head and tail
        // with its null links.
        if (!file->queuePrev && queueHead != file)
            return;
        (file->queuePrev ? file->queuePrev->queueNext : queueHead) = file->queueNext;
        (file->queueNext ? file->queueNext->queuePrev : queueTail) = file->queuePrev;
        file->queueNext = nullptr;
        file->queuePrev = nullptr;
    }

    static void startNext()
    {
        // Does nothing while a load is in progress; finish and abort call it again once they have
        // cleared currentLoad.
        if (currentLoad || !queueHead)
            return;
        ResourceFile* file = queueHead;
        // The file leaves the queue before it becomes the current load, so release() can tell a
        // waiting file, which it deletes directly, from one with a disk request under way.
        unlink(file);
        currentLoad = file;
        disk::open(file->name(), new LoadStepCallback(file, onOpened));
    }

    static void abort(ResourceFile& file)
    {
        currentLoad = nullptr;
        if (file.diskSlot >= 0) {
            const int slot = file.diskSlot;
            file.diskSlot = -1;
            disk::close(slot, new DeleteCallback(&file));
        } else {
            delete &file;
        }
        startNext();
    }

    // Must be the last thing a step does: startNext may begin another load, which reuses the
    // header area and the other shared state.
    static void finish(ResourceFile& file, s32 state)
    {
        file.loadState = state;
        currentLoad = nullptr;
        startNext();
    }

    static const ResourceFileHeader& header()
    {
        return *reinterpret_cast<const ResourceFileHeader*>(headerArea);
    }

    static void onOpened(ResourceFile& file, s32 slot)
    {
        if (slot < 0) {
            // The file object stays allocated in this state, so the caller can see the result and
            // still has to release it.
            finish(file, RESOURCE_FILE_MISSING);
            return;
        }
        file.diskSlot = slot;
        disk::getSize(slot, new FileSizeCallback(&file));
        // Clears what the previous load left in the shared area.
        std::memset(headerArea, 0, sizeof headerArea);
        disk::read(slot, 0, headerArea, s32(kResourceHeaderSize), new LoadStepCallback(&file, onHeader));
    }

    static void onHeader(ResourceFile& file, s32 transferred)
    {
        // There is no return after failResourceLoad here or in the later steps, so they depend on
        // that call not coming back.
        if (transferred != s32(kResourceHeaderSize))
            failResourceLoad(file.name(), "premature EOF while reading header");
        checkResourceHeader(header(), file.name());
        // Without types there is nothing more to read, so the next step is called directly with 0
        // bytes transferred; this relies on resourceTypeTableTail(0) being 0.
        if (header().typeCount == 0) {
            onTypeTable(file, 0);
            return;
        }
        const u32 tail = resourceTypeTableTail(header().typeCount);
        // The table lands directly behind the header in headerArea, so header() then covers both
        // as one piece.
        disk::read(file.diskSlot, kResourceHeaderSize, headerArea + kResourceHeaderSize, s32(tail),
                   new LoadStepCallback(&file, onTypeTable));
    }

    static void onTypeTable(ResourceFile& file, s32 transferred)
    {
        const ResourceFileHeader& h = header();
        if (u32(transferred) != resourceTypeTableTail(h.typeCount))
            failResourceLoad(file.name(), "premature EOF while reading header");
        // Sections the file does not hold are refused before their area is taken.
        checkResourceSections(h, file.fileSize, file.name());
        const ResourceAreaLayout layout = resourceAreaLayout(h, file.name());
        allocateArea(file, layout.dataSize, resourceAreaAlignment(h));
        // Directory and meta addresses are copies of mainBase with a larger offset. They keep its
        // block pointer, so they follow the area when the pool moves it.
        file.directoryBase = file.mainBase;
        file.directoryBase.offset += h.directoryOffset;
        file.metaBase = file.mainBase;
        file.metaBase.offset += layout.metaBase;
        file.metaSize = h.metaSize;
        // Kept in a static because the meta read is issued from onMain, after this layout is gone.
        metaReadSize = layout.metaReadSize;
        disk::read(file.diskSlot, h.mainOffset, file.mainBase.get(), s32(layout.mainReadSize),
                   new LoadStepCallback(&file, onMain));
    }

    // Takes the area from one of three places: a moveable block of the pool, the pool's pinned
    // part, or the low arena when there is no pool. A moveable block serves as its own release
    // handle; the other two get a separate handle, marked by ownHandle so that the destructor
    // deletes it.
    static void allocateArea(ResourceFile& file, u32 size, u32 alignment)
    {
        void* area = nullptr;
        if (file.pool && !file.pinned) {
            file.block = file.pool->alloc(size);
            if (file.block) {
                file.handle = file.block;
                // Offset 0 from the block, so each get() reads the block's current address. A
                // fixed area below has a null block and carries its whole address in the offset.
                file.mainBase = {file.block, 0};
            }
        } else {
            area = file.pool ? file.pool->allocPinned(size) : os::lowAlloc(size, alignment);
            if (area) {
                file.handle = new ReleaseHandle;
                file.handle->init(area, size);
                file.ownHandle = 1;
                file.mainBase = {nullptr, reinterpret_cast<std::uintptr_t>(area)};
            }
        }
        if (!file.handle)
            failResourceLoad(file.name(), "couldn't allocate data area");
        file.areaSize = size;
    }

    // The read asked for layout.mainReadSize bytes, but only mainSize is required, so a transfer
    // that ends short of the request still passes when it covers the main data.
    static void onMain(ResourceFile& file, s32 transferred)
    {
        const ResourceFileHeader& h = header();
        if (u32(transferred) < h.mainSize)
            failResourceLoad(file.name(), "premature EOF while reading resources");
        disk::read(file.diskSlot, h.metaOffset, file.metaBase.get(), s32(metaReadSize),
                   new LoadStepCallback(&file, onMeta));
    }

    static void onMeta(ResourceFile& file, s32 transferred)
    {
        const ResourceFileHeader& h = header();
        if (u32(transferred) < h.metaSize)
            failResourceLoad(file.name(), "premature EOF while reading meta data");
        if (file.keepOpen) {
            file.streamBase = h.streamOffset;
            // A file kept open has no close to wait for, so the last step runs directly; otherwise
            // it runs as the callback of the close.
            onLoaded(file, 0);
            return;
        }
        const int slot = file.diskSlot;
        // Forgotten before the close is issued, so that a release in the meantime does not close
        // the slot a second time.
        file.diskSlot = -1;
        disk::close(slot, new LoadStepCallback(&file, onLoaded));
    }

    // Hooks see fixed-up data, and the file becomes findable only after its hooks ran.
    static void onLoaded(ResourceFile& file, s32)
    {
        const ResourceFileHeader& h = header();
        u8* area = file.mainBase.get();
        // The order matters: the area is checked before observers hear that it is live, the types
        // are checked before fixups change the data, and hooks run only on fixed-up data.
        checkResourceArea(area, h, file.name());
        file.handle->makeLive();
        checkResourceTypes(resourceTypes(), h, file.name(), versionCheck);
        area = file.mainBase.get(); // observers told of the load may have compacted the pool
        applyResourceFixups(area, h, file.name());
        const ResourceMetaEntries meta = file.metaEntries();
        for (s32 i = 0; i < meta.count; ++i)
            notifyLoadHooks(meta.first[i].tag, file.mainBase.get() + meta.first[i].start(),
                            meta.first[i].size);
        finish(file, RESOURCE_FILE_LOADED);
    }

    static ResourceFile* queueHead;
    static ResourceFile* queueTail;
    static ResourceFile* currentLoad;
    // Set by release() on the file being loaded and taken back by the next LoadStepCallback.
    static bool cancelRequested;
    static bool versionCheck;
    static u32 metaReadSize;
    // The header area of the one file being loaded.
    alignas(8) static u8 headerArea[kResourceHeaderAreaCapacity];
};

ResourceFile* ResourceLoader::queueHead = nullptr;
ResourceFile* ResourceLoader::queueTail = nullptr;
ResourceFile* ResourceLoader::currentLoad = nullptr;
bool ResourceLoader::cancelRequested = false;
bool ResourceLoader::versionCheck = true;
u32 ResourceLoader::metaReadSize = 0;
alignas(8) u8 ResourceLoader::headerArea[kResourceHeaderAreaCapacity];

void* ResourceFile::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}
void ResourceFile::operator delete(void* block)
{
    memFree(block);
}

// The result holds only until the block moves, so callers fetch it again instead of storing it. A
// block at 0x1000 with offset 0x200 gives 0x1200; with a null block the offset is the address
// itself.
u8* RelocatableAddress::get() const
{
    const std::uintptr_t start = block ? reinterpret_cast<std::uintptr_t>(block->address) : 0;
    return reinterpret_cast<u8*>(start + offset);
}

ResourceFile::ResourceFile(const char* name, u32 flags, ResourcePool* pool)
    : fileName(name), pinned(u8(flags & kLoadPinned ? 1 : 0)), keepOpen(u8(flags & kLoadKeepOpen ? 1 : 0)),
      pool(pool)
{}

// Gives the data area back: a moveable block to its pool, heap data to the arena; pinned data
// stays in the pool's top area until the whole pool goes.
ResourceFile::~ResourceFile()
{
    // A file can be deleted while it still waits in the queue, and its neighbours must not keep
    // pointing at it.
    ResourceLoader::unlink(this);
    if (block) {
        pool->free(block);
    } else if (ownHandle) {
        if (!pool)
            os::lowFree(mainBase.get());
        delete handle;
    }
}

ResourceMetaEntries ResourceFile::metaEntries() const
{
    // No meta data, or no area allocated yet, reads as an empty list, so callers can loop without
    // a test of their own.
    if (metaSize == 0 || !handle)
        return {nullptr, 0};
    const auto* meta = reinterpret_cast<const ResourceMetaHeader*>(metaBase.get());
    return {meta->count > 0 ? meta->entries.get() : nullptr, meta->count};
}

u32 ResourceFile::resourceSize(const void* data) const
{
    if (loadState != RESOURCE_FILE_LOADED || !data)
        return 0;
    // Matches only the exact start of a resource; a pointer into the middle of one gives 0. The
    // search is linear over the meta entries.
    const u8* base = mainBase.get();
    const ResourceMetaEntries meta = metaEntries();
    for (s32 i = 0; i < meta.count; ++i)
        if (base + meta.first[i].start() == data)
            return meta.first[i].size;
    return 0;
}

const NameTable* ResourceFile::directory() const
{
    // A released handle means the area's bytes are gone even though the file still counts as
    // loaded, so the state of both is tested.
    if (loadState != RESOURCE_FILE_LOADED || !handle || handle->state == kReleased)
        return nullptr;
    return reinterpret_cast<const NameTable*>(directoryBase.get());
}

void ResourceFile::read(u32 offset, void* destination, s32 size, BoundCallback* callback)
{
    // Only a loaded file opened with kLoadKeepOpen still has its slot. The offset counts from the
    // start of the stream section, not of the file.
    if (loadState != RESOURCE_FILE_LOADED || diskSlot < 0)
        fatalError("ResourceFile::read - \"%s\" is not kept open", name());
    disk::read(diskSlot, streamBase + offset, destination, size, callback);
}

void ResourceFile::getStats(ResourceStats& stats) const
{
    // Clears the caller's record first, so a file that is not loaded reports zeros.
    std::memset(&stats, 0, sizeof stats);
    if (loadState != RESOURCE_FILE_LOADED)
        return;
    stats.totalBytes = areaSize;
    const ResourceMetaEntries meta = metaEntries();
    for (s32 i = 0; i < meta.count; ++i) {
        const ResourceMetaEntry& entry = meta.first[i];
        // One entry is expressed as a small record with either its main or its auxiliary pair
        // filled, so the totals and the per-type table are updated by the same additions.
        ResourceTypeStats counts{entry.tag, 0, 0, 0, 0};
        (entry.auxiliary() ? counts.auxCount : counts.mainCount) = 1;
        (entry.auxiliary() ? counts.auxBytes : counts.mainBytes) = entry.size;
        stats.mainCount += counts.mainCount;
        stats.mainBytes += counts.mainBytes;
        stats.auxCount += counts.auxCount;
        stats.auxBytes += counts.auxBytes;
        addTypeCounts(stats, counts);
    }
}

// Ends the file's life, so the caller must not use the pointer afterwards. A waiting or missing
// file is deleted at once, the one being loaded is deleted by a later callback, and a loaded one
// first tells its unload hooks.
void ResourceFile::release()
{
    if (loadState == RESOURCE_FILE_LOADING) {
        if (ResourceLoader::currentLoad == this) {
            // A disk request may still write into this file's area, so it cannot be deleted here;
            // the next step callback aborts the load instead.
            ResourceLoader::cancelRequested = true;
            return;
        }
        delete this;
        return;
    }
    if (loadState == RESOURCE_FILE_LOADED) {
        const ResourceMetaEntries meta = metaEntries();
        for (s32 i = 0; i < meta.count; ++i)
            notifyUnloadHooks(meta.first[i].tag, mainBase.get() + meta.first[i].start(), meta.first[i].size);
        // Comes after the unload hooks, which still get the data addresses. The forced mode asks
        // no observer, only tells them, before the destructor gives the area back.
        if (handle->state != kReleased)
            handle->requestRelease(kReleaseForce);
        if (diskSlot >= 0) {
            const int slot = diskSlot;
            diskSlot = -1;
            // The delete waits for the close to complete, hence the early return.
            disk::close(slot, new ResourceLoader::DeleteCallback(this));
            return;
        }
    }
    delete this;
}

ResourceFile* loadResourceFile(const char* name, u32 flags, bool wait, ResourcePool* pool)
{
    ResourceFile* file = new ResourceFile(name, flags, pool ? pool : defaultResourcePool());
    ResourceLoader::enqueue(file);
    // Waiting runs whole instance ticks, so other tick work goes on inside this call. The loop
    // also ends when the file is missing, so the caller has to check the state.
    while (wait && file->state() == RESOURCE_FILE_LOADING)
        tickInstance();
    return file;
}

const char* resourceFileBeingLoaded()
{
    // A file load takes precedence over an image; null when neither is in progress.
    return ResourceLoader::currentLoad ? ResourceLoader::currentLoad->name() : imageBeingLoaded;
}

void setResourceVersionCheck(bool on)
{
    // Read only in onLoaded, so a change also affects files that are queued or partly loaded.
    ResourceLoader::versionCheck = on;
}
bool resourceVersionCheck()
{
    return ResourceLoader::versionCheck;
}

void mergeResourceStats(ResourceStats& into, const ResourceStats& from)
{
    into.totalBytes += from.totalBytes;
    into.unused += from.unused;
    into.mainCount += from.mainCount;
    into.mainBytes += from.mainBytes;
    into.auxCount += from.auxCount;
    into.auxBytes += from.auxBytes;
    // Merges type by type through typeEntry, so the result stays sorted; types that no longer fit
    // count only in the totals above.
    for (u32 i = 0; i < from.typeCount && i < u32(kResourceStatsTypes); ++i)
        addTypeCounts(into, from.types[i]);
}

ResourceLoadHook::ResourceLoadHook(ResourceTag tag) : tag(tag), next(hookList)
{
    // New hooks go to the front, so for one tag the hook built last is called first.
    hookList = this;
}

ResourceLoadHook::~ResourceLoadHook()
{
    // Walks the links rather than the hooks, so removing the first hook needs no special case:
    // link then points at hookList itself.
    for (ResourceLoadHook** link = &hookList; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            return;
        }
    }
    fatalError("Destroying a ResourceLoadHook that wasn't constructed?");
}

void ResourceLoadHook::onLoad(void*, u32) {}

void ResourceLoadHook::onUnload(void*, u32) {}

void refuseResourceBeingLoaded(const char* what, const char* reason)
{
    const char* file = resourceFileBeingLoaded();
    failResourceLoad(file ? file : "", "%s: %s", what, reason);
}

CheckedResourceLoadHook::CheckedResourceLoadHook(ResourceTag tag, const char* what, Check check)
    : ResourceLoadHook(tag), what(what), check(check)
{}

void CheckedResourceLoadHook::onLoad(void* data, u32 size)
{
    // The check returns null for good data or the reason for refusing it.
    if (const char* reason = check(data, size))
        refuseResourceBeingLoaded(what, reason);
}

void notifyLoadHooks(ResourceTag tag, void* data, u32 size)
{
    // The next hook is read after the call, so a hook must still exist when its onLoad returns.
    for (ResourceLoadHook* hook = hookList; hook; hook = hook->next) {
        if (hook->tag == tag)
            hook->onLoad(data, size);
    }
}

void notifyUnloadHooks(ResourceTag tag, void* data, u32 size)
{
    for (ResourceLoadHook* hook = hookList; hook; hook = hook->next) {
        if (hook->tag == tag)
            hook->onUnload(data, size);
    }
}

// Writes the count after each entry, so told stays correct even if a hook leaves by a jump. If the
// third of five entries does so, told is 2, and notifyImageUnloadHooks with that count reaches
// just the first two.
void notifyImageLoadHooks(const ResourceImage& image, const char* name, s32* told)
{
    *told = 0;
    // Lets resourceFileBeingLoaded name the image when a hook refuses its data and no file load is
    // current.
    imageBeingLoaded = name;
    const ResourceMetaEntries meta = resourceMetaEntries(image.area, image.header());
    for (s32 i = 0; i < meta.count; ++i) {
        notifyLoadHooks(meta.first[i].tag, image.area + meta.first[i].start(), meta.first[i].size);
        *told = i + 1;
    }
    imageBeingLoaded = nullptr;
}

void notifyImageUnloadHooks(const ResourceImage& image, s32 count)
{
    imageBeingLoaded = nullptr; // a hook that jumped out left it set
    const ResourceMetaEntries meta = resourceMetaEntries(image.area, image.header());
    // Limited by both counts, so a count larger than the image's entries does no harm.
    for (s32 i = 0; i < meta.count && i < count; ++i)
        notifyUnloadHooks(meta.first[i].tag, image.area + meta.first[i].start(), meta.first[i].size);
}
