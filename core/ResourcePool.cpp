/*
 * Divides one area of memory into used and free blocks kept in address order, and slides used
 * blocks down to join the free space. Block records come from a fixed array and move between the
 * block list and a spare list. Movable blocks lie below limit; pinned space is cut from the top by
 * lowering it, and compaction does not reach past it. Since alloc and allocPinned may compact, a
 * block's address must be read again after them.
 */
#include "core/ResourcePool.h"

#include "core/Log.h"
#include "core/Memory.h"
#include "platform/os/LowArena.h"

#include <cstring>
#include <new>

namespace {

constexpr u32 kGranule = 32;
// Pools start on a page, so pinned space carved at page-multiple sizes stays page-aligned.
constexpr u32 kPoolAlignment = 4096;

ResourcePool* defaultPool = nullptr;

// Rounds up to the granule: 100 becomes 128, and 128 stays 128.
u32 roundUp32(u32 size)
{
    return (size + kGranule - 1) & ~(kGranule - 1);
}

void linkInit(PoolBlockLink* head)
{
    head->next = head;
    head->prev = head;
    // The null block marks the list head, so a walk that reads the next link's block gets null at
    // the end.
    head->block = nullptr;
}

void linkUnlink(PoolBlockLink* link)
{
    link->prev->next = link->next;
    link->next->prev = link->prev;
    // A link pointing to itself can be unlinked again without touching another list.
    link->next = link;
    link->prev = link;
}

void linkInsertAfter(PoolBlockLink* where, PoolBlockLink* link)
{
    link->prev = where;
    link->next = where->next;
    where->next->prev = link;
    where->next = link;
}

u8* addressOf(const PoolBlock* block)
{
    return static_cast<u8*>(block->address);
}

} // namespace

void* ResourcePool::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}
void ResourcePool::operator delete(void* block)
{
    memFree(block);
}

CompactingPool::CompactingPool(u32 size, u32 maxBlocks)
{
    capacity = roundUp32(size);
    // A pool of size 0 still gets one granule, so base is a real address, but reset gives it no
    // block.
    base = static_cast<u8*>(os::lowAlloc(capacity ? capacity : kGranule, kPoolAlignment));
    if (!base)
        fatalError("Out of memory -- allocation of %d bytes failed.", int(capacity));
    ownsMemory = 1;
    reset(maxBlocks);
}

CompactingPool::CompactingPool(void* memory, u32 size, u32 maxBlocks)
{
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t aligned = (start + kGranule - 1) & ~std::uintptr_t(kGranule - 1);
    base = reinterpret_cast<u8*>(aligned);
    const u32 skipped = u32(aligned - start);
    // Example: memory at 0x1010 with size 100 starts at 0x1020; 16 bytes are skipped and the
    // remaining 84 round down to a capacity of 64.
    capacity = size > skipped ? (size - skipped) & ~(kGranule - 1) : 0;
    ownsMemory = 0;
    reset(maxBlocks);
}

CompactingPool::~CompactingPool()
{
    // Data still in use is released while its memory exists; base is freed after that.
    for (PoolBlock* block = first(); block; block = next(block)) {
        if (block->inUse && block->state != kReleased)
            block->requestRelease(kReleaseForce);
    }
    if (ownsMemory)
        os::lowFree(base);
    for (u32 i = 0; i < recordCount; ++i) {
        linkUnlink(&records[i].blockLink);
        // The records were built with placement new in raw memory, so their destructors are called
        // by hand before the array is freed.
        records[i].~PoolBlock();
    }
    memFree(records);
}

void CompactingPool::reset(u32 maxBlocks)
{
    // limit is the end of the movable part. It starts at capacity and drops with each pinned
    // allocation.
    limit = capacity;
    used = 0;
    peak = 0;
    linkInit(&spareRecords);
    linkInit(&blocks);
    // One record always holds the free remainder, so maxBlocks blocks can be in use.
    recordCount = maxBlocks + 1;
    records = static_cast<PoolBlock*>(memAllocZeroed(u32(sizeof(PoolBlock)) * recordCount));
    for (u32 i = 0; i < recordCount; ++i) {
        PoolBlock* record = new (&records[i]) PoolBlock;
        record->blockLink.block = record;
        record->blockLink.next = &record->blockLink;
        record->blockLink.prev = &record->blockLink;
        record->inUse = 0;
        linkInsertAfter(spareRecords.prev, &record->blockLink);
    }
    rover = nullptr;
    if (capacity > 0) {
        PoolBlock* whole = takeSpare();
        whole->init(base, capacity);
        linkInsertAfter(&blocks, &whole->blockLink);
        rover = whole;
    }
}

PoolBlock* CompactingPool::blockAfter(const PoolBlockLink* link) const
{
    return link->next->block;
}

// Takes from the front while giveSpare appends at the back, so the record given back last is
// reused last.
PoolBlock* CompactingPool::takeSpare()
{
    PoolBlockLink* link = spareRecords.next;
    if (link == &spareRecords)
        return nullptr;
    linkUnlink(link);
    return link->block;
}

// A record leaves every list it was in, its observers included, so a later block starts clean.
void CompactingPool::giveSpare(PoolBlock* block)
{
    linkUnlink(&block->blockLink);
    block->init(nullptr, 0);
    block->inUse = 0;
    linkInsertAfter(spareRecords.prev, &block->blockLink);
}

PoolBlock* CompactingPool::lastBlock() const
{
    return blocks.prev->block;
}

// Searches from the rover, wraps at the end of the list and stops after one full round. Null means
// that no single free block is large enough, even if their sum would be.
PoolBlock* CompactingPool::findFree(u32 size) const
{
    PoolBlock* start = rover ? rover : first();
    if (!start)
        return nullptr;
    PoolBlock* block = start;
    do {
        if (!block->inUse && block->size >= size)
            return block;
        block = next(block) ? next(block) : first();
    } while (block != start);
    return nullptr;
}

PoolBlock* CompactingPool::alloc(u32 request)
{
    const u32 size = roundUp32(request);
    // A split needs a spare record. Compaction joins the free blocks into one and gives back the
    // other records; if none comes free, the request fails even though bytes may be left.
    if (spareRecords.next == &spareRecords) {
        compact();
        if (spareRecords.next == &spareRecords)
            return nullptr;
    }
    // The sum is taken in 64 bits so that it cannot wrap. Running out of bytes calls onExhausted;
    // running out of records does not.
    if (u64(used) + size > limit) {
        onExhausted();
        return nullptr;
    }
    PoolBlock* block = findFree(size);
    if (!block) {
        compact();
        block = findFree(size);
        if (!block)
            return nullptr;
    }
    if (block->size > size) {
        // Relies on the spare record secured at the top. The remainder goes directly behind the
        // block to keep the list in address order.
        PoolBlock* rest = takeSpare();
        rest->init(addressOf(block) + size, block->size - size);
        linkInsertAfter(&block->blockLink, &rest->blockLink);
        block->size = size;
    }
    block->inUse = 1;
    rover = next(block) ? next(block) : first();
    used += size;
    if (used > peak)
        peak = used;
    return block;
}

void CompactingPool::free(PoolBlock* freed)
{
    if (freed->state != kReleased)
        freed->requestRelease(kReleaseForce);
    freed->init(freed->address, freed->size); // its observers let go with the data
    // Must happen before merging, which can enlarge this block's size beyond what was counted as
    // used.
    used -= freed->size;
    PoolBlock* block = freed;
    const PoolBlockLink* before = block->blockLink.prev;
    // Joins free neighbours on both sides: freeing 64 bytes between free blocks of 32 and 128
    // leaves one block of 224 and returns two records. The head has no block, hence the test
    // against it first.
    if (before != &blocks && !before->block->inUse) {
        PoolBlock* previous = before->block;
        previous->size += block->size;
        giveSpare(block);
        block = previous;
    }
    const PoolBlockLink* after = block->blockLink.next;
    if (after != &blocks && !after->block->inUse) {
        block->size += after->block->size;
        giveSpare(after->block);
    }
    block->inUse = 0;
    if (used == 0)
        compact();
    // The rover may point to a record that merging has just given back, so it starts over.
    rover = first();
}

void CompactingPool::compact()
{
    u8* cursor = base;
    for (PoolBlock* block = first(); block;) {
        // Fetched before giveSpare, which moves the current link to the spare list.
        PoolBlock* following = next(block);
        if (!block->inUse) {
            giveSpare(block);
        } else {
            if (addressOf(block) != cursor) {
                const s32 stateBefore = block->state;
                if (block->state != kReleased)
                    block->requestRelease(kReleaseForce);
                // Source and target can overlap: a 64-byte block moving from offset 96 to 64 does.
                // The forced release comes before the move, and makeLive runs after the address is
                // updated.
                std::memmove(cursor, block->address, block->size);
                block->address = cursor;
                // Data on its way to release (states 1 and 2) ends released.
                if (stateBefore == kReleaseLive)
                    block->makeLive();
            }
            cursor += block->size;
        }
        block = following;
    }
    // The free tail ends at limit, not at capacity, which keeps pinned bytes out of it.
    const u32 rest = limit - u32(cursor - base);
    if (rest != 0) {
        if (PoolBlock* tail = takeSpare()) {
            tail->init(cursor, rest);
            linkInsertAfter(blocks.prev, &tail->blockLink);
        }
    }
    rover = first();
}

void* CompactingPool::allocPinned(u32 request)
{
    const u32 size = roundUp32(request);
    for (int attempt = 0; attempt < 2; ++attempt) {
        PoolBlock* last = lastBlock();
        if (last && !last->inUse && last->size >= size) {
            // Example: a last free block at offset 512 with 512 bytes and a request of 100 shrinks
            // to 384, limit falls from 1024 to 896 and the result is offset 896. An exact fit
            // leaves a free record of size 0 until the next compaction.
            last->size -= size;
            limit -= size;
            return addressOf(last) + last->size;
        }
        // If the last block is used or too small, one compaction gathers the free space at the end
        // before the second try.
        if (attempt == 0)
            compact();
    }
    return nullptr;
}

void CompactingPool::getStats(u32* capacityOut, u32* blockRecords) const
{
    *capacityOut = capacity;
    *blockRecords = recordCount;
}

CompactingPool* createResourcePool(u32 size, u32 maxBlocks)
{
    return new CompactingPool(size, maxBlocks);
}

void setDefaultResourcePool(ResourcePool* pool)
{
    // Changes only the pointer; the previous pool is not deleted here.
    defaultPool = pool;
}
ResourcePool* defaultResourcePool()
{
    return defaultPool;
}

ResourcePool* createDefaultResourcePool(u32 size, u32 maxBlocks)
{
    defaultPool = createResourcePool(size, maxBlocks);
    return defaultPool;
}

void compactDefaultResourcePool()
{
    if (defaultPool)
        defaultPool->compact();
}

void exhaustDefaultResourcePool()
{
    if (defaultPool)
        defaultPool->onExhausted();
}

void destroyDefaultResourcePool()
{
    delete defaultPool;
    defaultPool = nullptr;
}
