// Allocator objects: node-graph instances take their memory through one of these instead of calling
// the heap directly. HeapAllocator hands out zero-filled heap blocks; BudgetAllocator does the same
// within a byte budget shared by all its instances.
#pragma once

#include "core/Types.h"

class Allocator {
public:
    // Both forms answer a zero-filled block of at least size bytes, or null. The tags are accepted
    // for the caller's bookkeeping and ignored.
    virtual void* allocateTagged(u32 size, u32 tag1, u32 tag2) = 0;
    virtual void* allocate(u32 size) = 0;
    virtual void release(void* block) = 0; // null is ignored

protected:
    constexpr Allocator() = default;
    ~Allocator() = default;
};

class HeapAllocator final : public Allocator {
public:
    constexpr HeapAllocator() = default;

    void* allocateTagged(u32 size, u32 tag1, u32 tag2) override;
    void* allocate(u32 size) override;
    void release(void* block) override;
};

// The two default allocators; constant-initialised, so they are usable from any static initialiser.
extern constinit HeapAllocator defaultHeapAllocators[2];

class BudgetAllocator final : public Allocator {
public:
    explicit BudgetAllocator(u32 budgetBytes) : budget(budgetBytes) {}

    // Null when the bytes in use plus size would pass the budget. Each granted block counts its heap
    // size plus 32 bytes of heap overhead.
    void* allocateTagged(u32 size, u32 tag1, u32 tag2) override;
    void* allocate(u32 size) override;
    void release(void* block) override;

    u32 budget; // bytes
};

// Bytes held through every BudgetAllocator, overhead included. Main thread only.
extern u32 allocatorBytesInUse;
