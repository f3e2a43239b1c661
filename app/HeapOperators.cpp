// The program's operator new and delete: every object the game makes with new comes from the
// process heap of the os layer, like the blocks of core/Memory, so the heap's test layout
// (BROLKHAVEN_HEAP_PAD_SEED, platform/os/Os.cpp) moves them too. The aligned forms stay the run-time
// library's: they are made and freed apart from these.
#include "platform/os/Os.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

void* allocate(std::size_t size)
{
    for (;;) {
        if (void* block = os::heapAlloc(size))
            return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) {
            std::fputs("Out of memory in operator new.\n", stderr);
            std::abort();
        }
        handler();
    }
}

} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return os::heapAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return os::heapAlloc(size);
}
void operator delete(void* block) noexcept
{
    os::heapFree(block);
}
void operator delete[](void* block) noexcept
{
    os::heapFree(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    os::heapFree(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    os::heapFree(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    os::heapFree(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    os::heapFree(block);
}
