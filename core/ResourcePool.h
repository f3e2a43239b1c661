// Resource memory pools: one big block per resource group, reserved at start-up, inside which the
// data areas of resource files are placed. Moveable blocks may slide down at any time to close
// gaps (compaction); pinned space is carved off the top and never moves. A moveable block is a
// ReleaseHandle: before its bytes move its observers are told it is released, and after the move
// that it is live at its new address. Pool memory comes from the low-address arena, so pointer
// fixups in the data fit 32-bit fields. The debug pages list the two kinds per pool as "Pinned
// files" and "Moveable files". Main thread only.
#pragma once

#include "core/ReleaseHandle.h"
#include "core/Types.h"

#include <cstddef>

class PoolBlock;

struct PoolBlockLink {
    PoolBlockLink* next;
    PoolBlockLink* prev;
    PoolBlock* block; // null for a list head
};

// One block record: its address and size are those of its release handle.
class PoolBlock : public ReleaseHandle {
public:
    PoolBlockLink blockLink; // in the pool's blocks or its spare records
    u8 inUse;
};

class ResourcePool {
public:
    virtual ~ResourcePool() = default;

    // A moveable block of at least size bytes, released until the caller makes it live; null when
    // the space or the block records are used up.
    virtual PoolBlock* alloc(u32 size) = 0;
    virtual void free(PoolBlock* block) = 0;
    // Slides every moveable block down over the gaps; all moveable addresses may change.
    virtual void compact() = 0;
    // Space off the top of the pool that never moves; given back only with the pool. Null when
    // there is no room.
    virtual void* allocPinned(u32 size) = 0;
    // Called when a moveable request exceeds the room left.
    virtual void onExhausted() {}
    virtual void getStats(u32* capacity, u32* blockRecords) const = 0;

    // Zero-filled from the process heap; exhaustion is fatal.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);
};

class CompactingPool : public ResourcePool {
public:
    CompactingPool(u32 size, u32 maxBlocks); // owns a block of its own from the low-address arena
    CompactingPool(void* memory, u32 size, u32 maxBlocks); // over the caller's memory, not owned
    ~CompactingPool() override;
    CompactingPool(const CompactingPool&) = delete;
    CompactingPool& operator=(const CompactingPool&) = delete;

    PoolBlock* alloc(u32 size) override;
    void free(PoolBlock* block) override;
    void compact() override;
    void* allocPinned(u32 size) override;
    void getStats(u32* capacityOut, u32* blockRecords) const override;

    // Walks the blocks in address order: first(), then next(block) until null.
    PoolBlock* first() const { return blockAfter(&blocks); }
    PoolBlock* next(const PoolBlock* block) const { return blockAfter(&block->blockLink); }

    u32 capacity = 0; // bytes, a multiple of 32
    u32 limit = 0;    // end of the moveable area from base: capacity less the pinned space
    u8* base = nullptr;
    u8 ownsMemory = 0;
    u32 used = 0; // bytes in moveable blocks in use
    u32 peak = 0;

private:
    void reset(u32 maxBlocks);
    PoolBlock* blockAfter(const PoolBlockLink* link) const;
    PoolBlock* takeSpare(); // null when none
    void giveSpare(PoolBlock* block);
    PoolBlock* findFree(u32 size) const; // next fit from rover
    PoolBlock* lastBlock() const;

    PoolBlockLink spareRecords{};
    PoolBlock* records = nullptr;
    u32 recordCount = 0;
    PoolBlockLink blocks{};     // every block of [base, base + limit) in address order
    PoolBlock* rover = nullptr; // where the next search starts; null when there are no blocks
};

// A pool owning its memory: capacity = size rounded up to 32, maxBlocks moveable blocks at most.
CompactingPool* createResourcePool(u32 size, u32 maxBlocks);

// The pool loadResourceFile uses when a request names none; null at start.
void setDefaultResourcePool(ResourcePool* pool);
ResourcePool* defaultResourcePool();
// Conveniences on the default pool. Create replaces the pointer without destroying an earlier pool;
// the others do nothing while there is no default pool. Destroy deletes it and clears the pointer.
ResourcePool* createDefaultResourcePool(u32 size, u32 maxBlocks);
void compactDefaultResourcePool();
void exhaustDefaultResourcePool(); // calls the default pool's onExhausted
void destroyDefaultResourcePool();
