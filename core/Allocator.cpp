/*
 * Both allocators draw zeroed blocks from the heap and give them back with memFree; the budget one
 * also charges each block to a shared count and takes the same amount off on release.
 */
#include "core/Allocator.h"

#include "core/Memory.h"

namespace {

constexpr u32 kBlockOverhead = 32;

} // namespace

constinit HeapAllocator defaultHeapAllocators[2];
u32 allocatorBytesInUse = 0;

void* HeapAllocator::allocateTagged(u32 size, u32, u32)
{
    return memAllocZeroedNoCheck(size);
}

void* HeapAllocator::allocate(u32 size)
{
    return memAllocZeroedNoCheck(size);
}

void HeapAllocator::release(void* block)
{
    memFree(block);
}

void* BudgetAllocator::allocateTagged(u32 size, u32, u32)
{
    return allocate(size);
}

void* BudgetAllocator::allocate(u32 size)
{
    // Summed in 64 bits: a 32-bit sum could wrap past the budget and grant a huge block.
    if (u64(allocatorBytesInUse) + size > budget)
        return nullptr;
    void* block = memAllocZeroedNoCheck(size);
    if (block)
        allocatorBytesInUse += memSize(block) + kBlockOverhead;
    return block;
}

void BudgetAllocator::release(void* block)
{
    if (!block)
        return;
    // The size has to be read before memFree, while the block is still live.
    allocatorBytesInUse -= memSize(block) + kBlockOverhead;
    memFree(block);
}
