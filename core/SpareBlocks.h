// Freed heap blocks of one size kept for the next request of that size, so that small records
// made and dropped all the time (frame stacks, shared flags) stop reaching the heap once a few
// are spare. A block comes back zero-filled, as memAllocZeroed gives it. Each thread keeps its own
// list; a block given back on another thread than the one that took it joins that thread's list.
#pragma once

#include "core/Memory.h"

#include <cstring>

template <u32 Size, int Keep> class SpareBlocks {
public:
    static_assert(Size > 0 && Keep > 0);

    // A zero-filled block of Size bytes. An exhausted heap is fatal.
    static void* take()
    {
        List& list = spare();
        if (list.count == 0)
            return memAllocZeroed(Size);
        void* block = list.blocks[--list.count];
        std::memset(block, 0, Size);
        return block;
    }

    // Keeps the block for the next take, or frees it when Keep blocks are spare already. Null is
    // ignored.
    static void give(void* block)
    {
        if (!block)
            return;
        List& list = spare();
        if (list.count < Keep)
            list.blocks[list.count++] = block;
        else
            memFree(block);
    }

private:
    // Trivially destructible, so that a block given back during the program's exit, after the
    // thread's own objects are gone, still finds a list.
    struct List {
        void* blocks[Keep];
        int count;
    };
    static List& spare()
    {
        thread_local List list{};
        return list;
    }
};
